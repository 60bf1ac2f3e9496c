// Menus worked by keys as a person works them: a menu opened by a key shows
// its first enabled item highlighted, one opened by the pointer none until an
// arrow; the keys move, invoke, open and close, never reach the page behind,
// and leave the focus where it was. The highlight is the pointer's hover fill.
#include <string>
#include <vector>

#include "capture_support.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml_tests {
namespace {

using yat::platform::testing::relative_luminance;

constexpr WORD kContextKey = 0x5D;

// A focusable page element with a context menu: Open, Print (disabled), a
// separator, Wrap (a toggle), Share (Mail, Link disabled, Chat, then `more`
// items More 1, More 2 ...), Close. The log has each Click and every key the
// page hears.
struct MenuScene {
    driver::Driver d{500, 400};
    muxc::Button page;
    muxc::MenuFlyout menu;
    muxc::MenuFlyoutSubItem share;
    std::vector<std::string> log;

    explicit MenuScene(int more = 0) {
        page.Content(box_value(u"Page"));
        muxc::Canvas::SetLeft(page, 20);
        muxc::Canvas::SetTop(page, 20);
        d.root().Children().Append(page);
        auto heard = [this](const char* event) {
            return [this, event](auto&&, auto&&) { log.push_back(std::string("page ") + event); };
        };
        page.PreviewKeyDown(heard("PreviewKeyDown"));
        page.KeyDown(heard("KeyDown"));
        page.KeyUp(heard("KeyUp"));
        page.CharacterReceived(heard("CharacterReceived"));
        menu.Items().Append(item(u"Open"));
        auto print = item(u"Print");
        print.IsEnabled(false);
        menu.Items().Append(print);
        menu.Items().Append(muxc::MenuFlyoutSeparator());
        muxc::ToggleMenuFlyoutItem wrap;
        wrap.Text(u"Wrap");
        wrap.Click([this, wrap](auto&&, auto&&) { log.push_back(wrap.IsChecked() ? "click Wrap on" : "click Wrap off"); });
        menu.Items().Append(wrap);
        share.Text(u"Share");
        share.Items().Append(item(u"Mail"));
        auto link = item(u"Link");
        link.IsEnabled(false);
        share.Items().Append(link);
        share.Items().Append(item(u"Chat"));
        for (int i = 1; i <= more; ++i)
            share.Items().Append(item((u"More " + std::u16string(1, static_cast<char16_t>(u'0' + i))).c_str()));
        menu.Items().Append(share);
        menu.Items().Append(item(u"Close"));
        page.ContextFlyout(menu);
        d.frame();
    }
    muxc::MenuFlyoutItem item(const char16_t* text) {
        muxc::MenuFlyoutItem i;
        i.Text(text);
        i.Click([this, name = ::xaml::to_string(text)](auto&&, auto&&) { log.push_back("click " + name); });
        return i;
    }
    std::size_t open_menus() { return media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).size(); }
    IInspectable focused() { return mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()); }
};

