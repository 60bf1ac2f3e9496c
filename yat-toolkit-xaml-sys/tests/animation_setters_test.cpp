// Animated setters: key frames from sampled curves, one storyboard per
// property, jumps with and without a delay, colours, and frame callbacks.
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "animation/color_animation.hpp"
#include "surfaces_support.hpp"
#include "yat/platform/xaml/brushes.hpp"
#include "yat/platform/xaml/geometry.hpp"

namespace animation_tests {
namespace {

using namespace surfaces_tests;
namespace anim = mux::Media::Animation;
using ::xaml::Windows::Foundation::TimeSpan;

// Delayed jumps wait on a hand-run list instead of the loop's timers.
struct DelayedJobs {
    std::vector<std::pair<std::uint32_t, std::function<void()>>> jobs;
    // The runner is global and captures this, so only one instance may live at a time and it must
    // not be moved. The destructor unsets the runner before the list goes away.
    DelayedJobs() {
        yat::xaml::set_animation_delay_runner(
            [this](std::uint32_t ms, std::function<void()> job) { jobs.emplace_back(ms, std::move(job)); });
    }
    ~DelayedJobs() { yat::xaml::set_animation_delay_runner(nullptr); }
    void run_all() {
        // The list is moved out first, which leaves jobs empty. A job that queues another delay
        // then adds to a fresh list, not to the one being walked, and waits for the next run_all.
        auto due = std::move(jobs);
        for (auto& [ms, job] : due) job();
    }
};

// Checks that the storyboard drives a single timeline and hands it back as the base type, for the
// caller to cast to the kind it expects.
anim::Timeline only_child(const anim::Storyboard& storyboard) {
    EXPECT_EQ(storyboard.Children().Size(), 1u);
    return storyboard.Children().GetAt(0);
}

// Reads the value written on the element itself, which a running animation does not alter. That is
// how the tests tell the start value from the final write.
double local_opacity(const mux::UIElement& element) {
    return ::xaml::unbox_value<double>(element.ReadLocalValue(mux::UIElement::OpacityProperty()));
}

TEST(AnimationSetters, SampledKeysBecomeLinearKeyFramesInTicks) {
    run([] {
        driver::Driver d(100, 100);
        void* box = yat_xaml_container_new();
        const double keys[] = {0, 0.25, 0.6, 1.1, 1};
        // A delay of 20 ms, a duration of 300 ms, no repeat, no reversal and five keys.
        const YatAnim a{20, 300, 0, 0, 5, keys};
        // Without an animation the value is written at once, which fixes the start at 0.2.
        yat_xaml_set_opacity(box, 0.2, nullptr);
        yat_xaml_set_opacity(box, 1.0, &a);
        anim::Storyboard storyboard = yat::xaml::running_storyboard(box, u"Opacity");
        ASSERT_TRUE(storyboard);
        // Ticks are 100 ns, so the 20 ms delay is 200000 of them and the 300 ms duration below
        // 3000000.
        EXPECT_EQ(storyboard.BeginTime().Value(), TimeSpan{200000});
        auto frames = only_child(storyboard).as<anim::DoubleAnimationUsingKeyFrames>();
        EXPECT_FALSE(frames.EnableDependentAnimation());
        EXPECT_EQ(frames.Duration().TimeSpan, TimeSpan{3000000});
        ASSERT_EQ(frames.KeyFrames().Size(), 5u);
        for (std::uint32_t i = 0; i < 5; ++i) {
            // Five keys leave four equal steps: 300 ms over 4 is 75 ms, or 750000 ticks.
            EXPECT_EQ(frames.KeyFrames().GetAt(i).KeyTime().TimeSpan, TimeSpan{750000 * i}) << i;
            // The fourth key, 1.1, gives 0.2 + 0.8 * 1.1 = 1.08, past the target of 1.0, and must
            // not be clamped.
            EXPECT_DOUBLE_EQ(frames.KeyFrames().GetAt(i).Value(), 0.2 + 0.8 * keys[i]) << "overshoot kept, key " << i;
        }
        EXPECT_EQ(local_opacity(yat::xaml::testing::element_of(box)), 0.2) << "the start shows during the delay";
        // The delay and the duration end at 320 ms, so 400 ms is past completion.
        d.advance(400);
        EXPECT_FALSE(yat::xaml::running_storyboard(box, u"Opacity")) << "completed and left the registry";
        EXPECT_EQ(local_opacity(yat::xaml::testing::element_of(box)), 1.0) << "the final value is a plain value";
        yat_xaml_destroy(box);
    });
}

TEST(AnimationSetters, WithoutUsableKeysTheValueJumpsAfterTheDelay) {
    const double keys[] = {0, 1};
    struct Case {
        const char* name;
        YatAnim anim;
    };
    // Each case spoils one condition of an animation: a single key gives no span, duration 0 no
    // time, and a null pointer no curve despite its count of 2.
    const Case cases[] = {
        {"one key", {0, 300, 0, 0, 1, keys}},
        {"duration 0", {0, 0, 0, 0, 2, keys}},
        {"null keys", {0, 300, 0, 0, 2, nullptr}},
    };
    run([&] {
        DelayedJobs delayed;
        for (const Case& c : cases) {
            void* box = yat_xaml_container_new();
            mux::UIElement element = yat::xaml::testing::element_of(box);
            yat_xaml_set_opacity(box, 0.5, nullptr);
            yat_xaml_set_opacity(box, 0.9, &c.anim);
            EXPECT_EQ(element.Opacity(), 0.9) << c.name << ": at once without a delay";
            YatAnim later = c.anim;
            later.delay_ms = 40;
            yat_xaml_set_opacity(box, 0.1, &later);
            EXPECT_EQ(element.Opacity(), 0.9) << c.name << ": the start shows until the delay ends";
            // A size of 1 in each round also shows that the jump without a delay queued nothing
            // and that the round before left nothing behind.
            ASSERT_EQ(delayed.jobs.size(), 1u) << c.name;
            EXPECT_EQ(delayed.jobs[0].first, 40u);
            EXPECT_FALSE(yat::xaml::running_storyboard(box, u"Opacity")) << c.name;
            delayed.run_all();
            EXPECT_EQ(element.Opacity(), 0.1) << c.name;
            yat_xaml_destroy(box);
        }
    });
}

TEST(AnimationSetters, ADelayedJumpNeverLandsOverANewerValue) {
    // Duration 0 and no keys make this a plain jump, which waits 40 ms in the hand-run list.
    const YatAnim delayed_jump{40, 0, 0, 0, 0, nullptr};
    const double keys[] = {0, 1};
    const YatAnim animated{0, 100, 0, 0, 2, keys};
    struct Case {
        const char* name;
        std::function<void(void*)> newer;
        double expected;
    };
    const Case cases[] = {
        {"direct write", [](void* box) { yat_xaml_set_opacity(box, 0.3, nullptr); }, 0.3},
        {"later animation", [&](void* box) { yat_xaml_set_opacity(box, 0.7, &animated); }, 0.7},
        {"later jump", [](void* box) {
             const YatAnim at_once{0, 0, 0, 0, 0, nullptr};
             yat_xaml_set_opacity(box, 0.6, &at_once);
         }, 0.6},
    };
    run([&] {
        driver::Driver d(100, 100);
        DelayedJobs delayed;
        for (const Case& c : cases) {
            void* box = yat_xaml_container_new();
            yat_xaml_set_opacity(box, 1.0, nullptr);
            // Queues the jump to 0.0, a value no case expects, so a jump that lands late cannot go
            // unnoticed.
            yat_xaml_set_opacity(box, 0.0, &delayed_jump);
            c.newer(box);
            // The outdated job does run here, after the newer write, and has to find out for
            // itself that it no longer applies.
            delayed.run_all();
            // 150 ms lets the 100 ms animation of the second case reach its end; the other two
            // cases already show their value.
            d.advance(150);
            EXPECT_EQ(yat::xaml::testing::element_of(box).Opacity(), c.expected) << c.name;
            yat_xaml_destroy(box);
        }
    });
}

TEST(AnimationSetters, OneStoryboardPerPropertyAndRepeats) {
    run([] {
        driver::Driver d(100, 100);
        void* box = yat_xaml_container_new();
        mux::UIElement element = yat::xaml::testing::element_of(box);
        const double keys[] = {0, 1};
        // UINT32_MAX is -1 seen as unsigned and stands for repeating without end.
        const YatAnim forever{0, 100, UINT32_MAX, 0, 2, keys};
        const YatAnim once{0, 100, 0, 0, 2, keys};
        yat_xaml_set_transform(box, 10, 0, 1, 1, 0, &once);
        yat_xaml_set_opacity(box, 0.0, nullptr);
        yat_xaml_set_opacity(box, 1.0, &forever);
        // Kept in a local so that its clock can still be checked after the registry has let go of
        // it.
        anim::Storyboard endless = yat::xaml::running_storyboard(box, u"Opacity");
        EXPECT_EQ(only_child(endless).RepeatBehavior().Type, anim::RepeatBehaviorType::Forever);
        d.advance(1000);
        EXPECT_TRUE(yat::xaml::running_storyboard(box, u"Opacity")) << "repeat -1 never completes";
        EXPECT_EQ(local_opacity(element), 0.0) << "nor writes the final value";

        // The transform started first ran once for 100 ms and is over by now. An endless one takes
        // its place, so that another property is moving when the opacity is stopped.
        yat_xaml_set_transform(box, 20, 0, 1, 1, 0, &forever);
        yat_xaml_set_opacity(box, 0.4, nullptr);
        EXPECT_FALSE(yat::xaml::running_storyboard(box, u"Opacity")) << "a direct write stops it";
        EXPECT_EQ(endless.GetCurrentState(), anim::ClockState::Stopped);
        EXPECT_EQ(element.Opacity(), 0.4);
        EXPECT_TRUE(yat::xaml::running_storyboard(box, u"TranslateX")) << "other properties keep moving";

        const YatAnim thrice{0, 100, 2, 0, 2, keys};
        yat_xaml_set_opacity(box, 1.0, &thrice);
        // The count of 2 is repeats after the first pass, so the storyboard plays 3.
        EXPECT_EQ(only_child(yat::xaml::running_storyboard(box, u"Opacity")).RepeatBehavior().Count, 3);
        // Three passes of 100 ms end at 300 ms. At 250 the last one is still playing, and another
        // 100 makes 350, past the end.
        d.advance(250);
        EXPECT_TRUE(yat::xaml::running_storyboard(box, u"Opacity")) << "repeat 2 plays three passes";
        d.advance(100);
        EXPECT_FALSE(yat::xaml::running_storyboard(box, u"Opacity"));
        EXPECT_EQ(local_opacity(element), 1.0);
        const YatAnim back_and_forth{0, 100, 2, 1, 2, keys};
        yat_xaml_set_opacity(box, 0.0, &back_and_forth);
        // With reversal one round covers the way there and back, so the same three passes are 3 /
        // 2 = 1.5 rounds.
        EXPECT_EQ(only_child(yat::xaml::running_storyboard(box, u"Opacity")).RepeatBehavior().Count, 1.5);
        // Direct writes stop the reversing opacity and the endless transform before the element is
        // destroyed.
        yat_xaml_set_opacity(box, 0.5, nullptr);
        yat_xaml_set_transform(box, 0, 0, 1, 1, 0, nullptr);
        yat_xaml_destroy(box);
    });
}

TEST(AnimationSetters, ColourKeysClampAndNaNGivesTheStart) {
    run([] {
        void* box = yat_xaml_container_new();
        mux::Media::SolidColorBrush brush(::xaml::Windows::UI::Color{255, 0, 0, 0});
        const double keys[] = {std::numeric_limits<double>::quiet_NaN(), -0.5, 0.5, 1.5, 1};
        const YatAnim a{0, 400, 0, 0, 5, keys};
        yat::xaml::animate_color(box, brush, {255, 0, 0, 255}, &a);
        auto frames = only_child(yat::xaml::running_storyboard(box, u"BgColor")).as<anim::ColorAnimationUsingKeyFrames>();
        // Blue runs from 0 to 255. NaN gives the start, 0; -0.5 would be negative and clamps to 0;
        // 0.5 gives 127.5, rounded to 128; 1.5 clamps to 255; and 1 is the target.
        const std::uint8_t blue[] = {0, 0, 128, 255, 255};
        ASSERT_EQ(frames.KeyFrames().Size(), 5u);
        for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(frames.KeyFrames().GetAt(i).Value().B, blue[i]) << i;
        // No time is advanced in this test, so the animation cannot end by itself and is stopped
        // by its property name.
        yat::xaml::stop_animation(box, "BgColor");
        EXPECT_FALSE(yat::xaml::running_storyboard(box, u"BgColor"));
        yat_xaml_destroy(box);
    });
}

TEST(AnimationSetters, GeometryAnimatesFromWhereItIsAndAnUnsetSizeStartsAtItsTarget) {
    run([] {
        driver::Driver d(100, 100);
        void* box = yat_xaml_container_new();
        auto canvas = element<muxc::Canvas>(box);
        // Only the left edge gets a value. The width stays unset, so that both ways of choosing a
        // start are covered.
        muxc::Canvas::SetLeft(canvas, 4);
        const double keys[] = {0, 0.5, 1};
        const YatAnim a{0, 100, 0, 0, 3, keys};
        yat_xaml_set_geometry_animated(box, 24, 10, 80, 30, &a);
        auto values = [&](const char16_t* path) {
            auto frames = only_child(yat::xaml::running_storyboard(box, path)).as<anim::DoubleAnimationUsingKeyFrames>();
            EXPECT_TRUE(frames.EnableDependentAnimation()) << "position and size run on the UI thread";
            std::vector<double> out;
            for (std::uint32_t i = 0; i < frames.KeyFrames().Size(); ++i) out.push_back(frames.KeyFrames().GetAt(i).Value());
            return out;
        };
        // The middle key gives 4 + 20 * 0.5 = 14. The width has no start of its own, so its three
        // keys all hold the target of 80.
        EXPECT_EQ(values(u"(Canvas.Left)"), (std::vector<double>{4, 14, 24}));
        EXPECT_EQ(values(u"Width"), (std::vector<double>{80, 80, 80}));
        d.advance(150);
        EXPECT_EQ(canvas.Width(), 80);
        EXPECT_EQ(muxc::Canvas::GetLeft(canvas), 24);

        // Sets all four parts moving again, so that the direct write after it has something to
        // stop.
        yat_xaml_set_geometry_animated(box, 0, 0, 10, 10, &a);
        yat_xaml_set_geometry(box, 1, 2, 3, 4);
        for (const char16_t* path : {u"(Canvas.Left)", u"(Canvas.Top)", u"Width", u"Height"})
            EXPECT_FALSE(yat::xaml::running_storyboard(box, path)) << "a direct geometry stops every part";
        EXPECT_EQ(muxc::Canvas::GetTop(canvas), 2);
        EXPECT_EQ(canvas.Height(), 4);
        yat_xaml_destroy(box);
    });
}

TEST(AnimationSetters, ATransformReplacesAnyOtherWithACentredComposite) {
    run([] {
        void* box = yat_xaml_container_new();
        mux::UIElement element = yat::xaml::testing::element_of(box);
        // Another kind of transform is in place first, to show that it is replaced and does not
        // make the setter fail.
        element.RenderTransform(mux::Media::TranslateTransform());
        yat_xaml_set_transform(box, 3, 4, 2, 0.5, 90, nullptr);
        auto composite = element.RenderTransform().try_as<mux::Media::CompositeTransform>();
        ASSERT_TRUE(composite);
        // The origin is relative to the element's size, so a half in both directions is its
        // centre, about which it scales and turns.
        EXPECT_EQ(element.RenderTransformOrigin(), (::xaml::Windows::Foundation::Point{0.5f, 0.5f}));
        EXPECT_EQ(composite.TranslateY(), 4);
        EXPECT_EQ(composite.ScaleY(), 0.5);
        EXPECT_EQ(composite.Rotation(), 90);
        // Values that amount to no transform still go into the existing object: the same composite
        // must be there afterwards, not null or a new one.
        yat_xaml_set_transform(box, 0, 0, 1, 1, 0, nullptr);
        EXPECT_EQ(element.RenderTransform(), composite) << "a composite is kept";
        yat_xaml_destroy(box);
    });
}

struct FrameSeen {
    std::uint64_t context;
    double seconds;
    // The system clock read inside the callback, to compare with the seconds it was given.
    ULONGLONG clock_ms;
};
// The callback receives only a context and a time, so what it saw goes into this global, which the
// test clears before use.
std::vector<FrameSeen> frames_seen;
void record_frame(std::uint64_t context, double seconds) { frames_seen.push_back({context, seconds, GetTickCount64()}); }

TEST(AnimationSetters, AFrameRequestIsAnsweredOnceAndACancelWithdrawsIt) {
    run([] {
        driver::Driver d(100, 100);
        frames_seen.clear();
        yat_xaml_request_frame(71, &record_frame);
        // Asks again for the same context before a frame has come; the two requests must merge
        // into one answer.
        yat_xaml_request_frame(71, &record_frame);
        yat_xaml_request_frame(72, &record_frame);
        yat_xaml_cancel_frame(72);
        // Nothing was requested for 73, so this cancel must have no effect on the others.
        yat_xaml_cancel_frame(73);
        d.frame();
        // The second frame shows that a request is used up by its answer and does not repeat.
        d.frame();
        ASSERT_EQ(frames_seen.size(), 1u) << "two requests, one callback; none after a cancel";
        EXPECT_EQ(frames_seen[0].context, 71u);
        // Milliseconds times 10000 are ticks, and 1e7 ticks are a second: 5000 ms is 50000000
        // ticks, or 5 seconds.
        EXPECT_DOUBLE_EQ(frames_seen[0].seconds, static_cast<double>(frames_seen[0].clock_ms) * 10'000 / 1e7)
            << "the frame's time, ticks of 100 ns in seconds";
    });
}

}  // namespace
}  // namespace animation_tests
