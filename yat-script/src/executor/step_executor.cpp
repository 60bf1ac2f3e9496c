/*
 * Turns one step into its reply by visiting the step variant and calling the branch for the
 * operation it holds. Before the visit, a step that stands for a person's command opens a
 * person-input scope, which stays open until the branch has returned. The dispatch number reaches
 * only the pixel and screenshot branches, while pauses and expected exits succeed at once without
 * doing anything. Nothing is retried or rewritten here: the branch's reply goes back to the caller
 * as it is, so whether a failure is retryable is settled inside the branch.
 */
#include "yat/script/executor/step_executor.hpp"

#include <optional>
#include <type_traits>
#include <variant>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/core/dispatch/person_input.hpp"
#include "yat/script/conformance/conformance_runner.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;

namespace {

// True when Op is exactly one of Ops, folded with `||` at compile time; an empty list gives false.
// The comparison is on exact types, so a const or reference-qualified Op matches nothing and has
// to be stripped by the caller.
template <class Op, class... Ops>
constexpr bool one_of = (std::is_same_v<Op, Ops> || ...);

// Steps that stand for a person's command and reach the program without an event:
// a menu item or a toolbar button chosen, a row moved, a dialog answered, a route
// asked for. What they cause is a person's input, as what a scripted tap causes is
// through its events. The window steps stand for the window manager, not a person.
bool commands_for_a_person(const sp::Step& step) {
    namespace steps = sp::steps;
    // The visitor is generic, so it accepts an operation that is missing from the list and answers
    // false for it. Unlike the dispatch below, the compiler gives no reminder here: a new step
    // that stands for a person's command has to be added to the list by hand, or it runs without
    // the scope.
    return std::visit(
        [](const auto& op) {
            // `op` is a const reference, so its declared type has to be decayed before the
            // comparison. For an Undo step `decltype(op)` is `const Undo&`, which equals no listed
            // type; decayed to `Undo` it matches and the answer is true. A Tap step is not listed
            // and gives false.
            return one_of<std::decay_t<decltype(op)>, steps::Undo, steps::Redo, steps::Reorder, steps::Expand,
                          steps::TreeMove, steps::DeleteRow, steps::SwipeRow, steps::ContextMenu, steps::Menu,
                          steps::Toolbar, steps::Respond, steps::DeepLink, steps::Navigate, steps::NavBack>;
        },
        step);
}

}  // namespace

