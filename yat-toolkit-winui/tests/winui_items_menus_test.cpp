// Menus written by the backend and read by the shim: a seeded round trip over
// generated menus, and context requests handed over for in-window menus.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "winui_test_support.hpp"
#include "yat/core/tree/piece_menu_hand_over.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/imagery.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/winui/items/context_requests.hpp"
#include "yat/winui/items/item_lines.hpp"
#include "yat/winui/styles/colors.hpp"

namespace yat::winui {
namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace driver = ::yat::platform::xaml::testing;
using testing::on_ui_thread;
using spec::MenuEntry;

// A menu as the shim shows it, or as the model says it should: one token per item.
std::string shown_outline(const muxc::MenuFlyoutItemBaseCollection& items) {
    // Every item gives one bracketed token and a submenu nests its children inside its own, so
    // order and depth are compared in one string. A separator is "(-)" and a plain enabled item
    // titled Go is "(item:Go/)". The format has to match expected_outline character for character,
    // so change both together.
    std::string out;
    for (std::uint32_t i = 0; i < items.Size(); ++i) {
        auto item = items.GetAt(i);
        out += '(';
        if (auto sub = item.try_as<muxc::MenuFlyoutSubItem>()) {
            out += "S:" + ::xaml::to_string(sub.Text().str()) + shown_outline(sub.Items());
        } else if (auto plain = item.try_as<muxc::MenuFlyoutItem>()) {
            // A toggle item is also a MenuFlyoutItem, so it is told apart inside this branch. Only
            // a toggle item gives "on:" or "off:".
            auto toggle = item.try_as<muxc::ToggleMenuFlyoutItem>();
            out += toggle ? (toggle.IsChecked() ? "on:" : "off:") : "item:";
            out += ::xaml::to_string(plain.Text().str());
            out += plain.IsEnabled() ? "" : "/disabled";
            // The glyph is written as the decimal value of its first character, so E710 appears as
            // 59152. expected_outline reaches the same number by parsing the hexadecimal text.
            if (auto icon = plain.Icon().try_as<muxc::FontIcon>()) out += "/glyph" + std::to_string(icon.Glyph().str()[0]);
            if (plain.KeyboardAccelerators().Size() == 1) {
                auto k = plain.KeyboardAccelerators().GetAt(0);
                out += "/key" + std::to_string(static_cast<int>(k.Key())) + "+" +
                       std::to_string(static_cast<int>(k.Modifiers()));
            }
            // The slash is written even when the override text is empty, so it closes the token of
            // each plain or toggle item.
            out += "/" + ::xaml::to_string(plain.KeyboardAcceleratorTextOverride().str());
        } else {
            out += "-";
        }
        out += ')';
    }
    return out;
}

std::string expected_outline(const std::vector<MenuEntry>& entries) {
    std::string out;
    for (const MenuEntry& entry : entries) {
        out += '(';
        if (const auto* sub = std::get_if<spec::MenuSubmenu>(&entry.value)) {
            // Titles pass through clean_field because tabs and line feeds separate fields and
            // items in the written text, so "a\tb" can only come back as "a b".
            out += "S:" + clean_field(sub->title) + expected_outline(sub->children);
        } else if (const auto* item = std::get_if<spec::MenuItem>(&entry.value)) {
            // A missing check state differs from a false one: missing makes an ordinary item,
            // false makes a toggle that is off.
            out += !item->check_state ? "item:" : *item->check_state ? "on:" : "off:";
            // The role's standard title only fills in for an empty one; an item that has both
            // keeps its own title.
            std::string title = item->title.empty() && item->role ? std::string(standard_title(*item->role)) : item->title;
            out += clean_field(title);
            out += item->enabled ? "" : "/disabled";
            if (item->image)
                if (const auto* index = std::get_if<std::uint8_t>(&item->image->value); index && !symbol_glyph(*index).empty())
                    out += "/glyph" + std::to_string(std::stoul(std::string(symbol_glyph(*index)), nullptr, 16));
            const MenuAccelerator keys = menu_accelerator(*item);
            // Keys 0xBB to 0xBF are expected as shortcut text only, without an accelerator, so
            // they skip the key token below and are spelled out after the slash.
            const bool punctuation = keys.virtual_key >= 0xBB && keys.virtual_key <= 0xBF;
            if (keys.virtual_key != 0 && !punctuation) {
                // The platform's modifier bits: Control 1, Menu (Alt) 2, Shift 4.
                const int platform = (keys.modifiers & 1) | (keys.modifiers & 4 ? 2 : 0) | (keys.modifiers & 2 ? 4 : 0);
                out += "/key" + std::to_string(keys.virtual_key) + "+" + std::to_string(platform);
            }
            out += "/";
            if (punctuation) {
                // The order Ctrl, Shift, Alt is part of the expected text: modifiers 7 with key
                // 0xBF read "Ctrl+Shift+Alt+/".
                if (keys.modifiers & 1) out += "Ctrl+";
                if (keys.modifiers & 2) out += "Shift+";
                if (keys.modifiers & 4) out += "Alt+";
                // The string is indexed by distance from 0xBB, so its characters must stay in key
                // code order; 0xBD - 0xBB = 2 picks the minus.
                out += "=,-./"[keys.virtual_key - 0xBB];
            }
        } else {
            out += "-";
        }
        out += ')';
    }
    return out;
}

// Builds random menus from a seeded engine. The order of draws is part of the result: adding or
// moving a pick changes every menu after it. The same seed repeats a failing round only with the
// same standard library, since the standard leaves the distribution's algorithm open.
struct MenuGenerator {
    std::mt19937 random;
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    std::string text() {
        // The pieces include the tab and line feed that the line format uses as separators, an
        // empty title, a lone space and text outside ASCII.
        static const char* const pieces[] = {"File", "a\tb", "x\ny", "Ü", "", " ", "Check for Updates\u2026", "1"};
        return pieces[pick(8)];
    }
    std::vector<MenuEntry> entries(int depth) {
        // A list holds 0 to 4 entries, so empty menus and empty submenus come up too.
        std::vector<MenuEntry> out(static_cast<std::size_t>(pick(5)));
        for (MenuEntry& entry : out) {
            // Kind 5, the submenu, can be drawn only while depth is above 0. That ends the
            // recursion: entries(3) nests submenus at most three deep.
            const int kind = pick(depth > 0 ? 6 : 5);
            if (kind == 0) {
                entry.value = spec::MenuSeparator{};
            } else if (kind == 5) {
                entry.value = spec::MenuSubmenu{text(), entries(depth - 1), std::nullopt, pick(2) == 0};
            } else {
                spec::MenuItem item;
                item.title = text();
                item.action = pick(3) == 0 ? 0 : random();
                item.enabled = pick(4) != 0;
                if (pick(3) == 0) item.check_state = pick(2) == 0;
                if (pick(3) == 0) item.role = static_cast<spec::MenuRole>(pick(15));
                if (pick(3) == 0) item.image = spec::MenuImage::symbol(static_cast<std::uint8_t>(pick(70)));
                // The keys mix letters in both cases, a digit, punctuation, named keys and F13,
                // for which virtual_key_of gives 0.
                static const char* const keys[] = {"n", "Q", "7", ",", "/", "=", "F5", "Esc", "Up", "F13"};
                if (pick(2) == 0)
                    item.key_equivalent = spec::KeyEquivalent{keys[pick(10)], pick(2) == 0, pick(2) == 0, pick(2) == 0,
                                                              pick(2) == 0};
                entry.value = std::move(item);
            }
        }
        return out;
    }
};

TEST(WinuiItemsMenus, GeneratedMenusWrittenAndReadBackKeepTheirStructure) {
    on_ui_thread([] {
        void* element = yat_xaml_container_new();
        auto target = xaml::testing::element_of(element);
        MenuGenerator generate{std::mt19937(71)};
        // The same element takes all 300 menus in turn, so anything left over from the round
        // before would show up as a mismatch.
        for (int round = 0; round < 300; ++round) {
            const std::vector<MenuEntry> menu = generate.entries(3);
            std::string text;
            write_menu_lines(menu, text);
            yat_xaml_set_context_menu(element, text.c_str());
            auto flyout = target.ContextFlyout().try_as<muxc::MenuFlyout>();
            // An element without a menu flyout counts as an empty outline, which is also what
            // expected_outline gives for a menu with no entries.
            const std::string shown = flyout ? shown_outline(flyout.Items()) : std::string();
            ASSERT_EQ(shown, expected_outline(menu)) << "round " << round << "\n" << text;
        }
        yat_xaml_destroy(element);
    });
}

TEST(WinuiItemsMenus, ARightClickOnAHandedOverElementAsksItsPieceForTheMenuAtThePoint) {
    on_ui_thread([] {
        testing::EventLog log;
        log.install();
        driver::Driver d{400, 300};
        void* row = yat_xaml_container_new();
        void* native = yat_xaml_container_new();
        auto row_element = xaml::testing::element_of(row).as<mux::FrameworkElement>();
        auto native_element = xaml::testing::element_of(native).as<mux::FrameworkElement>();
        // The two elements stand at tops 40 and 120 and are 40 high, so they do not overlap and
        // each right click reaches just one of them.
        for (auto [element, top] : {std::pair{row_element, 40.0}, std::pair{native_element, 120.0}}) {
            element.Width(200);
            element.Height(40);
            muxc::Canvas::SetLeft(element, 10);
            muxc::Canvas::SetTop(element, top);
            d.root().Children().Append(element);
        }
        d.frame();
        const NodeId node{3, 9};
        hand_over_piece_menu(testing::handle_of(row), node);
        // The second element gets a different node, so an event from the wrong one would show in
        // the logged bits.
        hand_over_piece_menu(testing::handle_of(native), NodeId{5, 9});
        // This element is handed over and then also given a native menu. The native menu takes
        // precedence, so its right click must add no event.
        yat_xaml_set_context_menu(native, "A\t1\t-1\t0\t0\t1\tNative\t\t-1\n");
        d.frame();

        d.right_click(row_element);
        d.right_click(native_element);
        d.frame();
        ASSERT_EQ(log.events.size(), 1u) << "a native context menu keeps its own way";
        EXPECT_EQ(log.events[0].first, node.bits());
        // The text carries the click point twice. The middle of a 200 x 40 element is (100, 20) in
        // its own coordinates; with its place at (10, 40) that is (110, 60) in the window.
        EXPECT_EQ(log.events[0].second, core::NativeEvent(core::ev::Custom{"100,20,110,60", "yat:context-menu", 0.0}));
        // Escape dismisses the native menu opened by the second right click before its element is
        // destroyed.
        d.press(VK_ESCAPE);
        yat_xaml_destroy(row);
        yat_xaml_destroy(native);
        // The log is local to this lambda, so the sink is emptied before the log goes out of
        // scope.
        install_event_sink({});
    });
}

}  // namespace
}  // namespace yat::winui
