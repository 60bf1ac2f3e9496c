/*
 * Turns recorded steps into two kinds of text: a one-line action message, and a YAML script whose
 * steps carry their labels as comments. An action line is put together from a prefix, a body
 * chosen by the step's type and an optional label. The script is serialised first and then copied
 * line by line, with labels matched to steps by counting list items. Both ways pass labels through
 * white space collapsing and then control escaping, in that order. Nothing here keeps state
 * between calls.
 */
#include "record/recording_text.hpp"

#include <cstddef>
#include <type_traits>
#include <variant>

#include "yat/base/debug_text.hpp"
#include "yat/base/float_text.hpp"
#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"
#include "yat/script_protocol/format/script_document.hpp"

namespace yat::script {

namespace steps = script_protocol::steps;

namespace {

constexpr std::string_view recording_prefix = "yat record ▸ ";
constexpr std::string_view log_prefix = "yatscript ▸ ";

// C0 controls, DEL and the C1 range; tab and line feed count too.
bool is_control(char32_t cp) noexcept { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Calls `each(scalar, bytes)` for every character of valid UTF-8 `text`.
template <class F>
void for_each_scalar(std::string_view text, F&& each) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const DecodedScalar decoded = decode_utf8_scalar(text, pos);
        // The step is at least one byte, so the loop always ends.
        const std::size_t length = decoded.length == 0 ? 1 : decoded.length;  // valid input: never 0
        each(decoded.scalar, text.substr(pos, length));
        pos += length;
    }
}

std::string shown(std::string_view text) { return escape_controls(text); }

// No label adds nothing, while an empty one still shows as a pair of quotes. Collapsing comes
// first: a line feed inside the label becomes a blank instead of an escape.
std::string label_part(const std::optional<std::string>& label) {
    if (!label) return {};
    return "  \"" + escape_controls(collapse_white_space(*label)) + "\"";
}

std::string with_prefix(bool recording, std::string body, const std::optional<std::string>& label) {
    std::string line(recording ? recording_prefix : log_prefix);
    line += body;
    line += label_part(label);
    line += '\n';
    return line;
}

std::optional<std::string> body_of(const script_protocol::Step& step) {
    return std::visit(
        [](const auto& s) -> std::optional<std::string> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, steps::Tap>) {
                return "tap " + shown(s.id);
            } else if constexpr (std::is_same_v<S, steps::Input>) {
                // Typed text is quoted, so its end stays visible; a step without text reads like
                // one with empty text.
                return "input " + shown(s.id) + " = " + debug_quoted(s.text.value_or(""));
            } else if constexpr (std::is_same_v<S, steps::SetValue>) {
                return "set_value " + shown(s.id) + " = " + shortest_text(s.value);
            } else if constexpr (std::is_same_v<S, steps::Activate>) {
                return "activate " + shown(s.id) + " = " + std::to_string(s.index);
            } else if constexpr (std::is_same_v<S, steps::Select>) {
                return "select " + shown(s.id) + " = " + std::to_string(s.index);
            } else if constexpr (std::is_same_v<S, steps::Toggle>) {
                return "toggle " + shown(s.id) + " = " + (s.value.value_or(false) ? "true" : "false");
            } else if constexpr (std::is_same_v<S, steps::Navigate>) {
                return "navigate → " + (s.route.empty() ? std::string("/") : shown(s.route));
            } else {
                return std::nullopt;
            }
        },
        step);
}

// The field whose line carries a step's label comment; none for steps without one.
std::optional<std::string_view> commented_field(const script_protocol::Step& step) {
    if (std::holds_alternative<steps::Navigate>(step)) return "route:";
    if (std::holds_alternative<steps::Tap>(step) || std::holds_alternative<steps::Input>(step) ||
        std::holds_alternative<steps::Activate>(step) || std::holds_alternative<steps::Select>(step) ||
        std::holds_alternative<steps::Toggle>(step))
        return "id:";
    return std::nullopt;
}

// A line of blanks only gives an empty view, which matches no field name.
std::string_view without_leading_white_space(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

}  // namespace

std::string collapse_white_space(std::string_view label) {
    const std::string text = decode_utf8_lossy(label);
    std::string out;
    bool gap = false;
    for_each_scalar(text, [&](char32_t cp, std::string_view bytes) {
        if (is_white_space(cp)) {
            // Leading white space sets no gap because nothing is written yet, and a trailing gap
            // is never written out. "  Save \n as " becomes "Save as".
            gap = !out.empty();
            return;
        }
        if (gap) out += ' ';
        gap = false;
        out += bytes;
    });
    return out;
}

// Backslashes pass unchanged, so the result cannot be turned back into the original without doubt.
std::string escape_controls(std::string_view text) {
    const std::string valid = decode_utf8_lossy(text);
    std::string out;
    out.reserve(valid.size());
    for_each_scalar(valid, [&](char32_t cp, std::string_view bytes) {
        if (!is_control(cp)) {
            out += bytes;
            return;
        }
        // The quoted form's escape, without its quotes.
        const std::string quoted = debug_quoted(bytes);
        out.append(quoted, 1, quoted.size() - 2);
    });
    return out;
}

std::optional<std::string> action_line(const script_protocol::Step& step, const std::optional<std::string>& label,
                                       bool recording) {
    std::optional<std::string> body = body_of(step);
    if (!body) return std::nullopt;
    return with_prefix(recording, std::move(*body), label);
}

// The typed text is not a parameter, so no caller can get it into the line.
std::string secure_input_line(std::string_view id, const std::optional<std::string>& label, bool recording) {
    return with_prefix(recording, "input " + shown(id) + " = <secure text not recorded>", label);
}

// Relies on every step opening with "- " at column zero, in the order of `steps`. A shorter
// `labels` leaves the later steps without comments.
std::string annotate_script_labels(const std::vector<script_protocol::Step>& steps,
                                   const std::vector<std::optional<std::string>>& labels) {
    const std::string yaml = script_protocol::recording_to_yaml(steps);
    std::string out;
    out.reserve(yaml.size());
    // -1 stands for the lines before the first step, which are copied without a label.
    std::ptrdiff_t step = -1;
    bool commented = false;
    std::size_t start = 0;
    while (start < yaml.size()) {
        std::size_t end = yaml.find('\n', start);
        // A last line without a line feed still gets one in the output.
        if (end == std::string::npos) end = yaml.size();
        std::string_view line(yaml.data() + start, end - start);
        start = end + 1;
        // CRLF becomes LF; a final CR with no line feed after it stays.
        if (line.ends_with('\r') && end < yaml.size()) line.remove_suffix(1);
        out += line;
        if (line.starts_with("- ")) {
            ++step;
            commented = false;
        }
        const auto index = static_cast<std::size_t>(step);
        if (step >= 0 && index < labels.size() && index < steps.size() && !commented && labels[index]) {
            const std::optional<std::string_view> field = commented_field(steps[index]);
            // Only the first matching line of a step is commented; `commented` holds back later
            // ones until the next "- ".
            if (field && without_leading_white_space(line).starts_with(*field)) {
                std::string label = collapse_white_space(*labels[index]);
                // Inner quotes go, so the outer pair alone marks the label: Say "hi" becomes #
                // "Say hi".
                std::erase(label, '"');
                // YAML needs the blank before "#", or the label would become part of the value.
                out += " # \"" + escape_controls(label) + "\"";
                commented = true;
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace yat::script
