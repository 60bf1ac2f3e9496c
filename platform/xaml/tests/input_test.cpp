/*
 * Sends clicks, keys, wheel turns and touches through the window layer of a driver-owned island
 * and checks what the elements make of them: event order, hit testing, focus and tab order, hover,
 * popups, text entry and failures in handlers. Most tests build a small tree, run a frame to lay
 * it out, attach handlers that append to a local log, and then compare that log as a whole. The
 * handlers refer to locals, so the input has to be given while those are alive.
 */
#include <string>

#include "capture_support.hpp"
#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml_tests {
namespace {

// A border that takes pointer input: it has a background.
muxc::Border filled_border(double width, double height, std::uint32_t colour = 0xFF000000) {
    muxc::Border b;
    b.Background(media::SolidColorBrush(argb(colour)));
    b.Width(width);
    b.Height(height);
    return b;
}

// The offsets count only when the parent is a canvas, and callers that use a stack panel pass
// zeros. The label is boxed as a string, which lets the tab order test read it back.
muxc::Button button(const char16_t* text, double left, double top) {
    muxc::Button b;
    b.Content(box_value(text));
    muxc::Canvas::SetLeft(b, left);
    muxc::Canvas::SetTop(b, top);
    return b;
}

// One click gives pressed, released, click and tapped in that order, with the tap's position
// measured from the button's own corner.
TEST(XamlInput, AClickThroughTheWindowLayerRaisesPointerEventsTapAndClick) {
    run([] {
        driver::Driver d(300, 200);
        auto b = button(u"Go", 10, 10);
        d.root().Children().Append(b);
        d.frame();
        std::vector<std::string> seen;
        b.PointerPressed([&](auto&&, auto&&) { seen.push_back("pressed"); });
        b.PointerReleased([&](auto&&, auto&&) { seen.push_back("released"); });
        b.Tapped([&](auto&&, const mux::Input::TappedRoutedEventArgs& e) {
            auto at = e.GetPosition(b);
            seen.push_back("tapped " + std::to_string(static_cast<int>(at.X)) + "," +
                           std::to_string(static_cast<int>(at.Y)));
        });
        b.Click([&](auto&&, const mux::RoutedEventArgs& e) {
            // Click names the button itself as its source, whatever part of it was hit.
            EXPECT_EQ(e.OriginalSource(), b);
            seen.push_back("click");
        });
        d.click(b);
        // "Go" is 1587 + 1253 units of 14/2048 px: 19.4 px, and 24 of padding and border.
        EXPECT_EQ(static_cast<int>((sans({sans_G, sans_o}) + 24) / 2), 21);
        // The driver clicks the middle of the button. The width of about 43.4 halves to 21.7,
        // which the cast cuts to 21.
        EXPECT_EQ(seen, (std::vector<std::string>{"pressed", "released", "click", "tapped 21,16"}));
        // Focus taken by a press is marked as pointer focus, not keyboard focus.
        EXPECT_EQ(b.FocusState(), mux::FocusState::Pointer);
    });
}

// A field put in the place of another since the last frame, as a chosen item's
// editor replaces the last one's, takes a press there before any frame drew it:
// the press finds what the island holds, not a place with nothing laid out.
TEST(XamlInput, APressReachesContentPutInSinceTheLastFrame) {
    run([] {
        driver::Driver d(300, 200);
        // Both fields get the same place and width, so the second lies exactly where the first was
        // drawn.
        auto field = [] {
            muxc::TextBox box;
            box.Width(200);
            muxc::Canvas::SetLeft(box, 20);
            muxc::Canvas::SetTop(box, 20);
            return box;
        };
        d.root().Children().Append(field());
        d.frame();
        auto next = field();
        // From here to the press no frame is run, so the new field has not been drawn when the
        // press arrives.
        d.root().Children().Clear();
        d.root().Children().Append(next);
        // Inside the field, which begins at (20, 20) and is 200 wide.
        d.press_at(60, 30);
        d.release_at(60, 30);
        EXPECT_EQ(next.FocusState(), mux::FocusState::Pointer);
    });
}

TEST(XamlInput, HitTestingTakesTheTopmostByZIndexThenOrderAndSkipsEmptyPanels) {
    run([] {
        driver::Driver d(300, 200);
        auto rect = [](std::uint32_t colour) {
            shapes::Rectangle r;
            r.Width(100);
            r.Height(100);
            // A colour of 0 leaves the Fill unset altogether, which differs from a transparent
            // brush.
            if (colour) r.Fill(media::SolidColorBrush(argb(colour)));
            return r;
        };
        auto low = rect(0xFFFF0000), high = rect(0xFF00FF00), unfilled = rect(0);
        muxc::Canvas empty;  // no background: clicks go through it
        empty.Width(300);
        empty.Height(200);
        // Lifts the square appended first above its three siblings, whose ZIndex stays 0.
        muxc::Canvas::SetZIndex(low, 1);
        d.root().Children().Append(low);
        d.root().Children().Append(high);
        d.root().Children().Append(unfilled);
        d.root().Children().Append(empty);
        d.frame();
        std::string hit;
        // Each handler copies the name into a string of its own, since the loop's variables are
        // gone by the time it runs.
        for (auto [name, r] : {std::pair{"low", low}, std::pair{"high", high}, std::pair{"unfilled", unfilled}})
            r.Tapped([&, n = std::string(name)](auto&&, auto&&) { hit += n + " "; });
        empty.Tapped([&](auto&&, auto&&) { hit += "canvas "; });
        d.click_at(50, 50);
        EXPECT_EQ(hit, "low ");  // the empty canvas on top lets the press through; siblings never see the tap
    });
}

TEST(XamlInput, RoutedEventsBubbleUntilHandled) {
    run([] {
        driver::Driver d(300, 200);
        muxc::Border outer = filled_border(100, 100);
        muxc::Border inner = filled_border(50, 50, 0xFFFFFFFF);
        outer.Child(inner);
        d.root().Children().Append(outer);
        d.frame();
        std::vector<std::string> seen;
        // Read through a reference at each tap, so flipping it between the clicks changes what the
        // same handler does.
        bool handle = false;
        inner.Tapped([&](auto&&, const mux::Input::TappedRoutedEventArgs& e) {
            seen.push_back("inner");
            e.Handled(handle);
        });
        outer.Tapped([&](auto&&, const mux::Input::TappedRoutedEventArgs& e) {
            // The source stays the element that was hit while the event climbs to its parent.
            EXPECT_EQ(e.OriginalSource(), inner);
            seen.push_back("outer");
        });
        d.click(inner);
        handle = true;
        d.advance(600);  // a second click at once would be a double tap
        d.click(inner);
        // The first click reaches both borders, the second stops at the inner one because it was
        // handled there.
        EXPECT_EQ(seen, (std::vector<std::string>{"inner", "outer", "inner"}));
    });
}

TEST(XamlInput, DoubleAndRightTaps) {
    run([] {
        driver::Driver d(300, 200);
        muxc::Border b = filled_border(40, 40);
        d.root().Children().Append(b);
        d.frame();
        int taps = 0, doubles = 0, rights = 0;
        b.Tapped([&](auto&&, auto&&) { ++taps; });
        b.DoubleTapped([&](auto&&, auto&&) { ++doubles; });
        b.RightTapped([&](auto&&, auto&&) { ++rights; });
        // Both clicks fall within the double-click time, so the pair counts as one tap and one
        // double tap.
        d.double_click(b);
        EXPECT_EQ(doubles, 1);
        EXPECT_EQ(taps, 1);  // the second tap of a double tap is no Tapped of its own
        d.advance(600);  // past the double-click time: a new first tap
        d.click(b);
        EXPECT_EQ(doubles, 1);
        EXPECT_EQ(taps, 2);
        d.right_click(b);
        EXPECT_EQ(rights, 1);
        // A right click raises its own event and adds nothing to the taps.
        EXPECT_EQ(taps, 2);
    });
}

// A key goes down the tree as a preview, panel before box, then up it as a key event, box before
// panel, and only then gives its character.
TEST(XamlInput, KeysTunnelAsPreviewThenBubbleThenTypeText) {
    run([] {
        driver::Driver d(300, 200);
        muxc::StackPanel panel;
        muxc::TextBox box;
        panel.Children().Append(box);
        d.root().Children().Append(panel);
        d.frame();
        // Keys go to the focused element, so nothing below would arrive without this.
        EXPECT_TRUE(box.Focus(mux::FocusState::Programmatic));
        std::vector<std::string> seen;
        auto note = [&](const char* what) {
            return [&seen, what](auto&&, const mux::Input::KeyRoutedEventArgs& e) {
                // Lets only the A key into the log, so other keys sent to the box leave no entries
                // here.
                if (e.Key() == ::xaml::Windows::System::VirtualKey::A) seen.push_back(what);
            };
        };
        panel.PreviewKeyDown(note("panel preview"));
        box.PreviewKeyDown(note("box preview"));
        box.KeyDown(note("box key"));
        panel.KeyDown(note("panel key"));
        box.CharacterReceived([&](auto&&, const mux::Input::CharacterReceivedRoutedEventArgs& e) {
            seen.push_back(std::string("char ") + static_cast<char>(e.Character()));
        });
        int changes = 0;
        box.TextChanged([&](auto&&, auto&&) { ++changes; });
        d.type(u"a");
        EXPECT_EQ(seen, (std::vector<std::string>{"panel preview", "box preview", "box key", "panel key", "char a"}));
        // Counted only from here on, so the first letter is in the change count but not in this
        // one.
        int selections = 0;
        box.SelectionChanged([&](auto&&, auto&&) { ++selections; });
        d.type(u"bc");
        d.press(VK_LEFT);
        d.press(VK_BACK);
        // The text is "abc" with the caret at 3. Left puts it at 2, and the deletion takes the b
        // and leaves the caret at 1.
        EXPECT_EQ(box.Text(), hstring(u"ac"));
        EXPECT_EQ(box.SelectionStart(), 1);
        // Three letters typed and one deletion. Moving the caret changes no text.
        EXPECT_EQ(changes, 4);
        EXPECT_EQ(selections, 4);  // two characters typed, the caret moved left, a deletion
        box.Select(1, 0);
        // The caret already stood at 1 with nothing selected, so choosing the same place again
        // raises no event.
        EXPECT_EQ(selections, 4);
        // Handled in the preview: no key event and no text.
        auto token = panel.PreviewKeyDown([](auto&&, const mux::Input::KeyRoutedEventArgs& e) { e.Handled(true); });
        d.type(u"z");
        EXPECT_EQ(box.Text(), hstring(u"ac"));
        // Takes the handler off by its token, so later keys would reach the box again.
        panel.PreviewKeyDown(token);
    });
}

// Tab goes through the stops in tree order and stays on the last one until a host answers the
// request to take the focus.
TEST(XamlInput, TabMovesFocusInTreeOrderAndSpaceClicksTheFocusedButton) {
    run([] {
        driver::Driver d(300, 200);
        muxc::StackPanel panel;
        auto first = button(u"1", 0, 0), second = button(u"2", 0, 0);
        muxc::TextBox skipped;
        // Placed between the two buttons, so the second Tab shows that it is passed over.
        skipped.IsTabStop(false);
        panel.Children().Append(first);
        panel.Children().Append(skipped);
        panel.Children().Append(second);
        d.root().Children().Append(panel);
        d.frame();
        std::vector<std::string> seen;
        first.GotFocus([&](auto&&, auto&&) { seen.push_back("first got"); });
        first.LostFocus([&](auto&&, auto&&) { seen.push_back("first lost"); });
        second.GotFocus([&](auto&&, auto&&) { seen.push_back("second got"); });
        int clicks = 0;
        second.Click([&](auto&&, auto&&) { ++clicks; });
        d.press(VK_TAB);
        d.press(VK_TAB);
        EXPECT_EQ(seen, (std::vector<std::string>{"first got", "first lost", "second got"}));
        EXPECT_EQ(mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()), second);
        EXPECT_EQ(second.FocusState(), mux::FocusState::Keyboard);
        // Space acts on the focused button alone, with no pointer involved.
        d.press(VK_SPACE);
        EXPECT_EQ(clicks, 1);
        // Past the last tab stop focus would leave the island; unanswered, it stays.
        EXPECT_FALSE(
            mux::Input::FocusManager::TryMoveFocus(mux::Input::FocusNavigationDirection::Next, d.root().XamlRoot()));
        d.press(VK_TAB);
        EXPECT_EQ(second.FocusState(), mux::FocusState::Keyboard);
        // Answered as the shim's tab wrapping does, it comes back in at the other end.
        std::vector<mux::Hosting::XamlSourceFocusNavigationReason> reasons;
        // Handing the request straight back to the same source makes the focus wrap: Tab past the
        // end enters at the first stop, Shift+Tab past the start at the last.
        d.source().TakeFocusRequested([&](const mux::Hosting::DesktopWindowXamlSource& source,
                                          const mux::Hosting::DesktopWindowXamlSourceTakeFocusRequestedEventArgs& e) {
            reasons.push_back(e.Request().Reason());
            EXPECT_TRUE(source.NavigateFocus(e.Request()).WasFocusMoved());
        });
        d.press(VK_TAB);
        EXPECT_EQ(first.FocusState(), mux::FocusState::Keyboard);
        // Shift stays down around the Tab so that it counts as a backward move. It starts on the
        // first button, leaves the island and comes back in at the second.
        d.key_down(VK_SHIFT);
        d.press(VK_TAB);
        d.key_up(VK_SHIFT);
        EXPECT_EQ(second.FocusState(), mux::FocusState::Keyboard);
        // Forward asks for the first stop and backward for the last, one request for each Tab sent
        // since the handler was attached.
        EXPECT_EQ(reasons, (std::vector{mux::Hosting::XamlSourceFocusNavigationReason::First,
                                        mux::Hosting::XamlSourceFocusNavigationReason::Last}));
    });
}

