// What the backend's menu-bar, context-menu and toolbar rows leave in a window
// of the stand-in: the bar the shim built from the lines, the items changed in
// place by id, and nothing at all without a window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "toolbar/toolbar_state.hpp"
#include "window/window_records.hpp"
#include "winui_test_support.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/items/item_lines.hpp"
#include "yat/winui/styles/colors.hpp"

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
namespace driver = ::yat::platform::xaml::testing;
using yat::core::ToolbarChange;
using yat::spec::ToolbarItem;
using yat::spec::ToolbarUpdate;
using yat::winui::backend::WinuiBackend;
using yat::winui::testing::on_ui_thread;
using K = yat::spec::ToolbarItemKind;

// Gives narrow text, so labels and titles compare directly with plain string literals and print
// readably when a check fails.
std::string text_of(const ::xaml::hstring& text) { return ::xaml::to_string(text.str()); }

// A main window record over the driver's window, published as the shim's main
// window for the test's life, and attached to the backend.
struct MainWindowScene {
    // The driver is declared first, so its window exists before the record and the backend that
    // refer to it and is destroyed after them. Members are torn down in reverse order of
    // declaration.
    driver::Driver d{600, 300};
    yat::xaml::MainWindow record;
    muxc::Canvas content;
    WinuiBackend backend;
    MainWindowScene() {
        // The record is filled and its canvas put under the root before the pointer is published,
        // so whoever looks up the main window finds a window, a root and a content element in
        // place.
        record.window = d.window();
        record.root = d.root();
        record.content = content;
        d.root().Children().Append(content);
        yat::xaml::set_main_window_record(&record);
        // Attaches the record under root 1. The rows below that use this scene pass the same 1 to
        // set_toolbar_items and update_toolbar, which is how their changes reach this window.
        backend.attach_main_window(&record, 1);
    }
    // Runs before any member is destroyed, so the record is still whole here. Toolbar state is
    // looked up by the record's address; left behind, it could be found by a later scene whose
    // record lands at the same address. The published pointer is cleared for the same reason: it
    // would dangle.
    ~MainWindowScene() {
        yat::xaml::forget_toolbar(&record);
        yat::xaml::set_main_window_record(nullptr);
    }
    // The record's own address is published and attached, so a copy would hold a record that
    // nobody was told about, and its destructor would unpublish the original's.
    MainWindowScene(const MainWindowScene&) = delete;
    MainWindowScene& operator=(const MainWindowScene&) = delete;

    // Looks the bar up by name on every call instead of keeping it. The result is null when the
    // tree has no such command bar, so a row asserts on it before calling primary_labels, which
    // uses it unchecked.
    muxc::CommandBar bar() const { return d.root().FindName(u"yat_toolbar").try_as<muxc::CommandBar>(); }
    // Lists the primary commands in the order shown. A search box has no label of its own, so its
    // container is reported as "search"; any other command becomes "?" instead of being skipped,
    // so an unexpected one still breaks the comparison.
    std::vector<std::string> primary_labels() const {
        std::vector<std::string> labels;
        auto commands = bar().PrimaryCommands();
        for (std::uint32_t i = 0; i < commands.Size(); ++i) {
            auto command = commands.GetAt(i);
            if (auto b = command.try_as<muxc::AppBarButton>()) labels.push_back(text_of(b.Label()));
            else if (auto t = command.try_as<muxc::AppBarToggleButton>()) labels.push_back(text_of(t.Label()));
            else if (auto c = command.try_as<muxc::AppBarElementContainer>(); c && c.Content().try_as<muxc::AutoSuggestBox>())
                labels.push_back("search");
            else labels.push_back("?");
        }
        return labels;
    }
    // Finds an element by the id the shim was given, which can differ from the id in the item. An
    // element of another type comes back null, so callers assert on the result before using it.
    template <class T>
    T item(const char* id) {
        return yat::xaml::find_toolbar_element(&record, id).try_as<T>();
    }
};

