// A frame's time of a window nobody touches: what an idle program spends, and
// what a test waiting on a window takes from it. Its frame timer rests, so this
// is the message loop's cost alone; BM_IdleSecond counts the wake-ups.
#include <benchmark/benchmark.h>

#include <string>

#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/controls.hpp"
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

// A column of `buttons` buttons in a style based on another, as an app styles
// its controls, laid out afresh at another width each round: most of what a
// measure and an arrange read is what neither style sets.
void BM_LayOutStyledButtons(benchmark::State& state) {
    yat::testing::on_fresh_thread([&] {
        {
            yat::platform::xaml::testing::Driver d(1000, 700);
            const auto setter = [](mux::Style& style, const mux::DependencyProperty& p, const ::xaml::IInspectable& v) {
                style.Setters().Append(mux::Setter(p, v));
            };
            const ::xaml::Windows::UI::Xaml::Interop::TypeName button_type{u"Button"};
            mux::Style base(button_type);
            setter(base, muxc::Control::FontSizeProperty(), ::xaml::box_value(14.0));
            setter(base, mux::FrameworkElement::MinHeightProperty(), ::xaml::box_value(32.0));
            setter(base, mux::FrameworkElement::MaxWidthProperty(), ::xaml::box_value(600.0));
            mux::Style accent(button_type);
            accent.BasedOn(base);
            setter(accent, mux::FrameworkElement::MinWidthProperty(), ::xaml::box_value(80.0));
            setter(accent, muxc::Control::IsTabStopProperty(), ::xaml::box_value(true));
            muxc::StackPanel column;
            for (int i = 0; i < state.range(0); ++i) {
                muxc::Button button;
                button.Style(accent);
                button.Content(::xaml::box_value(::xaml::to_hstring("Button " + std::to_string(i))));
                column.Children().Append(button);
            }
            d.root().Children().Append(column);
            d.advance(200);  // laid out and settled
            bool wide = false;
            for (auto _ : state) {
                wide = !wide;
                column.Width(wide ? 401 : 400);
                column.UpdateLayout();
            }
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
BENCHMARK(BM_LayOutStyledButtons)->Arg(200)->Unit(benchmark::kMicrosecond);

// A second of a settled window on the driver's clock, with a text box that has
// the focus (1) or not (0). The counter "wakes" is the frame ticks it ran: each
// is a wake-up of an idle program's thread.
void BM_IdleSecond(benchmark::State& state) {
    yat::testing::on_fresh_thread([&] {
        {
            yat::platform::xaml::testing::Driver d(400, 200);
            muxc::TextBox box;
            box.Width(200);
            d.root().Children().Append(box);
            d.advance(200);  // laid out
            if (state.range(0) == 1) d.click(box);
            d.advance(200);  // settled
            const std::uint64_t before = d.frame_ticks();
            for (auto _ : state) d.advance(1000);
            state.counters["wakes"] = benchmark::Counter(static_cast<double>(d.frame_ticks() - before),
                                                         benchmark::Counter::kAvgIterations);
        }
        yat::platform::xaml::testing::release_thread_objects();
    });
}
BENCHMARK(BM_IdleSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
