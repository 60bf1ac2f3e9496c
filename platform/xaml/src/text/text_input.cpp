// Input scopes and the text box's edit-menu event.
#include "model/properties.hpp"
#include "text/text_input_hooks.hpp"

#include "yat/platform/xaml/text_input.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace muxi = Microsoft::UI::Xaml::Input;

// Registers the input scope and context menu argument classes and implements the text box's chance
// to keep its edit menu shut. An InputScope holds a list of names that is made on first use. For
// the menu, text_box_menu_refused raises ContextMenuOpening with fresh arguments, handlers set
// Handled on them, and the flag is read back once the raise returns.
YAT_XAML_CLASS_RECORD(muxi::InputScopeName, mux::DependencyObject, "InputScopeName")
YAT_XAML_CLASS_RECORD(muxi::InputScope, mux::DependencyObject, "InputScope")
YAT_XAML_CLASS_RECORD(muxc::ContextMenuEventArgs, mux::RoutedEventArgs, "ContextMenuEventArgs")

namespace {
struct ScopeNames {
    Windows::Foundation::Collections::IVector<muxi::InputScopeName> names{nullptr};
};
}  // namespace

namespace Microsoft::UI::Xaml::Input {

InputScopeName::InputScopeName() : DependencyObject(impl::take_node, impl::make_node(class_info())) {}
// Delegates to the default constructor first, because the property can be set only once the node
// exists.
InputScopeName::InputScopeName(InputScopeNameValue value) : InputScopeName() { NameValue(value); }

InputScope::InputScope() : DependencyObject(impl::take_node, impl::make_node(class_info())) {}

Windows::Foundation::Collections::IVector<InputScopeName> InputScope::Names() const {
    auto& state = impl::state_of<ScopeNames>(impl::self(*this));
    // The list is created on the first call and kept on the node, so names appended through one
    // call's result are there for the next.
    if (!state.names)
        state.names = Windows::Foundation::Collections::IVector<InputScopeName>(
            std::make_shared<impl::TouchedStore<InputScopeName>>());
    return state.names;
}

}  // namespace Microsoft::UI::Xaml::Input

namespace Microsoft::UI::Xaml::Controls {

bool ContextMenuEventArgs::Handled() const { return impl::self(*this).event.handled; }
void ContextMenuEventArgs::Handled(bool value) const { impl::self(*this).event.handled = value; }

YAT_XAML_EVENT_IMPL(TextBox, ContextMenuOpeningEventHandler, ContextMenuEventArgs, ContextMenuOpening)

}  // namespace Microsoft::UI::Xaml::Controls

namespace impl {

bool text_box_menu_refused(Node& node) {
    // Other classes leave before any arguments are made, so no event is raised on them.
    if (!class_is(node, muxc::TextBox::class_info())) return false;
    NodePtr args = make_args(muxc::ContextMenuEventArgs::class_info());
    args->event.source = handle_of(node.me.lock());
    raise(node, "ContextMenuOpening", handle_of(args));
    return args->event.handled;
}

}  // namespace impl

}  // namespace xaml
