// The enumerations and small value types of the XAML namespaces, with the
// projection's numbers: code compares and stores them as numbers, so each
// value is pinned here (and checked by a table in the tests).
#pragma once

#include <cstdint>

namespace xaml::Microsoft::UI::Xaml {

// Gives the XAML namespaces their plain data: enumerations with a fixed 32-bit underlying type and
// small aggregates compared member by member, so a value can be copied and tested for equality
// with no object behind it. The enumerations are signed, except the two whose values are single
// bits to be combined, which are unsigned. The free helper functions build the aggregates by
// position, so the order of the struct members is part of their contract.
enum class Visibility : std::int32_t { Visible = 0, Collapsed = 1 };
enum class HorizontalAlignment : std::int32_t { Left = 0, Center = 1, Right = 2, Stretch = 3 };
enum class VerticalAlignment : std::int32_t { Top = 0, Center = 1, Bottom = 2, Stretch = 3 };
enum class ElementTheme : std::int32_t { Default = 0, Light = 1, Dark = 2 };
enum class ApplicationTheme : std::int32_t { Light = 0, Dark = 1 };
enum class FocusState : std::int32_t { Unfocused = 0, Pointer = 1, Keyboard = 2, Programmatic = 3 };
// Numbering starts at 1, so a zero-initialised TextWrapping matches none of the names.
enum class TextWrapping : std::int32_t { NoWrap = 1, Wrap = 2, WrapWholeWords = 3 };
// Start shares 1 with Left, and End shares 2 with Right. A comparison cannot tell the two names
// apart, and a switch that lists both of a pair does not compile.
enum class TextAlignment : std::int32_t {
    Center = 0,
    Left = 1,
    Start = 1,
    Right = 2,
    End = 2,
    Justify = 3,
    DetectFromContent = 4
};
enum class TextTrimming : std::int32_t { None = 0, CharacterEllipsis = 1, WordEllipsis = 2, Clip = 3 };
enum class GridUnitType : std::int32_t { Auto = 0, Pixel = 1, Star = 2 };
enum class FlowDirection : std::int32_t { LeftToRight = 0, RightToLeft = 1 };
enum class LineStackingStrategy : std::int32_t { MaxHeight = 0, BlockLineHeight = 1, BaselineToBaseline = 2 };

// Brace initialisation follows member order: {1, 2, 3, 4} is left 1, top 2, right 3, bottom 4.
struct Thickness {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    friend bool operator==(const Thickness&, const Thickness&) = default;
};
// The corners run clockwise from the top left, so in {1, 2, 3, 4} the 3 is the bottom right corner
// and the 4 the bottom left.
struct CornerRadius {
    double TopLeft = 0;
    double TopRight = 0;
    double BottomRight = 0;
    double BottomLeft = 0;
    friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};
// A default GridLength equals GridLengthHelper_Auto(). Equality looks at the number even for Auto,
// so {1, Auto} and {0, Auto} differ.
struct GridLength {
    double Value = 1;
    // The member has the name of its own type, so the type is written with its namespace; inside
    // the struct the bare name means the member.
    Xaml::GridUnitType GridUnitType = Xaml::GridUnitType::Auto;
    friend bool operator==(const GridLength&, const GridLength&) = default;
};
inline Thickness ThicknessHelper_FromUniformLength(double v) { return {v, v, v, v}; }
inline CornerRadius CornerRadiusHelper_FromUniformRadius(double v) { return {v, v, v, v}; }
inline GridLength GridLengthHelper_FromPixels(double v) { return {v, GridUnitType::Pixel}; }
inline GridLength GridLengthHelper_FromValueAndType(double v, GridUnitType t) { return {v, t}; }
inline GridLength GridLengthHelper_Auto() { return {1, GridUnitType::Auto}; }

}  // namespace xaml::Microsoft::UI::Xaml

