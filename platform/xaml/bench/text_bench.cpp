// Long texts: laying a line out costs its length (the per-character cost of a
// line of a million characters is that of a thousand), typing at the end of a
// text box of a million characters lays out only what the key changed, and so
// does typing in the middle of a note of as many characters, painting
// a long line costs what the box shows, a word step over a run of blanks
// costs one scan of it, and a note's text turned into UTF-8, as a text area
// reports it at each key, costs little more than its copy.
#include <benchmark/benchmark.h>

#include <string>

#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/gfx/text.hpp"
#include "yat/platform/gfx/text_boundaries.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

namespace gfx = yat::platform::gfx;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

std::string words(std::size_t characters) {
    std::string text;
    text.reserve(characters + 5);
    while (text.size() < characters) text += "word ";
    text.resize(characters);
    return text;
}

// A line laid out again and again, as a text is while it is edited or resized;
// the first layout, which takes its memory fresh from the system, is not counted.
void BM_LayOutLine(benchmark::State& state) {
    const std::string line = words(static_cast<std::size_t>(state.range(0)));
    benchmark::DoNotOptimize(gfx::TextLayout(line, {"Segoe UI", 14}).width());
    for (auto _ : state) {
        gfx::TextLayout laid(line, {"Segoe UI", 14});
        benchmark::DoNotOptimize(laid.width());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOutLine)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One key typed at the end of the box, then the frame that lays the window out:
// the UI thread's work for a keystroke, short of painting.
void BM_TypeAtTheEndOf(benchmark::State& state) {
    const std::u16string text = ::xaml::to_hstring(words(static_cast<std::size_t>(state.range(0)))).str();
    yat::testing::on_fresh_thread([&] {
        {
            yat::platform::xaml::testing::Driver d(800, 200);
            muxc::TextBox box;
            box.Width(600);
            box.Text(text);
            d.root().Children().Append(box);
            d.frame();
            box.Focus(::xaml::Microsoft::UI::Xaml::FocusState::Programmatic);
            box.Select(static_cast<std::int32_t>(text.size()), 0);
            for (auto _ : state) {
                d.type(u"x");
                d.frame();
            }
            if (box.Text().size() != text.size() + state.iterations()) state.SkipWithError("the keys typed nothing");
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
BENCHMARK(BM_TypeAtTheEndOf)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Lines of some fifty characters, a note's.
std::string note_lines(std::size_t characters) {
    std::string text;
    text.reserve(characters + 60);
    for (std::size_t line = 0; text.size() < characters; ++line)
        text += "line " + std::to_string(line) + " lorem ipsum dolor sit amet consectetur\n";
    text.resize(characters);
    return text;
}

// A key typed in the middle line of a note's box (many lines, wrapped) and
// Backspace after it, each followed by the frame that lays the window out and
// paints it: two keys' cost to the UI thread, which should not grow with the
// note. The line stays as long as it was, as typing along a line keeps it.
void BM_TypeInTheMiddleOfANote(benchmark::State& state) {
    const std::u16string text = ::xaml::to_hstring(note_lines(static_cast<std::size_t>(state.range(0)))).str();
    yat::testing::on_fresh_thread([&] {
        {
            yat::platform::xaml::testing::Driver d(800, 400);
            muxc::TextBox box;
            box.Width(600);
            box.Height(300);
            box.AcceptsReturn(true);
            box.TextWrapping(::xaml::Microsoft::UI::Xaml::TextWrapping::Wrap);
            box.Text(text);
            d.root().Children().Append(box);
            d.frame();
            box.Focus(::xaml::Microsoft::UI::Xaml::FocusState::Programmatic);
            std::size_t middle = text.size() / 2;
            while (middle > 0 && text[middle - 1] != u'\n') --middle;
            box.Select(static_cast<std::int32_t>(middle), 0);
            d.frame();
            for (auto _ : state) {
                d.type(u"x");
                d.frame();
                d.press(VK_BACK);
                d.frame();
            }
            if (box.Text().str() != text || box.SelectionStart() != static_cast<std::int32_t>(middle))
                state.SkipWithError("the keys did not type and take back a letter");
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
BENCHMARK(BM_TypeInTheMiddleOfANote)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The whole text of a note as a text area reports it after each key.
void BM_ANotesTextToUtf8(benchmark::State& state) {
    const std::u16string text = ::xaml::to_hstring(note_lines(static_cast<std::size_t>(state.range(0)))).str();
    for (auto _ : state) benchmark::DoNotOptimize(yat::platform::from_wide(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ANotesTextToUtf8)->Arg(250000)->Unit(benchmark::kMicrosecond);

// A long line painted into a box of a few hundred pixels: the glyphs the box
// shows, not the line's.
void BM_PaintLine(benchmark::State& state) {
    gfx::TextLayout laid(words(static_cast<std::size_t>(state.range(0))), {"Segoe UI", 14});
    gfx::Surface surface(600, 40);
    for (auto _ : state) {
        gfx::Painter p(surface);
        p.draw_text(laid, {0, 0}, gfx::Color::from_argb(0xFF000000));
    }
}
BENCHMARK(BM_PaintLine)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Ctrl+Right from a word over the blanks after it, and Ctrl+Backspace's step
// back over the blanks before the text's end.
void BM_NextWordOverBlanks(benchmark::State& state) {
    const std::u16string text = u"word" + std::u16string(static_cast<std::size_t>(state.range(0)), u' ') + u"word";
    for (auto _ : state) {
        if (gfx::next_word_start(text, 0) != text.size() - 4) state.SkipWithError("the step stopped short");
    }
}
BENCHMARK(BM_NextWordOverBlanks)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PreviousWordOverBlanks(benchmark::State& state) {
    const std::u16string text = u"word" + std::u16string(static_cast<std::size_t>(state.range(0)), u' ');
    for (auto _ : state) {
        if (gfx::previous_word_start(text, text.size()) != 0) state.SkipWithError("the step stopped short");
    }
}
BENCHMARK(BM_PreviousWordOverBlanks)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
