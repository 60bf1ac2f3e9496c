// Geometry, opacity and transforms set at once or animated, and one-shot
// frame callbacks on the next rendered frame.
//
// A direct write first stops the storyboard of its property, else the old
// storyboard would keep overwriting the new value until it ends.
#include <cmath>
#include <map>

#include "animation/color_animation.hpp"
#include "host/guard.hpp"
#include "surfaces/surface_state.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/rendering.hpp"

namespace yat::xaml {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace media = ::xaml::Microsoft::UI::Xaml::Media;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// These strings serve twice, as the storyboard's property path and as the registry key, so a
// direct write must stop a property under the very name it was animated with.
constexpr const char16_t* left_path = u"(Canvas.Left)";
constexpr const char16_t* top_path = u"(Canvas.Top)";

// The element's composite transform, put in place of any other transform and
// centred on the element, so scale and rotation act about its middle.
media::CompositeTransform ensure_composite_transform(const mux::UIElement& element) {
    // An existing composite is reused, so its current values and the animations running on it
    // carry over to the next call.
    if (auto composite = element.RenderTransform().try_as<media::CompositeTransform>()) return composite;
    media::CompositeTransform composite;
    element.RenderTransform(composite);
    // The origin is relative to the element's size: 0.5, 0.5 on a 200 by 100 element is the point
    // (100, 50).
    element.RenderTransformOrigin({0.5f, 0.5f});
    return composite;
}

// Pending frame requests: context → its Rendering subscription.
std::map<std::uint64_t, ::xaml::event_token>& frame_requests() {
    // An entry exists exactly while a request is pending; both the handler and a cancel find the
    // token to unsubscribe here.
    static std::map<std::uint64_t, ::xaml::event_token> map;
    return map;
}

}  // namespace