// A TabIndex orders its element's subtree among the siblings, not the whole
// island: a bar appended last with index 0 comes first with what it holds, and
// inside a panel an index moves a control only among its siblings. A scroll
// viewer and its bars are no stops, only what it shows.
TEST(XamlInput, TabOrdersSubtreesByTheirIndexAmongSiblingsAndSkipsScrollBars) {
    run([] {
        driver::Driver d(400, 300);
        muxc::StackPanel panel, content, inside, menus;
        auto x1 = button(u"x1", 0, 0), x2 = button(u"x2", 0, 0), s1 = button(u"s1", 0, 0), m1 = button(u"m1", 0, 0),
             m2 = button(u"m2", 0, 0);
        // The buttons beside it keep the default index, which is the largest possible, so 1 is
        // enough to come before them.
        x2.TabIndex(1);
        // Taller than the viewer's 60, so there is something to scroll and the bar really is in
        // use while Tab goes past it.
        s1.Height(400);
        inside.Children().Append(s1);
        muxc::ScrollViewer viewer;
        viewer.Height(60);
        viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Visible);
        viewer.Content(inside);
        // The elements are of different types, and a braced list in a range loop needs one common
        // type.
        for (mux::UIElement e : {mux::UIElement(x1), mux::UIElement(viewer), mux::UIElement(x2)})
            content.Children().Append(e);
        menus.Children().Append(m1);
        menus.Children().Append(m2);
        muxc::ContentControl bar;
        // The bar is no stop itself, but its index still decides when the buttons inside it have
        // their turn.
        bar.IsTabStop(false);
        bar.TabIndex(0);
        bar.Content(menus);
        panel.Children().Append(content);
        panel.Children().Append(bar);
        d.root().Children().Append(panel);
        d.frame();
        std::vector<std::string> order;
        // One Tab more than there are buttons, to see what happens past the last stop.
        for (int i = 0; i < 6; ++i) {
            d.press(VK_TAB);
            auto focused = mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot());
            // Null when something other than a button has the focus, as a scroll bar would be.
            // That then shows in the log by name.
            auto b = focused.try_as<muxc::Button>();
            order.push_back(b ? ::xaml::to_string(unbox_value<hstring>(b.Content()).str()) : "not a button");
        }
        // The bar's index 0 puts m1 and m2 ahead of the whole content panel. Within that panel x2
        // goes before x1 and the viewer's s1, and the sixth Tab stays on s1 because nobody answers
        // the request to leave.
        EXPECT_EQ(order, (std::vector<std::string>{"m1", "m2", "x2", "x1", "s1", "s1"}));
    });
}

