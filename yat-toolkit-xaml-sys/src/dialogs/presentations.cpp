// Presentations: message dialogs and prompts (ContentDialogs in a window's
// XAML root) and the storage pickers, each started under the backend's token
// and answered once through the present handler.
//
// The map of presentations in flight is the UI thread's alone: every
// completion, wherever the platform runs it, is posted to the UI thread first,
// and there erases its entry and answers only when the entry was still there.
// So a token is answered at most once, and a dismissal that races the user's
// own choice answers nothing twice.
// A presentation that cannot be built or shown (no window, a second dialog in
// one XAML root, a picker refused) answers "dismissed" at once rather than
// leaving the backend waiting for an answer that never comes.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/guard.hpp"
#include "window/window_records.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/dialogs.hpp"

namespace yat::xaml {

namespace {

namespace wf = ::xaml::Windows::Foundation;
namespace pickers = ::xaml::Windows::Storage::Pickers;
using PresentFn = void (*)(uint64_t id, int32_t kind, uint64_t index, const char* text);

constexpr int32_t answer_dismissed = 0;
constexpr int32_t answer_button = 1;
constexpr int32_t answer_text = 2;
constexpr int32_t answer_paths = 3;

std::atomic<PresentFn> present_handler{nullptr};

struct Presentation {
    muxc::ContentDialog dialog{nullptr};
    std::function<void()> cancel;  // the running picker's, when there is one
};

std::map<uint64_t, Presentation>& presentations_in_flight() {
    static std::map<uint64_t, Presentation> map;
    return map;
}

// Erases the token's entry and answers when it was still there.
void answer(uint64_t token, int32_t kind, uint64_t index = 0, const std::string& text = {}) {
    if (presentations_in_flight().erase(token) == 0) return;
    if (PresentFn handler = present_handler.load()) handler(token, kind, index, text.c_str());
}

// Runs a completion on the UI thread, behind what is already queued there.
void on_ui_thread(std::function<void()> completion) {
    auto* record = new std::function<void()>(std::move(completion));
    body::yat_xaml_post(
        [](void* data) {
            std::unique_ptr<std::function<void()>> call(static_cast<std::function<void()>*>(data));
            (*call)();
        },
        record, [](void* data) { delete static_cast<std::function<void()>*>(data); });
}

// The pieces of a U+001F list; empty pieces are dropped, null is no list.
std::vector<std::string> split_units(const char* text) {
    std::vector<std::string> pieces;
    std::string_view rest = text ? text : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find('\x1f');
        if (std::string_view piece = rest.substr(0, end); !piece.empty()) pieces.emplace_back(piece);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return pieces;
}

struct FilterEntry {
    std::string label;
    std::vector<std::string> extensions;  // with their dots
    bool has_extensions_part = false;
};

FilterEntry read_filter(const std::string& entry) {
    FilterEntry filter;
    const std::size_t bar = entry.find('|');
    filter.label = entry.substr(0, bar);
    if (bar == std::string::npos) return filter;
    filter.has_extensions_part = true;
    std::string_view rest = std::string_view(entry).substr(bar + 1);
    while (true) {
        const std::size_t comma = rest.find(',');
        if (std::string_view extension = rest.substr(0, comma); !extension.empty())
            filter.extensions.push_back("." + std::string(extension));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return filter;
}

ShimWindow* window_record(HWND window) {
    if (!window) return nullptr;
    if (MainWindow* main = main_window_record(); main && main->window == window) return main;
    auto found = secondary_windows().find(window);
    return found == secondary_windows().end() ? nullptr : found->second;
}

mux::XamlRoot xaml_root_of(HWND window) {
    ShimWindow* record = window_record(window);
    return record && record->root ? record->root.XamlRoot() : mux::XamlRoot{nullptr};
}

// The XAML root a dialog goes into: none without a caller's window that has
// one; else the active shim window's (a dialog opened from a secondary window
// shows there), else the caller's.
mux::XamlRoot dialog_root(void* owner) {
    mux::XamlRoot own = xaml_root_of(window_of_handle(owner));
    if (!own) return nullptr;
    if (mux::XamlRoot active = xaml_root_of(GetActiveWindow())) return active;
    return own;
}

// Shows a dialog stored under the token; `finish` turns its result into the answer.
void show_dialog(uint64_t token, const muxc::ContentDialog& dialog,
                 std::function<void(uint64_t, muxc::ContentDialogResult)> finish) {
    presentations_in_flight()[token].dialog = dialog;
    try {
        dialog.ShowAsync().Completed(
            [token, finish = std::move(finish)](const wf::IAsyncOperation<muxc::ContentDialogResult>& operation,
                                                wf::AsyncStatus status) {
                on_ui_thread([token, finish, operation, status] {
                    if (status != wf::AsyncStatus::Completed) return answer(token, answer_dismissed);
                    finish(token, operation.GetResults());
                });
            });
    } catch (...) {
        // Refused (another dialog open in that root): dismissed, not left waiting.
        answer(token, answer_dismissed);
    }
}

// Answers dismissed at once: there is no presentation to wait for.
void dismiss_now(uint64_t token) {
    presentations_in_flight()[token];
    answer(token, answer_dismissed);
}

// A ContentDialog in the owner's root, titled, built further by `build`, which
// answers how its result is answered; no root or any failure dismisses at once.
template <class Build>
void present_in_dialog(uint64_t token, void* window, const char* title, Build build) {
    try {
        mux::XamlRoot root = dialog_root(window);
        if (!root) return dismiss_now(token);
        muxc::ContentDialog dialog;
        dialog.XamlRoot(root);
        if (title && *title) dialog.Title(::xaml::box_value(hstring_from_utf8(title)));
        show_dialog(token, dialog, build(dialog));
    } catch (...) {
        dismiss_now(token);
    }
}

// Answers a single picked item: its path, or dismissed when there is none.
template <class Item>
void answer_item(uint64_t token, const wf::IAsyncOperation<Item>& operation, wf::AsyncStatus status) {
    std::string path;
    if (status == wf::AsyncStatus::Completed)
        if (Item item = operation.GetResults()) path = hstring_to_utf8(item.Path());
    if (path.empty()) return answer(token, answer_dismissed);
    answer(token, answer_paths, 0, path);
}

// Starts a picker operation under the token's entry and answers on its completion.
template <class Result, class Finish>
void run_picker(uint64_t token, const wf::IAsyncOperation<Result>& operation, Finish finish) {
    presentations_in_flight()[token].cancel = [operation] { operation.Cancel(); };
    operation.Completed([token, finish](const wf::IAsyncOperation<Result>& done, wf::AsyncStatus status) {
        on_ui_thread([token, finish, done, status] {
            try {
                finish(token, done, status);
            } catch (...) {
                answer(token, answer_dismissed);
            }
        });
    });
}

// The owner's native window for a picker; without one the token is answered dismissed.
HWND picker_window(uint64_t token, void* owner) {
    presentations_in_flight()[token];
    HWND window = window_of_handle(owner);
    if (!window) answer(token, answer_dismissed);
    return window;
}

// A picker's body: a failure anywhere answers dismissed (when still unanswered).
template <class Body>
void guarded_picker(uint64_t token, Body body) {
    try {
        body();
    } catch (...) {
        answer(token, answer_dismissed);
    }
}

}  // namespace

namespace body {

void yat_xaml_set_present_handler(void (*handler)(uint64_t, int32_t, uint64_t, const char*)) {
    present_handler.store(handler);
}

void yat_xaml_present_dialog(uint64_t id, const char* title, const char* message, const char* buttons, const char*,
                             void* window) {
    present_in_dialog(id, window, title, [&](const muxc::ContentDialog& dialog) {
        if (message && *message) dialog.Content(::xaml::box_value(hstring_from_utf8(message)));
        const std::vector<std::string> labels = split_units(buttons);
        const std::size_t count = labels.size();
        if (count > 0) dialog.PrimaryButtonText(hstring_from_utf8(labels[0].c_str()));
        if (count > 1) dialog.SecondaryButtonText(hstring_from_utf8(labels[1].c_str()));
        if (count > 2) dialog.CloseButtonText(hstring_from_utf8(labels[2].c_str()));
        return [count](uint64_t token, muxc::ContentDialogResult result) {
            using R = muxc::ContentDialogResult;
            if (result == R::Primary && count >= 1) return answer(token, answer_button, 0);
            if (result == R::Secondary && count >= 2) return answer(token, answer_button, 1);
            // None is the close button (Escape and dismissal included) only when there is one.
            if (result == R::None && count >= 3) return answer(token, answer_button, 2);
            answer(token, answer_dismissed);
        };
    });
}

void yat_xaml_present_prompt(uint64_t id, const char* title, const char* message, const char* placeholder,
                             const char* initial_text, const char* accept_label, const char* cancel_label,
                             void* window) {
    present_in_dialog(id, window, title, [&](const muxc::ContentDialog& dialog) {
        muxc::StackPanel content;
        if (message && *message) {
            muxc::TextBlock text;
            text.Text(hstring_from_utf8(message));
            text.Margin(mux::Thickness{0, 0, 0, 8});
            content.Children().Append(text);
        }
        muxc::TextBox box;
        box.PlaceholderText(hstring_from_utf8(placeholder));
        box.Text(hstring_from_utf8(initial_text));
        content.Children().Append(box);
        dialog.Content(content);
        dialog.PrimaryButtonText(hstring_from_utf8(accept_label && *accept_label ? accept_label : "OK"));
        dialog.CloseButtonText(hstring_from_utf8(cancel_label && *cancel_label ? cancel_label : "Cancel"));
        return [box](uint64_t token, muxc::ContentDialogResult result) {
            if (result != muxc::ContentDialogResult::Primary) return answer(token, answer_dismissed);
            answer(token, answer_text, 0, hstring_to_utf8(box.Text()));
        };
    });
}

void yat_xaml_present_file_open(uint64_t id, const char*, const char* filters, int32_t multiple, void* window) {
    guarded_picker(id, [&] {
        HWND owner = picker_window(id, window);
        if (!owner) return;
        pickers::FileOpenPicker picker;
        picker.SuggestedStartLocation(pickers::PickerLocationId::DocumentsLibrary);
        bool any = false;
        for (const std::string& entry : split_units(filters)) {
            const FilterEntry filter = read_filter(entry);
            if (!filter.has_extensions_part) continue;
            for (const std::string& extension : filter.extensions) {
                picker.FileTypeFilter().Append(hstring_from_utf8(extension.c_str()));
                any = true;
            }
        }
        if (!any) picker.FileTypeFilter().Append(u"*");
        ::xaml::IInitializeWithWindow::Initialize(picker, owner);
        if (!multiple)
            return run_picker(id, picker.PickSingleFileAsync(), answer_item<::xaml::Windows::Storage::StorageFile>);
        using Files = wf::Collections::IVector<::xaml::Windows::Storage::StorageFile>;
        run_picker(id, picker.PickMultipleFilesAsync(),
                   [](uint64_t token, const wf::IAsyncOperation<Files>& done, wf::AsyncStatus status) {
                       std::string joined;
                       if (status == wf::AsyncStatus::Completed) {
                           const Files files = done.GetResults();
                           for (std::uint32_t i = 0; files && i < files.Size(); ++i) {
                               const std::string path = hstring_to_utf8(files.GetAt(i).Path());
                               if (path.empty()) continue;
                               if (!joined.empty()) joined += '\x1f';
                               joined += path;
                           }
                       }
                       if (joined.empty()) return answer(token, answer_dismissed);
                       answer(token, answer_paths, 0, joined);
                   });
    });
}

void yat_xaml_present_file_save(uint64_t id, const char*, const char* suggested_name, const char* filters,
                                void* window) {
    guarded_picker(id, [&] {
        HWND owner = picker_window(id, window);
        if (!owner) return;
        pickers::FileSavePicker picker;
        picker.SuggestedStartLocation(pickers::PickerLocationId::DocumentsLibrary);
        bool any = false;
        for (const std::string& entry : split_units(filters)) {
            const FilterEntry filter = read_filter(entry);
            if (filter.extensions.empty()) continue;
            std::vector<::xaml::hstring> extensions;
            for (const std::string& extension : filter.extensions)
                extensions.push_back(hstring_from_utf8(extension.c_str()));
            picker.FileTypeChoices().Insert(hstring_from_utf8(filter.label.c_str()),
                                            ::xaml::single_threaded_vector<::xaml::hstring>(std::move(extensions)));
            any = true;
        }
        if (!any) picker.FileTypeChoices().Insert(u"Any", ::xaml::single_threaded_vector<::xaml::hstring>({u"."}));
        if (suggested_name && *suggested_name) picker.SuggestedFileName(hstring_from_utf8(suggested_name));
        ::xaml::IInitializeWithWindow::Initialize(picker, owner);
        run_picker(id, picker.PickSaveFileAsync(), answer_item<::xaml::Windows::Storage::StorageFile>);
    });
}

void yat_xaml_present_folder_open(uint64_t id, const char*, void* window) {
    guarded_picker(id, [&] {
        HWND owner = picker_window(id, window);
        if (!owner) return;
        pickers::FolderPicker picker;
        picker.SuggestedStartLocation(pickers::PickerLocationId::DocumentsLibrary);
        picker.FileTypeFilter().Append(u"*");
        ::xaml::IInitializeWithWindow::Initialize(picker, owner);
        run_picker(id, picker.PickSingleFolderAsync(), answer_item<::xaml::Windows::Storage::StorageFolder>);
    });
}

void yat_xaml_dismiss_dialog(uint64_t id) {
    auto found = presentations_in_flight().find(id);
    if (found == presentations_in_flight().end()) return;
    // Copies: Hide or Cancel may complete at once, which must not find the entry half-read.
    muxc::ContentDialog dialog = found->second.dialog;
    std::function<void()> cancel = found->second.cancel;
    try {
        if (dialog)
            dialog.Hide();
        else if (cancel)
            cancel();
    } catch (...) {
    }
}

}  // namespace body

}  // namespace yat::xaml
