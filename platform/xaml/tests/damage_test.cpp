// A change to a window at rest is drawn at once, and a frame draws and sends
// only what changed: the picture kept between frames, with the parts each
// change damaged drawn again, is the picture a whole repaint makes, pixel for
// pixel; and a change of a small part sends little.
#include <cstdlib>

#include "capture_support.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/composition.hpp"
#include "yat/platform/xaml/geometry.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml_tests {
namespace {

namespace win32 = yat::platform::win32;
namespace Dispatching = ::xaml::Microsoft::UI::Dispatching;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr std::uint64_t kWholeBytes = std::uint64_t{kWidth} * kHeight * 4;

// Pictures go nowhere but are made and counted as a display's would be.
struct PresentedHeadless {
    PresentedHeadless() { win32::present_without_display(true); }
    ~PresentedHeadless() { win32::present_without_display(false); }
};

// A page of the kinds of element a change touches: a text box with the focus,
// buttons to hover, a bordered swatch, a list in a scroll viewer, and a row
// whose first element grows and moves the next.
struct Page {
    muxc::StackPanel panel;
    muxc::TextBox box;
    muxc::TextBox note;  // of lines that wrap, more of them than it shows
    muxc::Button first, second;
    muxc::Border swatch, grows, turned, inside;
    muxc::ScrollViewer scroller;
    shapes::Rectangle marker;
    media::SolidColorBrush green = paint(0xFF22AA44);

    explicit Page(driver::Driver& d) {
        box.Width(220);
        box.Text(u"Some words");
        note.Width(220);
        note.Height(64);
        note.AcceptsReturn(true);
        note.TextWrapping(mux::TextWrapping::Wrap);
        note.PlaceholderText(u"A note");
        note.Text(u"First\rA paragraph long enough to wrap over lines of the box\rThird\rFourth\rFifth");
        first.Content(::xaml::box_value(u"First"));
        second.Content(::xaml::box_value(u"Second"));
        muxc::StackPanel buttons;
        buttons.Orientation(muxc::Orientation::Horizontal);
        buttons.Children().Append(first);
        buttons.Children().Append(second);
        swatch.Width(60);
        swatch.Height(20);
        swatch.Background(paint(0xFF3366FF));
        swatch.CornerRadius({4, 4, 4, 4});
        muxc::StackPanel row;
        row.Orientation(muxc::Orientation::Horizontal);
        grows.Width(30);
        grows.Height(16);
        grows.Background(paint(0xFFFF3366));
        marker.Width(16);
        marker.Height(16);
        marker.Fill(paint(0xFF0044CC));
        row.Children().Append(grows);
        row.Children().Append(marker);
        // A card turned and moved by its render transform, with a swatch inside.
        media::CompositeTransform turn;
        turn.Rotation(30);
        turn.ScaleX(1.5);
        turn.TranslateX(40);
        turned.RenderTransform(turn);
        turned.Padding({6, 6, 6, 6});
        turned.Background(paint(0xFFEEDDCC));
        inside.Width(30);
        inside.Height(12);
        inside.Background(paint(0xFF3366FF));
        turned.Child(inside);
        turned.HorizontalAlignment(mux::HorizontalAlignment::Left);
        row.Children().Append(turned);
        muxc::StackPanel lines;
        for (int i = 0; i < 30; ++i) {
            muxc::TextBlock line;
            line.Text(::xaml::to_hstring("Line " + std::to_string(i)));
            lines.Children().Append(line);
        }
        scroller.Height(50);
        scroller.Content(lines);
        for (mux::UIElement e : {mux::UIElement(box), mux::UIElement(note), mux::UIElement(buttons), mux::UIElement(swatch),
                                 mux::UIElement(row), mux::UIElement(scroller)})
            panel.Children().Append(e);
        d.root().Children().Append(panel);
        d.advance(200);
        d.click(box);
        d.advance(1000);
    }
};

// The pixels of the picture last handed to the display that differ from a
// whole repaint now (a channel by more than `tolerance` levels), and where
// the first lies.
struct Differing {
    std::size_t count = 0;
    int x = -1, y = -1;
};
bool alike(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
Differing differing_from_whole(driver::Driver& d, int tolerance = 0) {
    Differing out;
    std::optional<win32::WindowCapture> kept = win32::presented_picture(d.window());
    if (!kept) throw std::runtime_error("nothing presented");
    Client whole = capture_now(d);
    if (kept->width != whole.shot.width || kept->height != whole.shot.height - whole.shot.client_top)
        throw std::runtime_error("the presented picture is of another size");
    for (int y = 0; y < kept->height; ++y)
        for (int x = 0; x < kept->width; ++x)
            if (!alike(kept->pixels[static_cast<std::size_t>(y) * kept->width + x], whole.at(x, y), tolerance) &&
                out.count++ == 0)
                out.x = x, out.y = y;
    return out;
}

// A change to a page at rest, and the bytes it may send at most (0 for no bound).
template <class P>
struct DamageCase {
    const char* what;
    std::function<void(driver::Driver&, P&)> change;
    std::uint64_t most;
};

// Each change presented on a page of its kind at rest: the picture kept is
// the whole repaint, and no more than the case's bytes were sent for it. At
// another DPI the page keeps its size in its units, and the bytes grow with
// the pixels.
template <class P>
void expect_whole_repaints(const std::vector<DamageCase<P>>& cases, UINT dpi = 96) {
    run([&] {
        PresentedHeadless headless;
        AtSystemDpi at(dpi);
        const double scale = dpi / 96.0;
        driver::Driver d(static_cast<int>(kWidth * scale), static_cast<int>(kHeight * scale));
        P page(d);
        ASSERT_EQ(d.root().ActualWidth(), kWidth) << "the page's size in its units";
        for (const DamageCase<P>& c : cases) {
            SCOPED_TRACE(c.what);
            d.advance(100);
            const std::uint64_t bytes = win32::presented_bytes(d.window());
            const std::uint64_t frames = win32::presented_frames(d.window());
            c.change(d, page);
            d.advance(100);
            ASSERT_GT(win32::presented_frames(d.window()), frames) << "the change was presented";
            // An edge between two pixels may be anti-aliased a level apart,
            // painted within a part or with the whole.
            const Differing differing = differing_from_whole(d, dpi % 96 == 0 ? 0 : 1);
            EXPECT_EQ(differing.count, 0u) << "first at " << differing.x << ", " << differing.y;
            const std::uint64_t sent = win32::presented_bytes(d.window()) - bytes;
            if (c.most != 0) {
                EXPECT_LE(sent, static_cast<std::uint64_t>(c.most * scale * scale)) << "sent " << sent << " bytes";
            }
        }
    });
}

void with_control(driver::Driver& d, WORD key) {
    d.key_down(VK_CONTROL);
    d.press(key);
    d.key_up(VK_CONTROL);
}

// Each row's input or posted work wakes a window at rest; its frame is drawn
// and handed to the display before the loop's clock moves at all, not a frame
// period later.
TEST(XamlDamage, AChangeAfterRestIsPresentedBeforeTheClockMoves) {
    struct Case {
        const char* what;
        std::function<void(driver::Driver&, Page&)> change;
    };
    const std::vector<Case> cases{
        {"a key typed into the focused box", [](driver::Driver& d, Page&) { d.type(u"k"); }},
        {"a key that only moves the caret", [](driver::Driver& d, Page&) { d.press(VK_HOME); }},
        {"the pointer coming to rest on a button",
         [](driver::Driver& d, Page& page) {
             auto at = driver::centre_of(page.first);
             d.move_to(at.X, at.Y);
         }},
        {"a view scrolled by the wheel", [](driver::Driver& d, Page& page) { d.wheel(page.scroller, -120); }},
        {"work posted to the thread's queue",
         [](driver::Driver&, Page& page) {
             Dispatching::DispatcherQueue::GetForCurrentThread().TryEnqueue(
                 [&page] { page.swatch.Background(page.green); });
         }},
    };
    run([&] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        auto controller = Dispatching::DispatcherQueueController::CreateOnCurrentThread();
        Page page(d);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            d.advance(1000);  // at rest: the frame timer comes at the caret's blinks alone
            const ULONGLONG now = GetTickCount64();
            const std::uint64_t drawn = d.frames_drawn();
            const std::uint64_t presented = win32::presented_frames(d.window());
            c.change(d, page);
            d.pump();
            EXPECT_EQ(GetTickCount64(), now);
            EXPECT_GT(d.frames_drawn(), drawn) << "drawn at once";
            EXPECT_GT(win32::presented_frames(d.window()), presented) << "handed to the display at once";
            Client whole = capture_now(d);
            std::optional<win32::WindowCapture> kept = win32::presented_picture(d.window());
            ASSERT_TRUE(kept);
            EXPECT_TRUE(std::equal(kept->pixels.begin(), kept->pixels.end(),
                                   whole.shot.pixels.begin() + static_cast<std::ptrdiff_t>(whole.shot.client_top) *
                                                                   whole.shot.width))
                << "the change is in the picture shown";
            d.release_at(390, 290);
        }
    });
}