// A subtree Tab visits once: entered at its root when that is a stop, else at
// its selected row, else at its first stop; left by the next Tab either way.
TEST(XamlInput, TabVisitsASubtreeMarkedOnceAtOneStop) {
    run([] {
        driver::Driver d(400, 600);
        muxc::StackPanel panel, once;
        auto before = button(u"before", 0, 0), first = button(u"first", 0, 0), second = button(u"second", 0, 0),
             after = button(u"after", 0, 0);
        // Makes the two buttons inside count as a single stop for Tab.
        once.TabFocusNavigation(mux::Input::KeyboardNavigationMode::Once);
        once.Children().Append(first);
        once.Children().Append(second);
        for (mux::UIElement e : {mux::UIElement(before), mux::UIElement(once), mux::UIElement(after)})
            panel.Children().Append(e);
        d.root().Children().Append(panel);
        d.frame();
        // Asks afresh on each call, so one lambda serves all three trees built below.
        auto focused = [&] { return mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()); };
        // Shift+Tab. Shift is let go at the end so that the next plain Tab moves forward again.
        auto back = [&] {
            d.key_down(VK_SHIFT);
            d.press(VK_TAB);
            d.key_up(VK_SHIFT);
        };
        d.press(VK_TAB);
        d.press(VK_TAB);
        EXPECT_EQ(focused(), first) << "entered at its first stop";
        d.press(VK_TAB);
        EXPECT_EQ(focused(), after) << "left by the next Tab";
        back();
        EXPECT_EQ(focused(), first) << "entered backwards at the same stop";
        // Puts the focus on the button that Tab itself would not reach. Going back from there has
        // to leave the subtree, not step to its first button.
        second.Focus(mux::FocusState::Pointer);
        back();
        EXPECT_EQ(focused(), before) << "left backwards from the stop inside that has the focus";

        // A navigation view's items: entered at the selected one, Down moves among them.
        d.root().Children().Clear();
        muxc::NavigationView nav;
        muxc::NavigationViewItem inbox, today, later;
        for (auto item : {inbox, today, later}) nav.MenuItems().Append(item);
        // The middle item is chosen, so that an entry at the first or the last one would show up
        // as an error.
        nav.SelectedItem(today);
        // Left keeps the pane and its items shown at this width (Auto would hide them).
        nav.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Left);
        auto content = button(u"content", 0, 0);
        nav.Content(content);
        nav.Width(400);
        nav.Height(300);
        d.root().Children().Append(nav);
        d.frame();
        // The content lies after the items in the tab order, so going back from it enters the
        // items from behind.
        content.Focus(mux::FocusState::Keyboard);
        back();
        EXPECT_EQ(focused(), today);
        // The arrow key moves among the items, which Tab treats as one stop.
        d.press(VK_DOWN);
        EXPECT_EQ(focused(), later);
        d.press(VK_TAB);
        EXPECT_EQ(focused(), content) << "the view itself and its items are no further stops";

        // A list that takes the keys itself and moves its own row focus: entered at
        // the list, from either side, though a row is selected.
        d.root().Children().Clear();
        // Two of these elements are used again below, and each has to leave its old parent before
        // it can be appended anew.
        panel.Children().Clear();
        muxc::ScrollViewer list;
        // The list is a stop itself, and that takes precedence over the selected row inside it.
        list.IsTabStop(true);
        list.TabFocusNavigation(mux::Input::KeyboardNavigationMode::Once);
        muxc::StackPanel rows;
        muxc::ItemContainer row_a, row_b;
        for (muxc::ItemContainer row : {row_a, row_b}) {
            row.Height(40);
            rows.Children().Append(row);
        }
        // Selected to tempt the entry: if the list were no stop, Tab would go in here.
        row_b.IsSelected(true);
        list.Content(rows);
        list.Height(200);
        for (mux::UIElement e : {mux::UIElement(before), mux::UIElement(list), mux::UIElement(after)})
            panel.Children().Append(e);
        d.root().Children().Append(panel);
        d.frame();
        // Turns the focused element into words, so a failed check says where the focus went.
        auto stop = [&]() -> std::string {
            const auto f = focused();
            if (f == list) return "the list";
            if (f == row_b) return "the selected row";
            if (f == row_a) return "the first row";
            if (f == before) return "before";
            return f == after ? "after" : "elsewhere";
        };
        before.Focus(mux::FocusState::Keyboard);
        d.press(VK_TAB);
        EXPECT_EQ(stop(), "the list") << "Tab enters a list that is a stop itself at the list";
        d.press(VK_TAB);
        EXPECT_EQ(stop(), "after");
        back();
        EXPECT_EQ(stop(), "the list") << "Shift+Tab enters a list that is a stop itself at the list";
        // The list is left in one step backwards too, without a visit to its rows.
        back();
        EXPECT_EQ(stop(), "before");
    });
}

