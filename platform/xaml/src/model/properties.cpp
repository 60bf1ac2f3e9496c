// Dependency properties: the records of properties.def, and the precedence and
// change rules. The projected accessors they generate are in property_accessors.cpp.
#include "model/properties.hpp"
#include "animation/animated_values.hpp"
#include "render/render.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/transfer.hpp"
#include "yat/platform/xaml/text_input.hpp"

namespace xaml::impl {

namespace media = Microsoft::UI::Xaml::Media;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace shapes = Microsoft::UI::Xaml::Shapes;

namespace {
// One record for each kind a property can hold. The macros below paste the kind column of
// properties.def onto `type_`, so a kind named there needs a constant here of exactly that name.
// Only enums carry a list, which pairs each name with the number that is stored.
const TypeDesc type_Bool{Kind::Bool, {}};
const TypeDesc type_Int{Kind::Int, {}};
const TypeDesc type_Double{Kind::Double, {}};
const TypeDesc type_String{Kind::String, {}};
const TypeDesc type_Thickness{Kind::Thickness, {}};
const TypeDesc type_CornerRadius{Kind::CornerRadius, {}};
const TypeDesc type_Color{Kind::Color, {}};
const TypeDesc type_GridLength{Kind::GridLength, {}};
const TypeDesc type_FontWeight{Kind::FontWeight, {}};
const TypeDesc type_Object{Kind::Object, {}};
const TypeDesc type_Brush{Kind::Brush, {}};
const TypeDesc type_FontFamily{Kind::FontFamily, {}};
const TypeDesc type_BackgroundSizing{Kind::Enum, {{"InnerBorderEdge", 0}, {"OuterBorderEdge", 1}}};
const TypeDesc type_Visibility{Kind::Enum, {{"Visible", 0}, {"Collapsed", 1}}};
const TypeDesc type_HorizontalAlignment{Kind::Enum, {{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Stretch", 3}}};
const TypeDesc type_VerticalAlignment{Kind::Enum, {{"Top", 0}, {"Center", 1}, {"Bottom", 2}, {"Stretch", 3}}};
const TypeDesc type_ElementTheme{Kind::Enum, {{"Default", 0}, {"Light", 1}, {"Dark", 2}}};
const TypeDesc type_FlowDirection{Kind::Enum, {{"LeftToRight", 0}, {"RightToLeft", 1}}};
const TypeDesc type_Orientation{Kind::Enum, {{"Vertical", 0}, {"Horizontal", 1}}};
// These numbers start at 1, so a zero-filled value matches none of the names.
const TypeDesc type_TextWrapping{Kind::Enum, {{"NoWrap", 1}, {"Wrap", 2}, {"WrapWholeWords", 3}}};
const TypeDesc type_TextTrimming{Kind::Enum, {{"None", 0}, {"CharacterEllipsis", 1}, {"WordEllipsis", 2}, {"Clip", 3}}};
// Two names may share a number: Left and Start are both 1, Right and End both 2. A name gives one
// number, but a number does not give back one name.
const TypeDesc type_TextAlignment{
    Kind::Enum,
    {{"Center", 0}, {"Left", 1}, {"Start", 1}, {"Right", 2}, {"End", 2}, {"Justify", 3}, {"DetectFromContent", 4}}};
const TypeDesc type_ScrollMode{Kind::Enum, {{"Disabled", 0}, {"Enabled", 1}, {"Auto", 2}}};
const TypeDesc type_ScrollBarVisibility{Kind::Enum, {{"Disabled", 0}, {"Auto", 1}, {"Hidden", 2}, {"Visible", 3}}};
const TypeDesc type_ZoomMode{Kind::Enum, {{"Disabled", 0}, {"Enabled", 1}}};
const TypeDesc type_ListViewSelectionMode{Kind::Enum, {{"None", 0}, {"Single", 1}, {"Multiple", 2}, {"Extended", 3}}};
#include "model/navigation_types.inc"
#include "model/automation_types.inc"
#include "model/stroke_types.inc"
const TypeDesc type_CalendarViewSelectionMode{Kind::Enum, {{"None", 0}, {"Single", 1}, {"Multiple", 2}}};
}  // namespace

// Defines one record for each line of properties.def. The address of the record is the property's
// identity: local values, callbacks and setters are all matched by pointer, so a record is never
// copied to stand for a property. The owner is a function, which puts off the call to class_info()
// until someone asks instead of making it during static initialization.
#define YAT_XAML_P(id, cls, type, name, kind, def, flags) \
    PropertyInfo P_##id{                                  \
        []() -> const ClassInfo* { return &cls::class_info(); }, #name, &type_##kind, Value(def), flags, false};
// The same record with the last field true. That flag decides which lookup finds it:
// find_attached_property takes these and find_property passes over them.
#define YAT_XAML_A(id, cls, type, name, kind, def, flags) \
    PropertyInfo P_##id{                                  \
        []() -> const ClassInfo* { return &cls::class_info(); }, #name, &type_##kind, Value(def), flags, true};
// An R line makes the same record as a P line. What refuses a write is READ_ONLY in its flags,
// which set_local tests.
#define YAT_XAML_R YAT_XAML_P
#include "model/properties.def"
#undef YAT_XAML_P
#undef YAT_XAML_A
#undef YAT_XAML_R

namespace {
// Expands properties.def a second time, now to the addresses of the records, in the order of the
// file. The list is built on the first call and does not change after, so the indexes made from it
// below can keep its pointers for good.
const std::vector<const PropertyInfo*>& all_properties() {
    static const std::vector<const PropertyInfo*> all = {
#define YAT_XAML_P(id, ...) &P_##id,
#define YAT_XAML_A YAT_XAML_P
#define YAT_XAML_R YAT_XAML_P
#include "model/properties.def"
#undef YAT_XAML_P
#undef YAT_XAML_A
#undef YAT_XAML_R
    };
    return all;
}

// A default that a class puts in place of the property's own fallback.
struct ClassDefault {
    const ClassInfo* (*cls)();
    const PropertyInfo* property;
    // This value does not pass through coerce, so it must already be in the form the property
    // stores: 32.0 for a Double, not 32, and an int64 for an enum, such as 1 for Center in
    // VerticalAlignment.
    Value value;
};
// An entry holds for its class and the classes derived from it, until a nearer class has an entry
// for the same property. MenuFlyoutSeparator thus gets padding 0,4,0,4 though its base
// MenuFlyoutItemBase has 11,8,11,9. The order of entries for different classes does not matter;
// for the same class and property the first one is taken.
const std::vector<ClassDefault>& class_defaults() {
    // Lookups hand out pointers to the values in this vector, so it must not grow or change once
    // built.
    static const std::vector<ClassDefault> defaults = {
        {[]() -> const ClassInfo* { return &prim::ButtonBase::class_info(); }, &P_Control_Padding,
         mux::Thickness{11, 5, 11, 6}},
        {[]() -> const ClassInfo* { return &prim::ButtonBase::class_info(); }, &P_Control_BorderThickness,
         mux::Thickness{1, 1, 1, 1}},
        {[]() -> const ClassInfo* { return &prim::ButtonBase::class_info(); }, &P_FrameworkElement_MinHeight, 32.0},
        {[]() -> const ClassInfo* { return &prim::ButtonBase::class_info(); }, &P_FrameworkElement_HorizontalAlignment,
         std::int64_t{0}},
        {[]() -> const ClassInfo* { return &prim::ButtonBase::class_info(); }, &P_FrameworkElement_VerticalAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &prim::ButtonBase::class_info(); }, &P_Control_HorizontalContentAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &prim::ButtonBase::class_info(); }, &P_Control_VerticalContentAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &muxc::TextBox::class_info(); }, &P_FrameworkElement_MinWidth, 64.0},
        {[]() -> const ClassInfo* { return &muxc::TextBox::class_info(); }, &P_FrameworkElement_MinHeight, 32.0},
        {[]() -> const ClassInfo* { return &muxc::TextBox::class_info(); }, &P_Control_Padding,
         mux::Thickness{10, 5, 6, 6}},
        {[]() -> const ClassInfo* { return &muxc::TextBox::class_info(); }, &P_Control_BorderThickness,
         mux::Thickness{1, 1, 1, 1}},
        {[]() -> const ClassInfo* { return &muxc::PasswordBox::class_info(); }, &P_FrameworkElement_MinWidth, 64.0},
        {[]() -> const ClassInfo* { return &muxc::PasswordBox::class_info(); }, &P_FrameworkElement_MinHeight, 32.0},
        {[]() -> const ClassInfo* { return &muxc::PasswordBox::class_info(); }, &P_Control_Padding,
         mux::Thickness{10, 5, 6, 6}},
        {[]() -> const ClassInfo* { return &muxc::PasswordBox::class_info(); }, &P_Control_BorderThickness,
         mux::Thickness{1, 1, 1, 1}},
        {[]() -> const ClassInfo* { return &muxc::ListViewItem::class_info(); }, &P_FrameworkElement_MinHeight, 40.0},
        {[]() -> const ClassInfo* { return &muxc::ListViewItem::class_info(); }, &P_Control_Padding,
         mux::Thickness{16, 0, 12, 0}},
        {[]() -> const ClassInfo* { return &muxc::ListViewItem::class_info(); }, &P_Control_VerticalContentAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &muxc::ItemContainer::class_info(); }, &P_FrameworkElement_MinHeight, 40.0},
        {[]() -> const ClassInfo* { return &muxc::ScrollViewer::class_info(); }, &P_Control_IsTabStop, false},
        // Its bars are the pointer's: Tab never lands on the thin line of one.
        {[]() -> const ClassInfo* { return &prim::ScrollBar::class_info(); }, &P_Control_IsTabStop, false},
        // A list is one tab stop; its arrows move among its items.
        {[]() -> const ClassInfo* { return &muxc::ListView::class_info(); }, &P_UIElement_TabFocusNavigation,
         std::int64_t{2}},
        // shapes, images and navigation composites
        {[]() -> const ClassInfo* { return &muxc::NavigationViewItemBase::class_info(); },
         &P_FrameworkElement_MinHeight, 40.0},
        // The view and its headers take no focus; its items do.
        {[]() -> const ClassInfo* { return &muxc::NavigationView::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::NavigationViewItemHeader::class_info(); }, &P_Control_IsTabStop,
         false},
        // A composite's template fills it: its parts place the content.
        {[]() -> const ClassInfo* { return &muxc::NavigationViewItemBase::class_info(); },
         &P_Control_HorizontalContentAlignment, std::int64_t{3}},
        {[]() -> const ClassInfo* { return &muxc::NavigationViewItemBase::class_info(); },
         &P_Control_VerticalContentAlignment, std::int64_t{3}},
        {[]() -> const ClassInfo* { return &muxc::NavigationView::class_info(); },
         &P_Control_HorizontalContentAlignment, std::int64_t{3}},
        {[]() -> const ClassInfo* { return &muxc::NavigationView::class_info(); },
         &P_Control_VerticalContentAlignment, std::int64_t{3}},
        {[]() -> const ClassInfo* { return &muxc::SwipeControl::class_info(); },
         &P_Control_HorizontalContentAlignment, std::int64_t{3}},
        {[]() -> const ClassInfo* { return &muxc::SwipeControl::class_info(); },
         &P_Control_VerticalContentAlignment, std::int64_t{3}},
        {[]() -> const ClassInfo* { return &muxc::NavigationViewItemHeader::class_info(); },
         &P_Control_Padding, mux::Thickness{16, 0, 12, 0}},
        // A badge is read, never focused; its count stands clear of the pill's ends.
        {[]() -> const ClassInfo* { return &muxc::InfoBadge::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::InfoBadge::class_info(); }, &P_Control_Padding,
         mux::Thickness{4, 0, 4, 0}},
        {[]() -> const ClassInfo* { return &muxc::InfoBadge::class_info(); }, &P_FrameworkElement_VerticalAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &muxc::TabViewItem::class_info(); }, &P_Control_Padding,
         mux::Thickness{8, 0, 4, 0}},
        {[]() -> const ClassInfo* { return &muxc::TreeViewItem::class_info(); }, &P_Control_Padding,
         mux::Thickness{0, 0, 0, 0}},
        // value controls
        {[]() -> const ClassInfo* { return &muxc::RadioButton::class_info(); }, &P_Control_Padding,
         mux::Thickness{28, 0, 0, 0}},
        {[]() -> const ClassInfo* { return &muxc::RadioButton::class_info(); }, &P_Control_BorderThickness,
         mux::Thickness{}},
        {[]() -> const ClassInfo* { return &muxc::RadioButton::class_info(); }, &P_Control_HorizontalContentAlignment,
         std::int64_t{0}},
        {[]() -> const ClassInfo* { return &muxc::ToggleSwitch::class_info(); }, &P_FrameworkElement_HorizontalAlignment,
         std::int64_t{0}},
        {[]() -> const ClassInfo* { return &muxc::ToggleSwitch::class_info(); }, &P_FrameworkElement_VerticalAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &muxc::Slider::class_info(); }, &P_RangeBase_Maximum, 100.0},
        {[]() -> const ClassInfo* { return &muxc::Slider::class_info(); }, &P_RangeBase_LargeChange, 10.0},
        {[]() -> const ClassInfo* { return &muxc::ProgressBar::class_info(); }, &P_RangeBase_Maximum, 100.0},
        {[]() -> const ClassInfo* { return &muxc::ProgressBar::class_info(); }, &P_FrameworkElement_MinHeight, 4.0},
        {[]() -> const ClassInfo* { return &muxc::ProgressRing::class_info(); }, &P_FrameworkElement_Width, 32.0},
        {[]() -> const ClassInfo* { return &muxc::ProgressRing::class_info(); }, &P_FrameworkElement_Height, 32.0},
        {[]() -> const ClassInfo* { return &muxc::ProgressRing::class_info(); }, &P_FrameworkElement_HorizontalAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &muxc::ProgressRing::class_info(); }, &P_FrameworkElement_VerticalAlignment,
         std::int64_t{1}},
        {[]() -> const ClassInfo* { return &muxc::ComboBox::class_info(); }, &P_FrameworkElement_MinWidth, 64.0},
        {[]() -> const ClassInfo* { return &muxc::ComboBox::class_info(); }, &P_FrameworkElement_MinHeight, 32.0},
        {[]() -> const ClassInfo* { return &muxc::ComboBox::class_info(); }, &P_Control_Padding,
         mux::Thickness{12, 5, 0, 7}},
        {[]() -> const ClassInfo* { return &muxc::ComboBox::class_info(); }, &P_Control_BorderThickness,
         mux::Thickness{1, 1, 1, 1}},
        {[]() -> const ClassInfo* { return &muxc::ComboBox::class_info(); }, &P_FrameworkElement_HorizontalAlignment,
         std::int64_t{0}},
        {[]() -> const ClassInfo* { return &muxc::ComboBox::class_info(); }, &P_FrameworkElement_VerticalAlignment,
         std::int64_t{0}},
        {[]() -> const ClassInfo* { return &muxc::ComboBoxItem::class_info(); }, &P_Control_Padding,
         mux::Thickness{11, 5, 11, 7}},
        {[]() -> const ClassInfo* { return &muxc::ComboBoxItem::class_info(); }, &P_Control_VerticalContentAlignment,
         std::int64_t{1}},
        // Menus
        {[]() -> const ClassInfo* { return &muxc::MenuFlyoutItemBase::class_info(); }, &P_Control_Padding,
         mux::Thickness{11, 8, 11, 9}},
        {[]() -> const ClassInfo* { return &muxc::MenuFlyoutSeparator::class_info(); }, &P_Control_Padding,
         mux::Thickness{0, 4, 0, 4}},
        {[]() -> const ClassInfo* { return &muxc::MenuFlyoutItemBase::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::MenuBar::class_info(); }, &P_FrameworkElement_Height, 40.0},
        {[]() -> const ClassInfo* { return &muxc::MenuBar::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::MenuBarItem::class_info(); }, &P_Control_Padding,
         mux::Thickness{10, 0, 10, 0}},
        {[]() -> const ClassInfo* { return &muxc::CommandBar::class_info(); }, &P_FrameworkElement_MinHeight, 48.0},
        {[]() -> const ClassInfo* { return &muxc::CommandBar::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::AppBarSeparator::class_info(); }, &P_Control_Padding,
         mux::Thickness{8, 0, 8, 0}},
        {[]() -> const ClassInfo* { return &muxc::AppBarSeparator::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::AppBarSeparator::class_info(); },
         &P_FrameworkElement_VerticalAlignment, std::int64_t{1}},
        {[]() -> const ClassInfo* { return &muxc::AppBarElementContainer::class_info(); }, &P_Control_IsTabStop,
         false},
        {[]() -> const ClassInfo* { return &muxc::AutoSuggestBox::class_info(); }, &P_Control_IsTabStop, false},
        // A picker is its parts: its field (or its days, or its hex box) takes the focus, one stop
        // that answers Enter and Space, not the frame around it.
        {[]() -> const ClassInfo* { return &muxc::CalendarDatePicker::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::TimePicker::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::ColorPicker::class_info(); }, &P_Control_IsTabStop, false},
        {[]() -> const ClassInfo* { return &muxc::CalendarView::class_info(); }, &P_Control_IsTabStop, false},
    };
    return defaults;
}

