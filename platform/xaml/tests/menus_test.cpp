// Flyouts, context menus, menu bars and keyboard accelerators, driven as a
// user drives them: right taps, clicks, keys.
#include "xaml_fixture.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml_tests {
namespace {

namespace input = mux::Input;
using VK = ::xaml::Windows::System::VirtualKey;
using Mods = ::xaml::Windows::System::VirtualKeyModifiers;

// The brush matters: in XAML a Border without a background takes no pointer input, and the tests
// click and right-tap these. The position is set through Canvas, so it counts from the top-left of
// the Canvas the border is put in.
muxc::Border target(double left, double top, double w = 100, double h = 40) {
    muxc::Border b;
    b.Background(media::SolidColorBrush(argb(0xFF808080)));
    b.Width(w);
    b.Height(h);
    muxc::Canvas::SetLeft(b, left);
    muxc::Canvas::SetTop(b, top);
    return b;
}

// The handler keeps a reference to log, so log must live as long as the item can be clicked.
muxc::MenuFlyoutItem item(const char16_t* text, std::vector<std::string>& log) {
    muxc::MenuFlyoutItem i;
    i.Text(text);
    // Held by value in the handler, which runs long after this function has returned.
    std::string name = ::xaml::to_string(text);
    i.Click([&log, name](auto&&, auto&&) { log.push_back("click " + name); });
    return i;
}

// Records the three events in the order they arrive, so a test can compare the whole sequence and
// also catch an event raised twice. The handlers refer to the caller's log.
void log_flyout(const prim::FlyoutBase& f, std::vector<std::string>& log) {
    f.Opening([&](auto&&, auto&&) { log.push_back("opening"); });
    f.Opened([&](auto&&, auto&&) { log.push_back("opened"); });
    f.Closed([&](auto&&, auto&&) { log.push_back("closed"); });
}

TEST(XamlMenus, ARightTapRaisesContextRequestedAndOpensTheContextMenuAtThePointer) {
    run([] {
        driver::Driver d(400, 300);
        // Spans 20 to 120 across and 30 to 70 down, so a right click on its middle lands at 70,50.
        auto b = target(20, 30);
        d.root().Children().Append(b);
        std::vector<std::string> log;
        muxc::MenuFlyout menu;
        log_flyout(menu, log);
        auto copy = item(u"Copy", log);
        menu.Items().Append(copy);
        b.ContextFlyout(menu);
        // Asking for the position relative to sender takes the border's corner off the pointer's:
        // 70 - 20 and 50 - 30 give the 50,20 expected in the log.
        b.ContextRequested([&](const mux::UIElement& sender, const input::ContextRequestedEventArgs& e) {
            ::xaml::Windows::Foundation::Point at;
            EXPECT_TRUE(e.TryGetPosition(sender, at));
            log.push_back("requested " + std::to_string(static_cast<int>(at.X)) + "," +
                          std::to_string(static_cast<int>(at.Y)));
        });
        d.frame();
        d.right_click(b);
        d.frame();
        EXPECT_TRUE(menu.IsOpen());
        EXPECT_EQ(menu.Target(), b);
        // The menu's top-left is at the pointer: the item sits inside its 1 px border and 2 px padding.
        auto c = driver::centre_of(copy);
        // Half the height taken off the centre gives the item's top edge, expected at 50 + 1 + 2 =
        // 53.
        EXPECT_EQ(c.Y - copy.ActualHeight() / 2, 30 + 20 + 1 + 2);
        // Across, only the border is added to the pointer's 70, so the left edge is at 71.
        EXPECT_EQ(c.X - copy.ActualWidth() / 2, 20 + 50 + 1);
        d.click(copy);
        d.frame();
        EXPECT_FALSE(menu.IsOpen());
        // The order is part of the check: the request comes before the menu opens, and the menu
        // has closed by the time the item's Click runs.
        EXPECT_EQ(log, (std::vector<std::string>{"requested 50,20", "opening", "opened", "closed", "click Copy"}));
    });
}

TEST(XamlMenus, AHandledContextRequestShowsNoMenuAndTheContextKeyOpensOneWithoutAPoint) {
    run([] {
        driver::Driver d(400, 300);
        muxc::Button b;
        b.Content(box_value(u"Target"));
        d.root().Children().Append(b);
        std::vector<std::string> log;
        muxc::MenuFlyout menu;
        menu.Items().Append(item(u"One", log));
        b.ContextFlyout(menu);
        bool handle = true;
        // The handler reads handle by reference, so flipping the variable below changes its answer
        // without registering another one.
        b.ContextRequested([&](auto&&, const input::ContextRequestedEventArgs& e) {
            ::xaml::Windows::Foundation::Point at;
            // Only the return value counts here: true for a request made by the pointer, false for
            // one made by the key.
            log.push_back(e.TryGetPosition(nullptr, at) ? "with point" : "without point");
            e.Handled(handle);
        });
        d.frame();
        d.right_click(b);
        EXPECT_FALSE(menu.IsOpen());
        handle = false;
        // The key goes to the focused element, so the button needs the focus before the press.
        b.Focus(mux::FocusState::Keyboard);
        d.press(0x5D);  // the context key
        EXPECT_TRUE(menu.IsOpen());
        // Two entries show that the handled request was raised as well, although no menu followed
        // it.
        EXPECT_EQ(log, (std::vector<std::string>{"with point", "without point"}));
    });
}

TEST(XamlMenus, AFlyoutClosesOnceByLightDismissEscapeOrHide) {
    run([] {
        driver::Driver d(400, 300);
        auto anchor = target(10, 10);
        // Far enough from the anchor that the open flyout does not cover it, so a click there
        // counts as outside.
        auto outside = target(250, 200);
        d.root().Children().Append(anchor);
        d.root().Children().Append(outside);
        muxc::Flyout flyout;
        muxc::Border content = target(0, 0, 50, 20);
        flyout.Content(content);
        std::vector<std::string> log;
        log_flyout(flyout, log);
        d.frame();
        struct Way {
            const char* name;
            std::function<void()> close;
        };
        std::vector<Way> ways = {{"press outside", [&] { d.click(outside); }},
                                 {"escape", [&] { d.press(VK_ESCAPE); }},
                                 {"hide", [&] { flyout.Hide(); }}};
        for (auto& way : ways) {
            // The same flyout and log serve all three ways, so each round starts from an empty
            // log.
            log.clear();
            flyout.ShowAt(anchor);
            d.frame();
            d.click(content);  // a press inside keeps it open
            EXPECT_TRUE(flyout.IsOpen()) << way.name;
            way.close();
            // Hides a flyout that is already closed. The log below must still hold a single
            // "closed", so this call may not raise the event again.
            flyout.Hide();
            d.frame();
            EXPECT_FALSE(flyout.IsOpen()) << way.name;
            EXPECT_EQ(log, (std::vector<std::string>{"opening", "opened", "closed"})) << way.name;
        }
        // Taken out of the flyout, the content can go elsewhere.
        flyout.Content(nullptr);
        // An element has one parent at a time, so this append works only because the flyout has
        // let go of the content.
        d.root().Children().Append(content);
    });
}

TEST(XamlMenus, ShowAtPlacesTheFlyoutByItsOptionsAndPaintsItOverTheContent) {
    run([] {
        driver::Driver d(400, 300);
        auto anchor = target(100, 100, 80, 30);
        d.root().Children().Append(anchor);
        muxc::Flyout flyout;
        auto content = target(0, 0, 40, 20);
        // A colour unlike the grey of the other targets, so the pixels read below can only come
        // from the flyout's content.
        content.Background(media::SolidColorBrush(argb(0xFFFF3366)));
        flyout.Content(content);
        d.frame();
        // With a 74 by 54 presenter: below and left-aligned starts at 100,130 and puts the content
        // at 117,146. Above and right-aligned ends at 180, so it starts at 106,46 and the content
        // is at 123,62. To the right starts at 180,100, its top level with the anchor's and not
        // centred on it, with the content at 197,116.
        struct Case {
            prim::FlyoutPlacementMode placement;
            float x, y;  // the content's top-left: the presenter's border 1 and padding 16, 15 inside
        };
        // The presenter is 40 + 2 + 32 wide and 20 + 2 + 32 high.
        const Case cases[] = {{prim::FlyoutPlacementMode::BottomEdgeAlignedLeft, 100 + 17, 130 + 16},
                              {prim::FlyoutPlacementMode::TopEdgeAlignedRight, 180 - 74 + 17, 100 - 54 + 16},
                              {prim::FlyoutPlacementMode::Right, 180 + 17, 100 + 16}};
        for (const Case& c : cases) {
            prim::FlyoutShowOptions options;
            options.Placement(c.placement);
            flyout.ShowAt(anchor, options);
            d.frame();
            auto centre = driver::centre_of(content);
            // The content is 40 by 20, so taking 20 and 10 off its centre gives its top-left
            // corner.
            EXPECT_EQ(centre.X - 20, c.x) << static_cast<int>(c.placement);
            EXPECT_EQ(centre.Y - 10, c.y) << static_cast<int>(c.placement);
            auto image = ::yat::platform::gfx::decode_image(d.render_png());
            ASSERT_TRUE(image.has_value());
            // This pixel and the next lie one in from the content's top-left and bottom-right
            // corners, so the two together show that it is painted over its full size.
            EXPECT_EQ(image->pixel(static_cast<int>(c.x) + 1, static_cast<int>(c.y) + 1), 0xFFFF3366u);
            EXPECT_EQ(image->pixel(static_cast<int>(c.x) + 38, static_cast<int>(c.y) + 18), 0xFFFF3366u);
            flyout.Hide();
        }
        // Without a placement, a flyout that does not fit below its target opens above it.
        auto low = target(100, 260, 80, 30);
        // This target ends at 290 in a window 300 high. A 54 high presenter would reach 344 below
        // it, so it goes above, from 206, and the content starts at 222.
        d.root().Children().Append(low);
        d.frame();
        flyout.ShowAt(low);
        d.frame();
        EXPECT_EQ(driver::centre_of(content).Y - 10, 260 - 54 + 16);
        flyout.Hide();
        // A target outside any island cannot show a flyout.
        muxc::Border loose;
        // This border was never added to a tree, so there is no root to show the flyout in.
        EXPECT_THROW(flyout.ShowAt(loose), hresult_error);
    });
}

TEST(XamlMenus, AnEmptyMenuDoesNotOpenUnlessOpeningFillsIt) {
    run([] {
        driver::Driver d(400, 300);
        muxc::Button b;
        b.Content(box_value(u"Menu"));
        d.root().Children().Append(b);
        muxc::MenuFlyout menu;
        b.Flyout(menu);
        std::vector<std::string> log;
        bool fill = false;
        // Opening is raised even while the menu is empty, and the items are counted after it,
        // which is what lets a handler fill the menu on demand.
        menu.Opening([&](auto&&, auto&&) {
            // The size test keeps a later opening from adding the item again.
            if (fill && menu.Items().Size() == 0) menu.Items().Append(item(u"Late", log));
        });
        d.frame();
        d.click(b);
        EXPECT_FALSE(menu.IsOpen());
        fill = true;
        d.click(b);
        EXPECT_TRUE(menu.IsOpen());
        // Lays the new item out, so that the click has a position to aim at.
        d.frame();
        d.click(menu.Items().GetAt(0));
        EXPECT_EQ(log, (std::vector<std::string>{"click Late"}));
    });
}

TEST(XamlMenus, SubmenusToggleItemsAndSeparatorsBehaveAsAMenuUserExpects) {
    run([] {
        driver::Driver d(400, 300);
        auto anchor = target(10, 10);
        d.root().Children().Append(anchor);
        std::vector<std::string> log;
        muxc::MenuFlyout menu;
        muxc::ToggleMenuFlyoutItem wrap;
        wrap.Text(u"Wrap");
        // The toggle has already flipped when Click runs, so the first click logs "wrap on".
        wrap.Click([&](auto&&, auto&&) { log.push_back(wrap.IsChecked() ? "wrap on" : "wrap off"); });
        muxc::MenuFlyoutSubItem more;
        more.Text(u"More");
        auto deep = item(u"Deep", log);
        more.Items().Append(deep);
        auto disabled = item(u"Off", log);
        disabled.IsEnabled(false);
        menu.Items().Append(wrap);
        menu.Items().Append(muxc::MenuFlyoutSeparator());
        menu.Items().Append(disabled);
        menu.Items().Append(more);
        // An item is in one menu at a time.
        muxc::MenuFlyout other;
        // The append has to fail without taking wrap out of its first menu, because the clicks
        // below still use it there.
        EXPECT_THROW(other.Items().Append(wrap), hresult_error);
        d.frame();
        menu.ShowAt(anchor);
        d.frame();
        d.click(wrap);
        EXPECT_FALSE(menu.IsOpen());
        menu.ShowAt(anchor);
        d.frame();
        // A disabled item neither logs a click nor closes the menu.
        d.click(disabled);
        EXPECT_TRUE(menu.IsOpen());
        // Resting the pointer on the sub-item opens its menu.
        auto at = driver::centre_of(more);
        // The pointer only moves here; no button is pressed.
        d.move_to(at.X, at.Y);
        d.frame();
        // The submenu opens to the right of its item; a press in it keeps the menu open.
        EXPECT_GE(driver::centre_of(deep).X, driver::centre_of(more).X + more.ActualWidth() / 2);
        // Choosing an item in the submenu closes the parent menu along with it.
        d.click(deep);
        d.frame();
        EXPECT_FALSE(menu.IsOpen());
        EXPECT_EQ(log, (std::vector<std::string>{"wrap on", "click Deep"}));
    });
}

TEST(XamlMenus, AMenuBarIsFortyHighAndOpensItsMenusBelowTheirTitles) {
    run([] {
        driver::Driver d(400, 300);
        muxc::MenuBar bar;
        muxc::MenuBarItem file;
        file.Title(u"File");
        std::vector<std::string> log;
        auto open = item(u"Open", log);
        file.Items().Append(open);
        bar.Items().Append(file);
        muxc::MenuBarItem edit;
        edit.Title(u"Edit");
        auto cut = item(u"Cut", log);
        edit.Items().Append(cut);
        bar.Items().Append(edit);
        d.root().Children().Append(bar);
        d.frame();
        EXPECT_EQ(bar.ActualHeight(), 40);
        EXPECT_EQ(file.ActualHeight(), 40);
        d.click(file);
        d.frame();
        // The menu hangs from the bar's lower edge, so its first item starts at 40 plus the 1 px
        // border and 2 px padding, 43.
        EXPECT_EQ(driver::centre_of(open).Y - open.ActualHeight() / 2, 40 + 1 + 2);
        // Its title stands in the middle of the bar it hangs from.
        EXPECT_NEAR(driver::centre_of(media::VisualTreeHelper::GetChild(file, 0).as<mux::UIElement>()).Y, 20, 1);
        d.click(open);
        EXPECT_EQ(log, (std::vector<std::string>{"click Open"}));
        // Alt and the title's access key open it too.
        file.AccessKey(u"F");
        // Alt stays down around the F press, so the two arrive as one access key and not as Alt
        // alone.
        d.key_down(VK_MENU);
        d.press('F');
        d.key_up(VK_MENU);
        d.frame();
        // The click doubles as the check that the menu opened: it adds a second "click Open" only
        // if the item is showing.
        d.click(open);
        EXPECT_EQ(log, (std::vector<std::string>{"click Open", "click Open"}));
        // With one menu open, a press on another title opens that one's instead;
        // a press on its own title closes it.
        d.click(file);
        d.frame();
        d.click(edit);
        d.frame();
        // Taken while the menu is open and the item has a place on screen, for use once it has
        // closed.
        auto cut_at = driver::centre_of(cut);
        d.click(cut);
        EXPECT_EQ(log, (std::vector<std::string>{"click Open", "click Open", "click Cut"}));
        d.click(edit);
        d.frame();
        d.click(edit);
        d.frame();
        // Clicks where Cut stood. Had the second press on the title left the menu open, this would
        // add a fourth entry to the log.
        d.click_at(cut_at.X, cut_at.Y);
        EXPECT_EQ(log.size(), 3u) << "Edit's menu closed on its title";
    });
}

TEST(XamlMenus, AcceleratorsRunAfterKeyDownBubbledUnhandled) {
    run([] {
        driver::Driver d(400, 300);
        std::vector<std::string> log;
        // A menu bar's closed menu, a button and a bare element each hold one.
        muxc::MenuBar bar;
        muxc::MenuBarItem file;
        file.Title(u"File");
        // Its menu is never opened in this test, so the shortcut has to be found on an item that
        // is not showing.
        auto save = item(u"Save", log);
        input::KeyboardAccelerator ctrl_s;
        ctrl_s.Key(static_cast<VK>('S'));
        ctrl_s.Modifiers(Mods::Control);
        save.KeyboardAccelerators().Append(ctrl_s);
        file.Items().Append(save);
        bar.Items().Append(file);
        muxc::Button go;
        go.Content(box_value(u"Go"));
        muxc::Canvas::SetTop(go, 100);
        go.Click([&](auto&&, auto&&) { log.push_back("click Go"); });
        // Has no Invoked handler, so it falls back on the button's own action and logs through
        // Click, as Ctrl+S does for Save.
        input::KeyboardAccelerator f5;
        f5.Key(static_cast<VK>(0x74));
        go.KeyboardAccelerators().Append(f5);
        auto cover = target(200, 100);
        input::KeyboardAccelerator escape;
        escape.Key(VK::Escape);
        // A bare border has no action to fall back on, so this accelerator does its work in
        // Invoked.
        escape.Invoked([&](auto&&, const input::KeyboardAcceleratorInvokedEventArgs& e) {
            EXPECT_EQ(e.Element(), cover);
            log.push_back("escape");
            e.Handled(true);
        });
        cover.KeyboardAccelerators().Append(escape);
        d.root().Children().Append(bar);
        d.root().Children().Append(go);
        d.root().Children().Append(cover);
        bool handle_keys = false;
        // Key events bubble up to the root, so this handler runs last and can still mark a key as
        // handled before the accelerators get their turn.
        d.root().KeyDown([&](auto&&, const input::KeyRoutedEventArgs& e) { e.Handled(handle_keys); });
        d.frame();
        struct Case {
            std::vector<WORD> held;
            WORD key;
            const char* expect;
        };
        const Case cases[] = {
            {{VK_CONTROL}, 'S', "click Save"},
            {{}, 'S', nullptr},                     // the modifiers must match exactly
            {{VK_CONTROL, VK_SHIFT}, 'S', nullptr},
            {{}, 0x74, "click Go"},
            {{}, VK_ESCAPE, "escape"},
        };
        // Held keys go down before the press and up after it, so no modifier leaks into the next
        // case. The log is compared after the releases, which therefore must not run anything
        // either.
        for (const Case& c : cases) {
            log.clear();
            for (WORD k : c.held) d.key_down(k);
            d.press(c.key);
            for (WORD k : c.held) d.key_up(k);
            EXPECT_EQ(log, c.expect ? std::vector<std::string>{c.expect} : std::vector<std::string>{}) << c.key;
        }
        // F5 ran the button in the table above; now the root handles the key first, and the
        // accelerator must stay silent.
        handle_keys = true;
        log.clear();
        d.press(0x74);
        EXPECT_TRUE(log.empty());
        // A disabled owner's accelerators do nothing.
        handle_keys = false;
        // Handling is switched off again before this, so the disabled button is the only thing
        // left to stop F5.
        go.IsEnabled(false);
        d.press(0x74);
        EXPECT_TRUE(log.empty());
    });
}

TEST(XamlMenus, ToolTipServiceKeepsAToolTipUntilItIsSetToNull) {
    run([] {
        muxc::Button b;
        EXPECT_FALSE(muxc::ToolTipService::GetToolTip(b));
        muxc::ToolTipService::SetToolTip(b, box_value(u"Save the file"));
        // The string comes back as it was set, boxed and not wrapped in a ToolTip.
        EXPECT_EQ(unbox_value<hstring>(muxc::ToolTipService::GetToolTip(b)), hstring(u"Save the file"));
        // Setting null brings back the state of a button that never had a tool tip.
        muxc::ToolTipService::SetToolTip(b, nullptr);
        EXPECT_FALSE(muxc::ToolTipService::GetToolTip(b));
    });
}

}  // namespace
}  // namespace xaml_tests
