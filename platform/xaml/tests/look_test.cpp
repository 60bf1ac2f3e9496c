// The default looks as a person sees them: text readable in both themes, the
// chosen segment, where the pointer and the keyboard are, menus that stand off
// the page, and a text box's lines as typed. Judged from the window capture.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "capture_support.hpp"
#include "yat/platform/testing/contrast.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace xaml_tests {
namespace {

using yat::platform::testing::contrast_ratio;
// Relative luminance runs from 0 for black to 1 for white. By the usual formula the dark page
// 202020 comes to about 0.014 and the light page F3F3F3 to about 0.90, so the limits of 0.1 and
// 0.8 used below leave room on both sides.
double luminance(std::uint32_t argb) { return yat::platform::testing::relative_luminance(argb); }
double contrast(std::uint32_t a, std::uint32_t b) { return contrast_ratio(a, b); }

// A text band: the box's most common pixel is its background; the pixel
// furthest from it in luminance is the text's full colour.
double band_contrast(const Client& c, int x0, int y0, int x1, int y1) {
    // The box is half-open, x1 and y1 excluded, and must hold at least one pixel, because front()
    // below needs an element.
    std::vector<std::uint32_t> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels.push_back(c.at(x, y));
    // Sorting puts equal colours next to each other so that one pass can count them. The order of
    // the colours themselves means nothing.
    std::ranges::sort(pixels);
    std::uint32_t background = pixels.front();
    std::size_t best = 0;
    // Each turn measures one run of equal pixels, from i up to but not including j. For the sorted
    // pixels A A A B, the first run has length 3 and makes A the background; the run of B has
    // length 1 and changes nothing.
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t j = i;
        while (j < pixels.size() && pixels[j] == pixels[i]) ++j;
        // The comma joins both assignments under the one if. Between two equally common colours
        // the first in sorted order stays, as the comparison is strict.
        if (j - i > best) best = j - i, background = pixels[i];
        i = j;
    }
    // Two equal colours have a ratio of 1, so a band where no text was drawn answers 1 and fails
    // every floor the tests set.
    double most = 1;
    // Smoothed glyph edges lie between text and background, so the maximum picks the solid part of
    // a stroke. It also means that any stray pixel in the box, a border for instance, can decide
    // the result.
    for (std::uint32_t p : pixels) most = std::max(most, contrast(p, background));
    return most;
}
// Measures an element by its slot relative to root, less one pixel on each side to keep its
// outermost edge out. A slot at x 10 with width 200 is read from column 11 to column 208.
double band_contrast(const Client& c, const mux::UIElement& e, const mux::UIElement& root) {
    Slot s = slot_of(e, root);
    return band_contrast(c, static_cast<int>(s.x) + 1, static_cast<int>(s.y) + 1, static_cast<int>(s.x + s.w) - 1,
                         static_cast<int>(s.y + s.h) - 1);
}

// Opaque ARGB. The same values paint the page and serve as the expected pixel, so a test can tell
// by plain equality that nothing was drawn over a spot.
constexpr std::uint32_t kLightPage = 0xFFF3F3F3, kDarkPage = 0xFF202020;

// The tallest run of dark pixels in one column of a text box's first 40 pixels: a caret's height.
int caret_height(const Client& c, const Slot& box) {
    // Counts the dark pixels of each column, adjoining or not, and keeps the largest count. It
    // works only on a light field, where the background isn't dark itself, and only while the box
    // is empty, since letters would count as well.
    int dark = 0;
    int x0 = static_cast<int>(box.x) + 2, x1 = static_cast<int>(box.x) + 40;
    for (int x = x0; x < x1; ++x) {
        int tall = 0;
        // Four rows are left out at the top and the bottom, so the box's edges and its underline
        // don't add to the height.
        for (int y = static_cast<int>(box.y) + 4; y < static_cast<int>(box.y + box.h) - 4; ++y)
            tall += luminance(c.at(x, y)) < 0.2;
        dark = std::max(dark, tall);
    }
    return dark;
}

// A page as the shim makes one: a root in a theme with its solid background.
muxc::StackPanel themed_page(driver::Driver& d, mux::ElementTheme theme) {
    // The theme and the page colour are set separately: the background is an explicit brush, which
    // a change of theme alone leaves as it was. A test that switches themes later has to set both
    // again.
    d.root().RequestedTheme(theme);
    d.root().Background(paint(theme == mux::ElementTheme::Dark ? kDarkPage : kLightPage));
    muxc::StackPanel page;
    page.Spacing(8);
    // The offset leaves page visible to the left of and above the controls, where the focus tests
    // sample two pixels outside a button's edge.
    muxc::Canvas::SetLeft(page, 10);
    muxc::Canvas::SetTop(page, 10);
    d.root().Children().Append(page);
    return page;
}

