// Writes the planner's illustrations as PNG images ("{name}.png" in the folder
// given), painted at build time with the platform's renderer: "hills", the
// header card's picture, 105 x 64, a pale sun over three rows of hills whose
// shades read on the card's violet in either theme (the card keeps its colour
// in both). The sky is left clear for the card to show through.
#include <cstdio>
#include <filesystem>

#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace {

namespace gfx = yat::platform::gfx;

constexpr int kWidth = 105, kHeight = 64;

// A hill's outline from the left edge to the right one, closed along the bottom.
gfx::Path hill(double left_y, gfx::Point c1, gfx::Point c2, double right_y) {
    gfx::Path path;
    path.move_to({0, kHeight});
    path.line_to({0, left_y});
    path.cubic_to(c1, c2, {kWidth, right_y});
    path.line_to({kWidth, kHeight});
    path.close();
    path.fill_rule = gfx::FillRule::nonzero;
    return path;
}

gfx::Surface hills() {
    gfx::Surface image(kWidth, kHeight);
    gfx::Painter p(image);
    p.fill(gfx::Path::ellipse({66, 8, 18, 18}), gfx::Color::from_argb(0xFFF4D58A));
    p.fill(hill(38, {28, 14}, {60, 30}, 34), gfx::Color::from_argb(0xFF7D6BA6));
    p.fill(hill(50, {34, 30}, {70, 52}, 30), gfx::Color::from_argb(0xFFA493CB));
    p.fill(hill(58, {40, 44}, {74, 62}, 48), gfx::Color::from_argb(0xFFD8CCEE));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    if (!gfx::write_png(hills(), folder / "hills.png")) {
        std::fprintf(stderr, "cannot write %s\n", (folder / "hills.png").c_str());
        return 1;
    }
    return 0;
}
