// What a key, a caret blink, a wheel notch over a long list, a row added to it
// and a view switched cost from the island to the display: the frames that show
// them, the repaint of what they changed and the bytes handed over.
// Pictures go to no display but are made and counted as they would be for one
// (the window layer's present without a display), on the driver's clock.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace win32 = yat::platform::win32;
using yat::platform::xaml::testing::Driver;

// The planner's window size.
constexpr int kWidth = 1220;
constexpr int kHeight = 800;

// Paragraphs of words, as a long note has them.
std::u16string note_of(std::size_t characters) {
    std::u16string text;
    text.reserve(characters + 8);
    for (std::size_t i = 0; text.size() < characters; ++i) text += i % 80 == 79 ? u"word\n" : u"word ";
    text.resize(characters);
    return text;
}

struct PresentedHeadless {
    PresentedHeadless() { win32::present_without_display(true); }
    ~PresentedHeadless() { win32::present_without_display(false); }
};

// The screen's DPI for the windows made meanwhile.
struct AtSystemDpi {
    explicit AtSystemDpi(UINT dpi) { win32::set_system_dpi(dpi); }
    ~AtSystemDpi() { win32::set_system_dpi(96); }
    AtSystemDpi(const AtSystemDpi&) = delete;
    AtSystemDpi& operator=(const AtSystemDpi&) = delete;
};

// Where a long note's caret rests before the keys.
enum class Caret { End, Middle };

// A focused box at rest: a one-line field (length 0), or a note of `length`
// characters in a box of many lines that grows with its text inside a page
// scrolled to the caret, as the planner's item editor shows one; the caret at
// the end, or in the middle of the text.
void settle_box(Driver& d, muxc::TextBox& box, std::int64_t length, Caret caret = Caret::End) {
    muxc::ScrollViewer page;
    if (length == 0) {
        box.Width(400);
        d.root().Children().Append(box);
    } else {
        box.Width(760);
        box.AcceptsReturn(true);
        box.TextWrapping(mux::TextWrapping::Wrap);
        box.Text(note_of(static_cast<std::size_t>(length)));
        page.Width(800);
        page.Height(kHeight - 40);
        page.Content(box);
        d.root().Children().Append(page);
    }
    d.advance(200);
    box.Focus(mux::FocusState::Programmatic);  // a click at the centre of a long note's box would miss the window
    d.key_down(VK_CONTROL);
    d.press(VK_END);  // to the end of the text, which the page scrolls to
    d.key_up(VK_CONTROL);
    if (length > 0 && caret == Caret::Middle) {
        box.Select(static_cast<std::int32_t>(length / 2), 0);
        d.advance(100);
        // The middle line near the top of the page, as a click there leaves it.
        page.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(page.ExtentHeight() / 2 - 100),
                        nullptr, true);
    } else if (length > 0) {
        d.advance(100);
        page.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(1e9), nullptr, true);
    }
    d.advance(300);
}

// Clock milliseconds until the window presents a frame after `before`.
std::uint64_t wait_for_present(Driver& d, std::uint64_t before) {
    std::uint64_t waited = 0;
    while (win32::presented_frames(d.window()) == before && waited < 2000) {
        d.advance(1);
        ++waited;
    }
    return waited;
}

