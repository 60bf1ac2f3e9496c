/*
 * Keeps the recorded script steps with their labels, saves them to a file and logs actions to
 * stderr. Events and navigations arrive through separate functions and meet in the shared state: a
 * recorded tap or select notes the dispatch generation, and a navigation that follows closely
 * enough takes its place. Storing a step depends on recording being on, logging does not.
 */
#include <cstdio>
#include <utility>
#include <variant>

#include "record/recorder_state.hpp"
#include "record/recording_text.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/private_files.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/core/dispatch/dispatch.hpp"

namespace yat::script {

namespace steps = script_protocol::steps;

namespace {

struct RecorderRecord {
    Guarded<RecorderState> state;
};

void check_aligned(const RecorderState& state) {
    // Steps and labels are parallel lists, where entry i of one belongs to entry i of the other.
    // Code that changes one must change the other in the same way.
    if (state.labels.size() != state.steps.size()) panic("labels align with steps");
}

bool is_tap_or_select(const script_protocol::Step& step) {
    return std::holds_alternative<steps::Tap>(step) || std::holds_alternative<steps::Select>(step);
}

// Whether `next` takes the place of `last` rather than following it.
bool merges_into(const script_protocol::Step& last, const script_protocol::Step& next) {
    // Successive navigations collapse into the last one, whatever their targets. Inputs and
    // selects collapse only for the same id, so a step in between or another element starts a new
    // entry.
    if (std::holds_alternative<steps::Navigate>(last) && std::holds_alternative<steps::Navigate>(next)) return true;
    if (const auto* a = std::get_if<steps::Input>(&last), *b = std::get_if<steps::Input>(&next); a && b)
        return a->id == b->id;
    if (const auto* a = std::get_if<steps::Select>(&last), *b = std::get_if<steps::Select>(&next); a && b)
        return a->id == b->id;
    return false;
}

void write_to_stderr(const std::string& line) {
    // Errors are ignored: the log must never stop the application.
    (void)std::fwrite(line.data(), 1, line.size(), stderr);
    (void)std::fflush(stderr);
}

}  // namespace

// Null when there is no record, so callers must test the result before using it.
Guarded<RecorderState>* recorder_state() {
    RecorderRecord* record = ThreadRecord<RecorderRecord>::get_or_null();
    return record ? &record->state : nullptr;
}

void push_recorded_step(RecorderState& state, script_protocol::Step step, std::optional<std::string> label) {
    check_aligned(state);
    if (!state.steps.empty() && merges_into(state.steps.back(), step)) {
        state.steps.back() = std::move(step);
        state.labels.back() = std::move(label);
        return;
    }
    state.steps.push_back(std::move(step));
    state.labels.push_back(std::move(label));
}

void save_recording(const RecorderState& state) {
    check_aligned(state);
    // Without a path, recording goes on in memory only.
    if (!state.path) return;
    // A missing folder, a refused target or a full disk leave the previous file;
    // the steps stay in memory and the next action writes them all again.
    (void)replace_file(*state.path, annotate_script_labels(state.steps, state.labels));
}

void log_action_line(const script_protocol::Step& step, const std::optional<std::string>& label, bool recording) {
    if (auto line = action_line(step, label, recording)) write_to_stderr(*line);
}

void begin_recording(RecorderState& state, std::optional<std::filesystem::path> path) {
    // A call during a running recording keeps its steps and at most changes the path; a fresh
    // start drops the old steps and the old path.
    if (!state.recording) {
        state.steps.clear();
        state.labels.clear();
        state.input_gen.reset();
        state.path.reset();
        state.recording = true;
    }
    if (path) state.path = std::move(path);
    // Saves at once, so the file is written before the first action.
    save_recording(state);
}

void record_event(RecorderState& state, script_protocol::Step step, std::optional<std::string> label,
                  const std::string& element_id, const core::NativeEvent& event) {
    const bool tap = std::holds_alternative<steps::Tap>(step);
    // An element that reports Pressed and then Tap would otherwise give two steps; the press has
    // already been recorded, so the tap is dropped before it is logged.
    if (tap && std::holds_alternative<core::ev::Tap>(event) && state.last_pressed_id == element_id) return;
    if (tap && std::holds_alternative<core::ev::Pressed>(event))
        state.last_pressed_id = element_id;
    else
        state.last_pressed_id.reset();

    // Logging comes first because step and label are moved from further down; the kind of step is
    // likewise read before the move.
    log_action_line(step, label, state.recording);
    if (!state.recording) return;
    const bool marks_generation = is_tap_or_select(step);
    push_recorded_step(state, std::move(step), std::move(label));
    if (marks_generation)
        state.input_gen = core::dispatch_generation();
    else
        state.input_gen.reset();
    save_recording(state);
}

// Takes no input value at all: just the id and label reach the log line, and no step is stored.
void record_secure_input(RecorderState& state, const std::string& element_id, const std::optional<std::string>& label) {
    state.last_pressed_id.reset();
    write_to_stderr(secure_input_line(element_id, label, state.recording));
}

void record_navigation(RecorderState& state, steps::Navigate step, std::optional<std::string> label) {
    if (!state.recording) {
        log_action_line(step, label, false);
        return;
    }
    bool replace = false;
    if (state.input_gen && !state.steps.empty() && is_tap_or_select(state.steps.back())) {
        const std::uint64_t now = core::dispatch_generation();
        // Compared before subtracting, since the unsigned difference would wrap if now were
        // smaller. With input_gen 7, a generation of 8 gives 1 pass and replaces the tap or
        // select; 9 gives 2 and adds a step.
        const std::uint64_t passes = now > *state.input_gen ? now - *state.input_gen : 0;
        replace = passes <= 1;
    }
    log_action_line(step, label, true);
    if (replace) {
        check_aligned(state);
        state.steps.back() = std::move(step);
        state.labels.back() = std::move(label);
    } else {
        // This can still replace the last step, if that is a navigation too.
        push_recorded_step(state, std::move(step), std::move(label));
    }
    // The noted generation serves one navigation only; a later one must not be measured against
    // the same tap.
    state.input_gen.reset();
    save_recording(state);
}

}  // namespace yat::script
