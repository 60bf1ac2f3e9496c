// XamlReader: markup to objects, over pugixml and the property table.
#include <cstdlib>
#include <functional>
#include <sstream>
#include <pugixml.hpp>

#include "model/properties.hpp"
#include "render/theme_look.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
namespace shapes = Microsoft::UI::Xaml::Shapes;
using namespace impl;

namespace impl {
// The resource dictionary of the application may be null, which Reader::resource checks before it
// searches it.
mux::ResourceDictionary application_resources();                                                       // resources.cpp
bool application_dark();                                                                               // resources.cpp
IInspectable lookup_resource(const Node& dictionary, const IInspectable& key, const char16_t* theme);  // resources.cpp
// A resource as `element` in `theme` finds it: its dictionaries and its
// ancestors', then the application's (resources.cpp).
IInspectable find_resource(const Node& element, const hstring& key, mux::ElementTheme theme);
// Gives null for a name it does not know; Reader::element then refuses the markup.
IInspectable make_markup_object(std::string_view name);                                                 // markup_objects.cpp
// An empty function means the name is no collection of the target, and the reader goes on to treat
// it as a plain property.
std::function<void(const IInspectable&)> markup_collection(const IInspectable& target, std::string_view name);
// These two return true when they have taken the child or the text. On false the reader tries its
// own rules for panels, borders, popups and content controls, so a true without storing anything
// would lose the content silently.
bool append_markup_child(const IInspectable& parent, const IInspectable& child);
bool append_markup_text(const IInspectable& target, const hstring& text);

// Theme resources an element took from markup, looked up again when its theme changes.
struct ThemeBindings {
    // Filled by Reader::assign for {ThemeResource} values only and read by
    // refresh_theme_resources. The property is held by pointer to its record, the key as written
    // in the markup without the spaces around it.
    std::vector<std::pair<const PropertyInfo*, hstring>> bindings;
};


// The theme is the element's own, dark or light, not the application's. A key that is not found
// gives nullopt, so a caller can tell a missing resource from one it has to unbox.
std::optional<Value> theme_resource_value(const Node& element, const hstring& key) {
    IInspectable found = find_resource(element, key, actual_dark(element) ? mux::ElementTheme::Dark : mux::ElementTheme::Light);
    if (!found) return std::nullopt;
    return unbox(found);
}

// Writes each bound property again as a local value, in the order the markup gave them, so the
// usual change rules run. A key that the new theme does not have leaves the previous value
// standing. The empty test comes first, which spares elements without bindings the handle and the
// theme lookup.
void refresh_theme_resources(Node& element) {
    auto& b = state_of<ThemeBindings>(element);
    if (b.bindings.empty()) return;
    auto theme = as_handle<mux::FrameworkElement>(element.me.lock()).ActualTheme();
    for (auto& [property, key] : b.bindings)
        if (IInspectable found = find_resource(element, key, theme)) set_local(element, *property, unbox(found));
}
}  // namespace impl