// The same live elements go through dark, light and dark again, so a colour that was fixed when
// the control was made, or that changes in one direction only, shows up as a failure.
TEST(XamlLook, TextFieldsAndButtonsAreReadableInBothThemesAndFollowAThemeChange) {
    run([] {
        driver::Driver d(400, 300);
        auto page = themed_page(d, mux::ElementTheme::Dark);
        muxc::TextBlock label;
        label.Text(u"Workspace");
        muxc::TextBox field;
        field.Text(u"Buy milk");
        field.Width(200);
        muxc::TextBox empty;
        empty.PlaceholderText(u"Add a task");
        empty.Width(200);
        muxc::Button button;
        muxc::TextBlock caption;
        caption.Text(u"New task");
        button.Content(caption);
        for (mux::UIElement e : {mux::UIElement(label), mux::UIElement(field), mux::UIElement(empty), mux::UIElement(button)})
            page.Children().Append(e);
        // One element to measure, with the lowest contrast ratio accepted for its text; the name
        // only labels a failure.
        struct Band {
            const char* name;
            mux::UIElement element;
            double least;
        };
        // Placeholders are secondary text: large-text contrast is their floor.
        const Band bands[] = {{"label", label, 4.5}, {"field", field, 4.5}, {"placeholder", empty, 3}, {"button", button, 4.5}};
        for (auto theme : {mux::ElementTheme::Dark, mux::ElementTheme::Light, mux::ElementTheme::Dark}) {
            d.root().RequestedTheme(theme);
            d.root().Background(paint(theme == mux::ElementTheme::Dark ? kDarkPage : kLightPage));
            Client c = capture(d);
            for (const Band& b : bands)
                EXPECT_GE(band_contrast(c, b.element, d.root()), b.least)
                    << b.name << (theme == mux::ElementTheme::Dark ? " dark" : " light");
            // The field itself takes the theme: no white box on the dark page.
            Slot s = slot_of(field, d.root());
            // The sample is four pixels in from the top right corner, inside the border and far
            // from the short text at the left.
            double field_light = luminance(c.at(static_cast<int>(s.x + s.w) - 4, static_cast<int>(s.y) + 4));
            if (theme == mux::ElementTheme::Dark) EXPECT_LT(field_light, 0.1) << "a dark field";
            else EXPECT_GT(field_light, 0.8) << "a light field";
        }
    });
}

TEST(XamlLook, TheCheckedSegmentStandsOutAndItsTextStaysReadable) {
    run([] {
        // Each theme gets a new driver and new segments, so here the looks are those of a page
        // created in the theme and not of one switched to it.
        for (auto theme : {mux::ElementTheme::Light, mux::ElementTheme::Dark}) {
            driver::Driver d(400, 200);
            auto page = themed_page(d, theme);
            page.Orientation(muxc::Orientation::Horizontal);
            std::vector<prim::ToggleButton> segments;
            for (const char16_t* name : {u"Light", u"Dark", u"System"}) {
                prim::ToggleButton segment;
                muxc::TextBlock text;
                text.Text(name);
                segment.Content(text);
                segment.IsChecked(false);
                page.Children().Append(segment);
                segments.push_back(segment);
            }
            // The middle segment is checked, which leaves an unchecked one on either side to
            // compare with each other.
            segments[1].IsChecked(true);
            Client c = capture(d);
            auto fill_of = [&](const prim::ToggleButton& s) {
                Slot at = slot_of(s, d.root());
                // Three pixels in from the left at half height lies between the segment's edge and
                // its text, so this reads the fill alone.
                return c.at(static_cast<int>(at.x) + 3, static_cast<int>(at.y + at.h / 2));
            };
            // The unchecked segments must match first; otherwise the difference tested next could
            // come from a segment's position instead of its state.
            EXPECT_EQ(fill_of(segments[0]), fill_of(segments[2]));
            // A ratio is asked for rather than mere inequality, because two fills one shade apart
            // would be unequal and still look the same to a person.
            EXPECT_GT(contrast(fill_of(segments[1]), fill_of(segments[0])), 2) << "the chosen one differs";
            EXPECT_GE(band_contrast(c, segments[1], d.root()), 4.5) << "text on the accent";
            EXPECT_GE(band_contrast(c, segments[0], d.root()), 4.5);
        }
    });
}