// Builds an item of whatever kind is passed, not just a plain button: the rows use it for toggles,
// search fields and segmented groups too. A row that needs another placement overwrites it on the
// returned item.
ToolbarItem button(std::string id, std::string label, K kind = {}) {
    ToolbarItem item;
    item.id = std::move(id);
    item.label = std::move(label);
    item.kind = std::move(kind);
    item.action = 7;
    item.placement = 3;  // primary
    return item;
}

// The position counts in the bar as it stands when this change is applied, after the earlier
// changes of the same batch, not in the bar as it was before the batch.
ToolbarChange insert(ToolbarItem item, std::uint32_t position) {
    return {ToolbarChange::InsertItem{std::move(item), position}};
}

// Matches the start of a line, so the prefix decides how wide the check is: "yat_xaml_toolbar_"
// covers a whole family of entries, while a prefix ending in "(" pins a single one.
bool traced(const std::vector<std::string>& trace, std::string_view prefix) {
    for (const std::string& line : trace)
        if (line.starts_with(prefix)) return true;
    return false;
}

// The update and the menu call return nothing, so the call trace is the evidence that they sent
// nothing. It is read after on_ui_thread has returned.
TEST(WinuiSystemItems, WithoutAWindowNothingIsSentAndTheToolbarAnswersFalse) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        WinuiBackend backend;
        EXPECT_FALSE(backend.set_toolbar_items(1, {insert(button("go", "Go"), 0)}));
        backend.update_toolbar(1, {"go", ToolbarUpdate::SetEnabled{false}});
        backend.set_menu_bar({{yat::spec::MenuSubmenu{"Tasks", {}, std::nullopt}}});
    });
    EXPECT_FALSE(traced(trace, "yat_xaml_toolbar_"));
    EXPECT_FALSE(traced(trace, "yat_xaml_set_app_menu("));
}

TEST(WinuiSystemItems, ToolbarChangesReachTheMainWindowsBarInOrderWithOneLayout) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        MainWindowScene scene;
        // Positions apply one after another: New goes to 0, the search field to 1, then Sync also
        // to 1, which pushes the search field to 2. The bar therefore reads New, Sync, search.
        ASSERT_TRUE(scene.backend.set_toolbar_items(
            1, {insert(button("new", "New"), 0), insert(button("find", "", K{K::SearchField{"", "Find", {}}}), 1),
                insert(button("sync", "Sync", K{K::ToggleButton{false}}), 1)}));
        scene.d.frame();
        ASSERT_TRUE(scene.bar());
        EXPECT_EQ(scene.primary_labels(), (std::vector<std::string>{"New", "Sync", "search"}));

        // A removal by id and an insertion in one batch.
        ASSERT_TRUE(scene.backend.set_toolbar_items(1, {{ToolbarChange::RemoveItem{"new"}}, insert(button("a\tb", "Tab"), 0)}));
        // Taking out "new" leaves Sync and search, and the insertion at 0 puts Tab before them. No
        // frame runs between the call and this read, so the commands must already be changed when
        // set_toolbar_items returns.
        EXPECT_EQ(scene.primary_labels(), (std::vector<std::string>{"Tab", "Sync", "search"}));
        // An empty batch still lays the bar out once.
        ASSERT_TRUE(scene.backend.set_toolbar_items(1, {}));
    });
    std::vector<std::string> inserts, layouts;
    for (const std::string& line : trace) {
        if (line.starts_with("yat_xaml_toolbar_insert(")) inserts.push_back(line);
        if (line.starts_with("yat_xaml_toolbar_update_visibility(")) layouts.push_back(line);
    }
    // Three insertions come from the first batch and one from the second; the removal and the
    // empty batch add none. The size is asserted before the loop, which would otherwise pass on an
    // empty list.
    ASSERT_EQ(inserts.size(), 4u);
    for (const std::string& line : inserts) EXPECT_NE(line.find(", 0, "), std::string::npos) << "the main window: " << line;
    EXPECT_EQ(layouts.size(), 3u) << "one layout per batch";
}

