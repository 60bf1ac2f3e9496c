// Pointer gestures: what each gesture kind attaches to an element, how its
// handlers recognise the gesture from the platform's pointer, tap, holding
// and manipulation events, and the pointer trace text.
//
// Kinds 1, 9 and 10, and the pair 0/8, attach once per element (their flags
// live in the element's record); kinds 2 to 7 attach a further set on every
// call. Every report goes through the request's callback with its context, on
// the UI thread, inside the event that caused it. Handlers never mark tap
// events handled, so the surrounding controls still see them.
#include <cmath>

#include <fmt/format.h>

#include "common/delayed_call.hpp"
#include "common/element_services.hpp"
#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "input/gesture_records.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/drag_box.hpp"
#include "yat/platform/xaml/holding.hpp"
#include "yat/platform/xaml/manipulation.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/pointer_capture.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace {

namespace mui = ::xaml::Microsoft::UI::Input;
namespace muxi = ::xaml::Microsoft::UI::Xaml::Input;
using VirtualKeyModifiers = ::xaml::Windows::System::VirtualKeyModifiers;

// Gesture kinds, as the backend numbers them.
enum GestureKind : std::int32_t {
    kTap = 0,
    kLongPress = 1,
    kPan = 2,
    kHover = 3,
    kPinch = 4,
    kScrollWheel = 5,
    kHorizontalWheel = 6,
    kRotate = 7,
    kDoubleTap = 8,
    kPress = 9,
    kPointerTrace = 10,
};

// Events the callback receives.
enum GestureEvent : std::int32_t {
    // Events carry a position and two further values. Those two are 0 unless the event has
    // something to say with them, such as a translation, a scale or an angle.
    kTapped = 0,
    kPanBegan = 1,
    kPanChanged = 2,
    kPanEnded = 3,
    kLongPressed = 4,
    kPinchBegan = 5,
    kPinchChanged = 6,
    kPinchEnded = 7,
    kScrolled = 8,
    kHoverBegan = 10,
    kHoverMoved = 11,
    kHoverEnded = 12,
    kRotateBegan = 13,
    kRotateChanged = 14,
    kRotateEnded = 15,
    kDoubleTapped = 16,
    kPressBegan = 17,
    kPressEnded = 18,
    // Carries the speed in units per second and is sent just before kPanEnded.
    kPanVelocity = 19,
};

// The platform raises Holding for touch and pen but not for the mouse, whose long press is
// therefore timed here, in milliseconds.
constexpr std::uint32_t kMouseLongPressMs = 500;
// Pi / 180: the platform gives rotation in degrees, the callback gets radians.
constexpr double kRadiansPerDegree = 0.017453292519943295;

using GestureFn = YatXamlGestureFn;
using TraceFn = YatXamlTraceFn;

// One handler serves all traced elements; the context passed to it tells them apart.
TraceFn trace_handler = nullptr;

// Keyed by handle. An entry must go when its handle is destroyed, or a new handle at the same
// address would inherit the old flags and get no handlers.
std::map<void*, std::shared_ptr<YatGestures>>& gesture_map() {
    static std::map<void*, std::shared_ptr<YatGestures>> map;
    return map;
}

mux::UIElement gesture_sender(const ::xaml::IInspectable& sender) { return sender.as<mux::UIElement>(); }

// Tests a single bit, so Ctrl with Shift counts as either of them.
bool has_modifier(const muxi::PointerRoutedEventArgs& args, VirtualKeyModifiers modifier) {
    return (static_cast<std::uint32_t>(args.KeyModifiers()) & static_cast<std::uint32_t>(modifier)) != 0;
}

// Contact of touch and pen comes as their left button.
bool is_primary_press(const mui::PointerPoint& point) { return point.Properties().IsLeftButtonPressed; }

bool has_context_flyout(const mux::UIElement& element) { return static_cast<bool>(element.ContextFlyout()); }