namespace {

// Every refusal of the reader itself goes through here and reaches the caller of Load as
// E_XAMLPARSEFAILED. Being noreturn, it can end a case in convert without a break: control does
// not run on into the next case.
[[noreturn]] void refuse(const std::string& what) { throw hresult_error(E_XAMLPARSEFAILED, to_hstring(what)); }

using Factory = IInspectable (*)();
// Makes a default object and returns it as its base handle, which gives the constructors of all
// these types one function signature, so they fit in one table.
template <class T>
IInspectable create() {
    return T();
}
// Looks up the element name without its prefix; case counts. A null result is no error yet, since
// Reader::element then asks make_markup_object. An element that both know is made here.
Factory factory_of(std::string_view name) {
    static const std::vector<std::pair<std::string_view, Factory>> factories = {
        {"Canvas", &create<muxc::Canvas>},
        {"StackPanel", &create<muxc::StackPanel>},
        {"Grid", &create<muxc::Grid>},
        {"RowDefinition", &create<muxc::RowDefinition>},
        {"ColumnDefinition", &create<muxc::ColumnDefinition>},
        {"Border", &create<muxc::Border>},
        {"ContentControl", &create<muxc::ContentControl>},
        {"TextBlock", &create<muxc::TextBlock>},
        {"TextBox", &create<muxc::TextBox>},
        {"Button", &create<muxc::Button>},
        {"PasswordBox", &create<muxc::PasswordBox>},
        {"ToggleButton", &create<prim::ToggleButton>},
        {"Popup", &create<prim::Popup>},
        {"Rectangle", &create<shapes::Rectangle>},
        {"SolidColorBrush", &create<media::SolidColorBrush>},
        {"Style", &create<mux::Style>},
        {"Setter", &create<mux::Setter>},
        {"ResourceDictionary", &create<mux::ResourceDictionary>},
        {"XamlControlsResources", &create<muxc::XamlControlsResources>},
        // shapes, images and navigation composites
        {"Path", &create<shapes::Path>},
        {"Viewbox", &create<muxc::Viewbox>},
        {"Image", &create<muxc::Image>},
        {"FontIcon", &create<muxc::FontIcon>},
        {"SymbolIcon", &create<muxc::SymbolIcon>},
        {"PathIcon", &create<muxc::PathIcon>},
        {"SplitView", &create<muxc::SplitView>},
        {"NavigationView", &create<muxc::NavigationView>},
        {"NavigationViewItem", &create<muxc::NavigationViewItem>},
        {"NavigationViewItemHeader", &create<muxc::NavigationViewItemHeader>},
        {"InfoBadge", &create<muxc::InfoBadge>},
        {"TabView", &create<muxc::TabView>},
        {"TabViewItem", &create<muxc::TabViewItem>},
        {"TreeView", &create<muxc::TreeView>},
        {"SwipeControl", &create<muxc::SwipeControl>},
        // value controls
        {"RadioButton", &create<muxc::RadioButton>},
        {"ToggleSwitch", &create<muxc::ToggleSwitch>},
        {"Slider", &create<muxc::Slider>},
        {"ProgressBar", &create<muxc::ProgressBar>},
        {"ProgressRing", &create<muxc::ProgressRing>},
        {"ComboBox", &create<muxc::ComboBox>},
        {"ComboBoxItem", &create<muxc::ComboBoxItem>},
        {"ColorPicker", &create<muxc::ColorPicker>},
        {"CalendarView", &create<muxc::CalendarView>},
        {"CalendarDatePicker", &create<muxc::CalendarDatePicker>},
        {"TimePicker", &create<muxc::TimePicker>},
    };
    for (auto& [n, f] : factories)
        if (n == name) return f;
    return nullptr;
}

// Cuts a namespace prefix off: "muxc:TabView" gives "TabView", and a name without a colon comes
// back whole. The prefix is dropped without being resolved, so the same local name under two
// prefixes means the same type.
std::string_view local_name(std::string_view qualified) {
    auto colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}
// Returns a view into the caller's characters, not a copy, so the source text must outlive the
// result. Text of blanks alone gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The whole text must be a number: for "12px" strtod stops at the "p", short of the end, and the
// text is refused. The empty test is needed beside it, because for empty text strtod stops at the
// start, which is also the end, and would pass as 0.
double number(std::string_view text, const char* what) {
    std::string s(trim(text));
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) refuse(std::string("not a number for ") + what + ": \"" + s + "\"");
    return v;
}
// Commas count as spaces and runs of them as one separator, so "1,2 3" and "1, 2,,3" both give
// three numbers. Empty text gives an empty list; the caller checks the count.
std::vector<double> numbers(std::string_view text, const char* what) {
    std::vector<double> out;
    std::string s(text);
    for (char& c : s)
        if (c == ',') c = ' ';
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        // Traced for "4, 8", which has become "4", two spaces and "8": the first pass takes 0 to 1
        // and stores 4, the second skips to 3, finds no further space, ends at 4 and stores 8.
        std::size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        // With trailing separators the skip above has already reached the end, so the piece is
        // empty; without this test it would be refused as not a number.
        if (j > i) out.push_back(number(std::string_view(s).substr(i, j - i), what));
        i = j;
    }
    return out;
}

