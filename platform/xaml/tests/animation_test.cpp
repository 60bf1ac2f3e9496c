/*
 * Runs key-frame storyboards in a driver's window and checks the values a property takes, when
 * Completed comes and what remains after the end or a Stop. Most tests build an animation with the
 * helpers below, attach their callbacks, call Begin and then let the driver advance the time.
 * Elapsed times are read from GetTickCount64, so they hold only while that clock moves in step
 * with the driver. An end may be noticed up to one frame late, which is why the upper bounds allow
 * 16 ms.
 */
#include <cmath>

#include "capture_support.hpp"
#include "yat/platform/xaml/animation.hpp"
#include "yat/platform/xaml/geometry.hpp"

namespace xaml_tests {
namespace {

namespace anim = media::Animation;
using std::chrono::milliseconds;

// Builds an animation from (milliseconds, value) pairs joined by straight lines. Target and path
// are set on the animation itself, so the storyboard around it needs none. A single key at 0 ms,
// such as {{0, 7}}, makes the value show as soon as Begin is called.
anim::DoubleAnimationUsingKeyFrames doubles(const mux::DependencyObject& target, const char16_t* path,
                                            std::initializer_list<std::pair<int, double>> keys) {
    anim::DoubleAnimationUsingKeyFrames a;
    for (auto [ms, value] : keys) {
        anim::LinearDoubleKeyFrame f;
        f.KeyTime(anim::KeyTimeHelper::FromTimeSpan(milliseconds(ms)));
        f.Value(value);
        a.KeyFrames().Append(f);
    }
    anim::Storyboard::SetTarget(a, target);
    anim::Storyboard::SetTargetProperty(a, path);
    return a;
}
anim::Storyboard board_of(const anim::Timeline& child) {
    anim::Storyboard s;
    s.Children().Append(child);
    return s;
}

// Every value the property takes must be the key frames' line at the time it was written.
TEST(XamlStoryboard, LinearKeyFramesFollowTheirLineAndHoldTheEnd) {
    run([] {
        driver::Driver d(200, 100);
        auto r = rectangle(0xFFFF3366, 10, 10, 20, 20);
        d.root().Children().Append(r);
        d.frame();
        // Five keys over 300 ms, the fourth past the last (an overshoot).
        auto a = doubles(r, u"(Canvas.Left)", {{0, 0}, {75, 40}, {150, 20}, {225, 110}, {300, 100}});
        auto s = board_of(a);
        // Has to be the very tick at which Begin runs: the values are compared to within 1e-9, so
        // even one millisecond of difference would fail the test.
        ULONGLONG start = GetTickCount64();
        std::vector<std::pair<double, double>> seen;  // (ms since Begin, value)
        // Registered before Begin, so that the change from the local 10 to the first key's 0 is
        // recorded too.
        r.RegisterPropertyChangedCallback(muxc::Canvas::LeftProperty(), [&](auto&&, auto&&) {
            seen.emplace_back(static_cast<double>(GetTickCount64() - start), muxc::Canvas::GetLeft(r));
        });
        std::vector<ULONGLONG> completed;
        s.Completed([&](auto&&, auto&&) { completed.push_back(GetTickCount64() - start); });
        s.Begin();
        EXPECT_EQ(muxc::Canvas::GetLeft(r), 0.0) << "the first key shows at once";
        d.advance(400);
        const double keys[][2] = {{0, 0}, {75, 40}, {150, 20}, {225, 110}, {300, 100}};
        // Takes the first segment that ends at or after the given time. At 100 ms that is the one
        // from 75 to 150, a third of the way from 40 down to 20, which gives about 33.3.
        auto line = [&](double ms) {
            for (int i = 1; i < 5; ++i)
                if (ms <= keys[i][0])
                    return keys[i - 1][1] +
                           (keys[i][1] - keys[i - 1][1]) * (ms - keys[i - 1][0]) / (keys[i][0] - keys[i - 1][0]);
            return keys[4][1];
        };
        // 300 ms hold about 18 frames of 16 ms, so 15 leaves a little room.
        ASSERT_GE(seen.size(), 15u) << "a value a frame";
        double highest = 0;
        for (auto [ms, value] : seen) {
            // The last frame may fall after 300 ms, where the value must already be the end's.
            EXPECT_NEAR(value, line(std::min(ms, 300.0)), 1e-9) << "at " << ms << " ms";
            highest = std::max(highest, value);
        }
        // The line is above 100 only from about 217 ms to 300 ms, around the key of 110, so frames
        // in that stretch have to be seen.
        EXPECT_GT(highest, 100.0) << "keys past the target are not clamped";
        EXPECT_EQ(muxc::Canvas::GetLeft(r), 100.0);
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_GE(completed[0], 300u);
        EXPECT_LT(completed[0], 300u + 16u);
        EXPECT_EQ(s.GetCurrentState(), anim::ClockState::Filling);
        // The animated value is above the local one, which stays and shows again on Stop.
        EXPECT_EQ(unbox_value<double>(r.ReadLocalValue(muxc::Canvas::LeftProperty())), 10.0);
        Client c = capture(d);
        // The first pixel lies just inside the rectangle at its animated place, the second just
        // inside its local place, which must be empty now.
        EXPECT_EQ(c.at(101, 11), 0xFFFF3366u);
        EXPECT_EQ(c.at(11, 11), kBackdrop);
        s.Stop();
        EXPECT_EQ(muxc::Canvas::GetLeft(r), 10.0);
        EXPECT_EQ(s.GetCurrentState(), anim::ClockState::Stopped);
        EXPECT_EQ(completed.size(), 1u) << "Stop raises no Completed";
    });
}

// One key of 100 at 100 ms from a local 0: where each repetition leaves the value and when it completes.
TEST(XamlStoryboard, RepeatAndAutoReverseDecideTheEndAndItsTime) {
    // With a reverse, one repetition is the way there and back, 200 ms. So a count of 0.5 stops at
    // the top after 100 ms, 1 is back at 0 after 200 ms, and 1.5 ends at the top again after 300
    // ms.
    struct Case {
        double count;
        bool reverse;
        double end_value;
        ULONGLONG end_ms;
    } cases[] = {
        {1, false, 100, 100}, {3, false, 100, 300}, {1, true, 0, 200}, {0.5, true, 100, 100}, {1.5, true, 100, 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "count " << k.count << (k.reverse ? " reversed" : ""));
        run([&] {
            driver::Driver d(100, 100);
            muxc::Border b;
            // The only key is at 100 ms, so the line starts from the property's own value; an
            // unset Width is NaN and would give no number to start from.
            b.Width(0);
            d.root().Children().Append(b);
            auto a = doubles(b, u"Width", {{100, 100}});
            a.RepeatBehavior(anim::RepeatBehaviorHelper::FromCount(k.count));
            a.AutoReverse(k.reverse);
            auto s = board_of(a);
            ULONGLONG start = GetTickCount64();
            std::vector<ULONGLONG> completed;
            s.Completed([&](auto&&, auto&&) { completed.push_back(GetTickCount64() - start); });
            s.Begin();
            // Stops one millisecond short of the end to show that Completed does not come early;
            // the long advance after it would expose a second one.
            d.advance(k.end_ms - 1);
            EXPECT_TRUE(completed.empty());
            d.advance(1000);
            ASSERT_EQ(completed.size(), 1u);
            EXPECT_LT(completed[0], k.end_ms + 16);
            EXPECT_EQ(b.Width(), k.end_value);
            // ActualWidth comes from layout, so a frame has to pass before it is read.
            d.frame();
            EXPECT_EQ(b.ActualWidth(), k.end_value) << "the animated width is laid out";
        });
    }
}

TEST(XamlStoryboard, ForeverRunsUntilStoppedAndTheLatestStoryboardOwnsAProperty) {
    run([] {
        driver::Driver d(100, 100);
        muxc::Border b;
        d.root().Children().Append(b);
        auto a = doubles(b, u"Opacity", {{0, 0}, {100, 1}});
        a.RepeatBehavior(anim::RepeatBehaviorHelper::Forever());
        auto first = board_of(a);
        bool completed = false;
        first.Completed([&](auto&&, auto&&) { completed = true; });
        first.Begin();
        // A hundred rounds of 100 ms without an end.
        d.advance(10'000);
        EXPECT_FALSE(completed);
        EXPECT_EQ(first.GetCurrentState(), anim::ClockState::Active);
        // Begins while the first is still active on the same property; its one key at 0 ms takes
        // over at once.
        auto second = board_of(doubles(b, u"Opacity", {{0, 0.25}}));
        second.Begin();
        first.Stop();
        d.frame();
        EXPECT_EQ(b.Opacity(), 0.25) << "stopping an older storyboard leaves the newer one's value";
        // With both stopped, nothing is left above the property's default of 1; the first
        // storyboard's value does not come back.
        second.Stop();
        EXPECT_EQ(b.Opacity(), 1.0);
    });
}

TEST(XamlStoryboard, BeginTimeDiscreteFramesAndFillStopOfAnAnimation) {
    run([] {
        driver::Driver d(100, 100);
        muxc::Border b;
        b.Height(5);
        d.root().Children().Append(b);
        anim::DoubleAnimationUsingKeyFrames a;
        anim::DiscreteDoubleKeyFrame f;
        f.KeyTime(anim::KeyTimeHelper::FromTimeSpan(milliseconds(100)));
        f.Value(50);
        a.KeyFrames().Append(f);
        // Longer than the last key, so 50 is held from 100 to 200 ms of the animation. With the
        // storyboard's own delay of 200 ms, the jump falls at 300 ms and the end at 400 ms.
        a.Duration(mux::DurationHelper::FromTimeSpan(milliseconds(200)));
        a.FillBehavior(anim::FillBehavior::Stop);
        anim::Storyboard::SetTarget(a, b);
        anim::Storyboard::SetTargetProperty(a, u"Height");
        auto s = board_of(a);
        s.BeginTime(::xaml::Windows::Foundation::IReference<::xaml::Windows::Foundation::TimeSpan>(milliseconds(200)));
        ULONGLONG start = GetTickCount64();
        std::vector<std::pair<ULONGLONG, double>> seen;
        b.RegisterPropertyChangedCallback(mux::FrameworkElement::HeightProperty(),
                                          [&](auto&&, auto&&) { seen.emplace_back(GetTickCount64() - start, b.Height()); });
        s.Begin();
        d.advance(1000);
        // Until the key is reached the discrete frame leaves the height at 5, so neither the delay
        // nor the wait for the key raises a change.
        ASSERT_EQ(seen.size(), 2u) << "a discrete frame jumps once, and the end lets the local value show";
        EXPECT_GE(seen[0].first, 300u);
        EXPECT_LT(seen[0].first, 316u);
        EXPECT_EQ(seen[0].second, 50.0);
        EXPECT_GE(seen[1].first, 400u);
        EXPECT_EQ(seen[1].second, 5.0);
        EXPECT_EQ(s.GetCurrentState(), anim::ClockState::Filling) << "the storyboard itself holds its end";
    });
}

TEST(XamlStoryboard, ColoursMoveChannelByChannelAndPaint) {
    run([] {
        driver::Driver d(100, 100);
        auto r = rectangle(0xFF000000, 0, 0, 40, 40);
        d.root().Children().Append(r);
        auto brush = r.Fill().as<media::SolidColorBrush>();
        anim::ColorAnimationUsingKeyFrames a;
        anim::LinearColorKeyFrame f;
        f.KeyTime(anim::KeyTimeHelper::FromTimeSpan(milliseconds(100)));
        f.Value(argb(0xFFFF6603));
        a.KeyFrames().Append(f);
        anim::Storyboard::SetTarget(a, brush);
        anim::Storyboard::SetTargetProperty(a, u"Color");
        auto s = board_of(a);
        ULONGLONG start = GetTickCount64();
        std::vector<std::pair<double, ::xaml::Windows::UI::Color>> seen;
        brush.RegisterPropertyChangedCallback(media::SolidColorBrush::ColorProperty(), [&](auto&&, auto&&) {
            // Stored as a fraction of the 100 ms, which can exceed 1 in the last frame and is cut
            // to 1 below.
            seen.emplace_back(static_cast<double>(GetTickCount64() - start) / 100.0, brush.Color());
        });
        s.Begin();
        d.advance(200);
        ASSERT_GE(seen.size(), 5u);
        for (auto [f, c] : seen) {
            f = std::min(f, 1.0);
            // The colour starts from opaque black, so each channel is its target times the
            // fraction, rounded by itself; halfway that would be 128, 51 and 2. Alpha is 255 at
            // both ends and must not move.
            EXPECT_EQ(c.R, std::lround(255 * f));
            EXPECT_EQ(c.G, std::lround(0x66 * f));
            EXPECT_EQ(c.B, std::lround(3 * f));
            EXPECT_EQ(c.A, 0xFF);
        }
        EXPECT_EQ(capture(d).at(20, 20), 0xFFFF6603u);
    });
}

TEST(XamlStoryboard, PathsReachThroughObjectsAndBadTargetsThrowOnBegin) {
    run([] {
        driver::Driver d(100, 100);
        muxc::Border b;
        media::CompositeTransform t;
        b.RenderTransform(t);
        d.root().Children().Append(b);
        // The path goes from the border through its transform to a property of that object, so the
        // result is read from the transform and not from the border.
        auto s = board_of(doubles(b, u"(UIElement.RenderTransform).(CompositeTransform.TranslateX)", {{0, 7}}));
        s.Begin();
        EXPECT_EQ(t.TranslateX(), 7.0);

        // Gives the error code that Begin throws, or S_OK when it throws nothing, so a target
        // wrongly accepted shows up as a mismatch.
        auto failing = [&](anim::DoubleAnimationUsingKeyFrames a) {
            try {
                board_of(a).Begin();
            } catch (const hresult_error& e) {
                return e.code();
            }
            return S_OK;
        };
        muxc::TextBlock text;
        EXPECT_EQ(failing(doubles(b, u"Nothing", {{0, 1}})), E_INVALIDARG);
        EXPECT_EQ(failing(doubles(b, u"(Grid.Nope)", {{0, 1}})), E_INVALIDARG);
        EXPECT_EQ(failing(doubles(text, u"Text", {{0, 1}})), E_INVALIDARG) << "not a number";
        // The border has no Clip, so the path meets null on its way, and a Rect is not a number
        // either.
        EXPECT_EQ(failing(doubles(b, u"(UIElement.Clip).(RectangleGeometry.Rect)", {{0, 1}})), E_INVALIDARG);
        anim::DoubleAnimationUsingKeyFrames untargeted;
        anim::Storyboard::SetTargetProperty(untargeted, u"Width");
        EXPECT_EQ(failing(untargeted), E_INVALIDARG);
        // These two are refused by the helpers themselves, before there is an animation to begin.
        EXPECT_THROW(anim::RepeatBehaviorHelper::FromCount(-1), hresult_error);
        EXPECT_THROW(anim::KeyTimeHelper::FromTimeSpan(milliseconds(-1)), hresult_error);
        // The failed attempts must leave the value held by the first storyboard as it was.
        EXPECT_EQ(t.TranslateX(), 7.0);
    });
}

}  // namespace
}  // namespace xaml_tests
