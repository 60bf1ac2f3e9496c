// Content dialogs and storage pickers: one dialog per island, results on the
// UI thread, pickers answering from the test's queue.
#include <thread>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml_tests {
namespace {

using ::xaml::Windows::Foundation::AsyncStatus;
using ::xaml::Windows::Foundation::IAsyncOperation;
namespace storage = ::xaml::Windows::Storage;
namespace pickers = ::xaml::Windows::Storage::Pickers;
using muxc::ContentDialogButton;
using muxc::ContentDialogResult;

// Builds a dialog with all three buttons labelled, tied to the driver's island through its
// XamlRoot but not shown. Each call makes a new one, so a test can try to open a second dialog
// beside the first.
muxc::ContentDialog dialog(const driver::Driver& d) {
    muxc::ContentDialog dlg;
    dlg.XamlRoot(d.root().XamlRoot());
    dlg.Title(box_value(u"Delete?"));
    dlg.Content(box_value(u"The list goes for good."));
    dlg.PrimaryButtonText(u"Delete");
    dlg.SecondaryButtonText(u"Archive");
    dlg.CloseButtonText(u"Cancel");
    return dlg;
}

// Closed must be raised before the operation completes, so the log holds two entries in a fixed
// order for each case. Closing by the Close button, by Escape and by Hide() gives None alike; only
// the case name in a failure message tells them apart.
TEST(XamlDialogs, EachWayOfClosingADialogGivesItsResultOnTheUiThread) {
    run([] {
        driver::Driver d(600, 400);
        d.frame();
        struct Case {
            const char* name;
            std::function<void(driver::Driver&, const muxc::ContentDialog&)> close;
            ContentDialogResult result;
        };
        const Case cases[] = {
            {"primary", [](auto& d, auto& dlg) { d.click(dlg.ButtonPart(ContentDialogButton::Primary)); },
             ContentDialogResult::Primary},
            {"secondary", [](auto& d, auto& dlg) { d.click(dlg.ButtonPart(ContentDialogButton::Secondary)); },
             ContentDialogResult::Secondary},
            {"close", [](auto& d, auto& dlg) { d.click(dlg.ButtonPart(ContentDialogButton::Close)); },
             ContentDialogResult::None},
            {"escape", [](auto& d, auto&) { d.press(VK_ESCAPE); }, ContentDialogResult::None},
            {"hide", [](auto&, auto& dlg) { dlg.Hide(); }, ContentDialogResult::None},
        };
        for (const Case& c : cases) {
            auto dlg = dialog(d);
            std::vector<std::string> log;
            // The log is new for each case, but this handler stays registered for the second
            // showing at the end of the loop, so the log has to be compared before that.
            dlg.Closed([&](auto&&, auto&&) { log.push_back("closed"); });
            auto op = dlg.ShowAsync();
            op.Completed([&](const IAsyncOperation<ContentDialogResult>& done, AsyncStatus status) {
                EXPECT_EQ(status, AsyncStatus::Completed);
                log.push_back("result " + std::to_string(static_cast<int>(done.GetResults())));
            });
            // The frame lets the shown dialog be laid out before a case clicks one of its buttons.
            // The operation must still be Started here, which proves that the result comes from
            // the closing and not from the showing.
            d.frame();
            EXPECT_EQ(op.Status(), AsyncStatus::Started) << c.name;
            c.close(d, dlg);
            // No frame stands between the closing and this check, so both entries must be there
            // when close returns. For "primary" the enum value is 1 and the log reads "closed",
            // "result 1"; for "escape" it ends in "result 0".
            EXPECT_EQ(log, (std::vector<std::string>{"closed", "result " + std::to_string(static_cast<int>(c.result))}))
                << c.name;
            // Closed, it can be shown again.
            d.frame();
            dlg.ShowAsync();
            // Hiding it frees the island for the next case, whose ShowAsync would otherwise meet a
            // dialog that is still open.
            dlg.Hide();
        }
    });
}

TEST(XamlDialogs, OnlyOneDialogIsOpenAtATimeAndADialogNeedsAnIsland) {
    run([] {
        driver::Driver d(600, 400);
        d.frame();
        auto first = dialog(d);
        auto op = first.ShowAsync();
        // A try block and not EXPECT_THROW, because the error's code is compared as well.
        // ADD_FAILURE reports the path on which nothing is thrown.
        try {
            dialog(d).ShowAsync();
            ADD_FAILURE() << "a second dialog opened";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), muxc::E_ASYNC_OPERATION_NOT_STARTED);
        }
        // This dialog is never given a XamlRoot, so it has no island to show on. The refusal is
        // thrown by the call itself and not reported through an operation's status.
        muxc::ContentDialog loose;
        EXPECT_THROW(loose.ShowAsync(), hresult_error);
        // Hide() completes the operation before it returns: the result is read on the next line
        // with no frame run.
        first.Hide();
        EXPECT_EQ(op.GetResults(), ContentDialogResult::None);
        dialog(d).ShowAsync();  // the first closed: the island is free again
    });
}

