// Rich text of a TextBlock: its inlines flattened into styled runs, offsets
// in UTF-16 units of the shown text, highlighters and the selection.
#include <algorithm>

#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "popups/menus.hpp"
#include "model/properties.hpp"
#include "render/theme_look.hpp"
#include "render/render.hpp"
#include "yat/platform/gfx/text_boundaries.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/drag_box.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace media = Microsoft::UI::Xaml::Media;
namespace docs = Microsoft::UI::Xaml::Documents;
namespace gfx = yat::platform::gfx;
using namespace impl;
using Windows::Foundation::Collections::IVector;

namespace impl {
namespace {

// Turns the tree of inlines under a TextBlock into a flat list of styled runs, and builds
// measuring, hit testing, selection and highlighting on it. Nothing is cached here: the tree is
// flattened again for each use, so a result is good only until the text changes. Selections,
// highlight ranges and text pointers count UTF-16 units of the whole shown text, while the glyphs
// of a layout give UTF-8 byte offsets within a run, so run_starts and glyph_offset translate
// between them. Pointer input goes through hit_text to set_selection, which asks for a repaint and
// raises SelectionChanged; paint_text_backgrounds then draws the result.
constexpr gfx::Color kSelectionColor{0xFF, 0x99, 0xC9, 0xEF};

// The inlines of a TextBlock or a Span: each knows its collection's owner as its parent.
struct InlineStore final : Windows::Foundation::Collections::VectorStore<docs::Inline> {
    // Weak, because the owner's state holds this store, and a collection kept by the application
    // may outlive its element.
    std::weak_ptr<Node> owner;
    std::vector<NodePtr> items;
    // Throws when the owner is gone or the caller is on the wrong thread, so editing a collection
    // that was left behind fails instead of touching a dead element.
    NodePtr node() const {
        NodePtr n = owner.lock();
        if (!n) throw hresult_error(E_ILLEGAL_METHOD_CALL);
        check_thread(*n);
        return n;
    }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    docs::Inline get(std::uint32_t i) const override { return as_handle<docs::Inline>(items[i]); }
    // All checks come before the first write, so a refused insert changes nothing. An inline can
    // have one parent only; it must be removed from its collection before it goes into another, or
    // into the same one twice.
    void insert(std::uint32_t i, const docs::Inline& v) override {
        if (!v) throw hresult_error(E_INVALIDARG);
        NodePtr n = node(), child = v.node();
        check_thread(*child);
        if (child->parent.lock()) throw hresult_error(E_ELEMENT_HAS_PARENT);
        // Walks from the owner upwards, so a span can be put neither into itself nor into a span
        // nested in it. Such a cycle would make flatten recurse without end.
        for (NodePtr a = n; a; a = parent_of(*a))
            if (a == child) throw hresult_error(E_INVALIDARG);
        child->parent = n;
        items.insert(items.begin() + i, child);
        invalidate_layout(*n);
    }
    void set(std::uint32_t i, const docs::Inline& v) override {
        // The old inline goes first, which also lets an inline be set again at its own index: by
        // then it has no parent.
        remove(i);
        insert(i, v);
    }
    void remove(std::uint32_t i) override {
        // Without this the removed inline could not be inserted anywhere else while its old owner
        // lives.
        items[i]->parent.reset();
        items.erase(items.begin() + i);
        invalidate_layout(*node());
    }
};
// Kept in the owner's state; the store stays null until inlines_of is first asked for it.
struct InlineList {
    std::shared_ptr<InlineStore> store;
};
IVector<docs::Inline> inlines_of(Node& owner) {
    auto& s = state_of<InlineList>(owner);
    if (!s.store) {
        s.store = std::make_shared<InlineStore>();
        s.store->owner = owner.me;
    }
    return IVector<docs::Inline>(s.store);
}
// Looks without creating, so measuring or painting an element that never had inlines adds no state
// to it. The result is null then, and otherwise belongs to the owner.
const InlineStore* find_inlines(const Node& owner) {
    for (auto& [tag, record] : owner.states)
        if (tag == state_tag<InlineList>()) return static_cast<InlineList*>(record.get())->store.get();
    return nullptr;
}

// Highlighters and their ranges are painted, not laid out: their changes repaint.
template <class T>
IVector<T> painted_list() {
    auto store = std::make_shared<TouchedStore<T>>();
    store->touched = note_picture_change;
    return IVector<T>(store);
}

// Plain fields, not properties of the node, so the setters must ask for the repaint themselves;
// the ranges do it through painted_list.
struct HighlighterState {
    IInspectable background;
    IInspectable foreground;
    IVector<docs::TextRange> ranges = painted_list<docs::TextRange>();
};
// The offsets are clamped to the text when they are set, but not when the text changes later, so
// code that cuts text with them has to clamp again.
struct BlockState {
    IVector<docs::TextHighlighter> highlighters{nullptr};
    std::int32_t start = 0, end = 0;  // the selection, start <= end
    std::int32_t anchor = 0;          // where a drag began
    ULONGLONG last_press = 0;         // a second press soon after, near it, picks a word
    // In the coordinates text_pointer is called with, not relative to the block.
    double press_x = 0, press_y = 0;
    // True while the last press may still be the first half of a double press.
    bool pressed_once = false;
};

// Gives no colour for an unset brush and for any brush that is not solid; callers then keep the
// inherited colour or paint nothing.
std::optional<gfx::Color> color_of(const IInspectable& brush) {
    if (!brush || !class_is(*brush.node(), media::SolidColorBrush::class_info())) return std::nullopt;
    auto c = get_as<Windows::UI::Color>(*brush.node(), P_SolidColorBrush_Color);
    return gfx::Color{c.A, c.R, c.G, c.B};
}

// The text shown, as runs, with the hyperlink each run is in and its first UTF-16 offset.
struct Flat {
    // These three run in step, one entry per run, so a glyph's run number indexes each of them.
    std::vector<gfx::TextRun> runs;
    std::vector<NodePtr> links;
    std::vector<std::int32_t> starts;
    std::u16string text;
};
// The style is passed by value: a child starts from its parent's style, and its changes never
// reach its siblings. What the inline's class implies is applied first and its own properties
// after it, so a Bold with a FontWeight of 400 set on it shows at 400.
void flatten(const NodePtr& in, gfx::TextRun style, const NodePtr& link, Flat& out) {
    const Node& n = *in;
    // Only values set on the inline itself count; reading an unset property would put its default
    // over the inherited style.
    auto local = [&](const PropertyInfo& p) { return n.local.contains(&p); };
    if (class_is(n, docs::Bold::class_info())) style.font.weight = 700;
    if (class_is(n, docs::Italic::class_info())) style.font.style = gfx::FontStyle::italic;
    if (class_is(n, docs::Underline::class_info())) style.underline = true;
    NodePtr in_link = link;
    if (class_is(n, docs::Hyperlink::class_info())) {
        style.underline = true;
        // Depends on the subtree being painted; outside a paint this is the light theme's accent.
        // Only the colour differs, so measuring is not affected.
        style.foreground = current_look().accent;
        in_link = in;
    }
    if (local(P_TextElement_FontSize)) style.font.size = get_as<double>(n, P_TextElement_FontSize);
    if (local(P_TextElement_FontWeight))
        style.font.weight = get_as<Windows::UI::Text::FontWeight>(n, P_TextElement_FontWeight).Weight;
    if (local(P_TextElement_FontStyle))
        style.font.style = get_as<std::int32_t>(n, P_TextElement_FontStyle) ? gfx::FontStyle::italic
                                                                           : gfx::FontStyle::normal;
    if (local(P_TextElement_FontFamily))
        if (auto f = get_as<media::FontFamily>(n, P_TextElement_FontFamily)) style.font.family = to_string(f.Source());
    if (local(P_TextElement_Foreground))
        if (auto c = color_of(get_as<IInspectable>(n, P_TextElement_Foreground))) style.foreground = c;
    // A value that is set decides alone: without the underline bit it also takes away the line
    // that Underline or Hyperlink gave.
    if (local(P_TextElement_TextDecorations))
        style.underline = (get_as<std::int32_t>(n, P_TextElement_TextDecorations) & 1) != 0;
    auto add = [&](std::u16string_view text) {
        gfx::TextRun run = style;
        run.text = yat::platform::from_wide(text);
        // Taken before the text is appended: runs of "Hi " and "you" start at 0 and 3.
        out.starts.push_back(static_cast<std::int32_t>(out.text.size()));
        out.text += text;
        out.runs.push_back(std::move(run));
        out.links.push_back(in_link);
    };
    if (class_is(n, docs::Run::class_info())) return add(get_as<hstring>(n, P_Run_Text).str());
    // A line break is a run of its own and counts as one unit in all offsets.
    if (class_is(n, docs::LineBreak::class_info())) return add(u"\n");
    if (const InlineStore* children = find_inlines(n))
        for (const NodePtr& c : children->items) flatten(c, style, in_link, out);
}

// No result means there are no inlines and the Text property is what shows; a block with inlines
// ignores Text.
std::optional<Flat> flat_of(const Node& block) {
    const InlineStore* store = find_inlines(block);
    if (!store || store->items.empty()) return std::nullopt;
    gfx::TextRun base;
    base.font = font_of(block);
    base.foreground = color_of(get_as<IInspectable>(block, P_TextBlock_Foreground));
    Flat flat;
    for (const NodePtr& c : store->items) flatten(c, base, nullptr, flat);
    return flat;
}

// The text a TextBlock shows, inlines or Text, in UTF-16 units.
std::u16string shown(const Node& block) {
    if (auto flat = flat_of(block)) return flat->text;
    return get_as<hstring>(block, P_TextBlock_Text).str();
}

}  // namespace

// Shared by measure_runs and lay_out, so that the same width breaks the lines at the same places
// in both. Otherwise hits would miss the text as it was measured.
gfx::TextOptions text_block_options(const Node& n, double width) {
    gfx::TextOptions o;
    o.max_width = width;
    o.wrapping = get_as<mux::TextWrapping>(n, P_TextBlock_TextWrapping) != mux::TextWrapping::NoWrap
                     ? gfx::TextWrapping::wrap
                     : gfx::TextWrapping::no_wrap;
    o.line_height = get_as<double>(n, P_TextBlock_LineHeight);
    o.character_spacing = get_as<std::int32_t>(n, P_TextBlock_CharacterSpacing);
    o.max_lines = get_as<std::int32_t>(n, P_TextBlock_MaxLines);
    return o;
}

namespace {

// UTF-16 units of a run's text before its UTF-8 byte `offset`.
std::int32_t units_before(const std::string& utf8, std::size_t offset) {
    // The offset must fall between characters. In "né!" byte 3 lies after "né", which is 2 units;
    // a character of 4 bytes counts as 2 units.
    return static_cast<std::int32_t>(yat::platform::to_wide(std::string_view(utf8).substr(0, offset)).size());
}
// Adds the run's start to the units before the glyph in its run: a run that starts at 5 with "né!"
// has its "!" at 5 + 2 = 7.
std::int32_t glyph_offset(const gfx::TextLayout& laid, const std::vector<std::int32_t>& starts,
                          const gfx::TextLayout::Glyph& g) {
    return starts[g.run] + units_before(laid.runs()[g.run].text, g.offset);
}
// Worked out from the layout's own runs, because the painter has just a layout, and because it
// serves plain Text as well as inlines.
std::vector<std::int32_t> run_starts(const gfx::TextLayout& laid) {
    std::vector<std::int32_t> starts;
    std::int32_t at = 0;
    for (const auto& r : laid.runs()) {
        starts.push_back(at);
        at += static_cast<std::int32_t>(yat::platform::to_wide(r.text).size());
    }
    return starts;
}

// The layout of what a TextBlock paints, in its box inside the padding.
struct Laid {
    gfx::TextLayout layout;
    std::vector<std::int32_t> starts;
    std::vector<NodePtr> links;
    double left, top;
};
Laid lay_out(const Node& n) {
    mux::Thickness pad = get_as<mux::Thickness>(n, P_TextBlock_Padding);
    // The text gets the box without its padding: 200 wide with 10 on each side leaves 180, and a
    // box narrower than its padding gives 0, not a negative width.
    gfx::TextOptions o = text_block_options(n, std::max(0.0, n.layout.w - pad.Left - pad.Right));
    std::optional<Flat> flat = flat_of(n);
    gfx::TextLayout laid = flat ? gfx::TextLayout(flat->runs, o)
                                : gfx::TextLayout(to_string(get_as<hstring>(n, P_TextBlock_Text).str()), font_of(n), o);
    // Plain Text is one run in no hyperlink; the single null entry lets hit_text index the links
    // without asking which kind it has.
    std::vector<NodePtr> links = flat ? flat->links : std::vector<NodePtr>(1);
    // Must come before the return, which moves the layout away.
    auto starts = run_starts(laid);
    return {std::move(laid), std::move(starts), std::move(links), pad.Left, pad.Top};
}

// The offset nearest a point of the TextBlock, and the hyperlink under it.
std::pair<std::int32_t, NodePtr> hit_text(const Node& n, double x, double y) {
    Laid l = lay_out(n);
    const auto& lines = l.layout.lines();
    // From the block's coordinates to those of the layout, which starts inside the padding.
    x -= l.left;
    y -= l.top;
    std::int32_t end = static_cast<std::int32_t>(shown(n).size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // Points above the text fall to the first line and points below it to the last, so a drag
        // that leaves the block still gives an offset.
        if (y >= line.top + line.height && i + 1 < lines.size()) continue;
        for (const auto& g : line.glyphs)
            if (x < g.x + g.advance) {
                std::int32_t at = glyph_offset(l.layout, l.starts, g);
                // A link counts only when the point is really on the glyph; the offset alone is
                // also given for points in the empty space beside or below the text.
                NodePtr link = x >= g.x && y >= line.top && y < line.top + line.height ? l.links[g.run] : nullptr;
                // The nearer edge wins: for a glyph at 10 with an advance of 8 and offset 4, x =
                // 13 gives 4 and x = 15 gives 5.
                return {x < g.x + g.advance / 2 ? at : at + 1, link};
            }
        if (i + 1 < lines.size() && !lines[i + 1].glyphs.empty())
            return {glyph_offset(l.layout, l.starts, lines[i + 1].glyphs.front()) - 1, nullptr};
        return {end, nullptr};
    }
    return {end, nullptr};
}

// Takes the ends in either order and beyond the text: 8 and 3 in a text of 6 become 3 to 6. An
// unchanged selection returns early, so the many moves of a drag raise an event only when the
// offset differs.
void set_selection(Node& block, std::int32_t a, std::int32_t b) {
    auto size = static_cast<std::int32_t>(shown(block).size());
    a = std::clamp(a, 0, size);
    b = std::clamp(b, 0, size);
    auto& s = state_of<BlockState>(block);
    std::int32_t start = std::min(a, b), end = std::max(a, b);
    if (s.start == start && s.end == end) return;
    // Stored before the event, so a handler that reads SelectedText gets the new selection.
    s.start = start;
    s.end = end;
    note_picture_change();
    NodePtr args = make_args(mux::RoutedEventArgs::class_info());
    args->event.source = handle_of(block.me.lock());
    raise(block, "SelectionChanged", handle_of(args));
}

// A text pointer is a block and a fixed offset kept in the event fields of its node. It does not
// follow later edits of the text.
NodePtr pointer(const Node& block, std::int32_t offset) {
    NodePtr p = make_node(docs::TextPointer::class_info());
    p->event.source = handle_of(block.me.lock());
    p->event.key = offset;
    return p;
}

}  // namespace

std::optional<std::vector<gfx::TextRun>> inline_runs(const Node& block) {
    auto flat = flat_of(block);
    if (!flat) return std::nullopt;
    return std::move(flat->runs);
}

// The width must be without the padding, as lay_out takes it off before it lays out the same runs.
TextSize measure_runs(std::vector<gfx::TextRun> runs, const Node& block, double available_width) {
    gfx::TextLayout laid(std::move(runs), text_block_options(block, available_width));
    return {laid.width(), laid.height()};
}

void paint_text_backgrounds(gfx::Painter& p, const Node& block, const gfx::TextLayout& laid, gfx::Point origin) {
    std::vector<std::tuple<std::int32_t, std::int32_t, gfx::Color>> spans;
    // Searches the states by hand, since the block is const and painting should not give one to a
    // block that was never selected or highlighted.
    for (const auto& [tag, record] : block.states)
        if (tag == state_tag<BlockState>()) {
            auto& s = *static_cast<BlockState*>(record.get());
            if (s.highlighters)
                for (auto h : s.highlighters) {
                    auto& hs = state_of<HighlighterState>(self(h));
                    auto c = color_of(hs.background);
                    if (!c) continue;
                    for (auto r : hs.ranges) spans.emplace_back(r.StartIndex, r.StartIndex + r.Length, *c);
                }
            // Added last, so the selection is painted over any highlighter on the same glyphs.
            if (s.end > s.start) spans.emplace_back(s.start, s.end, kSelectionColor);
        }
    if (spans.empty()) return;
    auto starts = run_starts(laid);
    for (const auto& line : laid.lines())
        for (const auto& g : line.glyphs) {
            std::int32_t at = glyph_offset(laid, starts, g);
            // The end is not included: a range with start 2 and length 3 covers the units 2, 3 and
            // 4. A glyph in several spans is filled once for each, in their order.
            for (auto& [from, to, color] : spans)
                if (at >= from && at < to)
                    p.fill_rectangle({origin.x + g.x, origin.y + line.top, g.advance, line.height}, color);
        }
}

void text_pointer(const NodePtr& hit, const NodePtr& pressed, UINT message, bool left_down, double x, double y) {
    // Moves go to the block that took the press, so a drag keeps selecting after the pointer has
    // left it; other messages go to the block under the pointer.
    const NodePtr& block = message == WM_MOUSEMOVE ? pressed : hit;
    if (!block || !class_is(*block, muxc::TextBlock::class_info())) return;
    auto [ox, oy] = origin_of(*block);
    auto [offset, link] = hit_text(*block, x - ox, y - oy);
    bool selectable = get_as<bool>(*block, P_TextBlock_IsTextSelectionEnabled);
    auto& s = state_of<BlockState>(*block);
    if (message == WM_LBUTTONDOWN && selectable) {
        ULONGLONG now = GetTickCount64();
        NodePtr island = island_of(*block);
        // A second press counts as double only within the system's double-click time and within
        // the drag box around the first, scaled for the island.
        bool twice = s.pressed_once && now - s.last_press <= GetDoubleClickTime() &&
                     yat::platform::xaml::drag_box(island ? island_data(*island).scale : 1).holds(x - s.press_x, y - s.press_y);
        // Cleared by a double press, so a third quick press starts anew as a single one.
        s.pressed_once = !twice;
        s.last_press = now;
        s.press_x = x;
        s.press_y = y;
        if (twice) {
            auto [from, to] = gfx::word_around(shown(*block), static_cast<std::size_t>(offset));
            // The word's start becomes the anchor, so a drag that goes on from the double press
            // selects from there.
            s.anchor = static_cast<std::int32_t>(from);
            set_selection(*block, s.anchor, static_cast<std::int32_t>(to));
        } else {
            s.anchor = offset;
            // An empty selection: a single press drops the earlier one and marks where a drag
            // starts.
            set_selection(*block, offset, offset);
        }
    } else if (message == WM_MOUSEMOVE && left_down && selectable) {
        set_selection(*block, s.anchor, offset);
    } else if (message == WM_LBUTTONUP && link && pressed == hit) {
        // Reached only when press and release fell on the same block and the release is on a link.
        // Text selection need not be enabled for it.
        NodePtr args = make_args(docs::HyperlinkClickEventArgs::class_info());
        args->event.source = handle_of(link);
        raise(*link, "Click", handle_of(args));
    }
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {
IVector<docs::Inline> TextBlock::Inlines() const { return inlines_of(self(*this)); }
IVector<docs::TextHighlighter> TextBlock::TextHighlighters() const {
    auto& s = state_of<BlockState>(self(*this));
    // Made on first use; until then the painter finds a null list and skips it.
    if (!s.highlighters) s.highlighters = painted_list<docs::TextHighlighter>();
    return s.highlighters;
}
docs::TextPointer TextBlock::ContentStart() const { return as_handle<docs::TextPointer>(pointer(self(*this), 0)); }
docs::TextPointer TextBlock::ContentEnd() const {
    Node& n = self(*this);
    return as_handle<docs::TextPointer>(pointer(n, static_cast<std::int32_t>(shown(n).size())));
}
docs::TextPointer TextBlock::SelectionStart() const {
    Node& n = self(*this);
    return as_handle<docs::TextPointer>(pointer(n, state_of<BlockState>(n).start));
}
docs::TextPointer TextBlock::SelectionEnd() const {
    Node& n = self(*this);
    return as_handle<docs::TextPointer>(pointer(n, state_of<BlockState>(n).end));
}
hstring TextBlock::SelectedText() const {
    Node& n = self(*this);
    auto& s = state_of<BlockState>(n);
    std::u16string text = shown(n);
    // The text may have become shorter since the selection was made: 4 to 9 in a text that now has
    // 6 units gives 4 to 6, and a start past the end gives an empty string.
    auto end = std::min<std::size_t>(static_cast<std::size_t>(s.end), text.size());
    auto start = std::min<std::size_t>(static_cast<std::size_t>(s.start), end);
    return hstring(text.substr(start, end - start));
}
void TextBlock::Select(const docs::TextPointer& start, const docs::TextPointer& end) const {
    Node& n = self(*this);
    // An offset means something only in the block it was taken from, so pointers from another
    // block are refused, as are null ones.
    if (!start || !end || self(start).event.source.node().get() != &n || self(end).event.source.node().get() != &n)
        throw hresult_error(E_INVALIDARG);
    set_selection(n, start.Offset(), end.Offset());
}
void TextBlock::SelectAll() const {
    Node& n = self(*this);
    set_selection(n, 0, static_cast<std::int32_t>(shown(n).size()));
}
YAT_XAML_EVENT_IMPL(TextBlock, RoutedEventHandler, RoutedEventArgs, SelectionChanged)
}  // namespace Microsoft::UI::Xaml::Controls

namespace Microsoft::UI::Xaml::Documents {
Run::Run() : Inline(take_node, make_node(class_info())) {}
LineBreak::LineBreak() : Inline(take_node, make_node(class_info())) {}
Span::Span() : Inline(take_node, make_node(class_info())) {}
// The kinds of span differ only in the class of their node, which flatten tests to pick the style.
Bold::Bold() : Span(take_node, make_node(class_info())) {}
Italic::Italic() : Span(take_node, make_node(class_info())) {}
Underline::Underline() : Span(take_node, make_node(class_info())) {}
Hyperlink::Hyperlink() : Span(take_node, make_node(class_info())) {}
InlineCollection Span::Inlines() const { return inlines_of(self(*this)); }
YAT_XAML_EVENT_IMPL_SENT_AS(Hyperlink, ClickHandler, Hyperlink, HyperlinkClickEventArgs, Click)

std::int32_t TextPointer::Offset() const { return self(*this).event.key; }
TextPointer TextPointer::GetPositionAtOffset(std::int32_t offset, LogicalDirection) const {
    auto& e = self(*this).event;
    Node& block = self(e.source);
    auto size = static_cast<std::int32_t>(shown(block).size());
    // Stops at the ends of the present text: from 4 in a text of 9, a step of 10 gives 9 and a
    // step of -6 gives 0.
    return as_handle<TextPointer>(pointer(block, std::clamp(e.key + offset, 0, size)));
}
Controls::TextBlock TextPointer::VisualParent() const { return self(*this).event.source.as<Controls::TextBlock>(); }

TextHighlighter::TextHighlighter() : IInspectable(take_node, make_node(class_info())) {}
Media::Brush TextHighlighter::Background() const {
    return state_of<HighlighterState>(self(*this)).background.try_as<Media::Brush>();
}
void TextHighlighter::Background(const Media::Brush& brush) const {
    state_of<HighlighterState>(self(*this)).background = brush;
    note_picture_change();
}
Media::Brush TextHighlighter::Foreground() const {
    return state_of<HighlighterState>(self(*this)).foreground.try_as<Media::Brush>();
}
void TextHighlighter::Foreground(const Media::Brush& brush) const {
    state_of<HighlighterState>(self(*this)).foreground = brush;
    note_picture_change();
}
// The live list, not a copy: adding or removing a range through it repaints.
IVector<TextRange> TextHighlighter::Ranges() const { return state_of<HighlighterState>(self(*this)).ranges; }
}  // namespace Microsoft::UI::Xaml::Documents

}  // namespace xaml