// Mode System means "the platform's own"; a gesture's bits replace it, else add to what is there.
void add_manipulation_bits(const mux::UIElement& element, muxi::ManipulationModes bits) {
    // Adding pinch to an element in System mode leaves Scale alone; adding pan after that gives
    // Scale, TranslateX and TranslateY together.
    muxi::ManipulationModes mode = element.ManipulationMode();
    element.ManipulationMode(mode == muxi::ManipulationModes::System ? bits : mode | bits);
}

// One pair of handlers serves both tap kinds. They read the flags when the event comes, so a kind
// enabled later takes effect without attaching again, but reports through the callback and context
// of the first request.
void attach_taps(const mux::UIElement& element, const std::shared_ptr<YatGestures>& g, uint64_t ctx, GestureFn fn) {
    element.Tapped([g, ctx, fn](const ::xaml::IInspectable& sender, const muxi::TappedRoutedEventArgs& args) {
        run_contained([&] {
            // Lifting the button after a mouse long press can still raise Tapped. The flag
            // swallows that one tap and is cleared, so the next one counts.
            if (g->long_press_fired) {
                g->long_press_fired = false;
                return;
            }
            if (!g->tap_enabled) return;
            auto at = args.GetPosition(gesture_sender(sender));
            if (!g->double_tap_enabled) return fn(ctx, kTapped, at.X, at.Y, 0, 0);
            // With double taps wanted, a single tap has to wait until a second can no longer
            // follow. If this tap makes the generation 5, a double tap raises it to 6 and the
            // delayed job, still holding 5, stays silent.
            std::uint32_t generation = ++g->tap_generation;
            run_after_delay(GetDoubleClickTime(), [g, ctx, fn, generation, at] {
                if (g->tap_generation == generation) fn(ctx, kTapped, at.X, at.Y, 0, 0);
            });
        });
    });
    element.DoubleTapped([g, ctx, fn](const ::xaml::IInspectable& sender, const muxi::TappedRoutedEventArgs& args) {
        run_contained([&] {
            auto at = args.GetPosition(gesture_sender(sender));
            // Raised before the flags are looked at, so a single tap that is still waiting is
            // dropped.
            ++g->tap_generation;
            // The second tap of a quick pair arrives as DoubleTapped instead of Tapped. Where only
            // taps are wanted it is reported as a tap, so two quick clicks give two taps.
            if (g->double_tap_enabled)
                fn(ctx, kDoubleTapped, at.X, at.Y, 0, 0);
            else if (g->tap_enabled)
                fn(ctx, kTapped, at.X, at.Y, 0, 0);
        });
    });
}