// A press inside the popup leaves it open. A press outside closes it and is used up by that, so
// the button beneath needs a second click to toggle.
TEST(XamlInput, AToggleButtonTogglesOnClickAndALightDismissPopupClosesOnAPressOutsideThatGoesNowhereElse) {
    run([] {
        driver::Driver d(300, 200);
        prim::ToggleButton t;
        t.Content(box_value(u"T"));
        d.root().Children().Append(t);
        prim::Popup popup;
        muxc::Border child = filled_border(20, 20);
        popup.Child(child);
        popup.IsLightDismissEnabled(true);
        // Set well to the right, so the popup does not cover the toggle button.
        muxc::Canvas::SetLeft(popup, 200);
        d.root().Children().Append(popup);
        popup.IsOpen(true);
        d.frame();
        d.click(child);
        EXPECT_TRUE(popup.IsOpen());
        // Lands on the button but only closes the popup.
        d.click(t);
        EXPECT_FALSE(popup.IsOpen());
        EXPECT_FALSE(t.IsChecked().Value()) << "the click that closed the popup";
        // The popup is closed by now, so the same click reaches the button and toggles it.
        d.click(t);
        EXPECT_TRUE(t.IsChecked().Value());
        d.click(t);
        EXPECT_FALSE(t.IsChecked().Value());
    });
}

