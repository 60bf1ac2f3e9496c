// Texts and numbers the shim takes for lists, shortcuts and displays.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/winui/styles/fonts.hpp"

namespace yat::winui {
namespace {

// An entry is the 0xAARRGGBB number written in decimal. Half alpha is 0.5 × 255 = 127.5, cut to
// 127, and 127 × 2^24 is 2130706432. In the second case 1.7 and -0.2 are first brought to 1 and 0,
// which gives 0xFFFF0000. A missing colour is a plain 0.
TEST(WinuiEncodings, ColourListEntriesAreDecimalWireColours) {
    const spec::Theme theme = spec::Theme::make(false);
    const std::pair<std::optional<spec::Color>, std::string> cases[] = {
        {spec::Color::rgba(0, 0, 0, 0.5), "2130706432"},  // alpha 127
        {spec::Color::rgba(1.7, -0.2, 0, 1), "4294901760"},
        {std::nullopt, "0"},
    };
    for (const auto& [color, text] : cases) EXPECT_EQ(color_list_entry(color, theme), text);
}

TEST(WinuiEncodings, ShortcutLinesCannotBeBrokenByTheirFields) {
    // A tab parts title from address and a newline ends the line, so both are turned into spaces
    // inside the fields. One tab is left, the separator.
    EXPECT_EQ(shortcut_line("New\ttask\n", "tavrin://new\tx"), "New task \ttavrin://new x");
    EXPECT_EQ(shortcut_title("plain title", false), "plain title");
}

TEST(WinuiEncodings, ItemLinesAndTextEntries) {
    // Newlines separate the items, so one inside an item travels as 0x1f. The absent second item
    // keeps its empty line, and the third stays third.
    EXPECT_EQ(icon_lines({std::string("<a>\n<b>"), std::nullopt, std::string("c")}), "<a>\x1f<b>\n\nc");
    EXPECT_EQ(tint_lines({std::nullopt, spec::Color::rgba(0, 0, 0, 1)}), "0\n4278190080");
    // The length is passed because a literal would end at the NUL. The NUL is dropped from the
    // text, and the absent entry adds an empty line.
    EXPECT_EQ(text_lines({std::string("a\0b", 3), std::nullopt}), "ab\n");
    EXPECT_EQ(text_lines({}), "");
}

TEST(WinuiEncodings, DisplayNamesAreCopiedUpToTheirEnd) {
    YatXamlMonitor monitor{};
    // Eight bytes are the seven of "Screen " and the 0xFF, without a terminator; the zeroed struct
    // supplies it. 0xFF is not UTF-8 and comes back as U+FFFD.
    std::memcpy(monitor.name, "Screen \xff", 8);
    EXPECT_EQ(display_name(monitor), "Screen \xef\xbf\xbd");
    std::memset(monitor.name, 'x', sizeof monitor.name);  // no NUL at all: the whole field
    EXPECT_EQ(display_name(monitor), std::string(sizeof monitor.name, 'x'));
}

TEST(WinuiEncodings, GradientStopsClampTheirOffsets) {
    const ShimStops stops = shim_stops({{-0.5, spec::Color::rgba(0, 0, 0)}, {1.2, spec::Color::rgba(1, 1, 1)}},
                                       spec::Theme::make(false));
    EXPECT_EQ(stops.offsets, (std::vector<double>{0, 1}));
    EXPECT_EQ(stops.colors, (std::vector<std::uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
}

}  // namespace
}  // namespace yat::winui

namespace yat::winui {
namespace {

TEST(WinuiFonts, AnApplicationFontResolvesToItsFileUrlAndIsLookedUpOnce) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "no DejaVu Sans on this machine";
    yat::testing::TempDir fonts("yat-winui-fonts");
    // The new file name says nothing of the family, so the match has to come from the font's own
    // data. Its space shows up as %20 in the URL.
    std::filesystem::copy_file(dejavu, fonts.path() / "my font.ttf");
    yat::testing::on_fresh_thread([&] {
        std::string resolved;
        {
            // The guard ends with this block, so the later lookup runs without the root.
            yat::testing::EnvGuard root("YAT_FONT_ROOT", fonts.path().string());
            resolved = resolve_font_family("dejavu sans");
            EXPECT_EQ(resolve_font_family("No Such Family"), "No Such Family");
        }
        EXPECT_EQ(resolved, "file://" + fonts.path().string() + "/my%20font.ttf#dejavu sans");
        // Kept for the thread: the root is gone, the answer stays.
        EXPECT_EQ(resolve_font_family("dejavu sans"), resolved);
    });
}

}  // namespace
}  // namespace yat::winui
