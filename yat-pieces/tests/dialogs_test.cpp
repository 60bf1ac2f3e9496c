// Confirmation dialogs and clipboard text.
#include <gtest/gtest.h>

#include "yat/core/present/present.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/pieces/dialogs/clipboard_text.hpp"
#include "yat/pieces/dialogs/confirm.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/reactive/signal.hpp"
#include "widgets_fixture.hpp"

namespace yat::pieces {
namespace {

using testing::WidgetsTest;

// Plays the user's part for confirmation dialogs and then checks what setting clipboard text
// leaves behind. A dialog's task is awaited by a small coroutine that stores the answer in an
// optional, which must outlive it. One run of the loop brings the dialog up as pending, the test
// delivers an answer under its id, and a second run lets the coroutine finish. The clipboard tests
// inject faults into the platform layer and read back the stored block, the open state and the
// number of blocks still in use.
core::Task<> await_into(core::Task<bool> task, std::optional<bool>& out) { out = co_await std::move(task); }

TEST_F(WidgetsTest, ConfirmIsTrueOnlyForTheConfirmingButton) {
    run([&](auto& loop) {
        start_widgets();
        struct Row {
            const char* name;
            core::PresentAnswer answer;
            bool confirmed;
        };
        // Buttons are answered by index, and the cancelling one comes first, so 1 confirms. The
        // text answer "1" must not pass for that button.
        const Row rows[] = {{"confirm", core::PresentAnswer::Button{1}, true},
                            {"cancel", core::PresentAnswer::Button{0}, false},
                            {"text", core::PresentAnswer::Text{"1"}, false},
                            {"dismissed", core::PresentAnswer::Cancelled{}, false}};
        for (const Row& row : rows) {
            // A new optional for every row, so an earlier answer cannot count for this one. Empty
            // means that the task is still waiting.
            std::optional<bool> result;
            core::spawn_local(await_into(confirm("Delete?", "Delete", "Cancel", std::nullopt, true), result));
            loop.run_pending();
            const auto pending = core::oldest_pending_dialog();
            ASSERT_TRUE(pending) << row.name;
            EXPECT_FALSE(result);
            core::deliver_presentation_answer(pending->id, row.answer);
            // The answer alone does not set the result; the waiting coroutine resumes in this run.
            loop.run_pending();
            EXPECT_EQ(result, row.confirmed) << row.name;
        }
    });
}

TEST_F(WidgetsTest, AConfirmDialogReadsItsTextsOnceAndNamesItsButtons) {
    run([&](auto& loop) {
        start_widgets();
        auto title = reactive::create_signal(std::string("Erase?"));
        // The source is read inside create, so the later set changes nothing, although it is bound
        // to a signal.
        ConfirmDialog plain = ConfirmDialog::create(computed([title] { return title.get(); }));
        title.set("Something else");
        EXPECT_EQ(plain.title, "Erase?") << "read once, when given";
        EXPECT_EQ(plain.confirm_label, "OK");
        EXPECT_EQ(plain.cancel_label, "Cancel");
        EXPECT_FALSE(plain.message);
        EXPECT_FALSE(plain.destructive);

        ConfirmDialog own = ConfirmDialog::create(TextSource("Erase?"))
                                .with_message(TextSource("All of it"))
                                .with_confirm_label(TextSource("Erase"));
        own.destructive = true;
        std::optional<bool> result;
        // present is called on an rvalue, so the dialog is given up here and is not used again.
        core::spawn_local(await_into(std::move(own).present(), result));
        loop.run_pending();
        const auto pending = core::oldest_pending_dialog();
        ASSERT_TRUE(pending);
        const auto& dialog = std::get<core::PresentSpec::Dialog>(pending->request.request);
        EXPECT_EQ(dialog.message, "All of it");
        // The cancel label was never set and keeps its default. Being destructive gives the
        // confirming button the role 2.
        EXPECT_EQ(dialog.buttons, (std::vector<core::PresentSpec::Button>{{"Cancel", 1}, {"Erase", 2}}));
        core::deliver_presentation_answer(pending->id, core::PresentAnswer::Cancelled{});
        loop.run_pending();
        // Dismissal completes the task with false; it does not leave the result empty.
        EXPECT_EQ(result, false);
    });
}

TEST(ConfirmSpec, TheCancellingButtonComesFirstAndTheRoleFollowsDestructive) {
    // One flag switches both the message and the role, so the two passes cover a message with role
    // 2 and no message with role 0.
    for (bool destructive : {true, false}) {
        const auto spec = confirm_spec("Remove server?", "Remove", "Keep", destructive ? std::optional<std::string>("Gone")
                                                                                       : std::nullopt,
                                       destructive);
        const auto& dialog = std::get<core::PresentSpec::Dialog>(spec.request);
        ASSERT_EQ(dialog.buttons.size(), 2u);
        EXPECT_EQ(dialog.buttons[0], (core::PresentSpec::Button{"Keep", 1}));
        EXPECT_EQ(dialog.buttons[1], (core::PresentSpec::Button{"Remove", std::uint8_t(destructive ? 2 : 0)}));
        EXPECT_EQ(dialog.message.has_value(), destructive);
        EXPECT_EQ(dialog.title, "Remove server?");
    }
}

// Writes the low byte first whatever the host's byte order: 0xD83D becomes 3D D8.
std::vector<std::uint8_t> units_le(std::initializer_list<std::uint16_t> units) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t unit : units) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

// The faults are shared by the whole process. Clearing them on both sides keeps a test that stops
// early from passing its fault on.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { platform::set_clipboard_faults({}); }
    void TearDown() override { platform::set_clipboard_faults({}); }
};

