// Toolbar items written by the backend and read by the shim: a seeded round
// trip over generated items, each inserted at its place in a window's bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "toolbar/toolbar_state.hpp"
#include "window/window_records.hpp"
#include "winui_test_support.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/winui/items/item_lines.hpp"

namespace yat::winui {
namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace prim = ::xaml::Microsoft::UI::Xaml::Controls::Primitives;
using K = spec::ToolbarItemKind;
using testing::on_ui_thread;

// Gives UTF-8, the encoding of the model's strings, so that both sides can be compared as they
// are.
std::string text_of(const ::xaml::hstring& text) { return ::xaml::to_string(text.str()); }

// One token per built element: its kind, texts and state.
std::string shown_token(const ::xaml::IInspectable& element) {
    if (auto button = element.try_as<muxc::AppBarButton>()) {
        std::string token = text_of(button.Label()) + (button.IsEnabled() ? "" : "/d");
        // A button with a menu flyout stands for a menu button, or for a segmented group in the
        // overflow; the number is its count of entries.
        if (auto menu = button.Flyout().try_as<muxc::MenuFlyout>())
            return "M:" + token + ":" + std::to_string(menu.Items().Size());
        return "B:" + token;
    }
    if (auto toggle = element.try_as<muxc::AppBarToggleButton>())
        return "T:" + text_of(toggle.Label()) + (toggle.IsEnabled() ? "" : "/d") +
               (toggle.IsChecked().Value() ? ":on" : ":off");
    // A separator may be built as an AppBarSeparator or as a Border, and both give the same token,
    // so the comparison does not depend on which one was used.
    if (element.try_as<muxc::AppBarSeparator>() || element.try_as<muxc::Border>()) return "-";
    if (auto label = element.try_as<muxc::TextBlock>()) return "L:" + text_of(label.Text());
    auto content = element;
    // A search field or group may sit inside an element container. Unwrapping it first gives the
    // same token with or without one.
    if (auto container = element.try_as<muxc::AppBarElementContainer>()) content = container.Content();
    if (auto field = content.try_as<muxc::AutoSuggestBox>())
        return "F:" + text_of(field.Text()) + ":" + text_of(field.PlaceholderText()) + ":" +
               std::to_string(field.ItemsSource().Size());
    if (auto group = content.try_as<muxc::StackPanel>()) {
        std::string token = "G:" + std::to_string(group.Children().Size());
        // Every checked button adds its index, so a group with two buttons checked at once gives a
        // longer token and fails the comparison.
        for (std::uint32_t i = 0; i < group.Children().Size(); ++i)
            if (group.Children().GetAt(i).as<prim::ToggleButton>().IsChecked().Value()) token += ":" + std::to_string(i);
        return token;
    }
    // No expected token is a question mark, so an element of any other type fails the test instead
    // of being skipped.
    return "?";
}

// The tokens due in each of the bar's three parts, from left to right as the items are ordered.
struct Expected {
    std::vector<std::string> content, primary, secondary;
};

// States from the model alone where an item belongs and how it should look there. Calls must come
// in item order, since tokens are only appended. Search fields outside the content go to the
// separate list, which the test adds behind all the primary ones.
void expect_item(const spec::ToolbarItem& item, Expected& out, std::vector<std::string>& search) {
    const std::string label = clean_field(item.label);
    const std::string enabled = item.enabled ? "" : "/d";
    // Placements 1 and 2 go to the content and 4 and 5 to the secondary commands; the rest, here 0
    // and 3, go to the primary ones.
    const bool content = item.placement == 1 || item.placement == 2;
    const bool secondary = item.placement == 4 || item.placement == 5;
    auto& placed = content ? out.content : secondary ? out.secondary : out.primary;
    std::visit(
        [&](const auto& kind) {
            using T = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<T, K::ToggleButton>) {
                placed.push_back("T:" + label + enabled + (kind.checked ? ":on" : ":off"));
            } else if constexpr (std::is_same_v<T, K::MenuButton>) {
                placed.push_back("M:" + label + enabled + ":" + std::to_string(kind.entries.size()));
            } else if constexpr (std::is_same_v<T, K::SearchField>) {
                std::size_t suggestions = 0;
                // Empty suggestions are not counted, because the shim is expected to drop them:
                // "Go" and "" give 1.
                for (const std::string& s : kind.suggestions) suggestions += s.empty() ? 0 : 1;
                const std::string token = "F:" + clean_field(kind.text) + ":" + clean_field(kind.placeholder) + ":" +
                                          std::to_string(suggestions);
                (content ? out.content : search).push_back(token);
            } else if constexpr (std::is_same_v<T, K::Segmented>) {
                // Among the secondary commands a segmented group becomes a menu button with one
                // entry per segment, labelled with the chosen one. With no valid choice the label
                // is empty, so two segments and selected 3 give "M::2".
                if (secondary) {
                    const bool chosen = kind.selected < kind.segments.size();
                    placed.push_back("M:" + (chosen ? clean_field(kind.segments[kind.selected].label) : std::string()) +
                                     enabled + ":" + std::to_string(kind.segments.size()));
                } else {
                    std::string token = "G:" + std::to_string(kind.segments.size());
                    // A selected index past the last segment means that no button is checked, so
                    // no index is added.
                    if (kind.selected < kind.segments.size()) token += ":" + std::to_string(kind.selected);
                    placed.push_back(token);
                }
            } else if constexpr (std::is_same_v<T, K::TextLabel>) {
                // A text label goes to the content whatever its placement says, unlike the other
                // kinds.
                out.content.push_back("L:" + label);
            } else if constexpr (std::is_same_v<T, K::BarSeparator>) {
                placed.push_back("-");
            } else {
                placed.push_back("B:" + label + enabled);
            }
        },
        item.kind.value);
}

