/*
 * Turns settings groups into pieces: the page that shows a group's sections, and the row that
 * leads to that page. A page is built from the group down through its sections to their rows;
 * hidden rows drop out, and a section left without rows drops out with its card. A group with
 * dynamic sections goes through a Switch, whose condition materialises the group and whose builder
 * shows the result. The remaining functions choose which groups to list and collect their symbol
 * paths for the sidebar.
 */
#include "yat/piece_settings/settings_pages.hpp"

#include "yat/piece_settings/page_pieces.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/piece_settings/row_handlers.hpp"
#include "yat/pieces/containers/card.hpp"
#include "yat/pieces/nav/nav_row_pieces.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {

namespace {

using core::BoxedPiece;
using detail::box;
using detail::label_piece;
using detail::stack_piece;

// The sections of a group page, 16 apart, built in a scope of their own that holds
// the group they came from.
struct GroupColumn final : core::Piece {
    State state;
    std::shared_ptr<const SettingsGroup> group;

    // The group is provided to the new scope before the sections are built, so that code running
    // under that scope can look it up. Building inside with_owner ties what the sections create to
    // this scope rather than to the caller's.
    NodeId build(const NodeId& parent) override {
        const ScopeKey scope = reactive::create_child_scope();
        reactive::provide_context(scope, group);
        return reactive::with_owner(scope, [&] {
            return core::build_boxed_piece(group_sections_column(state, *group), parent);
        });
    }
};

BoxedPiece group_page_of(const State& state, std::shared_ptr<const SettingsGroup> group, bool padded) {
    GroupColumn column;
    column.state = state;
    column.group = std::move(group);
    // The column is decorated before it goes into the scroll container, so the padding scrolls
    // along with the content.
    auto padded_column =
        core::decorate(box(std::move(column))).padding_all(padded ? 20.0 : 16.0).push_flex(core::FlexAxis::horizontal);
    return detail::scrolled(core::box_piece(std::move(padded_column)));
}

BoxedPiece group_picture(const SettingsGroup& group) {
    // An image takes precedence: the symbol is looked at only when the group has none.
    if (group.image) return detail::picture(*group.image, 40, 9);
    return std::visit(Overloaded{
                          [](std::monostate) { return pieces::square_placeholder(24); },
                          [](const spec::SymbolIcon& icon) {
                              auto svg = spec::SymbolIcon::to_svg(icon.index);
                              // An index without a drawing gets the same placeholder as a group
                              // without a symbol, so rows keep a leading picture and their titles
                              // stay aligned.
                              if (!svg) return pieces::square_placeholder(24);
                              // The bytes are copied into a shared vector, so the image source
                              // owns its data and does not depend on this callback's locals.
                              auto bytes = std::make_shared<const std::vector<std::uint8_t>>(svg->begin(), svg->end());
                              return detail::picture(core::image_source::SharedBytes{std::move(bytes)}, 24, 0);
                          },
                          [](const std::string& name) {
                              return detail::picture(core::image_source::Text{name}, 24, 0);
                          },
                      },
                      group.symbol);
}

}  // namespace

std::vector<BoxedPiece> section_row_pieces(const State& state, const std::vector<SettingsRow>& rows) {
    std::vector<BoxedPiece> pieces;
    for (const SettingsRow& row : rows) {
        // Skipped rows leave no gap, so the result can be shorter than `rows`, or empty, which
        // section_piece takes as nothing to show.
        if (!evaluate(row.visible)) continue;
        pieces.push_back(render_settings_row(state, row));
    }
    return pieces;
}

std::optional<BoxedPiece> section_piece(const State& state, const SettingsSection& section) {
    std::vector<BoxedPiece> rows = section_row_pieces(state, section.rows);
    // Without this check a section whose rows are all hidden would still show a card with its
    // header and footer.
    if (rows.empty()) return std::nullopt;
    pieces::SectionCard card(std::move(rows));
    card.header_text = section.header;
    card.footer_text = section.footer;
    return box(std::move(card));
}

BoxedPiece group_sections_column(const State& state, const SettingsGroup& group) {
    std::vector<BoxedPiece> items;
    for (const SettingsSection& section : group.sections)
        if (auto piece = section_piece(state, section)) items.push_back(std::move(*piece));
    // The footer comes after the sections and is built even when every section dropped out.
    if (group.footer_builder) items.push_back((*group.footer_builder)());
    return core::box_piece(
        core::decorate(stack_piece(std::move(items), 16, core::StackAxis::vertical, core::StackAlignment::start))
            .element_id(core::keyed_element_id(declared_element_id("prefs_group"), group.id)));
}