// Recognises a long press in two ways: through the platform's Holding event, and for the mouse
// through a timer that is started on the press and called off by movement, release, cancellation
// or loss of capture.
void attach_long_press(const mux::UIElement& element, const std::shared_ptr<YatGestures>& g, uint64_t ctx,
                       GestureFn fn) {
    element.IsHoldingEnabled(true);
    element.Holding([ctx, fn](const ::xaml::IInspectable& sender, const muxi::HoldingRoutedEventArgs& args) {
        run_contained([&] {
            // Holding is raised again when the hold completes or is cancelled; reporting the start
            // alone gives one report per hold.
            if (args.HoldingState() != mui::HoldingState::Started) return;
            mux::UIElement self = gesture_sender(sender);
            // An element with a context flyout reports no long press, since the hold is what opens
            // the flyout.
            if (has_context_flyout(self)) return;
            auto at = args.GetPosition(self);
            fn(ctx, kLongPressed, at.X, at.Y, 0, 0);
        });
    });
    // Held strongly, the element would be kept alive by its own handler. The weak reference also
    // lets the delayed job find out that the element is gone.
    auto weak_element = ::xaml::make_weak(element);
    element.AddHandler(
        mux::UIElement::PointerPressedEvent(),
        [g, ctx, fn, weak_element](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                // Cleared for any device and button, ahead of the checks below, so that a mark
                // left by an earlier press cannot swallow this press's tap.
                g->long_press_fired = false;
                auto point = args.GetCurrentPoint(gesture_sender(sender));
                // Touch and pen are left to Holding; timing them here too would report their long
                // press twice.
                if (point.PointerDeviceType() != mui::PointerDeviceType::Mouse ||
                    !point.Properties().IsLeftButtonPressed)
                    return;
                g->long_press_armed = true;
                g->long_press_x = point.Position().X;
                g->long_press_y = point.Position().Y;
                // Ties the delayed job to this press. If the press is number 3 and the button goes
                // up, the count becomes 4, and the job finds that its 3 no longer matches even if
                // a new press has armed the flag again.
                std::uint32_t generation = ++g->long_press_generation;
                run_after_delay(kMouseLongPressMs, [g, ctx, fn, generation, weak_element] {
                    if (g->long_press_generation != generation || !g->long_press_armed) return;
                    mux::UIElement self = weak_element.get();
                    if (!self || has_context_flyout(self)) return;
                    // Set before the callback runs, so the tap that follows is swallowed even if
                    // the callback does not return normally.
                    g->long_press_fired = true;
                    fn(ctx, kLongPressed, g->long_press_x, g->long_press_y, 0, 0);
                });
            });
        },
        true);
    element.AddHandler(
        mux::UIElement::PointerMovedEvent(),
        [g](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                if (!g->long_press_armed) return;
                mux::UIElement on = gesture_sender(sender);
                auto at = args.GetCurrentPoint(on).Position();
                mux::XamlRoot root = on.XamlRoot();
                const auto box = yat::platform::xaml::drag_box(root ? root.RasterizationScale() : 1.0);
                // Small movements of the hand are tolerated: the press stays armed while its
                // offset from the starting point is inside the drag box. Without a XAML root the
                // scale is taken as 1.
                if (!box.holds(at.X - g->long_press_x, at.Y - g->long_press_y)) {
                    g->long_press_armed = false;
                    ++g->long_press_generation;
                }
            });
        },
        true);
    // Leaves long_press_fired alone, because the tap it has to swallow comes after the release.
    auto disarm = [g](const ::xaml::IInspectable&, const muxi::PointerRoutedEventArgs&) {
        g->long_press_armed = false;
        ++g->long_press_generation;
    };
    element.AddHandler(mux::UIElement::PointerReleasedEvent(), disarm, true);
    element.AddHandler(mux::UIElement::PointerCanceledEvent(), disarm, true);
    element.AddHandler(mux::UIElement::PointerCaptureLostEvent(), disarm, true);
}

