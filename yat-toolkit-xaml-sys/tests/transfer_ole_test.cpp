// Drops from other applications through the main window's OLE drop target.
#include "transfer/host_drop.hpp"
#include "transfer_support.hpp"
#include "window/window_records.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/win32/ole.hpp"
#include "yat/platform/win32/windows.hpp"

namespace transfer_tests {
namespace {

namespace win32 = ::yat::platform::win32;
using Blocks = std::vector<std::pair<UINT, Bytes>>;

// The driver's window as the main window, with the OLE drop target registered
// by the first drop target made in the body.
template <class F>
void with_main_window(F&& body) {
    with_driver([&](Driver& d) {
        calls = Callbacks{};
        // The record is a local registered by address, so it must be unregistered before this
        // lambda returns, or the global pointer would dangle.
        yat::xaml::MainWindow window;
        window.window = d.window();
        window.island_window = d.island_window();
        window.root = d.root();
        yat::xaml::set_main_window_record(&window);
        body(d);
        // The drop target registration belongs to this window. It is forgotten while the window
        // record is still set, so that the next run can register afresh for its own window.
        yat_transfer::testing::forget_host_drop();
        yat::xaml::set_main_window_record(nullptr);
        calls = Callbacks{};
    });
}

// Test paths are in client pixels of the island window, while OLE reports drag positions in screen
// coordinates.
POINT on_screen(Driver& d, LONG x, LONG y) {
    POINT p{x, y};
    ClientToScreen(d.island_window(), &p);
    return p;
}

DWORD drag_blocks(Driver& d, Blocks blocks, const std::vector<POINT>& island_path) {
    std::vector<POINT> path;
    for (POINT p : island_path) path.push_back(on_screen(d, p.x, p.y));
    IDataObject* data = win32::make_data_object(std::move(blocks));
    const DWORD effect = win32::simulate_drag(data, path);
    // Gives up the reference held here once the drag is over. The callers check the callbacks
    // without pumping, so the drop has to finish inside simulate_drag.
    data->Release();
    return effect;
}

// Registering a name again returns the same id, so the data object and the code reading it agree
// on a format by name alone.
UINT named(const char16_t* name) { return RegisterClipboardFormatW(name); }

TEST(TransferOle, AnotherApplicationsDropIsBuiltFromItsFormats) {
    std::vector<std::u16string> forty_files;
    std::string thirty_two_lines;
    // Letters repeat after 26 files, so files 26 to 31 are named a to f again. The 32 expected
    // lines include these repeats, which shows that equal paths are not merged.
    for (int i = 0; i < 40; ++i) {
        forty_files.push_back(u"C:\\f" + std::u16string(1, char16_t(u'a' + i % 26)) + u".txt");
        if (i < 32) thirty_two_lines += "file:///C:/f" + std::string(1, char('a' + i % 26)) + ".txt\r\n";
    }
    Blocks thirty_three;
    std::vector<std::string> thirty_two;
    std::string thirty_three_types;
    for (int i = 0; i < 33; ++i) {
        const std::string name = "text/x-ole-" + std::to_string(i);
        thirty_three.emplace_back(named(std::u16string(name.begin(), name.end()).c_str()), text_bytes("v"));
        // The delivered list stops at 32 while the type list keeps all 33 names: accept is told
        // about every format, but only the first 32 are read.
        if (i < 32) thirty_two.push_back(name + "=v");
        thirty_three_types += name + "\n";
    }
    const std::string long_name = "application/" + std::string(288, 'x');  // 300 units: read as its first 254
    const std::string cut_name = long_name.substr(0, 254);
    const Bytes instance_package = package_of({{"application/x-card", text_bytes("7")}});
    struct Case {
        const char* what;
        Blocks blocks;
        std::string types;
        std::vector<std::string> delivered;  // empty: no drop
    };
    // In the second case the type list names text/plain twice, once for the Unicode text and once
    // for the registered format, yet only the Unicode text is delivered. NoSlash is missing from
    // the types altogether, unlike on the XAML path.
    const Case cases[] = {
        {"plain text", {{CF_UNICODETEXT, win32::unicode_text_block(u"hi")}}, "text/plain\n", {"text/plain=hi"}},
        {"text and a registered text/plain: one representation",
         {{CF_UNICODETEXT, win32::unicode_text_block(u"hi")}, {named(u"text/plain"), text_bytes("other")},
          {named(u"application/x-a"), text_bytes("a")}, {named(u"NoSlash"), text_bytes("n")}},
         "text/plain\ntext/plain\napplication/x-a\n",
         {"text/plain=hi", "application/x-a=a"}},
        {"40 files: the first 32", {{CF_HDROP, win32::file_drop_block(forty_files)}}, "text/uri-list\n",
         {"text/uri-list=" + thirty_two_lines}},
        {"33 MIME formats: the first 32", thirty_three, thirty_three_types, thirty_two},
        {"another instance's package, unchanged", {{named(u"application/vnd.yat.transfer"), instance_package}},
         "application/vnd.yat.transfer\n", {"application/x-card=7"}},
        {"a long format name, cut",
         {{named(std::u16string(long_name.begin(), long_name.end()).c_str()), text_bytes("L")}},
         cut_name + "\n", {cut_name + "=L"}},
        {"nothing usable", {{named(u"NoSlash"), text_bytes("n")}}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        with_main_window([&](Driver& d) {
            void* target = drop_target(d, "target", 150, 10);
            const DWORD effect = drag_blocks(d, c.blocks, {{170, 30}, {175, 35}});
            // The target is asked even when nothing offered is usable, with an empty type list.
            // The check also guards the access to element 0 below.
            ASSERT_FALSE(calls.types.empty());
            EXPECT_EQ(calls.types[0], c.types);
            if (c.delivered.empty()) {
                EXPECT_TRUE(calls.dropped.empty());
                EXPECT_EQ(effect, DROPEFFECT_NONE);
            } else {
                ASSERT_EQ(calls.dropped.size(), 1u);
                EXPECT_EQ(representations(calls.dropped[0]), c.delivered);
                EXPECT_EQ(effect, DROPEFFECT_COPY);
                // A leave is logged after each drop, so the drop is the last entry but one. The
                // path ends at (175, 35), which is 25,25 inside the target at (150, 10).
                EXPECT_EQ(calls.log[calls.log.size() - 2], "drop target 25,25 0") << "never the same session";
            }
            EXPECT_EQ(calls.log.back(), "leave target");
            yat_xaml_destroy(target);
        });
    }
}

TEST(TransferOle, MovingBetweenTargetsLeavesTheFirstBeforeAcceptingTheTopmostSecond) {
    with_main_window([](Driver& d) {
        void* first = drop_target(d, "first", 10, 10);
        void* second = drop_target(d, "second", 40, 20);  // overlaps the first, above it
        // (20, 20) is 10,10 in the first target. (55, 35) is 15,15 in the second, which wins
        // because it lies on top.
        drag_blocks(d, {{CF_UNICODETEXT, win32::unicode_text_block(u"hi")}}, {{20, 20}, {55, 35}});
        EXPECT_EQ(calls.log, (std::vector<std::string>{"accept first 10,10 0", "leave first", "accept second 15,15 0",
                                                       "drop second 15,15 0", "leave second"}));
        calls.log.clear();
        // Two points off the targets give a single leave, so it is reported on the change of
        // target and not on every move.
        drag_blocks(d, {{CF_UNICODETEXT, win32::unicode_text_block(u"hi")}}, {{20, 20}, {300, 300}, {301, 300}});
        EXPECT_EQ(calls.log, (std::vector<std::string>{"accept first 10,10 0", "leave first"}))
            << "off every target: nothing hovered, nothing dropped";
        yat_xaml_destroy(second);
        yat_xaml_destroy(first);
    });
}

TEST(TransferOle, ClientPixelsAreDividedByTheWindowsScale) {
    // Set before the driver starts, so that its window already has this scale: 192 / 96 = 2 pixels
    // for each content unit.
    win32::set_system_dpi(192);
    with_main_window([](Driver& d) {
        ASSERT_EQ(GetDpiForWindow(d.window()), 192u);
        void* target = drop_target(d, "target", 150, 10);
        // (340, 60) pixels of the client are (170, 30) in the content: 20, 20 inside the target.
        drag_blocks(d, {{CF_UNICODETEXT, win32::unicode_text_block(u"hi")}}, {{340, 60}});
        EXPECT_EQ(calls.log,
                  (std::vector<std::string>{"accept target 20,20 0", "drop target 20,20 0", "leave target"}));
        yat_xaml_destroy(target);
    });
    // The DPI is process-wide. A failing ASSERT above returns only from the lambda, so this line
    // still restores it for later tests.
    win32::set_system_dpi(96);
}

}  // namespace
}  // namespace transfer_tests
