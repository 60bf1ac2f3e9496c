// The conventions every entry point shares: the guard and its trace, text
// across the boundary, element handles and cursors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/message_loop.hpp"
#include "host/text.hpp"
#include "yat/platform/win32/faults.hpp"
#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/platform/xaml/commands.hpp"
#include "yat/platform/xaml/lists.hpp"
#include "yat/platform/xaml/navigation.hpp"
#include "yat/platform/xaml/pickers.hpp"
#include "yat/platform/xaml/value_controls.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/xaml/testing.hpp"
#include "yat/xaml/yat_xaml.h"

// Checks the C entry points by calling them as a client would and looking at what they answer,
// write through pointers and trace. Most tests here run through with_trace, which gives them a
// fresh thread, collects one text line for each traced call and expects no live object at the end.
// Faults and scripted answers are armed from outside the call they affect, so a test arms one,
// makes the call and clears it before going on. Expected trace indices depend on the exact number
// and order of calls made in a body.
extern "C" size_t yat_xaml_header_record_sizes(void);

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// Runs a body on a fresh thread (XAML objects belong to their thread) with the
// trace going to `lines`, and leaves no object behind.
template <class F>
void with_trace(std::vector<std::string>& lines, F&& body) {
    // Callers read `lines` as soon as this returns, so the thread has to be finished by then. An
    // ASSERT that fails in `body` returns from `body` only, so the steps after it still run. The
    // sink is cleared before the leftover objects are released, so that release adds nothing to
    // `lines`, and the count is read on the same thread that made the objects.
    yat::testing::on_fresh_thread([&] {
        yat::xaml::testing::set_trace_sink([&](const std::string& line) { lines.push_back(line); });
        body();
        yat::xaml::testing::clear_trace_sink();
        yat::platform::xaml::testing::release_thread_objects();
        EXPECT_EQ(yat::platform::xaml::testing::live_objects(), 0u);
    });
}

// The answer is a single total, 40 + 368 + 40 + 88 = 536. A change to the size of one record has
// to be matched in its own term here.
TEST(Conventions, HeaderIsCAndRecordsHaveTheirSizes) { EXPECT_EQ(yat_xaml_header_record_sizes(), 40u + 368 + 40 + 88); }

// Handles are written as #1, #2 and so on instead of addresses, which keeps the expected lines the
// same from run to run.
TEST(Conventions, TraceShowsEveryCallWithHandlesDoublesAndText) {
    std::vector<std::string> lines;
    with_trace(lines, [] {
        void* first = yat_xaml_container_new();
        void* second = yat_xaml_label_new("a \"b\"", 1);
        // The colour is traced as an unsigned decimal: 0x80FF0000 is 2164195328. Doubles carry 17
        // significant digits, enough to read back the same value, so 0.1 appears as
        // 0.10000000000000001 while -2 stays short.
        yat_xaml_container_set_shadow(first, 0x80FF0000u, 0.1, -2, 1e300);
        yat_xaml_container_set_surface(second, 8, 15, 0);
        // Null has two spellings in the trace: #0 for a handle and a bare null for text, which
        // keeps null text apart from an empty string in quotes.
        yat_xaml_window_set_title(nullptr, nullptr);
        yat_xaml_destroy(second);
        yat_xaml_destroy(first);
        yat_xaml_destroy(nullptr);
    });
    // Quotes inside a text are not escaped, and a handle keeps its number until it is destroyed,
    // even when the later one goes first.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "yat_xaml_container_new()",
                         "yat_xaml_label_new(\"a \"b\"\", 1)",
                         "yat_xaml_container_set_shadow(#1, 2164195328, 0.10000000000000001, -2, 1.0000000000000001e+300)",
                         "yat_xaml_container_set_surface(#2, 8, 15, 0)",
                         "yat_xaml_window_set_title(#0, null)",
                         "yat_xaml_destroy(#2)",
                         "yat_xaml_destroy(#1)",
                         "yat_xaml_destroy(#0)",
                     }));
}

