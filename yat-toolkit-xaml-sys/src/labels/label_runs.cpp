// A label's styled runs: bold, italic, monospace, colour, highlight,
// decorations, size, typography and links that report their clicks.
#include <string>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "yat/platform/xaml/brushes.hpp"
#include "yat/platform/xaml/documents.hpp"

namespace yat::xaml {

namespace {

namespace docs = mux::Documents;

// Bits of the `flags` word, free to combine: bold small caps is 0x001 | 0x080 = 0x081. `style_run`
// applies each of them except `run_highlight`, which belongs to the label rather than the run and
// is handled where the run is added.
enum RunFlag : std::int32_t {
    run_bold = 0x001,
    run_italic = 0x002,
    run_monospace = 0x004,
    run_strikethrough = 0x008,
    run_foreground = 0x010,
    run_highlight = 0x020,
    run_underline = 0x040,
    run_small_caps = 0x080,
    run_oldstyle_digits = 0x100,
};

// One value for all labels: each link captures it when added, so a label's links must be added
// before the next clear brings another context.
std::uint64_t link_context = 0;
// Read at the moment of a click, so a handler set later also serves links already shown; while it
// is null, clicks are dropped.
void (*link_handler)(std::uint64_t, const char*) = nullptr;

// UTF-16 units of an inline's text: a run's own, a span's (a link's) of its inlines.
std::size_t inline_length(const docs::Inline& item) {
    if (auto run = item.try_as<docs::Run>()) return run.Text().size();
    std::size_t length = 0;
    // A hyperlink is a span, so the recursion reaches the run inside it. Other inline kinds count
    // as 0.
    if (auto span = item.try_as<docs::Span>())
        for (std::uint32_t i = 0, n = span.Inlines().Size(); i < n; ++i) length += inline_length(span.Inlines().GetAt(i));
    return length;
}

// Gives the offset at which the next run will start: after a run "Hi " and a link "docs" it
// answers 3 + 4 = 7.
std::size_t text_length(const docs::InlineCollection& inlines) {
    std::size_t length = 0;
    for (std::uint32_t i = 0, n = inlines.Size(); i < n; ++i) length += inline_length(inlines.GetAt(i));
    return length;
}

void style_run(const docs::Run& run, std::int32_t flags, std::uint32_t argb) {
    if ((flags & run_bold) != 0) run.FontWeight(::xaml::Windows::UI::Text::FontWeights::Bold());
    if ((flags & run_italic) != 0) run.FontStyle(::xaml::Windows::UI::Text::FontStyle::Italic);
    if ((flags & run_monospace) != 0) run.FontFamily(mux::Media::FontFamily(u"Consolas, Courier New, monospace"));
    if ((flags & run_foreground) != 0) run.Foreground(solid_brush_from_argb(argb));
    // Both properties are written when either bit is set, so a run with only small caps gets
    // normal digits even if the label itself uses old-style ones.
    if ((flags & (run_small_caps | run_oldstyle_digits)) != 0) {
        docs::Typography::SetCapitals(
            run, (flags & run_small_caps) != 0 ? mux::FontCapitals::SmallCaps : mux::FontCapitals::Normal);
        docs::Typography::SetNumeralStyle(
            run, (flags & run_oldstyle_digits) != 0 ? mux::FontNumeralStyle::OldStyle : mux::FontNumeralStyle::Normal);
    }
    if ((flags & (run_strikethrough | run_underline)) != 0) {
        // Both decorations share one property, so they are combined before the single write:
        // underline 1, strikethrough 2, both 3.
        std::uint32_t decorations = 0;
        if ((flags & run_underline) != 0) decorations |= 1;
        if ((flags & run_strikethrough) != 0) decorations |= 2;
        run.TextDecorations(static_cast<::xaml::Windows::UI::Text::TextDecorations>(decorations));
    }
}

}  // namespace

namespace body {

void yat_xaml_label_link_handler(void (*handler)(uint64_t context, const char* link)) { link_handler = handler; }

void yat_xaml_label_runs_clear(void* handle, uint64_t context) {
    // Stored for any handle: the runs that follow capture it.
    link_context = context;
    auto label = element_of(handle).try_as<muxc::TextBlock>();
    if (!label) return;
    label.Text({});
    label.Inlines().Clear();
    // Highlights hold positions in the old text and would otherwise paint over the runs added
    // next.
    label.TextHighlighters().Clear();
}

void yat_xaml_label_runs_add(void* handle, const char* text, int32_t flags, uint32_t argb, uint32_t highlight,
                             int32_t size_permille, const char* link) {
    auto label = element_of(handle).try_as<muxc::TextBlock>();
    if (!label) return;
    docs::Run run;
    run.Text(hstring_from_utf8(text));
    style_run(run, flags, argb);
    // Scaled from the label's size at this moment: 1500 on a 14 pixel label gives 21. With 1000,
    // or anything below 1, the run sets no size and follows the label.
    if (size_permille != 1000 && size_permille >= 1) run.FontSize(size_permille * label.FontSize() / 1000);

    if (link != nullptr && *link != 0) {
        // Labels are made pointer-transparent at creation, so one with a link has to take part in
        // hit testing again.
        make_hit_testable(handle);
        docs::Hyperlink hyperlink;
        hyperlink.Inlines().Append(run);
        // The click may come long after this call, so the handler owns a copy of the link text and
        // of the context.
        hyperlink.Click([target = std::string(link), context = link_context](const auto&, const auto&) {
            if (link_handler != nullptr) link_handler(context, target.c_str());
        });
        label.Inlines().Append(hyperlink);
        return;
    }
    // Measured before the run joins: everything shown before it, links included.
    const std::size_t start = text_length(label.Inlines());
    label.Inlines().Append(run);
    if ((flags & run_highlight) == 0) return;
    docs::TextHighlighter highlighter;
    highlighter.Background(solid_brush_from_argb(highlight));
    // A range is a start and a length, not an end: "now" added after 7 units gives {7, 3}.
    highlighter.Ranges().Append({static_cast<std::int32_t>(start), static_cast<std::int32_t>(run.Text().size())});
    label.TextHighlighters().Append(highlighter);
}

}  // namespace body

}  // namespace yat::xaml