// A click whose release comes with its press: the press's pressed look is
// shown first, and the change the click makes follows within milliseconds,
// as the first frame drew little; a frame of the whole window holds the next
// a frame's time.
TEST(XamlDamage, AClicksPressIsShownBeforeItsReleaseAndWhatTheClickChangesFollowsIt) {
    run([&] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        Page page(d);
        page.first.Click([&page](const ::xaml::IInspectable&, const mux::RoutedEventArgs&) {
            page.panel.Background(page.green);
        });
        d.advance(1000);
        const ULONGLONG now = GetTickCount64();
        const std::uint64_t presented = win32::presented_frames(d.window());
        d.click(page.first);
        EXPECT_EQ(win32::presented_frames(d.window()), presented + 1) << "the press";
        d.advance(2);  // the press's frame, a twelfth of the window, holds the next for as much of a frame's time
        EXPECT_EQ(GetTickCount64(), now + 2);
        EXPECT_EQ(win32::presented_frames(d.window()), presented + 2) << "then the click's change";
        const Differing differing = differing_from_whole(d);
        EXPECT_EQ(differing.count, 0u) << "first at " << differing.x << ", " << differing.y;
        page.panel.Background(paint(0xFF3366FF));
        d.pump();
        EXPECT_EQ(win32::presented_frames(d.window()), presented + 2) << "held back by the whole frame before";
        d.advance(17);
        EXPECT_EQ(win32::presented_frames(d.window()), presented + 3);
    });
}

// A wheel notch whose ViewChanged handler posts work that changes the page,
// as a list filling the rows its view realised does, is presented once, with
// that work in it.
TEST(XamlDamage, AChangeAndTheWorkItsHandlersPostArePresentedOnce) {
    run([&] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        auto controller = Dispatching::DispatcherQueueController::CreateOnCurrentThread();
        Page page(d);
        page.scroller.ViewChanged([&page](const ::xaml::IInspectable&, const muxc::ScrollViewerViewChangedEventArgs&) {
            Dispatching::DispatcherQueue::GetForCurrentThread().TryEnqueue(
                [&page] { page.swatch.Background(page.green); });
        });
        d.advance(1000);
        const std::uint64_t presented = win32::presented_frames(d.window());
        d.wheel(page.scroller, -120);
        d.pump();
        EXPECT_EQ(win32::presented_frames(d.window()), presented + 1);
        const Differing differing = differing_from_whole(d);
        EXPECT_EQ(differing.count, 0u) << "first at " << differing.x << ", " << differing.y;
        d.advance(100);
        EXPECT_EQ(win32::presented_frames(d.window()), presented + 1) << "nothing more to show";
    });
}

// A window shown again while its content has changes not yet laid out (as a
// window shown once its documents are loaded and its page built) shows them
// placed in its first frame, not the page as it stood before its layout.
TEST(XamlDamage, AWindowShownWithChangesNotLaidOutShowsThemPlaced) {
    run([&] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        Page page(d);
        d.advance(1000);
        ShowWindow(d.window(), SW_HIDE);
        d.pump();
        muxc::Border added;
        added.Height(40);
        added.Background(page.green);
        page.panel.Children().InsertAt(0, added);
        ShowWindow(d.window(), SW_SHOW);
        const std::uint64_t presented = win32::presented_frames(d.window());
        d.pump();
        EXPECT_EQ(win32::presented_frames(d.window()), presented + 1) << "one frame, with the change in it";
        const Differing differing = differing_from_whole(d);
        EXPECT_EQ(differing.count, 0u) << "first at " << differing.x << ", " << differing.y;
    });
}

