// The running-animation registry and the two animation starters.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "animation/color_animation.hpp"
#include "host/guard.hpp"
#include "yat/platform/xaml/animation.hpp"
#include "yat/platform/xaml/brushes.hpp"

namespace yat::xaml {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace anim = ::xaml::Microsoft::UI::Xaml::Media::Animation;
using ::xaml::Windows::Foundation::TimeSpan;
using Key = std::pair<void*, std::u16string>;

// `running` holds started storyboards; `generations` also covers delayed jumps, which have no
// storyboard. A key absent from `generations` has nothing left that may still land.
struct Registry {
    std::map<Key, anim::Storyboard> running;
    std::map<Key, std::uint64_t> generations;
    std::uint64_t last_generation = 0;
    AnimationDelayRunner delay_runner;
};

Registry& registry() {
    static Registry state;
    return state;
}

// The counter is shared by all keys and not reset when a key is erased, so a number held by an old
// callback does not match a later start. If a key's jump took 7 and was stopped, its next start
// takes 8 or more.
std::uint64_t take_generation(const Key& key) {
    std::uint64_t generation = ++registry().last_generation;
    registry().generations[key] = generation;
    return generation;
}

// A missing entry counts as replaced, which is why erasing the key is enough to void a pending
// callback.
bool still_latest(const Key& key, std::uint64_t generation) {
    auto found = registry().generations.find(key);
    return found != registry().generations.end() && found->second == generation;
}

// Carries a std::function through the plain `void*` of the delayed post.
struct DelayedJob {
    std::function<void()> job;
};

// Takes ownership first, so the job is freed whether it returns or throws; no exception leaves
// this callback.
void run_delayed_job(void* data) {
    std::unique_ptr<DelayedJob> job(static_cast<DelayedJob*>(data));
    try {
        job->job();
    } catch (...) {
        // A jump that fails to land leaves the start value, as a failed write would.
    }
}

void drop_delayed_job(void* data) { delete static_cast<DelayedJob*>(data); }

// An empty runner means the default post, so setting an empty one restores it. On that path the
// heap job passes to the post along with both ways to end it: run and free, or free alone.
void run_after(std::uint32_t delay_ms, std::function<void()> job) {
    if (registry().delay_runner) return registry().delay_runner(delay_ms, std::move(job));
    body::yat_xaml_post_delayed(delay_ms, &run_delayed_job, new DelayedJob{std::move(job)}, &drop_delayed_job);
}

// TimeSpan counts 100 ns ticks, 10,000 to a millisecond: 16.5 ms is 165,000.
TimeSpan ticks(double milliseconds) { return TimeSpan{static_cast<std::int64_t>(std::round(milliseconds * 10'000.0))}; }

// Two samples are the minimum because key_time divides by `sample_count - 1`.
bool has_key_frames(const YatAnim& a) { return a.duration_ms >= 1 && a.sample_count >= 2 && a.samples != nullptr; }

// Key i's time within one pass.
TimeSpan key_time(const YatAnim& a, std::int32_t i) {
    // With 300 ms and 4 samples the keys fall at 0, 100, 200 and 300 ms, so the last one lands on
    // the full duration.
    return ticks(static_cast<double>(i) * a.duration_ms / (a.sample_count - 1));
}

void time_timeline(const anim::Timeline& timeline, const YatAnim& a) {
    timeline.Duration(mux::DurationHelper::FromTimeSpan(ticks(a.duration_ms)));
    timeline.AutoReverse(a.autoreverses != 0);
    // The largest count means endless: such a storyboard does not complete, so it stays registered
    // until it is stopped or replaced.
    if (a.repeat_count == UINT32_MAX) {
        timeline.RepeatBehavior(anim::RepeatBehaviorHelper::Forever());
    } else {
        // `repeat_count` counts passes after the first. XAML counts forward and back as one
        // iteration when reversing, hence the half: a count of 2 is 3 passes, or 1.5 iterations,
        // ending at the target.
        double passes = static_cast<double>(a.repeat_count) + 1;
        timeline.RepeatBehavior(anim::RepeatBehaviorHelper::FromCount(a.autoreverses != 0 ? passes * 0.5 : passes));
    }
    // Holds the last value until the completion handler has written the plain one; otherwise the
    // property would fall back to its start value in between.
    timeline.FillBehavior(anim::FillBehavior::HoldEnd);
}

// Starts `timeline` on `target`'s `path` under `key`; `land` writes the final
// value once it completes while still the latest for its key.
void start_storyboard(const Key& key, const anim::Timeline& timeline, const mux::DependencyObject& target,
                      const char16_t* path, const YatAnim& a, std::function<void()> land) {
    anim::Storyboard storyboard;
    storyboard.BeginTime(ticks(a.delay_ms));
    storyboard.Children().Append(timeline);
    anim::Storyboard::SetTarget(timeline, target);
    anim::Storyboard::SetTargetProperty(timeline, ::xaml::hstring(path));
    const std::uint64_t generation = take_generation(key);
    // The handler finds its storyboard through the registry instead of capturing it, which would
    // make the storyboard keep itself alive.
    storyboard.Completed([key, generation, land = std::move(land)](const auto&, const auto&) {
        auto running = registry().running.find(key);
        if (running == registry().running.end() || !still_latest(key, generation)) return;
        registry().generations.erase(key);
        land();
        // The order matters: the plain value is written while the animation still holds the
        // property, then Stop releases the hold and reveals that same value. The copy keeps the
        // storyboard alive once its entry is gone.
        anim::Storyboard finished = running->second;
        registry().running.erase(running);
        finished.Stop();
    });
    // Registered before Begin, so the completion handler can find the entry.
    registry().running.insert_or_assign(key, storyboard);
    storyboard.Begin();
}

// No key frames: the target at once, or the start now and the target after the
// delay unless something newer has touched the property by then.
void jump(const Key& key, const YatAnim& a, const std::function<void()>& show_start, std::function<void()> land) {
    // Without a delay nothing stays pending, so no generation is taken.
    if (a.delay_ms < 1) return land();
    show_start();
    const std::uint64_t generation = take_generation(key);
    run_after(a.delay_ms, [key, generation, land = std::move(land)] {
        if (!still_latest(key, generation)) return;
        registry().generations.erase(key);
        land();
    });
}

// `progress` must lie in 0..1 for the result to fit a byte. From 200 to 100 at 0.25 gives 175;
// widening to double first keeps the falling difference negative.
std::uint8_t channel_at(std::uint8_t from, std::uint8_t to, double progress) {
    return static_cast<std::uint8_t>(std::round((static_cast<double>(to) - from) * progress + from));
}

}  // namespace

void set_animation_delay_runner(AnimationDelayRunner runner) { registry().delay_runner = std::move(runner); }

anim::Storyboard running_storyboard(void* handle, const char16_t* name) {
    auto found = registry().running.find(Key{handle, name});
    return found != registry().running.end() ? found->second : anim::Storyboard(nullptr);
}

// The generation goes first and regardless of a storyboard, because a delayed jump has an entry
// there and none in `running`.
void stop_animation(void* handle, const char16_t* name) {
    Key key{handle, name};
    registry().generations.erase(key);
    auto running = registry().running.find(key);
    if (running == registry().running.end()) return;
    running->second.Stop();
    registry().running.erase(running);
}

void stop_animation(void* handle, const char* name) {
    std::u16string wide;
    // Widens byte by byte, so an ASCII name gives the same key as its UTF-16 form.
    for (const char* c = name; *c != '\0'; ++c) wide += static_cast<char16_t>(*c);
    stop_animation(handle, wide.c_str());
}

void animate_double(void* handle, const mux::DependencyObject& target, const char16_t* path, double from, double to,
                    const YatAnim& a, bool dependent, std::function<void(double)> set) {
    stop_animation(handle, path);
    Key key{handle, path};
    // `show_start` runs inside jump and may capture by reference; the landing may run after this
    // function returns and so captures by value.
    if (!has_key_frames(a)) return jump(key, a, [&] { set(from); }, [set, to] { set(to); });
    anim::DoubleAnimationUsingKeyFrames frames;
    // XAML does not run an animation that needs the UI thread unless this is set.
    frames.EnableDependentAnimation(dependent);
    for (std::int32_t i = 0; i < a.sample_count; ++i) {
        anim::LinearDoubleKeyFrame frame;
        frame.KeyTime(anim::KeyTimeHelper::FromTimeSpan(key_time(a, i)));
        // Samples are not clamped, so an easing may overshoot: from 10 to 30, a sample of 1.1
        // gives 32.
        frame.Value(a.samples[i] * (to - from) + from);
        frames.KeyFrames().Append(frame);
    }
    time_timeline(frames, a);
    set(from);
    // The start value has just been written plainly, so it shows while the storyboard waits out
    // its delay.
    start_storyboard(key, frames, target, path, a, [set = std::move(set), to] { set(to); });
}

void animate_color(void* handle, const mux::Media::SolidColorBrush& brush, ::xaml::Windows::UI::Color to,
                   const YatAnim* anim_description) {
    // A registry key only; the storyboard itself animates the brush's `Color`.
    constexpr const char16_t* name = u"BgColor";
    stop_animation(handle, name);
    Key key{handle, name};
    const ::xaml::Windows::UI::Color from = brush.Color();
    auto land = [brush, to] { brush.Color(to); };
    if (anim_description == nullptr) return land();
    const YatAnim& a = *anim_description;
    if (!has_key_frames(a)) return jump(key, a, [&] { brush.Color(from); }, land);
    anim::ColorAnimationUsingKeyFrames frames;
    frames.EnableDependentAnimation(true);
    for (std::int32_t i = 0; i < a.sample_count; ++i) {
        // Colours never overshoot: a key outside 0..1, or not a number, is held at the nearer end.
        const double key_value = a.samples[i];
        const double progress = key_value > 0 ? (key_value > 1 ? 1.0 : key_value) : 0.0;
        anim::LinearColorKeyFrame frame;
        frame.KeyTime(anim::KeyTimeHelper::FromTimeSpan(key_time(a, i)));
        frame.Value({channel_at(from.A, to.A, progress), channel_at(from.R, to.R, progress),
                     channel_at(from.G, to.G, progress), channel_at(from.B, to.B, progress)});
        frames.KeyFrames().Append(frame);
    }
    time_timeline(frames, a);
    brush.Color(from);
    start_storyboard(key, frames, brush, u"Color", a, land);
}

}  // namespace yat::xaml