// One page is captured at rest, with the pointer on the button, with the pointer on a row, and
// with that row selected. Each later picture is judged against the first or against the bare page
// colour.
TEST(XamlLook, HoverAndSelectionShowOnButtonsAndRows) {
    run([] {
        driver::Driver d(400, 300);
        auto page = themed_page(d, mux::ElementTheme::Light);
        muxc::Button button;
        button.Content(box_value(u"Add"));
        button.Width(120);
        muxc::ListView list;
        list.Width(200);
        for (const char16_t* row : {u"Inbox", u"My Day"}) list.Items().Append(box_value(row));
        page.Children().Append(button);
        page.Children().Append(list);
        // Taken before the pointer is moved, as the reference for the button. The capture also has
        // to come before ContainerFromIndex below, which can only answer a row once the list has
        // built its containers.
        Client rest = capture(d);
        Slot b = slot_of(button, d.root());
        // Near the corner, so the centred caption of this 120 wide button doesn't reach the
        // sampled pixel.
        auto inside_button = [&](const Client& c) { return c.at(static_cast<int>(b.x) + 6, static_cast<int>(b.y) + 6); };

        d.move_to(b.x + b.w / 2, b.y + b.h / 2);
        Client over = capture(d);
        EXPECT_NE(inside_button(over), inside_button(rest)) << "hover";

        auto row = list.ContainerFromIndex(1).as<mux::UIElement>();
        Slot r = slot_of(row, d.root());
        auto row_pixel = [&](const Client& c) { return c.at(static_cast<int>(r.x + r.w) - 12, static_cast<int>(r.y + r.h / 2)); };
        auto pill_pixel = [&](const Client& c) { return c.at(static_cast<int>(r.x) + 5, static_cast<int>(r.y + r.h / 2)); };
        // A row at rest has no fill of its own: the page shows through it. This is what gives the
        // inequalities below their meaning.
        EXPECT_EQ(row_pixel(rest), kLightPage);
        d.move_to(r.x + r.w / 2, r.y + r.h / 2);
        Client hover_row = capture(d);
        EXPECT_NE(row_pixel(hover_row), kLightPage) << "a hovered row";
        d.click(row);
        // The click left the pointer on the row. Moving it to an empty corner of the page makes
        // sure that the fill seen next comes from the selection and not from hovering.
        d.move_to(390, 290);
        Client chosen = capture(d);
        EXPECT_NE(row_pixel(chosen), kLightPage) << "the selected row keeps its fill";
        // The pill is compared with an exact colour, so a change of the default accent has to be
        // made here too.
        EXPECT_EQ(pill_pixel(chosen), 0xFF005FB8u) << "and its accent pill";
        EXPECT_EQ(inside_button(chosen), inside_button(rest)) << "hover gone";
    });
}

