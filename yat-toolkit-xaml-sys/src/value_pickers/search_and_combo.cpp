// The search box and the editable combo box: both report text to the same kind
// of callback. The search box reports every change of its text, its setter's
// included; the combo box reports a chosen entry, submitted text and its text
// on leaving.
#include <string_view>

#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using ::xaml::hstring;

void report_text(std::uint64_t context, YatXamlTextFn callback, const hstring& text) {
    if (callback == nullptr) return;
    std::string utf8 = hstring_to_utf8(text);
    callback(context, utf8.c_str());
}

// Entries are separated by line feeds; empty ones are dropped, a carriage return stays.
void fill_combo_items(const muxc::ComboBox& combo, const char* items) {
    auto list = combo.Items();
    list.Clear();
    std::string_view rest = items != nullptr ? items : "";
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view entry = rest.substr(0, end);
        if (!entry.empty()) list.Append(::xaml::box_value(hstring_from_utf8(std::string(entry).c_str())));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
}

}  // namespace

namespace body {

void* yat_search_xaml_new(const char* placeholder, const char* text, uint64_t context, YatXamlTextFn callback) {
    muxc::AutoSuggestBox box;
    box.QueryIcon(muxc::SymbolIcon(muxc::Symbol::Find));
    box.PlaceholderText(hstring_from_utf8(placeholder));
    if (text != nullptr && *text != '\0') box.Text(hstring_from_utf8(text));  // before the handler: not reported
    box.TextChanged([context, callback](const muxc::AutoSuggestBox& sender,
                                        const muxc::AutoSuggestBoxTextChangedEventArgs&) {
        run_contained([&] { report_text(context, callback, sender.Text()); });
    });
    return box_element(box);
}

void yat_search_xaml_set_text(void* element, const char* text) {
    auto box = element_of(element).try_as<muxc::AutoSuggestBox>();
    if (!box) return;
    hstring wanted = hstring_from_utf8(text);
    if (box.Text() != wanted) box.Text(wanted);
}

void* yat_combo_xaml_new(const char* items, const char* text, const char* placeholder, uint64_t context,
                         YatXamlTextFn callback) {
    muxc::ComboBox combo;
    combo.IsEditable(true);
    combo.PlaceholderText(hstring_from_utf8(placeholder));
    fill_combo_items(combo, items);
    if (text != nullptr && *text != '\0') combo.Text(hstring_from_utf8(text));
    combo.SelectionChanged([context, callback](const ::xaml::IInspectable& sender,
                                               const muxc::SelectionChangedEventArgs&) {
        run_contained([&] {
            auto chosen = sender.as<muxc::ComboBox>().SelectedItem();
            if (!chosen) return;
            // Entries are boxed strings; anything else reports nothing.
            if (auto entry = ::xaml::impl::unbox_string(chosen)) report_text(context, callback, *entry);
        });
    });
    combo.TextSubmitted([context, callback](const muxc::ComboBox&, const muxc::ComboBoxTextSubmittedEventArgs& args) {
        run_contained([&] { report_text(context, callback, args.Text()); });
    });
    combo.LostFocus(
        [context, callback](const ::xaml::IInspectable& sender, const ::xaml::Microsoft::UI::Xaml::RoutedEventArgs&) {
            run_contained([&] { report_text(context, callback, sender.as<muxc::ComboBox>().Text()); });
        });
    return box_element(combo);
}

void yat_combo_xaml_set_items(void* element, const char* items) {
    auto combo = element_of(element).try_as<muxc::ComboBox>();
    if (!combo) return;
    // A new list keeps what the field shows, even when the list no longer holds it.
    hstring shown = combo.Text();
    fill_combo_items(combo, items);
    if (combo.Text() != shown) combo.Text(shown);
}

void yat_combo_xaml_set_text(void* element, const char* text) {
    auto combo = element_of(element).try_as<muxc::ComboBox>();
    if (!combo) return;
    hstring wanted = hstring_from_utf8(text);
    if (combo.Text() != wanted) combo.Text(wanted);
}

}  // namespace body

}  // namespace yat::xaml
