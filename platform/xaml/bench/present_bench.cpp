// What a key and a caret blink cost from the island to the display: the frame
// that shows them, the repaint of what they changed and the bytes handed over.
// Pictures go to no display but are made and counted as they would be for one
// (the window layer's present without a display), on the driver's clock.
#include <benchmark/benchmark.h>

#include <string>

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

// A focused box at rest, its caret at the end: a one-line field (length 0), or
// a note of `length` characters in a box of many lines that grows with its
// text inside a page scrolled to its end, as the planner's item editor shows one.
void settle_box(Driver& d, muxc::TextBox& box, std::int64_t length) {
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
    if (length > 0) {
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
void BM_KeyToPresentedPixels(benchmark::State& state, std::int64_t length) {
    yat::testing::on_fresh_thread([&] {
        {
            PresentedHeadless headless;
            Driver d(kWidth, kHeight);
            muxc::TextBox box;
            settle_box(d, box, length);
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
BENCHMARK_CAPTURE(BM_KeyToPresentedPixels, capture, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyToPresentedPixels, 100000, 100000)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
