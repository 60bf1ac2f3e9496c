// Keyboard focus of elements: making plain elements focusable (with their key
// handling), focus reports and the text fields' Enter and hook keys, moving
// focus to an element or away from it, and inert subtrees.
//
// Inert requests nest: each element counts them and, at its first, remembers
// exactly what it cleared (a control's IsEnabled, another element's
// IsTabStop, the root's IsHitTestVisible), setting back only that when the
// count returns to zero. Only the root loses hit testing: a root that takes no
// pointer input hides its whole subtree, and a child keeps its own setting.
#include <algorithm>
#include <set>
#include <vector>

#include "common/element_services.hpp"
#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "input/key_records.hpp"
#include "yat/xaml/testing.hpp"
#include "textfields/field_registry.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/text_input.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace {

namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;

// While set, this is used in place of the main window's parking element; null means no override.
muxc::Control parking_override{nullptr};

// Decides whether an element gets the Enter and hook key handlers in yat_xaml_enable_focus.
bool is_text_input(const mux::UIElement& element) {
    return static_cast<bool>(element.try_as<muxc::TextBox>()) || static_cast<bool>(element.try_as<muxc::PasswordBox>());
}

// What the first inert request cleared, so the last restore sets back only that.
struct InertEntry {
    // Inert requests not yet undone; the entry is erased when this returns to zero.
    std::int32_t count = 0;
    bool cleared_enabled = false;
    bool cleared_tab_stop = false;
    bool cleared_hit_test = false;
};

// By element identity; an element gone keeps its entry only until the next search.
std::vector<std::pair<::xaml::weak_ref<mux::UIElement>, InertEntry>>& inert_entries() {
    static std::vector<std::pair<::xaml::weak_ref<mux::UIElement>, InertEntry>> entries;
    return entries;
}

// Drops the entries of dead elements before searching. That erase can invalidate iterators from
// earlier searches, so a result must be used up before the next call, as set_subtree_inert does
// before it recurses.
auto find_inert(const mux::UIElement& element) {
    auto& entries = inert_entries();
    std::erase_if(entries, [](const auto& entry) { return !entry.first.get(); });
    return std::ranges::find_if(entries, [&](const auto& entry) { return entry.first.get() == element; });
}

// Applies or undoes one inert request on the element and then on its descendants, each with its
// own count. Two disables and one enable take a count through 1, 2 and 1, so the element stays
// inert; the second enable reaches 0 and restores it.
void set_subtree_inert(const mux::UIElement& element, bool restore, bool root) {
    auto control = element.try_as<muxc::Control>();
    auto& entries = inert_entries();
    auto found = find_inert(element);
    if (!restore) {
        if (found == entries.end()) {
            // The weak reference keeps the list from holding elements alive.
            entries.emplace_back(::xaml::make_weak(element), InertEntry{});
            found = std::prev(entries.end());
        }
        InertEntry& entry = found->second;
        // Only the step from 0 to 1 looks at the element's settings. A later request would find
        // them already cleared and could not tell what they were before.
        if (entry.count++ == 0) {
            if (control) {
                // A control that was already disabled is not marked, so the last restore leaves it
                // disabled.
                if (control.IsEnabled()) control.IsEnabled(false), entry.cleared_enabled = true;
            } else if (element.IsTabStop()) {
                element.IsTabStop(false);
                entry.cleared_tab_stop = true;
            }
            if (root && element.IsHitTestVisible()) element.IsHitTestVisible(false), entry.cleared_hit_test = true;
        }
    } else if (found != entries.end()) {
        // A restore for an element that has no entry does nothing here, so surplus enables cannot
        // push a count below zero.
        if (--found->second.count == 0) {
            // Copied first, because the erase invalidates `found`. The entry is also gone before
            // the setters below run.
            InertEntry entry = found->second;
            entries.erase(found);
            // The mark is set only for controls, so `control` is not null here.
            if (entry.cleared_enabled) control.IsEnabled(true);
            if (entry.cleared_tab_stop) element.IsTabStop(true);
            if (entry.cleared_hit_test) element.IsHitTestVisible(true);
        }
    }
    if (control) return;  // a control's inside is the control's own
    // The walk covers the children present now. One that joined after the disable has no entry,
    // and the restore leaves its settings alone.
    std::int32_t count = media::VisualTreeHelper::GetChildrenCount(element);
    for (std::int32_t i = 0; i < count; ++i)
        if (auto child = media::VisualTreeHelper::GetChild(element, i).try_as<mux::UIElement>())
            set_subtree_inert(child, restore, false);
}

