// Rich text of a TextBlock: inlines laid out and painted through the text
// layout, highlighters, selection by code and by dragging, hyperlinks.
#include "xaml_fixture.hpp"
#include "yat/platform/gfx/image_codec.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace xaml_tests {
namespace {

namespace docs = mux::Documents;

docs::Run text_run(const char16_t* text) {
    docs::Run r;
    r.Text(text);
    return r;
}

muxc::TextBlock block_at(driver::Driver& d, double left, double top) {
    muxc::TextBlock b;
    muxc::Canvas::SetLeft(b, left);
    muxc::Canvas::SetTop(b, top);
    d.root().Children().Append(b);
    return b;
}

// The driver's picture, read pixel by pixel.
struct Picture {
    explicit Picture(driver::Driver& d) : image(::yat::platform::gfx::decode_image(d.render_png())) {
        EXPECT_TRUE(image.has_value());
    }
    std::uint32_t at(double x, double y) const {
        return image ? image->pixel(static_cast<int>(x), static_cast<int>(y)) : 0;
    }
    std::expected<::yat::platform::gfx::Surface, ::yat::platform::gfx::ImageError> image;
};

TEST(XamlText, InlinesAreLaidOutAsTheTextTheyShow) {
    run([] {
        driver::Driver d(300, 200);
        auto plain = block_at(d, 0, 0);
        plain.Text(u"abc");
        auto rich = block_at(d, 0, 50);
        rich.Inlines().Append(text_run(u"ab"));
        docs::Span span;
        span.Inlines().Append(text_run(u"c"));
        rich.Inlines().Append(span);
        d.frame();
        EXPECT_EQ(rich.ActualWidth(), plain.ActualWidth());
        EXPECT_EQ(rich.ActualHeight(), kSansPitch);
        // A LineBreak starts a line; a run's text change lays the block out again.
        rich.Inlines().Append(docs::LineBreak());
        auto last = text_run(u"o");
        rich.Inlines().Append(last);
        d.frame();
        EXPECT_EQ(rich.ActualHeight(), 2 * kSansPitch);
        last.Text(u"abcdo");
        d.frame();
        EXPECT_EQ(rich.ActualWidth(), sans({sans_a, sans_b, sans_c, sans_d, sans_o}));
        // An inline lives in one collection.
        muxc::TextBlock other;
        EXPECT_THROW(other.Inlines().Append(last), hresult_error);
        rich.Inlines().RemoveAt(rich.Inlines().Size() - 1);
        other.Inlines().Append(last);
    });
}

TEST(XamlText, RunsPaintInTheirForegroundAndHighlightersAndTheSelectionBehindThem) {
    run([] {
        driver::Driver d(300, 100);
        auto b = block_at(d, 10, 10);
        auto red = text_run(u"xx");
        red.Foreground(media::SolidColorBrush(argb(0xFFFF0000)));
        b.Inlines().Append(red);
        b.Inlines().Append(text_run(u"oooo"));
        docs::TextHighlighter marker;
        marker.Background(media::SolidColorBrush(argb(0xFFFFFF00)));
        marker.Ranges().Append({2, 2});
        b.TextHighlighters().Append(marker);
        d.frame();
        double x_cell = sans({sans_x}), o_cell = sans({sans_o});
        // The top of a lower-case cell holds no ink: what is painted there is the background.
        double top = 10 + 2;
        Picture before(d);
        std::uint32_t backdrop = before.at(5, 5);
        EXPECT_EQ(before.at(10 + 2 * x_cell + o_cell / 2, top), 0xFFFFFF00u);    // highlighted o
        EXPECT_EQ(before.at(10 + 2 * x_cell + 3 * o_cell + 1, top), backdrop);  // plain o
        // The x's ink is red, the o's is not.
        auto reddish = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40; };
        int red_x = 0, red_o = 0;
        for (int y = 10; y < 10 + static_cast<int>(kSansPitch); ++y) {
            for (int x = 10; x < 10 + static_cast<int>(2 * x_cell); ++x) red_x += reddish(before.at(x, y));
            for (int x = 10 + static_cast<int>(2 * x_cell) + 1; x < 10 + static_cast<int>(6 * x_cell); ++x)
                red_o += reddish(before.at(x, y));
        }
        EXPECT_GT(red_x, 0);
        EXPECT_EQ(red_o, 0);
        // A selection over the last o paints behind it too.
        b.Select(b.ContentStart().GetPositionAtOffset(5, docs::LogicalDirection::Forward), b.ContentEnd());
        d.frame();
        EXPECT_EQ(b.SelectedText(), hstring(u"o"));
        EXPECT_NE(Picture(d).at(10 + 2 * x_cell + 3 * o_cell + 1, top), backdrop);
    });
}

TEST(XamlText, DraggingOverASelectableTextBlockSelectsWhatItCrosses) {
    run([] {
        driver::Driver d(300, 100);
        auto b = block_at(d, 10, 10);
        b.Inlines().Append(text_run(u"abc "));
        docs::Bold bold;
        bold.Inlines().Append(text_run(u"dox"));
        b.Inlines().Append(bold);
        d.frame();
        double y = 10 + kSansPitch / 2, abc = sans({sans_a, sans_b, sans_c});
        d.drag(10.5, y, 10 + abc + 1, y);
        EXPECT_EQ(b.SelectedText(), hstring());  // not selectable yet
        b.IsTextSelectionEnabled(true);
        int changes = 0;
        b.SelectionChanged([&](auto&&, auto&&) { ++changes; });
        d.drag(10.5, y, 10 + abc + 1, y);
        EXPECT_EQ(b.SelectedText(), hstring(u"abc"));
        EXPECT_EQ(b.SelectionStart().Offset() - b.ContentStart().Offset(), 0);
        EXPECT_EQ(b.SelectionEnd().Offset(), 3);
        EXPECT_GE(changes, 1);
        // Backwards, from the end into the space before the bold run.
        d.drag(10 + b.ActualWidth() - 1, y, 10 + abc + 1, y);
        EXPECT_EQ(b.SelectedText(), hstring(u" dox"));
        b.SelectAll();
        EXPECT_EQ(b.SelectedText(), hstring(u"abc dox"));
        // A double click picks the word under it, across the bold run's edge.
        d.advance(1000);
        d.click_at(10 + abc + sans({sans_space, sans_d}) + 1, y);
        d.click_at(10 + abc + sans({sans_space, sans_d}) + 1, y);
        EXPECT_EQ(b.SelectedText(), hstring(u"dox"));
        // Pointers of another block are refused.
        muxc::TextBlock other;
        EXPECT_THROW(b.Select(other.ContentStart(), other.ContentEnd()), hresult_error);
    });
}

TEST(XamlText, AClickOnAHyperlinksTextRaisesItsClick) {
    run([] {
        driver::Driver d(300, 100);
        auto b = block_at(d, 10, 10);
        b.Inlines().Append(text_run(u"see "));
        docs::Hyperlink link;
        link.Inlines().Append(text_run(u"docs"));
        b.Inlines().Append(link);
        int clicks = 0;
        link.Click([&](const docs::Hyperlink& sender, auto&&) {
            EXPECT_EQ(sender, link);
            ++clicks;
        });
        d.frame();
        double y = 10 + kSansPitch / 2, see = sans({sans_space}) + 10;
        d.click_at(12, y);  // on "see"
        EXPECT_EQ(clicks, 0);
        d.click_at(10 + b.ActualWidth() - 3, y);
        EXPECT_EQ(clicks, 1);
        EXPECT_GT(b.ActualWidth(), see);
    });
}

}  // namespace
}  // namespace xaml_tests