// Reads "#RRGGBB", "#AARRGGBB" or one of the names listed, whose case counts. Anything else gives
// nullopt, which leaves the wording of the refusal to convert, where the property is known.
std::optional<Windows::UI::Color> colour(std::string_view text) {
    text = trim(text);
    static const std::pair<std::string_view, std::uint32_t> named[] = {
        {"Transparent", 0x00FFFFFF}, {"Black", 0xFF000000}, {"White", 0xFFFFFFFF}, {"Red", 0xFFFF0000},
        {"Green", 0xFF008000},       {"Blue", 0xFF0000FF},  {"Gray", 0xFF808080},
    };
    std::uint32_t argb = 0;
    if (!text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9)) {
        std::string hex(text.substr(1));
        char* end = nullptr;
        argb = static_cast<std::uint32_t>(std::strtoul(hex.c_str(), &end, 16));
        // strtoul stops at the first character that is not a hex digit, so a text like "#12345G"
        // is turned away here instead of being read as a shorter number.
        if (end != hex.c_str() + hex.size()) return std::nullopt;
        // Six digits carry no alpha, so the colour is made opaque: "#FF8000" is read as 0x00FF8000
        // and becomes 0xFFFF8000.
        if (text.size() == 7) argb |= 0xFF000000;
    } else {
        bool found = false;
        for (auto& [n, v] : named)
            if (n == text) {
                argb = v;
                found = true;
            }
        if (!found) return std::nullopt;
    }
    // Each cast keeps the lowest eight bits, which picks one channel after the shift, in the order
    // alpha, red, green, blue. 0xFFFF8000 gives 255, 255, 128, 0.
    return Windows::UI::Color{static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
                              static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)};
}

