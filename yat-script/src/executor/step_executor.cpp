#include "yat/script/executor/step_executor.hpp"

#include <variant>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/overloaded.hpp"

namespace yat::script {

namespace sp = yat::script_protocol;

// One overload per operation and no fallback: an operation added to the step table
// without a branch here does not compile. Operations whose branches come later
// answer the final "<op> is not supported yet".
sp::Response execute_step(sp::Step step, std::uint32_t sequence) {
    using namespace executor;
    namespace steps = sp::steps;
    (void)sequence;  // read only by the capture steps, which come later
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
            [&](const steps::Drop&) { return not_supported_yet(step); },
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
            [&](const steps::Reorder&) { return not_supported_yet(step); },
            [&](const steps::Undo&) { return not_supported_yet(step); },
            [&](const steps::Redo&) { return not_supported_yet(step); },
            [&](const steps::Expand&) { return not_supported_yet(step); },
            [&](const steps::TreeMove&) { return not_supported_yet(step); },
            [&](const steps::DeleteRow&) { return not_supported_yet(step); },
            [&](const steps::SwipeRow&) { return not_supported_yet(step); },
            [&](const steps::WebEval&) { return not_supported_yet(step); },
            [&](const steps::ContextMenu&) { return not_supported_yet(step); },
            [&](const steps::Menu&) { return not_supported_yet(step); },
            [&](const steps::Toolbar&) { return not_supported_yet(step); },
            [&](const steps::AssertVisible&) { return not_supported_yet(step); },
            [&](const steps::AssertMissing&) { return not_supported_yet(step); },
            [&](const steps::AssertHidden&) { return not_supported_yet(step); },
            [&](const steps::AssertText&) { return not_supported_yet(step); },
            [&](const steps::AssertValue&) { return not_supported_yet(step); },
            [&](const steps::AssertFrame&) { return not_supported_yet(step); },
            [&](const steps::AssertDisplayed&) { return not_supported_yet(step); },
            [&](const steps::SamplePixel&) { return not_supported_yet(step); },
            [&](const steps::AssertOpenedUrl&) { return not_supported_yet(step); },
            [&](const steps::AssertAnnounced&) { return not_supported_yet(step); },
            [&](const steps::AssertNative&) { return not_supported_yet(step); },
            [&](const steps::AssertNoPlaceholders&) { return not_supported_yet(step); },
            [](const steps::CloseWindow& s) { return close_window(s); },
            [&](const steps::Screenshot&) { return not_supported_yet(step); },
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
            [&](const steps::A11yAudit&) { return not_supported_yet(step); },
            [&](const steps::Tests&) { return not_supported_yet(step); },
            [&](const steps::RunTests&) { return not_supported_yet(step); },
            [&](const steps::Focus&) { return not_supported_yet(step); },
            [&](const steps::AssertFocused&) { return not_supported_yet(step); },
            [](const steps::ExpectExit&) { return sp::Response::success(); },
            [](const steps::SizeClass& s) { return size_class(s); },
            [](const steps::Resize& s) { return resize(s); }
        },
        step);
}

}  // namespace yat::script
