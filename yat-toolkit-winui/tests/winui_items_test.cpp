// Toolbar and menu lines as golden bytes, and the shortcut encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"
#include "yat/winui/items/item_lines.hpp"

namespace yat::winui {
namespace {

using spec::MenuEntry;
using spec::MenuImage;
using spec::MenuItem;
using spec::MenuRole;
using spec::ToolbarItem;
using K = spec::ToolbarItemKind;
using yat::testing::EnvGuard;
using yat::testing::TempDir;

// write_menu_lines appends to the string it is given, so each call here starts from an empty one
// to get just the lines of these entries.
std::string menu_text(const std::vector<MenuEntry>& entries) {
    std::string out;
    write_menu_lines(entries, out);
    return out;
}

// Each row pins the exact text for one kind of item: tab-separated fields, ended by a line feed,
// with the kind's letter first. Display 1 is written as icon, 2 as title and 0 as nothing.
TEST(WinuiItems, ToolbarLinesAreWrittenByteForByte) {
    // With no tooltip set, the label is written in the tooltip's field as well, hence Bold twice.
    ToolbarItem bold{.id = "bold", .label = "Bold", .image = MenuImage::symbol(0), .kind = {K::ToggleButton{true}},
                     .action = 7, .display = 1, .placement = 3};
    // Tabs and line feeds in the id and label each turn into one space, so "x\ty\nz" reads "x y z"
    // and cannot break the line apart. Its own tooltip is kept.
    ToolbarItem tabbed{.id = "a\tb", .label = "x\ty\nz", .tooltip = "tip", .action = 2, .enabled = false,
                       .placement = 5};
    ToolbarItem search{.id = "find", .label = "Find", .kind = {K::SearchField{"q\t", "Search", {"a", "b"}}},
                       .action = 3, .display = 2, .placement = 2};
    // A group spans several lines: G for the item, one g line per segment and a closing X. Its
    // fifth field is the selected index, here 1, where a toggle writes its checked state.
    ToolbarItem group{.id = "view", .label = "View",
                      .kind = {K::Segmented{{{"List", MenuImage::symbol(1)}, {"Grid", std::nullopt}}, 1}},
                      .action = 4, .placement = 1};
    // The menu's entries follow the M line in the same form write_menu_lines gives them, and an X
    // closes the item.
    ToolbarItem menu{.id = "more", .label = "More", .kind = {K::MenuButton{{MenuEntry{MenuItem{.title = "Go", .action = 5}}}}},
                     .action = 6};
    ToolbarItem label{.id = "l", .label = "Hi", .kind = {K::TextLabel{}}};
    // Placement 9 is outside the named ones and is written as automatic, just like the default of
    // 0.
    ToolbarItem separator{.id = "s", .kind = {K::BarSeparator{}}, .placement = 9};
    const struct {
        const char* name;
        ToolbarItem item;
        std::string lines;
    } rows[] = {
        {"toggle", bold, "T\tbold\t7\t1\t1\tE710\t\tBold\tBold\t\t\t\t\tprimary\ticon\n"},
        {"tabs and line feeds", tabbed, "B\ta b\t2\t0\t0\t\t\tx y z\ttip\t\t\t\t\tsecondary\t\n"},
        {"search field", search, "F\tfind\t3\t1\t0\t\t\tFind\tFind\tq \tSearch\ta\x1F" "b\t\tcontent\ttitle\n"},
        {"segmented group", group,
         "G\tview\t4\t1\t1\t\t\tView\tView\t\t\t\t\tcontent\t\ng\tE738\t\tList\ng\t\t\tGrid\nX\t\n"},
        {"menu button", menu, "M\tmore\t6\t1\t0\t\t\tMore\tMore\t\t\t\t\tautomatic\t\nA\t5\t-1\t0\t0\t1\tGo\t\t-1\nX\t\n"},
        {"label", label, "L\tl\t0\t1\t0\t\t\tHi\tHi\t\t\t\t\tautomatic\t\n"},
        {"separator, unknown placement", separator, "-\ts\t0\t1\t0\t\t\t\t\t\t\t\t\tautomatic\t\n"},
    };
    for (const auto& row : rows) EXPECT_EQ(write_toolbar_lines({row.item}), row.lines) << row.name;
    // Several items are simply joined, with nothing between them, because each one already ends in
    // a line feed.
    EXPECT_EQ(write_toolbar_lines({label, label}), std::string(rows[5].lines) + rows[5].lines);
}

TEST(WinuiItems, NamedImagesGiveTheirFileNameAndEscapedVectorText) {
    TempDir images{"winui-items-images"};
    TempDir vectors{"winui-items-vectors"};
    // Two roots point at the temporary folders and the other two are given no value, so that
    // settings on the machine running the test do not decide which images are found.
    EnvGuard image_root("YAT_IMAGE_ROOT", images.str()), raster("YAT_VECTOR_RASTER_ROOT", std::nullopt),
        asset("YAT_ASSET_ROOT", std::nullopt), vector_root("YAT_VECTOR_XAML_ROOT", vectors.str());
    images.write("star.png");
    vectors.write("star.xamlgeom", "<Path\n\tData=\"M0 0\"/>");
    ToolbarItem item{.id = "s", .label = "Star", .image = MenuImage::named("star"),
                     .kind = {K::Segmented{{{"One", MenuImage::named("star")}}, 0}}};
    // The vector text must stay within one field but keep its line breaks and tabs, so they become
    // \x1F and \x1E instead of spaces. Segment lines carry only the file name. The literal is
    // split before Data because D is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(write_toolbar_lines({item}),
              "G\ts\t0\t1\t0\t\tstar.png\tStar\tStar\t\t\t\t<Path\x1F\x1E" "Data=\"M0 0\"/>\tautomatic\t\n"
              "g\t\tstar.png\tOne\nX\t\n");
    // Menus show no named images.
    EXPECT_EQ(menu_text({MenuEntry{MenuItem{.title = "S", .image = MenuImage::named("star"), .action = 1}}}),
              "A\t1\t-1\t0\t0\t1\tS\t\t-1\n");
}

TEST(WinuiItems, MenuLinesAreWrittenByteForByte) {
    // Command gives bit 1 and shift bit 2, so this shortcut is written as key 78 (N) with
    // modifiers 3.
    const spec::KeyEquivalent ctrl_shift_n{.key = "n", .command = true, .shift = true};
    // Cut has a role but no action, so it is written as an R line with its role number and
    // standard title. Mine has an action, so it is an A line, yet it still takes the shortcut of
    // its role: 87 (W) with modifier 1.
    const std::vector<MenuEntry> menu{
        MenuEntry{spec::MenuSubmenu{"Fi\tle",
                                    {MenuEntry{MenuItem{.title = "New", .key_equivalent = ctrl_shift_n,
                                                        .image = MenuImage::symbol(0), .action = 7}},
                                     MenuEntry{spec::MenuSeparator{}},
                                     MenuEntry{MenuItem{.role = MenuRole::Cut}},
                                     MenuEntry{MenuItem{.title = "Mine", .action = 9, .enabled = false,
                                                        .check_state = true, .role = MenuRole::Close}}},
                                    std::nullopt, false}},
        MenuEntry{MenuItem{.check_state = false, .role = MenuRole::CheckForUpdates}},
        MenuEntry{MenuItem{.title = "Plain"}},
    };
    // A submenu opens with S and closes with E. The last field of an item is its check state: -1
    // for none, 0 for off and 1 for on.
    EXPECT_EQ(menu_text(menu),
              "S\t0\t-1\t0\t0\t1\tFi le\n"
              "A\t7\t-1\t78\t3\t1\tNew\tE710\t-1\n"
              "-\t0\t-1\t0\t0\t1\t\n"
              "R\t0\t0\t88\t1\t1\tCut\t\t-1\n"
              "A\t9\t-1\t87\t1\t0\tMine\t\t1\n"
              "E\t0\t-1\t0\t0\t1\t\n"
              "R\t0\t14\t0\t0\t1\tCheck for Updates\u2026\t\t0\n"
              "A\t0\t-1\t0\t0\t1\tPlain\t\t-1\n");
    // An empty menu adds nothing, and text already in the string is kept.
    std::string appended = "keep\n";
    write_menu_lines({}, appended);
    EXPECT_EQ(appended, "keep\n");
}

TEST(WinuiItems, KeyTextsMapToVirtualKeys) {
    // Single letters are taken in either case, but named keys only as spelled, so "up" gives 0. F
    // keys count from F1 at 112 to F12 at 123; "F+5" is read as 5 and gives 116, while F0, F13,
    // trailing characters and numbers too large to hold give 0. A lone "F" is the letter.
    const struct {
        const char* key;
        std::int32_t code;
    } rows[] = {
        {"a", 'A'},    {"z", 'Z'},      {"Q", 'Q'},       {"7", '7'},     {",", 0xBC},    {"-", 0xBD},
        {".", 0xBE},   {"/", 0xBF},     {"=", 0xBB},      {";", 0},       {"Up", 38},     {"Del", 46},
        {"Esc", 27},   {"Tab", 9},      {"End", 35},      {"Back", 8},    {"Left", 37},   {"Down", 40},
        {"Home", 36},  {"Enter", 13},   {"Space", 32},    {"Right", 39},  {"Return", 13}, {"Delete", 46},
        {"Escape", 27}, {"Backspace", 8}, {"up", 0},      {"F", 'F'},     {"F1", 112},    {"F12", 123},
        {"F+5", 116},  {"F13", 0},      {"F0", 0},        {"F-1", 0},     {"F1x", 0},     {"F+", 0},
        {"F99999999999999999999", 0},   {"", 0},          {"Tabs", 0},    {"\xC3\x9C", 0},
    };
    for (const auto& row : rows) EXPECT_EQ(virtual_key_of(row.key), row.code) << '"' << row.key << '"';
}

TEST(WinuiItems, ShortcutsComeFromTheKeyEquivalentElseTheRole) {
    // The expected pair is the virtual key and then the modifier bits, Control 1, Shift 2 and Alt
    // 4, so all three give 7. Where a key equivalent is set, nothing of the role's shortcut is
    // mixed in: F2 on a Copy item is 113 with no modifiers.
    const struct {
        const char* name;
        MenuItem item;
        MenuAccelerator expected;
    } rows[] = {
        {"primary modifier", {.key_equivalent = spec::KeyEquivalent{.key = "c", .command = true}}, {'C', 1}},
        {"all modifiers", {.key_equivalent = spec::KeyEquivalent{"/", false, true, true, true}}, {0xBF, 7}},
        {"key equivalent beats role", {.key_equivalent = spec::KeyEquivalent{.key = "F2"}, .role = MenuRole::Copy},
         {113, 0}},
        {"role default", {.role = MenuRole::NewWindow}, {'N', 1}},
        {"role without default", {.role = MenuRole::Quit}, {0, 0}},
        {"nothing", {}, {0, 0}},
    };
    for (const auto& row : rows) EXPECT_EQ(menu_accelerator(row.item), row.expected) << row.name;
}

}  // namespace
}  // namespace yat::winui