TEST(Conventions, CreatorsAnswerAFreshHandleOverTheirControlsClass) {
    namespace mux = ::xaml::Microsoft::UI::Xaml;
    using Is = bool (*)(const mux::UIElement&);
    // The lambdas given for `is` capture nothing, which lets them convert to the plain function
    // pointer. try_as gives an empty reference for another class, so the cast to bool is the class
    // test.
    struct Case {
        const char* name;
        std::function<void*()> create;
        Is is;
    };
    const Case cases[] = {
        {"container", [] { return yat_xaml_container_new(); },
         [](const mux::UIElement& e) { return static_cast<bool>(e.try_as<muxc::Canvas>()); }},
        {"label", [] { return yat_xaml_label_new("text", 0); },
         [](const mux::UIElement& e) { return static_cast<bool>(e.try_as<muxc::TextBlock>()); }},
        {"navigation list", [] { return yat_xaml_navlist_new(7, nullptr); },
         [](const mux::UIElement& e) { return static_cast<bool>(e.try_as<muxc::ListView>()); }},
    };
    std::vector<std::string> lines;
    with_trace(lines, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            void* first = c.create();
            void* second = c.create();
            EXPECT_TRUE(c.is(yat::xaml::testing::element_of(first)));
            // Both handles are still alive here. Destroying the first before making the second
            // could let its address be used again, and the comparison would then mean nothing.
            EXPECT_NE(first, second) << "a fresh handle each time";
            yat_xaml_destroy(first);
            yat_xaml_destroy(second);
        }
        // Without a window or a pinned header: a freeable empty text, and nothing written.
        char* text = yat_xaml_name_for_key(65);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
        // The text belongs to the caller even when it is empty, and is given back with free.
        std::free(text);
        void* host = nullptr;
        // 0.5 is a marker: still finding it after the call shows that the -1 answer left the
        // out-parameter alone.
        double width = 0.5;
        EXPECT_EQ(yat_winui_list_pinned_header(nullptr, &host, &width), -1);
        EXPECT_EQ(width, 0.5);
    });
    EXPECT_EQ(lines.front(), "yat_xaml_container_new()");
    // Each case traces four lines, two creations and two destructions, so the third case starts at
    // index 8.
    EXPECT_EQ(lines[8], "yat_xaml_navlist_new(7, #0)");
}

