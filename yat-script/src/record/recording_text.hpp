// The texts the action recorder writes: the action line on standard error and the
// recording file with its label comments. Pure; any thread.
//
// Labels and routes come from outside the program (a synced title, a deep link):
// white space in a label collapses to single blanks, so no label breaks a line, and
// every control character left is written escaped (\u{1b}), so no line drives the
// terminal or breaks the YAML file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/script_protocol/step/step.hpp"

namespace yat::script {

// The label with its White_Space runs removed at both ends and one blank between
// words; bytes that are not UTF-8 become U+FFFD.
std::string collapse_white_space(std::string_view label);

// The text with each control character in its escaped form (\0, \u{1b}, ...).
std::string escape_controls(std::string_view text);

// The body of an action line, the label part and the line feed after the prefix
// ("yat record ▸ " while recording, "yatscript ▸ " otherwise); none for a step
// the log has no line for.
std::optional<std::string> action_line(const script_protocol::Step& step, const std::optional<std::string>& label,
                                       bool recording);
// The line of a typed text that is never shown: a field in secure entry.
std::string secure_input_line(std::string_view id, const std::optional<std::string>& label, bool recording);

// The recording file: the YAML script of the steps, each labelled step's "id:"
// ("route:" for a navigation) line followed by its label as a comment.
std::string annotate_script_labels(const std::vector<script_protocol::Step>& steps,
                                   const std::vector<std::optional<std::string>>& labels);

}  // namespace yat::script
