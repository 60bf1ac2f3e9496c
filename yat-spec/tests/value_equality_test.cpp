// Value equality of the inputs that effects compare before touching a native view:
// colours, paints, canvas shapes and commands, menu entries. Numbers compare as
// doubles (NaN never equal, 0.0 equal to -0.0), optionals equal only when both are
// absent or both equal, lists by length then pairwise, kinds before members.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "yat/spec/canvas.hpp"
#include "yat/spec/menu_entry.hpp"

namespace {

using namespace yat::spec;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

template <class T>
struct EqualityCase {
    const char* name;
    T a;
    T b;
    bool equal;
};

template <class T>
void expect_cases(const std::vector<EqualityCase<T>>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name << " (swapped)";
    }
}

TEST(ValueEquality, Colours) {
    const Color same_nan = Color::rgba(nan, 0, 0, 1);
    expect_cases<Color>({
        {"negative zero", Color::rgba(0, 0, 0, 0), Color::rgba(-0.0, 0, 0, 0), true},
        {"a NaN component", Color::rgba(nan, 0, 0, 1), Color::rgba(nan, 0, 0, 1), false},
        {"the very same NaN colour", same_nan, same_nan, false},
        {"themed without alpha and with 1.0", Color::themed(ThemeColor::Accent),
         Color::themed(ThemeColor::Accent, 1.0), false},
        {"themed, same slot and alpha", Color::themed(ThemeColor::Link, 0.5), Color::themed(ThemeColor::Link, 0.5),
         true},
        {"themed, other slot", Color::themed(ThemeColor::Link), Color::themed(ThemeColor::Accent), false},
        {"adaptive differing only in the dark variant", Color::adaptive({1, 1, 1, 1}, {0, 0, 0, 1}),
         Color::adaptive({1, 1, 1, 1}, {0, 0, 0, 0.5}), false},
        {"rgba against adaptive of the same numbers", Color::rgba(1, 1, 1),
         Color::adaptive({1, 1, 1, 1}, {1, 1, 1, 1}), false},
    });
    // Lists of optional colours: length first, absent equals only absent.
    using Colours = std::vector<std::optional<Color>>;
    const Colours two = {Color::rgba(1, 0, 0), std::nullopt};
    EXPECT_EQ(two, (Colours{Color::rgba(1, 0, 0), std::nullopt}));
    EXPECT_NE(two, (Colours{Color::rgba(1, 0, 0)})) << "a prefix";
    EXPECT_NE(two, (Colours{Color::rgba(1, 0, 0), Color::rgba(0, 0, 0)}));
    using Texts = std::vector<std::optional<std::string>>;
    EXPECT_NE((Texts{std::nullopt}), (Texts{std::string()})) << "absent is not the empty text";
    EXPECT_NE((Texts{"a"}), (Texts{"A"})) << "bytes, no case folding";
}

TEST(ValueEquality, Paints) {
    const std::vector<GradientStop> stops = {{0.0, Color::rgba(1, 0, 0)}, {1.0, Color::rgba(0, 0, 1)}};
    auto linear = [&](std::vector<GradientStop> s) { return Paint(LinearGradient{std::move(s), 0, 0, 1, 1}); };
    expect_cases<Paint>({
        {"solid colours", Paint(Color::rgba(1, 0, 0)), Paint(Color::rgba(1, 0, 0)), true},
        {"solid of other colour kinds", Paint(Color::rgba(1, 0, 0)), Paint(Color::themed(ThemeColor::Critical)),
         false},
        {"equal gradients", linear(stops), linear(stops), true},
        {"a stop list that is a prefix", linear(stops), linear({stops[0]}), false},
        {"a stop's offset", linear(stops), linear({{0.0, Color::rgba(1, 0, 0)}, {0.5, Color::rgba(0, 0, 1)}}),
         false},
        {"a NaN offset", linear({{nan, Color::rgba(1, 0, 0)}}), linear({{nan, Color::rgba(1, 0, 0)}}), false},
        {"linear against radial", linear(stops), Paint(RadialGradient{stops, 0, 0, 1}), false},
        {"radial against sweep", Paint(RadialGradient{stops, 0, 0, 1}), Paint(SweepGradient{stops, 0, 0, 1}), false},
        {"solid against a gradient", Paint(Color::rgba(0, 0, 0)), linear({}), false},
    });
}

