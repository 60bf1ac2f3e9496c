// A digesting painter's digest is equal for two runs that ask for the same
// pixels and differs when anything that reaches a pixel differs: a request's
// arguments, or the transform, clip or opacity group it is drawn under.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "yat/platform/gfx/surface.hpp"
#include "yat/platform/gfx/text.hpp"

namespace paint_digest_tests {
namespace {

namespace gfx = yat::platform::gfx;
using gfx::Color;
using gfx::Painter;
using gfx::Path;

constexpr Color pink = Color::from_argb(0xFFFF3366);
constexpr Color blue = Color::from_argb(0xFF3366FF);

// Makes a new painter for each call, with bounds of 200 by 100 and no surface, so no state carries
// over between two digests that are compared.
std::uint64_t digest_of(const std::function<void(Painter&)>& paint) {
    Painter p(Painter::Digesting{}, {0, 0, 200, 100});
    paint(p);
    return p.take_digest();
}

// Undoes the transform it sets, so it can be called inside a clip or group without moving what
// follows. The card lands on x 10 to 90 and y 20 to 60.
void card(Painter& p) {
    p.save();
    p.transform(gfx::Matrix::translation(10, 20));
    p.fill(Path::rounded_rectangle({0, 0, 80, 40}, gfx::CornerRadius::uniform(4)), pink);
    p.restore();
}

TEST(PaintDigest, AnythingThatReachesAPixelChangesTheDigest) {
    const std::uint64_t reference = digest_of(card);
    EXPECT_EQ(digest_of(card), reference) << "the same requests";
    const std::vector<std::pair<std::string, std::function<void(Painter&)>>> others{
        {"another colour", [](Painter& p) {
             p.transform(gfx::Matrix::translation(10, 20));
             p.fill(Path::rounded_rectangle({0, 0, 80, 40}, gfx::CornerRadius::uniform(4)), blue);
         }},
        {"moved by a pixel", [](Painter& p) {
             p.transform(gfx::Matrix::translation(11, 20));
             p.fill(Path::rounded_rectangle({0, 0, 80, 40}, gfx::CornerRadius::uniform(4)), pink);
         }},
        {"another radius", [](Painter& p) {
             p.transform(gfx::Matrix::translation(10, 20));
             p.fill(Path::rounded_rectangle({0, 0, 80, 40}, gfx::CornerRadius::uniform(5)), pink);
         }},
        {"under a clip", [](Painter& p) {
             // The clip ends at 50 both ways and so cuts through the card; one that held the whole
             // card would not change a pixel.
             p.clip(gfx::Rect{0, 0, 50, 50});
             card(p);
         }},
        {"in an opacity group", [](Painter& p) {
             p.push_opacity(0.5);
             card(p);
             p.pop_opacity();
         }},
        {"stroked, not filled", [](Painter& p) {
             p.transform(gfx::Matrix::translation(10, 20));
             p.stroke(Path::rounded_rectangle({0, 0, 80, 40}, gfx::CornerRadius::uniform(4)), pink, {});
         }},
        {"and a shadow", [](Painter& p) {
             // No transform is set yet, so the box is given where the card will land. The card's
             // own request stays the same, and the shadow alone has to change the digest.
             p.drop_shadow(Path::rectangle({10, 20, 80, 40}), Color{40, 0, 0, 0}, {0, 2}, 4);
             card(p);
         }},
    };
    for (const auto& [what, paint] : others) EXPECT_NE(digest_of(paint), reference) << what;
}

TEST(PaintDigest, ClipsAndGroupsEndWithTheirFrame) {
    // What is drawn after a restore or a pop is drawn as it would be without the clip or group.
    const std::uint64_t plain = digest_of([](Painter& p) { p.fill_rectangle({0, 0, 10, 10}, pink); });
    // Both sides save and restore, so the clip is the one difference between them, and it must be
    // gone by the time of the fill.
    EXPECT_EQ(digest_of([](Painter& p) {
                  p.save();
                  p.clip(gfx::Rect{0, 0, 5, 5});
                  p.restore();
                  p.fill_rectangle({0, 0, 10, 10}, pink);
              }),
              digest_of([](Painter& p) {
                  p.save();
                  p.restore();
                  p.fill_rectangle({0, 0, 10, 10}, pink);
              }));
    // State calls must add nothing to the digest by themselves. That is also why the rows of the
    // test above can leave out the save and restore that card makes.
    EXPECT_EQ(digest_of([](Painter& p) {
                  p.save();
                  p.clip(gfx::Rect{0, 0, 5, 5});
                  p.restore();
              }),
              digest_of([](Painter&) {}))
        << "a clip alone paints nothing";
    EXPECT_NE(plain, digest_of([](Painter&) {}));
    // A clip narrows what clip_meets answers, as a drawing painter's does.
    Painter p(Painter::Digesting{}, {0, 0, 200, 100});
    // No clip is set yet: the painter's own bounds end at x 200 and already shut out a box at 250.
    EXPECT_FALSE(p.clip_meets({250, 0, 10, 10}));
    p.clip(gfx::Rect{0, 0, 50, 50});
    // The box runs from 40 to 60 and the clip ends at 50, so a partial overlap counts as meeting.
    EXPECT_TRUE(p.clip_meets({40, 40, 20, 20}));
    EXPECT_FALSE(p.clip_meets({60, 0, 10, 10}));
}

TEST(PaintDigest, TextDigestsItsGlyphsAndImagesTheirPixels) {
    const gfx::FontSpec font;
    // Lays the words out anew on each call, so equal digests have to come from the glyphs and not
    // from a shared layout object.
    const auto text = [&](const char* words, Color c) {
        return digest_of([&](Painter& p) { p.draw_text(gfx::TextLayout(words, font), {4, 4}, c); });
    };
    EXPECT_EQ(text("Inbox", pink), text("Inbox", pink));
    EXPECT_NE(text("Inbox", pink), text("Index", pink));
    EXPECT_NE(text("Inbox", pink), text("Inbox", blue));
    gfx::Surface a(4, 4), b(4, 4);
    const auto image = [](const gfx::Surface& s) {
        return digest_of([&](Painter& p) { p.draw_image(s, {0, 0, 16, 16}, gfx::Stretch::fill); });
    };
    EXPECT_EQ(image(a), image(b));
    // Pixel 5 is column 1 of row 1. It turns from transparent to opaque black, so a change of
    // alpha alone has to reach the digest.
    b.pixels()[5] = 0xFF000000;
    EXPECT_NE(image(a), image(b));
}

TEST(PaintDigest, TakingTheDigestStartsTheNextAfreshAndADrawingPainterHasNone) {
    Painter p(Painter::Digesting{}, {0, 0, 200, 100});
    p.fill_rectangle({0, 0, 10, 10}, pink);
    const std::uint64_t first = p.take_digest();
    p.fill_rectangle({0, 0, 10, 10}, pink);
    // Equal to the first because taking a digest resets it; without the reset this one would cover
    // two fills.
    EXPECT_EQ(p.take_digest(), first);
    EXPECT_NE(p.take_digest(), first) << "nothing asked since";
    gfx::Surface s(10, 10);
    Painter drawing(s);
    drawing.fill_rectangle({0, 0, 10, 10}, pink);
    EXPECT_EQ(drawing.take_digest(), 0u);
    EXPECT_EQ(s.color_at(5, 5), pink) << "and it draws";
}

}  // namespace
}  // namespace paint_digest_tests