namespace body {

// The stops need only the handle as a key, so they run even when no element is found. Position
// works on any UIElement, while width and height need a FrameworkElement.
void yat_xaml_set_geometry(void* handle, int32_t x, int32_t y, int32_t width, int32_t height) {
    for (const char16_t* path : {left_path, top_path, u"Width", u"Height"}) stop_animation(handle, path);
    mux::UIElement element = element_of(handle);
    if (!element) return;
    muxc::Canvas::SetLeft(element, x);
    muxc::Canvas::SetTop(element, y);
    if (auto framework = element.try_as<mux::FrameworkElement>()) {
        framework.Width(width);
        framework.Height(height);
        size_fill_to_frame(handle, width, height);
    }
}

// A null `anim` changes nothing here, unlike in the opacity and transform setters, where null
// means write at once.
void yat_xaml_set_geometry_animated(void* handle, double x, double y, double width, double height,
                                    const YatAnim* anim) {
    auto framework = element_of(handle).try_as<mux::FrameworkElement>();
    if (!framework || anim == nullptr) return;
    // An unset value (NaN) starts at its target: nothing to move from.
    auto start = [](double current, double target) { return std::isnan(current) ? target : current; };
    // The current value is read as an argument, before animate_double stops the old storyboard, so
    // a move from 0 to 100 replaced at 40 goes on from 40. Position and size affect layout, hence
    // `dependent` is true.
    animate_double(handle, framework, left_path, start(muxc::Canvas::GetLeft(framework), x), x, *anim, true,
                   [framework](double v) { muxc::Canvas::SetLeft(framework, v); });
    animate_double(handle, framework, top_path, start(muxc::Canvas::GetTop(framework), y), y, *anim, true,
                   [framework](double v) { muxc::Canvas::SetTop(framework, v); });
    animate_double(handle, framework, u"Width", start(framework.Width(), width), width, *anim, true,
                   [framework](double v) { framework.Width(v); });
    animate_double(handle, framework, u"Height", start(framework.Height(), height), height, *anim, true,
                   [framework](double v) { framework.Height(v); });
}

void yat_xaml_set_opacity(void* handle, double opacity, const YatAnim* anim) {
    mux::UIElement element = element_of(handle);
    if (!element) return;
    if (anim != nullptr)
        return animate_double(handle, element, u"Opacity", element.Opacity(), opacity, *anim, false,
                              [element](double v) { element.Opacity(v); });
    // Needed on this direct path alone, since animate_double does its own stop.
    stop_animation(handle, u"Opacity");
    element.Opacity(opacity);
}

// The five values are animated or written under separate keys of the element's handle, although
// the storyboard's target is the transform and not the element.
void yat_xaml_set_transform(void* handle, double translate_x, double translate_y, double scale_x, double scale_y,
                            double rotation, const YatAnim* anim) {
    mux::UIElement element = element_of(handle);
    if (!element) return;
    media::CompositeTransform transform = ensure_composite_transform(element);
    using Getter = double (media::CompositeTransform::*)() const;
    using Setter = void (media::CompositeTransform::*)(const double&) const;
    // One property with its path, accessors and target value. Getter and setter share a name in
    // the projection, so the member pointer types are what picks the right overload.
    struct Part {
        const char16_t* path;
        Getter get;
        Setter set;
        double value;
    };
    const Part parts[] = {
        {u"TranslateX", &media::CompositeTransform::TranslateX, &media::CompositeTransform::TranslateX, translate_x},
        {u"TranslateY", &media::CompositeTransform::TranslateY, &media::CompositeTransform::TranslateY, translate_y},
        {u"ScaleX", &media::CompositeTransform::ScaleX, &media::CompositeTransform::ScaleX, scale_x},
        {u"ScaleY", &media::CompositeTransform::ScaleY, &media::CompositeTransform::ScaleY, scale_y},
        {u"Rotation", &media::CompositeTransform::Rotation, &media::CompositeTransform::Rotation, rotation},
    };
    for (const Part& part : parts) {
        // Captures the transform by value, which holds a reference, because the animation may call
        // this long after the function has returned.
        auto write = [transform, set = part.set](double v) { (transform.*set)(v); };
        if (anim != nullptr) {
            animate_double(handle, transform, part.path, (transform.*part.get)(), part.value, *anim, false, write);
        } else {
            stop_animation(handle, part.path);
            write(part.value);
        }
    }
}

// One request per context: a second one while the first is pending is dropped, and the first
// callback stays in force.
void yat_xaml_request_frame(uint64_t context, YatXamlFrameFn on_frame) {
    if (on_frame == nullptr || frame_requests().contains(context)) return;
    // Rendering fires for every frame while subscribed, so the handler unsubscribes itself to run
    // once. It looks its token up by context because the token does not exist yet when the lambda
    // is built.
    auto token = media::CompositionTarget::Rendering([context, on_frame](const auto&, const ::xaml::IInspectable& args) {
        auto found = frame_requests().find(context);
        if (found == frame_requests().end()) return;
        media::CompositionTarget::Rendering(found->second);
        // Erased before the callback runs, so that `on_frame` can request the next frame; with the
        // entry still present that request would be dropped as a duplicate.
        frame_requests().erase(found);
        auto rendering = args.try_as<media::RenderingEventArgs>();
        // RenderingTime counts 100 ns ticks: 5,000,000 ticks become 0.5 seconds. Arguments of
        // another type give 0.
        const double seconds = rendering ? static_cast<double>(rendering.RenderingTime().count()) / 1e7 : 0.0;
        on_frame(context, seconds);
    });
    frame_requests().emplace(context, token);
}

// Does nothing for a context with no pending request, including one whose frame has already been
// delivered.
void yat_xaml_cancel_frame(uint64_t context) {
    auto found = frame_requests().find(context);
    if (found == frame_requests().end()) return;
    media::CompositionTarget::Rendering(found->second);
    frame_requests().erase(found);
}

}  // namespace body

}  // namespace yat::xaml
