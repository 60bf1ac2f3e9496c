/*
 * Holds the fixed tables behind the sidebar and titles: smart views with symbol and tint, named
 * colours, and titles for untitled documents. Lookups never fail; an unknown position, key or
 * colour name falls back to a default.
 */
#include "tavrin/navigation/vocabulary.hpp"

#include <array>

#include "tavrin/catalog.hpp"
#include "yat/localization/translate.hpp"

namespace tavrin {

namespace {

// Maps channels from 0–255 to 0–1, fully opaque: 57 becomes 57 / 255.0, about 0.224.
constexpr Color byte_color(int red, int green, int blue) noexcept {
    return Color{red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

constexpr Color iris = byte_color(121, 101, 190);
constexpr Color mint = byte_color(36, 135, 114);
constexpr Color rose = byte_color(196, 89, 114);
constexpr Color amber = byte_color(189, 112, 27);
constexpr Color blue = byte_color(57, 121, 184);
constexpr Color slate = byte_color(115, 131, 150);

struct SmartViewRow {
    std::string_view key;
    std::string_view symbol;
    Color tint;
};

// In sidebar order; the key is also the title's message id.
constexpr std::array<SmartViewRow, SmartView::count> smart_views{{
    {key::inbox, "inbox", iris},
    {key::today, "sun", amber},
    {key::planned, "calendar", rose},
    {key::starred, "star", amber},
    {key::all, "stack", blue},
    {key::notes, "kind_note", mint},
    {key::completed, "kind_todo", mint},
    {key::trash, "trash_bin", slate},
}};

}  // namespace

// Any position from count upwards gives the Inbox key, so the array is not read past its end.
std::string_view SmartView::key(std::size_t position) noexcept {
    return position < count ? smart_views[position].key : smart_views[Inbox].key;
}

SmartViewStyle smart_view_style(std::string_view key) {
    // Starting at Inbox makes it the answer for a key that matches no row, so the pointer is never
    // null.
    const SmartViewRow* row = &smart_views[SmartView::Inbox];
    for (const SmartViewRow& candidate : smart_views)
        if (candidate.key == key) row = &candidate;
    return SmartViewStyle{yat::localization::LocalizedText(std::string(row->key)), std::string(row->symbol),
                          row->tint};
}

Color color_rgb(std::string_view name) noexcept {
    if (name == "mint") return mint;
    if (name == "rose") return rose;
    if (name == "amber") return amber;
    if (name == "blue") return blue;
    if (name == "slate") return slate;
    // Reached by "iris" itself and by every unknown or empty name.
    return iris;
}

// The titles are translated anew on each call, not cached.
UntitledTitles untitled_titles() {
    using yat::localization::translate;
    // Indexed by `Kind`: task, note, list, group, step.
    return UntitledTitles{{translate(key::untitled_task), translate(key::untitled_note), translate(key::untitled_list),
                           translate(key::untitled_group), translate(key::untitled_step)}};
}

std::string untitled_title(const Document& document) {
    return std::string(display_title(document, untitled_titles()));
}

}  // namespace tavrin
