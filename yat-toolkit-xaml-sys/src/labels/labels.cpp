// Labels: a TextBlock's text, font, lines, alignment, style, selection
// reports and text measure. Styled runs are in label_runs.cpp.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "labels/label_records.hpp"
#include "yat/base/convert.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/brushes.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace {

namespace docs = mux::Documents;

// Whether each label was created to wrap, keyed by handle address. Entries must go with their
// handle, or a later handle at the same address would find the old answer.
std::map<void*, bool>& label_wraps() {
    static std::map<void*, bool> map;
    return map;
}

// Present only while a positive, finite factor is set.
std::map<void*, double>& label_line_heights() {
    static std::map<void*, double> map;
    return map;
}

// Kept weakly: the labels that use the style keep it alive, and a thread that
// ends leaves none behind (objects belong to their thread). While any label
// shows it, every label gets the same style.
::xaml::weak_ref<mux::Style>& secondary_text_style() {
    static thread_local ::xaml::weak_ref<mux::Style> style;
    return style;
}

// The brush is named as a theme resource, so the colour follows a switch between light and dark,
// which a fixed colour would not.
constexpr char16_t secondary_style_markup[] =
    u"<Style xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" TargetType=\"TextBlock\">"
    u"<Setter Property=\"Foreground\" Value=\"{ThemeResource TextFillColorSecondaryBrush}\"/></Style>";

// Code 0 and every unknown code mean left.
mux::TextAlignment alignment_from_code(std::int32_t code) {
    switch (code) {
        case 1: return mux::TextAlignment::Center;
        case 2: return mux::TextAlignment::Right;
        case 3: return mux::TextAlignment::Justify;
        default: return mux::TextAlignment::Left;
    }
}

// Null when the handle's element is not a TextBlock; the entry points test for that and then do
// nothing or answer an empty value.
muxc::TextBlock label_of(void* handle) { return element_of(handle).try_as<muxc::TextBlock>(); }

// Runs and highlights go together: the highlights' ranges index the runs' text.
void clear_runs(const muxc::TextBlock& label) {
    label.Inlines().Clear();
    label.TextHighlighters().Clear();
}

struct SelectionRecord {
    std::uint64_t context;
    void (*callback)(std::uint64_t, std::int32_t, std::int32_t);
    // No reported range can equal this, since a reported start is never below 0; the first change
    // therefore gets through, even an empty selection at 0.
    std::pair<std::int32_t, std::int32_t> last{-1, -1};
};

}  // namespace

// The platform takes an absolute height while the stored factor is relative, so this must run
// again after every change of font size or factor. Size 20 with factor 1.5 gives 30.
void apply_line_height(void* handle, const muxc::TextBlock& label) {
    auto factor = label_line_heights().find(handle);
    if (factor != label_line_heights().end()) {
        // With this strategy the height is exact; under MaxHeight a line may grow to fit its
        // content.
        label.LineStackingStrategy(mux::LineStackingStrategy::BlockLineHeight);
        label.LineHeight(label.FontSize() * factor->second);
    } else {
        label.ClearValue(muxc::TextBlock::LineHeightProperty());
        label.LineStackingStrategy(mux::LineStackingStrategy::MaxHeight);
    }
}

// Touches only the tables, never the element, and does nothing for a handle without entries, so it
// also suits a label whose creation failed part-way.
void forget_labels(void* handle) {
    label_wraps().erase(handle);
    label_line_heights().erase(handle);
}

namespace body {

void* yat_xaml_label_new(const char* text, int32_t wrap) {
    muxc::TextBlock label;
    label.Text(hstring_from_utf8(text));
    if (wrap != 0) {
        label.TextWrapping(mux::TextWrapping::Wrap);
    } else {
        label.TextWrapping(mux::TextWrapping::NoWrap);
        label.MaxLines(1);
        label.TextTrimming(mux::TextTrimming::CharacterEllipsis);
    }
    // Owned here until the handle's records exist, so an exception on the way frees it.
    std::unique_ptr<ElementHandle> handle(static_cast<ElementHandle*>(box_element(label)));
    try {
        mark_pointer_transparent(handle.get());
        label_wraps()[handle.get()] = wrap != 0;
    } catch (...) {
        // No record may outlive the handle released here.
        forget_element_services(handle.get());
        forget_labels(handle.get());
        throw;
    }
    // From here on the caller owns the handle.
    return handle.release();
}

// Answers 0 only for a label recorded as not wrapping; an unknown handle counts as wrapping.
int32_t yat_xaml_label_wraps(void* handle) {
    auto found = label_wraps().find(handle);
    return found != label_wraps().end() && !found->second ? 0 : 1;
}

void yat_xaml_label_set_text(void* handle, const char* text) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    // Must come before the new text: highlights left from earlier runs would cover whatever now
    // stands at their positions.
    clear_runs(label);
    label.Text(hstring_from_utf8(text));
}