// The steps build on one another: click, blink, key, Tab, click. Each expects the focus and the
// caret phase that the previous one left behind, so they can't be reordered freely.
TEST(XamlLook, FocusRingsFollowKeyboardFocusOnlyAndTheCaretFollowsTheFocusedBox) {
    run([] {
        driver::Driver d(400, 200);
        auto page = themed_page(d, mux::ElementTheme::Light);
        muxc::TextBox field;
        field.Width(200);
        muxc::Button button;
        button.Content(box_value(u"Add"));
        button.Width(120);
        page.Children().Append(field);
        page.Children().Append(button);
        Client rest = capture(d);
        Slot b = slot_of(button, d.root());
        Slot f = slot_of(field, d.root());
        // Two pixels outside the button's left edge: where the ring's outer stroke goes.
        auto ring_pixel = [&](const Client& c) { return c.at(static_cast<int>(b.x) - 2, static_cast<int>(b.y + b.h / 2)); };
        auto caret_column = [&](const Client& c) { return caret_height(c, f); };
        EXPECT_EQ(ring_pixel(rest), kLightPage);
        // Below 8 counts as no caret and 12 or more as a caret. The gap between them keeps a few
        // dark pixels, or a slightly different caret height, from tipping the result.
        EXPECT_LT(caret_column(rest), 8) << "no caret in an unfocused box";

        d.click(field);
        Client typing = capture(d);
        EXPECT_GE(caret_column(typing), 12) << "a caret in the focused box";
        EXPECT_EQ(ring_pixel(typing), kLightPage) << "no ring after a click";
        // It blinks at the system's rate, and typing shows it again at once.
        d.advance(GetCaretBlinkTime());
        // GetCaretBlinkTime is the time between two inversions of the caret, not a whole cycle, so
        // one advance turns it off and a second turns it on again.
        EXPECT_LT(caret_column(capture(d)), 8) << "the caret's off phase";
        d.advance(GetCaretBlinkTime());
        EXPECT_GE(caret_column(capture(d)), 12) << "and on again";
        // This third advance puts the caret in its off phase once more. End has nowhere to move in
        // an empty box, so the caret seen afterwards is due to the key press alone.
        d.advance(GetCaretBlinkTime());
        d.press(VK_END);
        EXPECT_GE(caret_column(capture(d)), 12) << "a key shows it at once";

        // The button follows the field on the page, so Tab moves the focus there; the same capture
        // then shows the ring arriving and the caret leaving.
        d.press(VK_TAB);
        Client tabbed = capture(d);
        EXPECT_LT(luminance(ring_pixel(tabbed)), 0.2) << "a ring after Tab";
        EXPECT_LT(caret_column(tabbed), 8) << "the caret left with the focus";

        // The button already has the focus here. What changes is how it was reached, by pointer
        // instead of keyboard, and that alone decides whether the ring is drawn.
        d.click(button);
        EXPECT_EQ(ring_pixel(capture(d)), kLightPage) << "a click takes the ring away";
    });
}

// A window that loses the activation keeps its focused element but shows it as
// unfocused (a text box's caret and accent underline, a button's ring) until it
// is active again; the keys then reach the same element.
TEST(XamlLook, ADeactivatedWindowShowsItsFocusedElementUnfocusedUntilItIsActiveAgain) {
    // A way to take the keyboard from the test's window, paired with the way to give it back, so
    // that both run through the same checks.
    struct Case {
        const char* what;
        std::function<void(driver::Driver&, HWND other)> deactivate, reactivate;
    };
    namespace win32 = yat::platform::win32;
    // The first case activates a real second window; the second injects a focus change for the
    // test's own window and leaves the other window alone.
    const Case cases[] = {
        {"another window of the application activated and this one again",
         [](driver::Driver&, HWND other) { SetForegroundWindow(other); },
         [](driver::Driver& d, HWND) { SetForegroundWindow(d.window()); }},
        {"the display's focus gone to another program and back",
         [](driver::Driver& d, HWND) { win32::inject(win32::FocusChange{d.window(), false}); },
         [](driver::Driver& d, HWND) { win32::inject(win32::FocusChange{d.window(), true}); }},
    };
    for (const Case& c : cases)
        run([&] {
            SCOPED_TRACE(c.what);
            OtherWindow other;  // made first: the test's window takes the activation from it
            driver::Driver d(400, 200);
            auto page = themed_page(d, mux::ElementTheme::Light);
            muxc::TextBox field;
            field.Width(200);
            muxc::Button button;
            button.Content(box_value(u"Add"));
            button.Width(120);
            page.Children().Append(field);
            page.Children().Append(button);
            Client rest = capture(d);
            const Slot f = slot_of(field, d.root()), b = slot_of(button, d.root());
            // The bottom row of the field at mid-width, where the underline is drawn. It is
            // compared between pictures rather than with a fixed colour.
            auto underline = [&](const Client& at) {
                return at.at(static_cast<int>(f.x + f.w / 2), static_cast<int>(f.y + f.h) - 1);
            };
            auto ring_pixel = [&](const Client& at) {
                return at.at(static_cast<int>(b.x) - 2, static_cast<int>(b.y + b.h / 2));
            };
            // Asks the focus manager, not the picture: the test needs the logical focus to stay
            // while its drawing goes.
            auto focused = [&] { return mux::Input::FocusManager::GetFocusedElement(d.root().XamlRoot()); };

            d.click(field);
            Client typing = capture(d);
            // These two are assertions because the checks below would otherwise pass for the wrong
            // reason: a caret or an underline that never appeared can't be seen to go away.
            ASSERT_GE(caret_height(typing, f), 12) << "a caret in the focused box";
            ASSERT_NE(underline(typing), underline(rest)) << "the focused underline";

            ShownPicture shown{d};
            c.deactivate(d, other.window());
            d.pump();
            shown.frames(3);
            EXPECT_LT(caret_height(shown.picture, f), 8) << "no caret in a window without the keyboard";
            EXPECT_EQ(underline(shown.picture), underline(rest)) << "the unfocused underline";
            EXPECT_EQ(focused(), IInspectable(field)) << "the box keeps the focus";
            // Through what would have been blinks: still no caret, and nothing shown changes.
            d.advance(3 * GetCaretBlinkTime());
            // The wait is an odd number of blink intervals, so a caret that went on blinking would
            // be in the opposite phase from the one it started in.
            EXPECT_LT(caret_height(capture_now(d), f), 8);
            EXPECT_EQ(shown.stale_pixels(), 0u);

            c.reactivate(d, other.window());
            d.pump();
            shown.frames(2);
            EXPECT_GE(caret_height(shown.picture, f), 12) << "the caret back at once";
            EXPECT_EQ(underline(shown.picture), underline(typing)) << "and the focused underline";
            // The field was empty until now, so the exact text also shows that no key was lost and
            // none arrived twice.
            d.type(u"ok");
            EXPECT_EQ(field.Text(), hstring(u"ok")) << "the keys reach the box";

            // A ring shown by the keyboard goes and comes back the same way.
            d.press(VK_TAB);
            ASSERT_LT(luminance(ring_pixel(capture(d))), 0.2) << "a ring after Tab";
            c.deactivate(d, other.window());
            d.pump();
            EXPECT_EQ(ring_pixel(capture(d)), kLightPage) << "no ring in a window without the keyboard";
            c.reactivate(d, other.window());
            d.pump();
            EXPECT_LT(luminance(ring_pixel(capture(d))), 0.2) << "the ring back";
            // The button must still hold the focus after the round trip; the ring alone wouldn't
            // tell which element the keys reach.
            EXPECT_EQ(focused(), IInspectable(button));
        });
}

