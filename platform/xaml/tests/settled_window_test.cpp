// A settled window: it runs no frames while nothing changes, and wakes for
// everything that changes what it shows, also changes that are no property of
// an element (a list's items, a dictionary, what layout moved), or refuses them
// as the platform does. Judged by the picture a display would show, the layout,
// and the frames and timer wake-ups the island ran.
#include "capture_support.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/animation.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml_tests {
namespace {

using mux::Markup::XamlReader;
using ::xaml::Windows::Foundation::Collections::IVector;

// Long enough for any change's frames to pass: the island is at rest after it.
constexpr int kSettleMs = 200;

// An element moved by layout alone, in the pass after the one that showed the
// change that moves it (a handler of the first pass changed a size), is drawn
// at that pass's frame: a menu opened from a layout event is drawn that way.
TEST(XamlSettledWindow, AnElementMovedByLayoutAloneIsDrawnAtTheNextFrame) {
    // The marker starts at 40 + 20 = 60 from the left. Widening `grows` to 80 puts it at 100 in
    // the first pass, and the handler's wider spacer puts it at 80 + 60 = 140 in the next. No
    // property of the marker itself changes on the way.
    run([] {
        driver::Driver d(300, 100);
        muxc::StackPanel row;
        row.Orientation(muxc::Orientation::Horizontal);
        muxc::Border grows, spacer;
        grows.Width(40);
        grows.Height(20);
        grows.Background(paint(0xFFFF3366));
        spacer.Width(20);
        shapes::Rectangle marker;
        marker.Width(20);
        marker.Height(20);
        marker.Fill(paint(0xFF0044CC));
        row.Children().Append(grows);
        row.Children().Append(spacer);
        row.Children().Append(marker);
        grows.SizeChanged([&](auto&&, auto&&) {
            // The guard matters because the event also comes for the first layout at width 40.
            // Without it the spacer would be 60 wide before the window settles, and the later
            // change would need no second pass.
            if (grows.ActualWidth() == 80) spacer.Width(60);
        });
        d.root().Children().Append(row);
        d.advance(kSettleMs);
        ShownPicture shown{d};
        grows.Width(80);
        shown.frames(4);
        // Layout is asserted before any pixel is looked at, so a failure of the next check points
        // at the drawing and not at the position.
        ASSERT_EQ(slot_of(marker, d.root()), Slot(140, 0, 20, 20));
        // (150, 10) is the middle of the marker's new place, 140 to 160. Its old place, 60 to 80,
        // now lies under the widened `grows`.
        EXPECT_EQ(shown.picture.at(150, 10), 0xFF0044CCu) << "the marker where layout moved it";
        EXPECT_EQ(shown.stale_pixels(), 0u);
    });
}

// Each row changes a settled window in a way no element's property records.
TEST(XamlSettledWindow, ChangesThatAreNoPropertyOfAnElementAreShownAtTheNextFrames) {
    struct Case {
        const char* what;
        // Builds its own scene, lets it settle, makes one change and checks the picture. The order
        // matters: a change made before the settling would be drawn with the first frames and
        // prove nothing.
        std::function<void(driver::Driver&)> check;
    };
    // A square of the style's theme resource "Tint" at (10, 10).
    auto tinted_square = [](driver::Driver& d) {
        // The style is loaded from markup because its setter has to hold a reference to "Tint"
        // that is looked up again, not a brush fixed when the style is made.
        auto style = XamlReader::Load(
                         u"<Style xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" "
                         u"TargetType=\"Border\"><Setter Property=\"Background\" Value=\"{ThemeResource Tint}\"/>"
                         u"</Style>")
                         .as<mux::Style>();
        muxc::Border square;
        square.Width(40);
        square.Height(40);
        square.Style(style);
        // The square covers 10 to 50 both ways, so the cases read its colour at the centre, (30,
        // 30).
        muxc::Canvas::SetLeft(square, 10);
        muxc::Canvas::SetTop(square, 10);
        d.root().Children().Append(square);
        return square;
    };
    // Brushes are made before the window settles: making one sets its colour, a change of its own.
    auto resource = [](std::uint32_t colour) { return IInspectable(paint(colour)); };
    const Case cases[] = {
        {"an item appended to a repeater's source",
         [](driver::Driver& d) {
             muxc::ItemsRepeater repeater;
             IVector<IInspectable> items = ::xaml::single_threaded_vector<IInspectable>({box_value(u"one")});
             repeater.ItemsSource(items);
             d.root().Children().Append(repeater);
             d.advance(kSettleMs);
             ShownPicture shown{d};
             // Measured while the source holds one item, so it is the height of one row; the
             // repeater must be exactly twice that once the second item is laid out.
             const double one_row = repeater.ActualHeight();
             items.Append(box_value(u"two"));
             shown.frames(3);
             EXPECT_TRUE(repeater.TryGetElement(1)) << "the new item realised";
             EXPECT_EQ(repeater.ActualHeight(), 2 * one_row);
             EXPECT_EQ(shown.stale_pixels(), 0u);
         }},
        {"a password box's mask",
         [](driver::Driver& d) {
             // `made` is the reference: it has the new mask before the window settles, while
             // `changed` gets it afterwards. Neither box is given a width, so each takes that of
             // its masked text, and equal passwords with equal masks must come out equally wide.
             muxc::PasswordBox changed, made;
             changed.Password(u"hunter2");
             made.Password(u"hunter2");
             made.PasswordChar(u"*");
             muxc::Canvas::SetTop(made, 50);
             d.root().Children().Append(changed);
             d.root().Children().Append(made);
             d.advance(kSettleMs);
             ShownPicture shown{d};
             // If the two masks were equally wide at first, the equality checked after the change
             // would hold even if nothing had been laid out again.
             ASSERT_GT(changed.ActualWidth(), made.ActualWidth()) << "a wider mask to begin with";
             changed.PasswordChar(u"*");
             shown.frames(3);
             EXPECT_EQ(changed.ActualWidth(), made.ActualWidth()) << "the width of a box made with that mask";
             EXPECT_EQ(shown.stale_pixels(), 0u);
         }},
        {"a resource a style takes, replaced in the application's dictionary",
         [&](driver::Driver& d) {
             mux::Application::Current().Resources().Insert(box_value(u"Tint"), resource(0xFFFF3366));
             IInspectable blue = resource(0xFF0044CC);
             tinted_square(d);
             d.advance(kSettleMs);
             ShownPicture shown{d};
             ASSERT_EQ(shown.picture.at(30, 30), 0xFFFF3366u);
             // The key is already there, so this replaces the brush under it. Nothing is set on
             // the square or its style; only the lookup of "Tint" now gives another answer.
             mux::Application::Current().Resources().Insert(box_value(u"Tint"), blue);
             shown.frames(2);
             EXPECT_EQ(shown.picture.at(30, 30), 0xFF0044CCu);
         }},
        {"a merged dictionary appended with the resource",
         [&](driver::Driver& d) {
             mux::ResourceDictionary first;
             first.Insert(box_value(u"Tint"), resource(0xFFFF3366));
             mux::Application::Current().Resources().MergedDictionaries().Append(first);
             // Filled here but appended only after the settling, so that the append is the single
             // change the window has to notice.
             mux::ResourceDictionary later;
             later.Insert(box_value(u"Tint"), resource(0xFF00AA00));
             tinted_square(d);
             d.advance(kSettleMs);
             ShownPicture shown{d};
             ASSERT_EQ(shown.picture.at(30, 30), 0xFFFF3366u);
             mux::Application::Current().Resources().MergedDictionaries().Append(later);
             shown.frames(2);
             EXPECT_EQ(shown.picture.at(30, 30), 0xFF00AA00u) << "the last merged dictionary first";
         }},
        {"an element's own resource removed",
         [&](driver::Driver& d) {
             mux::Application::Current().Resources().Insert(box_value(u"Tint"), resource(0xFFFF3366));
             // "Tint" is now in two places. The root's dictionary is nearer to the square than the
             // application's, so blue wins until the entry is removed and the lookup goes on to
             // the application's red.
             d.root().Resources().Insert(box_value(u"Tint"), resource(0xFF0044CC));
             tinted_square(d);
             d.advance(kSettleMs);
             ShownPicture shown{d};
             ASSERT_EQ(shown.picture.at(30, 30), 0xFF0044CCu);
             d.root().Resources().Remove(box_value(u"Tint"));
             shown.frames(2);
             EXPECT_EQ(shown.picture.at(30, 30), 0xFFFF3366u) << "the application's again";
         }},
    };
    for (const Case& c : cases)
        run([&] {
            SCOPED_TRACE(c.what);
            // Made before the driver, and anew for each case: the cases write "Tint" into the
            // current application's resources, and a value left by one would change what the next
            // one starts from.
            mux::Application app;
            driver::Driver d(300, 120);
            c.check(d);
        });
}

// The platform refuses these once the window shows: a style in use is sealed,
// and the application's theme is chosen before its first window.
TEST(XamlSettledWindow, AnAppliedStyleAndTheApplicationsThemeRefuseChanges) {
    run([] {
        mux::Application app;
        mux::Style base(::xaml::Windows::UI::Xaml::Interop::TypeName{u"Border"});
        base.Setters().Append(mux::Setter(muxc::Border::BackgroundProperty(), paint(0xFFFF3366)));
        mux::Style style(::xaml::Windows::UI::Xaml::Interop::TypeName{u"Border"});
        // The setter is kept in a variable because the test writes to it twice after it joins the
        // style: once before the style is used, which works, and once after, which must be
        // refused.
        mux::Setter width(mux::FrameworkElement::WidthProperty(), box_value(40.0));
        style.Setters().Append(width);
        style.BasedOn(base);
        width.Value(box_value(50.0));  // not in use yet: it changes
        EXPECT_FALSE(style.IsSealed());
        driver::Driver d(200, 100);
        muxc::Border square;
        square.Height(40);
        square.Style(style);
        d.root().Children().Append(square);
        d.advance(kSettleMs);
        EXPECT_TRUE(style.IsSealed());
        EXPECT_TRUE(base.IsSealed()) << "with what it is based on";
        // Each entry is one change tried alone. They reach the sealed style directly, through a
        // setter it holds, and through its base, since a change let in by one of these ways would
        // alter the square just the same.
        const std::pair<const char*, std::function<void()>> refused[] = {
            {"a setter added", [&] { style.Setters().Append(mux::Setter(muxc::Border::PaddingProperty(), nullptr)); }},
            {"a setter removed", [&] { style.Setters().RemoveAt(0); }},
            {"a setter's value", [&] { width.Value(box_value(80.0)); }},
            {"a setter's property", [&] { width.Property(mux::FrameworkElement::HeightProperty()); }},
            {"the style it is based on", [&] { style.BasedOn(nullptr); }},
            {"the base's setters", [&] { base.Setters().Clear(); }},
            {"the application's theme", [&] { app.RequestedTheme(mux::ApplicationTheme::Dark); }},
        };
        for (const auto& [what, change] : refused) {
            try {
                change();
                // Reached only when the change did not throw. It records the failure without
                // ending the test, so the remaining entries are still tried.
                ADD_FAILURE() << what << " changed";
            } catch (const hresult_error& e) {
                EXPECT_EQ(e.code(), ::xaml::E_ILLEGAL_METHOD_CALL) << what;
            }
        }
        // Gives a change that threw but was partly made the time to show up in the checks below.
        d.advance(kSettleMs);
        // 50 is the value written before the style was applied. 40 would mean that early write was
        // lost, 80 that the refused one got through.
        EXPECT_EQ(square.ActualWidth(), 50);
        // The one setter is the width; the background belongs to the base and is not counted here.
        EXPECT_EQ(style.Setters().Size(), 1u);
        EXPECT_EQ(square.ActualTheme(), mux::ElementTheme::Light);
        EXPECT_EQ(app.RequestedTheme(), mux::ApplicationTheme::Light);
    });
}

// The frame timer rests with the window: none at all without a caret, and only
// the caret's blinks with one, which still show.
TEST(XamlSettledWindow, ASettledWindowRunsNoFramesAndAFocusedTextBoxOnlyItsCaretsBlinks) {
    run([] {
        driver::Driver d(300, 100);
        muxc::TextBox box;
        box.Width(200);
        d.root().Children().Append(box);
        d.advance(kSettleMs);
        // The counters run on from the window's start, so each check compares two readings and not
        // the totals.
        std::uint64_t ticks = d.frame_ticks(), wakeups = d.timer_wakeups();
        d.advance(3000);
        EXPECT_EQ(d.frame_ticks() - ticks, 0u) << "frames of a window with nothing to do";
        EXPECT_EQ(d.timer_wakeups() - wakeups, 0u) << "timers of a window with nothing to do";

        d.click(box);
        // The click and the focus change cause frames of their own; they have to pass before the
        // counters are read again.
        d.advance(kSettleMs);
        ticks = d.frame_ticks();
        wakeups = d.timer_wakeups();
        const std::uint64_t drawn = d.frames_drawn();
        d.advance(3000);
        // Whole blinks that fit in the span. With a blink time of 530 ms, 3000 / 530 gives 5.
        const std::uint64_t blinks = 3000 / GetCaretBlinkTime();
        // One more is allowed because the span can start just before a blink: at 530 ms apart,
        // 3000 ms hold 5 or 6 of them, depending on where the first one falls.
        EXPECT_LE(d.frame_ticks() - ticks, blinks + 1) << "frames with only the caret to blink";
        EXPECT_LE(d.timer_wakeups() - wakeups, blinks + 1) << "wake-ups with only the caret to blink";
        // The lower bound goes with the two upper ones: a window that stopped blinking altogether
        // would pass those, but not this.
        EXPECT_GE(d.frames_drawn() - drawn, blinks) << "each blink drawn";

        box.Width(120);
        // A single frame and no settling time, so a wake-up that waited for the caret's next blink
        // would fail the check.
        d.frame();
        EXPECT_EQ(box.ActualWidth(), 120) << "a change wakes it at once";
    });
}

// What stays on show in a settled window and needs no timer: the window wakes
// for none while it lasts (no frame, no other timer), and it still shows.
TEST(XamlSettledWindow, WhatAWindowShowsAtRestWakesItForNoTimer) {
    struct Case {
        const char* what;
        std::function<void(driver::Driver&, HWND other)> show;  // `other`: a window of the thread, inactive
        // Asked before and after the long wait. Without the first answer zero wake-ups could mean
        // that nothing was on show, and without the second that it had gone away.
        std::function<bool(driver::Driver&)> still_shown;
    };
    auto tip_open = [](driver::Driver& d) {
        return !media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).empty();
    };
    const Case cases[] = {
        {"a tool tip",
         [](driver::Driver& d, HWND) {
             muxc::Button b;
             b.Content(box_value(u"B"));
             b.Width(60);
             b.Height(32);
             muxc::ToolTipService::SetToolTip(b, box_value(u"Save the file"));
             d.root().Children().Append(b);
             d.frame();
             // The middle of the 60 by 32 button, which stands at the root's top left.
             d.move_to(30, 16);
             d.advance(GetDoubleClickTime() + 20);
         },
         tip_open},
        {"a focused text box in a window another window took the activation from",
         [](driver::Driver& d, HWND other) {
             muxc::TextBox box;
             box.Width(200);
             d.root().Children().Append(box);
             d.frame();
             d.click(box);
             d.frame();
             SetForegroundWindow(other);
         },
         [](driver::Driver& d) {
             // The box keeps the island's focus, with nothing to blink.
             return mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()) ==
                    IInspectable(d.root().Children().GetAt(0));
         }},
    };
    for (const Case& c : cases)
        run([&] {
            SCOPED_TRACE(c.what);
            OtherWindow other;  // made first: the test's window takes the activation from it
            driver::Driver d(300, 100);
            c.show(d, other.window());
            d.advance(kSettleMs);
            ASSERT_TRUE(c.still_shown(d));
            // Read only after the state is reached and settled, so the timers that opened the tip
            // or blinked the caret before the activation moved are not counted.
            const std::uint64_t ticks = d.frame_ticks(), wakeups = d.timer_wakeups();
            d.advance(3000);
            EXPECT_EQ(d.frame_ticks() - ticks, 0u) << "frames at rest";
            EXPECT_EQ(d.timer_wakeups() - wakeups, 0u) << "timer wake-ups at rest";
            EXPECT_TRUE(c.still_shown(d));
        });
}