void yat_xaml_label_set_text_and_name(void* handle, const char* text, const char* name) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    yat_xaml_label_set_text(handle, text);
    // The name is what assistive technology reads, and it may differ from the text on screen.
    mux::Automation::AutomationProperties::SetName(label, hstring_from_utf8(name));
}

char* yat_xaml_label_text(void* handle) {
    muxc::TextBlock label = label_of(handle);
    return copy_text(label ? hstring_to_utf8(label.Text()) : std::string());
}

void yat_xaml_label_set_color(void* handle, uint32_t argb) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    // Alpha 0 means "no colour of its own", not transparent paint: 0x00FF0000 clears the local
    // value, and the foreground from the style or the surroundings shows again.
    if ((argb >> 24) != 0)
        label.Foreground(solid_brush_from_argb(argb));
    else
        label.ClearValue(muxc::TextBlock::ForegroundProperty());
}

void yat_xaml_label_set_font(void* handle, double size, int32_t weight, int32_t italic, int32_t tabular_digits) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    label.FontSize(size);
    // Must follow the size change, because the line height is computed from the label's current
    // FontSize.
    apply_line_height(handle, label);
    // The platform's weights run from 1 to 999.
    label.FontWeight({static_cast<std::uint16_t>(weight > 0 ? std::min(weight, 999) : 400)});
    label.FontStyle(italic != 0 ? ::xaml::Windows::UI::Text::FontStyle::Italic
                                : ::xaml::Windows::UI::Text::FontStyle::Normal);
    // Tabular digits all have the same width, so changing numbers keep their columns.
    docs::Typography::SetNumeralAlignment(
        label, tabular_digits != 0 ? mux::FontNumeralAlignment::Tabular : mux::FontNumeralAlignment::Normal);
}

void yat_xaml_label_set_font_family(void* handle, const char* family) {
    if (muxc::TextBlock label = label_of(handle)) label.FontFamily(mux::Media::FontFamily(hstring_from_utf8(family)));
}

void yat_xaml_label_set_typography(void* handle, int32_t small_caps, int32_t oldstyle_digits) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    docs::Typography::SetCapitals(label, small_caps != 0 ? mux::FontCapitals::SmallCaps : mux::FontCapitals::Normal);
    docs::Typography::SetNumeralStyle(
        label, oldstyle_digits != 0 ? mux::FontNumeralStyle::OldStyle : mux::FontNumeralStyle::Normal);
}

void yat_xaml_label_set_alignment(void* handle, int32_t alignment) {
    if (muxc::TextBlock label = label_of(handle)) label.TextAlignment(alignment_from_code(alignment));
}

void yat_xaml_label_set_direction(void* handle, int32_t right_to_left, int32_t alignment) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    label.FlowDirection(right_to_left != 0 ? mux::FlowDirection::RightToLeft : mux::FlowDirection::LeftToRight);
    label.TextAlignment(alignment_from_code(alignment));
}

