// The value controls: the on/off switch, the slider, the progress bar and
// ring, and the activity indicator; and the divider line drawn among them.
//
// Reports: a switch reports every change of its state, the backend's own
// writes included (the backend drops the echo of a value it sent); a slider
// never reports a value the backend wrote. Creation reports nothing: each
// value is set before its handler exists.
#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "theme/brushes.hpp"
#include "theme/theme.hpp"
#include "yat/base/convert.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Raised only while `yat_xaml_slider_set_value` writes; ValueChanged is raised
// inside that write, on this thread, so one flag serves every slider.
bool slider_set_in_progress = false;

struct SliderWrite {
    SliderWrite() { slider_set_in_progress = true; }
    ~SliderWrite() { slider_set_in_progress = false; }
    SliderWrite(const SliderWrite&) = delete;
    SliderWrite& operator=(const SliderWrite&) = delete;
};

using SliderFn = void (*)(uint64_t context, double value, int32_t committed);

}  // namespace

namespace body {

void* yat_xaml_toggle_new(int32_t on, uint64_t context, void (*callback)(uint64_t context, int32_t on)) {
    muxc::ToggleSwitch toggle;
    toggle.IsOn(on != 0);
    toggle.OnContent(::xaml::box_value(u""));
    toggle.OffContent(::xaml::box_value(u""));
    toggle.MinWidth(0);
    if (callback != nullptr)
        toggle.Toggled([context, callback](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs&) {
            callback(context, sender.as<muxc::ToggleSwitch>().IsOn() ? 1 : 0);
        });
    return box_element(toggle);
}

void yat_xaml_toggle_set_on(void* element, int32_t on) {
    auto toggle = element_of(element).try_as<muxc::ToggleSwitch>();
    if (!toggle || toggle.IsOn() == (on != 0)) return;
    toggle.IsOn(on != 0);
}

void* yat_xaml_slider_new(double value, double minimum, double maximum, double step, uint64_t context,
                          SliderFn callback) {
    muxc::Slider slider;
    slider.Minimum(minimum);
    slider.Maximum(maximum);
    if (step > 0) slider.StepFrequency(step);
    slider.IsThumbToolTipEnabled(false);
    slider.Value(value);
    if (callback != nullptr) {
        slider.ValueChanged([context, callback](const ::xaml::IInspectable& sender,
                                                const muxc::Primitives::RangeBaseValueChangedEventArgs&) {
            if (!slider_set_in_progress) callback(context, sender.as<muxc::Slider>().Value(), 0);
        });
        // The end of an interaction commits the value, changed or not.
        auto commit = [context, callback](const ::xaml::IInspectable& sender, const auto&) {
            callback(context, sender.as<muxc::Slider>().Value(), 1);
        };
        slider.PointerCaptureLost(commit);
        slider.KeyUp(commit);
    }
    return box_element(slider);
}

void yat_xaml_slider_set_value(void* element, double value) {
    auto slider = element_of(element).try_as<muxc::Slider>();
    if (!slider) return;
    // Exact comparison: NaN on either side counts as a difference.
    if (slider.Value() == value) return;
    SliderWrite write;
    slider.Value(value);
}

void* yat_xaml_progress_new(int32_t bar, int32_t value) {
    if (bar != 0) {
        muxc::ProgressBar progress;
        progress.Minimum(0);
        progress.Maximum(1000);
        progress.IsIndeterminate(false);
        progress.Value(value);
        return box_element(progress);
    }
    muxc::ProgressRing ring;
    ring.IsActive(true);
    ring.MinWidth(20);
    ring.MinHeight(20);
    return box_element(ring);
}

void yat_xaml_progress_set_value(void* element, int32_t value) {
    auto bar = element_of(element).try_as<muxc::ProgressBar>();
    if (!bar) return;
    // 400.7 and 400 are the same value to the backend: compare whole thousandths.
    if (yat::saturating_cast<int32_t>(bar.Value()) == value) return;
    bar.Value(value);
}

int32_t yat_xaml_progress_kind(void* element) {
    return element_of(element).try_as<muxc::ProgressRing>() ? 1 : 0;
}

void* yat_xaml_activity_new(int32_t large, int32_t active) {
    try {
        muxc::ProgressRing ring;
        ring.IsActive(active != 0);
        if (large != 0) {
            ring.Width(48);
            ring.Height(48);
            ring.MinWidth(48);
            ring.MinHeight(48);
        } else {
            ring.MinWidth(32);
            ring.MinHeight(32);
        }
        return box_element(ring);
    } catch (const ::xaml::hresult_error&) {
        // The caller always gets an element: an ellipsis stands in for the ring.
        muxc::TextBlock ellipsis;
        ellipsis.Text(u"\u2026");
        return box_element(ellipsis);
    }
}

void yat_xaml_activity_set_active(void* element, int32_t active) {
    if (auto ring = element_of(element).try_as<muxc::ProgressRing>()) ring.IsActive(active != 0);
}

// The theme's divider brush, following the divider's theme; a neutral grey
// that reads on both where the resources have none.
void* yat_xaml_divider_new(int32_t vertical) {
    muxc::Border divider;
    if (vertical != 0)
        divider.Width(1);
    else
        divider.Height(1);
    follow_theme_brush(divider, u"DividerStrokeColorDefaultBrush", 0x33808080,
                       [](const mux::FrameworkElement& border, const mux::Media::Brush& brush) {
                           border.as<muxc::Border>().Background(brush);
                       });
    return box_element(divider);
}

}  // namespace body

}  // namespace yat::xaml
