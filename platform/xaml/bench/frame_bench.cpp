// A frame of a window nobody touches: its cost is what an idle program spends
// sixty times a second, and what a test waiting on a window takes from it.
#include <benchmark/benchmark.h>

#include <string>

#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// A command bar over a scrolled list of `rows` bordered rows of text and a button.
void BM_IdleFrame(benchmark::State& state) {
    yat::testing::on_fresh_thread([&] {
        {
            yat::platform::xaml::testing::Driver d(1000, 700);
            muxc::Grid page;
            page.Width(1000);
            page.Height(700);
            page.RowDefinitions().Append(muxc::RowDefinition());
            page.RowDefinitions().Append(muxc::RowDefinition());
            page.RowDefinitions().GetAt(0).Height({1, mux::GridUnitType::Auto});
            muxc::CommandBar bar;
            for (const char16_t* label : {u"New", u"Open", u"Share"}) {
                muxc::AppBarButton button;
                button.Label(label);
                bar.PrimaryCommands().Append(button);
            }
            page.Children().Append(bar);
            muxc::ScrollViewer scroller;
            muxc::Grid::SetRow(scroller, 1);
            muxc::StackPanel rows;
            for (int i = 0; i < state.range(0); ++i) {
                muxc::Border row;
                row.Padding({8, 4, 8, 4});
                muxc::StackPanel line;
                line.Orientation(muxc::Orientation::Horizontal);
                muxc::TextBlock title;
                title.Text(::xaml::to_hstring("Row " + std::to_string(i)));
                muxc::Button done;
                done.Content(::xaml::box_value(u"Complete"));
                line.Children().Append(done);
                line.Children().Append(title);
                row.Child(line);
                rows.Children().Append(row);
            }
            scroller.Content(rows);
            page.Children().Append(scroller);
            d.root().Children().Append(page);
            d.advance(200);  // laid out and settled
            for (auto _ : state) d.frame();
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
BENCHMARK(BM_IdleFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
