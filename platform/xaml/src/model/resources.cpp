// Styles, setters, resource dictionaries, the application object and the
// controls' theme resources.
#include <map>
#include <string>
#include <utility>

#include "hosting/island.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace media = Microsoft::UI::Xaml::Media;
using namespace impl;

namespace impl {
namespace {
// Elements look some resources up whenever they are drawn or laid out (a
// style's theme resources): a change of a dictionary is a change of the
// picture, and of what the application's dictionaries were found to answer.
thread_local std::uint64_t dictionaries_changed = 0;
void note_dictionary_change() {
    // find_resource compares this count with the one its kept answers were made under, so a path
    // that alters a dictionary without coming through here leaves stale answers in use.
    ++dictionaries_changed;
    note_picture_change();
}

// Entries stay in the order they were inserted and are searched one by one, since keys are
// compared by value and not by handle. `themes` stays null until ThemeDictionaries() is first
// asked for.
struct DictionaryData {
    std::vector<std::pair<IInspectable, IInspectable>> entries;
    Windows::Foundation::Collections::IVector<mux::ResourceDictionary> merged =
        single_threaded_vector<mux::ResourceDictionary>();
    mux::ResourceDictionary themes{nullptr};
    DictionaryData() {
        // Callers get the merged list itself and change it without passing through
        // ResourceDictionary, so its own event has to report the change. The handler captures
        // nothing and so keeps no dictionary alive.
        merged.VectorChanged([](const auto&, const auto&) { note_dictionary_change(); });
    }
};

void refuse_if_sealed(bool sealed) {
    if (sealed) throw hresult_error(E_ILLEGAL_METHOD_CALL, u"the style is sealed: it is in use");
}

// A style's setters: read as any list, refused a change once the style is sealed.
struct SetterList final : Windows::Foundation::Collections::VectorStore<mux::SetterBase> {
    std::vector<mux::SetterBase> items;
    bool sealed = false;
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    mux::SetterBase get(std::uint32_t index) const override { return items[index]; }
    void insert(std::uint32_t index, const mux::SetterBase& value) override {
        refuse_if_sealed(sealed);
        items.insert(items.begin() + index, value);
    }
    void set(std::uint32_t index, const mux::SetterBase& value) override {
        refuse_if_sealed(sealed);
        items[index] = value;
    }
    void remove(std::uint32_t index) override {
        refuse_if_sealed(sealed);
        items.erase(items.begin() + index);
    }
};
// StyleData holds the same list as a plain vector of setters; this typed pointer is how seal_style
// reaches the `sealed` flag.
struct StyleSetters {
    std::shared_ptr<SetterList> list = std::make_shared<SetterList>();
};
// The first test covers the same object and two nulls; a null never equals a non-null key. Two
// boxes match when their values do, so separate boxes of u"Light" are one key, while two distinct
// objects stay two keys.
bool same_key(const IInspectable& a, const IInspectable& b) {
    if (a == b) return true;
    return a && b && same_value(unbox(a), unbox(b)) && !std::holds_alternative<IInspectable>(unbox(a));
}
// Whether a dictionary's key `k` is `key` (as unboxed): a box of the same value, or the object itself.
bool is_key(const IInspectable& k, const Value& key) {
    if (const Value* boxed = boxed_of(k)) return same_value(*boxed, key);
    auto object = std::get_if<IInspectable>(&key);
    return object && *object == k;
}

struct ApplicationData {
    mux::ResourceDictionary resources{nullptr};
    mux::ApplicationTheme theme = mux::ApplicationTheme::Light;
};
// Weak, so that being current does not keep the application alive; readers lock it and have to
// handle null.
thread_local std::weak_ptr<Node> current_application;

IInspectable find_in(const Node& dictionary, const Value& key, const char16_t* theme);

struct ElementResources {
    mux::ResourceDictionary resources{nullptr};
};
}  // namespace

// A resource as an element of `theme` ("Light" or "Dark") finds it.
IInspectable lookup_resource(const Node& dictionary, const IInspectable& key, const char16_t* theme) {
    return find_in(dictionary, unbox(key), theme);
}

namespace {
// The nearest answer wins: the dictionary's own entries, then the merged ones, then the theme
// dictionaries. An entry whose value is null ends the search of its own dictionary, but the
// dictionary that asked takes the null for "not found" and goes on.
IInspectable find_in(const Node& dictionary, const Value& key, const char16_t* theme) {
    auto& data = state_of<DictionaryData>(const_cast<Node&>(dictionary));
    for (auto& [k, v] : data.entries)
        if (is_key(k, key)) return v;
    // The dictionary merged last wins. With three merged, i takes the values 2, 1 and 0; testing
    // before the decrement ends the loop at zero without ever using a wrapped index.
    for (std::uint32_t i = data.merged.Size(); i-- > 0;)
        if (IInspectable found = find_in(self(data.merged.GetAt(i)), key, theme)) return found;
    // Theme dictionaries are themselves entries under the names "Light", "Dark" and "Default". A
    // key missing from the "Dark" one is still looked for in "Default", and an entry that is no
    // dictionary is passed over.
    if (data.themes)
        for (const char16_t* name : {theme, u"Default"})
            if (IInspectable t = find_in(self(data.themes), Value(hstring(name)), theme))
                if (auto d = t.try_as<mux::ResourceDictionary>())
                    if (IInspectable found = find_in(self(d), key, theme)) return found;
    return nullptr;
}

// What the application's dictionaries answer for a key in a theme, kept until
// one of the thread's dictionaries changes: theme resources are asked for at
// every read of a style's themed value.
struct AppAnswers {
    std::uint64_t seen = 0;
    std::map<std::pair<std::u16string, bool>, IInspectable> answers;
};
AppAnswers& app_answers() {
    static thread_local AppAnswers kept;
    return kept;
}
// The answers hold handles to resources in thread storage; emptying the whole record lets go of
// them and sets `seen` back to zero.
void forget_app_answers() { app_answers() = {}; }
}  // namespace


// The handle is null when no application is alive, and also when its Resources were set to null,
// so callers test it before searching.
mux::ResourceDictionary application_resources() {
    NodePtr app = current_application.lock();
    return app ? state_of<ApplicationData>(*app).resources : mux::ResourceDictionary(nullptr);
}
bool application_dark() {
    NodePtr app = current_application.lock();
    return app && state_of<ApplicationData>(*app).theme == mux::ApplicationTheme::Dark;
}

// Only Dark selects the dark resources; Default is looked up as Light. What elements answer is
// searched afresh on every call, and only the application's part is kept, because that part does
// not depend on where the element sits.
IInspectable find_resource(const Node& element, const hstring& key, mux::ElementTheme theme) {
    const bool dark = theme == mux::ElementTheme::Dark;
    const char16_t* name = dark ? u"Dark" : u"Light";
    const Value wanted(key);
    // The element's own dictionary and its ancestors' (those that have one), then the application's.
    for (NodePtr n = element.me.lock(); n; n = parent_of(*n))
        if (const ElementResources* own = find_state<ElementResources>(*n); own && own->resources)
            if (IInspectable found = find_in(self(own->resources), wanted, name)) return found;
    mux::ResourceDictionary app = application_resources();
    if (!app) return nullptr;
    AppAnswers& kept = app_answers();
    // If the answers were made at count 4 and a dictionary has changed since, the count is now 5
    // and all of them go. Nothing records which dictionary changed, so a change to an element's
    // own dictionary clears them too.
    if (kept.seen != dictionaries_changed) {
        kept.answers.clear();
        kept.seen = dictionaries_changed;
        at_release(&forget_app_answers);
    }
    // A new slot starts as null and is filled only the first time. A key that is not found keeps
    // its null, so repeated misses do not search the dictionaries again.
    auto [at, added] = kept.answers.try_emplace({key.str(), dark});
    if (added) at->second = find_in(self(app), wanted, name);
    return at->second;
}

// Seals the style and then each style it is based on. A value that holds no style is left alone.
void seal_style(const Value& style) {
    auto handle = std::get_if<IInspectable>(&style);
    for (NodePtr s = handle ? handle->node() : nullptr; s && class_is(*s, mux::Style::class_info());) {
        auto& data = state_of<StyleData>(*s);
        // The flag is set before moving on to the base, so a chain that leads back to itself also
        // ends here. BasedOn refuses a sealed style, which keeps the chain below it fixed.
        if (data.sealed) return;  // and so is what it is based on
        data.sealed = true;
        state_of<StyleSetters>(*s).list->sealed = true;
        // Goes from the last setter to the first, so when two setters name the same property, a
        // reader going through sealed_setters from the front meets the later one first.
        for (std::uint32_t n = data.setters ? data.setters.Size() : 0, i = n; i-- > 0;)
            if (NodePtr setter = data.setters.GetAt(i).node(); setter && class_is(*setter, mux::Setter::class_info())) {
                auto& setter_data = state_of<SetterData>(*setter);
                setter_data.sealed = true;
                // This is a raw pointer into the setter's state. It relies on the sealed list
                // keeping the setter, and on the sealed setter keeping the property recorded
                // beside it.
                data.sealed_setters.emplace_back(setter_data.property, &setter_data);
                if (setter_data.property) data.sealed_marks |= local_mark(*setter_data.property);
            }
        s = data.based_on.node();
    }
}
}  // namespace impl