TEST(XamlInput, WheelAndTouchArriveAsPointerEvents) {
    run([] {
        driver::Driver d(300, 200);
        muxc::Border b = filled_border(100, 100);
        // The border covers x from 50 to 150, so the point at 60 used below lies inside it.
        muxc::Canvas::SetLeft(b, 50);
        d.root().Children().Append(b);
        d.frame();
        std::vector<int> wheels;
        b.PointerWheelChanged([&](auto&&, const mux::Input::PointerRoutedEventArgs& e) {
            wheels.push_back(e.GetCurrentPoint(b).Properties().MouseWheelDelta);
        });
        POINT at{60, 10};
        // Wheel and touch input are injected in screen coordinates.
        ClientToScreen(d.island_window(), &at);
        // One notch of 120, and the sign has to arrive at the handler unchanged.
        yat::platform::win32::inject(yat::platform::win32::WheelTurn{at, -120});
        d.pump();
        EXPECT_EQ(wheels, std::vector<int>{-120});
        std::vector<::xaml::Microsoft::UI::Input::PointerDeviceType> taps;
        b.Tapped([&](auto&&, const mux::Input::TappedRoutedEventArgs& e) { taps.push_back(e.PointerDeviceType()); });
        using yat::platform::win32::PointerDevice;
        // Press and lift are queued together and handled by one pump, so no time passes between
        // them and the contact counts as a tap.
        yat::platform::win32::inject(yat::platform::win32::PointerPress{
            at, true, yat::platform::win32::MouseButton::left, PointerDevice::touch});
        yat::platform::win32::inject(yat::platform::win32::PointerPress{
            at, false, yat::platform::win32::MouseButton::left, PointerDevice::touch});
        d.pump();
        EXPECT_EQ(taps, std::vector{::xaml::Microsoft::UI::Input::PointerDeviceType::Touch});
    });
}

