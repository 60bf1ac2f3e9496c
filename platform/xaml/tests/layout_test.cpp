/*
 * Checks where elements land, how large texts measure and when layout events arrive, against
 * numbers worked out from font advances, paddings and spacings. Each test runs its body through
 * run, creates a driver there and puts elements under the driver's root. Nothing is laid out at
 * that moment: a frame has to pass before slots, desired sizes or events can be read, and most
 * tests ask the driver for it, while one pumps window messages until the frame timer has done its
 * work. Widths of text in the default font come from sans and line heights from kSansPitch, so the
 * expected values follow the font's own units instead of rounded pixels.
 */
#include <functional>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml_tests {
namespace {

// Runs a table of small trees through one driver. The expected slots are written as the sums that
// lead to them, so a failing row shows which part of the arithmetic went wrong.
TEST(XamlLayout, PanelsPlaceTheirChildrenInExactDoubles) {
    run([] {
        driver::Driver d(400, 300);
        struct Row {
            const char* name;
            // The two elements are the same one when the outermost element is checked. Otherwise
            // the first carries the second somewhere inside it.
            std::function<std::pair<mux::UIElement, mux::UIElement>()> build;  // (placed in root, element to check)
            Slot expected;
        };
        auto text = [](const char16_t* t) {
            muxc::TextBlock b;
            b.Text(t);
            return b;
        };
        const double abcd = sans({sans_a, sans_b, sans_c, sans_d});
        const Row rows[] = {
            {"a button sized by its text, padding and border, at least 32 high",
             [&] {
                 // The width adds 11 of padding and 1 of border on each side to the text, which
                 // makes the 22 + 2. The text and its surroundings need less than 32 in height, so
                 // the minimum decides.
                 muxc::Button b;
                 b.Content(box_value(u"OK"));
                 return std::pair<mux::UIElement, mux::UIElement>{b, b};
             },
             {0, 0, sans({sans_O, sans_K}) + 22 + 2, 32}},
            {"an empty text box at its minimum",
             [&] {
                 muxc::TextBox b;
                 return std::pair<mux::UIElement, mux::UIElement>{b, b};
             },
             {0, 0, 64, 32}},
            {"canvas position and margin",
             [&] {
                 shapes::Rectangle r;
                 r.Width(50);
                 r.Height(20);
                 // The margin shifts the element from its canvas position, 10.5 + 1 = 11.5 and 10
                 // + 2 = 12, and is not part of the 50 by 20 slot.
                 r.Margin({1, 2, 0, 0});
                 muxc::Canvas::SetLeft(r, 10.5);
                 muxc::Canvas::SetTop(r, 10);
                 return std::pair<mux::UIElement, mux::UIElement>{r, r};
             },
             {11.5, 12, 50, 20}},
            {"a vertical stack with spacing and padding stretches its children",
             [&] {
                 muxc::StackPanel p;
                 // The padding takes 10 from each side, so a child is 200 - 20 = 180 wide however
                 // short its text is. The second child starts after the top padding, one line and
                 // one spacing of 4.
                 p.Width(200);
                 p.Spacing(4);
                 p.Padding({10, 10, 10, 10});
                 p.Children().Append(text(u"abc"));
                 auto second = text(u"x");
                 p.Children().Append(second);
                 return std::pair<mux::UIElement, mux::UIElement>{p, second};
             },
             {10, 10 + kSansPitch + 4, 180, kSansPitch}},
            {"a horizontal stack skips collapsed children",
             [&] {
                 muxc::StackPanel p;
                 p.Orientation(muxc::Orientation::Horizontal);
                 p.Spacing(5);
                 // The collapsed text stands between the two visible ones, so counting it would
                 // add its width or a second spacing of 5 to the last one's position.
                 auto gone = text(u"gone");
                 gone.Visibility(mux::Visibility::Collapsed);
                 p.Children().Append(text(u"ab"));
                 p.Children().Append(gone);
                 auto last = text(u"c");
                 p.Children().Append(last);
                 return std::pair<mux::UIElement, mux::UIElement>{p, last};
             },
             {sans({sans_a, sans_b}) + 5, 0, sans({sans_c}), kSansPitch}},
            {"a centred element with a maximum width",
             [&] {
                 muxc::Border outer;
                 outer.Width(300);
                 outer.Height(100);
                 outer.BorderThickness({2, 2, 2, 2});
                 muxc::Border inner;
                 inner.Width(150);
                 // The maximum wins over the width of 150. The border leaves 296 inside, so
                 // centring gives (296 - 100) / 2 = 98, plus 2 for the border itself.
                 inner.MaxWidth(100);
                 inner.Height(40);
                 inner.HorizontalAlignment(mux::HorizontalAlignment::Center);
                 inner.VerticalAlignment(mux::VerticalAlignment::Bottom);
                 outer.Child(inner);
                 return std::pair<mux::UIElement, mux::UIElement>{outer, inner};
             },
             {2 + 98, 100 - 2 - 40, 100, 40}},
            {"grid: a pixel column, an auto column and two star columns 1* and 2*",
             [&] {
                 muxc::Grid g;
                 // Three gaps of 10 and the pixel column of 40 leave 330 - 30 - 40 = 260. The auto
                 // column takes the width of its text from that, and the star columns share the
                 // rest in thirds, one to the first and two to the second.
                 g.Width(330);
                 g.Height(60);
                 g.ColumnSpacing(10);
                 for (auto len :
                      {mux::GridLength{40, mux::GridUnitType::Pixel}, mux::GridLength{1, mux::GridUnitType::Auto},
                       mux::GridLength{1, mux::GridUnitType::Star}, mux::GridLength{2, mux::GridUnitType::Star}}) {
                     muxc::ColumnDefinition c;
                     c.Width(len);
                     g.ColumnDefinitions().Append(c);
                 }
                 auto in_auto = text(u"abcd");
                 muxc::Grid::SetColumn(in_auto, 1);
                 g.Children().Append(in_auto);
                 // With no size of its own this border fills its cell, so its slot shows the place
                 // and size of the last column directly.
                 muxc::Border last;
                 muxc::Grid::SetColumn(last, 3);
                 g.Children().Append(last);
                 return std::pair<mux::UIElement, mux::UIElement>{g, last};
             },
             {40 + 10 + abcd + 10 + (260 - abcd) / 3 + 10, 0, (260 - abcd) * 2 / 3, 60}},
        };
        for (const Row& row : rows) {
            // The driver is shared by all rows, so the tree of the row before has to go first.
            d.root().Children().Clear();
            auto [placed, checked] = row.build();
            d.root().Children().Append(placed);
            d.frame();
            EXPECT_EQ(slot_of(checked, d.root()), row.expected) << row.name << "\n" << d.dump_tree();
        }
    });
}

TEST(XamlLayout, LongTextWrapsAtSpacesWithinTheWidth) {
    run([] {
        driver::Driver d(400, 300);
        muxc::TextBlock t;
        t.Text(u"aaaa bbbb cccc");
        // "aaaa bbbb" fits, the space after it and "cccc" do not.
        double two_words = sans({sans_a, sans_a, sans_a, sans_a, sans_space, sans_b, sans_b, sans_b, sans_b});
        t.Width(80);
        // Guards the premise of the test: if two words did not fit in 80, the text would break
        // elsewhere and the height check below would mean something else.
        ASSERT_LT(two_words, 80);
        t.TextWrapping(mux::TextWrapping::Wrap);
        d.root().Children().Append(t);
        d.frame();
        EXPECT_EQ(t.DesiredSize().Height, static_cast<float>(2 * kSansPitch));
        // The desired width is the width that was set, not that of the longest line. The casts are
        // there because the desired size holds floats while the expected values are doubles.
        EXPECT_EQ(t.DesiredSize().Width, static_cast<float>(80));
    });
}

TEST(XamlLayout, LineHeightAndCharacterSpacingChangeTheTextsSize) {
    run([] {
        driver::Driver d(400, 300);
        muxc::TextBlock t;
        t.Text(u"ab\ncd");
        t.LineHeight(30);
        t.CharacterSpacing(500);  // half an em more per character
        t.FontFamily(media::FontFamily(u"Consolas"));
        d.root().Children().Append(t);
        d.frame();
        // Two lines of 30 each: the line height that was set replaces the font's own.
        EXPECT_EQ(t.ActualHeight(), 60);
        // DejaVu Sans Mono advances 1233 units of 2048 per character, plus the spacing.
        EXPECT_EQ(t.ActualWidth(), 2 * (1233 * 14.0 / 2048 + 7));
        // The family still reports the name it was given, although the text is measured with the
        // advances of another font.
        EXPECT_EQ(t.FontFamily().Source(), hstring(u"Consolas"));
    });
}

TEST(XamlLayout, TextsAlikeButForOneThingMeasureApart) {
    // Measured one after the other on one thread: a text laid out before must
    // not answer for one that differs from it in a single input.
    struct Case {
        const char* name;
        std::function<void(muxc::TextBlock&)> change;
    };
    const Case cases[] = {
        {"size", [](muxc::TextBlock& t) { t.FontSize(20); }},
        {"weight", [](muxc::TextBlock& t) { t.FontWeight(::xaml::Windows::UI::Text::FontWeight{700}); }},
        {"family", [](muxc::TextBlock& t) { t.FontFamily(media::FontFamily(u"Consolas")); }},
        {"spacing", [](muxc::TextBlock& t) { t.CharacterSpacing(500); }},
        {"line height", [](muxc::TextBlock& t) { t.LineHeight(30); }},
        {"width", [](muxc::TextBlock& t) { t.Width(200); }},
        {"wrapping", [](muxc::TextBlock& t) { t.TextWrapping(mux::TextWrapping::NoWrap); }},
    };
    for (const Case& c : cases) {
        run([&] {
            driver::Driver d(400, 300);
            // Wrapped within the 80 its panel offers, as wide as its lines.
            const auto block = [&] {
                // The text gets no width of its own, so the limit of 80 comes from the panel alone
                // and the width case can set one without first undoing another.
                muxc::TextBlock t;
                t.Text(u"aaaa bbbb cccc");
                t.TextWrapping(mux::TextWrapping::Wrap);
                muxc::StackPanel column;
                column.Width(80);
                column.Children().Append(t);
                d.root().Children().Append(column);
                return t;
            };
            muxc::TextBlock base = block();
            // The base text has to be measured in a frame of its own before the changed one
            // exists, because only then is there an earlier result that could be taken by mistake.
            d.frame();
            muxc::TextBlock changed = block();
            // The change is made before the next frame, so this text is never measured in its
            // unchanged form.
            c.change(changed);
            d.frame();
            const auto a = base.DesiredSize(), b = changed.DesiredSize();
            // One differing dimension is enough, since a change such as the line height alters the
            // height and leaves the width alone.
            EXPECT_TRUE(a.Width != b.Width || a.Height != b.Height) << c.name;
        });
    }
}

TEST(XamlLayout, SizeChangedThenLoadedAfterTheFirstArrangeAndAgainOnReentry) {
    run([] {
        driver::Driver d(400, 300);
        std::vector<std::string> events;
        muxc::Border b;
        b.Width(30);
        b.Height(20);
        // The previous size is recorded along with the new one, so that the list also shows
        // whether an element that comes back starts again from zero.
        b.SizeChanged([&](auto&&, const mux::SizeChangedEventArgs& e) {
            events.push_back("size " + std::to_string(static_cast<int>(e.PreviousSize().Width)) + "->" +
                             std::to_string(static_cast<int>(e.NewSize().Width)));
        });
        b.Loaded([&](auto&&, auto&&) { events.push_back("loaded"); });
        b.Unloaded([&](auto&&, auto&&) { events.push_back("unloaded"); });
        d.root().Children().Append(b);
        EXPECT_TRUE(events.empty()) << "layout waits for the frame tick";
        d.frame();
        EXPECT_EQ(events, (std::vector<std::string>{"size 0->30", "loaded"}));
        // A new width on a loaded element brings a size event only, without a second loaded event.
        b.Width(40);
        d.frame();
        // Removal and return happen before the same frame, yet the element still counts as having
        // left: it is unloaded, its size starts again from 0 and it loads once more.
        d.root().Children().Clear();
        d.root().Children().Append(b);
        d.frame();
        EXPECT_EQ(events, (std::vector<std::string>{"size 0->30", "loaded", "size 30->40", "unloaded", "size 0->40",
                                                    "loaded"}));
    });
}

TEST(XamlLayout, LoadedComesFromTheFrameTimerNotFromPostedCalls) {
    run([] {
        driver::Driver d(200, 100);
        muxc::Canvas c;
        bool loaded = false;
        c.Loaded([&](auto&&, auto&&) { loaded = true; });
        d.root().Children().Append(c);
        // This message stands for a posted call that is waiting. It must still be in the queue at
        // the end, which shows that loading did not depend on handling it.
        PostMessageW(d.window(), WM_APP + 1, 0, 0);
        // A wait as the shim's window creation does it: everything but WM_APP + 1.
        for (int i = 0; i < 40 && !loaded; ++i) {
            MSG msg;
            // Two filtered calls are needed because one range cannot leave out a single message in
            // its middle. Timer messages lie below WM_APP and so pass through the first.
            while (PeekMessageW(&msg, nullptr, 0, WM_APP, PM_REMOVE) ||
                   PeekMessageW(&msg, nullptr, WM_APP + 2, 0xFFFFFFFF, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(1);
        }
        EXPECT_TRUE(loaded);
        MSG left;
        // PM_NOREMOVE only looks at the message and leaves it in the queue.
        EXPECT_TRUE(PeekMessageW(&left, nullptr, WM_APP + 1, WM_APP + 1, PM_NOREMOVE))
            << "the posted call stayed queued";
    });
}

TEST(XamlLayout, AnOpenPopupShowsItsChildAtItsOffsets) {
    run([] {
        driver::Driver d(400, 300);
        prim::Popup popup;
        // The popup's own canvas position and its offsets add up, 20 + 5 = 25 and 30 + 6 = 36,
        // which is where the child is expected.
        muxc::Canvas::SetLeft(popup, 20);
        muxc::Canvas::SetTop(popup, 30);
        popup.HorizontalOffset(5);
        popup.VerticalOffset(6);
        muxc::Border child;
        child.Width(50);
        child.Height(40);
        popup.Child(child);
        d.root().Children().Append(popup);
        int opened = 0;
        popup.Opened([&](auto&&, auto&&) { ++opened; });
        d.frame();
        // The popup is already in the tree and a frame has passed, but its child is not loaded
        // while the popup is closed.
        EXPECT_FALSE(child.IsLoaded());
        popup.IsOpen(true);
        d.frame();
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(child.IsLoaded());
        EXPECT_EQ(slot_of(child, d.root()), (Slot{25, 36, 50, 40}));
        EXPECT_EQ(media::VisualTreeHelper::GetOpenPopupsForXamlRoot(d.root().XamlRoot()).size(), 1u);
    });
}

TEST(XamlLayout, DumpTreeShowsClassesNamesAndSlots) {
    run([] {
        driver::Driver d(200, 100);
        muxc::Button b;
        b.Name(u"ok");
        b.Content(box_value(u"OK"));
        muxc::Canvas::SetLeft(b, 10);
        d.root().Children().Append(b);
        d.frame();
        // "OK" is 1612 + 1343 units of 14/2048 px, a line 2384 units; the text is
        // centred in the 32 px minus border and padding (1 + 5 above, 6 + 1 below).
        EXPECT_EQ(sans({sans_O, sans_K}), 20.2001953125);
        // Positions are counted from the root, not from the parent: the text starts at 10 + 1 + 11
        // = 22. Its top is 6 + (19 - 16.296875) / 2 = 7.3515625, where 19 is the height left
        // inside the button. The dump prints six significant digits and indents each level by two
        // spaces.
        EXPECT_EQ(d.dump_tree(),
                  "Canvas 0,0 200x100\n  Button \"ok\" 10,0 44.2002x32\n    TextBlock 22,7.35156 20.2002x16.2969\n");
    });
}

}  // namespace
}  // namespace xaml_tests