// Turns one platform manipulation into at most one pan: began, any number of changes, then
// velocity and end. The axis is read from the record while the events run, so it can change after
// attaching.
void attach_pan(const mux::UIElement& element, const std::shared_ptr<YatGestures>& g, uint64_t ctx, GestureFn fn) {
    add_manipulation_bits(element, muxi::ManipulationModes::TranslateX | muxi::ManipulationModes::TranslateY);
    // The state of the current drag, shared by the three handlers and reset when a manipulation
    // starts.
    struct Pan {
        // Set when the pan is over before the manipulation is; the remaining events are then
        // ignored.
        bool cancelled = false;
        bool began = false;
        float start_x = 0, start_y = 0;
    };
    auto pan = std::make_shared<Pan>();
    element.ManipulationStarted(
        [g, pan, ctx, fn](const ::xaml::IInspectable&, const muxi::ManipulationStartedRoutedEventArgs& args) {
            run_contained([&] {
                pan->cancelled = false;
                pan->began = false;
                auto at = args.Position();
                pan->start_x = at.X;
                pan->start_y = at.Y;
                // With a single axis wanted, the beginning is held back until the first movement
                // shows its direction.
                if (g->pan_axis != 0) return;
                pan->began = true;
                fn(ctx, kPanBegan, at.X, at.Y, 0, 0);
            });
        });
    element.ManipulationDelta(
        [g, pan, ctx, fn](const ::xaml::IInspectable&, const muxi::ManipulationDeltaRoutedEventArgs& args) {
            run_contained([&] {
                if (pan->cancelled) return;
                muxi::ManipulationDelta total = args.Cumulative();
                // Single precision, as the platform hands them over.
                float tx = total.Translation.X, ty = total.Translation.Y;
                if (!pan->began) {
                    // No movement yet, so there is no direction to judge.
                    if (tx == 0.0f && ty == 0.0f) return;
                    // For axis 1, a translation of 3 across and -8 down is wrong, as 3 < 8. An
                    // exact diagonal is not wrong and starts the pan on either axis.
                    bool wrong_axis = g->pan_axis == 1 ? std::abs(tx) < std::abs(ty) : std::abs(ty) < std::abs(tx);
                    if (wrong_axis) {
                        // Handed back to the platform, so a surrounding scroller can take the drag.
                        pan->cancelled = true;
                        args.Complete();
                        return;
                    }
                    pan->began = true;
                    // Reported at the point where the manipulation started, not where its
                    // direction became clear.
                    fn(ctx, kPanBegan, pan->start_x, pan->start_y, 0, 0);
                }
                auto at = args.Position();
                // A pure drag keeps a scale of 1 and a rotation of 0; the small tolerances absorb
                // rounding.
                if (std::abs(total.Scale - 1.0f) <= 0.0001f && std::abs(total.Rotation) <= 0.001f) {
                    fn(ctx, kPanChanged, at.X, at.Y, tx, ty);
                    return;
                }
                // A second finger turned the pan into a pinch or a rotation.
                pan->cancelled = true;
                // This is the pan's end. With `cancelled` set, the completed handler adds no
                // second one.
                fn(ctx, kPanEnded, at.X, at.Y, tx, ty);
            });
        });
    element.ManipulationCompleted(
        [pan, ctx, fn](const ::xaml::IInspectable&, const muxi::ManipulationCompletedRoutedEventArgs& args) {
            run_contained([&] {
                // A pan that never began, or has already ended, must not report an end.
                if (pan->cancelled || !pan->began) return;
                auto at = args.Position();
                auto velocity = args.Velocities().Linear;
                auto total = args.Cumulative().Translation;
                // The platform measures velocity per millisecond, so 0.5 becomes 500 per second.
                // It goes out before the end, so the receiver has it when the pan finishes.
                fn(ctx, kPanVelocity, at.X, at.Y, velocity.X * 1000.0, velocity.Y * 1000.0);
                fn(ctx, kPanEnded, at.X, at.Y, total.X, total.Y);
            });
        });
}

// Pinch and rotate share their shape: a threshold on one cumulative value, then began, changed and ended.
struct TwoFinger {
    // Besides being the mode bit to enable, this decides the value at rest: 1 for Scale, 0
    // otherwise.
    muxi::ManipulationModes bit;
    GestureEvent began, changed, ended;
    // How far the value must move from rest before the gesture begins, in the platform's own unit.
    float threshold;
    // Sent with the began event: the neutral value in the callback's unit.
    double began_value;
    float (*value)(const muxi::ManipulationDelta&);
    // Converts the platform's value to what the callback receives.
    double (*reported)(float);
};

void attach_two_finger(const mux::UIElement& element, const TwoFinger& shape, uint64_t ctx, GestureFn fn) {
    add_manipulation_bits(element, shape.bit);
    // Belongs to this attachment and not to the element's record, so pinch and rotation on one
    // element begin and end independently.
    auto active = std::make_shared<bool>(false);
    element.ManipulationStarted([active](const ::xaml::IInspectable&, const muxi::ManipulationStartedRoutedEventArgs&) {
        *active = false;
    });
    element.ManipulationDelta(
        [active, shape, ctx, fn](const ::xaml::IInspectable&, const muxi::ManipulationDeltaRoutedEventArgs& args) {
            run_contained([&] {
                float value = shape.value(args.Cumulative());
                auto at = args.Position();
                if (!*active) {
                    // The comparison is negated so that a value that is not a number also counts
                    // as not begun.
                    if (!(std::abs(value - (shape.bit == muxi::ManipulationModes::Scale ? 1.0f : 0.0f)) >
                          shape.threshold))
                        return;
                    *active = true;
                    // The event that crosses the threshold reports both the beginning and, below,
                    // the first change, so its value is not lost.
                    fn(ctx, shape.began, at.X, at.Y, shape.began_value, 0);
                }
                fn(ctx, shape.changed, at.X, at.Y, shape.reported(value), 0);
            });
        });
    element.ManipulationCompleted(
        [active, shape, ctx, fn](const ::xaml::IInspectable&, const muxi::ManipulationCompletedRoutedEventArgs& args) {
            run_contained([&] {
                // Manipulations that never crossed the threshold, such as a plain drag, end
                // without a report.
                if (!*active) return;
                *active = false;
                auto at = args.Position();
                fn(ctx, shape.ended, at.X, at.Y, shape.reported(shape.value(args.Cumulative())), 0);
            });
        });
}