TEST(XamlDamage, AFramesDamagedPartsAddUpToAWholeRepaint) {
    using Case = DamageCase<Page>;
    constexpr std::uint64_t small = kWholeBytes / 4;
    constexpr std::uint64_t caret = 1024;  // a bar of a pixel or two and a line's height, and a pixel round it
    constexpr std::uint64_t a_few_lines = 220 * 20 * 4 * 2;  // less than the box of lines, 220 x 64
    const std::vector<Case> cases{
        {"typing at the end of the text box",
         [](driver::Driver& d, Page&) {
             d.press(VK_END);
             d.type(u"x");
         },
         small},
        {"deleting a character", [](driver::Driver& d, Page&) { d.press(VK_BACK); }, small},
        {"the caret's blink", [](driver::Driver& d, Page&) { d.advance(GetCaretBlinkTime()); }, caret},
        {"the pointer resting on a button",
         [](driver::Driver& d, Page& page) {
             auto at = driver::centre_of(page.first);
             d.move_to(at.X, at.Y);
         },
         small},
        {"the pointer moving to the next button",
         [](driver::Driver& d, Page& page) {
             auto at = driver::centre_of(page.second);
             d.move_to(at.X, at.Y);
         },
         small},
        {"the pointer leaving for an empty place", [](driver::Driver& d, Page&) { d.move_to(390, 290); }, small},
        {"the focus given to the other box",
         [](driver::Driver&, Page& page) { page.note.Focus(mux::FocusState::Programmatic); }, small},
        {"the focus back in the first box by the keys",
         [](driver::Driver& d, Page& page) {
             page.box.Focus(mux::FocusState::Keyboard);
             d.press(VK_END);
         },
         small},
        {"a button focused by the keys, its ring round it",
         [](driver::Driver&, Page& page) { page.first.Focus(mux::FocusState::Keyboard); }, small},
        {"and the focus gone on from it", [](driver::Driver&, Page& page) { page.second.Focus(mux::FocusState::Keyboard); },
         small},
        // A press and its release draw the pressed look of what lies under the pointer, and what they change.
        {"a button held down",
         [](driver::Driver& d, Page& page) {
             auto at = driver::centre_of(page.first);
             d.press_at(at.X, at.Y);
         },
         small},
        {"and let go",
         [](driver::Driver& d, Page& page) {
             auto at = driver::centre_of(page.first);
             d.release_at(at.X, at.Y);
         },
         small},
        {"a click on the other button, its release come with its press",
         [](driver::Driver& d, Page& page) { d.click(page.second); }, small},
        {"a brush set on an element", [](driver::Driver&, Page& page) { page.swatch.Background(page.green); },
         small},
        {"a brush set on an element inside a turned one",
         [](driver::Driver&, Page& page) { page.inside.Background(page.green); }, small},
        {"an element growing and moving the next",
         [](driver::Driver&, Page& page) { page.grows.Width(70); }, small},
        {"a view scrolled by the wheel", [](driver::Driver& d, Page& page) { d.wheel(page.scroller, -120); }, 0},
        {"a brush's own colour changing",
         [](driver::Driver&, Page& page) {
             page.grows.Background().as<media::SolidColorBrush>().Color(argb(0xFF884400));
         },
         0},
        // Objects made ready before anything holds them show nowhere until they are given.
        {"a brush coloured before it is set",
         [](driver::Driver&, Page& page) {
             media::SolidColorBrush brush;
             brush.Color(argb(0xFF008877));
             page.swatch.Background(brush);
         },
         small},
        {"a clip shaped before it is set",
         [](driver::Driver&, Page& page) {
             media::RectangleGeometry clip;
             clip.Rect({0, 0, 40, 14});
             page.swatch.Clip(clip);
         },
         small},
        {"the clip an element holds shaped again",
         [](driver::Driver&, Page& page) { page.swatch.Clip().Rect({10, 2, 40, 16}); }, 0},
        // A box of lines draws the lines an edit touches, and all below when they move.
        {"a click into a box of lines", [](driver::Driver& d, Page& page) { d.click(page.note); }, 0},
        {"typing at the end of a line",
         [](driver::Driver& d, Page&) {
             with_control(d, VK_HOME);
             d.press(VK_END);
             d.type(u"zz");
         },
         a_few_lines},
        {"typing inside a paragraph that wraps, moving the lines after",
         [](driver::Driver& d, Page&) {
             d.press(VK_DOWN);
             d.press(VK_HOME);
             d.type(u"zz");
         },
         0},
        {"a line broken by Enter, moving those after", [](driver::Driver& d, Page&) { d.press(VK_RETURN); }, 0},
        {"two lines joined by Backspace", [](driver::Driver& d, Page&) { d.press(VK_BACK); }, 0},
        {"a selection grown by Shift+Right",
         [](driver::Driver& d, Page&) {
             d.key_down(VK_SHIFT);
             for (int i = 0; i < 3; ++i) d.press(VK_RIGHT);
             d.key_up(VK_SHIFT);
         },
         a_few_lines},
        {"typing over the selection", [](driver::Driver& d, Page&) { d.type(u"Q"); }, a_few_lines},
        {"the edit undone", [](driver::Driver& d, Page&) { with_control(d, 'Z'); }, a_few_lines},
        {"the caret taken to the end, scrolling the lines", [](driver::Driver& d, Page&) { with_control(d, VK_END); },
         0},
        {"typing at the end of the last line", [](driver::Driver& d, Page&) { d.type(u"ee"); }, a_few_lines},
        {"a line added at the end, scrolling the lines", [](driver::Driver& d, Page&) { d.type(u"\rSixth"); }, 0},
        {"the text set by the program", [](driver::Driver&, Page& page) { page.note.Text(u"Other\rwords"); }, 0},
        {"all of it deleted, showing the placeholder",
         [](driver::Driver& d, Page&) {
             with_control(d, 'A');
             d.press(VK_BACK);
         },
         0},
        {"typed into again", [](driver::Driver& d, Page&) { d.type(u"New"); }, 0},
    };
    expect_whole_repaints<Page>(cases);
}

// A cell of fixed size whose elements leave nothing else moving when they go
// or lose their transform, and a small canvas with a child placed beyond its
// box: where they were painted is known only before the change, as after it
// they paint nowhere or elsewhere.
struct Cell {
    muxc::Grid cell;
    muxc::Border badge;
    shapes::Rectangle shifted;
    muxc::Canvas stage;
    muxc::Border placed;
    muxc::Canvas card;  // its fill follows its size from its SizeChanged
    shapes::Rectangle fill;

    explicit Cell(driver::Driver& d) {
        cell.Width(200);
        cell.Height(24);
        cell.HorizontalAlignment(mux::HorizontalAlignment::Left);
        cell.VerticalAlignment(mux::VerticalAlignment::Top);
        badge.Width(40);
        badge.Height(20);
        badge.HorizontalAlignment(mux::HorizontalAlignment::Left);
        badge.Background(paint(0xFFCC2200));
        shifted.Width(20);
        shifted.Height(20);
        shifted.HorizontalAlignment(mux::HorizontalAlignment::Left);
        shifted.Fill(paint(0xFF00AA88));
        stage.Width(10);
        stage.Height(10);
        stage.HorizontalAlignment(mux::HorizontalAlignment::Left);
        stage.VerticalAlignment(mux::VerticalAlignment::Top);
        placed.Width(30);
        placed.Height(20);
        placed.Background(paint(0xFF6622CC));
        muxc::Canvas::SetLeft(placed, 150);
        stage.Children().Append(placed);
        cell.Children().Append(badge);
        cell.Children().Append(shifted);
        cell.Children().Append(stage);
        card.Width(100);
        card.Height(60);
        card.HorizontalAlignment(mux::HorizontalAlignment::Left);
        card.VerticalAlignment(mux::VerticalAlignment::Top);
        card.Margin({0, 40, 0, 0});
        fill.Fill(paint(0xFF2244AA));
        card.Children().Append(fill);
        card.SizeChanged([f = fill](const auto&, const mux::SizeChangedEventArgs& args) {
            f.Width(args.NewSize().Width);
            f.Height(args.NewSize().Height);
        });
        d.root().Children().Append(card);
        d.root().Children().Append(cell);
        d.advance(200);
    }
};

