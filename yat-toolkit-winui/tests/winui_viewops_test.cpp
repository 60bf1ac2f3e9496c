// Operations on single views: children attached and detached by parent kind,
// gestures once per element, hit slop through the tree, windows going with their
// root elements, and the rows that pass their values straight to the shim.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winui_test_support.hpp"
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree/tree_host.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/spec/menu_entry.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/viewops/image_requests.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

namespace scripted = xaml::testing::scripted;
using testing::on_ui_thread;

// Keeps the matches in trace order, so a caller can count them and read arguments by position.
// Callers end the prefix with the opening parenthesis where a longer name exists:
// "yat_xaml_destroy(" does not match a "yat_xaml_destroy_main_window(" line.
std::vector<std::string> lines_starting(const std::vector<std::string>& trace, std::string_view prefix) {
    std::vector<std::string> out;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(out),
                 [&](const std::string& line) { return line.starts_with(prefix); });
    return out;
}

TEST(WinuiViewOperations, HitSlopGoesThroughTheTreeWithOneSwapForRightToLeft) {
    struct Case {
        bool rtl;
        const char* sent;
    };
    // The insets 1, 2, 3, 4 reach the shim as 2, 1, 4, 3. With right-to-left on, the first and
    // third sent values trade places and the other two stay. A second swap anywhere on the way
    // would bring the left-to-right line back, which the true case would catch.
    for (const Case& c : {Case{false, "2, 1, 4, 3)"}, Case{true, "4, 1, 2, 3)"}}) {
        std::vector<std::string> trace;
        on_ui_thread(trace, [&] {
            // The direction is set outside the tree and outlives it, so the end of this lambda
            // puts it back to false; otherwise the next case or test would start with it.
            core::set_layout_rtl(c.rtl);
            void* root = yat_xaml_container_new();
            // The tree owns the backend it is given, but the root element stays with the test,
            // which destroys it only after the tree is gone.
            auto tree = core::tree_new(std::make_unique<WinuiBackend>(), testing::handle_of(root), 800, 600);
            const core::NodeId node =
                tree->create_node("yat.container", core::PropsRef(), nullptr, core::LayoutParams{}, true, false, {});
            tree->append_child(tree->main_root(), node);
            tree->hit_slop(node, core::EdgeInsets{1, 2, 3, 4});
            // Its view goes at the next layout pass, as a removed node's does.
            tree->remove_node(node);
            tree->layout_if_needed();
            tree.reset();
            yat_xaml_destroy(root);
            core::set_layout_rtl(false);
        });
        const auto sent = lines_starting(trace, "yat_xaml_set_hit_slop(");
        // Stops the test here when the count is wrong, because the next check reads sent[0].
        ASSERT_EQ(sent.size(), 1u) << "rtl " << c.rtl;
        EXPECT_TRUE(sent[0].ends_with(c.sent)) << sent[0];
    }
}

TEST(WinuiViewOperations, GestureCodesByKindAndEachPairOnce) {
    // Holds the code expected with the second argument of gesture_code false (plain) and true
    // (canvas). Only Pan tells the two apart: 6 on a plain view, 5 on a canvas.
    struct Row {
        core::GestureKind kind;
        std::int32_t plain;
        std::int32_t canvas;
    };
    using K = core::GestureKind;
    const Row rows[] = {{K::Tap, 0, 0},     {K::LongPress, 1, 1}, {K::DoubleTap, 8, 8}, {K::Press, 9, 9},
                        {K::Touches, 10, 10}, {K::Drag, 2, 2},    {K::Hover, 3, 3},     {K::Pinch, 4, 4},
                        {K::Rotate, 7, 7},  {K::Pan, 6, 5}};
    for (const Row& row : rows) {
        EXPECT_EQ(gesture_code(row.kind, false), row.plain) << int(row.kind);
        EXPECT_EQ(gesture_code(row.kind, true), row.canvas) << int(row.kind);
    }

    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        void* element = yat_xaml_container_new();
        const NativeHandle view = testing::handle_of(element);
        winui_enable_gesture(view, 5, K::Pan);
        // Same view, node and kind as the call before, so it must send nothing. The Tap that
        // follows differs in kind alone and must still go through: the kind is part of what makes
        // a request a repeat.
        winui_enable_gesture(view, 5, K::Pan);
        winui_enable_gesture(view, 5, K::Tap);
        yat_xaml_destroy(element);
    });
    const auto enabled = lines_starting(trace, "yat_xaml_enable_gesture(");
    ASSERT_EQ(enabled.size(), 2u) << "a repeated request reaches the shim once";
    // The searched text is the node id followed by the gesture code: 5 and 6 for the Pan, then 5
    // and 0 for the Tap. Pan giving 6 also shows that a container gets the plain code and not the
    // canvas one.
    EXPECT_NE(enabled[0].find(", 5, 6, "), std::string::npos) << enabled[0];
    EXPECT_NE(enabled[1].find(", 5, 0, "), std::string::npos) << enabled[1];
}

