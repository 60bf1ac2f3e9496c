/*
 * Runs a script of steps separated by semicolons, each in the form id:action:value. A step is
 * split, its element is looked up by id, and the matching events are posted to that node; the word
 * "shot" instead writes a picture of the main window. Steps run in order, and one that names an
 * unknown element is logged and skipped while the rest go on. The tree is borrowed only for the
 * look-ups, so it is free again when events are posted.
 */
#include "yat/core/autodrive/autodrive.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "yat/base/debug_text.hpp"
#include "yat/base/log.hpp"
#include "yat/base/private_files.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

namespace {

// The views point into the script, so a step must not outlive that text.
struct Step {
    std::string_view id;
    std::optional<std::string_view> action;
    std::optional<std::string_view> value;  // the rest of the step, colons included
};

// "list:drag:10:-5" gives the id "list", the action "drag" and the value "10:-5". A plain "list"
// leaves action and value empty.
Step split_step(std::string_view text) {
    Step step;
    auto colon = text.find(':');
    step.id = text.substr(0, colon);
    if (colon == std::string_view::npos) return step;
    text.remove_prefix(colon + 1);
    colon = text.find(':');
    step.action = text.substr(0, colon);
    if (colon != std::string_view::npos) step.value = text.substr(colon + 1);
    return step;
}

// A decimal number beyond a double's range rounds as every float parser rounds it:
// to an infinity when too large, to zero when too small. Which one follows from the
// power of ten of its first significant digit (it has one: zero is in range).
double beyond_range(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::size_t e = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, e);
    // Without an exponent this is empty, and from_chars then leaves the exponent at 0. The min
    // keeps substr within the text.
    std::string_view exponent_text = text.substr(std::min(e + 1, text.size()));
    if (exponent_text.starts_with('+')) exponent_text.remove_prefix(1);
    std::int64_t exponent = 0;
    // An exponent too long for 64 bits becomes plus or minus 2^62, which keeps its sign and leaves
    // room to add the power below without overflow.
    if (std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent).ec ==
        std::errc::result_out_of_range)
        exponent = exponent_text.starts_with('-') ? -(std::int64_t{1} << 62) : std::int64_t{1} << 62;
    // A mantissa with no point has it at its end.
    const auto point = static_cast<std::int64_t>(std::min(mantissa.find('.'), mantissa.size()));
    const auto first = static_cast<std::int64_t>(mantissa.find_first_not_of("0."));
    // For "1e999" the point is 1 and the first digit 0, so the power is 0 and the sum 999:
    // infinity. For "0.001e-400" they are 1 and 4, so the power is -3 and the sum -403: zero. The
    // extra 1 is for digits before the point, where the distance to it counts one too many.
    const std::int64_t power = point - first - (first < point ? 1 : 0);
    const double magnitude = power + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// A decimal number with an optional sign ("inf" and "nan" included); nothing else.