// NaN is unequal to itself under ==, so it needs a test of its own.
bool is_double_nan(const Value& v) {
    auto d = std::get_if<double>(&v);
    return d && std::isnan(*d);
}
}  // namespace

// Tells whether a write or a change makes a difference. Two NaNs count as the same; otherwise
// setting NaN over NaN would draw and lay out again each time. The kind counts too: int64 5 and
// double 5.0 differ, which is why set_local coerces before it compares.
bool same_value(const Value& a, const Value& b) {
    if (is_double_nan(a) && is_double_nan(b)) return true;
    return a == b;
}

// Goes from the class up through its bases and scans the whole table at each step, so a property
// declared nearer hides one of the same name further up. Gives null when no class in the chain
// declares the name.
const PropertyInfo* find_property(const ClassInfo& cls, std::string_view name) {
    for (const ClassInfo* c = &cls; c; c = c->base)
        for (const PropertyInfo* p : all_properties())
            if (!p->attached && p->owner() == c && name == p->name) return p;
    return nullptr;
}

// The owner must be the name of the declaring class itself, since no bases are walked here. Gives
// null when nothing matches.
const PropertyInfo* find_attached_property(std::string_view owner, std::string_view name) {
    for (const PropertyInfo* p : all_properties())
        if (p->attached && owner == p->owner()->name && name == p->name) return p;
    return nullptr;
}