TEST(WinuiSystemItems, UpdatesChangeTheShownItemInPlaceByItsWrittenId) {
    on_ui_thread([] {
        MainWindowScene scene;
        K segmented{K::Segmented{{{"Day", std::nullopt}, {"Week", std::nullopt}}, 0}};
        ToolbarItem view = button("view", "View", segmented);
        // This placement gives the segments a group of their own in the toolbar state, which is
        // where the end of this row looks for their buttons under "view".
        view.placement = 1;  // content: an inline group
        ASSERT_TRUE(scene.backend.set_toolbar_items(
            1, {insert(button("go\tnow", "Go"), 0), insert(button("pin", "Pin", K{K::ToggleButton{false}}), 1),
                insert(button("find", "", K{K::SearchField{"", "Find", {}}}), 2), insert(view, 3)}));
        // The id holding a tab reaches the shim with a space in its place, so the element is found
        // as "go now". Updates still name it by the original "go\tnow", and the backend has to
        // make the same replacement for them.
        auto go = scene.item<muxc::AppBarButton>("go now");
        auto pin = scene.item<muxc::AppBarToggleButton>("pin");
        auto find = scene.item<muxc::AutoSuggestBox>("find");
        // The elements are fetched before any update is sent and read again afterwards. An update
        // that replaced an element instead of changing it would leave these old objects untouched
        // and fail the checks below.
        ASSERT_TRUE(go && pin && find);

        // Narrowed to a signed 32-bit index without clamping, this value would turn into -1
        // instead of a large index.
        const std::uint64_t too_far = std::numeric_limits<std::uint64_t>::max();
        // The order matters for "view": index 1 is chosen first, then the index past the end, so
        // the last choice must survive the second update. The unknown id comes last and must pass
        // without an error or a change to the other items.
        const ToolbarUpdate updates[] = {
            {"go\tnow", ToolbarUpdate::SetEnabled{false}},
            {"go\tnow", ToolbarUpdate::SetLabel{"Los", std::string("Gehen")}},
            {"pin", ToolbarUpdate::SetChecked{true}},
            {"find", ToolbarUpdate::SetText{"milk"}},
            {"find", ToolbarUpdate::SetPlaceholder{"Suchen"}},
            {"find", ToolbarUpdate::SetSuggestions{{"milk", "mint"}}},
            {"view", ToolbarUpdate::SetSelected{1}},
            {"view", ToolbarUpdate::SetSelected{too_far}},
            {"missing", ToolbarUpdate::SetEnabled{false}},
        };
        for (const ToolbarUpdate& update : updates) scene.backend.update_toolbar(1, update);

        EXPECT_FALSE(go.IsEnabled());
        EXPECT_EQ(text_of(go.Label()), "Los");
        // A tooltip is attached through ToolTipService, not held as a property of the button, and
        // comes back boxed, so it has to be unboxed to a string before it can be compared.
        EXPECT_EQ(text_of(::xaml::unbox_value<::xaml::hstring>(muxc::ToolTipService::GetToolTip(go))), "Gehen");
        EXPECT_TRUE(pin.IsChecked().Value());
        EXPECT_EQ(text_of(find.Text()), "milk");
        EXPECT_EQ(text_of(find.PlaceholderText()), "Suchen");
        EXPECT_EQ(find.ItemsSource().Size(), 2u);
        // An index past every segment (clamped for the shim) leaves the last choice shown.
        const auto& group = yat::xaml::toolbar_states().at(&scene.record).groups.at("view");
        // The two buttons are indexed next, so a wrong count has to stop the row here. Day at 0
        // was selected at first; Week at 1 is what both the valid and the clamped update choose.
        ASSERT_EQ(group->buttons.size(), 2u);
        EXPECT_FALSE(group->buttons[0].IsChecked().Value());
        EXPECT_TRUE(group->buttons[1].IsChecked().Value());
    });
}