TEST(WinuiViewOperations, ASplitViewTakesItsFirstChildAsContentAndStacksLaterOnesWithASizeReport) {
    std::vector<std::string> trace;
    std::vector<std::pair<std::uint64_t, core::NativeEvent>> events;
    on_ui_thread(trace, [&] {
        // Holds posted work until run_all, so the test can count what each attach posted before
        // any of it runs.
        testing::HeldPosts posts;
        testing::EventLog log;
        log.install();
        void* host = yat_xaml_container_new();
        // Hands the backend a content host the test knows, through the out parameter, and returns
        // a separate element as the split view itself. Both must be destroyed by the test at the
        // end.
        scripted::yat_xaml_nav_new = [&](std::uint64_t, YatXamlIndexFn, YatXamlHostSizeFn, YatXamlContextFn,
                                         void** content, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         const char*, YatXamlNavTabFn) {
            *content = host;
            return yat_xaml_container_new();
        };
        // A fixed size for every element asked about. The same 300 by 200 must come back in the
        // Resized event, which ties the event to this answer.
        scripted::yat_xaml_actual_size = [](void*, double* width, double* height) {
            *width = 300;
            *height = 200;
        };
        WinuiBackend backend;
        const NativeHandle split =
            winui_create_native(backend, "yat.nav", core::PropsRef::of(core::NavNodeProps{}), 40);
        void* first = yat_xaml_container_new();
        void* second = yat_xaml_container_new();
        // Index 0 takes the content path: it shows up as the one yat_xaml_nav_attach call, with no
        // add_child and nothing posted.
        winui_attach_child(split, testing::handle_of(first), 0);
        EXPECT_TRUE(posts.posts.empty()) << "the single content waits for no size";
        // A later index is stacked in the content host with add_child, and its size report is
        // posted, not sent at once. That is why the log stays empty until the posts are run.
        winui_attach_child(split, testing::handle_of(second), 1);
        EXPECT_EQ(posts.posts.size(), 1u);
        // Must come before the scripts are cleared, so that the held report reads the scripted
        // size and not the real size of an element that was never laid out.
        posts.run_all();
        winui_detach_child(split, testing::handle_of(second));
        // The scripts live at namespace level and this one refers to a local of the lambda, so it
        // is cleared before that local goes away and before another test can call it.
        scripted::yat_xaml_nav_new = nullptr;
        scripted::yat_xaml_actual_size = nullptr;
        // The log ends with the lambda, so its events are copied out for the checks below.
        events = log.events;
        for (void* element : {first, second, host, shim_element(split)}) yat_xaml_destroy(element);
    });
    EXPECT_EQ(lines_starting(trace, "yat_xaml_nav_attach(").size(), 1u);
    EXPECT_EQ(lines_starting(trace, "yat_xaml_add_child(").size(), 1u) << "only the stacked page enters the host";
    EXPECT_EQ(lines_starting(trace, "yat_xaml_remove_child(").size(), 1u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, core::NativeEvent(core::ev::Resized{{300, 200}}));
}

