// Menu items, menu bars and context menus built from menu lines, on the
// stand-in: what they show, what a click and a shortcut report.
#include <string>
#include <vector>

#include "menus/menu_bar.hpp"
#include "surfaces_support.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace surfaces_tests {
namespace {

namespace vk = ::xaml::Windows::System;

// The handler receives only an action number and no context, so the numbers collect here for the
// tests to compare. Being thread_local, the list shows a report only when the handler runs on the
// thread that reads it.
thread_local std::vector<std::uint64_t> commands;
void record_command(std::uint64_t action) { commands.push_back(action); }

// A check item derives from MenuFlyoutItem, so the second cast covers it too. What matches neither
// cast, such as a separator, reads "-".
std::string text_of(const muxc::MenuFlyoutItemBase& item) {
    if (auto sub = item.try_as<muxc::MenuFlyoutSubItem>()) return ::xaml::to_string(sub.Text().str());
    if (auto plain = item.try_as<muxc::MenuFlyoutItem>()) return ::xaml::to_string(plain.Text().str());
    return "-";
}

// A menu's structure: "-" separators, "[x]" check items, "Title{...}" submenus.
std::string outline(const muxc::MenuFlyoutItemBaseCollection& items) {
    // Recursion handles nesting: a submenu adds its title, then its own outline in braces, so File
    // holding New and Recent with One reads "File{New,Recent{One}}" and an empty submenu reads
    // "Sub{}".
    std::string out;
    for (std::uint32_t i = 0; i < items.Size(); ++i) {
        auto item = items.GetAt(i);
        if (i != 0) out += ',';
        // The mark goes in before the text, so a checked item named Show gives "[x]Show".
        if (auto toggle = item.try_as<muxc::ToggleMenuFlyoutItem>()) out += toggle.IsChecked() ? "[x]" : "[ ]";
        out += text_of(item);
        if (auto sub = item.try_as<muxc::MenuFlyoutSubItem>()) out += '{' + outline(sub.Items()) + '}';
    }
    return out;
}

// Setup shared by the context menu tests: a button in the driver's window, reached by handle, with
// the command recorder registered for the scene's lifetime.
struct MenuScene {
    driver::Driver d{400, 300};
    void* target = yat::xaml::box_element(muxc::Button());
    MenuScene() {
        // Emptying the list before registering the handler keeps actions of an earlier test out of
        // this one.
        commands.clear();
        yat_xaml_set_command_handler(record_command);
        auto button = element<muxc::Button>(target);
        button.Content(::xaml::box_value(u"Target"));
        d.root().Children().Append(button);
        d.frame();
    }
    // The handler is registered globally, not per element, so it is taken back here; the boxed
    // handle made for target is released by hand as well.
    ~MenuScene() {
        yat_xaml_set_command_handler(nullptr);
        yat_xaml_destroy(target);
    }
    // Null when the button has no flyout, so call it only after a menu with items has been set.
    muxc::MenuFlyout context() const { return element<muxc::Button>(target).ContextFlyout().try_as<muxc::MenuFlyout>(); }
};

// Fields are separated by tabs and counted from 0: 0 is the kind of line, 1 the action, 3 the key,
// 4 the modifiers, 5 enabled, 6 the title, 7 the glyph in hexadecimal, 8 the check state (-1 for a
// plain item, 0 unchecked, 1 checked).
TEST(MenusItems, LinesBuildItemsSubmenusAndSeparators) {
    run([] {
        MenuScene scene;
        yat_xaml_set_context_menu(scene.target,
                                  "S\t0\t-1\t0\t0\t1\tFile\n"
                                  "A\t7\t-1\t78\t1\t1\tNew\tE710\t-1\n"
                                  "S\t0\t-1\t0\t0\t1\tRecent\nA\t8\t-1\t0\t0\t1\tOne\t\t-1\nE\t0\t-1\t0\t0\t1\t\n"
                                  "E\t0\t-1\t0\t0\t1\t\n"
                                  "E\t0\t-1\t0\t0\t1\t\n"  // at top level: ignored
                                  "-\t0\t-1\t0\t0\t1\t\n"
                                  "A\t9\t-1\t0\t0\t1\tShow\t\t1\n"
                                  "A\n"
                                  "Zz\t5\t-1\tx\t\t0\tOdd\tnothex\t\n"
                                  "S\t0\t-1\t0\t0\t1\tOpen\nA\t1\t-1\t0\t0\t1\tLeft open\t\t0\n");
        auto items = scene.context().Items();
        // The first two E lines close Recent and File. The bare "A" line has no title, hence the
        // empty place between two commas, and the unknown kind "Zz" still becomes an ordinary
        // item. Open lacks its E line and keeps what follows.
        EXPECT_EQ(outline(items), "File{New,Recent{One}},-,[x]Show,,Odd,Open{[ ]Left open}");
        auto file = items.GetAt(0).as<muxc::MenuFlyoutSubItem>();
        auto new_item = file.Items().GetAt(0).as<muxc::MenuFlyoutItem>();
        auto icon = new_item.Icon().try_as<muxc::FontIcon>();
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon.Glyph().str(), u"\uE710");
        // Key 78 is the code of N and modifier value 1 becomes Control, so this item gets Ctrl+N
        // as a real accelerator.
        ASSERT_EQ(new_item.KeyboardAccelerators().Size(), 1u);
        EXPECT_EQ(new_item.KeyboardAccelerators().GetAt(0).Key(), vk::VirtualKey{78});
        EXPECT_EQ(new_item.KeyboardAccelerators().GetAt(0).Modifiers(), vk::VirtualKeyModifiers::Control);
        auto odd = items.GetAt(4).as<muxc::MenuFlyoutItem>();
        EXPECT_FALSE(odd.IsEnabled()) << "field 5 \"0\" disables";
        EXPECT_FALSE(odd.Icon()) << "a glyph that is not hexadecimal gives no icon";
        // Its key field is "x", which is no number, so no accelerator is made.
        EXPECT_EQ(odd.KeyboardAccelerators().Size(), 0u);
        // Item 3 comes from the bare "A" line: a missing field 5 counts as enabled.
        EXPECT_TRUE(items.GetAt(3).as<muxc::MenuFlyoutItem>().IsEnabled());

        // An empty text removes the menu and leaves the element hit-testable.
        yat_xaml_set_context_menu(scene.target, "");
        EXPECT_FALSE(element<muxc::Button>(scene.target).ContextFlyout());
        EXPECT_TRUE(element<muxc::Button>(scene.target).IsHitTestVisible());
    });
}

