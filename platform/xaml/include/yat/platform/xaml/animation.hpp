// Storyboards and key-frame animations. A begun storyboard is stepped by the
// frame ticks of the thread's islands (never by a posted message), from the
// clock's time since Begin, so a tick missed changes nothing but smoothness.
//
// An animated value sits above the local value: reading the property gives
// the animated value, ReadLocalValue still the local one, and Stop (or a
// FillBehavior of Stop at the end) lets the local value show again.
// Targets are named by property paths: "Opacity", "(Canvas.Left)",
// "(UIElement.RenderTransform).(CompositeTransform.TranslateX)"; a path that
// names nothing on the target makes Begin throw E_INVALIDARG.
// The trap: only a thread with an island ticking moves its storyboards.
#pragma once

#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Xaml {

enum class DurationType : std::int32_t { Automatic = 0, TimeSpan = 1, Forever = 2 };
struct Duration {
    Windows::Foundation::TimeSpan TimeSpan{};
    DurationType Type = DurationType::Automatic;
    friend bool operator==(const Duration&, const Duration&) = default;
};
struct DurationHelper {
    static Duration FromTimeSpan(Windows::Foundation::TimeSpan span) { return {span, DurationType::TimeSpan}; }
    static Duration Automatic() { return {}; }
    static Duration Forever() { return {{}, DurationType::Forever}; }
};

}  // namespace xaml::Microsoft::UI::Xaml

namespace xaml::Microsoft::UI::Xaml::Media::Animation {

enum class FillBehavior : std::int32_t { HoldEnd = 0, Stop = 1 };
enum class ClockState : std::int32_t { Active = 0, Filling = 1, Stopped = 2 };
enum class RepeatBehaviorType : std::int32_t { Count = 0, Duration = 1, Forever = 2 };
struct RepeatBehavior {
    double Count = 1;
    Windows::Foundation::TimeSpan Duration{};
    RepeatBehaviorType Type = RepeatBehaviorType::Count;
    friend bool operator==(const RepeatBehavior&, const RepeatBehavior&) = default;
};
struct RepeatBehaviorHelper {
    // A negative or not-a-number count throws E_INVALIDARG.
    static RepeatBehavior FromCount(double count);
    static RepeatBehavior FromDuration(Windows::Foundation::TimeSpan duration);
    static RepeatBehavior Forever() { return {0, {}, RepeatBehaviorType::Forever}; }
};
struct KeyTime {
    Windows::Foundation::TimeSpan TimeSpan{};
    friend bool operator==(const KeyTime&, const KeyTime&) = default;
};
struct KeyTimeHelper {
    static KeyTime FromTimeSpan(Windows::Foundation::TimeSpan span);  // negative: E_INVALIDARG
};

class Timeline : public DependencyObject {
    YAT_XAML_HANDLE(Timeline, DependencyObject)
    Xaml::Duration Duration() const;
    void Duration(const Xaml::Duration& value) const;
    Windows::Foundation::IReference<Windows::Foundation::TimeSpan> BeginTime() const;
    void BeginTime(const Windows::Foundation::IReference<Windows::Foundation::TimeSpan>& value) const;
    bool AutoReverse() const;
    void AutoReverse(bool value) const;
    Animation::RepeatBehavior RepeatBehavior() const;
    void RepeatBehavior(const Animation::RepeatBehavior& value) const;
    Animation::FillBehavior FillBehavior() const;
    void FillBehavior(Animation::FillBehavior value) const;
    using CompletedHandler = std::function<void(const IInspectable&, const IInspectable&)>;
    // Raised on a storyboard when it has run its whole course (never for one
    // that repeats for ever, nor after Stop).
    YAT_XAML_EVENT(CompletedHandler, Completed)
};

class Storyboard : public Timeline {
    YAT_XAML_HANDLE(Storyboard, Timeline)
    Storyboard();
    Windows::Foundation::Collections::IVector<Timeline> Children() const;
    // Starts (or starts again) from the beginning.
    void Begin() const;
    // Removes the animated values; no Completed.
    void Stop() const;
    ClockState GetCurrentState() const;
    static void SetTarget(const Timeline& timeline, const DependencyObject& target);
    static void SetTargetProperty(const Timeline& timeline, const hstring& path);
    static hstring GetTargetProperty(const Timeline& timeline);
};

class DoubleKeyFrame : public DependencyObject {
    YAT_XAML_HANDLE(DoubleKeyFrame, DependencyObject)
    Animation::KeyTime KeyTime() const;
    void KeyTime(const Animation::KeyTime& value) const;
    double Value() const;
    void Value(double value) const;
};
// Moves in a straight line from the previous frame's value.
class LinearDoubleKeyFrame : public DoubleKeyFrame {
    YAT_XAML_HANDLE(LinearDoubleKeyFrame, DoubleKeyFrame)
    LinearDoubleKeyFrame();
};
// Holds the previous value until its time, then jumps.
class DiscreteDoubleKeyFrame : public DoubleKeyFrame {
    YAT_XAML_HANDLE(DiscreteDoubleKeyFrame, DoubleKeyFrame)
    DiscreteDoubleKeyFrame();
};
class DoubleAnimationUsingKeyFrames : public Timeline {
    YAT_XAML_HANDLE(DoubleAnimationUsingKeyFrames, Timeline)
    DoubleAnimationUsingKeyFrames();
    Windows::Foundation::Collections::IVector<DoubleKeyFrame> KeyFrames() const;
    // Recorded only: every animation here runs on the UI thread.
    bool EnableDependentAnimation() const;
    void EnableDependentAnimation(bool value) const;
};

class ColorKeyFrame : public DependencyObject {
    YAT_XAML_HANDLE(ColorKeyFrame, DependencyObject)
    Animation::KeyTime KeyTime() const;
    void KeyTime(const Animation::KeyTime& value) const;
    Windows::UI::Color Value() const;
    void Value(const Windows::UI::Color& value) const;
};
class LinearColorKeyFrame : public ColorKeyFrame {
    YAT_XAML_HANDLE(LinearColorKeyFrame, ColorKeyFrame)
    LinearColorKeyFrame();
};
class DiscreteColorKeyFrame : public ColorKeyFrame {
    YAT_XAML_HANDLE(DiscreteColorKeyFrame, ColorKeyFrame)
    DiscreteColorKeyFrame();
};
// Channels move separately, each rounded to the nearest whole value.
class ColorAnimationUsingKeyFrames : public Timeline {
    YAT_XAML_HANDLE(ColorAnimationUsingKeyFrames, Timeline)
    ColorAnimationUsingKeyFrames();
    Windows::Foundation::Collections::IVector<ColorKeyFrame> KeyFrames() const;
    bool EnableDependentAnimation() const;
    void EnableDependentAnimation(bool value) const;
};

}  // namespace xaml::Microsoft::UI::Xaml::Media::Animation