std::optional<double> parse_f64(std::string_view text) {
    // from_chars takes no leading plus, so it is dropped here, but not before a second sign: "+5"
    // is 5 and "+-5" is refused.
    if (text.starts_with('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checked before the range error, so "1e999x" is refused instead of becoming infinity.
    if (text.empty() || end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return beyond_range(text);
    if (error != std::errc()) return std::nullopt;
    return value;
}

// An optional sign and decimal digits; -1 for anything else, overflow included.
std::int64_t parse_index(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this test "+-3" would pass as -3 once the plus is gone.
        if (text.starts_with('-')) return -1;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return -1;
    return value;
}

// Relative to the node's own corner: the frame's position is left out, so a 100 by 40 node gives
// (50, 20) wherever it stands.
std::optional<Point> centre_of(NodeId node) {
    const auto frame = with_tree([&](TreeHost& tree) { return tree.frame(node); });
    if (!frame) return std::nullopt;
    return Point{frame->width / 2.0, frame->height / 2.0};
}

// Written as a fresh private file renamed over the target: the path comes from
// the environment, and a link planted there must not redirect the write.
void write_snapshot(const std::string& path) {
    const CaptureResult image = capture_main_window();
    if (!image) {
        YAT_LOG(warn, "yat_core", "yat autodrive: snapshot failed: {}", image.error());
        return;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(image->data()), image->size());
    const auto written = replace_file(path, bytes);
    if (written) return;
    if (is_refused_target(written.error())) {
        YAT_LOG(warn, "yat_core", "yat autodrive: snapshot failed: {} is a symbolic link or a directory",
                debug_quoted(path));
    } else {
        YAT_LOG(warn, "yat_core", "yat autodrive: snapshot failed: {}", written.error().message());
    }
}

// Posts three events in a fixed order: one at the centre with no offset, then two at the moved
// point with the full offset. For a 100 by 40 node and "10:-5" the points are (50, 20), (60, 15)
// and (60, 15).
void drag(NodeId node, std::optional<std::string_view> value) {
    const auto centre = centre_of(node);
    if (!centre) return;
    double dx = 0.0, dy = 0.0;
    if (value) {
        const auto colon = value->find(':');
        if (colon != std::string_view::npos) {
            const auto x = parse_f64(value->substr(0, colon));
            const auto y = parse_f64(value->substr(colon + 1));
            // Both numbers must parse. Otherwise the offset stays zero and the three events are
            // still posted at the centre.
            if (x && y) dx = *x, dy = *y;
        }
    }
    const Point moved{centre->x + dx, centre->y + dy};
    post_event(node, ev::Drag{*centre, Point{}, 0});
    post_event(node, ev::Drag{moved, Point{dx, dy}, 1});
    post_event(node, ev::Drag{moved, Point{dx, dy}, 2});
}

void run_step(std::string_view text) {
    const Step step = split_step(text);
    // Tested before the look-up because it needs no element. A bare "shot" gives an empty path, as
    // the min below keeps the start within the text.
    if (step.id == "shot") {
        // The path is everything after "shot:", so a drive letter keeps its colon.
        write_snapshot(std::string(text.substr(std::min(text.size(), step.id.size() + 1))));
        return;
    }
    const auto node = with_tree([&](TreeHost& tree) { return tree.find_by_element_id(std::string(step.id)); });
    if (!node) {
        YAT_LOG(warn, "yat_core", "yat autodrive: id {} not found", debug_quoted(step.id));
        return;
    }
    if (!step.action) return;
    const std::string_view action = *step.action;
    if (action == "tap") {
        if (auto centre = centre_of(*node)) post_event(*node, ev::Tap{*centre});
    } else if (action == "press") {
        post_event(*node, ev::Pressed{});
    } else if (action == "drag") {
        // Placed ahead of the check for a missing value, since a drag may go without one.
        drag(*node, step.value);
    } else if (!step.value) {
        return;  // the remaining actions need a value
    } else if (action == "text") {
        inject_text(*node, std::string(*step.value));
    } else if (action == "value") {
        // Text that is not a number is sent as 0.
        post_event(*node, ev::ValueChanged{parse_f64(*step.value).value_or(0.0)});
    } else if (action == "toggle") {
        // Only the exact text "true" switches on; "TRUE" and "1" switch off.
        post_event(*node, ev::Toggled{*step.value == "true"});
    } else if (action == "select") {
        post_event(*node, ev::Selected{parse_index(*step.value)});
    }
}

}  // namespace

void autodrive(std::string_view script) {
    while (!script.empty()) {
        const auto end = script.find(';');
        const std::string_view step = script.substr(0, end);
        // Empty steps, as in "a:tap;;b:tap" or after a closing semicolon, are passed over.
        if (!step.empty()) run_step(step);
        // Must come before remove_prefix: npos + 1 wraps to 0, so the last step would be repeated
        // forever.
        if (end == std::string_view::npos) break;
        script.remove_prefix(end + 1);
    }
}

void inject_text(NodeId node, std::string text) {
    // The node gets its text before the event is posted, and the string is moved only at its last
    // use.
    set_node_text(node, text);
    post_event(node, ev::TextChanged{std::move(text)});
}

}  // namespace yat::core