// Turns attribute text into a Value of the kind the property's type names. It either returns a
// value or refuses with the property's name in the message; it serves both assign and the Value of
// a Setter.
Value convert(const PropertyInfo& p, std::string_view text) {
    const char* what = p.name;
    switch (p.type->kind) {
        case Kind::Bool:
            if (trim(text) == "True" || trim(text) == "true") return true;
            if (trim(text) == "False" || trim(text) == "false") return false;
            refuse(std::string("not a truth value for ") + what);
        case Kind::Int:
            // Read as a floating number and cut towards zero, so "3.9" is kept as 3.
            return static_cast<std::int64_t>(number(text, what));
        case Kind::Double:
            // "Auto" is held as NaN, the mark for a length that layout chooses; only text for a
            // double property is read this way.
            return trim(text) == "Auto" ? kNaN : number(text, what);
        case Kind::String:
            return to_hstring(text);
        case Kind::Thickness:
        case Kind::CornerRadius: {
            auto v = numbers(text, what);
            // One number stands for all four. Two are allowed for a thickness only: "4,8" becomes
            // 4, 8, 4, 8, that is 4 left and right and 8 above and below. A corner radius with two
            // numbers falls to the refusal below.
            if (v.size() == 1)
                v = {v[0], v[0], v[0], v[0]};
            else if (v.size() == 2 && p.type->kind == Kind::Thickness)
                v = {v[0], v[1], v[0], v[1]};
            if (v.size() != 4) refuse(std::string("not four lengths for ") + what);
            if (p.type->kind == Kind::Thickness) return mux::Thickness{v[0], v[1], v[2], v[3]};
            return mux::CornerRadius{v[0], v[1], v[2], v[3]};
        }
        case Kind::Color:
            if (auto c = colour(text)) return *c;
            refuse(std::string("not a colour for ") + what);
        case Kind::Brush:
            if (auto c = colour(text)) return IInspectable(media::SolidColorBrush(*c));
            refuse(std::string("not a brush for ") + what);
        case Kind::FontFamily:
            return IInspectable(media::FontFamily(to_hstring(trim(text))));
        case Kind::GridLength: {
            std::string_view t = trim(text);
            if (t == "Auto") return mux::GridLength{1, mux::GridUnitType::Auto};
            // "2*" is two shares of the remaining space, and a bare "*" leaves nothing after the
            // star is cut and counts as one share.
            if (!t.empty() && t.back() == '*') {
                t.remove_suffix(1);
                return mux::GridLength{t.empty() ? 1.0 : number(t, what), mux::GridUnitType::Star};
            }
            return mux::GridLength{number(t, what), mux::GridUnitType::Pixel};
        }
        case Kind::FontWeight: {
            static const std::pair<std::string_view, std::int64_t> weights[] = {
                {"Thin", 100},     {"Light", 300}, {"Normal", 400}, {"Medium", 500},
                {"SemiBold", 600}, {"Bold", 700},  {"Black", 900}};
            // A weight that is not in the table is read as a number, so "350" works as well as
            // "SemiBold"; a misspelt name ends in the number refusal.
            for (auto& [n, w] : weights)
                if (n == trim(text)) return w;
            return static_cast<std::int64_t>(number(text, what));
        }
        case Kind::Enum:
            // The name must match exactly apart from blanks at its ends. Numbers and lists of
            // names are not accepted here.
            for (const EnumName& e : p.type->names)
                if (trim(text) == e.name) return e.value;
            refuse(std::string("no value \"") + std::string(text) + "\" of " + what);
        case Kind::Object:
            // A geometry in an attribute is path markup.
            if (&p == &P_Path_Data || &p == &P_PathIcon_Data) try {
                    // Parse reports bad path markup with its own error; catching it gives the
                    // caller the parse failure code and the property's name, with the original
                    // message kept behind them.
                    return IInspectable(media::PathGeometry::Parse(to_hstring(text).str()));
                } catch (const hresult_error& e) {
                    refuse(std::string("unreadable path markup for ") + what + ": " + to_string(e.message().str()));
                }
            // A picture in an attribute is its address.
            if (&p == &P_BitmapIcon_UriSource || &p == &P_Image_Source) try {
                    // The Uri is made inside the try because a text it cannot read raises an error
                    // here. The icon keeps the Uri itself, while an image's source has to be an
                    // image object built from it.
                    Windows::Foundation::Uri uri(to_hstring(trim(text)));
                    if (&p == &P_BitmapIcon_UriSource) return IInspectable(uri);
                    return IInspectable(media::Imaging::BitmapImage(uri));
                } catch (const hresult_error&) {
                    refuse(std::string("not an address for ") + what + ": \"" + std::string(text) + "\"");
                }
            // Other object properties, such as content, take the text as a string, with the blanks
            // at its ends kept.
            return to_hstring(text);
    }
    // Reached only for a kind that has no case above, so a new Kind must get its own case before
    // markup can set properties of it.
    refuse(what);
}

// Walks the XML depth first and builds the objects as it goes. One Reader serves one Load: a
// refusal leaves its scopes unpopped, which does not matter as the Reader ends with the exception.
struct Reader {
    std::vector<mux::ResourceDictionary> scopes;  // the dictionaries of the elements being read, innermost last

    // While reading, an element is in no tree yet: the dictionaries around it in
    // the markup come first, then the application's, in the application's theme.
    IInspectable resource(const hstring& key) {
        const char16_t* theme = application_dark() ? u"Dark" : u"Light";
        // Searched from the innermost element outwards, so a key in a nearer dictionary hides the
        // same key further out.
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            if (IInspectable found = lookup_resource(self(*it), box_value(key), theme)) return found;
        mux::ResourceDictionary app = application_resources();
        return app ? lookup_resource(self(app), box_value(key), theme) : nullptr;
    }
    // Takes exactly "{StaticResource key}" or "{ThemeResource key}" and looks the key up at once,
    // so a resource must stand before its use in the markup. A key that is not found is refused;
    // the result is not null.
    IInspectable resource_of_extension(std::string_view text) {
        std::string_view t = trim(text);
        std::size_t space = t.find(' ');
        if (t.size() < 2 || t.front() != '{' || t.back() != '}' || space == std::string_view::npos)
            refuse("the value " + std::string(t));
        std::string_view kind = t.substr(1, space - 1);
        if (kind != "StaticResource" && kind != "ThemeResource")
            refuse("the markup extension {" + std::string(kind) + "}");
        // The length leaves out the text before the key and the closing brace. For
        // "{StaticResource Accent}", 23 characters with the space at 15, it takes 6 characters
        // from 16 on: "Accent".
        std::string key(trim(t.substr(space + 1, t.size() - space - 2)));
        IInspectable found = resource(to_hstring(key));
        if (!found) refuse("no resource \"" + key + "\"");
        return found;
    }

