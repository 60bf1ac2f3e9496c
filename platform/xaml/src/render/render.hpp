// The render pass: an island's tree painted with the software renderer in a
// flat look, and the island's picture kept in step with its tree.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "hosting/island.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace xaml::impl {

// Where the elements of an island paint with what lies below them, in their
// parents' coordinates (the painted boxes damage is noted by): measured once
// for all the parts of a frame, as the parts come to them, so that each part
// visits only the subtrees that paint inside it. For one frame: the island
// must not change while it is held.
class PaintedExtents {
public:
    explicit PaintedExtents(const IslandData& island);
    yat::platform::gfx::Rect in_parent(const Node& n);

private:
    yat::platform::gfx::Rect subtree(const Node& n);
    const Node* focused_;
    std::unordered_map<const Node*, yat::platform::gfx::Rect> in_parent_;
};

// What one element paints of its own where it stands, as a digesting painter
// takes its painting: elements of two subtrees whose records agree paint the
// same pixels there.
struct PaintedRecord {
    const ClassInfo* cls = nullptr;
    std::size_t end = 0;         // past the records of its subtree, which follow it
    std::uint64_t digest = 0;    // of what it asks the painter for, with the transform and clips
    yat::platform::gfx::Rect bounds;  // where it paints, island coordinates, inside its clips
};
// The records of `element` and the elements below it that paint, in the
// order they are painted: `above` is its parent's transform to the island,
// `visible` what the viewports it lies in show, in island coordinates.
std::vector<PaintedRecord> record_painting(IslandData& island, const Node& element,
                                          const yat::platform::gfx::Matrix& above, yat::platform::gfx::Rect visible);

// Paints the island's content and then its open popups with `painter`, over a
// target of the island's client size, inside the painter's clip; with
// `measured` (of the island as it is now), only the subtrees that paint
// inside the clip.
void paint_island(IslandData& island, yat::platform::gfx::Painter& painter, PaintedExtents* measured = nullptr);
// Whether `inner` lies inside `outer`, edges included.
bool holds(const yat::platform::gfx::Rect& outer, const yat::platform::gfx::Rect& inner);
// Whether the island's content paints every pixel of `area` (device pixels of
// the island's client) opaque, over whatever lies there, before anything else
// it paints there: one of its elements fills a box round it with an opaque
// colour, as it is placed and nothing between clipping, turning or fading it.
bool paints_opaquely_over(const IslandData& island, const yat::platform::gfx::Rect& area);

// Something an island may show changed (a property, a child): the next frame
// tells the window layer its picture is stale, and resting islands wake for it.
// Without an element, where is not known: all of the picture is drawn again.
void note_picture_change();
// Something changed in `element` or its subtree (a property, its place): only
// where they were painted before and are painted after is drawn again.
void note_picture_change_in(Node& element);
// `child` is taken out of `parent`, where it was at `index`: where it was
// painted is drawn again, or, for a large subtree, only where what takes its
// place in this frame paints otherwise.
void note_child_leaving(Node& parent, std::size_t index, Node& child);
// `element` took another size where it stood: what it paints of its own is
// drawn again at both sizes; what lies below it, which notes its own moves,
// only where the element clips it, scales it or turns it about a point of its size.
void note_resized(Node& element);
// Something changed in a text box that finds for itself, at the next frame,
// the parts of it that look otherwise (its lines, caret and selection).
void note_parts_changed(Node& box);
// The pointer left `from` for `to` (either null): the hover look of the
// elements it left or entered changes, and theirs alone.
void note_hover_moved(const NodePtr& from, const NodePtr& to);
// A press moved from `from` to `to` (either null: pressed, let go): the
// pressed look of the elements it left or came to changes, and theirs alone.
void note_press_moved(const NodePtr& from, const NodePtr& to);
// The focus left `from` for `to` (either null, or the same element in another
// focus state): their focus visuals and caret change, and nothing else.
void note_focus_moved(const NodePtr& from, const NodePtr& to);
// The island's picture alone changed, with nothing to lay out (the caret
// blinked): this frame hands over the focused element's part.
void note_repaint(IslandData& island);
// Something will change at the next frame and note where itself (a view moving
// a frame on): the frame comes, and draws no more than those notes.
void note_frame_wanted();
// A scroll viewer's content is to be shown moved by (dx, dy) pixels in
// `presenter`, its viewport, and nothing else of it changed: the pixels shown
// of it move within the kept picture, and only what the move uncovers and what
// lies over the viewport are drawn again. False when that cannot be known to
// be the picture a repaint makes (a popup open, a fractional move, a look
// under the viewport that differs from place to place); the content's move is
// then drawn as any element's.
bool note_content_scrolled(Node& presenter, double dx, double dy);
// The `moving` children of `holder` are to be shown moved by (dx, dy) pixels
// and nothing else of them changed, as rows below one added or taken out: the
// pixels shown of `band` (the holder's coordinates, as far as it shows) move
// within the kept picture, and what the move uncovers, what lies over them
// and the holder's other children there are drawn again. False as for a scroll.
bool note_children_moved(Node& holder, yat::platform::gfx::Rect band, double dx, double dy,
                         std::span<const Node* const> moving);
// How many changes the thread has noted: a stamp to tell whether anything changed since.
std::uint64_t picture_change_count();
// Makes the island its window's paint source.
void attach_painting(Node& island);
// After a frame: invalidates the island's picture when anything changed since the last.
void frame_painted(Node& island);
// Frames at which the island handed its window a new picture.
std::uint64_t frames_drawn(Node& island);

}  // namespace xaml::impl

namespace xaml::impl {
// The element's subtree alone, its top-left at the surface's, at the surface's size.
void paint_element(const Node& element, yat::platform::gfx::Surface& target);
}  // namespace xaml::impl

namespace xaml::impl {
// The colour a brush value paints, with its opacity; nothing for no brush.
std::optional<yat::platform::gfx::Color> brush_color(const Value& brush);
}  // namespace xaml::impl
