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

#include "host/guard.hpp"
#include "textfields/field_registry.hpp"
#include "yat/platform/xaml/text_input.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

std::map<void*, std::shared_ptr<bool>>& text_area_registry() {
    static std::map<void*, std::shared_ptr<bool>> registry;
    return registry;
}

std::string with_line_feeds(const ::xaml::hstring& text) {
    std::string utf8 = hstring_to_utf8(text);
    // Found by memchr rather than tried byte by byte: a long note is reported at every key.
    for (char other : {'\r', '\v'})
        for (char* at = utf8.data(); (at = static_cast<char*>(std::memchr(at, other, utf8.data() + utf8.size() - at)));)
            *at++ = '\n';
    return utf8;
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
    box.TextChanged([context, on_change](const ::xaml::IInspectable& sender, const muxc::TextChangedEventArgs&) {
        if (on_change != nullptr) on_change(context, with_line_feeds(sender.as<muxc::TextBox>().Text()).c_str());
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