TEST(XamlLook, ATextBoxDrawsEachTypedLineAsItIsTyped) {
    run([] {
        driver::Driver d(400, 300);
        auto page = themed_page(d, mux::ElementTheme::Light);
        muxc::TextBox note;
        // Without this Enter would not put a line break into the text.
        note.AcceptsReturn(true);
        note.Width(300);
        page.Children().Append(note);
        d.frame();
        d.click(note);
        d.type(u"first");
        d.press(VK_RETURN);
        d.type(u"second");
        // The break is stored as a single \r, not as \n or \r\n.
        EXPECT_EQ(std::u16string(note.Text().str()), std::u16string(u"first\rsecond"));
        Client c = capture(d);
        // The slot is read after typing, since the box grows with its second line and an earlier
        // slot would put the middle in the wrong place.
        Slot s = slot_of(note, d.root());
        // An assertion, because the halves measured below stand for the two lines only if the box
        // is tall enough to hold both.
        ASSERT_GT(s.h, 2 * kSansPitch) << "the box grew a line";
        // Counts the pixel rows from top up to bottom that have at least one dark pixel in the
        // columns where the text begins. Each row adds 0 or 1, however much ink it has.
        auto inked_rows = [&](double top, double bottom) {
            int rows = 0;
            for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
                bool ink = false;
                for (int x = static_cast<int>(s.x) + 12; x < static_cast<int>(s.x) + 80; ++x)
                    ink |= luminance(c.at(x, y)) < 0.3;
                rows += ink;
            }
            return rows;
        };
        // With two lines in the box, the middle separates them: ink above belongs to the first
        // line and ink below to the second.
        double middle = s.y + s.h / 2;
        EXPECT_GT(inked_rows(s.y + 2, middle), 5) << "the first line";
        // The last three rows are left out so that the box's bottom edge isn't counted as text.
        EXPECT_GT(inked_rows(middle, s.y + s.h - 3), 5) << "the second line, drawn as typed";
    });
}

