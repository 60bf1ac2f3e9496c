// The toolbar's search field: an AutoSuggestBox reporting typed and submitted
// text through the toolbar handler, and its setters by item id.
#include <memory>
#include <string>

#include "host/guard.hpp"
#include "icons/item_icon.hpp"
#include "toolbar/toolbar_state.hpp"
#include "yat/platform/xaml/automation.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

// Splits the text at U+001F and swaps the result in as the field's whole list. Empty pieces are
// skipped, so "a", two separators and "b" give two items, and an empty string clears the
// suggestions.
void set_search_suggestions(const muxc::AutoSuggestBox& field, std::string_view suggestions) {
    std::vector<::xaml::IInspectable> items;
    std::size_t start = 0;
    // The bound is inclusive so that the last piece needs no separator after it. At start == size
    // the piece is empty and skipped, and start then steps past the end.
    while (start <= suggestions.size()) {
        std::size_t end = suggestions.find('\x1F', start);
        if (end == std::string_view::npos) end = suggestions.size();
        if (end > start) items.push_back(::xaml::box_value(::xaml::to_hstring(suggestions.substr(start, end - start))));
        start = end + 1;
    }
    field.ItemsSource(::xaml::single_threaded_vector<::xaml::IInspectable>(std::move(items)));
}

void insert_search_field(void* window, ToolbarState& state, std::uint64_t index, const ToolbarLine& line) {
    muxc::AutoSuggestBox field;
    set_search_suggestions(field, line.suggestions);
    field.Text(::xaml::to_hstring(line.text));
    field.PlaceholderText(::xaml::to_hstring(line.placeholder));
    field.QueryIcon(make_item_icon("E721", "", ""));
    field.IsEnabled(line.enabled);
    const std::string& name = !line.label.empty() ? line.label : !line.placeholder.empty() ? line.placeholder : "Search";
    mux::Automation::AutomationProperties::SetName(field, ::xaml::to_hstring(name));
    field.Width(240);
    field.Margin({4, 0, 4, 0});
    field.VerticalAlignment(mux::VerticalAlignment::Center);
    // With tag 0 no handlers are attached, so the field works but reports nothing.
    if (line.tag != 0) {
        const std::uint64_t tag = line.tag;
        // Both handlers share this copy of the last text reported, or of the starting text, and
        // their captures keep it alive.
        auto last_text = std::make_shared<std::string>(line.text);
        field.TextChanged([tag, last_text](const muxc::AutoSuggestBox& sender,
                                           const muxc::AutoSuggestBoxTextChangedEventArgs& args) {
            // Text set by code or taken from a suggestion is not reported here. The submit handler
            // catches up on it.
            if (args.Reason() != muxc::AutoSuggestionBoxTextChangeReason::UserInput) return;
            *last_text = ::xaml::to_string(sender.Text().str());
            report_toolbar(tag, 1, 0, last_text->c_str());
        });
        field.QuerySubmitted([tag, last_text](const muxc::AutoSuggestBox&,
                                              const muxc::AutoSuggestBoxQuerySubmittedEventArgs& args) {
            const std::string query = ::xaml::to_string(args.QueryText().str());
            // The query can differ from the last report, for instance after a suggestion was
            // chosen. The new text then goes out as kind 1 before the submission as kind 3, so the
            // receiver knows the text first.
            if (query != *last_text) {
                *last_text = query;
                report_toolbar(tag, 1, 0, query.c_str());
            }
            report_toolbar(tag, 3, 0, query.c_str());
        });
    }
    if (line.placement == "content") {
        place_toolbar_element(window, state, index, field, 0, line.id, 0);
        return;
    }
    muxc::AppBarElementContainer container;
    container.Content(field);
    container.IsTabStop(false);
    container.VerticalContentAlignment(mux::VerticalAlignment::Center);
    // Must be set before placing: place_toolbar_element compares against it to put the search
    // field after the other primary commands.
    state.search_container = container;
    place_toolbar_element(window, state, index, container, 1, line.id, 3);
    // Placing registered the container under this id. The field takes its place, because the
    // setters below look the id up and expect an AutoSuggestBox.
    if (!line.id.empty()) toolbar_elements()[window].insert_or_assign(line.id, field);
}

namespace body {

void yat_xaml_toolbar_set_suggestions(void* window, const char* id, const char* suggestions) {
    auto field = find_toolbar_element(window, id).try_as<muxc::AutoSuggestBox>();
    if (field) set_search_suggestions(field, suggestions != nullptr ? suggestions : "");
}

void yat_xaml_toolbar_set_search_text(void* window, const char* id, const char* text) {
    auto field = find_toolbar_element(window, id).try_as<muxc::AutoSuggestBox>();
    if (!field) return;
    const ::xaml::hstring value = hstring_from_utf8(text);
    // Equal text is left alone, so handing back what the user just typed does not set the property
    // again.
    if (field.Text() != value) field.Text(value);
}

}  // namespace body

}  // namespace yat::xaml