// The expected titles come from compose_menu_bar itself, so the row follows the standard menus
// without listing them. The separate checks for "Tasks" and for more than one menu keep it from
// passing when both sides lack the same thing.
TEST(WinuiSystemItems, TheMenuBarIsComposedWrittenAndShownAndAContextMenuIsSet) {
    on_ui_thread([] {
        MainWindowScene scene;
        const std::vector<yat::spec::MenuEntry> entries{
            {yat::spec::MenuSubmenu{"Tasks", {{yat::spec::MenuItem{.title = "Complete", .action = 9}}}, std::nullopt}}};
        scene.backend.set_menu_bar(entries);
        auto bar = scene.record.menu_bar.try_as<muxc::MenuBar>();
        ASSERT_TRUE(bar);
        std::vector<std::string> shown;
        for (std::uint32_t i = 0; i < bar.Items().Size(); ++i) shown.push_back(text_of(bar.Items().GetAt(i).Title()));
        std::vector<std::string> expected;
        // The std::get below throws if a composed top-level entry is anything but a submenu, so
        // this loop also requires that the bar is made of submenus.
        for (const auto& entry : yat::core::compose_menu_bar(yat::core::MenuBarStyle::Style3, entries))
            expected.push_back(std::get<yat::spec::MenuSubmenu>(entry.value).title);
        EXPECT_EQ(shown, expected);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Tasks"), shown.end());
        EXPECT_GT(shown.size(), 1u) << "the standard menus join the application's";

        // The container's pointer, cast to an integer, serves as the node id the context menu is
        // set on. The row created the container, so it also destroys it once the flyout has been
        // read.
        void* holder = yat_xaml_container_new();
        scene.backend.set_context_menu(reinterpret_cast<std::uint64_t>(holder), 3,
                                       {{yat::spec::MenuItem{.title = "Move to Trash", .action = 4}}});
        auto flyout = yat::xaml::testing::element_of(holder).ContextFlyout().try_as<muxc::MenuFlyout>();
        ASSERT_TRUE(flyout);
        ASSERT_EQ(flyout.Items().Size(), 1u);
        EXPECT_EQ(text_of(flyout.Items().GetAt(0).as<muxc::MenuFlyoutItem>().Text()), "Move to Trash");
        yat_xaml_destroy(holder);

        EXPECT_FALSE(scene.backend.bind_sidebar_toggle(1)) << "no sidebar in this window";
    });
}