TEST_F(ClipboardTest, TextIsStoredAsUtf16WithItsTerminator) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<std::uint8_t> block;
    };
    // The terminator is a full zero unit, so even empty text stores two bytes. The four-byte UTF-8
    // character becomes a surrogate pair, and the invalid byte FF becomes the replacement
    // character FFFD without making the call fail.
    const Row rows[] = {{"empty", "", units_le({0})},
                        {"ascii", "Hi", units_le({'H', 'i', 0})},
                        {"outside the BMP", "\xF0\x9F\x98\x80", units_le({0xD83D, 0xDE00, 0})},
                        {"broken UTF-8", "a\xFF", units_le({'a', 0xFFFD, 0})}};
    for (const Row& row : rows) {
        EXPECT_TRUE(clipboard_set_text(row.text)) << row.name;
        EXPECT_EQ(platform::clipboard_block(CF_UNICODETEXT), row.block) << row.name;
        EXPECT_FALSE(platform::clipboard_is_open()) << row.name;
    }
    // A block handed over to the clipboard no longer counts as in use.
    EXPECT_EQ(platform::global_blocks_in_use(), 0u);
}

TEST_F(ClipboardTest, AFailureIsFalseClosesTheClipboardAndLeavesNoBlock) {
    struct Row {
        const char* name;
        platform::ClipboardFaults faults;
        bool emptied;  // the earlier text is gone
    };
    // The rows follow the order of the steps. A failure to open or to empty keeps the old text;
    // from the allocation on, the clipboard has already been emptied and the old text is lost.
    const Row rows[] = {{"open", {.open = true}, false},
                        {"empty", {.empty = true}, false},
                        {"alloc", {.alloc = true}, true},
                        {"lock", {.lock = true}, true},
                        {"set", {.set_data = true}, true}};
    for (const Row& row : rows) {
        // Seeded before the faults are set, so that they strike only the call under test.
        platform::put_clipboard_block(CF_UNICODETEXT, units_le({'o', 'l', 'd', 0}));
        platform::set_clipboard_faults(row.faults);
        EXPECT_FALSE(clipboard_set_text("new")) << row.name;
        // Cleared before the checks, so that reading the clipboard back is not itself disturbed.
        platform::set_clipboard_faults({});
        EXPECT_FALSE(platform::clipboard_is_open()) << row.name;
        EXPECT_EQ(platform::global_blocks_in_use(), 0u) << row.name;
        const auto block = platform::clipboard_block(CF_UNICODETEXT);
        if (row.emptied)
            EXPECT_FALSE(block) << row.name;
        else
            EXPECT_EQ(block, units_le({'o', 'l', 'd', 0})) << row.name;
    }
    // Held open by another program.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard is still open from the line above, so this fails without an injected fault.
    EXPECT_FALSE(clipboard_set_text("x"));
    // Without this the clipboard would stay open for whatever runs next.
    CloseClipboard();
}

}  // namespace
}  // namespace yat::pieces