// Whatever brings a change to a resting window, the change shows within frames.
TEST(XamlSettledWindow, ChangesFromTimersQueuesInputAndAnimationsWakeARestingWindow) {
    namespace anim = media::Animation;
    namespace dispatching = ::xaml::Microsoft::UI::Dispatching;
    struct Case {
        const char* what;
        std::function<void(driver::Driver&, muxc::Border&)> bring;  // makes the square 80 wide, somehow
    };
    const Case cases[] = {
        {"a dispatcher timer's tick",
         [](driver::Driver& d, muxc::Border& square) {
             mux::DispatcherTimer timer;
             timer.Interval(std::chrono::milliseconds(300));
             timer.Tick([=](auto&&, auto&&) {
                 square.Width(80);
                 // Stops after the first tick, as a running timer would go on waking the window.
                 timer.Stop();
             });
             timer.Start();
             d.advance(300);
         }},
        {"work posted to the dispatcher queue from another thread",
         [](driver::Driver& d, muxc::Border& square) {
             // The queue is taken on this thread, the window's own, before the other one starts,
             // because a controller belongs to the thread that creates it.
             auto queue = dispatching::DispatcherQueueController::CreateOnCurrentThread().DispatcherQueue();
             // The other thread only enqueues; the width is set when `pump` runs the work here.
             // Joining first makes sure the work is queued by then, and that `queue`, captured by
             // reference, outlives its use.
             std::thread([&] { queue.TryEnqueue([=] { square.Width(80); }); }).join();
             d.pump();
         }},
        {"a pointer's press",
         [](driver::Driver& d, muxc::Border& square) {
             square.PointerPressed([=](auto&&, auto&&) { square.Width(80); });
             d.press_at(20, 20);
             d.release_at(20, 20);
         }},
        {"a storyboard",
         [](driver::Driver& d, muxc::Border& square) {
             anim::DoubleAnimationUsingKeyFrames a;
             // Two linear key frames, 40 at 0 ms and 80 at 200 ms, so the width is 60 halfway. The
             // advance below covers the full 200 ms, and the end value is held afterwards.
             for (auto [ms, value] : {std::pair{0, 40.0}, std::pair{200, 80.0}}) {
                 anim::LinearDoubleKeyFrame f;
                 f.KeyTime(anim::KeyTimeHelper::FromTimeSpan(std::chrono::milliseconds(ms)));
                 f.Value(value);
                 a.KeyFrames().Append(f);
             }
             anim::Storyboard::SetTarget(a, square);
             anim::Storyboard::SetTargetProperty(a, u"Width");
             anim::Storyboard s;
             s.Children().Append(a);
             s.Begin();
             d.advance(200);
         }},
        {"a Rendering handler",
         [](driver::Driver& d, muxc::Border& square) {
             int frames = 0;
             auto token = media::CompositionTarget::Rendering([&](auto&&, auto&&) {
                 if (++frames == 5) square.Width(80);
             });
             // Five frames of 16 ms, just enough for the counter to reach 5; a window that gave
             // the handler fewer frames would leave the square at 40.
             d.advance(5 * 16);
             // The handler holds `frames` by reference, so it has to be removed before this
             // function returns and the counter is gone.
             media::CompositionTarget::Rendering(token);
         }},
    };
    for (const Case& c : cases)
        run([&] {
            SCOPED_TRACE(c.what);
            driver::Driver d(300, 100);
            muxc::Border square;
            square.Width(40);
            square.Height(40);
            square.Background(paint(0xFFFF3366));
            d.root().Children().Append(square);
            d.advance(kSettleMs);
            // A second settling time is measured, not assumed: if frames still ran by themselves,
            // the change could show without having woken the window.
            const std::uint64_t ticks = d.frame_ticks();
            d.advance(kSettleMs);
            ASSERT_EQ(d.frame_ticks(), ticks) << "the window rests before the change";
            ShownPicture shown{d};
            c.bring(d, square);
            shown.frames(2);
            EXPECT_EQ(square.ActualWidth(), 80);
            // x = 70 lies outside the square at its first width of 40 and inside it at 80, so the
            // colour there proves that the wider square was drawn.
            EXPECT_EQ(shown.picture.at(70, 20), 0xFFFF3366u);
            EXPECT_EQ(shown.stale_pixels(), 0u);
        });
}

}  // namespace
}  // namespace xaml_tests