// A key into a settled box, from its injection through the window layer to the
// pixels handed to the display; keys type a letter and take it back in turn.
// Counters: the driver's clock between the key and its frame ("waited_ms",
// 0 when the frame comes at once), and the bytes handed over per key.
void BM_KeyToPresentedPixels(benchmark::State& state, std::int64_t length, Caret caret) {
    yat::testing::on_fresh_thread([&] {
        {
            PresentedHeadless headless;
            Driver d(kWidth, kHeight);
            muxc::TextBox box;
            settle_box(d, box, length, caret);
            std::uint64_t waited = 0, bytes = 0;
            bool type = true;
            for (auto _ : state) {
                const std::uint64_t frames = win32::presented_frames(d.window());
                const std::uint64_t sent = win32::presented_bytes(d.window());
                if (type)
                    win32::inject(win32::KeyStroke{'X', true, u"x"});
                else
                    win32::inject(win32::KeyStroke{VK_BACK, true});
                win32::inject(win32::KeyStroke{type ? WORD{'X'} : WORD{VK_BACK}, false});
                d.pump();
                waited += wait_for_present(d, frames);
                bytes += win32::presented_bytes(d.window()) - sent;
                type = !type;
                state.PauseTiming();
                d.advance(100);  // at rest again, as between a person's keys
                state.ResumeTiming();
            }
            state.counters["waited_ms"] =
                benchmark::Counter(static_cast<double>(waited), benchmark::Counter::kAvgIterations);
            state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
BENCHMARK_CAPTURE(BM_KeyToPresentedPixels, capture, 0, Caret::End)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyToPresentedPixels, 100000, 100000, Caret::End)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyToPresentedPixels, 250000, 250000, Caret::End)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyToPresentedPixels, 250000_middle, 250000, Caret::Middle)->Unit(benchmark::kMillisecond);

// A blink of a focused field's caret at rest: the frame it takes and the bytes
// it hands the display ("bytes" per blink).
void BM_PresentCaretBlink(benchmark::State& state) {
    yat::testing::on_fresh_thread([&] {
        {
            PresentedHeadless headless;
            Driver d(kWidth, kHeight);
            muxc::TextBox box;
            settle_box(d, box, 0);
            std::uint64_t bytes = 0;
            const UINT blink = GetCaretBlinkTime();
            for (auto _ : state) {
                state.PauseTiming();
                // To just before the next blink, which is due at most a blink time on.
                const std::uint64_t frames = win32::presented_frames(d.window());
                const std::uint64_t sent = win32::presented_bytes(d.window());
                std::uint64_t gone = 0;
                while (gone + 20 < blink && win32::presented_frames(d.window()) == frames) {
                    d.advance(10);
                    gone += 10;
                }
                state.ResumeTiming();
                wait_for_present(d, frames);
                bytes += win32::presented_bytes(d.window()) - sent;
            }
            state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
BENCHMARK(BM_PresentCaretBlink)->Unit(benchmark::kMillisecond);

// A planner's row: a check mark, a title and a date, 44 high.
struct TaskRows : ::xaml::implements<TaskRows, muxc::IElementFactory> {
    mux::UIElement GetElement(const muxc::ElementFactoryGetArgs& args) override {
        muxc::Grid row;
        row.Width(900);
        row.Height(44);
        row.Padding({12, 0, 12, 0});
        muxc::Border check;
        check.Width(18);
        check.Height(18);
        check.BorderThickness({1, 1, 1, 1});
        check.CornerRadius({9, 9, 9, 9});
        check.BorderBrush(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{255, 96, 96, 96}));
        check.HorizontalAlignment(mux::HorizontalAlignment::Left);
        muxc::TextBlock title;
        title.Text(::xaml::unbox_value<::xaml::hstring>(args.Data()));
        title.Margin({32, 0, 0, 0});
        title.VerticalAlignment(mux::VerticalAlignment::Center);
        muxc::TextBlock date;
        date.Text(u"Tue, 12 May");
        date.HorizontalAlignment(mux::HorizontalAlignment::Right);
        date.VerticalAlignment(mux::VerticalAlignment::Center);
        row.Children().Append(check);
        row.Children().Append(title);
        row.Children().Append(date);
        return row;
    }
    void RecycleElement(const muxc::ElementFactoryRecycleArgs&) override {}
};

::xaml::Windows::Foundation::Collections::IVector<::xaml::IInspectable> tasks(std::int64_t count,
                                                                              std::string_view prefix) {
    std::vector<::xaml::IInspectable> items;
    for (std::int64_t i = 0; i < count; ++i)
        items.push_back(::xaml::box_value(::xaml::to_hstring(std::string(prefix) + " task " + std::to_string(i))));
    return ::xaml::single_threaded_vector(std::move(items));
}

// The planner's window: a sidebar of views beside a list of tasks in a scroll
// viewer, settled.
struct ListWindow {
    muxc::Grid window;
    muxc::StackPanel sidebar;
    muxc::ScrollViewer viewer;
    muxc::ItemsRepeater repeater;
    muxc::Button button{nullptr};  // what a click goes to, in the cases that add it

    ListWindow(Driver& d, std::int64_t count) {
        muxc::ColumnDefinition side;
        side.Width(mux::GridLength{280, mux::GridUnitType::Pixel});
        window.ColumnDefinitions().Append(side);
        window.ColumnDefinitions().Append(muxc::ColumnDefinition());
        for (const char* name : {"My Day", "Important", "Planned", "Tasks", "Groceries", "Work"}) {
            muxc::TextBlock view;
            view.Text(::xaml::to_hstring(name));
            view.Margin({16, 10, 16, 10});
            sidebar.Children().Append(view);
        }
        repeater.Layout(muxc::StackLayout());
        repeater.ItemTemplate(muxc::IElementFactory::from_implementation(std::make_shared<TaskRows>()));
        repeater.ItemsSource(tasks(count, "A"));
        viewer.HorizontalScrollBarVisibility(muxc::ScrollBarVisibility::Disabled);
        viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Auto);
        viewer.Content(repeater);
        muxc::Grid::SetColumn(viewer, 1);
        window.Height(kHeight);
        window.Children().Append(sidebar);
        window.Children().Append(viewer);
        d.root().Children().Append(window);
        d.advance(500);
    }
};

// Runs `change` on a settled list window each iteration and waits for its
// first frame. Counters: the driver's clock to that frame ("waited_ms"), the
// bytes handed over until the window is at rest again ("bytes"), the
// frames that took ("frames") and the measures and arranges of elements that
// no layout record spared meanwhile ("measures", "arranges"), per change.
// `setup` adds to the window before it settles.
// At `dpi`, the window is as large in its units as at 96, of more pixels.
template <class Setup, class Change>
void to_presented_pixels(benchmark::State& state, std::int64_t count, UINT dpi, Setup&& setup, Change&& change) {
    yat::testing::on_fresh_thread([&] {
        {
            PresentedHeadless headless;
            AtSystemDpi at(dpi);
            Driver d(static_cast<int>(kWidth * dpi / 96), static_cast<int>(kHeight * dpi / 96));
            ListWindow list(d, count);
            setup(list);
            d.advance(500);
            std::uint64_t waited = 0, bytes = 0, frames = 0;
            const yat::platform::xaml::testing::LayoutRuns laid_out = yat::platform::xaml::testing::layout_runs();
            std::int64_t turn = 0;
            for (auto _ : state) {
                const std::uint64_t before = win32::presented_frames(d.window());
                const std::uint64_t sent = win32::presented_bytes(d.window());
                change(d, list, turn++);
                d.pump();
                waited += wait_for_present(d, before);
                state.PauseTiming();
                d.advance(1000);  // at rest again, whatever the change still draws
                bytes += win32::presented_bytes(d.window()) - sent;
                frames += win32::presented_frames(d.window()) - before;
                state.ResumeTiming();
            }
            using benchmark::Counter;
            state.counters["waited_ms"] = Counter(static_cast<double>(waited), Counter::kAvgIterations);
            state.counters["bytes"] = Counter(static_cast<double>(bytes), Counter::kAvgIterations);
            state.counters["frames"] = Counter(static_cast<double>(frames), Counter::kAvgIterations);
            const yat::platform::xaml::testing::LayoutRuns now = yat::platform::xaml::testing::layout_runs();
            state.counters["measures"] =
                Counter(static_cast<double>(now.measures - laid_out.measures), Counter::kAvgIterations);
            state.counters["arranges"] =
                Counter(static_cast<double>(now.arranges - laid_out.arranges), Counter::kAvgIterations);
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
template <class Change>
void to_presented_pixels(benchmark::State& state, std::int64_t count, Change&& change) {
    to_presented_pixels(state, count, 96, [](ListWindow&) {}, std::forward<Change>(change));
}

// A wheel notch over the list, down and up in turn.
void BM_WheelNotchToPresentedPixels(benchmark::State& state) {
    to_presented_pixels(state, state.range(0), [](Driver& d, ListWindow& list, std::int64_t turn) {
        d.wheel(list.viewer, turn % 2 == 0 ? -120 : 120);
    });
}
BENCHMARK(BM_WheelNotchToPresentedPixels)->Arg(1000)->Unit(benchmark::kMillisecond);

// Another view's tasks in the list, as a click on a sidebar row shows them.
void view_switch_to_presented_pixels(benchmark::State& state, UINT dpi) {
    to_presented_pixels(state, 1000, dpi, [](ListWindow&) {}, [](Driver&, ListWindow& list, std::int64_t turn) {
        list.repeater.ItemsSource(tasks(1000, turn % 2 == 0 ? "B" : "A"));
    });
}
void BM_ViewSwitchToPresentedPixels(benchmark::State& state) { view_switch_to_presented_pixels(state, 96); }
BENCHMARK(BM_ViewSwitchToPresentedPixels)->Unit(benchmark::kMillisecond);
void BM_ViewSwitchToPresentedPixelsAt192Dpi(benchmark::State& state) { view_switch_to_presented_pixels(state, 192); }
BENCHMARK(BM_ViewSwitchToPresentedPixelsAt192Dpi)->Unit(benchmark::kMillisecond);

// A click on a button below the sidebar's views, its press and release come
// at once: the press's pressed look and the release's, each drawn where it changes.
void click_to_presented_pixels(benchmark::State& state, UINT dpi) {
    to_presented_pixels(
        state, 1000, dpi,
        [](ListWindow& list) {
            list.button = muxc::Button();
            list.button.Content(::xaml::box_value(u"New list"));
            list.button.Margin({16, 10, 16, 10});
            list.sidebar.Children().Append(list.button);
        },
        [](Driver& d, ListWindow& list, std::int64_t) { d.click(list.button); });
}
void BM_ClickToPresentedPixels(benchmark::State& state) { click_to_presented_pixels(state, 96); }
BENCHMARK(BM_ClickToPresentedPixels)->Unit(benchmark::kMillisecond);
void BM_ClickToPresentedPixelsAt192Dpi(benchmark::State& state) { click_to_presented_pixels(state, 192); }
BENCHMARK(BM_ClickToPresentedPixelsAt192Dpi)->Unit(benchmark::kMillisecond);

// A new task at the top of the list, as Return in the capture field adds it.
void BM_CreateToPresentedPixels(benchmark::State& state) {
    to_presented_pixels(state, 1000, [](Driver&, ListWindow& list, std::int64_t turn) {
        list.repeater.ItemsSource().InsertAt(
            0, ::xaml::box_value(::xaml::to_hstring("New task " + std::to_string(turn))));
    });
}
BENCHMARK(BM_CreateToPresentedPixels)->Unit(benchmark::kMillisecond);

// A task's title changed, as typing in its editor's title field changes its
// row: one text deep in the window, in a row whose size holds.
void BM_RowRetitledToPresentedPixels(benchmark::State& state) {
    to_presented_pixels(state, 1000, [](Driver&, ListWindow& list, std::int64_t turn) {
        auto row = list.repeater.TryGetElement(0).as<muxc::Grid>();
        row.Children().GetAt(1).as<muxc::TextBlock>().Text(::xaml::to_hstring("A task " + std::to_string(turn)));
    });
}
BENCHMARK(BM_RowRetitledToPresentedPixels)->Unit(benchmark::kMillisecond);

// What a new task's frame draws again beside the rows it moved, as the window
// layer is told it: the list's count, the capture field, the sidebar's two
// counts, the rows the selection left and came to, and the scroll bar's
// strips, noted before and after the frame's layout.
void BM_ScatteredChangesToPresentedPixels(benchmark::State& state) {
    struct Part {
        LONG x, y, w, h;
    };
    static constexpr Part kParts[] = {
        {268, 139, 62, 17}, {253, 201, 284, 38}, {204, 172, 24, 16}, {204, 332, 24, 16}, {240, 356, 370, 63},
        {240, 462, 370, 1},  {598, 296, 12, 504}, {598, 462, 12, 338}, {240, 418, 370, 44}, {598, 296, 12, 504},
        {240, 466, 370, 1},  {598, 466, 12, 334}, {598, 466, 12, 334}, {598, 296, 12, 504}, {240, 462, 370, 4},
        {240, 466, 370, 48}, {268, 139, 62, 17},  {253, 201, 284, 38}, {204, 172, 24, 16}, {204, 332, 24, 16},
        {240, 418, 370, 48}, {598, 296, 12, 504}, {240, 466, 370, 48}};
    to_presented_pixels(state, 1000, [](Driver& d, ListWindow&, std::int64_t) {
        for (const Part& p : kParts) win32::invalidate_picture(d.window(), RECT{p.x, p.y, p.x + p.w, p.y + p.h});
    });
}
BENCHMARK(BM_ScatteredChangesToPresentedPixels)->Unit(benchmark::kMillisecond);

// An item's editor as choosing the item builds it afresh: its title field and
// cards of sections, in a scroll viewer, in a column beside the list.
// A task's editor of the three sections, and of as many steps more below
// them as asked, in a scroll viewer.
mux::UIElement editor_for(const std::string& title, int more_steps = 0) {
    muxc::StackPanel column;
    column.Spacing(16);
    muxc::TextBox field;
    field.Text(::xaml::to_hstring(title));
    column.Children().Append(field);
    std::vector<std::string> sections{"Details", "Steps", "Tags"};
    for (int i = 0; i < more_steps; ++i) sections.push_back("Step " + std::to_string(i));
    for (const std::string& section : sections) {
        muxc::TextBlock heading;
        heading.Text(::xaml::to_hstring(section));
        column.Children().Append(heading);
        muxc::Border card;
        card.CornerRadius({6, 6, 6, 6});
        card.Padding({12, 12, 12, 12});
        card.Background(mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{255, 251, 251, 251}));
        muxc::StackPanel rows;
        for (int i = 0; i < 4; ++i) {
            muxc::TextBlock row;
            row.Text(::xaml::to_hstring(section + " row " + std::to_string(i)));
            rows.Children().Append(row);
        }
        muxc::Button add;
        add.Content(::xaml::box_value(u"Add"));
        rows.Children().Append(add);
        card.Child(rows);
        column.Children().Append(card);
    }
    muxc::ScrollViewer viewer;
    viewer.Padding({12, 12, 12, 12});
    viewer.Content(column);
    return viewer;
}

// The editor built afresh for the next task, as Return in the capture field
// selects the task it adds: a title of its own, the rest as the last one's.
void BM_EditorBuiltAgainToPresentedPixels(benchmark::State& state) {
    to_presented_pixels(
        state, 1000, 96,
        [](ListWindow& list) {
            list.window.ColumnDefinitions().Append(muxc::ColumnDefinition());
            muxc::Border host;
            muxc::Grid::SetColumn(host, 2);
            host.Child(editor_for("Task"));
            list.window.Children().Append(host);
        },
        [](Driver&, ListWindow& list, std::int64_t turn) {
            list.window.Children().GetAt(2).as<muxc::Border>().Child(editor_for("Task " + std::to_string(turn)));
        });
}
BENCHMARK(BM_EditorBuiltAgainToPresentedPixels)->Unit(benchmark::kMillisecond);

// A new task at the top of the list beside a task's editor of many steps:
// the rows below it move on the picture, whatever the editor's pane holds.
void BM_CreateBesideAnEditorToPresentedPixels(benchmark::State& state) {
    to_presented_pixels(
        state, 1000, 96,
        [&](ListWindow& list) {
            list.window.ColumnDefinitions().Append(muxc::ColumnDefinition());
            muxc::Border host;
            muxc::Grid::SetColumn(host, 2);
            host.Child(editor_for("Task", static_cast<int>(state.range(0))));
            list.window.Children().Append(host);
        },
        [](Driver&, ListWindow& list, std::int64_t turn) {
            list.repeater.ItemsSource().InsertAt(
                0, ::xaml::box_value(::xaml::to_hstring("New task " + std::to_string(turn))));
        });
}
BENCHMARK(BM_CreateBesideAnEditorToPresentedPixels)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
