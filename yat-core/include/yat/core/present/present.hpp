// Presented dialogs: dialogs, prompts and file pickers awaited by tasks.
//
//     PresentAnswer answer = co_await present(PresentSpec::Dialog{"Delete list?", {}, buttons});
//
// `present` returns a future; its first poll records the request as a pending
// dialog under its presentation id and, in native mode, asks the backend to show
// it (`TreeHost::present`). The answer comes from the backend's
// presentation-answered event or, in scripted mode, from the automation engine's
// `respond`, whichever is first; the later one finds nothing pending and is
// dropped. The mode comes from `YAT_TEST_DIALOGS` ("scripted" exactly, else
// native) on first use and may change only while no dialog is pending.
//
// UI thread only. A presentation dropped before its answer leaves its pending
// dialog until an answer for its id arrives.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "yat/core/present/present_types.hpp"
#include "yat/core/task/completion_slot.hpp"
#include "yat/core/task/future.hpp"

namespace yat::core {

enum class DialogMode : std::uint8_t { Native = 0, Scripted = 1 };

// A dialog waiting for its answer, kept in the core runtime under its id.
struct PendingDialog {
    PresentSpec request;
    CompletionSlot<PresentAnswer> answer;
    bool native = false;  // also shown by the backend
};

class Presentation {
public:
    Presentation(PresentSpec request, std::uint64_t id) : request_(std::move(request)), id_(id) {}

    std::uint64_t id() const noexcept { return id_; }
    // The first poll submits the request; later polls only wait.
    std::optional<PresentAnswer> poll(Context& cx);

private:
    std::optional<PresentSpec> request_;
    CompletionSlot<PresentAnswer> answer_;
    std::uint64_t id_;
    bool submitted_ = false;
};

// Takes the next presentation id (the first of a thread is 1); nothing is shown
// before the first poll.
Presentation present(PresentSpec request);

// The answer for a pending dialog: wakes its presentation. An id that is not
// pending (answered already, or never presented) drops the answer.
void deliver_presentation_answer(std::uint64_t id, PresentAnswer answer);

// The automation engine's answer: false when no dialog with the id is pending;
// a dialog shown natively is also dismissed.
bool respond(std::uint64_t id, PresentAnswer answer);

struct PendingDialogInfo {
    std::uint64_t id = 0;
    PresentSpec request;
};
// The pending dialog with the smallest id.
std::optional<PendingDialogInfo> oldest_pending_dialog();

DialogMode dialog_mode();
// Fails with "answer pending dialogs with respond before changing dialog_mode"
// when the mode would change while a dialog is pending.
std::expected<void, std::string> set_dialog_mode(DialogMode mode);

}  // namespace yat::core