TEST(Conventions, AScriptedAnswerReplacesItsEntrysBodyUntilCleared) {
    namespace scripted = yat::xaml::testing::scripted;
    std::vector<std::string> lines;
    with_trace(lines, [&] {
        scripted::yat_winui_list_pinned_header = [](void*, void**, double* width) {
            *width = 17;
            return 7;
        };
        scripted::yat_xaml_nav_new = [](std::uint64_t, YatXamlIndexFn, YatXamlHostSizeFn, YatXamlContextFn, void**,
                                        std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                                        YatXamlNavTabFn) -> void* { return nullptr; };
        double w = 0;
        EXPECT_EQ(yat_winui_list_pinned_header(nullptr, nullptr, &w), 7);
        EXPECT_EQ(w, 17);
        EXPECT_EQ(yat_xaml_nav_new(7, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, "", nullptr), nullptr);

        // Null in the slot brings the entry's own body back, which the calls below confirm by
        // answering -1 and a real handle.
        scripted::yat_winui_list_pinned_header = nullptr;
        scripted::yat_xaml_nav_new = nullptr;
        w = 5;
        EXPECT_EQ(yat_winui_list_pinned_header(nullptr, nullptr, &w), -1);
        EXPECT_EQ(w, 5) << "no list: nothing written";
        void* nav = yat_xaml_nav_new(7, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, "", nullptr);
        EXPECT_NE(nav, nullptr);
        yat_xaml_destroy(nav);
    });
    // Scripted or not, each call is traced.
    ASSERT_EQ(lines.size(), 5u);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test. The
    // remaining arguments are left unchecked.
    EXPECT_EQ(lines[0].rfind("yat_winui_list_pinned_header(#0, #0, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("yat_xaml_nav_new(7, ", 0), 0u) << lines[1];
}

TEST(Conventions, AFailingBodyAnswersItsFallback) {
    using yat::platform::win32::Call;
    // A failing platform call: the empty text, never null.
    yat::platform::win32::testing::fail_next(Call::DWriteCreateFactory);
    // The fault is armed just before this call, so the font list fails inside the body and the
    // guard has to supply the text. The fallback is still allocated, because the caller frees it
    // like any other answer.
    char* fonts = yat_xaml_font_families();
    ASSERT_NE(fonts, nullptr);
    EXPECT_STREQ(fonts, "");
    std::free(fonts);
}

// A creator whose body fails answers null and hands out no handle through its
// out-parameters either: each is written null, whatever the caller left there.
TEST(Conventions, AFailedCreatorAnswersNullAndHandsOutNoHandle) {
    namespace faults = yat::platform::xaml::testing;
    // Static storage lets the lambdas below name it without capturing it.
    static constexpr const char* square_icon = "V 24 24\nP #FF000000 0 none 0\tM 0 0 L 24 0 L 24 24 L 0 24 Z";
    struct Case {
        const char* member;  // the platform call that fails inside the body
        std::function<void*(void** first, void** second)> create;
        // Counted from `first`: 1 means only `first` must come back null, 2 means both, and 0
        // means the creator sees neither, so both keep the caller's value.
        int outs = 0;  // how many of `first` and `second` the creator hands out through
    };
    const Case cases[] = {
        {"ItemsRepeater.VerticalCacheLength",
         [](void**, void**) {
             return yat_winui_list_new(44, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         }},
        {"TreeView.SelectionMode",
         [](void**, void**) { return yat_xaml_tree_new(7, 30, 16, 1, 0, nullptr, nullptr, nullptr); }},
        {"NavigationView.Content",
         [](void** host, void**) {
             return yat_xaml_nav_new(7, nullptr, nullptr, nullptr, host, 0, 0, 0, 0, "", nullptr);
         },
         1},
        {"ListView.SelectionMode", [](void**, void**) { return yat_xaml_navlist_new(7, nullptr); }},
        {"SplitView.Pane",
         [](void** main, void** pane) { return yat_xaml_inspector_new(7, 300, 1, 0, nullptr, main, pane); }, 2},
        {"ScrollViewer.Content", [](void** content, void**) { return yat_xaml_scroll_new(content, 0); }, 1},
        {"ContentControl.HorizontalContentAlignment",
         [](void**, void**) { return yat_xaml_canvas_new(7, nullptr, nullptr, nullptr); }},
        {"PathIcon.Data", [](void**, void**) { return yat_xaml_vector_icon(square_icon, 0, 0, 16); }},
        {"Image.Stretch", [](void**, void**) { return yat_xaml_image_create(99, 0); }},
        {"Image.Stretch", [](void**, void**) { return yat_xaml_image_create_from_bytes(nullptr, 0, 0); }},
        {"Image.Stretch", [](void**, void**) { return yat_xaml_image_load("/nonexistent/picture.png", 0); }},
        {"BitmapIcon.ShowAsMonochrome",
         [](void**, void**) { return yat_xaml_image_from_asset("check.png", 0, 0xFF000000u, 1); }},
        {"Canvas.SizeChanged", [](void**, void**) { return yat_xaml_vector_image(square_icon, 0, 0, 0); }},
    };
    std::vector<std::string> lines;
    with_trace(lines, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.member);
            // The caller's own value, which a failed creation must not leave behind.
            void* const callers = &lines;
            // The address of `lines` serves only as a recognisable non-null value. It is compared
            // and never used as a handle, which is why the clean-up loop skips it.
            void* first = callers;
            void* second = callers;
            faults::fail_next(c.member);
            void* made = c.create(&first, &second);
            // Disarmed straight after the call, so a fault that was not reached can't strike the
            // next case or the clean-up below.
            faults::clear_faults();
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(first, c.outs >= 1 ? nullptr : callers);
            EXPECT_EQ(second, c.outs >= 2 ? nullptr : callers);
            // What the old fallback handed out, so this test leaves nothing behind either way.
            for (void* handle : {made, first, second})
                if (handle != nullptr && handle != callers) yat_xaml_destroy(handle);
        }

        // A body that handed out a handle before it failed: the handle goes with the failure.
        yat::xaml::testing::scripted::yat_xaml_scroll_new = [](void** content, int32_t) -> void* {
            *content = yat_xaml_container_new();
            // The handle is already in the caller's variable when this throws, so nulling the
            // out-parameter only before the body runs would not be enough.
            throw std::runtime_error("failed after the content panel was made");
        };
        void* content = &lines;
        EXPECT_EQ(yat_xaml_scroll_new(&content, 0), nullptr);
        EXPECT_EQ(content, nullptr);
        // Cleared inside the body, so later calls of this entry get its own body again.
        yat::xaml::testing::scripted::yat_xaml_scroll_new = nullptr;
    });
}

TEST(Conventions, TextAcrossTheBoundary) {
    struct Case {
        const char* utf8;
        std::u16string wide;
    };
    // The literal "a\xFF" "b" is split because a hex escape takes every hex digit that follows,
    // and b is one. The byte FF never occurs in valid UTF-8, so it alone becomes U+FFFD and the
    // letters around it stay.
    const Case cases[] = {
        {nullptr, u""}, {"", u""}, {"plain", u"plain"}, {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"a\xFF" "b", u"a\uFFFD" "b"},  // invalid UTF-8 keeps the rest of the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8 ? c.utf8 : "null");
        EXPECT_EQ(yat::xaml::hstring_from_utf8(c.utf8).str(), c.wide);
    }
    // D800 is a high surrogate with no partner. It becomes U+FFFD, whose UTF-8 bytes are EF BF BD,
    // and the x and y survive.
    EXPECT_EQ(yat::xaml::hstring_to_utf8(::xaml::hstring(std::u16string(u"x\xD800y"))), "x\xEF\xBF\xBDy");
    // A null pointer wins over the length of 3, so nothing is read.
    EXPECT_EQ(yat::xaml::wide_view_to_utf8(nullptr, 3), "");
    char* copy = yat::xaml::copy_text("kept");
    EXPECT_STREQ(copy, "kept");
    std::free(copy);
}

TEST(Conventions, CursorKinds) {
    // With a null instance LoadCursorW answers the shared system cursor, so loading an id again
    // gives an equal handle and none has to be destroyed. The id itself travels in the pointer
    // argument.
    auto system = [](std::uintptr_t id) { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id)); };
    // Kinds outside the known range, here -5 and 18, fall back to the same cursor as kind 1.
    const std::pair<int32_t, std::uintptr_t> cases[] = {
        {1, 32512}, {-5, 32512}, {18, 32512}, {2, 32513}, {12, 32649}, {15, 32671}, {16, 32672},
    };
    std::vector<std::string> lines;
    with_trace(lines, [&] {
        void* element = yat_xaml_container_new();
        for (auto [kind, resource] : cases) {
            SCOPED_TRACE(kind);
            yat_xaml_set_cursor(element, kind);
            EXPECT_EQ(yat::xaml::testing::cursor_of(element), system(resource));
        }
        // 17 hides the pointer with a cursor of its own; 0 takes the element's cursor away.
        yat_xaml_set_cursor(element, 17);
        EXPECT_NE(yat::xaml::testing::cursor_of(element), nullptr);
        EXPECT_NE(yat::xaml::testing::cursor_of(element), system(32512));
        yat_xaml_set_cursor(element, 0);
        EXPECT_EQ(yat::xaml::testing::cursor_of(element), nullptr);
        // A cursor is set again first, so the null read after the destroy comes from the destroy
        // and not from the earlier kind 0.
        yat_xaml_set_cursor(element, 2);
        yat_xaml_destroy(element);
        EXPECT_EQ(yat::xaml::testing::cursor_of(element), nullptr);
    });
}

// Rounding down would wake a timer before its time: 2.1 ms left has to wait 3 ms, and a single
// nanosecond waits 1 ms. A deadline that is reached or past gives 0.
TEST(Conventions, DelayedTimersReArmForTheRemainderRoundedUp) {
    const std::pair<std::int64_t, std::uint32_t> cases[] = {
        {2'100'000, 3}, {3'000'000, 3}, {1, 1}, {0, 0}, {-5, 0}, {999'999'999, 1000},
    };
    for (auto [remaining_ns, ms] : cases) {
        SCOPED_TRACE(remaining_ns);
        // The first argument is the deadline and the second the present time, both in nanoseconds.
        EXPECT_EQ(yat::xaml::remaining_ms(1'000'000'000 + remaining_ns, 1'000'000'000), ms);
    }
}

}  // namespace
