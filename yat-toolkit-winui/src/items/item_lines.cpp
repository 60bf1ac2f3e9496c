/*
 * Turns menu entries and toolbar items into lines of tab-separated fields, one line per entry,
 * item or segment. Nesting is flattened: a submenu's children stand between an S and an E line,
 * and the entries of a menu button or the segments of a group follow their item's line up to an X
 * line. Position alone tells the fields apart, so a field with nothing to say is still written,
 * empty or with a neutral value. Titles, labels and other free texts pass through clean_field
 * first, because a tab or newline inside one would shift the fields after it.
 */
#include "yat/winui/items/item_lines.hpp"

#include <array>
#include <charconv>
#include <limits>
#include <utility>

#include "yat/winui/images/images.hpp"
#include "yat/winui/styles/colors.hpp"

namespace yat::winui {

namespace {

struct RoleDefaults {
    std::string_view title;
    MenuAccelerator accelerator;
};

// The same bit that menu_accelerator sets for Control or Command; there 2 is Shift and 4 is Alt.
constexpr std::int32_t ctrl = 1;

// Indexed by the numeric value of spec::MenuRole, so the rows must stay in the enum's order: value
// 3 gives "Select All" with Ctrl+A.
constexpr std::array<RoleDefaults, 15> role_defaults{{
    {"Cut", {'X', ctrl}},
    {"Copy", {'C', ctrl}},
    {"Paste", {'V', ctrl}},
    {"Select All", {'A', ctrl}},
    {"Undo", {'Z', ctrl}},
    {"Redo", {'Y', ctrl}},
    {"Delete", {}},
    {"About", {}},
    {"Exit", {}},
    {"Settings", {}},
    {"Minimize", {}},
    {"Close", {'W', ctrl}},
    {"Full Screen", {}},
    {"New Window", {'N', ctrl}},
    {"Check for Updates\u2026", {}},
}};

// Windows virtual-key codes, matched exactly and with case. Some keys have two names, such as
// "Del" and "Delete" for 46.
constexpr std::array<std::pair<std::string_view, std::int32_t>, 16> named_keys{{
    {"Up", 38},       {"Del", 46},   {"Esc", 27},    {"Tab", 9},       {"End", 35},    {"Back", 8},
    {"Left", 37},     {"Down", 40},  {"Home", 36},   {"Enter", 13},    {"Space", 32},  {"Right", 39},
    {"Return", 13},   {"Delete", 46}, {"Escape", 27}, {"Backspace", 8},
}};

// Letters and digits have their upper-case ASCII value as virtual-key code, so 'c' gives 67. 0
// means that the character names no key here.
std::int32_t single_character_key(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    switch (c) {
        case ',': return 0xBC;
        case '-': return 0xBD;
        case '.': return 0xBE;
        case '/': return 0xBF;
        case '=': return 0xBB;
        default: return 0;
    }
}

// "F1" to "F12", a "+" sign allowed; anything else names no function key.
std::int32_t function_key(std::string_view number) {
    // std::from_chars accepts no plus sign, so one is taken off first. The digit check after it
    // then refuses a second sign: "+5" passes, "++5" does not.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.empty() || number.front() < '0' || number.front() > '9') return 0;
    unsigned value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Overflow sets the error, and trailing text leaves `end` short of the end: "5x" is refused
    // here.
    if (error != std::errc{} || end != number.data() + number.size()) return 0;
    // The codes run on from 112 for F1 to 123 for F12; 0 and 13 fall outside.
    return value >= 1 && value <= 12 ? static_cast<std::int32_t>(111 + value) : 0;
}

void append_field(std::string& line, std::string_view field) {
    line += '\t';
    line += field;
}

// Answers only for an image given by index, and image_file only for one given by name, so at most
// one of the two fields is filled.
std::string_view image_glyph(const std::optional<spec::MenuImage>& image) {
    if (!image) return {};
    if (const auto* index = std::get_if<std::uint8_t>(&image->value)) return symbol_glyph(*index);
    return {};
}

std::string image_file(const std::optional<spec::MenuImage>& image) {
    if (!image) return {};
    if (const auto* name = std::get_if<std::string>(&image->value)) return asset_file_name(*name);
    return {};
}

// Keeps the line structure of an icon's text inside one field: newlines and tabs become \x1F and
// \x1E, where clean_field would flatten both to spaces.
std::string vector_field(const std::optional<spec::MenuImage>& image) {
    if (!image) return {};
    const auto* name = std::get_if<std::string>(&image->value);
    if (name == nullptr) return {};
    std::optional<std::string> text = icon_text(*name);
    if (!text) return {};
    for (char& c : *text) {
        if (c == '\n') c = '\x1F';
        else if (c == '\t') c = '\x1E';
    }
    // The move is needed: `*text` is not a plain local variable, so returning it without one would
    // copy the string.
    return std::move(*text);
}

// Declared ahead because the writer below calls it for a submenu's children, and it calls the
// writer in turn.
void write_menu_entry(const spec::MenuEntry& entry, std::string& out);

struct MenuEntryWriter {
    std::string& out;

