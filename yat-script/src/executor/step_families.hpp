// The executor's branches, one per operation, grouped by family: each takes its
// step and answers the reply. `execute_step` (step_executor.cpp) picks the branch.
#pragma once

#include <cstdint>

#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script::executor {

namespace sp = yat::script_protocol;

// Catalogue and memory (catalogue_steps.cpp).
sp::Response id_catalog();
sp::Response id_mounted();
sp::Response memory_usage(const sp::steps::MemoryUsage& step);
sp::Response memory_watch();

// Waits (wait_steps.cpp).
sp::Response wait_for(const sp::steps::WaitFor& step);
sp::Response wait_idle();

// Scrolling (scroll_steps.cpp).
sp::Response scroll_to(const sp::steps::ScrollTo& step);

// Pointer (pointer_steps.cpp).
sp::Response tap(const sp::steps::Tap& step);
sp::Response press(const sp::steps::Press& step);
sp::Response long_press(const sp::steps::LongPress& step);
sp::Response double_tap(const sp::steps::DoubleTap& step);
sp::Response touches(const sp::steps::Touches& step);
sp::Response pointer(const sp::steps::Pointer& step);
sp::Response hover(const sp::steps::Hover& step);

// Gestures (gesture_steps.cpp).
sp::Response drag(const sp::steps::Drag& step);
sp::Response pan(const sp::steps::Pan& step);
sp::Response pinch(const sp::steps::Pinch& step);
sp::Response rotate(const sp::steps::Rotate& step);

// Keys (key_steps.cpp).
sp::Response key(const sp::steps::Key& step);

// Text and values (value_steps.cpp).
sp::Response submit(const sp::steps::Submit& step);
sp::Response input(const sp::steps::Input& step);
sp::Response set_value(const sp::steps::SetValue& step);
sp::Response toggle(const sp::steps::Toggle& step);
sp::Response activate(const sp::steps::Activate& step);
sp::Response select(const sp::steps::Select& step);

// Presence, text, value, focus and what the application told the system
// (assertion_steps.cpp).
sp::Response assert_visible(const sp::steps::AssertVisible& step);
sp::Response assert_missing(const sp::steps::AssertMissing& step);
sp::Response assert_hidden(const sp::steps::AssertHidden& step);
sp::Response assert_text(const sp::steps::AssertText& step);
sp::Response assert_value(const sp::steps::AssertValue& step);
sp::Response focus(const sp::steps::Focus& step);
sp::Response assert_focused(const sp::steps::AssertFocused& step);
sp::Response assert_opened_url(const sp::steps::AssertOpenedUrl& step);
sp::Response assert_announced(const sp::steps::AssertAnnounced& step);

// Frames, displayed and native state, accessibility, placeholders
// (state_check_steps.cpp).
sp::Response assert_frame(const sp::steps::AssertFrame& step);
sp::Response assert_displayed(const sp::steps::AssertDisplayed& step);
sp::Response assert_native(const sp::steps::AssertNative& step);
sp::Response a11y_audit(const sp::steps::A11yAudit& step);
sp::Response assert_no_placeholders(const sp::steps::AssertNoPlaceholders& step);

// Pixels and screenshots (capture_steps.cpp); `sequence` is the step's dispatch number.
sp::Response sample_pixel(const sp::steps::SamplePixel& step, std::uint32_t sequence);
sp::Response screenshot(const sp::steps::Screenshot& step, std::uint32_t sequence);

// Drop (drop_steps.cpp).
sp::Response drop(const sp::steps::Drop& step);

// Rows, trees and undo (row_steps.cpp).
sp::Response reorder(const sp::steps::Reorder& step);
sp::Response delete_row(const sp::steps::DeleteRow& step);
sp::Response swipe_row(const sp::steps::SwipeRow& step);
sp::Response expand(const sp::steps::Expand& step);
sp::Response tree_move(const sp::steps::TreeMove& step);
sp::Response undo();
sp::Response redo();

// Web evaluation (web_eval_steps.cpp).
sp::Response web_eval(const sp::steps::WebEval& step);

// Context menus and the menu bar (menu_steps.cpp).
sp::Response context_menu(const sp::steps::ContextMenu& step);
sp::Response menu(const sp::steps::Menu& step);

// Toolbar (toolbar_steps.cpp).
sp::Response toolbar(const sp::steps::Toolbar& step);

// Routes and URLs (navigation_steps.cpp).
sp::Response deep_link(const sp::steps::DeepLink& step);
sp::Response open_url(const sp::steps::OpenUrl& step);
sp::Response navigate(const sp::steps::Navigate& step);
sp::Response nav_back(const sp::steps::NavBack& step);
sp::Response assert_route(const sp::steps::AssertRoute& step);

// Dialogs and pickers (dialog_steps.cpp).
sp::Response dialog_mode(const sp::steps::DialogMode& step);
sp::Response assert_not_presented();
sp::Response assert_presented(const sp::steps::AssertPresented& step);
sp::Response respond(const sp::steps::Respond& step);

// Windows and size classes (window_steps.cpp).
sp::Response close_window(const sp::steps::CloseWindow& step);
sp::Response size_class(const sp::steps::SizeClass& step);
sp::Response resize(const sp::steps::Resize& step);

}  // namespace yat::script::executor