TEST(WinuiViewOperations, AnInspectorFilesChildrenByIndexInItsContentOrPaneHost) {
    // Index 2 is there to show that the pane belongs to index 1 alone: a rule of "anything after
    // the first goes to the pane" would pass for 0 and 1 and fail here.
    for (std::size_t index : {0u, 1u, 2u}) {
        bool into_pane = false;
        on_ui_thread([&] {
            void* content_host = yat_xaml_container_new();
            void* pane_host = yat_xaml_container_new();
            scripted::yat_xaml_inspector_new = [&](std::uint64_t, double, std::int32_t, std::int32_t,
                                                   YatXamlHostSizeFn, void** main, void** pane) {
                *main = content_host;
                *pane = pane_host;
                return yat_xaml_container_new();
            };
            int added = 0;
            // Takes the place of the real call for this case and notes which host was named.
            // Comparing the panel with pane_host is enough, since the two hosts are the only
            // panels the inspector script gave out.
            scripted::yat_xaml_add_child = [&](void* panel, void*) {
                ++added;
                into_pane = panel == pane_host;
            };
            WinuiBackend backend;
            const NativeHandle inspector =
                winui_create_native(backend, "yat.inspector", core::PropsRef::of(core::InspectorProps{}), 9);
            void* child = yat_xaml_container_new();
            winui_attach_child(inspector, testing::handle_of(child), index);
            // Without this count, an attach that called nothing would leave into_pane false and
            // look like a correct result for indexes 0 and 2.
            EXPECT_EQ(added, 1);
            scripted::yat_xaml_inspector_new = nullptr;
            scripted::yat_xaml_add_child = nullptr;
            for (void* element : {child, content_host, pane_host, shim_element(inspector)}) yat_xaml_destroy(element);
        });
        EXPECT_EQ(into_pane, index == 1) << "index " << index;
    }
}

// Detach takes a child from the slot host attach filed it in, whatever its
// index: a plain child at index 1 and a pane piece live in the pane host.
TEST(WinuiViewOperations, ADetachedChildLeavesTheInspectorHostThatHoldsIt) {
    namespace mux = ::xaml::Microsoft::UI::Xaml;
    // One child to insert, and the host it is expected to land in. The last row pairs a pane piece
    // with index 0, so the kind has to win over the index; the plain rows differ only in index.
    struct Case {
        const char* name;
        std::string_view kind;
        core::PropsRef props;
        std::size_t index;
        bool into_pane;
    };
    const core::InspectorPaneProps pane_piece{true};
    const core::ContainerProps plain;
    const Case cases[] = {
        {"plain at 0", "yat.container", core::PropsRef::of(plain), 0, false},
        {"plain at 1", "yat.container", core::PropsRef::of(plain), 1, true},
        {"pane piece at 0", "yat.inspector_pane", core::PropsRef::of(pane_piece), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        on_ui_thread([&] {
            WinuiBackend backend;
            const NativeHandle inspector =
                backend.create_view("yat.inspector", core::PropsRef::of(core::InspectorProps{}), 9);
            const NativeHandle child = backend.create_view(c.kind, c.props, 10);
            const auto hosts = inspector_hosts_of(inspector);
            // The hosts are read through this optional from here on. A failed assertion leaves
            // only the lambda, and the loop goes on with the next case.
            ASSERT_TRUE(hosts);
            // Counts the children of the real panel instead of reading the trace, so the checks
            // see where the child actually sits.
            const auto children_of = [](NativeHandle host) {
                return xaml::testing::element_of(shim_element(host)).as<mux::Controls::Panel>().Children().Size();
            };
            backend.insert_view(inspector, child, c.index);
            EXPECT_EQ(children_of(hosts->pane_host), c.into_pane ? 1u : 0u);
            EXPECT_EQ(children_of(hosts->content_host), c.into_pane ? 0u : 1u);
            // Removal is given no index, so the backend has to find the host that holds the child.
            // Looking by a guessed index would miss the pane piece inserted at 0.
            backend.remove_view(inspector, child);
            EXPECT_EQ(children_of(hosts->pane_host), 0u) << "off the screen";
            EXPECT_EQ(children_of(hosts->content_host), 0u);
            backend.release_view(child);
            backend.release_view(inspector);
        });
    }
}

TEST(WinuiViewOperations, ReleasingTheMainRootDestroysTheMainWindowAndNothingElseDoes) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        WinuiBackend backend;
        void* root = yat_xaml_container_new();
        void* other = yat_xaml_container_new();
        // Makes root the main root. The window pointer may be null here, because the test only
        // looks at which shim calls follow a release.
        backend.attach_main_window(nullptr, testing::handle_of(root));
        // An element that is no window's root: its release must destroy the element and leave the
        // main window alone.
        backend.release_view(testing::handle_of(other));
        // Reads the trace while the lambda is still running, as the release of the main root just
        // below adds the very line that must not be there yet.
        EXPECT_TRUE(std::none_of(trace.begin(), trace.end(), [](const std::string& line) {
            return line.starts_with("yat_xaml_destroy_main_window");
        }));
        backend.release_view(testing::handle_of(root));
    });
    EXPECT_EQ(lines_starting(trace, "yat_xaml_destroy_main_window(").size(), 1u);
    // One for each released element. The releases destroy the elements, so this test makes no
    // yat_xaml_destroy call of its own.
    EXPECT_EQ(lines_starting(trace, "yat_xaml_destroy(").size(), 2u);
}