GroupPageSource group_page_source(SettingsGroup group) {
    // The counter lives behind a shared pointer because the stored function is const and its
    // captures cannot change. Copies of the source share one count: the first call answers 1, the
    // next 2, whoever makes it.
    auto calls = std::make_shared<std::uint64_t>(0);
    return std::make_shared<const std::function<std::pair<std::shared_ptr<const SettingsGroup>, std::uint64_t>()>>(
        [group = std::move(group), calls] {
            ++*calls;
            return std::pair{std::make_shared<const SettingsGroup>(group.materialize()), *calls};
        });
}

BoxedPiece settings_group_page(const State& state, const SettingsGroup& group, bool padded) {
    // A group without dynamic sections is copied into shared ownership, since the page can outlive
    // the caller's reference.
    if (!group.dynamic_sections) return group_page_of(state, std::make_shared<const SettingsGroup>(group), padded);
    // Every materialisation counts anew, so each run of the condition (a change of
    // what the dynamic sections read) is a new key and rebuilds the page from the
    // snapshot it left in the cell.
    auto source = group_page_source(group);
    // The Switch hands its builder just the key, so the group travels from the condition to the
    // builder through this cell, which both closures own.
    auto snapshot = std::make_shared<std::shared_ptr<const SettingsGroup>>();
    return pieces::Switch<std::uint64_t>::make(
        [source, snapshot]() -> std::optional<std::uint64_t> {
            // The cell is filled before the count is returned, so the builder run for that key
            // finds the matching group. For example, the first run stores a group and returns 1; a
            // later run stores a new one and returns 2, which differs from 1 and causes a rebuild.
            auto [materialized, count] = (*source)();
            *snapshot = std::move(materialized);
            return count;
        },
        [state, snapshot, padded](const std::uint64_t&) { return group_page_of(state, *snapshot, padded); });
}

BoxedPiece group_navigation_row(const State& state, const SettingsGroup& group) {
    BoxedPiece title = label_piece(group.title, 6, false);
    if (group.subtitle) {
        std::vector<BoxedPiece> lines;
        lines.push_back(std::move(title));
        lines.push_back(label_piece(*group.subtitle, 8, true));
        // The plain title was moved into `lines` as the first line; the variable now takes the
        // two-line column, so the code below treats both cases alike.
        title = stack_piece(std::move(lines), 2, core::StackAxis::vertical, core::StackAlignment::start);
    }
    std::vector<BoxedPiece> items;
    items.push_back(group_picture(group));
    items.push_back(std::move(title));
    items.push_back(label_piece(TextSource(std::string("\u203A")), 6, true));
    return core::box_piece(
        core::decorate(stack_piece(std::move(items), 12, core::StackAxis::horizontal, core::StackAlignment::center))
            .push_flex(core::FlexAxis::horizontal)
            .on_tap(group_row_handler(state->page_stack, group.id))
            .element_id(core::keyed_element_id(declared_element_id("prefs_group"), group.id)));
}

// One row per pointer, in the given order; the pointers are dereferenced unchecked and must not be
// null.
std::vector<BoxedPiece> group_navigation_rows(const State& state, const std::vector<const SettingsGroup*>& groups) {
    std::vector<BoxedPiece> rows;
    rows.reserve(groups.size());
    for (const SettingsGroup* group : groups) rows.push_back(group_navigation_row(state, *group));
    return rows;
}

// The pointers lead into `groups`, so they hold only while that vector lives and is not
// reallocated. When `without_own_card` is set, a group with its own card is skipped before its
// availability is asked.
std::vector<const SettingsGroup*> visible_groups(const std::vector<SettingsGroup>& groups, bool without_own_card) {
    std::vector<const SettingsGroup*> shown;
    for (const SettingsGroup& group : groups) {
        if (without_own_card && group.own_card) continue;
        if (group.is_available()) shown.push_back(&group);
    }
    return shown;
}

std::vector<std::string> sidebar_symbol_paths(const std::vector<const SettingsGroup*>& groups) {
    std::vector<std::string> paths;
    paths.reserve(groups.size());
    for (const SettingsGroup* group : groups) {
        const auto* icon = std::get_if<spec::SymbolIcon>(&group->symbol);
        const auto path = icon ? icon->path() : std::nullopt;
        // A group without a symbol icon, or whose icon has no path, still adds an empty string, so
        // entry i belongs to groups[i].
        paths.emplace_back(path ? *path : std::string_view());
    }
    return paths;
}

std::string joined_sidebar_symbols(const std::vector<const SettingsGroup*>& groups) {
    std::string joined;
    const auto paths = sidebar_symbol_paths(groups);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The separator goes between entries, and empty paths keep their place: "a", "", "b" gives
        // two separators in a row, which differs from the result for "a", "b".
        if (i != 0) joined += '\x1F';
        joined += paths[i];
    }
    return joined;
}

}  // namespace yat::piece_settings
