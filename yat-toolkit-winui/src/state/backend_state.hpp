// The backend's per-thread record: one `Guarded` field per concern, plus the two
// plain cells that are only ever copied in and out. Only the state module's
// functions (yat/winui/state/backend_state.hpp) reach it.
#pragma once

#include <set>
#include <unordered_map>

#include "yat/base/guarded.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/winui/state/backend_state.hpp"

namespace yat::winui {

struct CoverEntry {
    NativeHandle cover = 0;
    std::uint64_t node = 0;
};

struct InspectorHosts {
    std::uint64_t main_host = 0;
    std::uint64_t pane_host = 0;
};

struct NavArea {
    std::uint64_t nav = 0;
    std::int32_t area = 0;
    friend bool operator==(const NavArea&, const NavArea&) = default;
};
struct NavAreaHash {
    std::size_t operator()(const NavArea& key) const noexcept {
        return std::hash<std::uint64_t>{}(key.nav) ^ (static_cast<std::size_t>(key.area) << 1);
    }
};

struct BackendState {
    Guarded<std::shared_ptr<const core::EventSink>> event_sink;
    Guarded<std::set<std::uint64_t>> pending_relayout_nodes;
    Guarded<std::set<std::uint64_t>> loaded_nodes;
    Guarded<std::vector<CoverEntry>> covers;
    WindowSize main_window_size;  // plain cell
    Guarded<std::unordered_map<std::uint64_t, std::string>> programmatic_texts;
    Guarded<std::unordered_map<std::uint64_t, std::string>> selectable_label_texts;
    Guarded<std::unordered_map<std::uint64_t, std::uint64_t>> nav_selection_targets;
    Guarded<std::unordered_map<NavArea, std::vector<std::uint64_t>, NavAreaHash>> nav_area_targets;
    Guarded<std::unordered_map<std::uint64_t, InspectorHosts>> inspectors;
};

using BackendStateRecord = ThreadRecord<BackendState>;

inline BackendState& backend_state() { return BackendStateRecord::get(); }

}  // namespace yat::winui