    // A property's value from its text: a markup extension or a converted literal.
    void assign(const NodePtr& target, const PropertyInfo& p, std::string_view text) {
        std::string_view t = trim(text);
        if (!t.empty() && t.front() == '{') {
            // Text that is just "{" is refused here too, so from this point there are at least two
            // characters and the subtraction below cannot wrap.
            if (t.back() != '}') refuse("an unclosed markup extension");
            std::string_view inner = trim(t.substr(1, t.size() - 2));
            std::size_t space = inner.find(' ');
            std::string_view kind = inner.substr(0, space);
            std::string key(space == std::string_view::npos ? "" : trim(inner.substr(space + 1)));
            if (kind == "x:Null") {
                // Null is stored as a local value, not as the lack of one, so ReadLocalValue finds
                // an entry for the property.
                set_local(*target, p, std::monostate{});
                return;
            }
            if (kind != "ThemeResource" && kind != "StaticResource")
                refuse("the markup extension {" + std::string(kind) + "}");
            IInspectable found = resource_of_extension(t);
            set_local(*target, p, unbox(found));
            // Only a theme resource is remembered for later lookups; a static one keeps the value
            // found now. The entry is made after the value has been set, so a key that cannot be
            // found leaves none behind.
            if (kind == "ThemeResource") state_of<ThemeBindings>(*target).bindings.emplace_back(&p, to_hstring(key));
            return;
        }
        // The text goes on untrimmed: convert trims where the kind calls for it, and a string
        // property keeps its blanks.
        set_local(*target, p, convert(p, text));
    }

    // A plain name is looked up on the target's class. A dotted one, like "Grid.Row", is first
    // taken as an attached property, which may be set on an element of another class.
    const PropertyInfo& property_named(const Node& target, std::string_view name) {
        std::size_t dot = name.find('.');
        const PropertyInfo* p = dot == std::string_view::npos
                                    ? find_property(*target.cls, name)
                                    : find_attached_property(name.substr(0, dot), name.substr(dot + 1));
        if (!p && dot != std::string_view::npos)  // "FrameworkElement.Width" on an element that is one
            if (const ClassInfo* owner = find_class(name.substr(0, dot)); owner && is_a(target, *owner))
                p = find_property(*target.cls, name.substr(dot + 1));
        if (!p) refuse("no property \"" + std::string(name) + "\" on " + target.cls->name);
        return *p;
    }