// The override wins over the main window's element. The result is null when there is neither an
// override nor a main window, so callers test it.
muxc::Control parking_element() {
    if (parking_override) return parking_override;
    MainWindow* main = main_window_record();
    return main != nullptr ? main->focus_parking : muxc::Control(nullptr);
}

// A control knows its own focus state; any other element is compared with the focused element of
// its XAML root. Without a root nothing can be focused and the answer is false.
bool holds_focus(const mux::UIElement& element) {
    if (auto control = element.try_as<muxc::Control>()) return control.FocusState() != mux::FocusState::Unfocused;
    auto root = element.XamlRoot();
    auto focused = root ? muxi::FocusManager::GetFocusedElement(root) : nullptr;
    return focused && focused == element;
}

// A press on an enabled tab-stop control inside the element leaves focus to that control.
bool pressed_inner_control(const mux::UIElement& element, const ::xaml::IInspectable& source) {
    // Climbs from the pressed object towards the element. Meeting the element first means that no
    // focusable control lies between, so the element may take the focus itself.
    for (auto at = source.try_as<mux::DependencyObject>(); at; at = media::VisualTreeHelper::GetParent(at)) {
        if (at == element) return false;
        if (auto control = at.try_as<muxc::Control>(); control && control.IsTabStop() && control.IsEnabled())
            return true;
    }
    return false;
}

}  // namespace

// Moves focus to the parking element. True means that such an element exists, not that the
// platform granted the focus.
bool park_focus() {
    muxc::Control parking = parking_element();
    if (!parking) return false;
    // A control accepts focus only while it is a tab stop. The setting is taken back right after,
    // so that the Tab key does not stop at the parking element.
    parking.IsTabStop(true);
    parking.Focus(mux::FocusState::Programmatic);
    parking.IsTabStop(false);
    return true;
}

namespace testing {
void set_focus_parking(const muxc::Control& element) { parking_override = element; }
}  // namespace testing

namespace body {

void yat_xaml_set_focusable(void* element, uint64_t context, YatXamlKeyQueryFn keys_wanted,
                            YatXamlKeyQueryFn full_keyboard, YatXamlKeyFn on_key, YatXamlFocusFn on_focus) {
    make_hit_testable(element);
    mux::UIElement target = element_of(element);
    if (!target) return;
    // A control is only made a tab stop; none of the callbacks is attached to it.
    if (auto control = target.try_as<muxc::Control>()) return control.IsTabStop(true);
    // Event handlers add up instead of replacing one another, so a second pass would report a
    // focus change twice. An element that already has key state is left as it is.
    if (has_key_state(element)) return;
    target.IsTabStop(true);
    target.UseSystemFocusVisuals(true);
    attach_keys(target, element, context, keys_wanted, full_keyboard, on_key);
    // The final `true` asks for presses that a child has already marked handled; without it a
    // press on such a child would not focus the element.
    target.AddHandler(
        mux::UIElement::PointerPressedEvent(),
        [](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                auto self = sender.as<mux::UIElement>();
                if (!args.GetCurrentPoint(self).Properties().IsLeftButtonPressed) return;
                if (pressed_inner_control(self, args.OriginalSource())) return;
                self.Focus(mux::FocusState::Pointer);
            });
        },
        true);
    // Builds one handler per outcome, with the value it reports bound in: 1 for focus gained, 0
    // for focus lost.
    auto report = [context, on_focus](std::int32_t focused) {
        return [context, on_focus, focused](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs& args) {
            run_contained([&] {
                // Focus moving among the element's children is not the element's.
                if (on_focus != nullptr && args.OriginalSource() == sender) on_focus(context, focused);
            });
        };
    };
    target.GotFocus(report(1));
    target.LostFocus(report(0));
}

