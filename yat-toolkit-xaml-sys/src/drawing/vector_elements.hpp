// What vector-icon text becomes on screen: the multi-colour content of an
// image element (a Viewbox over a Canvas of one Path per record, in its own
// colours, one tint, or the theme's text colour), and the single-colour
// PathIcon whose one geometry is the union of every painted area.
//
// UI thread only. The trap: one invalid record is skipped by the multi-colour
// content but spoils the whole single-colour icon, which must not show a part.
#pragma once

#include <cstdint>

#include "drawing/vector_icon.hpp"
#include "yat/platform/gfx/d2d.hpp"
#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

// How content fills its box: 0 Uniform (any other value too), 1 UniformToFill, 2 Fill.
::xaml::Microsoft::UI::Xaml::Media::Stretch stretch_for_fit(std::int32_t fit);

// Tint modes: 0 own colours, 1 tinted, 2 themed, 3 tinted with a themed fallback.
::xaml::Microsoft::UI::Xaml::Controls::Viewbox build_vector_content(const char* text, std::int32_t fit,
                                                                    std::uint32_t tint, std::int32_t tint_mode);

// The shared style binding a Path's Fill and/or Stroke to the theme's primary text colour.
void apply_themed_path_style(const ::xaml::Microsoft::UI::Xaml::Shapes::Path& path, bool has_fill, bool has_stroke);

// Turns simplified figures into a XAML PathGeometry as they arrive.
class IconGeometrySink final : public platform::gfx::d2d::SimplifiedGeometrySink {
public:
    void SetFillMode(platform::gfx::d2d::FillMode mode) override;
    void BeginFigure(platform::gfx::Point start, platform::gfx::d2d::FigureBegin begin) override;
    void AddLines(const platform::gfx::Point* points, std::uint32_t count) override;
    void AddBeziers(const platform::gfx::d2d::BezierSegment* beziers, std::uint32_t count) override;
    void EndFigure(platform::gfx::d2d::FigureEnd end) override;
    void Close() override {}
    const ::xaml::Microsoft::UI::Xaml::Media::PathGeometry& geometry() const { return geometry_; }

private:
    ::xaml::Microsoft::UI::Xaml::Media::PathGeometry geometry_;
    ::xaml::Microsoft::UI::Xaml::Media::PathFigure figure_{nullptr};
};

// The union of every painted record's fill and widened stroke; null when
// nothing is painted or a painted record's data is invalid.
::xaml::Microsoft::UI::Xaml::Media::PathGeometry build_icon_geometry(const VectorIcon& icon);

}  // namespace yat::xaml
