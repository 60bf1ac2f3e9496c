// Long texts: laying a line out costs its length (the per-character cost of a
// line of a million characters is that of ten thousand), and typing at the end
// of a text box of a hundred thousand characters costs one layout of it.
#include <benchmark/benchmark.h>

#include <string>

#include "yat/platform/gfx/text.hpp"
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

void BM_LayOutLine(benchmark::State& state) {
    const std::string line = words(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        gfx::TextLayout laid(line, {"Segoe UI", 14});
        benchmark::DoNotOptimize(laid.width());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOutLine)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_TypeAtTheEndOf)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
