// The recorder's record on the UI thread and the operations that change it.
//
// Every operation borrows the record exclusively for its whole run, the file
// write included; a nested borrow is a programming error (a Panic), which the
// hooks never cause: writing the log line or the file posts no event.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script {

struct RecorderState {
    // The dispatch generation when the last recorded tap or select was captured:
    // a navigation within one pass of it replaces that step.
    std::optional<std::uint64_t> input_gen;
    std::vector<script_protocol::Step> steps;
    std::vector<std::optional<std::string>> labels;  // one per step, same index
    std::optional<std::filesystem::path> path;       // none: kept in memory only
    // The element of the last tap that came from a press, so that the tap gesture
    // the toolkit reports with it is not recorded twice.
    std::optional<std::string> last_pressed_id;
    bool recording = false;  // never cleared
    bool log_actions = false;
};

// This thread's record, created empty on first use; null once the thread tore it down.
Guarded<RecorderState>* recorder_state();

// Appends the step and its label, or replaces the last pair when both are
// navigations, or inputs or selections on the same element.
void push_recorded_step(RecorderState& state, script_protocol::Step step, std::optional<std::string> label);
// Writes the whole recording over the file when there is one; a failure keeps the
// previous file and is tried again with the next action.
void save_recording(const RecorderState& state);
// One action line on standard error; steps the log has no line for write none.
void log_action_line(const script_protocol::Step& step, const std::optional<std::string>& label, bool recording);

// Turns recording on (keeping earlier steps when it was on), takes the path and
// writes the file at once.
void begin_recording(RecorderState& state, std::optional<std::filesystem::path> path);
// One captured event's step: dropped when it repeats the last press as a tap
// gesture; logged; kept while recording.
void record_event(RecorderState& state, script_protocol::Step step, std::optional<std::string> label,
                  const std::string& element_id, const core::NativeEvent& event);
// Typing into a field in secure entry: logged as not recorded, never kept.
void record_secure_input(RecorderState& state, const std::string& element_id, const std::optional<std::string>& label);
// A new route: logged; while recording it replaces the tap or selection that
// caused it in the same dispatch pass, else it is pushed.
void record_navigation(RecorderState& state, script_protocol::steps::Navigate step, std::optional<std::string> label);

}  // namespace yat::script