void attach_pinch(const mux::UIElement& element, uint64_t ctx, GestureFn fn) {
    // The scale is cumulative since the fingers went down. At 1.00005 the gesture has not begun,
    // as the difference is below 0.0001; at 1.01 it has.
    attach_two_finger(element,
                      {muxi::ManipulationModes::Scale, kPinchBegan, kPinchChanged, kPinchEnded, 0.0001f, 1.0,
                       [](const muxi::ManipulationDelta& d) { return d.Scale; },
                       [](float v) { return static_cast<double>(v); }},
                      ctx, fn);
    // Ctrl with the wheel zooms in steps: one notch of 120 is a factor of exp(0.1).
    element.PointerWheelChanged([ctx, fn](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
        run_contained([&] {
            if (!has_modifier(args, VirtualKeyModifiers::Control)) return;
            auto point = args.GetCurrentPoint(gesture_sender(sender));
            // Unlike the fingers' cumulative scale, this factor covers one wheel event, and no
            // began or ended comes with it. A notch up gives about 1.105 and a notch down about
            // 0.905, which cancel out.
            double factor = std::exp(point.Properties().MouseWheelDelta / 1200.0);
            fn(ctx, kPinchChanged, point.Position().X, point.Position().Y, factor, 0);
            // Keeps a scroller around the element from acting on the same wheel event.
            args.Handled(true);
        });
    });
}

void attach_rotate(const mux::UIElement& element, uint64_t ctx, GestureFn fn) {
    // The threshold applies to degrees, before the conversion: a turn of 90 degrees is reported as
    // about 1.571.
    attach_two_finger(element,
                      {muxi::ManipulationModes::Rotate, kRotateBegan, kRotateChanged, kRotateEnded, 0.001f, 0.0,
                       [](const muxi::ManipulationDelta& d) { return d.Rotation; },
                       [](float degrees) { return degrees * kRadiansPerDegree; }},
                      ctx, fn);
}

void attach_wheel(const mux::UIElement& element, bool horizontal_only, uint64_t ctx, GestureFn fn) {
    element.PointerWheelChanged(
        [horizontal_only, ctx, fn](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                if (has_modifier(args, VirtualKeyModifiers::Control)) return;  // the pinch's zoom
                auto point = args.GetCurrentPoint(gesture_sender(sender));
                // One notch of 120 scrolls by 40, and a finer step of 30 by 10.
                double amount = point.Properties().MouseWheelDelta / 120.0 * 40.0;
                double a = 0, b = 0;
                // The horizontal wheel's sign is turned round: a tilt to the right, with a
                // positive delta, gives a negative `a`. Shift turns the vertical wheel into
                // horizontal scrolling with its sign kept, so a notch up gives `a` = 40.
                if (point.Properties().IsHorizontalMouseWheel)
                    a = -amount;
                else if (has_modifier(args, VirtualKeyModifiers::Shift))
                    a = amount;
                else if (horizontal_only)
                    return;  // left to the scroller around
                else
                    b = amount;
                fn(ctx, kScrolled, point.Position().X, point.Position().Y, a, b);
                args.Handled(true);
            });
        });
}