TEST(XamlLook, ASelectionReadsInBothThemesAndStaysDimmerWhenTheBoxLosesFocus) {
    run([] {
        for (auto theme : {mux::ElementTheme::Light, mux::ElementTheme::Dark}) {
            SCOPED_TRACE(theme == mux::ElementTheme::Dark ? "dark" : "light");
            driver::Driver d(400, 200);
            auto page = themed_page(d, theme);
            muxc::TextBox field;
            field.Width(300);
            field.Text(u"Call the dentist");
            muxc::TextBox other;
            other.Width(300);
            page.Children().Append(field);
            page.Children().Append(other);
            d.frame();
            field.Focus(mux::FocusState::Programmatic);
            // The selection is made after the focus is given, and nothing clears it later; the
            // second capture sees the same selection in a box without the focus.
            field.SelectAll();
            Slot f = slot_of(field, d.root());
            // The text band inside the box, clear of its border and underline.
            auto band = [&](const Client& c) {
                return band_contrast(c, static_cast<int>(f.x) + 12, static_cast<int>(f.y) + 8,
                                     static_cast<int>(f.x) + 100, static_cast<int>(f.y + f.h) - 8);
            };
            // One column to the left of where the text band starts, so it reads the selection's
            // fill just ahead of the first letter.
            auto fill = [&](const Client& c) { return c.at(static_cast<int>(f.x) + 11, static_cast<int>(f.y + f.h / 2)); };
            Client focused = capture(d);
            // With everything selected, the fill is the band's most common colour, so the ratio is
            // that of the text on the selection and not on the field.
            EXPECT_GE(band(focused), 4.5) << "selected text on the selection's fill";
            EXPECT_GE(contrast(fill(focused), theme == mux::ElementTheme::Dark ? kDarkPage : kLightPage), 3.0)
                << "the fill stands out from the page";
            other.Focus(mux::FocusState::Programmatic);
            Client away = capture(d);
            // This asks only for a different colour; the next two lines check that the fill is not
            // plain white and that the text still reads on it.
            EXPECT_NE(fill(away), fill(focused)) << "dimmer without the focus";
            EXPECT_NE(fill(away), 0xFFFFFFFFu) << "but still drawn";
            EXPECT_GE(band(away), 4.5);
        }
    });
}

TEST(XamlLook, MenusStandOffThePageWithAShadowAndTheirShortcutsInAColumn) {
    run([] {
        for (auto theme : {mux::ElementTheme::Light, mux::ElementTheme::Dark}) {
            driver::Driver d(500, 400);
            auto page = themed_page(d, theme);
            muxc::Button target;
            target.Content(box_value(u"File"));
            page.Children().Append(target);
            muxc::MenuFlyout menu;
            auto item = [&](const char16_t* text, const char16_t* keys) {
                muxc::MenuFlyoutItem i;
                i.Text(text);
                i.KeyboardAcceleratorTextOverride(keys);
                menu.Items().Append(i);
                return i;
            };
            // The two texts differ a lot in length on purpose: shortcuts placed right after their
            // text would start far apart.
            auto short_item = item(u"New", u"Ctrl+N");
            auto long_item = item(u"Settings for everything", u"Ctrl+,");
            menu.ShowAt(target);
            Client c = capture(d);
            std::uint32_t page_colour = theme == mux::ElementTheme::Dark ? kDarkPage : kLightPage;
            Slot m = slot_of(short_item, d.root());
            Slot l = slot_of(long_item, d.root());
            // Below the menu's bottom edge: the shadow darkens the page.
            int below = static_cast<int>(l.y + l.h) + 5;
            // The rim lies two pixels below the last item, so five pixels below is already outside
            // the menu. The comparison is strict, and in the dark theme too the shadow has to be
            // darker than a page that is nearly black.
            EXPECT_LT(luminance(c.at(static_cast<int>(l.x + l.w / 2), below)), luminance(page_colour))
                << "a shadow under the menu";
            // The menu's own fill differs from the page it covers.
            EXPECT_NE(c.at(static_cast<int>(m.x + m.w) - 3, static_cast<int>(m.y + m.h / 2)), page_colour);
            // Its rim, just outside the items' column and padding, is one sharp line on every side.
            const int left = static_cast<int>(m.x) - 1, right = static_cast<int>(std::lround(m.x + m.w));
            const int top = static_cast<int>(m.y) - 3, bottom = static_cast<int>(std::lround(l.y + l.h)) + 2;
            // Each side is sampled at its middle, away from the corners.
            for (auto [x, y] : {std::pair{left, (top + bottom) / 2}, std::pair{right, (top + bottom) / 2},
                                std::pair{(left + right) / 2, top}, std::pair{(left + right) / 2, bottom}})
                EXPECT_GE(contrast(c.at(x, y), page_colour), 1.5) << "the rim at " << x << "," << y;
            EXPECT_GE(band_contrast(c, short_item, d.root()), 4.5);
            // The shortcut texts start in one column: find each row's last ink run's start.
            auto shortcut_start = [&](const Slot& row) {
                int y0 = static_cast<int>(row.y) + 2, y1 = static_cast<int>(row.y + row.h) - 2;
                // Two pixels in from the row's right end there is no text, so this is the row's
                // fill to measure ink against.
                std::uint32_t fill = c.at(static_cast<int>(row.x + row.w) - 2, static_cast<int>(row.y + row.h / 2));
                // One flag for each column, counted from the row's left edge, so the starts found
                // in two rows can be compared directly.
                std::vector<bool> ink(static_cast<std::size_t>(row.w));
                for (int x = 0; x < static_cast<int>(row.w); ++x)
                    for (int y = y0; y < y1; ++y) ink[x] = ink[x] || contrast(c.at(static_cast<int>(row.x) + x, y), fill) > 2;
                // The shortcut is the ink after the widest gap.
                int best_gap = 0, start = -1, gap = 0;
                // Until the first ink is seen, blank columns are the left margin and must not
                // count as a gap.
                bool seen = false;
                for (int x = 0; x < static_cast<int>(ink.size()); ++x) {
                    if (ink[x]) {
                        // Take ink at columns 12 to 20, 24 to 40 and 90 to 130. At 24 the gap is 3
                        // and start becomes 24; at 90 the gap is 49, wider, and start becomes 90.
                        // Blank columns after 130 are never followed by ink, so the right margin
                        // can't win.
                        if (seen && gap > best_gap) best_gap = gap, start = x;
                        seen = true;
                        gap = 0;
                    } else {
                        ++gap;
                    }
                }
                return start;
            };
            int a = shortcut_start(m), b = shortcut_start(l);
            // A row without any gap answers -1. Without this line two such rows would agree with
            // each other and pass the next check.
            EXPECT_GT(a, 0);
            EXPECT_NEAR(a, b, 2) << "Ctrl+N and Ctrl+, start together";
            menu.Hide();
        }
    });
}

