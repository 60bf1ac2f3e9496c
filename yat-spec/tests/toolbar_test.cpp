#include <gtest/gtest.h>

#include "yat/spec/toolbar.hpp"

namespace {

using namespace yat::spec;
using Kind = ToolbarItemKind;
using U = ToolbarUpdate;

std::vector<ToolbarItem> bar() {
    ToolbarItem button{.id = "b", .label = "Button", .tooltip = "tip", .image = MenuImage::symbol(0)};
    ToolbarItem toggle{.id = "t", .label = "Toggle", .kind = {Kind::ToggleButton{false}}};
    ToolbarItem segments{.id = "s",
                         .label = "Segments",
                         .kind = {Kind::Segmented{{{"a", {}}, {"b", {}}, {"c", {}}}, 0}}};
    ToolbarItem search{.id = "yat::search",
                       .label = "Search",
                       .kind = {Kind::SearchField{"", "Find", {"1", "2", "3", "4", "5"}}}};
    ToolbarItem menu{.id = "m",
                     .label = "More",
                     .kind = {Kind::MenuButton{{MenuEntry{MenuItem{.title = "One", .action = 3}},
                                                MenuEntry{MenuSeparator{}},
                                                MenuEntry{MenuSubmenu{"Sub", {}, StandardMenu::Help}}}}}};
    ToolbarItem twin = button;
    twin.label = "Second with the same id";
    return {button, toggle, segments, search, menu, twin};
}

TEST(ToolbarUpdate, AppliesByIdAndKind) {
    struct Case {
        const char* name;
        U update;
        bool applied;
        std::size_t changed;  // index of the item expected to change
        ToolbarItem after;
    };
    std::vector<ToolbarItem> base = bar();
    auto with = [&](std::size_t i, auto edit) {
        ToolbarItem item = base[i];
        edit(item);
        return item;
    };
    auto search = [](ToolbarItem& i) -> Kind::SearchField& { return std::get<Kind::SearchField>(i.kind.value); };
    const Case cases[] = {
        {"unknown id", {"zz", U::SetEnabled{false}}, false, 0, base[0]},
        {"focus a search field", {"yat::search", U::FocusItem{}}, true, 3, base[3]},
        {"focus a button", {"b", U::FocusItem{}}, false, 0, base[0]},
        {"text", {"yat::search", U::SetText{"milk"}}, true, 3, with(3, [&](ToolbarItem& i) { search(i).text = "milk"; })},
        {"text on a toggle", {"t", U::SetText{"x"}}, false, 1, base[1]},
        {"check a toggle", {"t", U::SetChecked{true}}, true, 1,
         with(1, [](ToolbarItem& i) { std::get<Kind::ToggleButton>(i.kind.value).checked = true; })},
        {"check a button", {"b", U::SetChecked{true}}, false, 0, base[0]},
        {"select the third segment", {"s", U::SetSelected{2}}, true, 2,
         with(2, [](ToolbarItem& i) { std::get<Kind::Segmented>(i.kind.value).selected = 2; })},
        {"select past the segments", {"s", U::SetSelected{3}}, false, 2, base[2]},
        {"disable a menu button", {"m", U::SetEnabled{false}}, true, 4,
         with(4, [](ToolbarItem& i) { i.enabled = false; })},
        {"suggestions replace", {"yat::search", U::SetSuggestions{{"x", "y"}}}, true, 3,
         with(3, [&](ToolbarItem& i) { search(i).suggestions = {"x", "y"}; })},
        {"suggestions emptied", {"yat::search", U::SetSuggestions{}}, true, 3,
         with(3, [&](ToolbarItem& i) { search(i).suggestions.clear(); })},
        {"label without tooltip removes it", {"b", U::SetLabel{"New", std::nullopt}}, true, 0,
         with(0, [](ToolbarItem& i) { i.label = "New", i.tooltip.reset(); })},
        {"placeholder", {"yat::search", U::SetPlaceholder{"Filter"}}, true, 3,
         with(3, [&](ToolbarItem& i) { search(i).placeholder = "Filter"; })},
        {"placeholder on segments", {"s", U::SetPlaceholder{"x"}}, false, 2, base[2]},
    };
    for (const Case& c : cases) {
        std::vector<ToolbarItem> items = bar();
        EXPECT_EQ(apply_toolbar_item_update(c.update, items), c.applied) << c.name;
        std::vector<ToolbarItem> expected = bar();
        expected[c.changed] = c.after;
        EXPECT_EQ(items, expected) << c.name;  // only the first match changed
    }
}

TEST(ToolbarUpdate, EnabledAppliesToEveryKind) {
    for (const char* id : {"b", "t", "s", "yat::search", "m"}) {
        std::vector<ToolbarItem> items = bar();
        EXPECT_TRUE(apply_toolbar_item_update({id, U::SetEnabled{false}}, items)) << id;
    }
    std::vector<ToolbarItem> items = {ToolbarItem{.id = "l", .kind = {Kind::TextLabel{}}},
                                      ToolbarItem{.id = "sep", .kind = {Kind::BarSeparator{}}}};
    EXPECT_TRUE(apply_toolbar_item_update({"sep", U::SetEnabled{false}}, items));
    EXPECT_FALSE(items[1].enabled);
}

}  // namespace
