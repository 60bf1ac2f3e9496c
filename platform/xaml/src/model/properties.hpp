// The property records of properties.def, by id (`P_TextBox_Text`), and the
// hook that gives a change its class behaviour.
#pragma once

#include "model/node.hpp"

namespace xaml::impl {

#define YAT_XAML_P(id, ...) extern PropertyInfo P_##id;
#define YAT_XAML_A(id, ...) extern PropertyInfo P_##id;
#define YAT_XAML_R(id, ...) extern PropertyInfo P_##id;
#include "model/properties.def"
#undef YAT_XAML_P
#undef YAT_XAML_A
#undef YAT_XAML_R

// Called after the value in effect of `property` on `node` changed, before the
// change callbacks: content, check state, text, popups (controls.cpp).
void property_changed(Node& node, const PropertyInfo& property, const Value& old_value, const Value& new_value);

// The value controls' share of the change rules (value_controls.cpp): the
// properties whose changes they act on, and a range's Value kept in its range.
bool value_control_watches(const PropertyInfo& property);
Value coerce_for_class(const Node& node, const PropertyInfo& property, Value value);
// Runs first in `property_changed`.
void value_property_changed(Node& node, const PropertyInfo& property, const Value& old_value, const Value& new_value);

struct SetterData {
    const PropertyInfo* property = nullptr;
    Value value;
    hstring theme_key;  // a {ThemeResource} value: looked up in the styled element's theme
    bool sealed = false;
};
// A theme resource as the element's theme gives it; nothing when no dictionary has it.
std::optional<Value> theme_resource_value(const Node& element, const hstring& key);
struct StyleData {
    hstring target;
    hstring resolved;  // the target `target_class` was found for
    const ClassInfo* target_class = nullptr;
    Windows::Foundation::Collections::IVector<mux::SetterBase> setters{nullptr};
    IInspectable based_on;
    bool sealed = false;
    // Once sealed, its setters by property, the last first: read at every
    // property read of every styled element.
    std::vector<std::pair<const PropertyInfo*, const SetterData*>> sealed_setters;
    // The `local_mark` bits of those setters' properties: most reads are of a
    // property the style leaves alone, which these answer without a search.
    std::uint64_t sealed_marks = 0;
};
// A style applied to an element is sealed, with the styles it is based on and
// their setters: its elements read their values from it, so a later change
// would go unseen; the platform refuses one, and so does this.
void seal_style(const Value& style);
// A value as the property keeps it (an int for a double, a box unboxed); E_INVALIDARG when it cannot be.
Value coerce(const PropertyInfo& property, Value value);
// The property's value from the element's Style, if the style sets it.
std::optional<Value> style_value(const Node& node, const PropertyInfo& property);

template <class T>
Value to_value(const T& v) {
    using Windows::Foundation::IReference;
    if constexpr (std::is_same_v<T, IReference<bool>>)
        return v ? Value(v.Value()) : Value(std::monostate{});
    else if constexpr (std::is_same_v<T, Windows::UI::Text::FontWeight>)
        return Value(std::int64_t{v.Weight});
    else if constexpr (std::is_enum_v<T> || std::is_same_v<T, std::int32_t>)
        return Value(static_cast<std::int64_t>(v));
    else if constexpr (std::is_base_of_v<IInspectable, T>)
        return Value(IInspectable(v));
    else
        return Value(v);
}
template <class T>
T from_value(const Value& v) {
    using Windows::Foundation::IReference;
    if constexpr (std::is_same_v<T, IReference<bool>>) {
        if (auto b = std::get_if<bool>(&v)) return IReference<bool>(*b);
        return IReference<bool>(nullptr);
    } else if constexpr (std::is_same_v<T, Windows::UI::Text::FontWeight>) {
        auto i = std::get_if<std::int64_t>(&v);
        return Windows::UI::Text::FontWeight{static_cast<std::uint16_t>(i ? *i : 400)};
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, std::int32_t>) {
        auto i = std::get_if<std::int64_t>(&v);
        return static_cast<T>(i ? *i : 0);
    } else if constexpr (std::is_base_of_v<IInspectable, T>) {
        auto o = std::get_if<IInspectable>(&v);
        return o ? o->try_as<T>() : T(nullptr);
    } else {
        auto p = std::get_if<T>(&v);
        return p ? *p : T{};
    }
}
template <class T>
T get_as(const Node& node, const PropertyInfo& property) {
    return from_value<T>(effective(node, property));
}

}  // namespace xaml::impl