// The same button is clicked twice with a handler that first cancels the closing and then lets it
// through. The operation completes only on the second click, and what was typed in between stays
// in the content.
TEST(XamlDialogs, AButtonClickHandlerMayKeepTheDialogOpen) {
    run([] {
        driver::Driver d(600, 400);
        d.frame();
        auto dlg = dialog(d);
        muxc::TextBox name;
        dlg.Content(name);
        // Captured by reference, so changing it later changes the answer of the handler already
        // attached.
        bool refuse = true;
        dlg.PrimaryButtonClick([&](auto&&, const muxc::ContentDialogButtonClickEventArgs& e) { e.Cancel(refuse); });
        auto op = dlg.ShowAsync();
        d.frame();
        d.click(name);
        d.type(u"milk");
        d.click(dlg.ButtonPart(ContentDialogButton::Primary));
        // The cancelled click must leave the operation pending and not complete it with None; the
        // second click needs the dialog still open.
        EXPECT_EQ(op.Status(), AsyncStatus::Started);
        refuse = false;
        d.click(dlg.ButtonPart(ContentDialogButton::Primary));
        EXPECT_EQ(op.GetResults(), ContentDialogResult::Primary);
        EXPECT_EQ(name.Text(), hstring(u"milk"));
        // Once the dialog is closed ButtonPart gives null, so the tests ask for the part again at
        // each click and do not hold on to it.
        EXPECT_FALSE(dlg.ButtonPart(ContentDialogButton::Primary));
    });
}

TEST(XamlDialogs, AnOpenDialogTakesFocusAndKeepsAcceleratorsBehindItQuiet) {
    run([] {
        driver::Driver d(600, 400);
        muxc::TextBox name;
        muxc::Button refresh;
        refresh.Content(box_value(u"Refresh"));
        // Moves the button clear of the text box at the canvas's origin, so that the click on the
        // text box below does not land on the button.
        muxc::Canvas::SetTop(refresh, 50);
        int refreshed = 0;
        refresh.Click([&](auto&&, auto&&) { ++refreshed; });
        mux::Input::KeyboardAccelerator f5;
        // The key presses below repeat this value; change them together, or the check for no
        // refresh passes without testing anything.
        f5.Key(static_cast<::xaml::Windows::System::VirtualKey>(0x74));
        refresh.KeyboardAccelerators().Append(f5);
        d.root().Children().Append(name);
        d.root().Children().Append(refresh);
        d.frame();
        // Gives the text box the focus before the dialog opens, which is the state that closing
        // has to restore.
        d.click(name);
        auto dlg = dialog(d);
        dlg.DefaultButton(ContentDialogButton::Secondary);
        auto op = dlg.ShowAsync();
        d.frame();
        // The default button takes the focus, here Secondary and not the first button, so the
        // check can't pass by mere button order.
        EXPECT_NE(dlg.ButtonPart(ContentDialogButton::Secondary).FocusState(), mux::FocusState::Unfocused);
        d.press(0x74);
        EXPECT_EQ(refreshed, 0);
        d.press(VK_ESCAPE);
        EXPECT_EQ(op.GetResults(), ContentDialogResult::None);
        EXPECT_NE(name.FocusState(), mux::FocusState::Unfocused);
        // The same key now works. This shows that the zero above came from the open dialog and not
        // from an accelerator that was set up wrongly.
        d.press(0x74);
        EXPECT_EQ(refreshed, 1);
    });
}

