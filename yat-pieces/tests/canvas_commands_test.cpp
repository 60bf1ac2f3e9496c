// Canvas command steps: a stroke's fixed style, and theme colours resolved with a
// tracked read so that only a change of the slot's colour makes a list unequal.
#include <vector>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/appearance/appearance.hpp"
#include "yat/pieces/leaves/canvas_commands.hpp"
#include "yat/reactive/effect.hpp"

namespace yat::pieces {
namespace {

using Commands = std::vector<spec::CanvasCommand>;

class CanvasCommands : public testing::PiecesTest {
public:
    // The platform's accent colour; every other slot stays the same.
    spec::Rgba accent{0, 0, 1, 1};
    void script_palette() {
        recording->answers.prefers_dark = [] { return false; };
        recording->answers.semantic_color = [this](std::uint8_t slot) {
            return slot == 0 ? accent : spec::Rgba{0.5, 0.5, 0.5, 1};
        };
    }
};

TEST_F(CanvasCommands, StrokesResolveThemeColoursTracked) {
    run([&](auto& loop) {
        start();
        script_palette();
        core::refresh_theme();
        const spec::CanvasShape ring{spec::CanvasShape::Arc{-90, 180, 0, 0, 20, 20}};
        const spec::Color themed = spec::Color::themed(spec::ThemeColor::Accent);

        Commands literal;
        stroke_shape(literal, ring, spec::Color::rgba(1, 0, 0), 2.0);
        const auto& stroke = std::get<spec::CanvasCommand::Stroke>(literal.at(0).value);
        EXPECT_EQ(stroke.style, (spec::StrokeStyle{2.0, {}, 10.0, 0.0, 0, 0}));
        EXPECT_EQ(stroke.paint, spec::Paint(spec::Color::rgba(1, 0, 0)));

        std::vector<Commands> built;
        reactive::create_effect([&] {
            Commands commands;
            stroke_shape(commands, ring, themed, 3.0);
            built.push_back(std::move(commands));
        });
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(std::get<spec::CanvasCommand::Stroke>(built[0][0].value).paint,
                  spec::Paint(spec::Color(accent)));

        accent = {1, 0.5, 0, 1};  // the slot's colour changes
        core::refresh_theme();
        loop.run_pending();
        ASSERT_EQ(built.size(), 2u) << "the theme is read tracked";
        EXPECT_NE(built[0], built[1]);

        core::refresh_theme();  // a refresh that leaves the slot's colour as it was
        loop.run_pending();
        ASSERT_EQ(built.size(), 3u) << "a refresh notifies readers";
        EXPECT_EQ(built[1], built[2]) << "equal lists: nothing to redraw";
    });
}

}  // namespace
}  // namespace yat::pieces
