// `TestStep`: one action or check of a conformance test, as the test body writes it.
//
// A test performs its steps through its `StepDriver` (step_driver.hpp), which
// turns each into the protocol's `Step` and runs it through the same step executor
// that serves automation clients. The turning goes through JSON on purpose:
// `to_step` writes the object a client would send for the operation and decodes it
// with `decode_step`, so a test step passes exactly the checks and gets exactly the
// defaults of a step that came over the wire. Several variants share one operation
// (`Tap` and `TapAt` are both "tap"); `op` names it.
//
// Trap: a number JSON cannot hold (NaN, an infinity) is written as null, which the
// decoding refuses where a number is required; the refusal names the test step.
// Pure and stateless; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/script_protocol/step/step.hpp"
#include "yat/spec/color.hpp"

namespace yat::script {

using Pair = script_protocol::Point;
enum class SwipeEdge : std::uint8_t { Trailing, Leading };

namespace test_steps {
// clang-format off
struct Tap { static constexpr std::string_view op = "tap"; std::string id{}; };
struct Input { static constexpr std::string_view op = "input"; std::string id{}; std::string text{}; };
struct Toggle { static constexpr std::string_view op = "toggle"; std::string id{}; bool value = false; };
struct SetValue { static constexpr std::string_view op = "set_value"; std::string id{}; double value = 0; };
struct Select { static constexpr std::string_view op = "select"; std::string id{}; std::uint64_t index = 0; };
struct Focus { static constexpr std::string_view op = "focus"; std::string id{}; };
struct Submit { static constexpr std::string_view op = "submit"; std::string id{}; };
struct Navigate { static constexpr std::string_view op = "navigate"; std::string route{}; };
struct WaitIdle { static constexpr std::string_view op = "wait_idle"; };
struct Pause { static constexpr std::string_view op = "pause"; double secs = 0; };
struct Screenshot { static constexpr std::string_view op = "screenshot"; std::string name{}; };
struct AssertText { static constexpr std::string_view op = "assert_text"; std::string id{}; std::string text{}; };
struct AssertVisible { static constexpr std::string_view op = "assert_visible"; std::string id{}; };
struct AssertMissing { static constexpr std::string_view op = "assert_missing"; std::string id{}; };
struct AssertHidden { static constexpr std::string_view op = "assert_hidden"; std::string id{}; };
struct Hover { static constexpr std::string_view op = "hover"; std::string id{}; std::optional<Pair> at{}; };
struct HoverLeave { static constexpr std::string_view op = "hover"; std::string id{}; };
struct Pan { static constexpr std::string_view op = "pan"; std::string id{}; Pair by{}; };
struct Pinch { static constexpr std::string_view op = "pinch"; std::string id{}; double scale = 1; };
struct Rotate { static constexpr std::string_view op = "rotate"; std::string id{}; double rotation = 0; };
struct Drag { static constexpr std::string_view op = "drag"; std::string id{}; Pair from{}; Pair to{}; };
struct TapAt { static constexpr std::string_view op = "tap"; std::string id{}; Pair at{}; };
struct Key { static constexpr std::string_view op = "key"; std::string key{}; std::optional<std::string> id{}; };
struct KeyPhase { static constexpr std::string_view op = "key"; std::string key{}; std::string phase{}; std::optional<std::string> id{}; };
struct Press { static constexpr std::string_view op = "press"; std::string id{}; bool hold = false; };
struct LongPress { static constexpr std::string_view op = "long_press"; std::string id{}; };
struct DoubleTap { static constexpr std::string_view op = "double_tap"; std::string id{}; };
struct Touches { static constexpr std::string_view op = "touches"; std::string id{}; std::vector<Pair> points{}; std::string phase{}; };
struct DragVelocity { static constexpr std::string_view op = "drag"; std::string id{}; Pair from{}; Pair to{}; Pair velocity{}; };
struct Pointer { static constexpr std::string_view op = "pointer"; std::string kind{}; };
struct DropText { static constexpr std::string_view op = "drop"; std::string id{}; std::string text{}; std::string phase{}; };
struct DropFiles { static constexpr std::string_view op = "drop"; std::string id{}; std::vector<std::string> files{}; };
struct AssertAnnounced { static constexpr std::string_view op = "assert_announced"; std::string text{}; };
struct AssertNumber { static constexpr std::string_view op = "assert_value"; std::string id{}; double value = 0; };
struct AssertFlag { static constexpr std::string_view op = "assert_value"; std::string id{}; bool value = false; };
struct AssertFocused { static constexpr std::string_view op = "assert_focused"; std::string id{}; bool focused = true; };
struct AssertRoute { static constexpr std::string_view op = "assert_route"; std::string route{}; };
struct A11yAudit { static constexpr std::string_view op = "a11y_audit"; std::optional<std::string> id{}; };
struct AssertNative {
    static constexpr std::string_view op = "assert_native";
    std::string id{};
    std::optional<std::string> text{};
    std::optional<double> number{};
    std::optional<bool> checked{};
    std::optional<bool> enabled{};
    std::optional<bool> visible{};
};
struct AssertFrame {
    static constexpr std::string_view op = "assert_frame";
    std::string id{};
    std::optional<double> width{}, height{}, x{}, y{};
    std::optional<std::string> relative_to{};
    std::optional<double> tolerance{};
};
struct AssertDisplayed {
    static constexpr std::string_view op = "assert_displayed";
    std::string id{};
    std::optional<double> opacity{};
    std::optional<Pair> translate{};
    std::optional<double> width{}, height{};
    std::optional<spec::Rgba> background{};  // alpha is not compared
    std::optional<double> tolerance{};
};
struct SamplePixel { static constexpr std::string_view op = "sample_pixel"; std::string id{}; std::string color{}; double x = 0; double y = 0; };
struct AssertOpenedUrl { static constexpr std::string_view op = "assert_opened_url"; std::string url{}; };
struct Activate { static constexpr std::string_view op = "activate"; std::string id{}; std::uint64_t index = 0; };
struct Reorder { static constexpr std::string_view op = "reorder"; std::string id{}; std::uint64_t from = 0; std::uint64_t to = 0; };
struct DeleteRow { static constexpr std::string_view op = "delete_row"; std::string id{}; std::uint64_t row = 0; };
struct SwipeRow { static constexpr std::string_view op = "swipe_row"; std::string id{}; std::uint64_t row = 0; std::uint64_t action = 0; SwipeEdge edge = SwipeEdge::Trailing; };
struct ScrollTo { static constexpr std::string_view op = "scroll_to"; std::string id{}; std::string edge{}; };  // empty: no edge
struct Expand { static constexpr std::string_view op = "expand"; std::string id{}; std::string row{}; bool expanded = true; };
struct NavBack { static constexpr std::string_view op = "nav_back"; };
struct TreeMove { static constexpr std::string_view op = "tree_move"; std::string id{}; std::string row{}; std::optional<std::string> parent{}; std::optional<std::uint64_t> index{}; };
struct ContextMenu { static constexpr std::string_view op = "context_menu"; std::string id{}; std::string item{}; };
struct Menu { static constexpr std::string_view op = "menu"; std::string id{}; };
struct Toolbar { static constexpr std::string_view op = "toolbar"; std::string item{}; };
struct ToolbarToggle { static constexpr std::string_view op = "toolbar"; std::string item{}; bool on = false; };
struct DialogMode { static constexpr std::string_view op = "dialog_mode"; script_protocol::DialogMode mode = script_protocol::DialogMode::Native; };
struct AssertPresented { static constexpr std::string_view op = "assert_presented"; std::optional<std::string> title{}; };
struct Respond { static constexpr std::string_view op = "respond"; std::optional<std::uint64_t> button{}; };  // none: dismiss
struct RespondText { static constexpr std::string_view op = "respond"; std::string text{}; };
// clang-format on
}  // namespace test_steps

using TestStep = std::variant<
    test_steps::Tap, test_steps::Input, test_steps::Toggle, test_steps::SetValue, test_steps::Select,
    test_steps::Focus, test_steps::Submit, test_steps::Navigate, test_steps::WaitIdle, test_steps::Pause,
    test_steps::Screenshot, test_steps::AssertText, test_steps::AssertVisible, test_steps::AssertMissing,
    test_steps::AssertHidden, test_steps::Hover, test_steps::HoverLeave, test_steps::Pan, test_steps::Pinch,
    test_steps::Rotate, test_steps::Drag, test_steps::TapAt, test_steps::Key, test_steps::KeyPhase, test_steps::Press,
    test_steps::LongPress, test_steps::DoubleTap, test_steps::Touches, test_steps::DragVelocity, test_steps::Pointer,
    test_steps::DropText, test_steps::DropFiles, test_steps::AssertAnnounced, test_steps::AssertNumber,
    test_steps::AssertFlag, test_steps::AssertFocused, test_steps::AssertRoute, test_steps::A11yAudit,
    test_steps::AssertNative, test_steps::AssertFrame, test_steps::AssertDisplayed, test_steps::SamplePixel,
    test_steps::AssertOpenedUrl, test_steps::Activate, test_steps::Reorder, test_steps::DeleteRow,
    test_steps::SwipeRow, test_steps::ScrollTo, test_steps::Expand, test_steps::NavBack, test_steps::TreeMove,
    test_steps::ContextMenu, test_steps::Menu, test_steps::Toolbar, test_steps::ToolbarToggle,
    test_steps::DialogMode, test_steps::AssertPresented, test_steps::Respond, test_steps::RespondText>;

// The object a client would send for the step (members in key order).
json::Object test_step_object(const TestStep& step);
// The decoded `Step`, or "<display text>: <the decoding's complaint>".
[[nodiscard]] std::expected<script_protocol::Step, std::string> to_step(const TestStep& step);
// One line: the operation and the step's id ("tap save"), or what names the step
// better ("shot failed", "key Enter", "expand tree row-3", "respond").
std::string display_text(const TestStep& step);

}  // namespace yat::script