namespace {
// Does the full search behind class_default. Null means no class in the chain has an entry, and
// effective then uses the property's fallback.
const Value* find_class_default(const ClassInfo& cls, const PropertyInfo& property) {
    // The table is regrouped once by property, so a property that no class overrides is answered
    // by a single lookup without walking the bases.
    static const auto by_property = [] {
        std::unordered_map<const PropertyInfo*, std::vector<std::pair<const ClassInfo*, const Value*>>> m;
        for (const ClassDefault& d : class_defaults()) m[d.property].emplace_back(d.cls(), &d.value);
        return m;
    }();
    auto found = by_property.find(&property);
    if (found == by_property.end()) return nullptr;
    // Classes are the outer loop and entries the inner one, so the nearest class wins wherever its
    // entry stands in the table.
    for (const ClassInfo* c = &cls; c; c = c->base)
        for (const auto& [owner, value] : found->second)
            if (owner == c) return value;
    return nullptr;
}
}  // namespace

const Value* class_default(const ClassInfo& cls, const PropertyInfo& property) {
    // Asked on every read of a property without a local or style value, for
    // every element of every layout pass and frame: the answers, fixed for
    // the process, are kept by class and property where they were last found.
    struct Kept {
        const ClassInfo* cls = nullptr;
        const PropertyInfo* property = nullptr;
        const Value* value = nullptr;
    };
    // Each thread has its own slots, so they are read and written without a lock. A slot starts
    // with null keys, which no real class or property address can equal, so an unused slot never
    // passes for an answer.
    thread_local std::array<Kept, 1024> kept{};
    // The shift keeps the two addresses from lining up bit for bit before they are combined, and
    // the multiplication carries differences in their low bits up to the top, where the index is
    // taken.
    const auto mixed = (reinterpret_cast<std::uintptr_t>(&cls) ^ (reinterpret_cast<std::uintptr_t>(&property) << 7)) *
                       std::uint64_t{0x9E3779B97F4A7C15};
    // Shifting 64 bits down by 54 leaves ten, a number from 0 to 1023, so it is in range for 1024
    // slots without a further check. The size of the array and the shift must change together.
    const std::size_t at = static_cast<std::size_t>(mixed >> 54);  // the top ten bits
    Kept& k = kept[at];
    // Both keys are compared, so two pairs that fall on one slot only push each other out and are
    // searched again; neither gets the other's answer. A null result is kept as well, which saves
    // the search for the many reads that have no class default.
    if (k.cls != &cls || k.property != &property) k = {&cls, &property, find_class_default(cls, property)};
    return k.value;
}