TEST(XamlDamage, WhatAChangeTakesAwayIsDrawnAgain) {
    struct Case {
        const char* what;
        std::function<void(Cell&)> change;
    };
    const std::vector<Case> cases{
        {"an element collapsed", [](Cell& c) { c.badge.Visibility(mux::Visibility::Collapsed); }},
        {"a collapsed element shown again", [](Cell& c) { c.badge.Visibility(mux::Visibility::Visible); }},
        {"a child placed beyond its parent's box taken out", [](Cell& c) { c.stage.Children().Clear(); }},
        {"a fill sized by its parent's SizeChanged, the parent widened", [](Cell& c) { c.card.Width(300); }},
        {"the parent made taller alone, in place", [](Cell& c) { c.card.Height(90); }},
        {"an element made fully transparent", [](Cell& c) { c.badge.Opacity(0); }},
        {"a transform put on an element",
         [](Cell& c) {
             media::TranslateTransform aside;
             aside.X(120);
             c.shifted.RenderTransform(aside);
         }},
        {"a transform taken off an element", [](Cell& c) { c.shifted.RenderTransform(nullptr); }},
        {"an element and then its parent collapsed in one frame",
         [](Cell& c) {
             c.badge.Visibility(mux::Visibility::Collapsed);
             c.cell.Visibility(mux::Visibility::Collapsed);
         }},
        {"the parent shown again", [](Cell& c) { c.cell.Visibility(mux::Visibility::Visible); }},
    };
    run([&] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        Cell cell(d);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            d.advance(100);
            const std::uint64_t frames = win32::presented_frames(d.window());
            c.change(cell);
            d.advance(100);
            ASSERT_GT(win32::presented_frames(d.window()), frames) << "the change was presented";
            const Differing differing = differing_from_whole(d);
            EXPECT_EQ(differing.count, 0u) << "first at " << differing.x << ", " << differing.y;
        }
    });
}

// What the window layer fills its parts with before they are drawn again
// shows through wherever what lies over it is not opaque, square and
// unclipped there: left out, the picture kept from the frame before would.
TEST(XamlDamage, WhatShowsThroughAFillIsTheBackdropAndNotTheFrameBefore) {
    struct Case {
        const char* what;
        std::function<mux::UIElement(media::SolidColorBrush)> cover;  // filled with the brush that changes
    };
    const auto whole = [](mux::FrameworkElement e) {
        e.Width(kWidth);
        e.Height(kHeight);
        return e;
    };
    const std::vector<Case> cases{
        {"an opaque fill over all of the window",
         [&](media::SolidColorBrush b) {
             muxc::Grid g;
             g.Background(b);
             return mux::UIElement(whole(g));
         }},
        {"an opaque fill under a child", [&](media::SolidColorBrush b) {
             muxc::Grid g;
             g.Background(b);
             muxc::Border child;
             child.Width(40);
             child.Height(40);
             child.Background(paint(0x8000AA00));
             g.Children().Append(child);
             return mux::UIElement(whole(g));
         }},
        {"a half transparent fill",
         [&](media::SolidColorBrush b) {
             b.Color(argb(0x80FF0000));
             muxc::Grid g;
             g.Background(b);
             return mux::UIElement(whole(g));
         }},
        {"an opaque fill of half opacity",
         [&](media::SolidColorBrush b) {
             muxc::Grid g;
             g.Background(b);
             g.Opacity(0.5);
             return mux::UIElement(whole(g));
         }},
        {"an opaque fill with rounded corners",
         [&](media::SolidColorBrush b) {
             muxc::Border r;
             r.Background(b);
             r.CornerRadius({24, 24, 24, 24});
             return mux::UIElement(whole(r));
         }},
        {"an opaque fill turned",
         [&](media::SolidColorBrush b) {
             muxc::Grid g;
             g.Background(b);
             media::RotateTransform turn;
             turn.Angle(10);
             g.RenderTransform(turn);
             return mux::UIElement(whole(g));
         }},
        {"an opaque fill clipped",
         [&](media::SolidColorBrush b) {
             muxc::Grid g;
             g.Background(b);
             media::RectangleGeometry clip;
             clip.Rect({0, 0, kWidth / 2.0, kHeight / 2.0});
             g.Clip(clip);
             return mux::UIElement(whole(g));
         }},
        {"an opaque fill over part of the window, in a canvas of no size",
         [&](media::SolidColorBrush b) {
             muxc::Canvas stage;
             muxc::Grid g;
             g.Background(b);
             g.Width(kWidth - 30);
             g.Height(kHeight - 30);
             muxc::Canvas::SetLeft(g, 15);
             muxc::Canvas::SetTop(g, 15);
             stage.Children().Append(g);
             return mux::UIElement(stage);
         }},
    };
    run([&] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            media::SolidColorBrush brush = paint(0xFFCC3300);
            d.root().Children().Clear();
            d.root().Children().Append(c.cover(brush));
            d.advance(100);
            const std::uint64_t frames = win32::presented_frames(d.window());
            const auto was = brush.Color();
            brush.Color(argb((std::uint32_t{was.A} << 24) | 0x0033CC));
            d.advance(100);
            ASSERT_GT(win32::presented_frames(d.window()), frames) << "the change was presented";
            const Differing differing = differing_from_whole(d);
            EXPECT_EQ(differing.count, 0u) << "first at " << differing.x << ", " << differing.y;
        }
    });
}

// A sidebar beside a long list in a scroll viewer, a button with a menu, and a
// path whose geometry reaches far beyond its small box; as the planner holds
// them, the list stands in a canvas of no size of its own, a card with a drop
// shadow of its composition visual lies in the sidebar and a badge is raised
// over its siblings.
struct ListPage {
    muxc::Grid page;
    muxc::StackPanel sidebar;
    muxc::Button menu_button;
    muxc::MenuFlyout menu;
    shapes::Path path;
    muxc::Border card, badge;
    muxc::Canvas holder;
    muxc::ScrollViewer viewer;
    muxc::ItemsRepeater repeater;
    ::xaml::Windows::Foundation::Collections::IVector<::xaml::IInspectable> rows = lines(1000, "Task");
    ::xaml::Microsoft::UI::Composition::DropShadow shadow{nullptr};
    ::xaml::Microsoft::UI::Composition::CompositionRoundedRectangleGeometry corners{nullptr};

    // A row of its own look, of whole pixels, second in the list.
    void add_brushed_row() {
        muxc::Border row;
        row.Height(20);
        row.Background(paint(0xFFCC2200));
        rows.InsertAt(1, row);
    }

    static ::xaml::Windows::Foundation::Collections::IVector<::xaml::IInspectable> lines(int count,
                                                                                        const std::string& name) {
        std::vector<::xaml::IInspectable> items;
        for (int i = 0; i < count; ++i)
            items.push_back(::xaml::box_value(::xaml::to_hstring(name + " " + std::to_string(i))));
        return ::xaml::single_threaded_vector(std::move(items));
    }