// A released secondary root takes its own window and no other: the windows
// left keep their order, which the menu bar shows as it reaches each of them.
TEST(WinuiViewOperations, ReleasingASecondaryRootLeavesTheOtherWindowsInTheirOrder) {
    on_ui_thread([] {
        // Only the addresses matter: each slot serves as one window pointer, and subtracting the
        // array start turns a pointer back into its number. Slots 0 to 3 go to the opened windows,
        // slot 4 to the main window.
        static int windows[5] = {};
        int next = 0;
        std::vector<int> destroyed;
        std::vector<int> menus;
        std::vector<void*> roots;
        scripted::yat_xaml_window_new2 = [&](const char*, std::int32_t, std::int32_t, std::uint64_t, std::int32_t,
                                             const YatXamlChrome*) { return static_cast<void*>(&windows[next++]); };
        // Keeps each root in the order it was asked for, so roots[i] goes with windows[i] and the
        // test can release a chosen window's root.
        scripted::yat_xaml_window2_content = [&](void*) {
            roots.push_back(yat_xaml_container_new());
            return roots.back();
        };
        scripted::yat_xaml_window_destroy = [&](void* window) {
            destroyed.push_back(static_cast<int>(static_cast<int*>(window) - windows));
        };
        scripted::yat_xaml_set_app_menu = [](void*, const char*) {};
        scripted::yat_xaml_window_set_menu = [&](void* window, const char*) {
            menus.push_back(static_cast<int>(static_cast<int*>(window) - windows));
        };
        WinuiBackend backend;
        core::WindowOptions options;
        for (int i = 0; i < 4; ++i) backend.open_window(options, core::NodeId{}, false);
        // The main window takes slot 4, which makes it easy to tell apart in the lists. Its root
        // is the bare number 77, so nothing below may release it as an element.
        backend.attach_main_window(&windows[4], 77);

        backend.release_view(testing::handle_of(roots[1]));
        EXPECT_EQ(destroyed, std::vector<int>{1});
        // Drops whatever was recorded while the windows opened, so the next check sees only the
        // calls made by set_menu_bar.
        menus.clear();
        backend.set_menu_bar({{spec::MenuSubmenu{"Tasks", {}, std::nullopt}}});
        // Window 1 is gone and the rest keep their opening order. Filling the gap with the last
        // window would give 0, 3, 2 instead. The main window, number 4, is not reached through
        // this call.
        EXPECT_EQ(menus, (std::vector<int>{0, 2, 3}));

        for (void* root : {roots[0], roots[2], roots[3]}) backend.release_view(testing::handle_of(root));
        EXPECT_EQ(destroyed, (std::vector<int>{1, 0, 2, 3}));
        // These scripts refer to vectors and a counter inside the lambda, so they are cleared
        // before it returns.
        scripted::yat_xaml_window_new2 = nullptr;
        scripted::yat_xaml_window2_content = nullptr;
        scripted::yat_xaml_window_destroy = nullptr;
        scripted::yat_xaml_set_app_menu = nullptr;
        scripted::yat_xaml_window_set_menu = nullptr;
    });
}