    // Finds the property in a first pass and only then reads the value, because the property's
    // type decides how the value's text is converted and the attributes may come in either order.
    // The target type comes from the enclosing Style, which has read its attributes before its
    // children.
    void setter_attributes(const NodePtr& setter, const pugi::xml_node& xml, const hstring& target_type) {
        const ClassInfo* target = find_class(to_string(target_type.str()));
        if (!target) refuse("a Setter outside a Style with a known TargetType");
        mux::Setter s = as_handle<mux::Setter>(setter);
        const PropertyInfo* property = nullptr;
        for (auto a : xml.attributes()) {
            std::string_view name = a.name();
            if (name == "Property") {
                std::string_view v = trim(a.value());
                std::size_t dot = v.find('.');
                property = dot == std::string_view::npos ? find_property(*target, v)
                                                         : find_attached_property(v.substr(0, dot), v.substr(dot + 1));
                // A dotted name that is no attached property is tried by its last part on the
                // style's target class; the class written before the dot is not compared with it.
                if (!property && dot != std::string_view::npos) property = find_property(*target, v.substr(dot + 1));
                if (!property) refuse("no property \"" + std::string(v) + "\" on " + target->name);
                s.Property(mux::DependencyProperty(property));
            }
        }
        if (!property) refuse("a Setter without a Property");
        // Value may be absent, since a <Setter.Value> child can supply it later through
        // property_element. Property may not: it has to be an attribute.
        if (auto v = xml.attribute("Value")) {
            std::string_view t = trim(v.value());
            if (!t.empty() && t.front() == '{') {
                s.Value(resource_of_extension(t));
                // A style's theme resource follows the theme of each element it styles.
                if (t.starts_with("{ThemeResource ")) {
                    // The prefix has 15 characters and the closing brace is one more, hence 16:
                    // "{ThemeResource Accent}" has 22, and 6 characters from 15 on give "Accent".
                    // The call above has already checked the braces and found the key, and the
                    // value it gave stays in the Setter beside the key.
                    std::string_view key = trim(t.substr(15, t.size() - 16));
                    state_of<SetterData>(*setter).theme_key = to_hstring(std::string(key));
                }
            } else {
                s.Value(box(convert(*property, t)));
            }
        }
        // An attribute that was not read above is an error, so a misspelt one is reported instead
        // of being dropped.
        for (auto a : xml.attributes())
            if (std::string_view(a.name()) != "Property" && std::string_view(a.name()) != "Value")
                refuse("the Setter attribute " + std::string(a.name()));
    }