    explicit ListPage(driver::Driver& d) {
        muxc::ColumnDefinition side;
        side.Width(mux::GridLength{120, mux::GridUnitType::Pixel});
        page.ColumnDefinitions().Append(side);
        page.ColumnDefinitions().Append(muxc::ColumnDefinition());
        menu_button.Content(::xaml::box_value(u"Menu"));
        muxc::MenuFlyoutItem open, rename;
        open.Text(u"Open");
        rename.Text(u"Rename");
        menu.Items().Append(open);
        menu.Items().Append(rename);
        path.Width(10);
        path.Height(10);
        path.HorizontalAlignment(mux::HorizontalAlignment::Left);
        path.Data(media::PathGeometry::Parse(u"M 0,0 L 90,40 L 20,70 Z"));
        path.Fill(paint(0xFF3366FF));
        path.Stroke(paint(0xFF222222));
        path.StrokeThickness(2);
        card.Height(40);
        card.Margin({8, 8, 40, 8});  // its shadow short of the list
        card.Background(paint(0xFFFFFFFF));
        sidebar.Children().Append(menu_button);
        sidebar.Children().Append(path);
        sidebar.Children().Append(card);
        badge.Width(12);
        badge.Height(12);
        badge.Background(paint(0xFF0066CC));
        badge.HorizontalAlignment(mux::HorizontalAlignment::Right);
        badge.VerticalAlignment(mux::VerticalAlignment::Bottom);
        muxc::Canvas::SetZIndex(badge, 1);
        repeater.Layout(muxc::StackLayout());
        repeater.ItemsSource(rows);
        viewer.HorizontalScrollBarVisibility(muxc::ScrollBarVisibility::Disabled);
        viewer.VerticalScrollBarVisibility(muxc::ScrollBarVisibility::Auto);
        viewer.Content(repeater);
        viewer.Width(kWidth - 120);
        viewer.Height(kHeight);
        holder.Width(0);
        holder.Height(0);
        holder.HorizontalAlignment(mux::HorizontalAlignment::Left);
        holder.VerticalAlignment(mux::VerticalAlignment::Top);
        holder.Children().Append(viewer);
        muxc::Grid::SetColumn(holder, 1);
        page.Width(kWidth);
        page.Height(kHeight);
        page.Children().Append(sidebar);
        page.Children().Append(holder);
        page.Children().Append(badge);
        d.root().Children().Append(page);
        d.advance(200);
        // The card's shadow falls below it and a little to its right, as a card's does.
        auto c = mux::Hosting::ElementCompositionPreview::GetElementVisual(card).Compositor();
        shadow = c.CreateDropShadow();
        shadow.Color(argb(0x60000000));
        shadow.BlurRadius(12);
        shadow.Offset({2, 6, 0});
        auto sprite = c.CreateSpriteVisual();
        sprite.Shadow(shadow);
        sprite.Size({static_cast<float>(card.ActualWidth()), 40});
        mux::Hosting::ElementCompositionPreview::SetElementChildVisual(card, sprite);
        d.advance(200);
    }
};

// What moves (a scrolled list, rows added, taken out and moved, a view
// switched, a menu opening and closing, a path drawn beyond its box) is drawn
// where it went and where it was, and nothing else is: the picture kept is the
// whole repaint.
TEST(XamlDamage, WhatMovesAddsUpToAWholeRepaint) {
    using Case = DamageCase<ListPage>;
    // The list's column and no more: the sidebar is not sent again.
    constexpr std::uint64_t list_only = std::uint64_t{kWidth - 120} * kHeight * 4;
    // A notch's strip across the list and its scroll bar's length: the rows moved are not sent again.
    constexpr std::uint64_t notch = std::uint64_t{kWidth - 120} * 48 * 4 + std::uint64_t{16} * kHeight * 4;
    // The scroll bar's length alone: the list grew where it does not show.
    constexpr std::uint64_t bar = std::uint64_t{16} * kHeight * 4;
    // What the sidebar shows, and not the list beside it.
    constexpr std::uint64_t sidebar = std::uint64_t{120} * kHeight * 4;
    const std::vector<Case> cases{
        {"a wheel notch down the list", [](driver::Driver& d, ListPage& p) { d.wheel(p.viewer, -120); }, notch},
        {"another notch down", [](driver::Driver& d, ListPage& p) { d.wheel(p.viewer, -120); }, notch},
        {"notches down and back up before a frame",
         [](driver::Driver& d, ListPage& p) {
             d.wheel(p.viewer, -120);
             d.wheel(p.viewer, -120);
             d.wheel(p.viewer, 120);
         },
         list_only},
        {"a notch under the pointer", [](driver::Driver& d, ListPage& p) { d.wheel(p.viewer, -120); }, list_only},
        {"a view scrolled far by the program",
         [](driver::Driver&, ListPage& p) {
             p.viewer.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(4000.0), nullptr, true);
         },
         list_only},
        {"back to the top",
         [](driver::Driver&, ListPage& p) {
             p.viewer.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(0.0), nullptr, true);
         },
         list_only},
        {"a new row at the top",
         [](driver::Driver&, ListPage& p) { p.rows.InsertAt(0, ::xaml::box_value(u"A new task")); }, list_only},
        {"a row made with a brush of its own", [](driver::Driver&, ListPage& p) { p.add_brushed_row(); }, notch},
        {"that row taken out", [](driver::Driver&, ListPage& p) { p.rows.RemoveAt(1); }, notch},
        // As a list binds a new row and measures it before the frame: the rows
        // below move twice, once as it comes and once as it grows.
        {"a row added, laid out, then grown",
         [](driver::Driver&, ListPage& p) {
             p.add_brushed_row();
             p.viewer.UpdateLayout();
             p.repeater.TryGetElement(1).as<muxc::Border>().Height(30);
         },
         notch},
        {"that row taken out too", [](driver::Driver&, ListPage& p) { p.rows.RemoveAt(1); }, list_only},
        {"a row taken out", [](driver::Driver&, ListPage& p) { p.rows.RemoveAt(2); }, list_only},
        {"a row moved up",
         [](driver::Driver&, ListPage& p) {
             auto moved = p.rows.GetAt(5);
             p.rows.RemoveAt(5);
             p.rows.InsertAt(1, moved);
         },
         list_only},
        {"another view's rows",
         [](driver::Driver&, ListPage& p) { p.repeater.ItemsSource(ListPage::lines(3, "Note")); },
         list_only},
        {"a view of many rows again", [](driver::Driver&, ListPage& p) { p.repeater.ItemsSource(p.rows); }, list_only},
        {"a row added at the end, below the view",
         [](driver::Driver&, ListPage& p) { p.rows.Append(::xaml::box_value(u"The last task")); }, bar},
        {"another, and the list asked to measure again, as a list control whose row count grew asks",
         [](driver::Driver&, ListPage& p) {
             p.rows.Append(::xaml::box_value(u"The very last task"));
             p.repeater.InvalidateMeasure();
         },
         bar},
        {"another view in the pane",
         [](driver::Driver&, ListPage& p) {
             muxc::TextBlock empty;
             empty.Text(u"Nothing here");
             p.viewer.Content(empty);
         },
         0},
        {"the list back in the pane", [](driver::Driver&, ListPage& p) { p.viewer.Content(p.repeater); }, 0},
        {"a menu opening", [](driver::Driver&, ListPage& p) { p.menu.ShowAt(p.menu_button); }, 0},
        {"the menu closing", [](driver::Driver&, ListPage& p) { p.menu.Hide(); }, 0},
        // Nothing else changes as it opens where it was: its opening alone draws it.
        {"the menu opening again, unchanged", [](driver::Driver&, ListPage& p) { p.menu.ShowAt(p.menu_button); }, 0},
        {"and closing again", [](driver::Driver&, ListPage& p) { p.menu.Hide(); }, 0},
        {"the card's corners rounded by a clip of its visual",
         [](driver::Driver&, ListPage& p) {
             auto visual = mux::Hosting::ElementCompositionPreview::GetElementVisual(p.card);
             p.corners = visual.Compositor().CreateRoundedRectangleGeometry();
             p.corners.CornerRadius({8, 8});
             p.corners.Size({static_cast<float>(p.card.ActualWidth()), 40});
             visual.Clip(visual.Compositor().CreateGeometricClip(p.corners));
         },
         sidebar},
        {"the clip's corners rounder", [](driver::Driver&, ListPage& p) { p.corners.CornerRadius({16, 16}); },
         sidebar},
        {"the card's shadow darker", [](driver::Driver&, ListPage& p) { p.shadow.Color(argb(0xA0000000)); }, sidebar},
        {"a geometry built for the path as an icon's is, figure by figure and segment by segment",
         [](driver::Driver&, ListPage& p) {
             media::PathGeometry built;
             media::PathFigure figure;
             figure.StartPoint({0, 0});
             for (auto [x, y] : {std::pair{60.0f, 20.0f}, {30.0f, 50.0f}}) {
                 media::LineSegment line;
                 line.Point({x, y});
                 figure.Segments().Append(line);
             }
             figure.IsClosed(true);
             built.Figures().Append(figure);
             p.path.Data(built);
         },
         sidebar},
        {"a path larger than its box recoloured",
         [](driver::Driver&, ListPage& p) { p.path.Fill(paint(0xFF22AA44)); }, 0},
        {"the path moved", [](driver::Driver&, ListPage& p) { p.path.Margin({6, 4, 0, 0}); }, 0},
        {"the path collapsed", [](driver::Driver&, ListPage& p) { p.path.Visibility(mux::Visibility::Collapsed); },
         0},
    };
    expect_whole_repaints<ListPage>(cases);
}

