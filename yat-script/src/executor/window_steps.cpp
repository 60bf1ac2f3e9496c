// Windows and size classes: closing a window, forcing the class the main
// window's layouts see, and resizing the main window and checking the class it
// reports then.
#include <array>
#include <optional>
#include <string_view>

#include <fmt/core.h>

#include "executor/element_operations.hpp"
#include "executor/step_families.hpp"
#include "yat/base/debug_text.hpp"
#include "yat/base/float_text.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/script/messages/text_forms.hpp"

namespace yat::script::executor {

namespace {

// The words a script uses, indexed by class code; exact and lower-case.
constexpr std::array<std::string_view, 5> width_words{"compact", "medium", "expanded", "large", "extra-large"};
constexpr std::array<std::string_view, 3> height_words{"compact", "medium", "expanded"};
// A forced width without a height leaves the height unconstrained.
constexpr std::uint8_t expanded_height = 2;

template <std::size_t N>
std::optional<std::uint8_t> class_code(const std::array<std::string_view, N>& words, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == word) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

}  // namespace

sp::Response close_window(const sp::steps::CloseWindow& step) {
    // A window that is not open is already where the script wants it.
    const std::optional<NodeId> window = step.window ? core::window_root_for_id(*step.window) : core::main_window();
    if (window) core::close_window(*window);
    reactive::drain_effects();
    return sp::Response::success();
}

sp::Response size_class(const sp::steps::SizeClass& step) {
    if (step.width == "auto") {
        core::clear_size_class_override();
        reactive::drain_effects();
        return sp::Response::success();
    }
    const std::optional<std::uint8_t> width = class_code(width_words, step.width);
    if (!width)
        return final_failure(fmt::format("size_class: unknown width {} (auto|compact|medium|expanded|large|extra-large)",
                                         debug_quoted(step.width)));
    std::optional<std::uint8_t> height = expanded_height;
    if (step.height) height = class_code(height_words, *step.height);
    if (!height)
        return final_failure(
            fmt::format("size_class: unknown height {} (compact|medium|expanded)", debug_quoted(*step.height)));
    core::override_size_class(core::SizeClass{*width, *height});
    reactive::drain_effects();
    return sp::Response::success();
}

sp::Response resize(const sp::steps::Resize& step) {
    // Asked before the drain below, which could start a transition of its own.
    if (!core::with_tree([](core::TreeHost& tree) { return tree.ui_idle(0, 0); }))
        return retryable("ui transitions still settling");
    // Only the window's own class counts from now on.
    core::clear_size_class_override();
    reactive::drain_effects();
    if (!step.width || !step.height) return sp::Response::success();
    const NodeId main = core::with_tree([](core::TreeHost& tree) { return tree.main_root(); });
    // The window itself takes the size, as a person's resize gives it: its content
    // is laid out and classified when the platform reports the new size. Asking
    // again on a retry changes nothing once the window has it.
    core::window_command(main, core::set_frame_command(std::nullopt, core::Size{*step.width, *step.height}));
    reactive::drain_effects();
    const std::uint8_t wanted = core::classify_window_size(main, *step.width, *step.height).width;
    const std::optional<core::SizeClass> reported = core::size_class_untracked(main);
    if (reported && reported->width == wanted) return sp::Response::success();
    return retryable(fmt::format(
        "resize to {}x{} wants width {}, window reports {} (a width within a few points of a breakpoint can fall the "
        "other side of it once safe-area insets come out — aim for mid-bucket)",
        shortest_text(*step.width), shortest_text(*step.height), width_class_name(wanted),
        optional_size_class_text(reported)));
}

}  // namespace yat::script::executor