// Content moving under a resting pointer hands the hover on, as moving the
// pointer there would: the row that left it exits and loses its fill.
TEST(XamlInput, AWheelScrollHandsTheHoverToTheRowNowUnderTheRestingPointer) {
    run([] {
        driver::Driver d(300, 300);
        // A known plain colour behind the rows, against which a row without hover can be compared.
        d.root().Background(paint(0xFFF3F3F3));
        muxc::ListView list;
        list.Width(200);
        list.Height(200);
        // More rows than the list's 200 can show, so that a wheel turn has somewhere to go.
        for (int i = 0; i < 30; ++i) list.Items().Append(box_value(::xaml::to_hstring("Row " + std::to_string(i))));
        d.root().Children().Append(list);
        d.frame();
        std::vector<std::pair<mux::UIElement, bool>> crossings;  // (row, entered)
        // Only rows that have a container get handlers. An index that gives none is passed over.
        for (int i = 0; i < 30; ++i)
            if (auto row = list.ContainerFromIndex(i).try_as<muxc::ListViewItem>()) {
                // The row is captured by value, because each handler has to name its own row after
                // the loop has moved on.
                row.PointerEntered([&crossings, row](auto&&...) { crossings.emplace_back(row, true); });
                row.PointerExited([&crossings, row](auto&&...) { crossings.emplace_back(row, false); });
            }
        // The wheel turns where the pointer rests: over the list's middle, on its third row.
        const auto [x, y] = driver::centre_of(list);
        auto third = list.ContainerFromIndex(2).as<muxc::ListViewItem>();
        const Slot at = slot_of(third, d.root());
        // The rest relies on the pointer being over this row, so a change in row heights stops the
        // test here with a clear cause.
        ASSERT_TRUE(at.y < y && y < at.y + at.h);
        // Samples 12 pixels in from the row's right edge, away from the short label at the left,
        // so it reads the fill and not the text.
        auto fill_at = [&](const Client& c, double row_y) { return c.at(static_cast<int>(at.x + at.w) - 12, static_cast<int>(row_y)); };
        d.move_to(x, y);
        const std::uint32_t hover = fill_at(capture(d), y);
        ASSERT_NE(hover, 0xFFF3F3F3u) << "the row under the pointer shows its hover";
        // Forgets the crossings of the real pointer move, so those left below come from the scroll
        // alone.
        crossings.clear();

        d.wheel(list, -120);
        d.advance(400);  // the scroll's animation, then frames at rest
        // Measured again, since the slot taken before the scroll no longer tells where the row is.
        const Slot moved = slot_of(third, d.root());
        // Makes sure that the row really has left the pointer, as the hover would otherwise
        // rightly stay on it.
        ASSERT_LT(moved.y + moved.h, y) << "the row went up from under the pointer";
        ASSERT_FALSE(crossings.empty()) << "no pointer move, and yet the hover moved";
        EXPECT_EQ(crossings.front(), (std::pair{mux::UIElement(third), false})) << "the row that left the pointer exits first";
        // Only the first and the last crossing are checked, so rows that pass under the pointer
        // during the animation do no harm.
        EXPECT_TRUE(crossings.back().second) << "then the row now under it enters";
        const Client c = capture(d);
        EXPECT_EQ(fill_at(c, y), hover) << "the row now under the pointer shows the hover";
        EXPECT_EQ(fill_at(c, moved.y + moved.h / 2), 0xFFF3F3F3u) << "the row that left has lost it";
    });
}