void yat_xaml_label_set_lines(void* handle, int32_t wrap, int32_t max_lines, double letter_spacing,
                              double line_height) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    if (wrap != 0) {
        label.TextWrapping(mux::TextWrapping::Wrap);
        // 0 is the platform's value for no limit, so a wrapping label without a maximum shows all
        // its lines and needs no ellipsis.
        label.MaxLines(max_lines >= 1 ? max_lines : 0);
        label.TextTrimming(max_lines >= 1 ? mux::TextTrimming::CharacterEllipsis : mux::TextTrimming::None);
    } else {
        label.TextWrapping(mux::TextWrapping::NoWrap);
        label.MaxLines(1);
        label.TextTrimming(mux::TextTrimming::CharacterEllipsis);
    }
    // Thousandths of an em, halves away from zero, saturated.
    label.CharacterSpacing(
        std::isfinite(letter_spacing) ? saturating_cast<std::int32_t>(std::round(letter_spacing * 1000)) : 0);
    // Zero, negative, infinite and NaN factors all remove the entry. The table has to be up to
    // date before `apply_line_height` reads it.
    if (std::isfinite(line_height) && line_height > 0)
        label_line_heights()[handle] = line_height;
    else
        label_line_heights().erase(handle);
    apply_line_height(handle, label);
}

// A colour set with `yat_xaml_label_set_color` is a local value and wins over this style's
// foreground.
void yat_xaml_label_set_style(void* handle) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    // Takes a strong reference, null once no label on this thread holds the style; it keeps the
    // style alive until the label below has taken it.
    mux::Style style = secondary_text_style().get();
    if (!style) {
        // A failed load is not remembered: the next call tries again.
        style = mux::Markup::XamlReader::Load(secondary_style_markup).as<mux::Style>();
        secondary_text_style() = ::xaml::make_weak(style);
    }
    label.Style(style);
}

void yat_xaml_label_set_selectable(void* handle, int32_t selectable) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return;
    label.IsTextSelectionEnabled(selectable != 0);
    // Selecting needs pointer input, which labels do not take from the start.
    if (selectable != 0) make_hit_testable(handle);
}

void yat_xaml_label_report_selection(void* handle, uint64_t context,
                                     void (*callback)(uint64_t context, int32_t start, int32_t end)) {
    muxc::TextBlock label = label_of(handle);
    if (!label || callback == nullptr) return;
    // Shared with the event handler, which outlives this call. The record holds no reference to
    // the label, and the handler gets the label from `sender`, so the two do not keep each other
    // alive.
    auto record = std::make_shared<SelectionRecord>(SelectionRecord{context, callback});
    label.SelectionChanged([record](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs&) {
        try {
            auto text = sender.as<muxc::TextBlock>();
            docs::TextPointer from = text.SelectionStart();
            docs::TextPointer to = text.SelectionEnd();
            std::int32_t a = 0;
            std::int32_t b = 0;
            // Without both pointers the range stays 0 to 0 and is reported as an empty selection.
            if (from && to) {
                // Pointer offsets do not start at the label's first character, so the content
                // start is subtracted: with origin 2, offsets 5 and 9 become 3 and 7.
                const std::int32_t origin = text.ContentStart().Offset();
                a = from.Offset() - origin;
                b = to.Offset() - origin;
            }
            // Put in order, so the callback gets start <= end, with a start before the content
            // raised to 0.
            const std::pair<std::int32_t, std::int32_t> now{std::max(std::min(a, b), 0), std::max(a, b)};
            if (now == record->last) return;
            // Stored before the callback runs, so a selection change raised from inside it is
            // compared with this range and not the previous one.
            record->last = now;
            record->callback(record->context, now.first, now.second);
        } catch (...) {
            // A failed read reports nothing; the next change tries again.
        }
    });
}

double yat_xaml_label_measure_text(void* handle, const char* text) {
    muxc::TextBlock label = label_of(handle);
    if (!label) return 0;
    // A separate TextBlock that never joins the tree, so the visible label keeps its text and
    // layout. It copies the label's font and spacing, which decide the width.
    muxc::TextBlock probe;
    probe.FontSize(label.FontSize());
    probe.FontFamily(label.FontFamily());
    probe.FontWeight(label.FontWeight());
    probe.FontStyle(label.FontStyle());
    probe.CharacterSpacing(label.CharacterSpacing());
    probe.TextWrapping(mux::TextWrapping::NoWrap);
    probe.Text(hstring_from_utf8(text));
    const float unbounded = std::numeric_limits<float>::infinity();
    // Infinite space lets the text take its natural width; DesiredSize is only valid after this
    // call.
    probe.Measure({unbounded, unbounded});
    return probe.DesiredSize().Width;
}

}  // namespace body

}  // namespace yat::xaml