// Reports focus gained as 1, focus lost as 0 and, for text inputs, Enter as 2. Nothing guards
// against a second call, which adds a further set of handlers, so callers should enable an element
// once.
void yat_xaml_enable_focus(void* element, uint64_t context, YatXamlFocusFn callback) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    // The handlers share the flag, so they can still read it after its field is gone. An element
    // without a flag reports without this check; one with a flag goes quiet when it turns false.
    std::shared_ptr<bool> live = field_alive_flag(element);
    auto reporting = [live] { return !live || *live; };
    auto report = [context, callback, reporting](std::int32_t event) {
        return [context, callback, reporting, event](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) {
            if (callback != nullptr && reporting()) callback(context, event);
        };
    };
    target.GotFocus(report(1));
    target.LostFocus(report(0));
    if (!is_text_input(target)) return;
    target.KeyDown([context, callback, reporting](const ::xaml::IInspectable&, const muxi::KeyRoutedEventArgs& args) {
        run_contained([&] {
            // Enter is reported without being marked handled, so the event goes on its way.
            if (reporting() && callback != nullptr && static_cast<int>(args.Key()) == VK_RETURN) callback(context, 2);
        });
    });
    // Keys whose press the hook accepted and whose release is still due, shared by the two preview
    // handlers below.
    auto consumed = std::make_shared<std::set<std::int32_t>>();
    auto hook_name = [](std::int32_t key) -> const char* {
        switch (key) {
            case VK_ESCAPE: return "Escape";
            case VK_UP: return "ArrowUp";
            case VK_DOWN: return "ArrowDown";
            default: return nullptr;
        }
    };
    // Preview events arrive before the field acts on the key, so the hook can take an arrow key
    // before the caret moves.
    target.PreviewKeyDown(
        [context, reporting, consumed, hook_name](const ::xaml::IInspectable&, const muxi::KeyRoutedEventArgs& args) {
            run_contained([&] {
                if (!reporting() || !has_field_key_hook()) return;
                auto key = static_cast<std::int32_t>(args.Key());
                const char* name = hook_name(key);
                if (name == nullptr) return;
                // WasKeyDown is set on the repeats of a held key, so the hook can tell them from
                // the first press.
                std::int32_t flags = (args.KeyStatus().WasKeyDown ? kKeyRepeat : 0) | modifier_flags();
                // A key the hook declines stays unhandled and reaches the field as usual.
                if (!offer_field_key(context, name, flags)) return;
                consumed->insert(key);
                args.Handled(true);
            });
        });
    target.PreviewKeyUp(
        [context, reporting, consumed, hook_name](const ::xaml::IInspectable&, const muxi::KeyRoutedEventArgs& args) {
            run_contained([&] {
                if (!reporting() || !has_field_key_hook()) return;
                auto key = static_cast<std::int32_t>(args.Key());
                // Only the release of a key taken on its way down is withheld; other releases pass
                // through to the field.
                if (consumed->erase(key) == 0) return;
                // The hook's answer is ignored, because the release belongs to a press it already
                // took and is marked handled either way.
                if (const char* name = hook_name(key))
                    (void)offer_field_key(context, name, modifier_flags() | kKeyReleased);
                args.Handled(true);
            });
        });
    // After focus leaves, the release may go to another element; a key left in the set would
    // wrongly claim a later release.
    target.LostFocus([consumed](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) { consumed->clear(); });
}

void yat_xaml_set_focused(void* element, int32_t focus) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    if (focus != 0) {
        // A plain element that is not a tab stop is skipped, as it cannot take focus.
        if (target.try_as<muxc::Control>() || target.IsTabStop()) target.Focus(mux::FocusState::Programmatic);
        return;
    }
    if (!parking_element()) return;
    // Focus is parked only if this very element holds it, so blurring one element does not take
    // focus from another.
    if (holds_focus(target)) park_focus();
}

void yat_xaml_set_interactive(void* element, int32_t interactive) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    if (interactive == 0) {
        // Focus is moved out before the subtree goes inert. If the focused control were disabled
        // first, the platform would choose where focus goes next. The climb from the focused
        // element finds the target if it is that element or one of its ancestors.
        if (auto root = target.XamlRoot()) {
            auto focused = muxi::FocusManager::GetFocusedElement(root).try_as<mux::DependencyObject>();
            for (auto at = focused; at; at = media::VisualTreeHelper::GetParent(at))
                if (at == target) {
                    park_focus();
                    break;
                }
        }
    }
    set_subtree_inert(target, interactive != 0, true);
}

// The tree disables a subtree through its nearest native views: focus leaves the
// subtree and it stops taking input; enabling undoes one disable. Without an
// element, focus leaves every control.
void yat_xaml_request_focus(void* element, int32_t disabled, uint64_t) {
    if (element == nullptr) {
        if (parking_element()) park_focus();
        return;
    }
    // The sense is reversed here: `disabled` 1 becomes `interactive` 0.
    yat_xaml_set_interactive(element, disabled != 0 ? 0 : 1);
}

}  // namespace body

}  // namespace yat::xaml