// Three items with different action fields: 9 with a check, -1 without one, and 0 with a check. A
// click closes the menu, so it is opened again by a right-click before the next item is clicked.
TEST(MenusItems, ClicksReportTheActionOnceAndCheckItemsKeepTheirState) {
    run([] {
        MenuScene scene;
        yat_xaml_set_context_menu(scene.target,
                                  "A\t9\t-1\t0\t0\t1\tShow\t\t1\nA\t-1\t-1\t0\t0\t1\t\t\t-1\n"
                                  "R\t0\t3\t0\t0\t1\tSelect\t\t0\n");
        auto items = scene.context().Items();
        scene.d.right_click(element<muxc::Button>(scene.target));
        scene.d.frame();
        auto show = items.GetAt(0).as<muxc::ToggleMenuFlyoutItem>();
        scene.d.click(show);
        scene.d.frame();
        EXPECT_EQ(commands, std::vector<std::uint64_t>{9});
        // The platform flips a toggle item on a click. Show began checked and has an action, so
        // staying checked means the flip was undone.
        EXPECT_TRUE(show.IsChecked()) << "the backend sends the new state";

        scene.d.right_click(element<muxc::Button>(scene.target));
        scene.d.frame();
        scene.d.click(items.GetAt(1).as<muxc::MenuFlyoutItem>());
        scene.d.frame();
        EXPECT_EQ(commands, (std::vector<std::uint64_t>{9, 0})) << "a signed id reads 0, and 0 still reports";

        // A role item without action and a check: toggles as the platform does, reports nothing.
        scene.d.right_click(element<muxc::Button>(scene.target));
        scene.d.frame();
        auto select = items.GetAt(2).as<muxc::ToggleMenuFlyoutItem>();
        scene.d.click(select);
        scene.d.frame();
        // Still the two entries from before, 9 and 0: the click on Select added none.
        EXPECT_EQ(commands.size(), 2u);
        EXPECT_TRUE(select.IsChecked());
    });
}

