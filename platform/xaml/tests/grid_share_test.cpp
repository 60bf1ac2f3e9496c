// A grid under a width limit that mixes star and Auto columns: the star
// column's children are measured in what the Auto columns and the spacing
// leave, so wrapping text there wraps at the grid's width.
#include <limits>

#include "xaml_fixture.hpp"

namespace xaml_tests {
namespace {

TEST(GridShare, StarColumnsMeasureInWhatAutoColumnsLeave) {
    run([] {
        const std::u16string words = u"words enough to wrap onto a few lines when narrow";
        for (double spacing : {0.0, 10.0}) {
            SCOPED_TRACE(spacing);
            muxc::Grid grid;
            grid.ColumnSpacing(spacing);
            muxc::ColumnDefinition star;
            star.Width({1, mux::GridUnitType::Star});
            muxc::ColumnDefinition automatic;
            automatic.Width({1, mux::GridUnitType::Auto});
            grid.ColumnDefinitions().Append(star);
            grid.ColumnDefinitions().Append(automatic);
            muxc::TextBlock text;
            text.Text(hstring(words));
            text.TextWrapping(mux::TextWrapping::Wrap);
            grid.Children().Append(text);
            muxc::Border fixed;
            fixed.Width(40);
            fixed.Height(10);
            muxc::Grid::SetColumn(fixed, 1);
            grid.Children().Append(fixed);

            grid.Measure({150, std::numeric_limits<float>::infinity()});
            muxc::TextBlock alone;
            alone.Text(hstring(words));
            alone.TextWrapping(mux::TextWrapping::Wrap);
            alone.Measure({static_cast<float>(150 - 40 - spacing), std::numeric_limits<float>::infinity()});
            EXPECT_EQ(grid.DesiredSize().Height, alone.DesiredSize().Height);
            EXPECT_GT(alone.DesiredSize().Height, 2 * kSansPitch) << "the text wraps there";

            // Without a limit the star column takes its content's width: one line.
            grid.Measure({std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()});
            EXPECT_NEAR(grid.DesiredSize().Height, kSansPitch, 0.01);
        }
    });
}

}  // namespace
}  // namespace xaml_tests
