// The operations on any element handle: children, measure, baseline, size,
// visibility, enabled state, direction, hit testing, Loaded and the
// presentation read-back.
#include <cmath>
#include <limits>
#include <vector>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "host/text.hpp"
#include "surfaces/surfaces.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace yat::xaml {

namespace {

namespace media = mux::Media;

// True only while a measure runs its layout step, so that a measure started
// from inside that pass does not start another one.
bool measure_layout_active = false;

template <class F>
void swallowing(F&& step) noexcept {
    try {
        step();
    } catch (...) {
        // Each measure step stands alone: the next one still runs.
    }
}

float available(double bound) {
    return bound >= 0 ? static_cast<float>(bound) : std::numeric_limits<float>::infinity();
}

void measure_image_view(const mux::UIElement& element, double* out_width, double* out_height) {
    auto panel = element.try_as<muxc::Panel>();
    if (!panel || panel.Children().Size() == 0) return;
    mux::UIElement child = panel.Children().GetAt(0);
    if (auto box = child.try_as<muxc::Viewbox>()) {
        auto inner = box.Child().try_as<mux::FrameworkElement>();
        if (!inner) return;
        *out_width = inner.Width();
        *out_height = inner.Height();
        return;
    }
    if (auto image = child.try_as<muxc::Image>()) {
        if (auto bitmap = image.Source().try_as<media::Imaging::BitmapSource>()) {
            *out_width = bitmap.PixelWidth();
            *out_height = bitmap.PixelHeight();
        }
        return;
    }
    const float unbounded = std::numeric_limits<float>::infinity();
    child.Measure({unbounded, unbounded});
    *out_width = child.DesiredSize().Width;
    *out_height = child.DesiredSize().Height;
}

mux::UIElement window_content_above(const mux::UIElement& element) {
    for (mux::DependencyObject at = element; at; at = media::VisualTreeHelper::GetParent(at))
        if (is_window_content(at)) return at.as<mux::UIElement>();
    return nullptr;
}

media::Brush shown_background(void* handle, const mux::UIElement& element) {
    if (muxc::Border surface = surface_of(handle)) return surface.Background();
    auto panel = element.try_as<muxc::Panel>();
    if (!panel || panel.Children().Size() == 0) return nullptr;
    auto rect = panel.Children().GetAt(0).try_as<mux::Shapes::Rectangle>();
    if (!rect || rect.Name() != ::xaml::hstring(u"yat_bg")) return nullptr;
    return rect.Fill();
}

// The first TextBlock in the element's visual tree, depth first: a button's
// label, beside its icon or alone.
muxc::TextBlock first_text_block(const mux::DependencyObject& root) {
    std::vector<mux::DependencyObject> stack{root};
    while (!stack.empty()) {
        mux::DependencyObject at = stack.back();
        stack.pop_back();
        if (auto text = at.try_as<muxc::TextBlock>()) return text;
        for (std::int32_t i = media::VisualTreeHelper::GetChildrenCount(at); i-- > 0;)
            stack.push_back(media::VisualTreeHelper::GetChild(at, i));
    }
    return nullptr;
}

}  // namespace

// The content Canvas of the main window or of a secondary window.
bool is_window_content(const mux::DependencyObject& object) {
    if (MainWindow* main = main_window_record(); main != nullptr && main->content && object == main->content)
        return true;
    for (const auto& [window, record] : secondary_windows())
        if (record != nullptr && record->content && object == record->content) return true;
    return false;
}