TEST(MenusItems, PunctuationShortcutsShowAsTextAndLetterShortcutsInvokeTheItem) {
    run([] {
        MenuScene scene;
        yat_xaml_set_context_menu(scene.target,
                                  "A\t1\t-1\t186\t1\t1\tSemi\t\t-1\n"
                                  "A\t2\t-1\t191\t7\t1\tSlash\t\t-1\n"
                                  "A\t3\t-1\t220\t0\t1\tBack\t\t-1\n"
                                  "A\t4\t-1\t78\t1\t1\tNew\t\t-1\n"
                                  "A\t5\t-1\t188\t1\t0\tOff\t\t-1\n");
        auto items = scene.context().Items();
        auto override_text = [&](std::uint32_t i) {
            return ::xaml::to_string(items.GetAt(i).as<muxc::MenuFlyoutItem>().KeyboardAcceleratorTextOverride().str());
        };
        EXPECT_EQ(override_text(0), "Ctrl+;");
        EXPECT_EQ(override_text(1), "Ctrl+Shift+Alt+/");
        EXPECT_EQ(override_text(2), "\\");
        // This item is disabled by field 5, yet its shortcut text is still shown.
        EXPECT_EQ(override_text(4), "Ctrl+,");
        // The shortcut is display text only; without an accelerator the key press cannot reach the
        // item.
        EXPECT_EQ(items.GetAt(0).as<muxc::MenuFlyoutItem>().KeyboardAccelerators().Size(), 0u);

        // Key presses go to the focused element, so the button that owns the menu must have focus
        // first.
        element<muxc::Button>(scene.target).Focus(mux::FocusState::Programmatic);
        scene.d.key_down(VK_CONTROL);
        scene.d.press('N');
        scene.d.press(0xBA);  // a context menu registers no punctuation shortcut
        scene.d.key_up(VK_CONTROL);
        scene.d.frame();
        // Ctrl+N reports action 4. 0xBA is 186, the key of the first item, and its action 1 is
        // missing from the list.
        EXPECT_EQ(commands, std::vector<std::uint64_t>{4});
    });
}

// The menu bar: titles with access keys, untitled menus for top-level lines.
struct BarRow {
    // Printed when a row fails, since the rows share one loop.
    const char* name;
    std::string text;
    std::vector<std::string> menus;  // "Title/AccessKey:outline"
};

// A null bar gives an empty list, so a row that built no bar fails on the comparison and does not
// dereference null.
std::vector<std::string> bar_menus(const muxc::MenuBar& bar) {
    std::vector<std::string> menus;
    if (!bar) return menus;
    for (std::uint32_t i = 0; i < bar.Items().Size(); ++i) {
        auto menu = bar.Items().GetAt(i);
        menus.push_back(::xaml::to_string(menu.Title().str()) + "/" + ::xaml::to_string(menu.AccessKey().str()) + ":" +
                        outline(menu.Items()));
    }
    return menus;
}

// The body goes between the opening and the closing line, so calls can be nested and each level
// stays balanced. A body must end with a newline or be empty.
std::string submenu(const std::string& title, const std::string& body) {
    return "S\t0\t-1\t0\t0\t1\t" + title + "\n" + body + "E\t0\t-1\t0\t0\t1\t\n";
}