// The rows that pass their values straight on: each sends these shim calls.
TEST(WinuiViewOperations, ThinRowsSendTheirValuesToTheShim) {
    // The call gets two elements, and sent is the complete trace it may leave, in order. An empty
    // list means that the call must not reach the shim at all.
    struct Row {
        const char* name;
        std::function<void(WinuiBackend&, NativeHandle view, NativeHandle other)> call;
        std::vector<std::string> sent;
    };
    // The trace numbers pointers by first appearance: #1 is the view, #2 the other element, and #3
    // in the popover row the callback first seen there. #0 appears in the opacity and transform
    // rows, which pass no animation.
    const Row rows[] = {
        {"hidden", [](WinuiBackend& b, NativeHandle v, NativeHandle) { b.set_visible(v, false); },
         {"yat_xaml_set_visible(#1, 0)"}},
        {"shown", [](WinuiBackend& b, NativeHandle v, NativeHandle) { b.set_visible(v, true); },
         {"yat_xaml_set_visible(#1, 1)"}},
        {"opacity", [](WinuiBackend& b, NativeHandle v, NativeHandle) { b.set_opacity(v, 0.25, std::nullopt); },
         {"yat_xaml_set_opacity(#1, 0.25, #0)"}},
        {"transform",
         [](WinuiBackend& b, NativeHandle v, NativeHandle) {
             // The five values of the transform arrive in their own order; 60 and 70 do not appear
             // in the expected line.
             b.set_transform(v, core::Transform2D{1, 2, 3, 4, 5}, 60, 70, std::nullopt);
         },
         {"yat_xaml_set_transform(#1, 1, 2, 3, 4, 5, #0)"}},
        {"toast", [](WinuiBackend& b, NativeHandle v, NativeHandle) { b.show_toast(v, "Saved"); },
         {"yat_xaml_toast(#1, \"Saved\")", "yat_xaml_announce(\"Saved\", 0)"}},
        {"popover", [](WinuiBackend& b, NativeHandle v, NativeHandle o) { b.show_popover(v, o, 200, 100, 9); },
         {"yat_xaml_popover(#1, #2, 200, 100, 9, #3)"}},
        {"popover closed", [](WinuiBackend& b, NativeHandle, NativeHandle o) { b.close_popover(o); },
         {"yat_xaml_close_popover(#2)"}},
        {"direction of a container",
         [](WinuiBackend& b, NativeHandle v, NativeHandle) { b.set_flow_direction(v, "yat.container", true); }, {}},
        {"direction of a label",
         [](WinuiBackend& b, NativeHandle v, NativeHandle) { b.set_flow_direction(v, "yat.label", true); },
         {"yat_xaml_label_set_direction(#1, 1, 2)"}},
        {"direction of a button",
         [](WinuiBackend& b, NativeHandle v, NativeHandle) { b.set_flow_direction(v, "yat.button", true); },
         {"yat_xaml_set_flow_direction(#1, 1)"}},
        {"image released", [](WinuiBackend& b, NativeHandle, NativeHandle) { b.release_image(12); },
         {"yat_xaml_image_release(12)"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> trace;
        on_ui_thread(trace, [&] {
            WinuiBackend backend;
            void* view = yat_xaml_container_new();
            void* other = yat_xaml_container_new();
            // Numbered #1 and #2 from here on.
            yat_xaml_actual_size(view, nullptr, nullptr);
            yat_xaml_actual_size(other, nullptr, nullptr);
            // Drops the lines of creating and numbering the elements. The numbers themselves stay,
            // so the rows can name #1 and #2.
            trace.clear();
            row.call(backend, testing::handle_of(view), testing::handle_of(other));
            // Copied before the two destroy calls below add their own lines to the trace.
            const std::vector<std::string> sent = trace;
            yat_xaml_destroy(other);
            yat_xaml_destroy(view);
            EXPECT_EQ(sent, row.sent) << row.name;
        });
    }
}

// The answers of the thin rows: the shim's popover answer, the displayed
// state's parts by bit, a frame request until it is dropped, and a released
// image forgotten.
TEST(WinuiViewOperations, ThinRowsAnswerWhatTheShimAnswered) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        testing::HeldPosts posts;
        WinuiBackend backend;
        void* element = yat_xaml_container_new();
        const NativeHandle view = testing::handle_of(element);

        for (const std::int32_t answer : {1, 0}) {
            scripted::yat_xaml_popover = [&](void*, void*, double, double, std::uint64_t, YatXamlContextFn) {
                return answer;
            };
            // The shim's number is turned into a bool, so both answers are tried; a result fixed
            // at true or false would fail one of them.
            EXPECT_EQ(backend.show_popover(view, view, 10, 10, 1), answer != 0);
        }
        scripted::yat_xaml_popover = nullptr;

        // Each bit of the answer delivers its part of the record, and only that.
        for (const std::int32_t parts : {1 | 4, 2 | 8}) {
            // The record is filled in completely on both rounds and only the returned bits change.
            // The masks 5 and 10 share no bit, so each of the four parts is seen once delivered
            // and once held back.
            scripted::yat_xaml_read_presentation = [&](void*, YatXamlPresentation* out) {
                *out = YatXamlPresentation{0.5, 3, 4, 1, 2, 30, 40, 1, 0, 0, 0.5};
                return parts;
            };
            const core::DisplayedState shown = backend.displayed_properties(view);
            EXPECT_EQ(shown.opacity, (parts & 1) ? std::optional(0.5) : std::nullopt) << parts;
            EXPECT_EQ(shown.translation, (parts & 2) ? std::optional(core::Point{3, 4}) : std::nullopt) << parts;
            EXPECT_EQ(shown.bounds, (parts & 4) ? std::optional(core::Rect{1, 2, 30, 40}) : std::nullopt) << parts;
            // The colour in the record is 1, 0, 0 with alpha 0.5, and the text puts alpha first:
            // 0.5 of 255 is 127.5, rounded to 128, which is 80 in hexadecimal.
            EXPECT_EQ(shown.background, (parts & 8) ? std::optional<std::string>("#80FF0000") : std::nullopt)
                << parts;
        }
        scripted::yat_xaml_read_presentation = nullptr;

        std::uint64_t request = 0;
        YatXamlFrameFn on_frame = nullptr;
        // Keeps the context and callback the backend hands over, so the test can deliver frames
        // itself, at a moment and with a time of its choosing.
        scripted::yat_xaml_request_frame = [&](std::uint64_t context, YatXamlFrameFn callback) {
            request = context;
            on_frame = callback;
        };
        std::vector<double> times;
        {
            // The request lasts as long as this handle, hence the inner block: the handle must
            // still be alive when the posted frame runs.
            core::FrameRequestHandle frames = backend.request_frame(view, [&](double time) { times.push_back(time); });
            ASSERT_NE(on_frame, nullptr);
            on_frame(request, 1.5);
            EXPECT_TRUE(times.empty()) << "posted, not run inside the shim's call";
            posts.run_all();
            EXPECT_EQ(times, std::vector<double>{1.5});
        }
        {
            core::FrameRequestHandle frames = backend.request_frame(view, [&](double time) { times.push_back(time); });
            // Cleared after the request and before the handle goes out of scope, so the cancel
            // sent by its destructor is the only line left.
            trace.clear();
        }
        // The script stored the context of the latest request, so this also shows that the cancel
        // names the second request and not the first.
        EXPECT_EQ(trace, std::vector<std::string>{"yat_xaml_cancel_frame(" + std::to_string(request) + ")"});
        on_frame(request, 2.5);  // a frame the shim had under way
        // The late frame may still post work. Running the posts here shows that such work does not
        // call the dropped function, and 2.5 never reaches times.
        posts.run_all();
        EXPECT_EQ(times, std::vector<double>{1.5}) << "a dropped request is not run";
        scripted::yat_xaml_request_frame = nullptr;

        scripted::yat_xaml_image_cache_put = [](std::uint64_t, const std::uint8_t*, std::int32_t) { return 1; };
        const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H',
                                            'D',  'R', 0,   0,   0,    2,    0,    0,    0, 2, 8, 6, 0, 0,  0};
        // With the cache script answering 1, image 12 must be known afterwards; the release of the
        // same number then has to make loaded_image forget it.
        backend.load_image(70, 12, png);
        scripted::yat_xaml_image_cache_put = nullptr;
        EXPECT_TRUE(loaded_image(12));
        backend.release_image(12);
        EXPECT_FALSE(loaded_image(12));
        yat_xaml_destroy(element);
    });
}

}  // namespace
}  // namespace yat::winui