namespace body {

void yat_xaml_add_child(void* parent, void* child) {
    auto panel = element_of(parent).try_as<muxc::Panel>();
    if (!panel) return;
    panel.Children().Append(element_of(child));
    remember_parent_panel(child, panel);
}

// Before `before` among the panel's children, so the child takes its place in
// the tree, and in the tab order that follows the tree; last when `before` is
// null or not the panel's.
void yat_xaml_insert_child(void* parent, void* child, void* before) {
    auto panel = element_of(parent).try_as<muxc::Panel>();
    if (!panel) return;
    std::uint32_t index = 0;
    mux::UIElement next = before != nullptr ? element_of(before) : nullptr;
    if (next && panel.Children().IndexOf(next, index))
        panel.Children().InsertAt(index, element_of(child));
    else
        panel.Children().Append(element_of(child));
    remember_parent_panel(child, panel);
}

void yat_xaml_remove_child(void* parent, void* child) {
    auto panel = element_of(parent).try_as<muxc::Panel>();
    mux::UIElement element = element_of(child);
    if (!panel || !element) return;
    std::uint32_t index = 0;
    if (panel.Children().IndexOf(element, index)) panel.Children().RemoveAt(index);
}

void yat_xaml_move_child(void* parent, void* child) {
    mux::UIElement element = element_of(child);
    if (!element) return;
    if (auto framework = element.try_as<mux::FrameworkElement>())
        if (auto old_panel = framework.Parent().try_as<muxc::Panel>()) {
            std::uint32_t index = 0;
            if (old_panel.Children().IndexOf(element, index)) old_panel.Children().RemoveAt(index);
        }
    auto panel = element_of(parent).try_as<muxc::Panel>();
    if (!panel) return;
    panel.Children().Append(element);
    remember_parent_panel(child, panel);
}

void yat_xaml_measure(void* handle, double width, double height, double* out_width, double* out_height) {
    if (out_width != nullptr) *out_width = 0;
    if (out_height != nullptr) *out_height = 0;
    if (out_width == nullptr || out_height == nullptr) return;
    mux::UIElement element = element_of(handle);
    if (!element) return;
    if (is_image_view(handle)) return measure_image_view(element, out_width, out_height);

    const ::xaml::Windows::Foundation::Size space{available(width), available(height)};
    auto framework = element.try_as<mux::FrameworkElement>();
    double explicit_width = std::numeric_limits<double>::quiet_NaN();
    double explicit_height = explicit_width;
    if (framework) {
        explicit_width = framework.Width();
        explicit_height = framework.Height();
        if (!std::isnan(explicit_width)) framework.Width(std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(explicit_height)) framework.Height(std::numeric_limits<double>::quiet_NaN());
    }
    ::xaml::Windows::Foundation::Size desired{0, 0};
    swallowing([&] {
        if (auto control = element.try_as<muxc::Control>()) control.ApplyTemplate();
    });
    swallowing([&] {
        element.Measure(space);
        desired = element.DesiredSize();
    });
    if ((desired.Width == 0 || desired.Height == 0) && !measure_layout_active) {
        swallowing([&] {
            measure_layout_active = true;
            struct Clear {
                ~Clear() { measure_layout_active = false; }
            } clear;
            if (framework) framework.UpdateLayout();
        });
        swallowing([&] {
            element.InvalidateMeasure();
            element.Measure(space);
            desired = element.DesiredSize();
        });
    }
    if (framework) {
        desired.Width = std::max(desired.Width, static_cast<float>(framework.MinWidth()));
        desired.Height = std::max(desired.Height, static_cast<float>(framework.MinHeight()));
        if (!std::isnan(explicit_width)) framework.Width(explicit_width);
        if (!std::isnan(explicit_height)) framework.Height(explicit_height);
        // In the live tree it inherits and is templated as it will be when
        // loaded; an empty size may yet be one the first layout pass changes.
        if (!framework.IsLoaded() && framework.XamlRoot() && desired.Width > 0 && desired.Height > 0)
            note_measured_before_load(handle, framework);
    }
    *out_width = desired.Width;
    *out_height = desired.Height;
}

double yat_xaml_baseline_offset(void* handle, double height) {
    mux::UIElement element = element_of(handle);
    if (auto text = element.try_as<muxc::TextBlock>()) return text.BaselineOffset();
    auto control = element.try_as<muxc::Control>();
    if (!control) return -1;
    const double font = control.FontSize();
    if (!(font > 0)) return -1;
    const mux::Thickness padding = control.Padding();
    const mux::Thickness border = control.BorderThickness();
    const double top = padding.Top + border.Top;
    const double inner = height - top - padding.Bottom - border.Bottom;
    // A line of 1.33 em with its ascent 0.86 em, centred in the content box;
    // where the control shows a measured label, that line's own height and
    // ascent, so a row's text lines up with the label as drawn in its font.
    double line = font * 1.33, ascent = font * 0.86;
    if (muxc::TextBlock label = first_text_block(control); label && label.DesiredSize().Height > 0) {
        line = label.DesiredSize().Height;
        ascent = label.BaselineOffset();
    }
    const double slack = inner > line ? (inner - line) * 0.5 : 0;
    return slack + top + ascent;
}

void yat_xaml_resize(void* handle, double width, double height) {
    auto framework = element_of(handle).as<mux::FrameworkElement>();
    if (!framework) return;
    framework.Width(width);
    framework.Height(height);
}

void yat_xaml_actual_size(void* handle, double* width, double* height) {
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    auto framework = element_of(handle).try_as<mux::FrameworkElement>();
    if (!framework || width == nullptr || height == nullptr) return;
    *width = framework.ActualWidth();
    *height = framework.ActualHeight();
}

void yat_xaml_set_visible(void* handle, int32_t visible) {
    if (mux::UIElement element = element_of(handle))
        element.Visibility(visible != 0 ? mux::Visibility::Visible : mux::Visibility::Collapsed);
}

void yat_xaml_set_enabled(void* handle, int32_t enabled) {
    if (auto control = element_of(handle).try_as<muxc::Control>()) control.IsEnabled(enabled != 0);
}

void yat_xaml_set_flow_direction(void* handle, int32_t right_to_left) {
    mux::UIElement element = element_of(handle);
    auto framework = element.try_as<mux::FrameworkElement>();
    if (!framework || element.try_as<muxc::Panel>()) return;
    framework.FlowDirection((right_to_left & 0xFF) != 0 ? mux::FlowDirection::RightToLeft
                                                        : mux::FlowDirection::LeftToRight);
}

void yat_xaml_set_language(void* handle, const char* language) {
    // Inherited: what the element shows below it writes dates and their words in this language.
    if (auto framework = element_of(handle).try_as<mux::FrameworkElement>()) framework.Language(hstring_from_utf8(language));
}

void yat_xaml_set_not_hit_testable(void* handle) { mark_pointer_transparent(handle); }

void yat_xaml_make_hit_testable(void* handle) { make_hit_testable(handle); }

void yat_xaml_on_control_loaded(void* handle, uint64_t context, YatXamlContextFn on_loaded) {
    auto control = element_of(handle).try_as<muxc::Control>();
    if (!control || on_loaded == nullptr) return;
    // The callback lays the node out again for what its control measures once
    // loaded; one measured where it is loaded already told it that.
    control.Loaded([handle, context, on_loaded](const auto&, const auto&) {
        if (auto element = element_of(handle).try_as<mux::FrameworkElement>();
            element && take_measured_where_loaded(handle, element))
            return;
        on_loaded(context);
    });
}

int32_t yat_xaml_read_presentation(void* handle, YatXamlPresentation* out) {
    mux::UIElement element = element_of(handle);
    if (!element || out == nullptr) return 0;
    // The bits already earned stay earned should a later read fail.
    int32_t bits = 0;
    try {
        out->opacity = element.Opacity();
        bits |= 1;
        out->translate_x = out->translate_y = 0;
        if (auto transform = element.RenderTransform().try_as<media::CompositeTransform>()) {
            out->translate_x = transform.TranslateX();
            out->translate_y = transform.TranslateY();
        }
        bits |= 2;
        mux::UIElement content = window_content_above(element);
        auto parent = media::VisualTreeHelper::GetParent(element).try_as<mux::UIElement>();
        if (content && parent) {
            double left = muxc::Canvas::GetLeft(element);
            double top = muxc::Canvas::GetTop(element);
            auto point = parent.TransformToVisual(content).TransformPoint(
                {static_cast<float>(std::isnan(left) ? 0 : left), static_cast<float>(std::isnan(top) ? 0 : top)});
            out->x = point.X;
            out->y = point.Y;
            auto framework = element.as<mux::FrameworkElement>();
            out->width = std::isnan(framework.Width()) ? framework.ActualWidth() : framework.Width();
            out->height = std::isnan(framework.Height()) ? framework.ActualHeight() : framework.Height();
            bits |= 4;
        }
        if (auto solid = shown_background(handle, element).try_as<media::SolidColorBrush>()) {
            auto colour = solid.Color();
            out->red = colour.R / 255.0;
            out->green = colour.G / 255.0;
            out->blue = colour.B / 255.0;
            out->alpha = colour.A / 255.0;
            bits |= 8;
        }
    } catch (...) {
        // Answered below with what was read before the failure.
    }
    return bits;
}

}  // namespace body

}  // namespace yat::xaml