TEST(MenusItems, MenuBarsTakeAccessKeysAndKeepNestingToTheClosingLine) {
    run([] {
        driver::Driver d{400, 300};
        const std::string item = "A\t1\t-1\t0\t0\t1\tGo\t\t-1\n";
        // An access key is the first letter of the title that no earlier menu took, in upper case:
        // after File takes F, Format gets O and Find gets I. Literals such as "\xBC" "ber" are
        // split because b and e are hexadecimal digits and would otherwise join the escape.
        const BarRow rows[] = {
            {"access keys skip taken letters", submenu("File", item) + submenu("Format", "") + submenu("Find", ""),
             {"File/F:Go", "Format/O:", "Find/I:"}},
            {"a later letter", submenu("File", "") + submenu("Format", "") + submenu("Fx", ""),
             {"File/F:", "Format/O:", "Fx/X:"}},
            {"no letter", submenu("12-3!", ""), {"12-3!/:"}},
            {"letters beyond ASCII", submenu("\xC3\xBC" "ber", "") + submenu("\xC3\x9C" "x", ""),
             {"\xC3\xBC" "ber/\xC3\x9C:", "\xC3\x9C" "x/X:"}},
            {"nested submenus stay nested", submenu("Edit", submenu("Find", item) + item) + submenu("View", ""),
             {"Edit/E:Find{Go},Go", "View/V:"}},
            {"top-level lines", item + "E\t0\t-1\t0\t0\t1\t\n", {"/:Go", "/:"}},
            {"a missing end line takes the rest", "S\t0\t-1\t0\t0\t1\tFile\n" + item + submenu("Sub", ""),
             {"File/F:Go,Sub{}"}},
        };
        for (const BarRow& row : rows) {
            // The rows reuse one root, so each call has to replace the bar of the row before; the
            // child count after the loop depends on that.
            auto bar = yat::xaml::set_menu_bar(d.root(), row.text, false);
            EXPECT_EQ(bar_menus(bar), row.menus) << row.name;
        }
        EXPECT_EQ(child_names(d.root()), std::vector<std::string>{"yat_menubar"}) << "one bar at a time";
        auto bar = d.root().Children().GetAt(0).as<muxc::MenuBar>();
        EXPECT_EQ(muxc::Canvas::GetLeft(bar), 0);
        // Empty text returns a null bar and also takes the existing one out of the root.
        EXPECT_FALSE(yat::xaml::set_menu_bar(d.root(), "", false));
        EXPECT_EQ(d.root().Children().Size(), 0u);
    });
}

TEST(MenusItems, AMenuShownBelowAnElementOpensThereAndEmptyTextShowsNothing) {
    run([] {
        MenuScene scene;
        auto root = scene.d.root().XamlRoot();
        // Neither call may open a popup: the first has a target but no lines, the second has lines
        // but no target.
        yat_xaml_show_context_menu(scene.target, "");
        yat_xaml_show_context_menu(nullptr, "A\t1\t-1\t0\t0\t1\tGo\t\t-1\n");
        scene.d.frame();
        EXPECT_TRUE(media::VisualTreeHelper::GetOpenPopupsForXamlRoot(root).empty());
        yat_xaml_show_context_menu(scene.target, "A\t1\t-1\t0\t0\t1\tGo\t\t-1\n");
        scene.d.frame();
        auto popups = media::VisualTreeHelper::GetOpenPopupsForXamlRoot(root);
        ASSERT_EQ(popups.size(), 1u);
        auto button = element<muxc::Button>(scene.target);
        // The bottom left corner of the button, converted to the coordinates of the window
        // content, which the popup offsets are compared with.
        const auto below = button.TransformToVisual(nullptr).TransformPoint({0, static_cast<float>(button.ActualHeight())});
        EXPECT_NEAR(popups[0].HorizontalOffset(), below.X, 1);
        // Only a lower bound, with one unit of tolerance: the popup may start further down, but
        // must not cover the button.
        EXPECT_GE(popups[0].VerticalOffset(), below.Y - 1);
        // Closes the menu while its target still exists; the scene destroys the handle right
        // after.
        scene.d.press(VK_ESCAPE);
        scene.d.frame();
    });
}

}  // namespace
}  // namespace surfaces_tests
