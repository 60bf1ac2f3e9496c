/*
 * Turns a dialog request into an answer that can be polled, shown by the native backend or left
 * for a script to answer. The first poll files the request in the pending table under its id and,
 * in native mode, hands it to the tree. Delivering an answer takes the entry out of the table and
 * then completes the slot that the presentation polls.
 */
#include "yat/core/present/present.hpp"

#include "present/present_group.hpp"
#include "yat/base/env.hpp"
#include "yat/core/dispatch/dispatch_handoffs.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

namespace {

PresentGroup& state() { return present_group(); }

// Must equal the initial value of PresentGroup::dialog_mode; dialog_mode() replaces it on first
// use.
constexpr std::uint8_t undecided_mode = 2;

}  // namespace

// Only draws an id: nothing is pending or shown until the first poll.
Presentation present(PresentSpec request) {
    PresentGroup& s = state();
    return Presentation(std::move(request), s.next_dialog_id++);
}

std::optional<PresentAnswer> Presentation::poll(Context& cx) {
    if (!submitted_) {
        submitted_ = true;
        PresentSpec request = std::move(*request_);
        request_.reset();
        const bool native = dialog_mode() == DialogMode::Native;
        // Carries a replaced entry out of the block, so that it is destroyed with no borrow held.
        std::optional<PendingDialog> replaced;
        {
            auto dialogs = state().pending_dialogs.write();
            // The request is copied into the entry because the tree still needs it below.
            auto [it, inserted] = dialogs->try_emplace(id_, PendingDialog{request, answer_, native});
            if (!inserted) replaced = std::exchange(it->second, PendingDialog{request, answer_, native});
        }
        replaced.reset();
        // The entry must already be filed here: an answer given during this call is looked up by
        // id and would be dropped if the id were unknown.
        if (native) with_tree([&](TreeHost& tree) { tree.present(id_, request); });
    }
    // Submitting first: an answer the backend gives while presenting is already
    // in the slot, and no wake is lost.
    std::optional<std::optional<PresentAnswer>> answer = answer_.poll(cx);
    // An empty outer optional means not answered yet; an empty inner one means the answer was
    // already taken.
    if (!answer) return std::nullopt;
    if (!*answer) return PresentAnswer::Cancelled{};  // polled again after its answer
    return std::move(**answer);
}

void deliver_presentation_answer(std::uint64_t id, PresentAnswer answer) {
    std::optional<PendingDialog> dialog;
    {
        auto dialogs = state().pending_dialogs.write();
        auto it = dialogs->find(id);
        // An unknown or already answered id is ignored, so the first answer wins.
        if (it == dialogs->end()) return;
        dialog = std::move(it->second);
        dialogs->erase(it);
    }
    dialog->answer.complete(std::move(answer));
}

bool respond(std::uint64_t id, PresentAnswer answer) {
    std::optional<bool> native;
    {
        auto dialogs = state().pending_dialogs.read();
        if (auto it = dialogs->find(id); it != dialogs->end()) native = it->second.native;
    }
    if (!native) return false;
    deliver_presentation_answer(id, std::move(answer));
    // Dismissal follows delivery, so an answer the backend might send while dismissing finds no
    // entry and is ignored.
    if (*native) with_tree([&](TreeHost& tree) { tree.dismiss_presented(id); });
    return true;
}

std::optional<PendingDialogInfo> oldest_pending_dialog() {
    auto dialogs = state().pending_dialogs.read();
    const PendingDialog* oldest = nullptr;
    std::uint64_t oldest_id = 0;
    for (const auto& [id, dialog] : *dialogs) {
        // The map has no order, so the lowest id decides: with 7, 3 and 5 pending, 3 is returned.
        // Ids are drawn when a presentation is created, not when it is first polled.
        if (!oldest || id < oldest_id) {
            oldest = &dialog;
            oldest_id = id;
        }
    }
    if (!oldest) return std::nullopt;
    return PendingDialogInfo{oldest_id, oldest->request};
}

DialogMode dialog_mode() {
    PresentGroup& s = state();
    // The environment is consulted only while the mode is undecided; later changes to the variable
    // have no effect on this thread.
    if (s.dialog_mode == undecided_mode)
        s.dialog_mode = env_is("YAT_TEST_DIALOGS", "scripted") ? std::uint8_t{1} : std::uint8_t{0};
    return s.dialog_mode == 1 ? DialogMode::Scripted : DialogMode::Native;
}

std::expected<void, std::string> set_dialog_mode(DialogMode mode) {
    const DialogMode current = dialog_mode();
    // Setting the current mode again succeeds even with dialogs pending; only a real change needs
    // an empty table.
    if (mode != current && !state().pending_dialogs.read()->empty())
        return std::unexpected(std::string("answer pending dialogs with respond before changing dialog_mode"));
    state().dialog_mode = static_cast<std::uint8_t>(mode);
    return {};
}

}  // namespace yat::core

namespace yat::core::handoff {

void answer_presentation(std::uint64_t presentation, PresentAnswer answer) {
    deliver_presentation_answer(presentation, std::move(answer));
}

}  // namespace yat::core::handoff