// Shortens the walks below. Their indexes follow the order in which each control builds its visual
// tree, so a change to that structure has to be matched in the walks.
mux::DependencyObject nth_child(const mux::DependencyObject& of, std::int32_t i) {
    return media::VisualTreeHelper::GetChild(of, i);
}

// Each kind of popup, opened over a page of each theme: its fill takes the
// theme of the element that opened it and a line in it reads at 4.5:1.
TEST(XamlLook, EveryDropDownFlyoutAndDialogTakesItsOwnersThemeAndReads) {
    using ::xaml::Windows::Foundation::clock;
    struct Popup {
        const char* name;
        // Opens the popup on the page and answers an element with a line of text in it.
        std::function<mux::UIElement(driver::Driver&, muxc::StackPanel&)> open;
    };
    const Popup popups[] = {
        {"combo box",
         [](driver::Driver& d, muxc::StackPanel& page) {
             muxc::ComboBox combo;
             for (const char16_t* item : {u"Importance", u"Title", u"Due date"}) combo.Items().Append(box_value(item));
             // The first item is the selected one, so the line measured below, the second, has the
             // ordinary fill of the drop-down.
             combo.SelectedIndex(0);
             page.Children().Append(combo);
             // The control is laid out once before it opens, as in most of the cases below, so
             // that the popup has a placed owner to open from.
             d.frame();
             combo.IsDropDownOpen(true);
             auto frame = nth_child(nth_child(combo, 1), 0);
             return nth_child(nth_child(frame, 0), 1).as<mux::UIElement>();  // "Title"
         }},
        {"calendar",
         [](driver::Driver& d, muxc::StackPanel& page) {
             muxc::CalendarDatePicker picker;
             picker.Date(clock::now());
             page.Children().Append(picker);
             d.frame();
             picker.IsCalendarOpen(true);
             auto view = nth_child(nth_child(nth_child(picker, 1), 0), 0);
             return nth_child(nth_child(view, 0), 0).as<mux::UIElement>();  // the month's header
         }},
        {"time picker",
         [](driver::Driver& d, muxc::StackPanel& page) {
             muxc::TimePicker picker;
             page.Children().Append(picker);
             d.frame();
             picker.IsDropDownOpen(true);
             auto column = nth_child(nth_child(nth_child(picker, 1), 0), 0);
             return nth_child(nth_child(column, 0), 5).as<mux::UIElement>();  // 05
         }},
        {"suggestions",
         [](driver::Driver& d, muxc::StackPanel& page) {
             muxc::AutoSuggestBox box;
             box.Width(200);
             // The handler holds box by value: the local variable is gone once this function
             // returns, and a reference to it would dangle. Suggestions are supplied only when the
             // text changes, so the list needs the typing below to open.
             box.TextChanged([box](auto&&, auto&&) {
                 box.ItemsSource(::xaml::single_threaded_vector<IInspectable>({box_value(u"apples")}));
             });
             page.Children().Append(box);
             d.frame();
             d.click(box);
             d.type(u"a");
             d.frame();
             // The list is reached through the open popups of the XAML root instead of the box's
             // children; it is the only popup open at this point.
             auto popups = media::VisualTreeHelper::GetOpenPopupsForXamlRoot(box.XamlRoot());
             return nth_child(nth_child(popups.at(0).Child(), 0), 0).as<mux::UIElement>();
         }},
        {"flyout",
         [](driver::Driver& d, muxc::StackPanel& page) {
             muxc::Button target;
             target.Content(box_value(u"More"));
             page.Children().Append(target);
             d.frame();
             muxc::Flyout flyout;
             muxc::TextBlock text;
             text.Text(u"Sync every ten minutes");
             flyout.Content(text);
             flyout.ShowAt(target);
             return mux::UIElement(text);
         }},
        {"dialog",
         [](driver::Driver& d, muxc::StackPanel&) {
             d.frame();  // the dialog covers the page as laid out
             muxc::ContentDialog dialog;
             // The dialog is not put into the page's tree, so it has to be told which root to show
             // itself over.
             dialog.XamlRoot(d.root().XamlRoot());
             dialog.Title(box_value(u"Delete the list?"));
             dialog.CloseButtonText(u"Cancel");
             // The returned operation is not waited for: it completes when the dialog closes, and
             // nothing here closes it.
             dialog.ShowAsync();
             d.frame();
             return dialog.ButtonPart(muxc::ContentDialogButton::Close).as<mux::UIElement>();
         }},
    };
    run([&] {
        for (const Popup& popup : popups)
            for (auto theme : {mux::ElementTheme::Light, mux::ElementTheme::Dark}) {
                bool dark = theme == mux::ElementTheme::Dark;
                SCOPED_TRACE(std::string(popup.name) + (dark ? " dark" : " light"));
                // A new window for each popup and theme, so no popup left open by one round can
                // cover the next.
                driver::Driver d(600, 500);
                auto page = themed_page(d, theme);
                mux::UIElement line = popup.open(d, page);
                Client c = capture(d);
                EXPECT_GE(band_contrast(c, line, d.root()), 4.5);
                Slot s = slot_of(line, d.root());
                // The line's top right corner, one pixel in, where the popup's background shows
                // beside the text. Text contrast alone would also pass for a popup in the wrong
                // theme, as long as its text matched its fill.
                double fill = luminance(c.at(static_cast<int>(s.x + s.w) - 1, static_cast<int>(s.y) + 1));
                if (dark) EXPECT_LT(fill, 0.1) << "a dark popup";
                else EXPECT_GT(fill, 0.8) << "a light popup";
            }
    });
}