TEST(XamlMenuKeys, TheKeysWorkAMenuOpenedByAKeyOrByThePointer) {
    enum class By { key, button, pointer };
    struct Row {
        const char* name;
        By by;
        std::vector<WORD> keys;
        std::vector<std::string> log;
        std::size_t open_after;  // menus still open: 0, the menu, or it and its submenu
        int more = 0;  // Share's items past Chat
        // Keys for a first opening, which Escape then closes before the pointer opens the menu again.
        std::vector<WORD> first_opening = {};
    };
    const Row rows[] = {
        {"Enter invokes the first enabled item", By::key, {VK_RETURN}, {"click Open"}, 0},
        {"Space does too", By::key, {VK_SPACE}, {"click Open"}, 0},
        {"Down passes the disabled item and the separator; a toggle flips", By::key, {VK_DOWN, VK_RETURN}, {"click Wrap on"}, 0},
        {"Up from the first wraps to the last", By::key, {VK_UP, VK_RETURN}, {"click Close"}, 0},
        // Share's Mail, Chat and More items: however many the menu has.
        {"Up from a submenu's first wraps to its last, of 3", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN},
         {"click More 1"}, 0, 1},
        {"of 5", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN}, {"click More 3"}, 0, 3},
        {"of 6", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN}, {"click More 4"}, 0, 4},
        {"of 7", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_UP, VK_RETURN}, {"click More 5"}, 0, 5},
        {"Down from the last wraps to the first", By::key, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {"click Open"}, 0},
        {"End, Home", By::key, {VK_END, VK_HOME, VK_DOWN, VK_RETURN}, {"click Wrap on"}, 0},
        {"Enter on a submenu opens it on its first item", By::key, {VK_DOWN, VK_DOWN, VK_RETURN}, {}, 2},
        {"and Enter there invokes it and closes both", By::key, {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, {"click Mail"}, 0},
        {"Right opens it too, Down passes its disabled item", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN},
         {"click Chat"}, 0},
        {"Left closes it, back on its item", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN},
         {"click Close"}, 0},
        {"Escape in the submenu closes it alone", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_UP, VK_RETURN},
         {"click Wrap on"}, 0},
        {"Escape at each depth", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE}, {}, 1},
        {"Escape twice closes all", By::key, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, {}, 0},
        {"a letter and Right on a plain item do nothing", By::key, {'A', VK_RIGHT, VK_RETURN}, {"click Open"}, 0},
        {"Space on a drop-down button opens it on its first item", By::button, {VK_DOWN, VK_RETURN}, {"click Wrap on"}, 0},
        {"by the pointer, Enter chooses nothing", By::pointer, {VK_RETURN, VK_SPACE}, {}, 1},
        {"Down then lands on the first", By::pointer, {VK_DOWN, VK_RETURN}, {"click Open"}, 0},
        {"Up on the last", By::pointer, {VK_UP, VK_RETURN}, {"click Close"}, 0},
        {"End on the last, Up to the submenu, Enter opens it", By::pointer, {VK_END, VK_UP, VK_RETURN}, {}, 2},
        {"Escape closes it", By::pointer, {VK_ESCAPE}, {}, 0},
        {"opened again by the pointer, it keeps no highlight of the keys'", By::pointer, {VK_RETURN}, {}, 1, 0,
         {VK_DOWN}},
    };
    run([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            MenuScene s(row.more);
            if (!row.first_opening.empty()) {
                s.page.Focus(mux::FocusState::Keyboard);
                s.d.press(kContextKey);
                for (WORD key : row.first_opening) s.d.press(key);
                s.d.press(VK_ESCAPE);
                ASSERT_EQ(s.open_menus(), 0u);
                s.log.clear();
            }
            if (row.by != By::pointer) {
                s.page.Flyout(s.menu);
                s.page.Focus(mux::FocusState::Keyboard);
                s.d.press(row.by == By::key ? kContextKey : VK_SPACE);
                s.log.clear();  // the page heard the key that opened the menu
            } else {
                s.d.right_click(s.page);
            }
            ASSERT_TRUE(s.menu.IsOpen());
            for (WORD key : row.keys) s.d.press(key);
            s.d.frame();
            EXPECT_EQ(s.log, row.log) << "what ran, and no key reached the page";
            EXPECT_EQ(s.open_menus(), row.open_after);
            EXPECT_EQ(s.focused(), IInspectable(s.page)) << "the focus stays where it was";
            while (s.open_menus() > 0) s.d.press(VK_ESCAPE);
            // With the menus closed, the keys are the page's again.
            s.log.clear();
            s.d.press(VK_F1);
            EXPECT_EQ(s.log, (std::vector<std::string>{"page PreviewKeyDown", "page KeyDown", "page KeyUp"}));
        }
    });
}