    void operator()(const spec::MenuSeparator&) const { out += "-\t0\t-1\t0\t0\t1\t\n"; }
    void operator()(const spec::MenuSubmenu& submenu) const {
        out += "S\t0\t-1\t0\t0\t1\t";
        out += clean_field(submenu.title);
        out += '\n';
        for (const spec::MenuEntry& child : submenu.children) write_menu_entry(child, out);
        out += "E\t0\t-1\t0\t0\t1\t\n";
    }
    void operator()(const spec::MenuItem& item) const {
        // A role makes an R line only when the item has no action of its own. With an action the
        // line is an A line with role -1, though the role still supplies a missing title or
        // accelerator. An enabled, untitled Copy item with no action, image or check state gives
        // R, 0, 1, 67, 1, 1, "Copy", an empty glyph and -1.
        const bool role_line = item.role.has_value() && item.action == 0;
        out += role_line ? "R\t0" : "A\t" + std::to_string(item.action);
        append_field(out, role_line ? std::to_string(static_cast<int>(*item.role)) : "-1");
        const MenuAccelerator accelerator = menu_accelerator(item);
        append_field(out, std::to_string(accelerator.virtual_key));
        append_field(out, std::to_string(accelerator.modifiers));
        append_field(out, item.enabled ? "1" : "0");
        std::string_view title = item.title;
        if (title.empty() && item.role) title = standard_title(*item.role);
        append_field(out, clean_field(title));
        append_field(out, image_glyph(item.image));
        // -1 says that the item has no check state at all, as opposed to 0 for unchecked.
        append_field(out, !item.check_state ? "-1" : *item.check_state ? "1" : "0");
        out += '\n';
    }
};

void write_menu_entry(const spec::MenuEntry& entry, std::string& out) {
    std::visit(MenuEntryWriter{out}, entry.value);
}

constexpr std::array<std::string_view, 6> placement_words{"automatic", "content", "content",
                                                          "primary",   "secondary", "secondary"};

std::string_view display_word(std::uint8_t display) {
    return display == 1 ? "icon" : display == 2 ? "title" : "";
}

// The kind letter and the state field of an item.
std::pair<char, std::string> kind_and_state(const spec::ToolbarItemKind& kind) {
    using K = spec::ToolbarItemKind;
    // The cases follow the order of the variant's alternatives. Reordering them would change the
    // letters and make the std::get calls throw.
    switch (kind.value.index()) {
        case 1: return {'T', std::get<K::ToggleButton>(kind.value).checked ? "1" : "0"};
        case 2: return {'M', "0"};
        case 3: return {'F', "0"};
        case 4: {
            // The shim keeps a 32-bit index: a larger one selects past every segment.
            const std::uint64_t selected = std::get<K::Segmented>(kind.value).selected;
            return {'G', std::to_string(std::min<std::uint64_t>(selected, std::numeric_limits<std::uint32_t>::max()))};
        }
        case 5: return {'L', "0"};
        case 6: return {'-', "0"};
        default: return {'B', "0"};
    }
}

// Writes fifteen fields in a fixed order, then any child lines. A new field or a changed order has
// to be matched by whatever reads the lines.
void write_toolbar_item(const spec::ToolbarItem& item, std::string& out) {
    using K = spec::ToolbarItemKind;
    auto [letter, state] = kind_and_state(item.kind);
    out += letter;
    append_field(out, clean_field(item.id));
    append_field(out, std::to_string(item.action));
    append_field(out, item.enabled ? "1" : "0");
    append_field(out, state);
    append_field(out, image_glyph(item.image));
    append_field(out, image_file(item.image));
    append_field(out, clean_field(item.label));
    // Only an absent tooltip falls back on the label; one that is present but empty stays empty.
    append_field(out, clean_field(item.tooltip ? *item.tooltip : item.label));
    const auto* search = std::get_if<K::SearchField>(&item.kind.value);
    std::string suggestions;
    if (search != nullptr) {
        for (std::size_t i = 0; i < search->suggestions.size(); ++i) {
            if (i != 0) suggestions += '\x1F';
            suggestions += search->suggestions[i];
        }
    }
    append_field(out, search ? clean_field(search->text) : std::string());
    append_field(out, search ? clean_field(search->placeholder) : std::string());
    // Cleaning after joining is fine for the separators, since clean_field leaves \x1F alone.
    append_field(out, clean_field(suggestions));
    append_field(out, vector_field(item.image));
    append_field(out, item.placement < placement_words.size() ? placement_words[item.placement] : "automatic");
    append_field(out, display_word(item.display));
    out += '\n';

    if (const auto* menu = std::get_if<K::MenuButton>(&item.kind.value)) {
        write_menu_lines(menu->entries, out);
        // Written even when the menu has no entries, so the end of the children is always marked.
        out += "X\t\n";
    } else if (const auto* group = std::get_if<K::Segmented>(&item.kind.value)) {
        for (const spec::ToolbarSegment& segment : group->segments) {
            out += 'g';
            append_field(out, image_glyph(segment.image));
            append_field(out, image_file(segment.image));
            append_field(out, clean_field(segment.label));
            out += '\n';
        }
        out += "X\t\n";
    }
}

}  // namespace

std::string clean_field(std::string_view text) {
    std::string cleaned(text);
    for (char& c : cleaned) {
        if (c == '\t' || c == '\n') c = ' ';
    }
    return cleaned;
}

std::string_view standard_title(spec::MenuRole role) {
    const auto index = static_cast<std::size_t>(role);
    return index < role_defaults.size() ? role_defaults[index].title : std::string_view();
}

// The order of the tests matters: "F" alone is the letter key, 70, while "F5" passes the table and
// becomes 116. Unknown names give 0.
std::int32_t virtual_key_of(std::string_view key) {
    if (key.size() == 1) return single_character_key(key.front());
    for (const auto& [name, code] : named_keys) {
        if (key == name) return code;
    }
    if (key.size() > 1 && key.front() == 'F') return function_key(key.substr(1));
    return 0;
}

// A key equivalent replaces the role's default entirely, even if its key is unknown and gives code
// 0. Command counts as Control, so Command+Shift+"z" gives key 90 with modifiers 3. Without a role
// the index is set past the table, which yields the empty accelerator.
MenuAccelerator menu_accelerator(const spec::MenuItem& item) {
    if (!item.key_equivalent) {
        const auto index = item.role ? static_cast<std::size_t>(*item.role) : role_defaults.size();
        return index < role_defaults.size() ? role_defaults[index].accelerator : MenuAccelerator{};
    }
    const spec::KeyEquivalent& key = *item.key_equivalent;
    const std::int32_t mask = (key.control || key.command ? 1 : 0) | (key.shift ? 2 : 0) | (key.alt ? 4 : 0);
    return {virtual_key_of(key.key), mask};
}

// Appends without a closing line; a caller that nests the entries writes its own.
void write_menu_lines(const std::vector<spec::MenuEntry>& entries, std::string& out) {
    for (const spec::MenuEntry& entry : entries) write_menu_entry(entry, out);
}

std::string write_toolbar_lines(const std::vector<spec::ToolbarItem>& items) {
    std::string out;
    for (const spec::ToolbarItem& item : items) write_toolbar_item(item, out);
    return out;
}

}  // namespace yat::winui