CanvasShape closed_path(std::vector<PathElement> elements, bool even_odd) {
    return {CanvasShape::Path{std::move(elements), even_odd}};
}

TEST(ValueEquality, CanvasShapes) {
    const std::vector<PathElement> square = {{PathElement::MoveTo{0, 0}}, {PathElement::LineTo{1, 0}},
                                             {PathElement::LineTo{1, 1}}, {PathElement::Close{}}};
    std::vector<PathElement> curved = square;
    curved[1] = {PathElement::QuadTo{1, 0, 1, 0}};
    expect_cases<CanvasShape>({
        {"rects", {CanvasShape::Rect{0, 0, 1, 1}}, {CanvasShape::Rect{-0.0, 0, 1, 1}}, true},
        {"rect against ellipse of the same numbers", {CanvasShape::Rect{0, 0, 1, 1}},
         {CanvasShape::Ellipse{0, 0, 1, 1}}, false},
        {"arcs", {CanvasShape::Arc{-90, 180, 0, 0, 10, 10}}, {CanvasShape::Arc{-90, 180, 0, 0, 10, 10}}, true},
        {"an arc's sweep", {CanvasShape::Arc{-90, 180, 0, 0, 10, 10}}, {CanvasShape::Arc{-90, 90, 0, 0, 10, 10}},
         false},
        {"polylines of other lengths", {CanvasShape::Polyline{{{0, 0}, {1, 1}}}},
         {CanvasShape::Polyline{{{0, 0}}}}, false},
        {"equal paths", closed_path(square, false), closed_path(square, false), true},
        {"paths differing only in the fill rule", closed_path(square, false), closed_path(square, true), false},
        {"an element's kind", closed_path(square, false), closed_path(curved, false), false},
    });
}

CanvasCommand text(std::string content, std::optional<std::string> family,
                   std::optional<FontWeight> weight = std::nullopt, double x = 0) {
    CanvasCommand::DrawText text;
    text.text = std::move(content);
    text.family = std::move(family);
    text.weight = weight;
    text.x = x;
    text.size = 12;
    return {text};
}

TEST(ValueEquality, CanvasCommands) {
    const CanvasShape box{CanvasShape::Rect{0, 0, 10, 10}};
    const Paint red = Color::rgba(1, 0, 0);
    const StrokeStyle thin{1.0, {2.0, 1.0}, 10.0, 0.0, 0, 0};
    StrokeStyle other_dash = thin;
    other_dash.dashes = {2.0, 2.0};
    StrokeStyle other_join = thin;
    other_join.join = 1;
    using C = CanvasCommand;
    expect_cases<C>({
        {"fills", {C::Fill{box, red}}, {C::Fill{box, red}}, true},
        {"fill against clip of the same shape", {C::Fill{box, red}}, {C::Clip{box}}, false},
        {"strokes", {C::Stroke{box, thin, red}}, {C::Stroke{box, thin, red}}, true},
        {"a dash", {C::Stroke{box, thin, red}}, {C::Stroke{box, other_dash, red}}, false},
        {"a line join", {C::Stroke{box, thin, red}}, {C::Stroke{box, other_join, red}}, false},
        {"texts", text("a", "DejaVu Sans", FontWeight::Bold), text("a", "DejaVu Sans", FontWeight::Bold), true},
        {"a text without family", text("a", "DejaVu Sans"), text("a", std::nullopt), false},
        {"a text's weight absent", text("a", std::nullopt, FontWeight::Regular), text("a", std::nullopt), false},
        {"a text's anchor", text("a", std::nullopt, std::nullopt, 1.0), text("a", std::nullopt, std::nullopt, 2.0),
         false},
        {"points filled and stroked", {C::PointsShape{{{1, 1}}, box, std::nullopt, red}},
         {C::PointsShape{{{1, 1}}, box, thin, red}}, false},
        {"points with equal styles", {C::PointsShape{{{1, 1}}, box, thin, red}},
         {C::PointsShape{{{1, 1}}, box, thin, red}}, true},
        {"images without a source rect", {C::DrawImage{std::nullopt, 7, {0, 0, 1, 1}, 1}},
         {C::DrawImage{std::nullopt, 7, {0, 0, 1, 1}, 1}}, true},
        {"an image's id", {C::DrawImage{std::nullopt, 7, {0, 0, 1, 1}, 1}},
         {C::DrawImage{std::nullopt, 8, {0, 0, 1, 1}, 1}}, false},
        {"two absent shadows, whatever their numbers", {C::Shadow{std::nullopt, 1, 2, 3}},
         {C::Shadow{std::nullopt, 4, 5, 6}}, true},
        {"a shadow against none", {C::Shadow{Color::rgba(0, 0, 0), 1, 2, 3}}, {C::Shadow{std::nullopt, 1, 2, 3}},
         false},
        {"shadows' blur", {C::Shadow{Color::rgba(0, 0, 0), 1, 2, 3}}, {C::Shadow{Color::rgba(0, 0, 0), 9, 2, 3}},
         false},
        {"settings", {C::Setting{2}}, {C::Setting{3}}, false},
        {"saves", {C::Save{}}, {C::Save{}}, true},
        {"save against restore", {C::Save{}}, {C::Restore{}}, false},
        {"a NaN transform", {C::Transform{nan, 0, 0, 1, 0, 0}}, {C::Transform{nan, 0, 0, 1, 0, 0}}, false},
    });
    using Commands = std::vector<CanvasCommand>;
    const Commands two = {{C::Save{}}, {C::Fill{box, red}}};
    EXPECT_EQ(two, (Commands{{C::Save{}}, {C::Fill{box, red}}}));
    EXPECT_NE(two, (Commands{{C::Save{}}})) << "a prefix";
    EXPECT_NE(two, (Commands{{C::Fill{box, red}}, {C::Save{}}})) << "order counts";
}

