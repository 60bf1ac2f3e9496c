// A task row's context menu in the running planner, driven as a user drives it:
// the pointer goes in through the window layer's injection, over the window the
// shim made, and what the user would read is read off the window's elements.
#include "planner_on_shim_row_menu.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "common/inline_text.hpp"
#include "window/window_records.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/translate.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/reactive/posters.hpp"

namespace tavrin::testing {
namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace win32 = yat::platform::win32;

// A text the window shows, with its centre in screen pixels.
struct ShownText {
    std::string text;
    POINT at{};
};

std::string text_of(const muxc::TextBlock& block) {
    std::string text = ::xaml::to_string(block.Text().str());
    if (text.empty()) {
        std::u16string flat;
        if (yat::xaml::collect_inline_text(block.Inlines(), flat)) text = ::xaml::to_string(flat);
    }
    return yat::localization::strip_isolation_marks(text);
}

void collect_shown(const mux::DependencyObject& parent, HWND island, std::vector<ShownText>& out) {
    for (std::int32_t i = 0; i < mux::Media::VisualTreeHelper::GetChildrenCount(parent); ++i) {
        const mux::DependencyObject child = mux::Media::VisualTreeHelper::GetChild(parent, i);
        auto element = child.try_as<mux::FrameworkElement>();
        if (!element || element.Visibility() != mux::Visibility::Visible) continue;
        if (auto block = element.try_as<muxc::TextBlock>(); block && block.ActualWidth() > 0 && block.ActualHeight() > 0) {
            const auto centre = yat::platform::xaml::testing::centre_of(block);
            POINT at{static_cast<LONG>(centre.X), static_cast<LONG>(centre.Y)};
            ClientToScreen(island, &at);
            if (std::string text = text_of(block); !text.empty()) out.push_back({std::move(text), at});
        }
        collect_shown(child, island, out);
    }
}

// The texts of the main window in tree order, then those of its open popups (a menu).
std::vector<ShownText> shown_texts() {
    std::vector<ShownText> out;
    const yat::xaml::MainWindow* main = yat::xaml::main_window_record();
    if (main == nullptr || !main->root) return out;
    collect_shown(main->root, main->island_window, out);
    for (const auto& popup : mux::Media::VisualTreeHelper::GetOpenPopupsForXamlRoot(main->root.XamlRoot()))
        if (popup.Child()) collect_shown(popup.Child(), main->island_window, out);
    return out;
}

std::optional<ShownText> shown(std::string_view text) {
    for (ShownText& candidate : shown_texts())
        if (candidate.text == text) return std::move(candidate);
    return std::nullopt;
}

void click(POINT at, win32::MouseButton button) {
    win32::inject(win32::PointerMove{at});
    win32::inject(win32::PointerPress{at, true, button});
    win32::inject(win32::PointerPress{at, false, button});
}

// On standard error, among the planner's log lines, so a run cut at the hang
// bound still shows how far it came.
void report(const std::string& line) { std::fprintf(stderr, "row menu: %s\n", line.c_str()); }

// One run of the scenario. Each step waits for what it needs on a timer, which
// the loop hands out only once every posted message (input included) is handled.
struct RowMenuRun : std::enable_shared_from_this<RowMenuRun> {
    std::string row_title;
    std::string choice;
    std::vector<std::string> before;  // the texts shown before the right-click
    std::vector<std::string> menu;    // the texts the right-click brought
    POINT pressed{};                  // where the row was right-clicked
    POINT again{};                    // where an entry was: clicked once the menu is gone
    int quiet_rounds = 0;

    void next(void (RowMenuRun::*step)()) {
        yat::reactive::post_delayed(16, [self = shared_from_this(), step] { ((*self).*step)(); });
    }

    void open_menu() {
        const std::optional<ShownText> row = shown(row_title);
        if (!row) return next(&RowMenuRun::open_menu);
        for (const ShownText& text : shown_texts()) before.push_back(text.text);
        pressed = row->at;
        click(pressed, win32::MouseButton::right);
        next(&RowMenuRun::choose);
    }

    // The texts now shown that were not before, in tree order.
    std::vector<ShownText> brought() const {
        std::vector<std::string> left = before;
        std::vector<ShownText> out;
        for (ShownText& text : shown_texts()) {
            auto seen = std::find(left.begin(), left.end(), text.text);
            if (seen != left.end()) left.erase(seen);
            else out.push_back(std::move(text));
        }
        return out;
    }

    void choose() {
        const std::vector<ShownText> entries = brought();
        if (entries.empty()) return next(&RowMenuRun::choose);
        std::string line = "menu:";
        for (const ShownText& entry : entries) {
            line += " " + entry.text + " |";
            menu.push_back(entry.text);
        }
        line.pop_back();
        report(line + "at " + std::to_string(entries.front().at.x - pressed.x) + "," +
               std::to_string(entries.front().at.y - pressed.y));
        // The same place a few pixels on, so it is not taken for a double click.
        again = {entries.front().at.x + 6, entries.front().at.y};
        POINT chosen{};
        if (choice == "close") {
            // Beside the panel, which opens to the right of the point: over the row's done button.
            chosen = {pressed.x - 60, pressed.y};
        } else {
            auto entry = std::find_if(entries.begin(), entries.end(), [&](const ShownText& e) { return e.text == choice; });
            if (entry == entries.end()) {
                report("no entry " + choice);
                return yat::core::quit_app();
            }
            chosen = entry->at;
            again = {chosen.x + 6, chosen.y};
        }
        click(chosen, win32::MouseButton::left);
        next(&RowMenuRun::wait_for_menu_to_go);
    }

    void wait_for_menu_to_go() {
        std::vector<std::string> still;
        for (const ShownText& text : brought()) still.push_back(text.text);
        // Some other part may show one of the texts now (the editor's trash button).
        if (std::search(still.begin(), still.end(), menu.begin(), menu.end()) != still.end())
            return next(&RowMenuRun::wait_for_menu_to_go);
        report("menu gone");
        // An entry still there, seen or not, would act now.
        click(again, win32::MouseButton::left);
        next(&RowMenuRun::finish);
    }

    void finish() {
        // A few rounds for anything the second click started on timers of its own.
        if (++quiet_rounds < 4) return next(&RowMenuRun::finish);
        std::vector<std::string> entries;
        for (const ShownText& text : brought()) entries.push_back(text.text);
        report(std::search(entries.begin(), entries.end(), menu.begin(), menu.end()) != entries.end()
                   ? "menu again"
                   : "done");
        yat::core::quit_app();
    }
};

}  // namespace

void drive_row_menu(std::string row_title, std::string choice) {
    auto run = std::make_shared<RowMenuRun>();
    run->row_title = std::move(row_title);
    run->choice = std::move(choice);
    run->next(&RowMenuRun::open_menu);
}

}  // namespace tavrin::testing