void attach_hover(const mux::UIElement& element, uint64_t ctx, GestureFn fn) {
    // The last position reported over the element, shared by the three handlers. The end of a
    // hover repeats it, because the pointer's own position is by then outside.
    struct Last {
        double x = 0, y = 0;
    };
    auto last = std::make_shared<Last>();
    auto report = [last, ctx, fn](GestureEvent event) {
        return [last, ctx, fn, event](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                auto point = args.GetCurrentPoint(gesture_sender(sender));
                auto device = point.PointerDeviceType();
                // Touch has no hover; its contacts enter and leave too, and are filtered out here.
                if (device != mui::PointerDeviceType::Mouse && device != mui::PointerDeviceType::Pen) return;
                if (event != kHoverEnded) {
                    last->x = point.Position().X;
                    last->y = point.Position().Y;
                }
                fn(ctx, event, last->x, last->y, 0, 0);
            });
        };
    };
    element.PointerEntered(report(kHoverBegan));
    element.PointerMoved(report(kHoverMoved));
    element.PointerExited(report(kHoverEnded));
}

// Ends the press at its last recorded position. The flag is cleared before the callback, so the
// further ending events that may follow one press, such as a lost capture after the release, find
// nothing left to end.
void end_press(YatGestures& g, uint64_t ctx, GestureFn fn) {
    if (!g.press_active) return;
    g.press_active = false;
    fn(ctx, kPressEnded, g.press_x, g.press_y, 0, 0);
}

// Follows one pointer from its press until it is released, cancelled, loses capture, leaves, or
// its element is unloaded. The record holds the pointer's id, and other pointers are ignored in
// the meantime.
void attach_press(const mux::UIElement& element, const std::shared_ptr<YatGestures>& g, uint64_t ctx, GestureFn fn) {
    element.AddHandler(
        mux::UIElement::PointerPressedEvent(),
        [g, ctx, fn](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                // A second finger during a press neither starts another nor takes over the first.
                if (g->press_active) return;
                auto point = args.GetCurrentPoint(gesture_sender(sender));
                if (!is_primary_press(point)) return;
                g->press_active = true;
                g->press_pointer = point.PointerId();
                g->press_x = point.Position().X;
                g->press_y = point.Position().Y;
                fn(ctx, kPressBegan, g->press_x, g->press_y, 0, 0);
            });
        },
        true);
    element.AddHandler(
        mux::UIElement::PointerMovedEvent(),
        [g, ctx, fn](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                mux::UIElement self = gesture_sender(sender);
                auto point = args.GetCurrentPoint(self);
                if (!g->press_active || point.PointerId() != g->press_pointer) return;
                auto at = point.Position();
                if (auto framework = self.try_as<mux::FrameworkElement>()) {
                    // The slop widens the box on each side, edges included. With a width of 100
                    // and a right slop of 10, x = 110 still counts as inside and 111 ends the
                    // press.
                    bool inside = at.X >= -g->slop_left && at.X <= framework.ActualWidth() + g->slop_right &&
                                  at.Y >= -g->slop_top && at.Y <= framework.ActualHeight() + g->slop_bottom;
                    // Returns before the position is stored, so the end is reported at the last
                    // point inside.
                    if (!inside) return end_press(*g, ctx, fn);
                }
                g->press_x = at.X;
                g->press_y = at.Y;
            });
        },
        true);
    auto ending = [g, ctx, fn](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
        run_contained([&] {
            // The id check keeps another finger's release from ending this press.
            if (g->press_active && args.GetCurrentPoint(gesture_sender(sender)).PointerId() == g->press_pointer)
                end_press(*g, ctx, fn);
        });
    };
    element.AddHandler(mux::UIElement::PointerReleasedEvent(), ending, true);
    element.AddHandler(mux::UIElement::PointerCanceledEvent(), ending, true);
    element.AddHandler(mux::UIElement::PointerCaptureLostEvent(), ending, true);
    element.AddHandler(mux::UIElement::PointerExitedEvent(), ending, true);
    // An element taken out of the tree during a press may see no release, so unloading ends the
    // press as well.
    if (auto framework = element.try_as<mux::FrameworkElement>())
        framework.Unloaded([g, ctx, fn](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) {
            run_contained([&] { end_press(*g, ctx, fn); });
        });
}