TEST(XamlLook, ARowsContextMenuHasItsOwnFillOverTheRow) {
    run([] {
        driver::Driver d(500, 400);
        auto page = themed_page(d, mux::ElementTheme::Light);
        muxc::ListView list;
        list.Width(300);
        list.Items().Append(box_value(u"Untitled note"));
        page.Children().Append(list);
        d.frame();
        // The row's container exists only after the frame above, and the menu is attached to that
        // container, not to the list.
        auto row = list.ContainerFromIndex(0).as<muxc::ListViewItem>();
        muxc::MenuFlyout menu;
        muxc::MenuFlyoutItem trash;
        trash.Text(u"Move to Trash");
        menu.Items().Append(trash);
        row.ContextFlyout(menu);
        d.right_click(row);
        Client c = capture(d);
        Slot item = slot_of(trash, d.root());
        // A width above zero shows that the menu opened and was laid out; without it the sample
        // below would be taken from an arbitrary place.
        ASSERT_GT(item.w, 0);
        std::uint32_t fill = c.at(static_cast<int>(item.x + item.w) - 3, static_cast<int>(item.y + item.h / 2));
        // The menu's F9F9F9 is only six levels from the page's F3F3F3, too close for a contrast
        // ratio to tell apart, so the colour is compared exactly.
        EXPECT_EQ(fill, 0xFFF9F9F9u) << "the menu's fill, not the row's";
    });
}

}  // namespace
}  // namespace xaml_tests