// At twice the scale and at one and a half times it, changes and moves still
// add up to the whole repaint: a scroll moves whole pixels, and the parts
// drawn again are the pixels that show them, rounded outward.
TEST(XamlDamage, AtOtherScalesWhatChangesAndMovesAddsUpToAWholeRepaint) {
    const std::vector<DamageCase<Page>> changes{
        {"typing at the end of the text box",
         [](driver::Driver& d, Page&) {
             d.press(VK_END);
             d.type(u"x");
         },
         kWholeBytes / 4},
        {"the caret's blink", [](driver::Driver& d, Page&) { d.advance(GetCaretBlinkTime()); }, 1024},
        {"the pointer resting on a button",
         [](driver::Driver& d, Page& page) {
             auto at = driver::centre_of(page.first);
             d.move_to(at.X, at.Y);
         },
         kWholeBytes / 4},
        {"an element growing and moving the next", [](driver::Driver&, Page& page) { page.grows.Width(70); }, 0},
        {"a view scrolled by the wheel", [](driver::Driver& d, Page& page) { d.wheel(page.scroller, -120); }, 0},
    };
    constexpr std::uint64_t list_only = std::uint64_t{kWidth - 120} * kHeight * 4;
    constexpr std::uint64_t notch = std::uint64_t{kWidth - 120} * 48 * 4 + std::uint64_t{16} * kHeight * 4;
    const std::vector<DamageCase<ListPage>> moves{
        {"a wheel notch down the list", [](driver::Driver& d, ListPage& p) { d.wheel(p.viewer, -120); }, list_only},
        {"another notch down", [](driver::Driver& d, ListPage& p) { d.wheel(p.viewer, -120); }, list_only},
        {"a view scrolled far by the program",
         [](driver::Driver&, ListPage& p) {
             p.viewer.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(4000.0), nullptr, true);
         },
         list_only},
        {"back to the top",
         [](driver::Driver&, ListPage& p) {
             p.viewer.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(0.0), nullptr, true);
         },
         list_only},
        {"a row taken out", [](driver::Driver&, ListPage& p) { p.rows.RemoveAt(2); }, list_only},
        {"a row of whole pixels added", [](driver::Driver&, ListPage& p) { p.add_brushed_row(); }, notch},
        {"that row taken out", [](driver::Driver&, ListPage& p) { p.rows.RemoveAt(1); }, notch},
        {"a menu opening", [](driver::Driver&, ListPage& p) { p.menu.ShowAt(p.menu_button); }, 0},
        {"the menu closing", [](driver::Driver&, ListPage& p) { p.menu.Hide(); }, 0},
        // Nothing else changes as it opens where it was: its opening alone draws it.
        {"the menu opening again, unchanged", [](driver::Driver&, ListPage& p) { p.menu.ShowAt(p.menu_button); }, 0},
        {"and closing again", [](driver::Driver&, ListPage& p) { p.menu.Hide(); }, 0},
    };
    for (UINT dpi : {192u, 144u}) {
        SCOPED_TRACE(dpi);
        expect_whole_repaints<Page>(changes, dpi);
        expect_whole_repaints<ListPage>(moves, dpi);
    }
}

// A change of more elements than a frame draws one by one draws the whole
// picture; the frame after draws only what changed since (a caret's blink after
// a new task redrew the window drew all of it again).
TEST(XamlDamage, AfterAFrameDrawnWholeTheNextDrawsOnlyItsChange) {
    run([] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        muxc::StackPanel panel;
        std::vector<muxc::Border> swatches;
        for (int row = 0; row < 8; ++row) {
            muxc::StackPanel line;
            line.Orientation(muxc::Orientation::Horizontal);
            for (int i = 0; i < 10; ++i) {
                muxc::Border swatch;
                swatch.Width(20);
                swatch.Height(10);
                swatch.Margin({2, 2, 2, 2});
                swatch.Background(paint(0xFF3366FF));
                line.Children().Append(swatch);
                swatches.push_back(swatch);
            }
            panel.Children().Append(line);
        }
        d.root().Children().Append(panel);
        d.advance(200);
        std::uint64_t bytes = win32::presented_bytes(d.window());
        for (muxc::Border& swatch : swatches) swatch.Background(paint(0xFF22AA44));
        d.advance(100);
        ASSERT_EQ(win32::presented_bytes(d.window()) - bytes, kWholeBytes) << "all of them: the whole picture";
        bytes = win32::presented_bytes(d.window());
        swatches.front().Background(paint(0xFFAA2244));
        d.advance(100);
        EXPECT_LE(win32::presented_bytes(d.window()) - bytes, std::uint64_t{40 * 30 * 4}) << "one swatch and its margin";
        const Differing differing = differing_from_whole(d);
        EXPECT_EQ(differing.count, 0u) << "first at " << differing.x << ", " << differing.y;
    });
}