// The pointer going off the window (onto the desktop or another program's)
// leaves nothing here hovered: the element exits once and loses its look, and
// no frame hands the hover back until the pointer comes back.
TEST(XamlInput, ThePointerLeavingTheWindowTakesTheHoverAway) {
    run([] {
        driver::Driver d(300, 200);
        auto b = button(u"Go", 40, 40);
        b.Width(120);
        b.Height(40);
        d.root().Children().Append(b);
        d.frame();
        int exits = 0;
        b.PointerExited([&](auto&&...) { ++exits; });
        const Slot at = slot_of(b, d.root());
        // Samples 6 pixels in from the left edge at half height. The button is 120 wide and its
        // label short and in the middle, so the fill is read and not the text.
        auto fill = [&] { return capture(d).at(static_cast<int>(at.x) + 6, static_cast<int>(at.y + at.h / 2)); };
        // Taken before any pointer move, as the look to which the button has to return.
        const std::uint32_t resting = fill();
        d.move_to(at.x + at.w / 2, at.y + at.h / 2);
        const std::uint32_t hovered = fill();
        ASSERT_NE(hovered, resting) << "the button under the pointer shows its hover";

        // Says only that the pointer left the window. No new position is given, so the last known
        // one still lies over the button.
        yat::platform::win32::inject(yat::platform::win32::PointerLeave{d.window()});
        d.advance(200);  // frames at rest: none brings the hover back
        // Exactly one, so the frames run in between raise no second exit.
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(fill(), resting) << "the hover went with the pointer";

        // One pixel beside the earlier place, so the pointer comes back with a real change of
        // position.
        d.move_to(at.x + at.w / 2 + 1, at.y + at.h / 2);
        EXPECT_EQ(fill(), hovered) << "back on the button, back in its hover";
    });
}

