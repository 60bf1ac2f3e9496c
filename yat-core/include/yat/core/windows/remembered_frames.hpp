// Remembered window frames: where each keyed window was, across runs.
//
// The frames live in "yat-windows.txt" in the per-user configuration directory,
// one line per key: key, x, y, width, height and "1"/"0" for maximised, separated
// by tabs. Every call reads the whole file again; nothing is cached. Lines this
// code cannot read are never used and never dropped. A save replaces the file as a
// whole (a temporary file renamed over it), so a failed write keeps the old frames.
// UI thread only: two processes saving at once leave the last writer's file.
#pragma once

#include <optional>
#include <string_view>

namespace yat::core {

struct RememberedFrame {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;   // > 0
    double height = 0.0;  // > 0
    bool maximized = false;
    friend bool operator==(const RememberedFrame&, const RememberedFrame&) = default;
};

// The frame of the first readable line with exactly this key.
std::optional<RememberedFrame> remembered_frame(std::string_view key);

// Records the frame as the key's only line, moved to the end. Nothing is saved
// (a debug line says why) for a frame with a non-finite field or an empty size, or
// for a key holding a tab or a line break, which would split its line.
void save_frame(std::string_view key, const RememberedFrame& frame);

}  // namespace yat::core
