// What the backend remembers about the native elements it made, per UI thread.
//
// The record (`BackendState`, src/state) is a `ThreadRecord` of `Guarded` fields,
// created on first use and torn down with the thread; only the UI thread uses
// it. Every function here borrows one field for one map operation and copies out
// what it answers, so nothing is held across a shim call, a sink call or a
// closure of the core: those may come back into the backend. A nested use of a
// field, or any use after the thread began tearing the record down, is a Panic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/tree/native_backend.hpp"

namespace yat::winui {

using core::NativeHandle;

// ---- The core's event sink ----------------------------------------------------------

// Replaces the sink (none: remove it); the previous one is dropped after the
// field is let go.
void install_event_sink(core::EventSink sink);
// A shared reference to the sink, or null when none is installed.
std::shared_ptr<const core::EventSink> event_sink();

// ---- Window sizes and covers ----------------------------------------------------------

struct WindowSize {
    double width = 0.0;
    double height = 0.0;
};
void store_main_window_size(WindowSize size);
WindowSize main_window_size();

// Covers in order of presentation, the last on top, each with its node; a cover
// shown twice is there twice, and a removal takes its first entry.
void push_cover(NativeHandle cover, std::uint64_t node);
void remove_cover(NativeHandle cover);
// Removes every entry of a released cover.
void forget_cover(NativeHandle cover);
std::optional<std::uint64_t> top_cover_node();

// ---- Texts the backend itself set -----------------------------------------------------

// The text the program last wrote into a field, so the field's report of it is
// not taken for a user edit.
void remember_programmatic_text(std::uint64_t field_node, std::string text);
// True when the last programmatic write equals `text` (the write stays
// remembered); otherwise forgets it and answers false.
bool take_pending_text(std::uint64_t field_node, std::string_view text);
void forget_programmatic_text(std::uint64_t field_node);
// The text last set on a selectable label.
void remember_label_text(std::uint64_t label_node, std::string text);
std::optional<std::string> label_text_of(std::uint64_t label_node);
void forget_label_text(std::uint64_t label_node);

// ---- Targets of container callbacks ------------------------------------------------

// Where a navigation view's selection goes.
void set_nav_selection_target(std::uint64_t nav_node, std::uint64_t target);
std::optional<std::uint64_t> nav_selection_target(std::uint64_t nav_node);
// The nodes sized by one content area of a navigation view (0 main, 1 pane).
void set_nav_area_targets(std::uint64_t nav_node, std::int32_t area, std::vector<std::uint64_t> targets);
std::vector<std::uint64_t> nav_area_targets(std::uint64_t nav_node, std::int32_t area);
// An inspector's two hosts: the main content's node and the pane's node.
void set_inspector_hosts(std::uint64_t inspector_node, std::uint64_t main_host, std::uint64_t pane_host);
// Pane 1 the pane's host, anything else the main one; none for an unknown inspector.
std::optional<std::uint64_t> inspector_host(std::uint64_t inspector_node, std::int32_t pane);

// ---- Batches that one posted task settles ---------------------------------------------

// Adds a node; true when the set was empty before (the caller posts the task).
bool add_pending_relayout(std::uint64_t node);
std::vector<std::uint64_t> take_pending_relayout();
bool add_loaded_node(std::uint64_t node);
std::vector<std::uint64_t> take_loaded_nodes();

// Ends the thread's record now (the UI thread's orderly teardown); later uses panic.
void destroy_backend_state() noexcept;

}  // namespace yat::winui