namespace Microsoft::UI::Xaml {

// The property goes first so that the value is converted to its type as it is stored.
Setter::Setter(const DependencyProperty& property, const IInspectable& value) : Setter() {
    Property(property);
    Value(value);
}
DependencyProperty Setter::Property() const { return DependencyProperty(state_of<SetterData>(self(*this)).property); }
void Setter::Property(const DependencyProperty& property) const {
    auto& d = state_of<SetterData>(self(*this));
    refuse_if_sealed(d.sealed);
    d.property = property.info();
    // Property and value may be set in either order: a value that came first was stored as given
    // and is converted now. An empty variant means no value has been set yet.
    if (d.property && !std::holds_alternative<std::monostate>(d.value)) d.value = coerce(*d.property, d.value);
}
IInspectable Setter::Value() const { return box(state_of<SetterData>(self(*this)).value); }
void Setter::Value(const IInspectable& value) const {
    auto& d = state_of<SetterData>(self(*this));
    refuse_if_sealed(d.sealed);
    d.value = d.property ? coerce(*d.property, unbox(value)) : unbox(value);
    // A plain value replaces a reference to a theme resource, so the old key must not stay beside
    // it.
    d.theme_key = {};
}

// The public vector is a view of the list in StyleSetters, not a copy: what is appended through
// Setters() is what seal_style later locks.
Style::Style() : DependencyObject(take_node, make_node(class_info())) {
    state_of<StyleData>(*node_).setters =
        Windows::Foundation::Collections::IVector<SetterBase>(state_of<StyleSetters>(*node_).list);
}
Style::Style(const Windows::UI::Xaml::Interop::TypeName& target_type) : Style() { TargetType(target_type); }
Windows::UI::Xaml::Interop::TypeName Style::TargetType() const { return {state_of<StyleData>(self(*this)).target}; }
void Style::TargetType(const Windows::UI::Xaml::Interop::TypeName& type) const {
    auto& data = state_of<StyleData>(self(*this));
    refuse_if_sealed(data.sealed);
    data.target = type.Name;
}
Windows::Foundation::Collections::IVector<SetterBase> Style::Setters() const {
    return state_of<StyleData>(self(*this)).setters;
}
Xaml::Style Style::BasedOn() const { return state_of<StyleData>(self(*this)).based_on.try_as<Xaml::Style>(); }
void Style::BasedOn(const Xaml::Style& style) const {
    auto& data = state_of<StyleData>(self(*this));
    refuse_if_sealed(data.sealed);
    data.based_on = style;
}
bool Style::IsSealed() const { return state_of<StyleData>(self(*this)).sealed; }

ResourceDictionary::ResourceDictionary() : DependencyObject(take_node, make_node(class_info())) {}
// A key already present gets the new value in its old place, so Size() does not grow. The change
// is reported even when the value is the same as before.
void ResourceDictionary::Insert(const IInspectable& key, const IInspectable& value) const {
    auto& data = state_of<DictionaryData>(self(*this));
    note_dictionary_change();
    for (auto& [k, v] : data.entries)
        if (same_key(k, key)) {
            v = value;
            return;
        }
    data.entries.emplace_back(key, value);
}
IInspectable ResourceDictionary::TryLookup(const IInspectable& key) const {
    take_fault("ResourceDictionary.Lookup");
    // The theme is the application's, since a dictionary does not know which element asks;
    // find_resource is the way to look up by an element's theme.
    return lookup_resource(self(*this), key, application_dark() ? u"Dark" : u"Light");
}
IInspectable ResourceDictionary::Lookup(const IInspectable& key) const {
    IInspectable found = TryLookup(key);
    // Null stands for "not found", so a key stored with a null value throws here as well, and
    // HasKey answers false for it.
    if (!found) throw hresult_error(E_BOUNDS);
    return found;
}
bool ResourceDictionary::HasKey(const IInspectable& key) const { return static_cast<bool>(TryLookup(key)); }
// Removes from this dictionary's own entries only. A key that also lives in a merged or theme
// dictionary is still found afterwards. Nothing is reported when no entry matched.
void ResourceDictionary::Remove(const IInspectable& key) const {
    if (std::erase_if(state_of<DictionaryData>(self(*this)).entries, [&](auto& e) { return same_key(e.first, key); }))
        note_dictionary_change();
}
// Counts the dictionary's own entries, whereas HasKey and Lookup also see merged and theme
// dictionaries: a size of zero does not mean that lookups fail.
std::uint32_t ResourceDictionary::Size() const {
    return static_cast<std::uint32_t>(state_of<DictionaryData>(self(*this)).entries.size());
}
Windows::Foundation::Collections::IVector<ResourceDictionary> ResourceDictionary::MergedDictionaries() const {
    return state_of<DictionaryData>(self(*this)).merged;
}
ResourceDictionary ResourceDictionary::ThemeDictionaries() const {
    auto& data = state_of<DictionaryData>(self(*this));
    if (!data.themes) {
        data.themes = ResourceDictionary();
        note_dictionary_change();
    }
    return data.themes;
}

Application::Application() : IInspectable(take_node, make_node(class_info())) {
    state_of<ApplicationData>(*node_).resources = ResourceDictionary();
    // The application constructed last is the current one. The release callback clears the
    // thread's pointer to it.
    current_application = node_;
    at_release([] { current_application.reset(); });
}
Application Application::Current() {
    NodePtr app = current_application.lock();
    return app ? as_handle<Application>(app) : Application(nullptr);
}
ResourceDictionary Application::Resources() const { return state_of<ApplicationData>(self(*this)).resources; }
void Application::Resources(const ResourceDictionary& resources) const {
    state_of<ApplicationData>(self(*this)).resources = resources;
    note_dictionary_change();
}
ApplicationTheme Application::RequestedTheme() const { return state_of<ApplicationData>(self(*this)).theme; }
void Application::RequestedTheme(ApplicationTheme theme) const {
    auto& data = state_of<ApplicationData>(self(*this));
    // Asking for the theme already in force returns before the check below, so it does not throw
    // even while a window is shown.
    if (data.theme == theme) return;
    // The application's theme is chosen before it shows anything, as on the
    // platform; an element changes its own (RequestedTheme) at any time.
    if (thread_hosts_islands())
        throw hresult_error(E_ILLEGAL_METHOD_CALL, u"the application's theme is set before it shows a window");
    // Kept answers need no clearing here, because each is stored under the theme it was found for.
    data.theme = theme;
}
event_token Application::UnhandledException(const UnhandledExceptionEventHandler& handler) const {
    // Handlers are stored with untyped arguments, so the wrapper converts them before calling. The
    // event name is part of the match: removal has to use the same one.
    return add_handler(self(*this), "UnhandledException", [handler](const IInspectable& s, const IInspectable& a) {
        handler(s, a.as<UnhandledExceptionEventArgs>());
    });
}
void Application::UnhandledException(const event_token& token) const {
    remove_handler(self(*this), "UnhandledException", token);
}

ResourceDictionary FrameworkElement::Resources() const {
    auto& r = state_of<ElementResources>(self(*this));
    // Making an empty dictionary changes no lookup's answer, so it is not reported; what is
    // inserted later reports itself.
    if (!r.resources) r.resources = ResourceDictionary();
    return r.resources;
}
void FrameworkElement::Resources(const ResourceDictionary& resources) const {
    state_of<ElementResources>(self(*this)).resources = resources;
    note_dictionary_change();
}
// The nearest element that asks for a theme decides, starting with this one. A Default button
// inside a Dark grid is Dark, even in a Light application. The result is never Default.
ElementTheme FrameworkElement::ActualTheme() const {
    for (NodePtr n = self(*this).me.lock(); n; n = parent_of(*n))
        if (class_is(*n, FrameworkElement::class_info()))
            if (auto t = get_as<ElementTheme>(*n, P_FrameworkElement_RequestedTheme); t != ElementTheme::Default)
                return t;
    return application_dark() ? ElementTheme::Dark : ElementTheme::Light;
}

}  // namespace Microsoft::UI::Xaml

