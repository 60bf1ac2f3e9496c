// The damage an island keeps of its picture, as the files that note changes
// (damage.cpp), move pixels a scroll already shows (pixel_moves.cpp) and hand
// each frame's parts to the window layer (frame_damage.cpp) share it: the
// thread's change counts, each island's record since its last frame, and where
// an element is painted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/node.hpp"
#include "render/render.hpp"
#include "yat/platform/gfx/geometry.hpp"

namespace xaml::impl {

// Every change on the thread counts: a brush's colour is not in any tree, yet it is painted.
inline thread_local std::uint64_t changes = 0;
// Changes whose place is not known: each island of the thread draws all of its picture again.
inline thread_local std::uint64_t changes_anywhere = 0;

// A subtree of more elements than this is not compared: its walk would cost
// more than it may save.
inline constexpr std::size_t kMaxComparedElements = 1500;

// A subtree taken out of a parent in sight, with what it painted, until the
// frame compares it with the child found at its place then.
struct Departure {
    std::weak_ptr<Node> parent;
    std::size_t index = 0;
    std::size_t siblings = 0;  // the parent's children with it
    std::vector<PaintedRecord> painted;
    yat::platform::gfx::Rect before;  // where all of it was painted
};

// The records of a subtree a frame compared with what it took the place of,
// kept while nothing is noted in it, over it or of the looks it shows: should
// it leave, it still paints them, and they need no walk of it.
struct KeptPainting {
    std::weak_ptr<Node> subtree;
    std::vector<PaintedRecord> painted;
    yat::platform::gfx::Matrix transform;  // its own to the island's, then
    yat::platform::gfx::Rect visible;      // what the viewports it lies in showed of it
    std::uint64_t anywhere = 0;            // changes_anywhere then
    const Node* focused = nullptr;
    bool window_focused = false;
};

struct PaintedState {
    std::uint64_t seen = 0;
    std::uint64_t seen_anywhere = 0;
    std::uint64_t drawn = 0;
    // Since the last frame: where changed elements were painted, and the
    // elements, to find where they are painted now.
    std::vector<yat::platform::gfx::Rect> damage;
    // With whether what lies below them is drawn again too.
    std::vector<std::pair<std::weak_ptr<Node>, bool>> changed;
    std::unordered_map<const Node*, std::size_t> changed_at;  // where each is in `changed`
    std::vector<std::weak_ptr<Node>> in_parts;  // text boxes that find their own damage
    std::vector<Departure> departed;
    std::size_t in_sight = 0;  // of the changed elements, those painted where they show
    bool whole = false;
    std::optional<KeptPainting> kept;
};

// Keeps what `subtree`, compared at this frame, paints now.
void keep_painting(Node& island, const NodePtr& subtree, std::vector<PaintedRecord> painted);
// Forgets the kept painting when what changes at `n` may change it: `n` lies
// in the kept subtree, or the kept subtree in `n`.
void forget_kept_painting(PaintedState& state, const Node& n);

bool is_element(const Node& n);
// The part both rectangles cover, empty where they do not meet.
yat::platform::gfx::Rect common(const yat::platform::gfx::Rect& a, const yat::platform::gfx::Rect& b);
// The transform from `element`'s own coordinates to the island's, as
// paint_node and paint_island compose it: the places and render transforms of
// the element and its ancestors, up to the open popup they lie in or the content.
yat::platform::gfx::Matrix element_transform(const Node& element);
// Where `element` (and with `subtree` what lies below it) is painted now, in island coordinates.
yat::platform::gfx::Rect painted_bounds(const Node& element, bool subtree = true);
// What `element` and its subtree paint, as records to compare with another subtree's.
std::vector<PaintedRecord> painting_of(const Node& element, Node& island);
// The elements of `n`'s subtree, counted up to a little past `limit`.
std::size_t elements_in(const Node& n, std::size_t limit);

}  // namespace xaml::impl
