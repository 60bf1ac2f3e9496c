// The packed lists of the navigation entries, the navigation list (a plain
// single-selection ListView of places under optional section header rows) and
// the cover's Escape shortcut.
//
// Unlike the navigation view, the navigation list reports every selection
// change, its own setters' included: the backend learns from it that clearing
// the items dropped the selection (-1).
#include "nav/nav_lists.hpp"

#include "host/guard.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using ::xaml::IInspectable;

// Header rows are the ListViewItem objects; places are boxed strings.
bool navlist_is_place(const IInspectable& entry) { return !entry.try_as<muxc::ListViewItem>(); }

// Turns a place index into a row position. With rows header, A, B, header, C, index 2 gives
// position 4. A negative index or one past the last place gives -1, which a ListView takes as no
// selection.
std::int32_t navlist_position_of_index(const muxc::ListView& list, std::int32_t index) {
    if (index < 0) return -1;
    auto items = list.Items();
    std::int32_t seen = 0;
    for (std::uint32_t i = 0, n = items.Size(); i < n; ++i)
        if (navlist_is_place(items.GetAt(i)) && seen++ == index) return static_cast<std::int32_t>(i);
    return -1;
}

// The reverse of `navlist_position_of_index`: in rows header, A, B, header, C, position 4 gives 2
// because two places come before it. A header row, or the -1 of an empty selection, gives -1.
std::int32_t navlist_index_of_position(const muxc::ListView& list, std::int32_t position) {
    auto items = list.Items();
    if (position < 0 || static_cast<std::uint32_t>(position) >= items.Size()) return -1;
    if (!navlist_is_place(items.GetAt(static_cast<std::uint32_t>(position)))) return -1;
    std::int32_t index = 0;
    for (std::int32_t i = 0; i < position; ++i)
        if (navlist_is_place(items.GetAt(static_cast<std::uint32_t>(i)))) ++index;
    return index;
}

}  // namespace

// The entries are copies, so `text` may go after the call. Empty entries between separators are
// kept, as their position carries meaning: "a", "", "b" from two separators in a row.
std::vector<std::string> split_entries(const char* text, char separator) {
    std::vector<std::string> entries;
    if (text == nullptr || *text == 0) return entries;
    std::string_view rest(text);
    for (;;) {
        const std::size_t at = rest.find(separator);
        // When no separator is left, `at` is npos and the substring is all that remains.
        entries.emplace_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    return entries;
}

const std::string& entry_at(const std::vector<std::string>& entries, std::size_t index) {
    // Allocated once and not freed, so the returned reference stays valid even while other statics
    // are destroyed. For an index in range the reference lives only as long as `entries`.
    static const std::string* empty = new std::string();
    return index < entries.size() ? entries[index] : *empty;
}

std::uint32_t parse_color_entry(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        // "4294967296" gives the largest 32-bit value.
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

namespace body {

void* yat_xaml_navlist_new(uint64_t context, YatXamlIndexFn selection) {
    muxc::ListView list;
    list.SelectionMode(muxc::ListViewSelectionMode::Single);
    if (selection != nullptr)
        list.SelectionChanged([context, selection](const IInspectable& sender, const muxc::SelectionChangedEventArgs&) {
            // The list is taken from the sender, so the handler holds no reference that would keep
            // the list alive.
            auto view = sender.try_as<muxc::ListView>();
            if (view) selection(context, navlist_index_of_position(view, view.SelectedIndex()));
        });
    return box_element(list);
}

void yat_xaml_navlist_set_items(void* list, const char* items, const char* headers) {
    auto view = element_of(list).try_as<muxc::ListView>();
    if (!view) return;
    const std::vector<std::string> places = split_entries(items, '\n');
    const std::vector<std::string> titles = split_entries(headers, '\n');
    auto rows = view.Items();
    // Both texts are parsed by now, but clearing raises the selection change before the new rows
    // exist.
    rows.Clear();
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Titles are matched by place: "Library", "", "Devices" puts a header above the first and
        // the third place. A shorter title list leaves the remaining places without one.
        if (const std::string& title = entry_at(titles, i); !title.empty()) {
            muxc::TextBlock text;
            text.Text(hstring_from_utf8(title.c_str()));
            text.FontSize(12);
            text.FontWeight(::xaml::Windows::UI::Text::FontWeights::SemiBold());
            // Must be a ListViewItem, the type by which `navlist_is_place` tells headers from
            // places. Disabling it keeps the user from selecting it.
            muxc::ListViewItem header;
            header.Content(text);
            header.IsEnabled(false);
            header.MinHeight(32);
            header.VerticalContentAlignment(mux::VerticalAlignment::Bottom);
            rows.Append(header);
        }
        rows.Append(::xaml::box_value(hstring_from_utf8(places[i].c_str())));
    }
}

void yat_xaml_navlist_set_selected(void* list, int32_t index) {
    auto view = element_of(list).try_as<muxc::ListView>();
    if (!view) return;
    // An index without a place becomes -1 and so clears the selection. Writing only on a
    // difference avoids a needless call.
    const std::int32_t position = navlist_position_of_index(view, index);
    if (position != view.SelectedIndex()) view.SelectedIndex(position);
}

// Each call adds one more shortcut: a cover given two calls back twice.
void yat_xaml_cover_escape(void* element, uint64_t context, YatXamlContextFn callback) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    mux::Input::KeyboardAccelerator accelerator;
    accelerator.Key(::xaml::Windows::System::VirtualKey::Escape);
    accelerator.Modifiers(::xaml::Windows::System::VirtualKeyModifiers::None);
    accelerator.Invoked([context, callback](const mux::Input::KeyboardAccelerator&,
                                            const mux::Input::KeyboardAcceleratorInvokedEventArgs& e) {
        if (callback != nullptr) callback(context);
        // Marked as handled even without a callback, so Escape does not go on to another shortcut.
        e.Handled(true);
    });
    target.KeyboardAccelerators().Append(accelerator);
    // Keeps the platform from showing the key in a tooltip over the cover.
    target.KeyboardAcceleratorPlacementMode(mux::Input::KeyboardAcceleratorPlacementMode::Hidden);
}

}  // namespace body

}  // namespace yat::xaml