namespace Microsoft::UI::Xaml::Controls {
namespace {
// Takes alpha from the top byte, then red, green and blue; each cast keeps the low eight bits.
// 0xFF60CDFF gives alpha FF, red 60, green CD and blue FF.
media::SolidColorBrush brush(std::uint32_t argb) {
    return media::SolidColorBrush(
        Windows::UI::Color{static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
                           static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)});
}
ResourceDictionary theme(bool dark) {
    ResourceDictionary d;
    d.Insert(box_value(u"ApplicationPageBackgroundThemeBrush"), brush(dark ? 0xFF202020 : 0xFFF3F3F3));
    d.Insert(box_value(u"CardBackgroundFillColorDefaultBrush"), brush(dark ? 0x0DFFFFFF : 0xB3FFFFFF));
    d.Insert(box_value(u"DividerStrokeColorDefaultBrush"), brush(dark ? 0x15FFFFFF : 0x0F000000));
    d.Insert(box_value(u"SystemControlHighlightAccentBrush"), brush(dark ? 0xFF60CDFF : 0xFF005FB8));
    d.Insert(box_value(u"SystemControlHighlightAltChromeWhiteBrush"), brush(0xFFFFFFFF));
    d.Insert(box_value(u"TextFillColorPrimaryBrush"), brush(dark ? 0xFFFFFFFF : 0xE4000000));
    d.Insert(box_value(u"TextFillColorSecondaryBrush"), brush(dark ? 0xC5FFFFFF : 0x9E000000));
    d.Insert(box_value(u"SystemControlBackgroundChromeMediumLowBrush"), brush(dark ? 0xFF2B2B2B : 0xFFF2F2F2));
    d.Insert(box_value(u"SystemControlForegroundBaseHighBrush"), brush(dark ? 0xFFFFFFFF : 0xFF000000));
    d.Insert(box_value(u"CardStrokeColorDefaultBrush"), brush(dark ? 0x19000000 : 0x0F000000));
    d.Insert(box_value(u"SystemFillColorCriticalBrush"), brush(dark ? 0xFFFF99A4 : 0xFFC42B1C));
    // The style sits in one theme's dictionary, so its setters can hold that theme's brushes
    // directly and need no theme key.
    Style accent(Windows::UI::Xaml::Interop::TypeName{u"Button"});
    accent.Setters().Append(Setter(Control::BackgroundProperty(), brush(dark ? 0xFF60CDFF : 0xFF005FB8)));
    accent.Setters().Append(Setter(Control::ForegroundProperty(), brush(dark ? 0xFF000000 : 0xFFFFFFFF)));
    d.Insert(box_value(u"AccentButtonStyle"), accent);
    return d;
}
}  // namespace

XamlControlsResources::XamlControlsResources() : ResourceDictionary(take_node, make_node(class_info())) {
    ResourceDictionary themes = ThemeDictionaries();
    themes.Insert(box_value(u"Light"), theme(false));
    themes.Insert(box_value(u"Dark"), theme(true));
    // A second light set with brushes of its own, not the "Light" dictionary again: changing an
    // entry in one does not change the other.
    themes.Insert(box_value(u"Default"), theme(false));
}
}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