TEST(XamlInput, AHandlersFailureGoesToTheApplicationAndOnUnlessHandled) {
    run([] {
        // Declared before the driver and therefore destroyed after it, so it is there for every
        // failure raised in the island.
        mux::Application app;
        driver::Driver d(300, 200);
        auto b = button(u"Go", 0, 0);
        d.root().Children().Append(b);
        d.frame();
        b.Click([](auto&&, auto&&) { throw hresult_error(static_cast<HRESULT>(0x80070005), u"denied"); });
        std::vector<HRESULT> reported;
        // Read by the handler at each failure: the first is marked handled, the second is not.
        bool handle = true;
        app.UnhandledException([&](auto&&, const mux::UnhandledExceptionEventArgs& e) {
            reported.push_back(e.Exception());
            EXPECT_EQ(e.Message(), hstring(u"denied"));
            e.Handled(handle);
        });
        // Returns normally, because the application marked the failure as handled.
        d.click(b);
        EXPECT_EQ(reported.size(), 1u);
        handle = false;
        // Not handled this time, so the error travels on out of the driver's click. The
        // application is told of it first all the same.
        EXPECT_THROW(d.click(b), hresult_error);
        EXPECT_EQ(reported.size(), 2u);
        d.pump();  // the rest of the click is still queued
    });
}

TEST(XamlInput, APopupInNoTreeOpensOverTheIslandOfItsXamlRoot) {
    run([] {
        driver::Driver d(300, 200);
        d.frame();
        prim::Popup popup;
        // The popup is in no tree, so this is what tells it over which island to open.
        popup.XamlRoot(d.root().XamlRoot());
        // With no parent to place it, the offsets count from the island's corner. The button
        // begins at (100, 50), and the click at (110, 60) lands 10 pixels inside it.
        popup.HorizontalOffset(100);
        popup.VerticalOffset(50);
        muxc::Button inside;
        inside.Content(box_value(u"In"));
        popup.Child(inside);
        popup.IsOpen(true);
        d.frame();
        EXPECT_TRUE(inside.IsLoaded());
        int clicks = 0;
        inside.Click([&](auto&&, auto&&) { ++clicks; });
        d.click_at(110, 60);
        EXPECT_EQ(clicks, 1);
        // Closing takes the child out of the tree at once, with no frame needed before it reports
        // itself unloaded.
        popup.IsOpen(false);
        EXPECT_FALSE(inside.IsLoaded());
        // The same point again finds no button, so the count stays at one.
        d.click_at(110, 60);
        EXPECT_EQ(clicks, 1);
    });
}

}  // namespace
}  // namespace xaml_tests

namespace xaml_tests {
namespace {

TEST(XamlInput, APasswordBoxTakesTypingButShowsOnlyItsMask) {
    run([] {
        driver::Driver d(300, 200);
        muxc::PasswordBox box;
        box.PlaceholderText(u"Password");
        d.root().Children().Append(box);
        d.frame();
        int changes = 0;
        box.PasswordChanged([&](auto&&, auto&&) { ++changes; });
        // Gives the box the focus that the typing below needs.
        d.click(box);
        d.type(u"hunter2hunter2");
        d.press(VK_BACK);
        d.frame();
        EXPECT_EQ(box.Password(), hstring(u"hunter2hunter"));
        EXPECT_EQ(changes, 15);  // fourteen characters and one deletion
        EXPECT_EQ(box.PasswordChar(), hstring(u"\u25CF"));
        // Thirteen mask characters inside padding and border, not the placeholder's eight letters.
        EXPECT_EQ(box.ActualWidth(), 13 * sans({sans_circle}) + 16 + 2);
        // The tree dump must show no part of the typed text either. The word looked for opens the
        // password and would be found if it were written out.
        EXPECT_EQ(d.dump_tree().find("hunter"), std::string::npos);
        // With everything selected, one typed letter replaces the whole password instead of being
        // added to it.
        box.SelectAll();
        d.type(u"x");
        EXPECT_EQ(box.Password(), hstring(u"x"));
    });
}

}  // namespace
}  // namespace xaml_tests