// A strip, and beside it elements whose boxes stand clear of it but whose
// paint reaches onto it: a child placed beyond the box of a canvas of no size,
// an element moved by its render transform, a card's drop shadow, a button's
// focus ring and a menu opened over it; and on the strip a viewbox scaling
// its child up. A change of the strip alone draws each of them over it again.
struct Overhangs {
    muxc::Grid page;
    muxc::Border strip;
    muxc::Border card;
    muxc::Button button, menu_button;
    muxc::MenuFlyout menu;

    // An element of the page's first row, clear of the strip below it.
    template <class E>
    static E above(E e, double left, mux::VerticalAlignment at) {
        e.HorizontalAlignment(mux::HorizontalAlignment::Left);
        e.VerticalAlignment(at);
        e.Margin({left, 0, 0, 0});
        return e;
    }

    explicit Overhangs(driver::Driver& d) {
        for (double height : {100.0, 60.0}) {
            muxc::RowDefinition row;
            row.Height(mux::GridLength{height, mux::GridUnitType::Pixel});
            page.RowDefinitions().Append(row);
        }
        page.RowDefinitions().Append(muxc::RowDefinition());
        strip.Background(paint(0xFFDDEEFF));
        muxc::Grid::SetRow(strip, 1);
        muxc::Canvas stage = above(muxc::Canvas(), 10, mux::VerticalAlignment::Top);
        stage.Width(0);
        stage.Height(0);
        muxc::Border placed;
        placed.Width(30);
        placed.Height(20);
        placed.Background(paint(0xFF6622CC));
        muxc::Canvas::SetTop(placed, 110);
        stage.Children().Append(placed);
        muxc::Border moved = above(muxc::Border(), 60, mux::VerticalAlignment::Top);
        moved.Width(30);
        moved.Height(20);
        moved.Background(paint(0xFF00AA88));
        media::TranslateTransform down;
        down.Y(110);
        moved.RenderTransform(down);
        card = above(muxc::Border(), 110, mux::VerticalAlignment::Bottom);
        card.Width(60);
        card.Height(40);
        card.Background(paint(0xFFFFFFFF));
        button = above(muxc::Button(), 200, mux::VerticalAlignment::Bottom);
        button.Content(::xaml::box_value(u"Ring"));
        menu_button = above(muxc::Button(), 300, mux::VerticalAlignment::Bottom);
        menu_button.Content(::xaml::box_value(u"Menu"));
        muxc::MenuFlyoutItem open, rename;
        open.Text(u"Open");
        rename.Text(u"Rename");
        menu.Items().Append(open);
        menu.Items().Append(rename);
        shapes::Rectangle small;
        small.Width(10);
        small.Height(10);
        small.Fill(paint(0xFF0066CC));
        muxc::Viewbox scaled;
        scaled.Width(40);
        scaled.Height(40);
        scaled.HorizontalAlignment(mux::HorizontalAlignment::Left);
        scaled.Margin({250, 0, 0, 0});
        scaled.Child(small);
        muxc::Grid::SetRow(scaled, 1);
        page.Width(kWidth);
        page.Height(kHeight);
        for (mux::UIElement e : {mux::UIElement(strip), mux::UIElement(stage), mux::UIElement(moved),
                                 mux::UIElement(card), mux::UIElement(button), mux::UIElement(menu_button),
                                 mux::UIElement(scaled)})
            page.Children().Append(e);
        d.root().Children().Append(page);
        d.advance(200);
        auto c = mux::Hosting::ElementCompositionPreview::GetElementVisual(card).Compositor();
        auto shadow = c.CreateDropShadow();
        shadow.Color(argb(0x80000000));
        shadow.BlurRadius(12);
        shadow.Offset({2, 6, 0});
        auto sprite = c.CreateSpriteVisual();
        sprite.Shadow(shadow);
        sprite.Size({60, 40});
        mux::Hosting::ElementCompositionPreview::SetElementChildVisual(card, sprite);
        d.advance(200);
    }

    void recolour(std::uint32_t color) { strip.Background(paint(color)); }
};

// A frame draws of each element only what paints inside its parts: what
// reaches into a part from an element standing outside it is drawn there all
// the same.
TEST(XamlDamage, WhatReachesIntoAChangedPartIsDrawnThere) {
    const std::vector<DamageCase<Overhangs>> cases{
        {"the strip recoloured", [](driver::Driver&, Overhangs& o) { o.recolour(0xFFFFEEDD); }, 0},
        {"and again, a button above it holding the focus by the keys",
         [](driver::Driver& d, Overhangs& o) {
             o.button.Focus(mux::FocusState::Keyboard);
             d.advance(100);
             o.recolour(0xFFDDFFEE);
         },
         0},
        {"and again under an open menu",
         [](driver::Driver& d, Overhangs& o) {
             o.menu.ShowAt(o.menu_button);
             d.advance(100);
             o.recolour(0xFFEEDDFF);
         },
         0},
        {"and the menu closed", [](driver::Driver&, Overhangs& o) { o.menu.Hide(); }, 0},
    };
    for (UINT dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        expect_whole_repaints<Overhangs>(cases, dpi);
    }
}

// A pane of three places, the first selected, beside an empty content.
struct PlacesPage {
    muxc::NavigationView view;
    muxc::NavigationViewItem inbox, today, later;

    explicit PlacesPage(driver::Driver& d) {
        inbox.Content(::xaml::box_value(u"Inbox"));
        today.Content(::xaml::box_value(u"Today"));
        later.Content(::xaml::box_value(u"Later"));
        for (const auto& item : {inbox, today, later}) view.MenuItems().Append(item);
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Left);
        view.OpenPaneLength(200);
        view.IsBackButtonVisible(muxc::NavigationViewBackButtonVisible::Collapsed);
        view.Content(muxc::Canvas());
        view.Width(kWidth);
        view.Height(kHeight);
        view.SelectedItem(inbox);
        d.root().Children().Append(view);
        d.advance(200);
    }
};

// A place chosen changes no property of its own, and nothing else of the
// picture need change with it (its content is the application's to switch,
// in a frame of its own on a slow machine): the place left loses its fill and
// the one chosen takes it all the same.
TEST(XamlDamage, APlaceChosenIsDrawnSelectedAndTheOneItLeavesPlain) {
    expect_whole_repaints<PlacesPage>({
        {"a place selected by the program", [](driver::Driver&, PlacesPage& page) { page.view.SelectedItem(page.today); },
         kWholeBytes / 4},
        {"a place chosen by the keys",
         [](driver::Driver& d, PlacesPage& page) {
             page.later.Focus(mux::FocusState::Keyboard);
             d.press(VK_RETURN);
         },
         kWholeBytes / 4},
        {"the selection taken away", [](driver::Driver&, PlacesPage& page) { page.view.SelectedItem(nullptr); },
         kWholeBytes / 4},
    });
}

// A column built afresh for another item, as an editor is for each item
// chosen: a title box, lines of text on a rounded card, a button, in a
// scroll viewer, and a swatch beside it to change with it.
struct ColumnPage {
    struct Column {
        muxc::ScrollViewer scroller;
        muxc::TextBox title;
        muxc::Button button;
    };
    muxc::Border host;
    muxc::Border swatch;
    Column shown;