// Writes key, state, x, y, pressure and device per pointer, separated by semicolons and in
// ascending key order. A mouse press at 12.5, 8 reads "0,0,12.500,8.000,1.0000,1".
std::string trace_text(const std::map<std::uint32_t, TraceRecord>& trace) {
    std::string text;
    for (const auto& [key, r] : trace)
        fmt::format_to(std::back_inserter(text), "{},{},{:.3f},{:.3f},{:.4f},{};", key, r.state, r.x, r.y, r.pressure,
                       r.device);
    if (!text.empty()) text.pop_back();
    return text;
}

// Reports all pointers of the element, not just the one that changed. With fingers 5 and 6 down
// and 5 moving, 5 is sent with state 1 and 6 with state 2.
void flush_pointer_trace(uint64_t ctx, YatGestures& g) {
    std::string text = trace_text(g.pointer_trace);
    // The text is already built, so pointers that are up or cancelled have been written once and
    // can go. The rest become unchanged until their next event. This is done before the handler is
    // called, and also when none is set.
    std::erase_if(g.pointer_trace, [](const auto& entry) { return entry.second.state >= 3; });
    for (auto& [key, record] : g.pointer_trace) record.state = 2;
    if (trace_handler != nullptr && !text.empty()) trace_handler(ctx, text.c_str());
}

std::int32_t device_code(mui::PointerDeviceType device) {
    switch (device) {
        case mui::PointerDeviceType::Mouse:
            return 1;
        case mui::PointerDeviceType::Pen:
            return 2;
        default:
            return 0;
    }
}

void attach_trace(const mux::UIElement& element, const std::shared_ptr<YatGestures>& g, uint64_t ctx) {
    auto read = [](const mui::PointerPoint& point, TraceRecord& record) {
        record.x = point.Position().X;
        record.y = point.Position().Y;
        record.device = device_code(point.PointerDeviceType());
        // The mouse gets a fixed pressure of 1; touch and pen report what the platform measures.
        record.pressure = record.device == 1 ? 1.0 : point.Properties().Pressure;
    };
    auto key_of = [](const mui::PointerPoint& point) {
        // All mouse events share key 0, whatever pointer id they carry.
        return point.PointerDeviceType() == mui::PointerDeviceType::Mouse ? 0u : point.PointerId();
    };
    element.AddHandler(
        mux::UIElement::PointerPressedEvent(),
        [g, ctx, read, key_of](const ::xaml::IInspectable& sender, const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                auto point = args.GetCurrentPoint(gesture_sender(sender));
                if (!is_primary_press(point)) return;
                // A fresh record has state 0, which means down. The assignment below also replaces
                // a leftover record with the same key.
                TraceRecord record;
                read(point, record);
                g->pointer_trace[key_of(point)] = record;
                // Held, the pointer's moves and release come here even once it leaves the element.
                gesture_sender(sender).CapturePointer(args.Pointer());
                flush_pointer_trace(ctx, *g);
            });
        },
        true);
    auto update = [g, ctx, read, key_of](std::int32_t state) {
        return [g, ctx, read, key_of, state](const ::xaml::IInspectable& sender,
                                             const muxi::PointerRoutedEventArgs& args) {
            run_contained([&] {
                auto point = args.GetCurrentPoint(gesture_sender(sender));
                auto found = g->pointer_trace.find(key_of(point));
                // Movement without a press has no record and is not traced. The same test silences
                // the loss of capture after a release, because the release's flush has already
                // removed the record.
                if (found == g->pointer_trace.end()) return;
                read(point, found->second);
                found->second.state = state;
                flush_pointer_trace(ctx, *g);
            });
        };
    };
    element.AddHandler(mux::UIElement::PointerMovedEvent(), update(1), true);
    element.AddHandler(mux::UIElement::PointerReleasedEvent(), update(3), true);
    auto cancelled = update(4);
    element.AddHandler(mux::UIElement::PointerCanceledEvent(), cancelled, true);
    element.AddHandler(mux::UIElement::PointerCaptureLostEvent(), cancelled, true);
}

}  // namespace