// File (New, Open), Edit (Undo disabled, Cut) and View (Zoom): Left and Right
// go from menu to menu while one is open, wrapping, and land on the first
// enabled item; Alt or F10 alone and an access key open a menu by the keys.
TEST(XamlMenuKeys, LeftAndRightMoveAlongTheMenuBarAndAltOrF10LandOnIt) {
    run([] {
        driver::Driver d(500, 400);
        std::vector<std::string> log;
        muxc::MenuBar bar;
        std::vector<muxc::MenuBarItem> titles;
        auto title = [&](const char16_t* text, std::initializer_list<const char16_t*> items, const char16_t* access) {
            muxc::MenuBarItem t;
            t.Title(text);
            t.AccessKey(access);
            for (const char16_t* name : items) {
                muxc::MenuFlyoutItem i;
                i.Text(name);
                i.IsEnabled(std::u16string_view(name) != u"Undo");
                i.Click([&log, n = ::xaml::to_string(name)](auto&&, auto&&) { log.push_back(n); });
                t.Items().Append(i);
            }
            bar.Items().Append(t);
            titles.push_back(t);
        };
        title(u"File", {u"New", u"Open"}, u"F");
        title(u"Edit", {u"Undo", u"Cut"}, u"E");
        title(u"View", {u"Zoom"}, u"V");
        d.root().Children().Append(bar);
        d.frame();
        auto alt = [&](WORD key) {
            d.key_down(VK_MENU);
            if (key) d.press(key);
            d.key_up(VK_MENU);
        };
        struct Row {
            const char* name;
            std::function<void()> open;
            std::vector<WORD> keys;
            std::string chosen;
        };
        const Row rows[] = {
            {"Right from Edit opens View on Zoom", [&] { d.click(titles[1]); }, {VK_RIGHT, VK_RETURN}, "Zoom"},
            {"Left wraps from File to View and Right back", [&] { d.click(titles[1]); },
             {VK_LEFT, VK_LEFT, VK_RIGHT, VK_DOWN, VK_RETURN}, "Open"},
            {"F10 lands on File's first item", [&] { d.press(VK_F10); }, {VK_RETURN}, "New"},
            {"Alt alone lands there too", [&] { alt(0); }, {VK_DOWN, VK_RETURN}, "Open"},
            {"Alt and an access key open Edit on Cut", [&] { alt('E'); }, {VK_RETURN}, "Cut"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            log.clear();
            row.open();
            for (WORD key : row.keys) d.press(key);
            d.frame();
            EXPECT_EQ(log, std::vector<std::string>{row.chosen});
            EXPECT_TRUE(media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).empty());
        }
        // Alt alone while a menu is open leaves the menus.
        d.press(VK_F10);
        alt(0);
        EXPECT_TRUE(media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).empty());

        // Alt is not alone when its press and release straddle another
        // program's grab (a window manager's Alt+drag) or the keyboard going away.
        namespace win32 = yat::platform::win32;
        const std::pair<const char*, std::vector<win32::Input>> between[] = {
            {"a grab", {win32::InputTaken{d.window()}}},
            {"the keyboard gone and back", {win32::FocusChange{d.window(), false}, win32::FocusChange{d.window(), true}}},
        };
        for (const auto& [name, inputs] : between) {
            SCOPED_TRACE(name);
            d.key_down(VK_MENU);
            for (const win32::Input& input : inputs) win32::inject(input);
            d.pump();
            d.key_up(VK_MENU);
            d.frame();
            EXPECT_TRUE(media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).empty());
        }
        alt(0);
        EXPECT_FALSE(media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).empty())
            << "Alt alone after them lands on the menu bar";
    });
}

// The highlighted item's fill is the pointer's hover fill in the theme of the
// element the menu opened from, and the pointer moving over an item takes it there.
TEST(XamlMenuKeys, TheHighlightIsThePointersHoverFillInTheOwnersTheme) {
    run([] {
        for (auto theme : {mux::ElementTheme::Light, mux::ElementTheme::Dark}) {
            SCOPED_TRACE(theme == mux::ElementTheme::Dark ? "dark" : "light");
            MenuScene s;
            s.d.root().RequestedTheme(theme);
            s.page.Focus(mux::FocusState::Keyboard);
            s.d.press(kContextKey);
            auto items = s.menu.Items();
            auto open = items.GetAt(0).as<mux::UIElement>(), close = items.GetAt(5).as<mux::UIElement>();
            // Right of the text, inside the row's fill.
            auto fill_of = [&](const Client& c, const mux::UIElement& item) {
                Slot at = slot_of(item, s.d.root());
                return c.at(static_cast<int>(at.x + at.w) - 12, static_cast<int>(at.y + at.h / 2));
            };
            Client by_key = capture(s.d);
            const std::uint32_t highlight = fill_of(by_key, open), plain = fill_of(by_key, close);
            EXPECT_NE(highlight, plain) << "the highlight shows";
            if (theme == mux::ElementTheme::Dark) EXPECT_GT(relative_luminance(highlight), relative_luminance(plain));
            else EXPECT_LT(relative_luminance(highlight), relative_luminance(plain));
            auto at = driver::centre_of(close);
            s.d.move_to(at.X, at.Y);
            Client by_pointer = capture(s.d);
            EXPECT_EQ(fill_of(by_pointer, close), highlight) << "the pointer's hover is the same fill";
            EXPECT_EQ(fill_of(by_pointer, open), plain) << "one item shows it";
            s.d.press(VK_DOWN);
            Client wrapped = capture(s.d);
            EXPECT_EQ(fill_of(wrapped, open), highlight) << "Down from the pointer's item wraps to the first";
            EXPECT_EQ(fill_of(wrapped, close), plain);
            s.d.press(VK_ESCAPE);
        }
    });
}

}  // namespace
}  // namespace xaml_tests