// Each item as the shim takes it: its id in decimal, the tooltip (else the
// title), a symbol's glyph or a named image's file, its menu lines, the flag
// and value unchanged; then the ids to keep, so a shorter list removes the rest.
TEST(WinuiSystemItems, StatusItemsGoOneByOneThenTheIdsToKeep) {
    on_ui_thread([] {
        // The three hooks below append to this local by reference, in call order, so one list
        // shows how the different entries interleave.
        std::vector<std::string> sent;
        namespace scripted = yat::xaml::testing::scripted;
        scripted::yat_xaml_status_item_set = [&](const char* id, const char* tooltip, const char* glyph,
                                                 const char* image, int32_t flag, uint64_t value, const char* menu) {
            sent.push_back(std::string(id) + "|" + tooltip + "|" + glyph + "|" + image + "|" + std::to_string(flag) +
                           "|" + std::to_string(value) + "|" + menu);
        };
        scripted::yat_xaml_status_items_retain = [&](const char* ids) { sent.push_back(std::string("keep ") + ids); };
        scripted::yat_xaml_status_host_prepare = [&](int32_t flag) { sent.push_back("host " + std::to_string(flag)); };
        WinuiBackend backend;
        yat::core::StatusItem sync;
        sync.id = 12;
        sync.title = "Sync";
        sync.image = yat::spec::MenuImage::symbol(0);
        sync.menu = {{yat::spec::MenuItem{.title = "Open", .action = 7}}};
        sync.flag = 1;
        sync.value = 0;
        yat::core::StatusItem plain;
        plain.id = 3;
        plain.title = "Plain";
        plain.tooltip = "Tip";
        // No file can be found for this name, so the image field is expected to be empty while the
        // item itself is still sent.
        plain.image = yat::spec::MenuImage::named("no-such-image-anywhere");
        plain.value = 99;
        backend.prepare_status_host(true);
        // Sends one set call per item and then both ids, each followed by a newline. The empty
        // list after it sends just an empty keep list, which leaves no item standing.
        backend.set_status_items({sync, plain});
        backend.set_status_items({});
        // The hooks are global and hold references to this lambda's locals, so they are cleared
        // before those locals go out of scope.
        scripted::yat_xaml_status_item_set = nullptr;
        scripted::yat_xaml_status_items_retain = nullptr;
        scripted::yat_xaml_status_host_prepare = nullptr;

        // The menu text and the glyph are produced by the backend's own helpers, so their exact
        // form is not repeated here. The glyph is asserted non-empty, since an empty one would
        // make a lost symbol look correct.
        std::string open_line;
        yat::winui::write_menu_lines(sync.menu, open_line);
        const std::string glyph(yat::winui::symbol_glyph(0));
        ASSERT_FALSE(glyph.empty());
        EXPECT_EQ(sent, (std::vector<std::string>{"host 1", "12|Sync|" + glyph + "||1|0|" + open_line,
                                                  "3|Tip|||0|99|", "keep 12\n3\n", "keep "}));
    });
}