// The lookup creates an empty slot for a new handle, which is filled at once, so callers never get
// null.
std::shared_ptr<YatGestures> gestures_for_element(void* handle) {
    auto& slot = gesture_map()[handle];
    if (!slot) slot = std::make_shared<YatGestures>();
    return slot;
}

// Unlike gestures_for_element, a lookup here leaves the map unchanged.
std::shared_ptr<YatGestures> find_gestures(void* handle) {
    auto found = gesture_map().find(handle);
    return found != gesture_map().end() ? found->second : nullptr;
}

// Gives up the map's share only; handlers that captured the record keep using it.
void forget_gestures(void* handle) { gesture_map().erase(handle); }

namespace body {

// Chooses the handlers for a kind. The attach-once kinds check and set their flag in the record
// first, so a repeated request leaves the first callback and context in force. Unknown kinds are
// ignored.
void yat_xaml_enable_gesture(void* element, uint64_t context, int32_t kind, YatXamlGestureFn callback) {
    make_hit_testable(element);
    mux::UIElement target = element_of(element);
    if (!target || callback == nullptr) return;
    switch (kind) {
        case kPan:
            return attach_pan(target, gestures_for_element(element), context, callback);
        case kPinch:
            return attach_pinch(target, context, callback);
        case kRotate:
            return attach_rotate(target, context, callback);
        case kScrollWheel:
        case kHorizontalWheel:
            return attach_wheel(target, kind == kHorizontalWheel, context, callback);
        case kHover:
            return attach_hover(target, context, callback);
        case kLongPress: {
            auto g = gestures_for_element(element);
            if (g->long_press_attached) return;
            g->long_press_attached = true;
            return attach_long_press(target, g, context, callback);
        }
        case kPress: {
            auto g = gestures_for_element(element);
            if (g->press_attached) return;
            g->press_attached = true;
            return attach_press(target, g, context, callback);
        }
        case kPointerTrace: {
            auto g = gestures_for_element(element);
            if (g->trace_attached) return;
            g->trace_attached = true;
            // The trace reports through the handler from yat_xaml_set_trace_handler. The callback
            // given here is not called, yet it must not be null to get this far.
            return attach_trace(target, g, context);
        }
        case kTap:
        case kDoubleTap: {
            auto g = gestures_for_element(element);
            // Read before the flag is set below; read afterwards it would be true even on the
            // first request, and the handlers would never be attached.
            bool attached = g->tap_enabled || g->double_tap_enabled;
            (kind == kTap ? g->tap_enabled : g->double_tap_enabled) = true;
            // DoubleTapped is raised only while this is on, and attach_taps relies on it even when
            // single taps alone are wanted.
            target.IsDoubleTapEnabled(true);
            if (!attached) attach_taps(target, g, context, callback);
            return;
        }
        default:
            return;
    }
}

void yat_xaml_set_manipulation_mode(void* element, int32_t axis) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    // Stored for the pan handlers, which check the direction themselves; it also reaches those
    // already attached.
    gestures_for_element(element)->pan_axis = axis;
    constexpr auto cleared = muxi::ManipulationModes::TranslateX | muxi::ManipulationModes::TranslateY |
                             muxi::ManipulationModes::System;
    // Clears just the bits this function decides, so Scale and Rotate from a pinch or rotation
    // stay in place.
    muxi::ManipulationModes mode = target.ManipulationMode() & ~cleared;
    switch (axis) {
        case 1:
            mode = mode | muxi::ManipulationModes::System | muxi::ManipulationModes::TranslateX;
            break;
        case 2:
            mode = mode | muxi::ManipulationModes::System | muxi::ManipulationModes::TranslateY;
            break;
        default:
            // Both axes, without System: from here on the drag belongs to the element in either
            // direction.
            mode = mode | muxi::ManipulationModes::TranslateX | muxi::ManipulationModes::TranslateY;
    }
    target.ManipulationMode(mode);
}

// Replaces the handler for all elements at once. Null stops the reports, while the pointer records
// are still kept up to date.
void yat_xaml_set_trace_handler(YatXamlTraceFn handler) { trace_handler = handler; }

}  // namespace body

}  // namespace yat::xaml