// Brings a value to the form its property stores, or throws E_INVALIDARG with the property's name.
// Code that reads a stored value can then rely on its kind.
Value coerce(const PropertyInfo& property, Value value) {
    // Unboxed first, so that a boxed number or string is judged by what is in the box.
    if (auto object = std::get_if<IInspectable>(&value)) value = unbox(*object);
    // An empty value is let through for every kind, before any check of the kind.
    if (std::holds_alternative<std::monostate>(value)) return value;
    auto bad = [&] { return hresult_error(E_INVALIDARG, to_hstring(std::string("not a value of ") + property.name)); };
    switch (property.type->kind) {
        case Kind::Double:
            // The one conversion between number kinds: int64 5 becomes 5.0 for a Double. The other
            // way is refused, so 5.0 for an Int throws.
            if (auto i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
            if (!std::holds_alternative<double>(value)) throw bad();
            return value;
        // All three are held as int64, so an enum's name must have been turned into its number
        // before it gets here.
        case Kind::Int:
        case Kind::Enum:
        case Kind::FontWeight:
            if (!std::holds_alternative<std::int64_t>(value)) throw bad();
            return value;
        case Kind::Bool:
            if (!std::holds_alternative<bool>(value)) throw bad();
            return value;
        case Kind::String:
            if (!std::holds_alternative<hstring>(value)) throw bad();
            return value;
        case Kind::Brush:
            // The type is asked for only as a test. What is returned is the object as it was
            // given, so the stored value stays an IInspectable.
            if (auto o = std::get_if<IInspectable>(&value); o && o->try_as<media::Brush>()) return *o;
            throw bad();
        case Kind::FontFamily:
            if (auto o = std::get_if<IInspectable>(&value); o && o->try_as<media::FontFamily>()) return *o;
            throw bad();
        // An Object property holds an object whatever it was given: a plain string or number, even
        // one unboxed above, is boxed again here.
        case Kind::Object:
            if (auto o = std::get_if<IInspectable>(&value)) return *o;
            return IInspectable(box(value));
        // Kinds without a case of their own, Thickness, CornerRadius, Color and GridLength among
        // them, pass through as they came.
        default:
            return value;
    }
}

namespace {
// The class a style's TargetType names, looked up again only when it changed.
const ClassInfo* style_target(StyleData& data) {
    if (!(data.resolved == data.target)) {
        data.resolved = data.target;
        // The result is kept even when no class is found, so an unknown name is not looked up
        // again until the target changes.
        data.target_class = find_class(to_string(data.target.str()));
    }
    return data.target_class;
}
}  // namespace

// Looks for a setter in the element's style and then along its BasedOn chain, and gives nothing
// when none sets the property. The style is read with local_value and not with effective, which
// itself calls this function and would recurse without end when asked for Style.
std::optional<Value> style_value(const Node& node, const PropertyInfo& property) {
    const Value* found = local_value(node, P_FrameworkElement_Style);
    if (found == nullptr) return std::nullopt;
    auto style = std::get_if<IInspectable>(found);
    for (NodePtr s = style ? style->node() : nullptr; s;) {
        auto& data = state_of<StyleData>(*s);
        // A clear bit shows that this sealed style has no setter for the property, so its target
        // and its setters need no look. A set bit is only a hint; the search below still compares
        // the property itself.
        if (data.sealed && (data.sealed_marks & local_mark(property)) == 0) {
            s = data.based_on.node();
            continue;
        }
        const ClassInfo* target = style_target(data);
        // A style for another class gives nothing itself, but the styles it is based on are still
        // tried. A style without a resolved target applies to any element.
        if (!target || class_is(node, *target)) {
            // A setter with a theme key is resolved against the element that asks, so one style
            // can give different values to elements under different themes. The setter's stored
            // value serves when the key finds nothing.
            const auto value_of = [&](const SetterData& sd) -> Value {
                if (!sd.theme_key.empty())
                    if (auto themed = theme_resource_value(node, sd.theme_key)) return *themed;
                return sd.value;
            };
            if (data.sealed) {
                for (const auto& [p, sd] : data.sealed_setters)
                    if (p == &property) return value_of(*sd);
            } else {
                // Read from the back, so the later of two setters for a property wins: of four
                // setters with FontSize 12 at index 0 and 14 at index 3, index 3 is met first and
                // gives 14. The test comes before the decrement takes effect in the body, so a
                // size of 0 ends the loop at once and the unsigned index is never used after
                // wrapping.
                for (std::uint32_t i = data.setters ? data.setters.Size() : 0; i-- > 0;) {
                    NodePtr setter = data.setters.GetAt(i).node();
                    auto& sd = state_of<SetterData>(*setter);
                    if (sd.property == &property) return value_of(sd);
                }
            }
        }
        // The base comes after the style's own setters, so the more derived style overrides it.
        s = data.based_on.node();
    }
    return std::nullopt;
}

namespace {
// The inherited properties of one name (a control's and a text block's
// FontSize are one to their descendants), with the local marks of an element
// that holds one of them or a style: an ancestor whose marks meet none of
// these gives none of them, and is passed over without a look at its class.
struct InheritedNamed {
    std::vector<const PropertyInfo*> properties;
    std::uint64_t marks = 0;
};

// Found once for each name: asked for each ancestor of each element on every inherited read.
const InheritedNamed& inherited_named(const PropertyInfo& property) {
    static const auto by_name = [] {
        // The keys are views of the records' names, which are string literals from the macros and
        // so outlive the map.
        std::unordered_map<std::string_view, InheritedNamed> m;
        for (const PropertyInfo* p : all_properties())
            if (p->flags & INHERITS) {
                InheritedNamed& named = m[p->name];
                named.properties.push_back(p);
                // The bit of Style is added because a style can give the value without the element
                // having a local value for the property itself.
                named.marks |= local_mark(*p) | local_mark(P_FrameworkElement_Style);
            }
        return m;
    }();
    // Its marks are 0, which meet no element's marks, so own_value_by_name turns away every
    // element when a name has no inherited property.
    static const InheritedNamed none;
    auto found = by_name.find(property.name);
    return found == by_name.end() ? none : found->second;
}

// The value an element itself gives one of `named`, the inherited properties of a name: its local value or its style's.
std::optional<Value> own_value_by_name(const Node& node, const InheritedNamed& named) {
    // A set bit only says that a value may be here; the loop below finds out whether it is.
    if ((node.local_marks & named.marks) == 0) return std::nullopt;
    for (const PropertyInfo* p : named.properties) {
        // Several classes may declare the same name, and only the ones this element belongs to can
        // speak for it.
        if (!class_is(node, *p->owner())) continue;
        if (const Value* own = local_value(node, *p)) return *own;
        if (auto v = style_value(node, *p)) return v;
    }
    return std::nullopt;
}
}  // namespace

// The order of precedence, highest first: animated, local, style, inherited, class default, then
// the property's fallback. Each step returns as soon as it has a value, so moving one changes
// which source wins across the whole tree.
Value effective(const Node& node, const PropertyInfo& property) {
    // The actual sizes come straight from the last layout and take no part in the precedence
    // below.
    if (&property == &P_FrameworkElement_ActualWidth) return node.layout.w;
    if (&property == &P_FrameworkElement_ActualHeight) return node.layout.h;
    if (const Value* animated = animated_value(node, property)) return *animated;
    if (const Value* own = local_value(node, property)) return *own;
    if (auto v = style_value(node, property)) return *v;
    if (property.flags & INHERITS) {
        const InheritedNamed& named = inherited_named(property);
        // The nearest ancestor wins: with a style giving 14 on the parent and a local 20 on the
        // grandparent, the text gets 14. Only a local or style value stops the walk; an ancestor's
        // class default does not.
        for (NodePtr a = parent_of(node); a; a = parent_of(*a))
            if (auto v = own_value_by_name(*a, named)) return *v;
    }
    if (const Value* d = class_default(*node.cls, property)) return *d;
    return property.fallback;
}

namespace {
// A value noted before a change, to be compared after it. The pointer keeps the element alive
// while callbacks run, even if one of them takes it out of the tree.
struct Watched {
    NodePtr node;
    const PropertyInfo* property;
    Value before;
};

// These count as watched on every element without a registered callback, so property_changed hears
// of them also when a style, and not a direct write, changes them.
const std::vector<const PropertyInfo*>& hooked_properties() {
    static const std::vector<const PropertyInfo*> hooked = {
        &P_ContentControl_Content, &P_ToggleButton_IsChecked, &P_TextBox_Text,
        &P_PasswordBox_Password,   &P_Popup_IsOpen,           &P_FrameworkElement_RequestedTheme,
        &P_FrameworkElement_Style, &P_PasswordBox_PasswordChar};
    return hooked;
}
// Keeps the snapshots few: each one costs a full effective read before the change and another
// after it.
bool watched_on(const Node& node, const PropertyInfo& p) {
    if (std::ranges::find(hooked_properties(), &p) != hooked_properties().end()) return true;
    if (value_control_watches(p)) return true;
    return std::ranges::any_of(node.callbacks, [&](const ChangeCallback& c) { return c.property == &p; });
}

// What a change of `property` on `node` may change: the property there and,
// for an inherited one, the same-named properties of its descendants that
// someone watches.
void collect(const NodePtr& node, const PropertyInfo& property, bool whole_style, std::vector<Watched>& out) {
    // A new style may change any property of the element, so every watched one is noted. This must
    // run before the mutation, while effective still gives the old values.
    if (whole_style) {
        for (const PropertyInfo* p : all_properties())
            if (class_is(*node, *p->owner()) && watched_on(*node, *p)) out.push_back({node, p, effective(*node, *p)});
        return;
    }
    // The property being changed is noted whether or not anyone watches it, so property_changed is
    // told of it.
    out.push_back({node, &property, effective(*node, property)});
    if (!(property.flags & INHERITS)) return;
    // A stack of its own instead of recursion, so a deep tree does not use up the call stack. A
    // descendant with a value of its own is visited too; its value comes out the same afterwards
    // and announce drops it.
    std::vector<NodePtr> stack(node->children.begin(), node->children.end());
    while (!stack.empty()) {
        NodePtr d = stack.back();
        stack.pop_back();
        for (const PropertyInfo* p : all_properties())
            if ((p->flags & INHERITS) && std::string_view(p->name) == property.name && class_is(*d, *p->owner()) &&
                watched_on(*d, *p))
                out.push_back({d, p, effective(*d, *p)});
        stack.insert(stack.end(), d->children.begin(), d->children.end());
    }
}

void announce(std::vector<Watched>& watched) {
    for (Watched& w : watched) {
        // Read when its turn comes, so it includes what callbacks of earlier entries have changed.
        Value now = effective(*w.node, *w.property);
        // A write that does not show is not announced: while an animation holds 0.5, a local write
        // of 1.0 leaves the effective value at 0.5.
        if (same_value(now, w.before)) continue;
        property_changed(*w.node, *w.property, w.before, now);
        // The matching callbacks are copied out first, because one of them may add or remove
        // callbacks on this element and upset a loop over its own list.
        std::vector<ChangeCallback> callbacks;
        for (const ChangeCallback& c : w.node->callbacks)
            if (c.property == w.property) callbacks.push_back(c);
        auto object = as_handle<mux::DependencyObject>(w.node);
        for (const ChangeCallback& c : callbacks) c.run(object, mux::DependencyProperty(w.property));
    }
}

void take_property_fault(const Node& node, const PropertyInfo& property) {
    // An attached property is named by its owner, as in Grid.Row, since the element that carries
    // it need not be of that class.
    if (property.attached)
        take_fault(std::string(property.owner()->name) + "." + property.name);
    else
        take_member_fault(node, property.name);
}

// `in_place`: the value is edited where it is held, and a copy of it kept to
// compare would share what the edit writes; the caller knows it changes.
template <class Mutate>
void change(Node& node, const PropertyInfo& property, Mutate mutate, bool in_place = false) {
    // An object only the handle it is changed through holds (a brush, a swipe
    // item being made ready) is shown nowhere yet: the change draws nothing.
    // Asked first, before this change takes references of its own.
    const bool unseen = held_by_its_maker_alone(node) && !class_is(node, mux::UIElement::class_info());
    std::vector<Watched> watched;
    // Holds the element until the end, so a callback that drops the last outside reference does
    // not destroy it during the change.
    NodePtr me = node.me.lock();
    bool whole_style = &property == &P_FrameworkElement_Style;
    // The empty value stands for an unknown earlier one. It is unequal to the edited text, so
    // announce always reports the edit, with an empty old value.
    if (in_place)
        watched.push_back({me, &property, Value{}});
    else
        collect(me, property, whole_style, watched);
    // Noted before the change: where the element is painted is known from its
    // state now; collapsed or without its transform, it paints nowhere or
    // elsewhere after, and its old place would stay on the screen.
    const bool noted = !(property.flags & PARTS) && !unseen;
    if (noted) note_picture_change_in(node);
    mutate();
    // When the picture was noted above the whole layout is invalidated; a property flagged PARTS,
    // or an object not shown yet, only has its measure invalidated.
    if (property.flags & LAYOUT) noted ? invalidate_layout(node) : invalidate_measure(node);
    // What every element below inherits, or a style's setters may set, is theirs to measure again.
    if ((property.flags & LAYOUT) && ((property.flags & INHERITS) || whole_style)) invalidate_subtree_measure(node);
    // What the parent reads of its child (its cell, its place on a canvas,
    // whether it takes room at all) lays the parent out again too.
    if ((property.flags & LAYOUT) && (property.attached || &property == &P_UIElement_Visibility || whole_style))
        if (NodePtr parent = parent_of(node)) invalidate_measure(*parent);
    // Last, so callbacks see the new value and an element already marked for layout, and may
    // themselves set properties and come back through here.
    announce(watched);
}
}  // namespace

namespace {
// Asks only about a local value. Writing a value equal to the default or the style's is therefore
// still a change, and it must be: from then on it holds against later style changes.
bool holds_local(const Node& node, const PropertyInfo& property, const Value& value) {
    const Value* held = local_value(node, property);
    return held != nullptr && same_value(*held, value);
}
}  // namespace

// The way in for a local write. The checks and both coercions come before anything is touched, so
// a refused value leaves the element as it was.
void set_local(Node& node, const PropertyInfo& property, Value value) {
    take_property_fault(node, property);
    // Tested before the value is looked at, so a read-only property gives this error even for a
    // value of the wrong kind.
    if (property.flags & READ_ONLY) throw hresult_error(E_ILLEGAL_METHOD_CALL);
    value = coerce(property, std::move(value));
    // Runs on a value already of the right kind, and before the comparison below, so what is
    // compared is exactly what would be stored.
    value = coerce_for_class(node, property, std::move(value));
    // The value it holds already: nothing to draw or lay out again, as a
    // binding or a layout that sets every size at each pass would make it.
    if (holds_local(node, property, value)) return;
    change(node, property, [&] {
        node.local[&property] = std::move(value);
        // Goes with the line above: own_value_by_name passes over an element whose bit is missing,
        // so descendants would not inherit a value stored without its mark.
        node.local_marks |= local_mark(property);
    });
}

// Replaces `removed` characters from `at` with the inserted text: "hello" with at 1, removed 3 and
// "a" becomes "hao". Typing into a long text this way need not copy all of it at each key.
void edit_local_text(Node& node, const PropertyInfo& property, std::size_t at, std::size_t removed,
                     std::u16string_view inserted) {
    const Value* held = local_value(node, property);
    // Only the element's own text of a property of its own, not animated, is
    // edited where it lies; any other is written as a new value.
    if (held == nullptr || !std::holds_alternative<hstring>(*held) || (property.flags & (INHERITS | READ_ONLY)) ||
        animated_value(node, property) != nullptr) {
        // Starts from the text in effect, which may come from a style, a default or an animation.
        // A value that is not text counts as empty.
        Value value = effective(node, property);
        hstring text = std::holds_alternative<hstring>(value) ? std::get<hstring>(value) : hstring();
        // Lets go of the second hold on the text before it is edited.
        value = {};
        text.replace(at, removed, inserted);
        // Takes the usual route, so a read-only property is refused here and the value is coerced
        // and compared like any other.
        set_local(node, property, std::move(text));
        return;
    }
    // This path does not go through set_local, so the fault is taken here.
    take_property_fault(node, property);
    change(
        node, property,
        [&] {
            // The entry is known to exist and its mark is set already, so only the characters
            // change.
            if (auto* text = std::get_if<hstring>(&node.local[&property])) text->replace(at, removed, inserted);
        },
        true);
}

// Compares before set_local does anything, so a value already held returns with no fault taken and
// no read-only check. It matches only in stored form: int64 5 against a held 5.0 goes on to
// set_local, which coerces it and then finds it equal.
void settle_local(Node& node, const PropertyInfo& property, Value value) {
    if (holds_local(node, property, value)) return;
    set_local(node, property, std::move(value));
}

// Takes the local value away, so the style, an ancestor or a default shows through again. Watchers
// hear of it only if that gives a different value.
void clear_local(Node& node, const PropertyInfo& property) {
    if (!node.local.contains(&property)) return;
    // The mark is left set. Marks only say that a value may be present, so a stale one costs a
    // lookup and gives no wrong answer.
    change(node, property, [&] { node.local.erase(&property); });
}

void restyled(Node& node) {
    // Sends an element through the Style rules without touching its Style value. With nothing
    // changed in between, the values before and after agree, so the effect is the redraw and
    // layout that the flags of Style call for.
    change(node, P_FrameworkElement_Style, [] {});
}

// A storyboard's value changes as a local write does, through the same rules.
void change_animated(Node& node, const PropertyInfo& property, const std::function<void()>& mutate) {
    // The caller's function must make its change before it returns, because the old value is read
    // just before it runs and the new one after. The value is not coerced on this path.
    change(node, property, mutate);
}

}  // namespace xaml::impl
