// The conic gradient's colours and its fan of wedges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "canvas/conic_gradient.hpp"

namespace {

using yat::xaml::Colour;
using yat::xaml::GradientStopValue;

const std::vector<GradientStopValue> red_to_blue = {{0.0f, {0xFF, 0xFF, 0, 0}}, {1.0f, {0xFF, 0, 0, 0xFF}}};

TEST(SurfacesConic, ColourAtAPosition) {
    const std::vector<GradientStopValue> three = {
        {0.25f, {0, 0, 0, 0}}, {0.75f, {255, 100, 9, 0}}, {0.75f, {255, 0, 0, 200}}};
    struct Case {
        double position;
        Colour expected;
    };
    const Case cases[] = {
        {0.0, {0, 0, 0, 0}},          // before the first stop
        {0.25, {0, 0, 0, 0}},         // at it
        {0.5, {128, 50, 5, 0}},       // halfway: 127.5 and 4.5 round away from zero
        {0.75, {255, 100, 9, 0}},     // the first stop at the position wins
        {0.9, {255, 0, 0, 200}},      // after the last
    };
    for (const Case& c : cases) {
        Colour got = yat::xaml::gradient_color_at(three, c.position);
        EXPECT_EQ(got, c.expected) << "at " << c.position << ": " << int(got.A) << "," << int(got.R) << ","
                                   << int(got.G) << "," << int(got.B);
    }
    EXPECT_EQ(yat::xaml::gradient_color_at({}, 0.5), Colour{});
}

TEST(SurfacesConic, TheColourFollowsTheAngleFromTheStart) {
    yat::xaml::PixelTarget target(101, 101);
    const yat::xaml::DrawBox whole{0, 0, 101, 101};
    yat::xaml::fill_conic_gradient(target, whole, whole, 0.5, 0.5, 90, red_to_blue);
    auto at = [&](int x, int y) { return target.pixels()[static_cast<std::size_t>(y) * 101 + x]; };
    // The start angle 90 points down; positions grow clockwise (towards -x).
    auto expect_near = [](Colour got, double position) {
        Colour want = yat::xaml::gradient_color_at(red_to_blue, position);
        EXPECT_NEAR(got.R, want.R, 3) << position;
        EXPECT_NEAR(got.B, want.B, 3) << position;
        EXPECT_EQ(got.A, 0xFF);
    };
    expect_near(at(40, 100), 0.02);  // just past the start, below the centre
    expect_near(at(0, 50), 0.25);
    expect_near(at(50, 0), 0.5);
    expect_near(at(100, 50), 0.75);
    for (Colour pixel : target.pixels()) EXPECT_EQ(pixel.A, 0xFF) << "every pixel is covered";
}

TEST(SurfacesConic, NothingIsDrawnForAnEmptyArea) {
    yat::xaml::PixelTarget target(4, 4);
    yat::xaml::fill_conic_gradient(target, {0, 0, 0, 4}, {0, 0, 4, 4}, 0.5, 0.5, 0, red_to_blue);
    for (Colour pixel : target.pixels()) EXPECT_EQ(pixel, Colour{});
}

}  // namespace