// Measured through the shim's layout: the ink box first, then the layout box,
// baseline and cap height; nothing without a usable size.
TEST(WinuiSystemItems, MeasureTextAnswersTheShimsBoxesInTheCoresOrder) {
    on_ui_thread([] {
        WinuiBackend backend;
        yat::core::FontDescription font;
        font.size = 20;
        const auto hello = backend.measure_text("Hello", 0, font);
        ASSERT_TRUE(hello);
        std::array<double, 8> out{};
        // Asks the shim directly with what the backend should pass for this font: size 20, weight
        // 400, no style and no family. A result of 0 means the eight numbers were written.
        ASSERT_EQ(yat_xaml_measure_text("Hello", 20, 400, 0, nullptr, out.data()), 0);
        // The shim puts the layout size at 0 and 1, the baseline at 2, the cap height at 3 and the
        // ink box at 4 to 7, so the values are reordered here.
        EXPECT_EQ(*hello, (yat::core::TextMetrics{{out[4], out[5]}, {out[6], out[7]}, {out[0], out[1]}, out[2], out[3]}));
        EXPECT_GT(hello->layout_size.width, 0);
        EXPECT_GT(hello->baseline, 0);
        EXPECT_GT(hello->cap_height, 0);
        EXPECT_LT(hello->cap_height, hello->baseline);

        // Two lines: the first line's baseline, twice the height.
        const auto two = backend.measure_text("Hello\nHello", 0, font);
        ASSERT_TRUE(two);
        EXPECT_EQ(two->baseline, hello->baseline);
        // The bound lies between one and two line heights, so the text must have broken into two
        // lines without the height having to be exactly double.
        EXPECT_GT(two->layout_size.height, 1.5 * hello->layout_size.height);

        // Weight 0 is the regular weight; a named family measures in that family.
        yat::core::FontDescription regular = font;
        regular.weight = 0;
        EXPECT_EQ(backend.measure_text("Hello", 0, regular), hello);
        yat::core::FontDescription italic = font;
        italic.style = 1;
        italic.family = "DejaVu Serif";
        EXPECT_NE(backend.measure_text("Hello", 0, italic), hello);

        // Zero and the negative size would be caught by a simple test for a positive number's
        // opposite, but infinity is greater than zero and NaN fails every ordered comparison, so
        // both need a check for finiteness.
        for (double size : {0.0, -3.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
            yat::core::FontDescription unusable = font;
            unusable.size = size;
            EXPECT_EQ(backend.measure_text("Hello", 0, unusable), std::nullopt) << size;
        }
    });
}

// The bar goes to the main window and to every secondary window that is no
// sheet, and is replayed into windows opened later. The windows' entries are
// scripted here, so no shim body sees the stand-in records below.
TEST(WinuiSystemItems, TheMenuBarReachesEveryWindowButSheetsAndEachRootFindsItsToolbar) {
    on_ui_thread([] {
        namespace scripted = yat::xaml::testing::scripted;
        // Windows are told apart by address: subtracting the start of this array from a window
        // pointer gives the number that appears in the recorded text.
        static int records[4] = {};
        int next = 0;
        std::vector<std::string> menus;
        scripted::yat_xaml_window_new2 = [&](const char*, int32_t, int32_t, uint64_t, int32_t, const YatXamlChrome*) {
            return static_cast<void*>(&records[next++]);
        };
        // Answers the window pointer itself as its content, so a window's root has the same value
        // as its record. That is why the address of records[1] can be passed as a root further
        // down.
        scripted::yat_xaml_window2_content = [](void* window) { return window; };
        scripted::yat_xaml_set_app_menu = [&](void*, const char*) { menus.push_back("main"); };
        // Marks a window that was handed blank menu text, so a replay that lost the stored bar
        // would show up as " empty" in the comparison.
        scripted::yat_xaml_window_set_menu = [&](void* window, const char* text) {
            menus.push_back("window " + std::to_string(static_cast<int*>(window) - records) + (*text ? "" : " empty"));
        };
        WinuiBackend backend;
        yat::core::WindowOptions options;
        options.title = "Second";
        backend.open_window(options, yat::core::NodeId{}, true);   // a sheet: 0
        backend.open_window(options, yat::core::NodeId{}, false);  // 1
        // Window 1 is already open here, yet it gets nothing either: without a main window the bar
        // is not sent anywhere.
        backend.set_menu_bar({{yat::spec::MenuSubmenu{"Tasks", {}, std::nullopt}}});
        EXPECT_TRUE(menus.empty()) << "no main window: nothing";
        backend.attach_main_window(&records[3], 9);
        backend.set_menu_bar({{yat::spec::MenuSubmenu{"Tasks", {}, std::nullopt}}});
        backend.open_window(options, yat::core::NodeId{}, false);  // 2: the stored bar
        backend.open_window(options, yat::core::NodeId{}, true);   // a sheet again: nothing
        // The second set_menu_bar gives "main" and then "window 1", passing over sheet 0. Window 2
        // receives its bar while it is being opened, and the sheet opened last adds no line.
        EXPECT_EQ(menus, (std::vector<std::string>{"main", "window 1", "window 2"}));

        // A secondary window's root lays out its own bar; any other root the main window's.
        std::vector<std::string> layouts;
        scripted::yat_xaml_toolbar_update_visibility = [&](void* window, int32_t secondary) {
            layouts.push_back(std::to_string(static_cast<int*>(window) - records) + "/" + std::to_string(secondary));
        };
        EXPECT_TRUE(backend.set_toolbar_items(reinterpret_cast<std::uint64_t>(&records[1]), {}));
        // No window has root 77, and the main window was attached under 9, so this falls back to
        // the main window: record 3 with the secondary flag at 0, against 1 for the secondary
        // window.
        EXPECT_TRUE(backend.set_toolbar_items(77, {}));
        EXPECT_EQ(layouts, (std::vector<std::string>{"1/1", "3/0"}));
        scripted::yat_xaml_toolbar_update_visibility = nullptr;
        scripted::yat_xaml_window_new2 = nullptr;
        scripted::yat_xaml_window2_content = nullptr;
        scripted::yat_xaml_set_app_menu = nullptr;
        scripted::yat_xaml_window_set_menu = nullptr;
    });
}

}  // namespace