TEST(XamlPickers, APickCompletesOnALaterTickWithTheNextQueuedAnswer) {
    run([] {
        driver::Driver d(300, 200);
        pickers::FileOpenPicker open;
        open.FileTypeFilter().Append(u".txt");
        // Unbound, a desktop picker refuses.
        try {
            open.PickSingleFileAsync();
            ADD_FAILURE() << "an unbound picker picked";
        } catch (const hresult_error& e) {
            EXPECT_EQ(e.code(), pickers::E_INVALID_WINDOW_HANDLE);
        }
        ::xaml::IInitializeWithWindow::Initialize(open, d.window());
        // One queued answer serves one pick, however many paths it lists. It may be queued before
        // the pick starts, as here, or while a pick is already waiting, as further down.
        driver::queue_picker_answer({u"/home/a/list.txt"});
        auto op = open.PickSingleFileAsync();
        EXPECT_EQ(op.Status(), AsyncStatus::Started);  // never inside the call
        d.frame();
        // ASSERT leaves the lambda on failure, so no results are read from an operation that has
        // not completed.
        ASSERT_EQ(op.Status(), AsyncStatus::Completed);
        EXPECT_EQ(op.GetResults().Path(), hstring(u"/home/a/list.txt"));
        EXPECT_EQ(op.GetResults().Name(), hstring(u"list.txt"));
        // With nothing queued the pick waits for the user; a cancel gives null.
        auto waiting = open.PickSingleFileAsync();
        d.frame();
        EXPECT_EQ(waiting.Status(), AsyncStatus::Started);
        // An empty list stands for the user's cancel. The operation still completes, with a null
        // file, which differs from calling Cancel() on the operation.
        driver::queue_picker_answer({});
        d.frame();
        EXPECT_FALSE(waiting.GetResults());
        // Several files, a folder, a save.
        driver::queue_picker_answer({u"/a/1.txt", u"/a/2.txt"});
        auto many = open.PickMultipleFilesAsync();
        pickers::FolderPicker folder;
        folder.FileTypeFilter().Append(u"*");
        ::xaml::IInitializeWithWindow::Initialize(folder, d.window());
        driver::queue_picker_answer({u"/a"});
        auto dir = folder.PickSingleFolderAsync();
        pickers::FileSavePicker save;
        ::xaml::IInitializeWithWindow::Initialize(save, d.window());
        EXPECT_THROW(save.PickSaveFileAsync(), hresult_error);  // no type to offer
        save.FileTypeChoices().Insert(u"Text", ::xaml::single_threaded_vector<hstring>({u".txt"}));
        save.SuggestedFileName(u"list");
        driver::queue_picker_answer({u"/a/list.txt"});
        auto saved = save.PickSaveFileAsync();
        d.frame();
        ASSERT_EQ(many.GetResults().Size(), 2u);
        EXPECT_EQ(many.GetResults().GetAt(1).Path(), hstring(u"/a/2.txt"));
        EXPECT_EQ(dir.GetResults().Name(), hstring(u"a"));
        EXPECT_EQ(saved.GetResults().Path(), hstring(u"/a/list.txt"));
        // Five picks got as far as asking: three for files, one for a folder and one for a save.
        // The unbound pick and the save without a type were refused earlier and leave no entry.
        EXPECT_EQ(driver::picker_requests(),
                  (std::vector<std::string>{"FileOpenPicker 0 .txt", "FileOpenPicker 0 .txt", "FileOpenPicker 0 .txt",
                                            "FolderPicker 0 *", "FileSavePicker 0"}));
    });
}

// One answer is queued for three picks. The first throws and the second is cancelled, and neither
// may use the answer up, so the third receives "/b".
TEST(XamlPickers, AFailedOrCancelledPickLeavesTheQueueForTheNextOne) {
    run([] {
        driver::Driver d(300, 200);
        pickers::FolderPicker folder;
        ::xaml::IInitializeWithWindow::Initialize(folder, d.window());
        driver::queue_picker_answer({u"/b"});
        // Names the call to fail as type and method. It applies to one call only: the next
        // PickSingleFolderAsync goes through.
        driver::fail_next("FolderPicker.PickSingleFolderAsync");
        EXPECT_THROW(folder.PickSingleFolderAsync(), hresult_error);
        auto cancelled = folder.PickSingleFolderAsync();
        // Cancelled before a frame has run, so the pick has not yet taken the queued answer.
        cancelled.Cancel();
        auto op = folder.PickSingleFolderAsync();
        d.frame();
        EXPECT_EQ(cancelled.Status(), AsyncStatus::Canceled);
        EXPECT_EQ(op.GetResults().Path(), hstring(u"/b"));
    });
}

TEST(XamlDialogs, TheDriverCanCompleteADialogAndAPickOnAnotherThread) {
    run([] {
        driver::Driver d(300, 200);
        d.frame();
        // One switch moves the completion of dialogs and of picks alike, as the two "elsewhere"
        // entries below show.
        driver::complete_dialogs_off_thread(true);
        const std::thread::id ui = std::this_thread::get_id();
        std::vector<std::string> log;
        // Notes whether the handler runs on the thread whose id was taken above. The handlers
        // write to the log from another thread without a lock, so the test relies on that thread
        // being joined before the log is read.
        auto where = [&](const char* what) { log.push_back(std::string(what) + (std::this_thread::get_id() == ui ? " here" : " elsewhere")); };
        auto dlg = dialog(d);
        dlg.ShowAsync().Completed([&](const IAsyncOperation<ContentDialogResult>& done, AsyncStatus) {
            where(done.GetResults() == ContentDialogResult::None ? "escape" : "wrong result");
        });
        d.frame();
        d.press(VK_ESCAPE);
        dlg.Hide();  // closed already: completes nothing more
        pickers::FolderPicker folder;
        ::xaml::IInitializeWithWindow::Initialize(folder, d.window());
        driver::queue_picker_answer({u"/a"});
        auto op = folder.PickSingleFolderAsync();
        // Attached before the frame that completes the pick, so the handler is called by the
        // completing thread.
        op.Completed([&](auto&&, AsyncStatus status) { where(status == AsyncStatus::Completed ? "pick" : "failed"); });
        d.frame();
        // The completing thread is joined: its work is done and the result readable here.
        EXPECT_EQ(log, (std::vector<std::string>{"escape elsewhere", "pick elsewhere"}));
        EXPECT_EQ(op.GetResults().Path(), hstring(u"/a"));
    });
}

}  // namespace
}  // namespace xaml_tests