    // Makes the object, sets its attributes, then opens its resource scope and reads its children.
    // An attribute is therefore resolved against the surrounding dictionaries, not the element's
    // own Resources. The second argument is the target type name of an enclosing Style and matters
    // only to a Setter.
    IInspectable element(const pugi::xml_node& xml, const hstring& style_target = {}) {
        std::string_view name = local_name(xml.name());
        // Handled before anything is made, because a template's content must stay markup; the
        // general path would build its child once, now.
        if (name == "DataTemplate") return data_template(xml);
        Factory f = factory_of(name);
        IInspectable made = f ? f() : make_markup_object(name);
        if (!made) refuse("the element <" + std::string(xml.name()) + ">");
        NodePtr node = made.node();
        bool is_style = made.try_as<mux::Style>() != nullptr;
        bool is_dictionary = made.try_as<mux::ResourceDictionary>() != nullptr;
        if (made.try_as<mux::Setter>()) {
            setter_attributes(node, xml, style_target);
        } else {
            for (auto a : xml.attributes()) {
                std::string_view an = a.name();
                // Namespace declarations set nothing here. The key is read by dictionary_entry,
                // which knows the dictionary it belongs to, and x:Uid is passed over.
                if (an.starts_with("xmlns") || an == "x:Key" || an == "x:Uid") continue;
                if (is_style && an == "TargetType") {
                    // Kept without its prefix, as find_class is later asked for this name by the
                    // setters and an implicit style is keyed by it.
                    made.as<mux::Style>().TargetType({to_hstring(local_name(trim(a.value())))});
                    continue;
                }
                if (is_style && an == "BasedOn") {
                    auto based_on = resource_of_extension(a.value()).try_as<mux::Style>();
                    if (!based_on) refuse("a BasedOn that is not a Style");
                    made.as<mux::Style>().BasedOn(based_on);
                    continue;
                }
                if (an == "x:Name") an = "Name";
                assign(node, property_named(*node, an), a.value());
            }
        }
        bool scoped = false;
        if (auto fe = made.try_as<mux::FrameworkElement>()) {
            // Pushed before the children are read, so resources given in an <X.Resources> child
            // are found by the siblings after it and by their descendants, but not by siblings
            // before it.
            scopes.push_back(fe.Resources());
            scoped = true;
        }
        for (auto child : xml.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                text_content(made, child.value());
                continue;
            }
            // Comments and processing instructions are skipped.
            if (child.type() != pugi::node_element) continue;
            std::string_view cn = child.name();
            // A dot in the tag marks a property of this element, as in <Grid.RowDefinitions>; a
            // tag without one is an object. Dictionaries and styles must be told apart before the
            // general case, as their children are entries and setters, not content.
            std::size_t dot = cn.find('.');
            if (dot != std::string_view::npos)
                property_element(made, local_name(cn.substr(0, dot)), cn.substr(dot + 1), child);
            else if (is_dictionary)
                dictionary_entry(made.as<mux::ResourceDictionary>(), child);
            else if (is_style)
                made.as<mux::Style>().Setters().Append(
                    element(child, made.as<mux::Style>().TargetType().Name).as<mux::SetterBase>());
            else
                content(made, element(child));
        }
        // Pairs with the push above, so that elements after this one no longer see its resources.
        if (scoped) scopes.pop_back();
        return made;
    }

    // A template keeps its one element as markup, with the namespaces in scope, to be read anew for each use.
    IInspectable data_template(const pugi::xml_node& xml) {
        pugi::xml_node only;
        for (auto c : xml.children()) {
            // Text and comments beside the element are passed over without a refusal.
            if (c.type() != pugi::node_element) continue;
            if (only) refuse("a DataTemplate with more than one element");
            only = c;
        }
        if (!only) refuse("an empty DataTemplate");
        pugi::xml_document copy;
        pugi::xml_node root = copy.append_copy(only);
        // Climbs from the template to the document's top and adds the declarations its root lacks.
        // Going outwards with that test lets the nearest declaration of a prefix win, as XML
        // scoping demands; without the copies, the prefixes would be undeclared in the text kept.
        for (pugi::xml_node scope = xml; scope; scope = scope.parent())
            for (auto a : scope.attributes())
                if (std::string_view(a.name()).starts_with("xmlns") && !root.attribute(a.name()))
                    root.append_attribute(a.name()).set_value(a.value());
        std::ostringstream text;
        // Raw format adds no indentation, which would otherwise put whitespace into the template
        // that its markup did not have.
        copy.save(text, "", pugi::format_raw | pugi::format_no_declaration);
        return mux::DataTemplate(to_hstring(text.str()));
    }

    // The value is read completely before it is inserted, so an entry can refer to those before it
    // but not to itself. A written x:Key wins, for a style too; only a Style may go without one.
    void dictionary_entry(const mux::ResourceDictionary& dictionary, const pugi::xml_node& xml) {
        auto key = xml.attribute("x:Key");
        IInspectable value = element(xml);
        if (!key) {
            auto style = value.try_as<mux::Style>();
            if (!style) refuse("a resource without x:Key");
            dictionary.Insert(box_value(style.TargetType().Name), value);  // an implicit style is keyed by its type
            return;
        }
        dictionary.Insert(box_value(to_hstring(key.value())), value);
    }

    void text_content(const IInspectable& target, std::string_view text) {
        // Blank text, such as the line breaks between tags, is dropped for any parent; otherwise
        // indentation inside a Grid would be refused as text.
        if (trim(text).empty()) return;
        if (append_markup_text(target, to_hstring(trim(text)))) return;
        if (auto t = target.try_as<muxc::TextBlock>())
            t.Text(to_hstring(trim(text)));
        else if (auto c = target.try_as<muxc::ContentControl>())
            c.Content(box_value(to_hstring(trim(text))));
        else if (auto b = target.try_as<muxc::TextBox>())
            b.Text(to_hstring(trim(text)));
        else
            refuse(std::string("text inside ") + target.node()->cls->name);
    }

    // The first rule that accepts the parent takes the child. Panels, borders and popups need a
    // UIElement, and the conversion throws for anything else, while a content control takes any
    // object.
    void content(const IInspectable& parent, const IInspectable& child) {
        if (append_markup_child(parent, child)) return;
        if (auto p = parent.try_as<muxc::Panel>()) return p.Children().Append(child.as<mux::UIElement>());
        if (auto b = parent.try_as<muxc::Border>()) return b.Child(child.as<mux::UIElement>());
        if (auto p = parent.try_as<prim::Popup>()) return p.Child(child.as<mux::UIElement>());
        if (auto c = parent.try_as<muxc::ContentControl>()) return c.Content(child);
        refuse(std::string("content inside ") + parent.node()->cls->name);
    }

    // Handles <Owner.Name> children. The collections known here come first, then those of
    // markup_collection, and whatever is left is a plain property that takes exactly one object.
    void property_element(const IInspectable& target, std::string_view owner, std::string_view name,
                          const pugi::xml_node& xml) {
        std::vector<pugi::xml_node> items;
        // Only elements are collected. Text directly inside is not, so a plain property written
        // with text alone has no object and is refused below.
        for (auto c : xml.children())
            if (c.type() == pugi::node_element) items.push_back(c);
        auto style = target.try_as<mux::Style>();
        if (name == "Resources" && target.try_as<mux::FrameworkElement>()) {
            // Entries go in one by one, in the order written, so each can use the ones before it.
            for (auto& i : items) dictionary_entry(target.as<mux::FrameworkElement>().Resources(), i);
            return;
        }
        if (name == "MergedDictionaries" && target.try_as<mux::ResourceDictionary>()) {
            for (auto& i : items)
                target.as<mux::ResourceDictionary>().MergedDictionaries().Append(
                    element(i).as<mux::ResourceDictionary>());
            return;
        }
        if (name == "ThemeDictionaries" && target.try_as<mux::ResourceDictionary>()) {
            // Each entry's x:Key is the name of its theme, under which lookups for that theme find
            // it.
            for (auto& i : items) dictionary_entry(target.as<mux::ResourceDictionary>().ThemeDictionaries(), i);
            return;
        }
        if (name == "RowDefinitions" && target.try_as<muxc::Grid>()) {
            for (auto& i : items) target.as<muxc::Grid>().RowDefinitions().Append(element(i).as<muxc::RowDefinition>());
            return;
        }
        if (name == "ColumnDefinitions" && target.try_as<muxc::Grid>()) {
            for (auto& i : items)
                target.as<muxc::Grid>().ColumnDefinitions().Append(element(i).as<muxc::ColumnDefinition>());
            return;
        }
        if (name == "Children" && target.try_as<muxc::Panel>()) {
            // Goes through content, so children written inside <Panel.Children> are treated just
            // like those written directly in the panel.
            for (auto& i : items) content(target, element(i));
            return;
        }
        if (name == "Setters" && style) {
            for (auto& i : items) style.Setters().Append(element(i, style.TargetType().Name).as<mux::SetterBase>());
            return;
        }
        if (name == "Value" && target.try_as<mux::Setter>()) {
            // Neither none nor several will do, because a setter holds a single value.
            if (items.size() != 1) refuse("a Setter.Value without one object");
            target.as<mux::Setter>().Value(element(items[0]));
            return;
        }
        if (auto append = markup_collection(target, name)) {
            for (auto& i : items) append(element(i));
            return;
        }
        (void)owner;
        // Only the part after the dot is looked up, on the target's own class; the owner's name is
        // not used.
        const PropertyInfo& p = property_named(*target.node(), name);
        if (items.size() != 1) refuse("the property element " + std::string(xml.name()) + " without one object");
        // The object is unboxed first, so that a boxed number or string reaches set_local as a
        // plain Value, as it does from an attribute.
        set_local(*target.node(), p, unbox(element(items[0])));
    }
};

}  // namespace

namespace Microsoft::UI::Xaml::Markup {
IInspectable XamlReader::Load(const hstring& markup) {
    take_fault("XamlReader.Load");
    pugi::xml_document document;
    std::string text = to_string(markup.str());
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    // pugixml also reports a document without a root element as a failure, so the root below
    // exists once this test has passed.
    if (!parsed) refuse(std::string("markup that is not XML: ") + parsed.description());
    pugi::xml_node root = document.document_element();
    Reader reader;
    // The root is read with no style target, so markup whose root is a Setter is refused.
    return reader.element(root);
}
}  // namespace Microsoft::UI::Xaml::Markup

}  // namespace xaml
