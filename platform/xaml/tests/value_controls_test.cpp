// The value controls driven as a user drives them: their sizes, their events
// from code and from the user, and their pictures in the brushes' colours.
#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/presentation.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace xaml_tests {
namespace {

namespace win32 = yat::platform::win32;
using mux::Markup::XamlReader;

// Puts the element at (x, y) of the driver's root and runs a frame, so on return its actual size
// can be read and clicks find it. It hands back the same type it was given, so a control can be
// made and placed in one expression.
template <class T>
T placed(driver::Driver& d, T element, double x, double y) {
    muxc::Canvas::SetLeft(element, x);
    muxc::Canvas::SetTop(element, y);
    d.root().Children().Append(element);
    d.frame();
    return element;
}

// The window's client pixel at (x, y).
std::uint32_t pixel(driver::Driver& d, int x, int y) {
    // The frame comes first so that whatever the caller has just changed is in the picture. The
    // ring test relies on this when it reads a pixel right after IsActive(false).
    d.frame();
    auto shot = win32::capture_window(d.window());
    // A failed capture throws, so it cannot be taken for a pixel of the wrong colour.
    if (!shot) throw std::runtime_error("no capture");
    // The picture's rows start above the client area, so client_top rows are skipped first. With
    // client_top 30 and width 400, client pixel (40, 16) is at index (16 + 30) * 400 + 40 = 18440.
    // No left offset is added.
    return shot->pixels[static_cast<std::size_t>(y + shot->client_top) * shot->width + x];
}

// The colour is written alpha first, as pixel() is compared: 0xFF00AA00 is opaque green.
media::SolidColorBrush value_brush(std::uint32_t color) { return media::SolidColorBrush(argb(color)); }

TEST(XamlValueControls, DefaultSizesAreTheStylesMetrics) {
    run([] {
        driver::Driver d(400, 300);
        muxc::ToggleSwitch toggle;
        muxc::Slider slider;
        slider.Width(200);
        muxc::ComboBox combo;
        muxc::ProgressBar bar;
        bar.Width(100);
        muxc::ProgressRing ring;
        // The slider and the bar were given their widths above, so for those two only the height
        // tests a default.
        struct Row {
            const char* name;
            mux::FrameworkElement element;
            float width, height;
        } rows[] = {{"ToggleSwitch", toggle, 40, 32}, {"Slider", slider, 200, 32}, {"ComboBox", combo, 64, 32},
                    {"ProgressBar", bar, 100, 4},     {"ProgressRing", ring, 32, 32}};
        // The controls all lie on one spot. On the root canvas none takes room from another, so
        // the overlap does not alter their sizes.
        for (auto& r : rows) placed(d, r.element, 0, 0);
        for (auto& r : rows) {
            EXPECT_EQ(r.element.ActualWidth(), r.width) << r.name;
            EXPECT_EQ(r.element.ActualHeight(), r.height) << r.name;
        }
    });
}

TEST(XamlValueControls, RadioButtonsOfAGroupAreCheckedOneAtATime) {
    run([] {
        driver::Driver d(400, 300);
        muxc::StackPanel column, other;
        // The vector builds three separate buttons, not three references to one.
        std::vector<muxc::RadioButton> radios(3);
        std::vector<std::string> log;
        for (std::size_t i = 0; i < radios.size(); ++i) {
            radios[i].Content(box_value(u"option"));
            radios[i].GroupName(u"g");
            // The index is captured by value because the handler runs after the loop variable is
            // gone. The log is shared by reference, so it records the order across all three
            // buttons.
            radios[i].Checked([&log, i](auto&&...) { log.push_back("checked " + std::to_string(i)); });
            radios[i].Unchecked([&log, i](auto&&...) { log.push_back("unchecked " + std::to_string(i)); });
            // The third sits in another panel: the group is the name's, not the parent's.
            (i < 2 ? column : other).Children().Append(radios[i]);
        }
        // This one is checked before it joins the column and must still be checked at the end,
        // although its siblings there change in between.
        muxc::RadioButton unnamed;  // a sibling outside the group
        unnamed.IsChecked(true);
        column.Children().Append(unnamed);
        placed(d, column, 0, 0);
        placed(d, other, 200, 0);

        d.click(radios[0]);
        d.click(radios[0]);  // a click never unchecks
        // This write from code reaches across the two panels and unchecks the first button.
        radios[2].IsChecked(true);
        EXPECT_FALSE(radios[0].IsChecked().Value());
        // The key goes to whatever has the focus, so the button takes it before Space is pressed.
        radios[1].Focus(mux::FocusState::Programmatic);
        d.press(VK_SPACE);
        // Each change logs the old button's "unchecked" before the new one's "checked". The second
        // click on button 0 adds no entry.
        EXPECT_EQ(log, (std::vector<std::string>{"checked 0", "unchecked 0", "checked 2", "unchecked 2", "checked 1"}));
        EXPECT_TRUE(unnamed.IsChecked().Value());
    });
}

TEST(XamlValueControls, AToggleSwitchFlipsOnClickAndSpaceAndReportsEveryChangeOnce) {
    run([] {
        driver::Driver d(400, 300);
        auto toggle = placed(d, muxc::ToggleSwitch(), 10, 10);
        int toggled = 0;
        toggle.Toggled([&](auto&&...) { ++toggled; });
        toggle.IsOn(false);  // the value in effect: nothing
        EXPECT_EQ(toggled, 0);
        d.click(toggle);
        EXPECT_TRUE(toggle.IsOn());
        // No Focus call comes before this: the click above has to leave the focus on the switch
        // for Space to reach it.
        d.press(VK_SPACE);
        EXPECT_FALSE(toggle.IsOn());
        toggle.IsOn(true);
        // One for the click, one for Space and one for the write from code, which is reported like
        // the user's changes.
        EXPECT_EQ(toggled, 3);
        toggle.IsEnabled(false);
        d.click(toggle);
        EXPECT_TRUE(toggle.IsOn());
    });
}

TEST(XamlValueControls, AToggleSwitchShowsTheContentOfItsStateBesideIt) {
    run([] {
        driver::Driver d(400, 300);
        muxc::ToggleSwitch toggle;
        toggle.OnContent(box_value(u"On"));
        toggle.OffContent(box_value(u""));
        placed(d, toggle, 0, 0);
        EXPECT_EQ(toggle.ActualWidth(), 40);
        toggle.IsOn(true);
        d.frame();
        // The track takes 40 and the text starts 12 further on, the same distances the next test
        // clicks by. A width above 52 therefore means that the text itself takes room.
        EXPECT_GT(toggle.ActualWidth(), 52);
    });
}

// A switch laid out wider than itself (a row's rest) takes a click on its track
// and on its text; the blank rest is not there for the pointer, and a click
// there reaches what lies under it.
// Far from the island's edge, so that a hit test in the island's coordinates
// instead of the switch's own misses its track.
TEST(XamlValueControls, AStretchedSwitchTakesClicksOnlyOnItsTrackAndItsText) {
    run([] {
        driver::Driver d(700, 200);
        muxc::Grid row;
        row.Width(400);
        row.Height(40);
        // A panel without a background is not hit by the pointer, so the row needs one to receive
        // the taps on the blank rest.
        row.Background(value_brush(0xFFF3F3F3));
        int row_taps = 0;
        row.Tapped([&](auto&&, auto&&) { ++row_taps; });
        muxc::ToggleSwitch toggle;
        toggle.OnContent(box_value(u"On"));
        toggle.OffContent(box_value(u"Off"));
        toggle.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
        row.Children().Append(toggle);
        constexpr double left = 250;
        placed(d, row, left, 10);
        // Without the full 400 the blank rest would lie outside the switch, and the last two
        // clicks would prove nothing about it.
        ASSERT_EQ(toggle.ActualWidth(), 400);
        struct Click {
            const char* where;
            // In the island's coordinates, hence the added left. The track spans 250 to 290 and is
            // clicked at 270; the text starts at 302 and is clicked at 310; the row ends at 650.
            double x;
            bool flips;
        };
        const Click clicks[] = {{"the track", left + 20, true}, {"its text", left + 40 + 12 + 8, true},
                                {"the blank rest", left + 290, false}, {"the row's far end", left + 395, false}};
        // The expected state carries over from click to click: on after the track, off after the
        // text, and still off after the two blank places.
        bool on = false;
        for (const Click& c : clicks) {
            SCOPED_TRACE(c.where);
            int taps = row_taps;
            // The row spans y 10 to 50, so 30 is its middle.
            d.click_at(c.x, 30);
            if (c.flips) on = !on;
            EXPECT_EQ(toggle.IsOn(), on);
            EXPECT_EQ(row_taps, taps + 1) << "the tap bubbles to the row";
        }
    });
}

TEST(XamlValueControls, ARangeKeepsItsValueInsideAndReportsOldAndNew) {
    // The slider is never put in the tree: holding the value inside the range needs no layout.
    run([] {
        driver::Driver d;
        muxc::Slider slider;
        std::vector<std::pair<double, double>> changes;
        slider.ValueChanged([&](const IInspectable&, const prim::RangeBaseValueChangedEventArgs& e) {
            changes.emplace_back(e.OldValue(), e.NewValue());
        });
        slider.Value(150);     // kept at the maximum, 100
        slider.Value(100);     // the value in effect
        slider.Maximum(50);    // the value follows the range
        slider.Minimum(80);    // the maximum is below the minimum: the value sits at the minimum
        slider.Value(-3);
        // Five writes make three events. The write of 100 changes nothing, and the -3 is raised to
        // the minimum of 80, which is already the value.
        EXPECT_EQ(changes, (std::vector<std::pair<double, double>>{{0, 100}, {100, 50}, {50, 80}}));
        EXPECT_EQ(slider.Value(), 80);
        muxc::ProgressBar bar;
        EXPECT_EQ(bar.Maximum(), 100);
        bar.Value(250);
        EXPECT_EQ(bar.Value(), 100);
    });
}

TEST(XamlValueControls, ASliderFollowsPressDragAndKeysInItsSteps) {
    run([] {
        driver::Driver d(400, 300);
        muxc::Slider slider;
        slider.Width(220);  // the thumb's centre travels 200 px: 2 px a unit
        slider.StepFrequency(5);
        placed(d, slider, 0, 0);
        std::vector<double> live;
        int committed = 0;
        // The value is read from the slider and not from the event's arguments, so this also
        // checks that the new value is in effect when the event is raised.
        slider.ValueChanged([&](auto&&...) { live.push_back(slider.Value()); });
        // The end of a drag and the release of a key count alike as a commit, so both handlers add
        // to one counter.
        slider.PointerCaptureLost([&](auto&&...) { ++committed; });
        slider.KeyUp([&](auto&&...) { ++committed; });

        d.drag(10 + 2 * 21, 16, 10 + 2 * 64, 16);  // 21 snaps to 20, 64 to 65
        EXPECT_EQ(live, (std::vector<double>{20, 65}));
        EXPECT_EQ(committed, 1);
        d.press(VK_RIGHT);  // SmallChange 1, snapped back to the step
        EXPECT_EQ(slider.Value(), 65);
        // VK_PRIOR is Page Up. The value goes up by 10, and 75 is already a multiple of the step
        // of 5.
        d.press(VK_PRIOR);
        EXPECT_EQ(slider.Value(), 75);
        d.press(VK_END);
        EXPECT_EQ(slider.Value(), 100);
        d.press(VK_HOME);
        EXPECT_EQ(slider.Value(), 0);
        // One for the drag and one for each of the four keys, including the Right key that left
        // the value at 65.
        EXPECT_EQ(committed, 5);
        d.click_at(300, 200);  // elsewhere: nothing
        EXPECT_EQ(slider.Value(), 0);
    });
}

TEST(XamlValueControls, ASliderAndABarPaintTheirValueInForeground) {
    run([] {
        driver::Driver d(400, 300);
        muxc::Slider slider;
        slider.Width(220);
        slider.Value(50);
        slider.Foreground(value_brush(0xFF00AA00));
        slider.Background(value_brush(0xFF0000AA));
        placed(d, slider, 0, 0);
        muxc::ProgressBar bar;
        bar.Width(100);
        bar.Minimum(0);
        // The maximum is raised before the value is set. With the default of 100 still in force,
        // 250 would be held at 100.
        bar.Maximum(1000);
        bar.Value(250);
        bar.Foreground(value_brush(0xFFFF3366));
        bar.Background(value_brush(0xFF336699));
        placed(d, bar, 0, 100);
        // The slider is 32 high, so y 16 runs along the middle of its track. A value of 50 puts
        // the thumb's centre at 10 + 2 * 50 = 110, between the two pixels read.
        EXPECT_EQ(pixel(d, 40, 16), 0xFF00AA00u);   // filled, left of the thumb at 110
        EXPECT_EQ(pixel(d, 180, 16), 0xFF0000AAu);  // the rest of the track
        // The bar is 4 high and starts at y 100, so rows 101 and 102 are its inner ones. 250 of
        // 1000 fills 25 of its 100 px: x 23 is filled and x 26 is not.
        EXPECT_EQ(pixel(d, 1, 101), 0xFFFF3366u);
        EXPECT_EQ(pixel(d, 23, 102), 0xFFFF3366u);  // a quarter full
        EXPECT_EQ(pixel(d, 26, 102), 0xFF336699u);
        EXPECT_EQ(pixel(d, 98, 102), 0xFF336699u);
    });
}

TEST(XamlValueControls, ARingIsPaintedOnlyWhileActive) {
    run([] {
        driver::Driver d(200, 100);
        muxc::ProgressRing ring;
        ring.Foreground(value_brush(0xFFFF3366));
        placed(d, ring, 0, 0);
        // Three quarters from the top clockwise: right, bottom and left; the top-left quarter is open.
        for (auto [x, y] : {std::pair{16, 1}, {30, 16}, {16, 30}, {1, 16}}) EXPECT_EQ(pixel(d, x, y), 0xFFFF3366u);
        // This point is 10 left of and 10 above the centre (16, 16), about 14 away and so as far
        // out as the painted points. It tests the gap in the ring, not the hole in its middle.
        EXPECT_EQ(pixel(d, 6, 6), 0xFFF3F3F3u);
        ring.IsActive(false);
        // The same pixel was painted while the ring was active, so the backdrop colour here shows
        // that the ring is gone.
        EXPECT_EQ(pixel(d, 30, 16), 0xFFF3F3F3u);
    });
}

// A placed combo box that records its selection changes. The handler keeps a pointer to this
// object, so a Combo must stay where it was built for as long as its box can raise the event.
struct Combo {
    muxc::ComboBox combo;
    std::vector<std::pair<std::int32_t, std::string>> changes;  // (SelectedIndex, the added item's text)
    explicit Combo(driver::Driver& d, std::initializer_list<const char16_t*> options) {
        for (auto o : options) combo.Items().Append(box_value(o));
        combo.SelectionChanged([this](const IInspectable&, const muxc::SelectionChangedEventArgs& e) {
            // A cleared selection adds no item, so reading index 0 is guarded and "-" is logged in
            // its place.
            std::string added = e.AddedItems().Size() ? ::xaml::to_string(unbox_value<hstring>(e.AddedItems().GetAt(0)))
                                                      : "-";
            changes.emplace_back(combo.SelectedIndex(), added);
        });
        placed(d, combo, 10, 10);
    }
    // Finds the i-th entry of the open drop-down for a click. Exactly one popup may be open over
    // the island, otherwise it throws.
    mux::UIElement item(std::uint32_t i) const {
        auto popups = media::VisualTreeHelper::GetOpenPopupsForXamlRoot(combo.XamlRoot());
        if (popups.size() != 1) throw std::runtime_error("no drop-down");
        // The popup's child is a frame, the frame's first child is the panel, and the panel's
        // children are the items in their order.
        auto panel = media::VisualTreeHelper::GetChild(popups[0].Child(), 0);
        return media::VisualTreeHelper::GetChild(panel, static_cast<std::int32_t>(i)).as<mux::UIElement>();
    }
};

TEST(XamlValueControls, AComboBoxOpensOnClickAndPicksTheClickedItem) {
    run([] {
        driver::Driver d(400, 300);
        Combo c(d, {u"alpha", u"beta", u"gamma"});
        int opened = 0, closed = 0;
        c.combo.DropDownOpened([&](auto&&...) { ++opened; });
        c.combo.DropDownClosed([&](auto&&...) { ++closed; });
        d.click(c.combo);
        // Stops here if the list did not open, since item() below would throw without a popup.
        ASSERT_TRUE(c.combo.IsDropDownOpen());
        // A frame lays out the list that has just opened, so that the click finds the item in its
        // place.
        d.frame();
        d.click(c.item(1));
        EXPECT_FALSE(c.combo.IsDropDownOpen());
        EXPECT_EQ(c.changes, (std::vector<std::pair<std::int32_t, std::string>>{{1, "beta"}}));
        EXPECT_EQ(::xaml::to_string(unbox_value<hstring>(c.combo.SelectedItem())), "beta");
        // A click on the open box closes it; a press outside dismisses it.
        d.click(c.combo);
        d.frame();
        d.click(c.combo);
        EXPECT_FALSE(c.combo.IsDropDownOpen());
        d.click(c.combo);
        d.click_at(390, 290);
        EXPECT_FALSE(c.combo.IsDropDownOpen());
        // Three clicks open the list, and it is closed in three ways: by a pick, by a click on the
        // box and by a press outside. A click on the open box that closed and reopened it would
        // raise both counts.
        EXPECT_EQ(opened, 3);
        EXPECT_EQ(closed, 3);
        // The two closings without a pick leave the selection alone and report nothing.
        EXPECT_EQ(c.changes.size(), 1u);
    });
}

TEST(XamlValueControls, AComboBoxSelectionFollowsItsItemsAndKeys) {
    run([] {
        driver::Driver d(400, 300);
        Combo c(d, {u"a", u"b", u"c"});
        c.combo.SelectedIndex(1);
        c.combo.SelectedIndex(1);                    // the value in effect: nothing
        // The list is now z, a, b, c, so the selected b goes from index 1 to 2.
        c.combo.Items().InsertAt(0, box_value(u"z"));  // the selection moves with its item, silently
        EXPECT_EQ(c.combo.SelectedIndex(), 2);
        c.combo.Focus(mux::FocusState::Programmatic);
        // Selects c at index 3, the last one. The second Down finds nothing further, and Up
        // returns to b at index 2.
        d.press(VK_DOWN);
        d.press(VK_DOWN);  // past the end: stays
        d.press(VK_UP);
        c.combo.Items().RemoveAt(2);  // the selected item goes: the selection is cleared
        // Three items are left, so 3 is one past the last. -1 means no selection, which makes -2
        // the first index refused below.
        EXPECT_THROW(c.combo.SelectedIndex(3), hresult_error);
        EXPECT_THROW(c.combo.SelectedIndex(-2), hresult_error);
        c.combo.SelectedItem(box_value(u"elsewhere"));  // not an item: nothing
        // The comparison comes after the refused indexes and the unknown item, so it also shows
        // that none of them raised an event.
        EXPECT_EQ(c.changes, (std::vector<std::pair<std::int32_t, std::string>>{
                                 {1, "b"}, {3, "c"}, {2, "b"}, {-1, "-"}}));
        // Index 0 is valid, so the throw comes from the failure armed here by name. The selection
        // must then be what it was before the write.
        driver::fail_next("ComboBox.SelectedIndex");
        EXPECT_THROW(c.combo.SelectedIndex(0), hresult_error);
        EXPECT_EQ(c.combo.SelectedIndex(), -1);
    });
}

TEST(XamlValueControls, AComboBoxIsAsWideAsItsWidestItemAndShowsItsSelection) {
    run([] {
        driver::Driver d(400, 300);
        Combo c(d, {u"a", u"ooo"});
        // Nothing is selected, so the width comes from the widest item, "ooo", with 52 px around
        // it. The formula holds only above the box's minimum of 64, that is, for text wider than
        // 12.
        EXPECT_EQ(c.combo.ActualWidth(), 1 + 12 + sans({sans_o, sans_o, sans_o}) + 38 + 1);
        c.combo.Items().Append(box_value(u"oooooooooooooooooooo"));
        d.frame();
        // An item added later widens the box at the next frame: twenty letters now, with the same
        // 52 px around them.
        EXPECT_EQ(c.combo.ActualWidth(), 1 + 12 + 20 * sans({sans_o}) + 38 + 1);
        EXPECT_EQ(c.combo.ActualHeight(), 32);
        // Reads the box's first visual child anew at each call. No frame runs between the writes
        // below and the reads, so the shown text has to change with the property itself.
        auto shown = [&] { return media::VisualTreeHelper::GetChild(c.combo, 0).as<muxc::TextBlock>().Text(); };
        c.combo.PlaceholderText(u"pick");
        EXPECT_EQ(shown(), hstring(u"pick"));
        c.combo.SelectedIndex(1);
        EXPECT_EQ(shown(), hstring(u"ooo"));
    });
}

TEST(XamlValueControls, AnEditableComboBoxSubmitsTypedTextAndWritesPickedText) {
    run([] {
        driver::Driver d(400, 300);
        muxc::ComboBox combo;
        combo.IsEditable(true);
        combo.Items().Append(box_value(u"red"));
        combo.Items().Append(box_value(u"blue"));
        placed(d, combo, 10, 10);
        std::vector<std::string> submitted;
        // The handler holds this by reference: the first submission is left to the box, the second
        // is marked as handled.
        bool handle = false;
        combo.TextSubmitted([&](const muxc::ComboBox&, const muxc::ComboBoxTextSubmittedEventArgs& e) {
            submitted.push_back(::xaml::to_string(e.Text()));
            e.Handled(handle);
        });
        // The box starts at (10, 10) and is 32 high, so y 26 is its middle and x 30 is 20 px in
        // from its left edge.
        d.click_at(30, 26);  // in the text box
        d.type(u"blue");
        d.press(VK_RETURN);
        // The typed text equals the second item's, so Enter selects that item when the handler
        // does not take the event.
        EXPECT_EQ(combo.SelectedIndex(), 1);
        handle = true;
        d.press(VK_BACK);
        d.press(VK_RETURN);  // handled: the selection stays
        EXPECT_EQ(combo.SelectedIndex(), 1);
        EXPECT_EQ(submitted, (std::vector<std::string>{"blue", "blu"}));
        // The edited text stays in the box although the selected item is still "blue". Text and
        // selection may differ until an item is chosen.
        EXPECT_EQ(combo.Text(), hstring(u"blu"));
        // A selection made by code replaces the typed text with the item's own.
        combo.SelectedIndex(0);
        EXPECT_EQ(combo.Text(), hstring(u"red"));
    });
}

TEST(XamlValueControls, TheReaderBuildsValueControlsAndPickersByName) {
    run([] {
        auto root = XamlReader::Load(
                        u"<StackPanel xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\">"
                        u"<RadioButton GroupName=\"g\"/><ToggleSwitch IsOn=\"True\"/>"
                        u"<Slider Maximum=\"10\" Value=\"4\" StepFrequency=\"2\"/><ProgressBar IsIndeterminate=\"True\"/>"
                        u"<ProgressRing IsActive=\"False\"/><ComboBox PlaceholderText=\"p\" IsEditable=\"True\"/>"
                        u"<ColorPicker IsAlphaEnabled=\"True\"/><CalendarView SelectionMode=\"Multiple\"/>"
                        u"<CalendarDatePicker PlaceholderText=\"when\"/><TimePicker MinuteIncrement=\"5\"/>"
                        u"</StackPanel>")
                        .as<muxc::StackPanel>();
        // Children are reached by their position in the markup, so a control inserted there moves
        // the indexes of those after it.
        auto at = [&](std::uint32_t i) { return root.Children().GetAt(i); };
        EXPECT_EQ(at(0).as<muxc::RadioButton>().GroupName(), hstring(u"g"));
        EXPECT_TRUE(at(1).as<muxc::ToggleSwitch>().IsOn());
        // 4 lies within 0 to 10 and on a step of 2, so neither the range nor the step alters the
        // value that was written.
        EXPECT_EQ(at(2).as<muxc::Slider>().Value(), 4);
        EXPECT_TRUE(at(3).as<muxc::ProgressBar>().IsIndeterminate());
        EXPECT_FALSE(at(4).as<muxc::ProgressRing>().IsActive());
        EXPECT_TRUE(at(5).as<muxc::ComboBox>().IsEditable());
        EXPECT_TRUE(at(6).as<muxc::ColorPicker>().IsAlphaEnabled());
        EXPECT_EQ(at(7).as<muxc::CalendarView>().SelectionMode(), muxc::CalendarViewSelectionMode::Multiple);
        EXPECT_EQ(at(8).as<muxc::CalendarDatePicker>().PlaceholderText(), hstring(u"when"));
        EXPECT_EQ(at(9).as<muxc::TimePicker>().MinuteIncrement(), 5);
    });
}

TEST(XamlValueControls, AScrollViewerPaintsNothingOutsideItsViewport) {
    run([] {
        driver::Driver d(200, 200);
        muxc::ScrollViewer viewer;
        viewer.Width(100);
        viewer.Height(50);
        shapes::Rectangle tall;
        tall.Width(100);
        // Three times the viewport's height, so 100 px of the rectangle have to be cut off.
        tall.Height(150);
        tall.Fill(value_brush(0xFFFF3366));
        viewer.Content(tall);
        placed(d, viewer, 0, 0);
        // Two pixels above the viewport's lower edge at 50, and the next one read is two below it,
        // so the cut is pinned closely.
        EXPECT_EQ(pixel(d, 20, 48), 0xFFFF3366u);
        EXPECT_EQ(pixel(d, 20, 52), 0xFFF3F3F3u);
        // Still inside the rectangle's own 150 px: without clipping this pixel would be painted in
        // its colour.
        EXPECT_EQ(pixel(d, 20, 140), 0xFFF3F3F3u);
    });
}

}  // namespace
}  // namespace xaml_tests
