// Colours, paints and the theme palette.
//
// A `Color` names a colour the way a piece thinks of it: a literal value, a
// light/dark pair, or a slot of the theme palette. It becomes concrete RGBA only
// when it is drawn or handed to the native toolkit, resolved against the `Theme`
// of the current thread. The override installed with `Theme::set_current` (the
// platform's own palette, installed by the core) wins; threads without one fall
// back to `YAT_THEME` and then to the light palette.
//
// Trap: `Theme::current` rebuilds the palette and reads the environment on every
// call; resolve many colours against one `Theme` obtained once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace yat::spec {

struct Rgba {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class ThemeColor : std::uint8_t {
    Accent = 0,
    PrimaryText,
    SecondaryText,
    BaseBackground,
    SecondaryBackground,
    TertiaryText,
    PlaceholderText,
    Link,
    Separator,
    ControlFill,
    GroupedBackground,
    TertiaryBackground,
    Selection,
    Critical,
    Success,
    Caution,
};
inline constexpr std::size_t theme_slot_count = 16;

struct AdaptiveColor {
    Rgba light;
    Rgba dark;
    friend bool operator==(const AdaptiveColor&, const AdaptiveColor&) = default;
};

struct ThemedColor {
    ThemeColor slot = ThemeColor::Accent;
    std::optional<double> alpha;  // replaces the palette's alpha when present
    friend bool operator==(const ThemedColor&, const ThemedColor&) = default;
};

struct Theme;

// Equality compares the variant, then every component as a double, so a colour
// with a NaN component never equals anything.
class Color {
public:
    using Value = std::variant<Rgba, AdaptiveColor, ThemedColor>;  // tags 0, 1, 2

    constexpr Color() = default;
    Color(Rgba rgba) : value_(rgba) {}
    Color(AdaptiveColor pair) : value_(pair) {}
    Color(ThemedColor themed) : value_(themed) {}

    static Color rgba(double r, double g, double b, double a = 1.0) { return Rgba{r, g, b, a}; }
    static Color adaptive(Rgba light, Rgba dark) { return AdaptiveColor{light, dark}; }
    static Color themed(ThemeColor slot, std::optional<double> alpha = std::nullopt) {
        return ThemedColor{slot, alpha};
    }

    std::uint8_t tag() const noexcept { return static_cast<std::uint8_t>(value_.index()); }
    const Value& value() const noexcept { return value_; }
    bool is_literal() const noexcept { return value_.index() == 0; }

    Rgba resolve(const Theme& theme) const;
    Rgba resolve_current() const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    Value value_ = Rgba{};
};

struct Theme {
    std::array<Rgba, theme_slot_count> palette{};
    bool dark = false;

    // The built-in palette, light or dark.
    static Theme make(bool dark);
    // The theme of this thread now: the installed override, else `YAT_THEME`
    // ("dark" exactly selects dark), else light.
    static Theme current();
    // Installs this thread's override; there is no way to remove it again.
    static void set_current(const Theme& theme);

    const Rgba& operator[](ThemeColor slot) const { return palette[static_cast<std::size_t>(slot)]; }
    friend bool operator==(const Theme&, const Theme&) = default;
};

struct GradientStop {
    double offset = 0.0;
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Geometry of gradients is in fractions of the filled shape's bounding box:
// (0, 0) its top-left corner, (1, 1) its bottom-right one.
struct LinearGradient {
    std::vector<GradientStop> stops;
    double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};
struct RadialGradient {
    std::vector<GradientStop> stops;
    double center_x = 0, center_y = 0, radius = 0;
    friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};
// One turn around the centre, offset 0 at `start_angle` degrees, clockwise on
// screen.
struct SweepGradient {
    std::vector<GradientStop> stops;
    double center_x = 0, center_y = 0, start_angle = 0;
    friend bool operator==(const SweepGradient&, const SweepGradient&) = default;
};

// A solid colour (kinds 0..2, the colour's own tag) or a gradient (kinds 3..5).
struct Paint {
    using Value = std::variant<Color, LinearGradient, RadialGradient, SweepGradient>;
    Value value;

    Paint() = default;  // opaque black
    Paint(Color color) : value(std::move(color)) {}
    Paint(LinearGradient g) : value(std::move(g)) {}
    Paint(RadialGradient g) : value(std::move(g)) {}
    Paint(SweepGradient g) : value(std::move(g)) {}

    std::uint8_t kind() const noexcept;
    // Whether the paint must be resolved again when the appearance changes.
    bool depends_on_theme() const noexcept;
    friend bool operator==(const Paint&, const Paint&) = default;
};

// Opaque black or white, whichever contrasts more with `background` (WCAG
// relative luminance; alpha ignored; a tie gives black).
Rgba contrasting_text_color(const Rgba& background) noexcept;

}  // namespace yat::spec