// One overload per operation and no fallback: an operation added to the step table
// without a branch here does not compile.
sp::Response execute_step(sp::Step step, std::uint32_t sequence) {
    using namespace executor;
    namespace steps = sp::steps;
    // Declared outside the condition so that the scope, once opened, outlives the `if` and covers
    // the whole visit. It is destroyed only when this function returns, after the branch has
    // produced its reply.
    std::optional<core::PersonInputScope> for_a_person;
    // A Menu step fills the optional and so opens the scope; a Tap or Resize step leaves it empty,
    // and its branch runs without one from here.
    if (commands_for_a_person(step)) for_a_person.emplace();
    // Overload resolution on the held type picks the lambda, and `std::visit` requires them all to
    // return the same type, here `sp::Response`. The lambdas that capture by reference do so only
    // to reach `sequence`, which stays valid because the visit finishes before this function
    // returns.
    return std::visit(
        Overloaded{
            [](const steps::IdCatalog&) { return id_catalog(); },
            [](const steps::IdMounted&) { return id_mounted(); },
            [](const steps::WaitFor& s) { return wait_for(s); },
            [](const steps::WaitIdle&) { return wait_idle(); },
            [](const steps::MemoryUsage& s) { return memory_usage(s); },
            [](const steps::MemoryWatch&) { return memory_watch(); },
            [](const steps::ScrollTo& s) { return scroll_to(s); },
            [](const steps::Tap& s) { return tap(s); },
            [](const steps::Key& s) { return key(s); },
            [](const steps::Press& s) { return press(s); },
            [](const steps::LongPress& s) { return long_press(s); },
            [](const steps::DoubleTap& s) { return double_tap(s); },
            [](const steps::Touches& s) { return touches(s); },
            [](const steps::Pointer& s) { return pointer(s); },
            [](const steps::Drop& s) { return drop(s); },
            [](const steps::Drag& s) { return drag(s); },
            [](const steps::Hover& s) { return hover(s); },
            [](const steps::Pan& s) { return pan(s); },
            [](const steps::Pinch& s) { return pinch(s); },
            [](const steps::Rotate& s) { return rotate(s); },
            [](const steps::Submit& s) { return submit(s); },
            [](const steps::Input& s) { return input(s); },
            [](const steps::SetValue& s) { return set_value(s); },
            [](const steps::Toggle& s) { return toggle(s); },
            [](const steps::Activate& s) { return activate(s); },
            [](const steps::Select& s) { return select(s); },
            [](const steps::Reorder& s) { return reorder(s); },
            [](const steps::Undo&) { return undo(); },
            [](const steps::Redo&) { return redo(); },
            [](const steps::Expand& s) { return expand(s); },
            [](const steps::TreeMove& s) { return tree_move(s); },
            [](const steps::DeleteRow& s) { return delete_row(s); },
            [](const steps::SwipeRow& s) { return swipe_row(s); },
            [](const steps::WebEval& s) { return web_eval(s); },
            [](const steps::ContextMenu& s) { return context_menu(s); },
            [](const steps::Menu& s) { return menu(s); },
            [](const steps::Toolbar& s) { return toolbar(s); },
            [](const steps::AssertVisible& s) { return assert_visible(s); },
            [](const steps::AssertMissing& s) { return assert_missing(s); },
            [](const steps::AssertHidden& s) { return assert_hidden(s); },
            [](const steps::AssertText& s) { return assert_text(s); },
            [](const steps::AssertValue& s) { return assert_value(s); },
            [](const steps::AssertFrame& s) { return assert_frame(s); },
            [](const steps::AssertDisplayed& s) { return assert_displayed(s); },
            [&](const steps::SamplePixel& s) { return sample_pixel(s, sequence); },
            [](const steps::AssertOpenedUrl& s) { return assert_opened_url(s); },
            [](const steps::AssertAnnounced& s) { return assert_announced(s); },
            [](const steps::AssertNative& s) { return assert_native(s); },
            [](const steps::AssertNoPlaceholders& s) { return assert_no_placeholders(s); },
            [](const steps::CloseWindow& s) { return close_window(s); },
            [&](const steps::Screenshot& s) { return screenshot(s, sequence); },
                // Nothing inside the application waits: the client honours the delay.
            [](const steps::Pause&) { return sp::Response::success(); },
            [](const steps::DeepLink& s) { return deep_link(s); },
            [](const steps::OpenUrl& s) { return open_url(s); },
            [](const steps::Navigate& s) { return navigate(s); },
            [](const steps::NavBack& s) { return nav_back(s); },
            [](const steps::AssertRoute& s) { return assert_route(s); },
            [](const steps::DialogMode& s) { return dialog_mode(s); },
            [](const steps::AssertNotPresented&) { return assert_not_presented(); },
            [](const steps::AssertPresented& s) { return assert_presented(s); },
            [](const steps::Respond& s) { return respond(s); },
            [](const steps::A11yAudit& s) { return a11y_audit(s); },
            [](const steps::Tests&) { return handle_tests(); },
            [](const steps::RunTests& s) {
                // The options are passed by name, and C++ requires designated initializers to
                // follow the order in which the members are declared, so reordering those members
                // breaks this call at compile time.
                return handle_run_tests(
                    {.filter = s.filter, .shots = s.shots, .case_timeout_secs = s.case_timeout_secs});
            },
            [](const steps::Focus& s) { return focus(s); },
            [](const steps::AssertFocused& s) { return assert_focused(s); },
            [](const steps::ExpectExit&) { return sp::Response::success(); },
            [](const steps::SizeClass& s) { return size_class(s); },
            [](const steps::Resize& s) { return resize(s); }
        },
        step);
}

}  // namespace yat::script