// Takes any collection with Size and GetAt, which lets the content panel's children and both
// command lists share it.
std::vector<std::string> tokens(const auto& collection) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < collection.Size(); ++i) out.push_back(shown_token(collection.GetAt(i)));
    return out;
}

TEST(WinuiItemsToolbar, GeneratedItemsWrittenAndReadBackKeepTheirStructure) {
    on_ui_thread([] {
        std::mt19937 random(71);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        static const char* const texts[] = {"Go", "a\tb", "x\ny", "\xC3\x9C", "", "Find\xE2\x80\xA6"};
        auto text = [&] { return std::string(texts[pick(6)]); };
        for (int round = 0; round < 60; ++round) {
            muxc::Canvas root;
            yat::xaml::SecondaryWindow record;
            record.root = root;
            std::vector<spec::ToolbarItem> items(static_cast<std::size_t>(pick(8)));
            Expected expected;
            std::vector<std::string> search;
            for (std::size_t i = 0; i < items.size(); ++i) {
                spec::ToolbarItem& item = items[i];
                item.id = "item" + std::to_string(i);
                item.label = text();
                // Action, display and image do not appear in the tokens. They vary the fields
                // around the compared ones, so a field read from the wrong place would still show.
                item.action = pick(3) == 0 ? 0 : random();
                item.enabled = pick(4) != 0;
                item.placement = static_cast<std::uint8_t>(pick(6));
                item.display = static_cast<std::uint8_t>(pick(3));
                if (pick(2) == 0) item.image = spec::MenuImage::symbol(static_cast<std::uint8_t>(pick(60)));
                // A draw of 0 leaves the item's kind as it was made, which expect_item treats as a
                // plain button.
                switch (pick(7)) {
                    case 1: item.kind.value = K::ToggleButton{pick(2) == 0}; break;
                    case 2: {
                        std::string entries;
                        K::MenuButton menu;
                        for (int e = pick(3); e > 0; --e) menu.entries.push_back({spec::MenuItem{.title = text(), .action = 1}});
                        item.kind.value = std::move(menu);
                        break;
                    }
                    case 3:
                        // One search field per bar, as a window's toolbar has.
                        if (!search.empty()) break;
                        item.kind.value = K::SearchField{text(), text(), {text(), text()}};
                        break;
                    case 4: {
                        K::Segmented group;
                        for (int s = pick(4); s > 0; --s) group.segments.push_back({text(), std::nullopt});
                        // The index runs from 0 to 3 while a group has 0 to 3 segments, so empty
                        // groups and choices past the end both come up.
                        group.selected = static_cast<std::uint64_t>(pick(4));
                        item.kind.value = std::move(group);
                        break;
                    }
                    case 5: item.kind.value = K::TextLabel{}; break;
                    case 6: item.kind.value = K::BarSeparator{}; break;
                    default: break;
                }
                // Expectations are gathered in index order, before the shuffle, because the
                // finished bar must not depend on the order of insertion.
                expect_item(item, expected, search);
            }
            // Inserted out of order, each at its place among those already there.
            std::vector<std::size_t> order(items.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::shuffle(order.begin(), order.end(), random);
            std::vector<std::size_t> inserted;
            for (std::size_t index : order) {
                // The position is the number of smaller indices already inserted. For the order 2,
                // 0, 1 it is 0, 0 and then 1, which leaves 0, 1, 2. The list has to stay sorted
                // for upper_bound to work.
                const auto at = std::ranges::upper_bound(inserted, index) - inserted.begin();
                inserted.insert(inserted.begin() + at, index);
                const std::string line = write_toolbar_lines({items[index]});
                yat_xaml_toolbar_insert(&record, 1, static_cast<std::int32_t>(at), line.c_str());
            }
            // The search field stands behind all other primary commands wherever its item was in
            // the order, so it is added only after every item has been placed.
            expected.primary.insert(expected.primary.end(), search.begin(), search.end());
            auto states = yat::xaml::toolbar_states().find(&record);
            // With no items nothing was inserted, so the record must have no toolbar state, and
            // there is none to forget before the next round.
            if (items.empty()) {
                EXPECT_EQ(states, yat::xaml::toolbar_states().end());
                continue;
            }
            // The iterator is dereferenced right below, so a missing state has to stop the test
            // here.
            ASSERT_NE(states, yat::xaml::toolbar_states().end());
            const yat::xaml::ToolbarState& state = states->second;
            EXPECT_EQ(tokens(state.content_panel.Children()), expected.content) << "round " << round;
            EXPECT_EQ(tokens(state.command_bar.PrimaryCommands()), expected.primary) << "round " << round;
            EXPECT_EQ(tokens(state.command_bar.SecondaryCommands()), expected.secondary) << "round " << round;
            // States are found by the record's address, and the next round's record may get the
            // same one. Without this call it could start with the items of this round.
            yat::xaml::forget_toolbar(&record);
        }
    });
}

}  // namespace
}  // namespace yat::winui