    static Column column(const std::u16string& title, int lines = 3, const std::u16string& last = u"Last line") {
        Column c;
        c.title.Text(::xaml::hstring(title));
        muxc::StackPanel stack;
        stack.Children().Append(c.title);
        muxc::Border card;
        card.CornerRadius({6, 6, 6, 6});
        card.Padding({8, 8, 8, 8});
        card.Background(paint(0xFFFAFAFA));
        muxc::StackPanel text;
        for (int i = 0; i < lines; ++i) {
            muxc::TextBlock line;
            line.Text(i + 1 == lines ? ::xaml::hstring(last) : ::xaml::to_hstring("Line " + std::to_string(i)));
            text.Children().Append(line);
        }
        card.Child(text);
        stack.Children().Append(card);
        c.button.Content(::xaml::box_value(u"Add step"));
        stack.Children().Append(c.button);
        c.scroller.Content(stack);
        return c;
    }
    void show(Column c) {
        shown = c;
        host.Child(c.scroller);
    }

    explicit ColumnPage(driver::Driver& d) {
        muxc::StackPanel row;
        row.Orientation(muxc::Orientation::Horizontal);
        host.Width(300);
        host.Height(250);
        host.VerticalAlignment(mux::VerticalAlignment::Top);
        swatch.Width(20);
        swatch.Height(20);
        swatch.VerticalAlignment(mux::VerticalAlignment::Top);
        swatch.Background(paint(0xFF3366FF));
        row.Children().Append(swatch);
        row.Children().Append(host);
        d.root().Children().Append(row);
        show(column(u"A title"));
        d.advance(200);
    }
};

// A subtree built again in its place is drawn again only where it paints
// otherwise than the one it took the place of; what it draws adds up to a
// whole repaint however much of it differs.
TEST(XamlDamage, AColumnBuiltAgainDrawsOnlyWhereItPaintsOtherwise) {
    constexpr std::uint64_t swatch = 24 * 24 * 4;
    constexpr std::uint64_t title_box = 300 * 40 * 4 * 2;  // where it was and where it is, a little over
    for (UINT dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        expect_whole_repaints<ColumnPage>(
            {
                {"the same column, and the swatch beside it in another colour",
                 [](driver::Driver&, ColumnPage& page) {
                     page.show(ColumnPage::column(u"A title"));
                     page.swatch.Background(paint(0xFF22AA44));
                 },
                 swatch},
                {"another title", [](driver::Driver&, ColumnPage& page) { page.show(ColumnPage::column(u"Another title")); },
                 title_box},
                {"another last line",
                 [](driver::Driver&, ColumnPage& page) {
                     page.show(ColumnPage::column(u"Another title", 3, u"Another last line"));
                 },
                 title_box},
                {"a line more, which moves what lies below it",
                 [](driver::Driver&, ColumnPage& page) { page.show(ColumnPage::column(u"Another title", 4)); }, 0},
                {"the same column with its title focused",
                 [](driver::Driver&, ColumnPage& page) {
                     page.show(ColumnPage::column(u"Another title", 4));
                     page.shown.title.Focus(mux::FocusState::Keyboard);
                 },
                 title_box},
                {"the same column, the focus in its title again",
                 [](driver::Driver&, ColumnPage& page) {
                     page.show(ColumnPage::column(u"Another title", 4));
                     page.shown.title.Focus(mux::FocusState::Keyboard);
                     page.swatch.Background(paint(0xFF3366FF));
                 },
                 title_box},
                {"the pointer over the button, and the same column built again under it",
                 [](driver::Driver& d, ColumnPage& page) {
                     auto at = driver::centre_of(page.shown.button);
                     d.move_to(at.X, at.Y);
                     d.advance(50);
                     page.show(ColumnPage::column(u"Another title", 4));
                 },
                 0},
                {"and the pointer gone from it, with the column built again",
                 [](driver::Driver& d, ColumnPage& page) {
                     d.move_to(5, 290);
                     page.show(ColumnPage::column(u"Another title", 4));
                 },
                 0},
                {"a column in a scroll viewer scrolled down",
                 [](driver::Driver&, ColumnPage& page) {
                     page.show(ColumnPage::column(u"Another title", 30));
                     page.shown.scroller.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(120.0), nullptr, true);
                 },
                 0},
                // What a column shown paints changes after its frame, and then it
                // leaves: it is compared as it was last shown, not as it came.
                {"the title typed into and shown, then the column built again",
                 [](driver::Driver& d, ColumnPage& page) {
                     page.show(ColumnPage::column(u"Another title", 4));
                     d.advance(100);
                     page.shown.title.Text(u"Typed");
                     d.advance(100);
                     page.show(ColumnPage::column(u"Another title", 4));
                 },
                 0},
                {"the button renamed and shown, then the column built again",
                 [](driver::Driver& d, ColumnPage& page) {
                     page.shown.button.Content(::xaml::box_value(u"Renamed"));
                     d.advance(100);
                     page.show(ColumnPage::column(u"Another title", 4));
                 },
                 0},
                {"scrolled and shown, then the column built again",
                 [](driver::Driver& d, ColumnPage& page) {
                     page.show(ColumnPage::column(u"Another title", 30));
                     d.advance(100);
                     page.shown.scroller.ChangeView(nullptr, ::xaml::Windows::Foundation::IReference<double>(120.0), nullptr, true);
                     d.advance(100);
                     page.show(ColumnPage::column(u"Another title", 30));
                 },
                 0},
            },
            dpi);
    }
}

// Setting properties to the values they hold, as a layout that sets every
// size at each pass does, changes nothing on the screen and draws nothing.
TEST(XamlDamage, ValuesSetAgainDrawNothing) {
    run([] {
        PresentedHeadless headless;
        driver::Driver d(kWidth, kHeight);
        muxc::StackPanel panel;
        muxc::Border swatch;
        swatch.Width(60);
        swatch.Height(20);
        swatch.Background(paint(0xFF3366FF));
        muxc::TextBox box;  // without the focus: no caret blinks
        box.Text(u"Some words");
        for (mux::UIElement e : {mux::UIElement(swatch), mux::UIElement(box)})
            panel.Children().Append(e);
        d.root().Children().Append(panel);
        d.advance(200);
        const std::uint64_t drawn = d.frames_drawn();
        const std::vector<std::pair<const char*, std::function<void()>>> sets{
            {"a size", [&] { swatch.Width(60); }},
            {"a brush", [&] { swatch.Background(swatch.Background()); }},
            {"a text box's text", [&] { box.Text(box.Text()); }},
        };
        for (const auto& [what, set] : sets) {
            SCOPED_TRACE(what);
            set();
            d.advance(100);
            EXPECT_EQ(d.frames_drawn(), drawn);
        }
        swatch.Width(61);
        d.advance(100);
        EXPECT_GT(d.frames_drawn(), drawn) << "a new value is drawn";
    });
}

}  // namespace
}  // namespace xaml_tests
