// The text area: one TextBox that takes line breaks and wraps, reporting its
// text with every line break as a line feed, whatever the platform keeps
// (it keeps carriage returns).
//
// Selection may be forbidden: a range then collapses as soon as it forms and
// the edit menu stays shut; the flag is shared by the area's handlers and
// kept under its handle until the handle is destroyed.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/guard.hpp"
#include "textfields/field_registry.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/xaml/text_input.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

std::map<void*, std::shared_ptr<bool>>& text_area_registry() {
    static std::map<void*, std::shared_ptr<bool>> registry;
    return registry;
}

void to_line_feeds(std::string& utf8) {
    // Found by memchr rather than tried byte by byte: a long note is reported at every key.
    for (char other : {'\r', '\v'})
        for (char* at = utf8.data(); (at = static_cast<char*>(std::memchr(at, other, utf8.data() + utf8.size() - at)));)
            *at++ = '\n';
}

std::string with_line_feeds(const ::xaml::hstring& text) {
    std::string utf8 = hstring_to_utf8(text);
    to_line_feeds(utf8);
    return utf8;
}

// A unit as the reported text holds it, when it is ASCII: a line break of the
// platform's is a line feed there. Anything else reads as no byte (-1).
int reported_ascii(char16_t unit) {
    if (unit >= 0x80) return -1;
    return unit == u'\r' || unit == u'\v' ? '\n' : unit;
}
bool same_reported(char16_t unit, char byte) { return reported_ascii(unit) == static_cast<unsigned char>(byte); }

#if defined(__SSE2__)
// Whether the 16 units at `units` are ASCII and stand, as reported, as the 16 bytes at `bytes`.
bool same_reported_16(const char16_t* units, const char* bytes) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8));
    const __m128i beyond = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF) return false;
    __m128i ascii = _mm_packus_epi16(low, high);
    const __m128i breaks =
        _mm_or_si128(_mm_cmpeq_epi8(ascii, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(ascii, _mm_set1_epi8('\v')));
    ascii = _mm_or_si128(_mm_andnot_si128(breaks, ascii), _mm_and_si128(breaks, _mm_set1_epi8('\n')));
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(ascii, kept)) == 0xFFFF;
}
#endif

// How many leading units of `text` are ASCII and stand, as reported, as the
// leading bytes of `old`; at most `most`.
std::size_t same_ascii_head(std::u16string_view text, std::string_view old, std::size_t most) {
    std::size_t at = 0;
#if defined(__SSE2__)
    while (most - at >= 16 && same_reported_16(text.data() + at, old.data() + at)) at += 16;
#endif
    while (at < most && same_reported(text[at], old[at])) ++at;
    return at;
}

// The same for the units and bytes they end with.
std::size_t same_ascii_tail(std::u16string_view text, std::string_view old, std::size_t most) {
    std::size_t back = 0;
#if defined(__SSE2__)
    while (most - back >= 16 &&
           same_reported_16(text.data() + text.size() - back - 16, old.data() + old.size() - back - 16))
        back += 16;
#endif
    while (back < most && same_reported(text[text.size() - 1 - back], old[old.size() - 1 - back])) ++back;
    return back;
}

// `reported`, the text last reported, made the report of `text`: what both
// begin and end with in ASCII is kept, and only the rest is converted. A key
// in a long note converts the few characters around it, not the whole note.
// The result is the whole conversion's whatever `reported` held: the parts
// kept are ASCII, so the part converted starts and ends between characters.
void report_of(std::string& reported, std::u16string_view text) {
    const std::size_t most = std::min(text.size(), reported.size());
    const std::size_t head = same_ascii_head(text, reported, most);
    const std::size_t tail = same_ascii_tail(text, reported, most - head);
    std::string middle = platform::from_wide(text.substr(head, text.size() - head - tail));
    to_line_feeds(middle);
    reported.replace(head, reported.size() - head - tail, middle);
}

muxc::TextBox area_of(void* handle) { return element_of(handle).try_as<muxc::TextBox>(); }

}  // namespace

void forget_text_area(void* handle) { text_area_registry().erase(handle); }

namespace body {

void* yat_textarea_xaml_new(const char* placeholder, const char* text, uint64_t context, YatXamlTextFn on_change) {
    muxc::TextBox box;
    box.AcceptsReturn(true);
    box.TextWrapping(mux::TextWrapping::Wrap);
    box.PlaceholderText(hstring_from_utf8(placeholder));
    // An empty text is not written, so the placeholder shows.
    if (text != nullptr && *text != 0) box.Text(hstring_from_utf8(text));
    // The text last reported, kept with the handler. A report the callback
    // causes (a text pushed back) rewrites it, after the callback copied its own.
    box.TextChanged([context, on_change, reported = std::make_shared<std::string>()](
                        const ::xaml::IInspectable& sender, const muxc::TextChangedEventArgs&) {
        if (on_change == nullptr) return;
        report_of(*reported, sender.as<muxc::TextBox>().Text().str());
        on_change(context, reported->c_str());
    });
    auto selectable = std::make_shared<bool>(true);
    box.SelectionChanged([selectable](const ::xaml::IInspectable& sender, const mux::RoutedEventArgs&) {
        auto area = sender.as<muxc::TextBox>();
        if (!*selectable && area.SelectionLength() > 0) area.SelectionLength(0);
    });
    box.ContextMenuOpening([selectable](const ::xaml::IInspectable&, const muxc::ContextMenuEventArgs& args) {
        if (!*selectable) args.Handled(true);
    });
    void* handle = box_element(box);
    try {
        text_area_registry()[handle] = selectable;
    } catch (...) {
        release_handle(handle);
        throw;
    }
    return handle;
}

void yat_textarea_xaml_set_editable(void* element, int32_t editable) {
    if (auto area = area_of(element)) area.IsReadOnly(editable == 0);
}

void yat_textarea_xaml_set_selectable(void* element, int32_t selectable) {
    auto found = text_area_registry().find(element);
    auto area = area_of(element);
    if (found == text_area_registry().end() || !area) return;
    *found->second = selectable != 0;
    if (selectable == 0 && area.SelectionLength() > 0) area.SelectionLength(0);
}

void yat_textarea_xaml_set_spell_check(void* element, int32_t enabled) {
    if (auto area = area_of(element)) area.IsSpellCheckEnabled(enabled != 0);
}

// Pushing back the text just reported (with line feeds) writes nothing.
void yat_textarea_xaml_set_text(void* element, const char* text) {
    auto area = area_of(element);
    if (!area) return;
    std::string wanted = text != nullptr ? text : "";
    if (with_line_feeds(area.Text()) == wanted) return;
    area.Text(hstring_from_utf8(wanted.c_str()));
}

}  // namespace body

}  // namespace yat::xaml
