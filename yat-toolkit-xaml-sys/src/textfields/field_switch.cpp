// Switching a field between plain and secure input. A TextBox cannot become
// a PasswordBox, so the switch builds the other control, carries the visible
// state over, puts it in the old one's place and answers its new handle; the
// old control goes quiet and leaves its panel, and its handle waits for the
// backend to destroy it.
//
// Null means "not rebuilt, the old field is still in place": for a handle that
// is no field or already of the asked kind, a parent that is no panel, a field
// its recorded panel no longer holds, or a failure before the new control took
// the old one's place (the new one is then destroyed again). The steps after
// that point each contain their own failure, so the switch still completes.
#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "textfields/field_registry.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/holding.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using Automation = ::xaml::Microsoft::UI::Xaml::Automation::AutomationProperties;

// One carry-over step: a failure skips that step only.
template <class Step>
void contained(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

// Destroys the new field unless the switch went through.
struct NewFieldGuard {
    void* handle;
    bool kept = false;
    ~NewFieldGuard() {
        if (!kept) ::yat_xaml_destroy(handle);
    }
};

void carry_state(const muxc::Control& from, const muxc::Control& to) {
    contained([&] { to.IsEnabled(from.IsEnabled()); });
    contained([&] {
        to.Width(from.Width());
        to.Height(from.Height());
        muxc::Canvas::SetLeft(to, muxc::Canvas::GetLeft(from));
        muxc::Canvas::SetTop(to, muxc::Canvas::GetTop(from));
    });
    contained([&] {
        to.Visibility(from.Visibility());
        to.Opacity(from.Opacity());
    });
    contained([&] {
        if (auto transform = from.RenderTransform()) {
            to.RenderTransform(transform);
            to.RenderTransformOrigin(from.RenderTransformOrigin());
        }
    });
    contained([&] {
        Automation::SetAutomationId(to, Automation::GetAutomationId(from));
        Automation::SetName(to, Automation::GetName(from));
    });
}

// The new control takes the focus the old one had; one that cannot take it
// yet (not loaded) takes it on its first Loaded, once.
void hand_focus_over(const muxc::Panel& panel, const muxc::Control& to) {
    contained([&] {
        panel.UpdateLayout();
        if (to.Focus(mux::FocusState::Programmatic)) return;
        auto pending = std::make_shared<bool>(true);
        to.Loaded([pending](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs&) {
            if (!*pending) return;
            *pending = false;
            sender.as<muxc::Control>().Focus(mux::FocusState::Programmatic);
        });
    });
    contained([&] {
        if (auto box = to.try_as<muxc::TextBox>())
            box.Select(static_cast<int32_t>(box.Text().size()), 0);
        else if (auto password = to.try_as<muxc::PasswordBox>())
            password.SelectAll();
    });
}

}  // namespace

namespace body {

void* yat_xaml_field_set_secure(void* field, int32_t secure, uint64_t context, YatXamlTextFn on_change,
                                YatXamlFocusFn on_focus) {
    std::shared_ptr<bool> alive = field_alive_flag(field);
    if (!alive) return nullptr;
    mux::UIElement old_element = element_of(field);
    if (!old_element) return nullptr;
    auto old_box = old_element.try_as<muxc::TextBox>();
    auto old_password = old_element.try_as<muxc::PasswordBox>();
    if (!old_box && !old_password) return nullptr;
    if (static_cast<bool>(old_password) == (secure != 0)) return nullptr;
    auto old_control = old_element.as<muxc::Control>();

    muxc::Panel panel = last_parent_panel(field);
    if (!panel) {
        mux::DependencyObject parent = old_control.Parent();
        if (!parent) parent = mux::Media::VisualTreeHelper::GetParent(old_control);
        if (parent) {
            panel = parent.try_as<muxc::Panel>();
            if (!panel) return nullptr;
        }
    }

    ::xaml::hstring content = old_box ? old_box.Text() : old_password.Password();
    ::xaml::hstring placeholder = old_box ? old_box.PlaceholderText() : old_password.PlaceholderText();
    NewFieldGuard made{field_new(secure != 0, content, placeholder, context, on_change)};
    ::yat_xaml_enable_focus(made.handle, context, on_focus);
    auto new_control = element_of(made.handle).as<muxc::Control>();

    carry_state(old_control, new_control);
    bool had_focus = old_control.FocusState() != mux::FocusState::Unfocused;

    if (panel) {
        std::uint32_t index = 0;
        if (!panel.Children().IndexOf(old_control, index)) return nullptr;
        panel.Children().SetAt(index, new_control);
        remember_parent_panel(made.handle, panel);
    }
    made.kept = true;
    *alive = false;

    contained([&] {
        if (auto flyout = old_control.ContextFlyout()) {
            old_control.ContextFlyout(nullptr);
            new_control.ContextFlyout(flyout);
        }
    });
    contained([&] {
        if (auto cursor = old_control.ProtectedCursor()) new_control.ProtectedCursor(cursor);
    });
    if (panel && had_focus) hand_focus_over(panel, new_control);
    if (panel) {
        try {
            std::uint32_t index = 0;
            if (panel.Children().IndexOf(old_control, index)) panel.Children().RemoveAt(index);
        } catch (...) {
            contained([&] { old_control.Visibility(mux::Visibility::Collapsed); });
        }
    }
    return made.handle;
}

}  // namespace body

}  // namespace yat::xaml
