// The projection's property surface: each class's accessors and Property()
// statics, generated from properties.def, and DependencyObject's GetValue,
// SetValue, ClearValue, ReadLocalValue and change callbacks. Every read and write
// goes through the precedence and change rules of properties.cpp.
#include "model/properties.hpp"

#include <cstdint>
#include <memory>
#include <string>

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

namespace xaml {

namespace media = Microsoft::UI::Xaml::Media;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace shapes = Microsoft::UI::Xaml::Shapes;
namespace mux = Microsoft::UI::Xaml;
using namespace impl;

// The projected accessors.
#define YAT_XAML_P(id, cls, type, name, kind, def, flags)                                        \
    type cls::name() const { return get_as<type>(self(*this), P_##id); }                         \
    void cls::name(const type& value) const { set_local(self(*this), P_##id, to_value(value)); } \
    mux::DependencyProperty cls::name##Property() { return mux::DependencyProperty(&P_##id); }
// Read-only properties get the getter and the Property() static but no typed setter, so a new R
// record in the table needs its value written from elsewhere in the implementation.
#define YAT_XAML_R(id, cls, type, name, kind, def, flags)                \
    type cls::name() const { return get_as<type>(self(*this), P_##id); } \
    mux::DependencyProperty cls::name##Property() { return mux::DependencyProperty(&P_##id); }
// Attached properties become static functions that take the element, because the value is kept on
// that element's node, which need not be of the class that declares the property. Grid's row on a
// Button, for instance, is read from the Button's node.
#define YAT_XAML_A(id, cls, type, name, kind, def, flags)                                                     \
    type cls::Get##name(const mux::DependencyObject& element) { return get_as<type>(self(element), P_##id); } \
    void cls::Set##name(const mux::DependencyObject& element, const type& value) {                            \
        set_local(self(element), P_##id, to_value(value));                                                    \
    }                                                                                                         \
    mux::DependencyProperty cls::name##Property() { return mux::DependencyProperty(&P_##id); }
#include "model/properties.def"
#undef YAT_XAML_P
#undef YAT_XAML_A
#undef YAT_XAML_R

}  // namespace xaml

namespace xaml::Microsoft::UI::Xaml {

using namespace impl;

// The owner's class name, a dot and the property's name. A handle without a record gives the empty
// string instead of an error.
std::string DependencyProperty::full_name() const {
    return info_ ? std::string(info_->owner()->name) + "." + info_->name : std::string();
}

// ReadLocalValue returns this marker when a node holds no local value, which lets a caller tell
// that case from a local value that is there. Callers compare the handle, so it has to be the same
// object on each call.
IInspectable DependencyProperty::UnsetValue() {
    // One for the process, outside every thread's objects: it is only ever compared.
    static const IInspectable unset(take_node, std::make_shared<Node>(IInspectable::class_info()));
    return unset;
}

namespace {
// Turns an empty property handle into E_INVALIDARG before its record is dereferenced. The
// reference it gives is to the property's own record, whose address serves as the key in the local
// values and in the callback list.
const PropertyInfo& need(const DependencyProperty& property) {
    if (!property) throw hresult_error(E_INVALIDARG);
    return *property.info();
}
}  // namespace

// Gives the value in effect, wherever it comes from, whereas ReadLocalValue below looks at the
// local values alone.
IInspectable DependencyObject::GetValue(const DependencyProperty& property) const {
    return box(effective(self(*this), need(property)));
}
// The box is opened first, so this path and the typed setters both hand set_local a plain Value
// and follow the same rules from there.
void DependencyObject::SetValue(const DependencyProperty& property, const IInspectable& value) const {
    set_local(self(*this), need(property), unbox(value));
}
void DependencyObject::ClearValue(const DependencyProperty& property) const {
    clear_local(self(*this), need(property));
}
IInspectable DependencyObject::ReadLocalValue(const DependencyProperty& property) const {
    Node& node = self(*this);
    const Value* held = node.local.find(&need(property));
    return held == nullptr ? DependencyProperty::UnsetValue() : box(*held);
}

// The token is unique among the registrations of one thread, across its nodes and properties,
// because they share one counter. The counter is raised before use: the first token is 1, and 0 is
// not handed out at the start.
std::int64_t DependencyObject::RegisterPropertyChangedCallback(
    const DependencyProperty& property, const DependencyPropertyChangedCallback& callback) const {
    Node& node = self(*this);
    static thread_local std::int64_t next = 0;
    node.callbacks.push_back({&need(property), ++next, callback});
    return next;
}
// Property and token must both match for an entry to go. A token given with another property, or
// one already removed, erases nothing and raises no error.
void DependencyObject::UnregisterPropertyChangedCallback(const DependencyProperty& property, std::int64_t token) const {
    Node& node = self(*this);
    std::erase_if(node.callbacks,
                  [&](const ChangeCallback& c) { return c.property == property.info() && c.token == token; });
}

}  // namespace xaml::Microsoft::UI::Xaml
