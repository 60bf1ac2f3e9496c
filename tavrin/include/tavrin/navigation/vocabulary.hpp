// The views' shared vocabulary: the eight smart views with their keys, titles,
// symbols and tints, the display title of a document whose title is blank, and the
// six colour names with their colours.
//
// Colours are opaque, each component the byte value divided by 255. Unknown keys
// and names fall back to Inbox's style and to iris: a view key that names no smart
// view, or a colour typed with another case, never fails. UI thread only (the
// titles resolve in the current locale, read tracked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrin/model/document.hpp"
#include "tavrin/model/orders.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/spec/color.hpp"

namespace tavrin {

using Color = yat::spec::Rgba;

// The smart views in sidebar order; Inbox is the default.
struct SmartView {
    enum Position : std::uint8_t { Inbox, Today, Planned, Starred, All, Notes, Completed, Trash };
    static constexpr std::size_t count = 8;

    Position position = Inbox;

    // The key of the view at a sidebar position; past the end, Inbox's.
    static std::string_view key(std::size_t position) noexcept;
    // The view's identifier, its key as a new text: the sidebar item's id and the
    // message id of its title.
    std::string id() const { return std::string(key(position)); }
};

struct SmartViewStyle {
    yat::localization::LocalizedText title;
    std::string symbol;
    Color tint;
};

// The style of a view key; any key but the eight gives Inbox's.
SmartViewStyle smart_view_style(std::string_view key);

// The colour of a colour name, matched exactly; anything else gives iris.
Color color_rgb(std::string_view name) noexcept;

// The localized untitled text of each kind, resolved now.
UntitledTitles untitled_titles();
// The "title" value when it holds a character other than white space (shown as
// stored), else the untitled text of the document's kind.
std::string untitled_title(const Document& document);

}  // namespace tavrin