MenuEntry item(std::string title, std::optional<KeyEquivalent> key = std::nullopt) {
    return {MenuItem{.title = std::move(title), .key_equivalent = std::move(key)}};
}

TEST(ValueEquality, MenuEntries) {
    const KeyEquivalent undo{"z", true, false, false, false};
    const KeyEquivalent redo{"z", true, true, false, false};
    MenuItem unchecked{.title = "Bold", .check_state = false};
    MenuItem not_a_check{.title = "Bold"};
    auto submenu = [](std::optional<StandardMenu> standard, std::vector<MenuEntry> children, bool enabled = true) {
        return MenuEntry{MenuSubmenu{"Edit", std::move(children), standard, enabled}};
    };
    expect_cases<MenuEntry>({
        {"same items", item("Undo", undo), item("Undo", undo), true},
        {"key equivalents differing in Shift", item("Undo", undo), item("Undo", redo), false},
        {"no key against an empty key", item("Undo"), item("Undo", KeyEquivalent{}), false},
        {"titles by bytes", item("Undo"), item("undo"), false},
        {"checked absent against false", {unchecked}, {not_a_check}, false},
        {"a named image against a symbol", {MenuItem{.image = MenuImage::named("star")}},
         {MenuItem{.image = MenuImage::symbol(3)}}, false},
        {"symbols of one index", {MenuItem{.image = MenuImage::symbol(3)}}, {MenuItem{.image = MenuImage::symbol(3)}},
         true},
        {"action ids", {MenuItem{.action = 1}}, {MenuItem{.action = 2}}, false},
        {"roles, absent against one", {MenuItem{.role = MenuRole::Copy}}, {MenuItem{}}, false},
        {"separators", {MenuSeparator{}}, {MenuSeparator{}}, true},
        {"separator against an item", {MenuSeparator{}}, item(""), false},
        {"submenus, both without kind tag", submenu(std::nullopt, {item("Undo")}), submenu(std::nullopt, {item("Undo")}),
         true},
        {"submenus, kind tag absent against Edit", submenu(std::nullopt, {}), submenu(StandardMenu::Edit, {}), false},
        {"submenus, same kind tag", submenu(StandardMenu::Edit, {}), submenu(StandardMenu::Edit, {}), true},
        {"submenus, a child deeper down", submenu(std::nullopt, {submenu(std::nullopt, {item("a")})}),
         submenu(std::nullopt, {submenu(std::nullopt, {item("b")})}), false},
        {"submenus, a child list that is a prefix", submenu(std::nullopt, {item("a"), item("b")}),
         submenu(std::nullopt, {item("a")}), false},
        {"submenus differing only in being enabled", submenu(std::nullopt, {item("a")}, true),
         submenu(std::nullopt, {item("a")}, false), false},
    });
}

}  // namespace