namespace xaml::Microsoft::UI::Xaml::Controls {
enum class Orientation : std::int32_t { Vertical = 0, Horizontal = 1 };
enum class BackgroundSizing : std::int32_t { InnerBorderEdge = 0, OuterBorderEdge = 1 };
enum class NavigationViewPaneDisplayMode : std::int32_t {
    Auto = 0,
    Left = 1,
    Top = 2,
    LeftCompact = 3,
    LeftMinimal = 4
};
}  // namespace xaml::Microsoft::UI::Xaml::Controls

namespace xaml::Microsoft::UI::Xaml::Controls::Primitives {
enum class FlyoutPlacementMode : std::int32_t {
    Top = 0,
    Bottom = 1,
    Left = 2,
    Right = 3,
    Full = 4,
    TopEdgeAlignedLeft = 5,
    TopEdgeAlignedRight = 6,
    BottomEdgeAlignedLeft = 7,
    BottomEdgeAlignedRight = 8,
    LeftEdgeAlignedTop = 9,
    LeftEdgeAlignedBottom = 10,
    RightEdgeAlignedTop = 11,
    RightEdgeAlignedBottom = 12,
    Auto = 13,
};
}  // namespace xaml::Microsoft::UI::Xaml::Controls::Primitives

namespace xaml::Microsoft::UI::Xaml::Hosting {
// The numbers have gaps: 2, 5 and 6 name nothing, so these values cannot index a dense table.
enum class XamlSourceFocusNavigationReason : std::int32_t {
    Programmatic = 0,
    Restore = 1,
    First = 3,
    Last = 4,
    Left = 7,
    Up = 8,
    Right = 9,
    Down = 10,
};
}  // namespace xaml::Microsoft::UI::Xaml::Hosting

namespace xaml::Microsoft::UI::Xaml::Input {
// These numbers do not line up with XamlSourceFocusNavigationReason: Left is 4 here and 7 there,
// so going from one to the other needs a mapping, not a cast. Zero is Next; None is 6.
enum class FocusNavigationDirection : std::int32_t {
    Next = 0,
    Previous = 1,
    Up = 2,
    Down = 3,
    Left = 4,
    Right = 5,
    None = 6
};
}  // namespace xaml::Microsoft::UI::Xaml::Input

namespace xaml::Microsoft::UI::Input {
enum class PointerDeviceType : std::int32_t { Touch = 0, Pen = 1, Mouse = 2 };
class InputCursor;  // holding.hpp
}  // namespace xaml::Microsoft::UI::Input

namespace xaml::Windows::UI::Text {
struct FontWeight {
    std::uint16_t Weight = 400;
    friend bool operator==(const FontWeight&, const FontWeight&) = default;
};
enum class FontStyle : std::int32_t { Normal = 0, Oblique = 1, Italic = 2 };
// Single bits: both decorations together are 1 | 2 = 3, which a scoped enumeration reaches only
// through casts or an operator of its own.
enum class TextDecorations : std::uint32_t { None = 0, Underline = 1, Strikethrough = 2 };
}  // namespace xaml::Windows::UI::Text

namespace xaml::Windows::System {
// The virtual-key codes of the keyboard.
enum class VirtualKey : std::int32_t {
    None = 0,
    LeftButton = 1,
    RightButton = 2,
    Back = 8,
    Tab = 9,
    Enter = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Delete = 46,
    Number0 = 48,
    // A and Z bound the run of letter codes, which equal the upper-case ASCII letters: C has no
    // name here but is 65 + 2 = 67.
    A = 65,
    Z = 90,
    F1 = 112,
    F10 = 121,
};
// Bits of a mask, not key codes: Control with Shift is 1 | 4 = 5, while the Control key itself is
// VirtualKey 17.
enum class VirtualKeyModifiers : std::uint32_t { None = 0, Control = 1, Menu = 2, Shift = 4, Windows = 8 };
}  // namespace xaml::Windows::System
