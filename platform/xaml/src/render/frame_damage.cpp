// The parts each frame hands the window layer: an island's paint source and
// cover attached to its window, and at each frame the damage noted since the
// last turned into the window's pixels to draw again, after the frame's
// layout, with subtrees that took another's place compared element by element.
#include "render/render.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "render/damage.hpp"
#include "render/painted.hpp"
#include "text/text_box.hpp"
#include "yat/platform/win32/presentation.hpp"

namespace xaml::impl {

namespace gfx = yat::platform::gfx;

namespace {

// The window's pixels, as RECTs the window layer takes, that show all of an
// island rectangle at `scale`.
RECT pixels_of(const gfx::Rect& r, double scale) {
    return {static_cast<LONG>(std::floor(r.x * scale)), static_cast<LONG>(std::floor(r.y * scale)),
            static_cast<LONG>(std::ceil((r.x + r.width) * scale)),
            static_cast<LONG>(std::ceil((r.y + r.height) * scale))};
}

}  // namespace

void attach_painting(Node& island) {
    IslandData& data = island_data(island);
    std::weak_ptr<Node> weak = island.me;
    yat::platform::win32::set_paint_source(data.host, [weak](std::uint32_t* pixels, int width, int height, UINT,
                                                             std::span<const RECT> damage) {
        NodePtr shown = weak.lock();
        if (!shown) return;
        IslandData& data = island_data(*shown);
        // One part the size of the picture gains nothing from knowing where subtrees paint.
        const bool all = damage.size() == 1 && damage[0].left <= 0 && damage[0].top <= 0 &&
                         damage[0].right >= width && damage[0].bottom >= height;
        std::optional<PaintedExtents> measured;
        if (!all) measured.emplace(data);
        for (const RECT& r : damage) {  // each under a clip of its own, as the window layer asks
            gfx::Painter p(pixels, width, height);
            p.clip(gfx::Rect{static_cast<double>(r.left), static_cast<double>(r.top),
                             static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)});
            // At the scale the island was laid out at: text, strokes and shapes
            // drawn at the device's resolution.
            if (data.scale != 1) p.transform(gfx::Matrix::scaling(data.scale, data.scale));
            paint_island(data, p, measured ? &*measured : nullptr);
        }
    }, [weak](const RECT& part) {
        NodePtr shown = weak.lock();
        return shown && paints_opaquely_over(island_data(*shown),
                                             gfx::Rect{static_cast<double>(part.left), static_cast<double>(part.top),
                                                       static_cast<double>(part.right - part.left),
                                                       static_cast<double>(part.bottom - part.top)});
    }, [weak] {
        // What changed in the island since its last frame is laid out and handed
        // over by the next one: until then its picture would show it half made,
        // as elements not yet placed.
        NodePtr shown = weak.lock();
        if (!shown) return true;
        const PaintedState& s = state_of<PaintedState>(*shown);
        return !s.whole && s.seen_anywhere == changes_anywhere && s.damage.empty() && s.changed.empty() &&
               s.in_parts.empty() && s.departed.empty() && !island_data(*shown).repaint;
    });
    // Out of sight the caret rests; in sight again it blinks on.
    yat::platform::win32::watch_picture_seen(data.host, [] { wake_frames(); });
}

void frame_painted(Node& island) {
    auto& state = state_of<PaintedState>(island);
    IslandData& data = island_data(island);
    if (state.seen == changes && !data.repaint) return;
    state.seen = changes;
    data.repaint = false;
    const bool anywhere = state.seen_anywhere != changes_anywhere;
    state.seen_anywhere = changes_anywhere;
    std::vector<gfx::Rect> damage = std::move(state.damage);
    std::vector<std::pair<std::weak_ptr<Node>, bool>> changed = std::move(state.changed);
    std::vector<std::weak_ptr<Node>> in_parts = std::move(state.in_parts);
    std::vector<Departure> departed = std::move(state.departed);
    // Both taken now: a frame drawn whole for a change anywhere must not leave
    // the next one to be drawn whole again.
    const bool noted_whole = std::exchange(state.whole, false);
    bool whole = anywhere || noted_whole;
    // Changes noted while the frame was to be drawn whole were not told to it.
    if (whole) state.kept.reset();
    state.damage.clear();
    state.changed.clear();
    state.changed_at.clear();
    state.in_parts.clear();
    state.departed.clear();
    state.in_sight = 0;
    // Asked even when all is drawn: each box's record of its changes starts afresh.
    for (const auto& w : in_parts) {
        NodePtr n = w.lock();
        if (!n) continue;
        std::optional<std::vector<gfx::Rect>> parts = text_box_damage(*n);
        if (!n->live || island_of(*n).get() != &island) continue;  // gone: its old place is noted
        if (!parts) {
            changed.emplace_back(w, true);
            continue;
        }
        const gfx::Matrix to_island = element_transform(*n);
        for (const gfx::Rect& r : *parts) damage.push_back(mapped(to_island, r));  // each with its own margin
    }
    // A subtree taken out and the one put in its place draw again only the
    // elements whose painting differs, where each painted and paints now.
    std::vector<const Node*> compared;
    if (!whole)
        for (const Departure& d : departed) {
            NodePtr parent = d.parent.lock();
            const auto shared = std::ranges::count_if(departed, [&](const Departure& o) { return o.parent.lock() == parent; });
            NodePtr now = parent && parent->live && island_of(*parent).get() == &island && shared == 1 &&
                                  parent->children.size() == d.siblings
                              ? parent->children[d.index]
                              : nullptr;
            // Only a child put in this frame, drawn whole after its layout.
            const bool fresh = now && std::ranges::any_of(changed, [&](const auto& c) {
                return c.second && c.first.lock() == now;
            });
            std::vector<PaintedRecord> painted;
            if (fresh && now->live && elements_in(*now, kMaxComparedElements) <= kMaxComparedElements)
                painted = painting_of(*now, island);
            const bool same_shape = painted.size() == d.painted.size() &&
                                    std::ranges::equal(painted, d.painted, [](const auto& a, const auto& b) {
                                        return a.cls == b.cls && a.end == b.end;
                                    });
            if (!same_shape) {
                damage.push_back(d.before);
                continue;
            }
            compared.push_back(now.get());
            for (std::size_t i = 0; i < painted.size(); ++i)
                if (painted[i].digest != d.painted[i].digest) {
                    damage.push_back(d.painted[i].bounds);
                    damage.push_back(painted[i].bounds);
                }
            // What this frame shows of it, for when it leaves in turn.
            keep_painting(island, now, std::move(painted));
        }
    // Where the changed elements are painted now, after this frame's layout.
    for (const auto& [w, subtree] : changed) {
        NodePtr n = w.lock();
        if (!n || !n->live || island_of(*n).get() != &island) continue;  // gone: its old place is noted
        if (subtree && std::ranges::find(compared, n.get()) != compared.end()) continue;
        damage.push_back(painted_bounds(*n, subtree));
    }
    if (!whole && damage.empty()) return;
    ++state.drawn;
    if (whole) return yat::platform::win32::invalidate_picture(data.host);
    for (const gfx::Rect& r : damage) yat::platform::win32::invalidate_picture(data.host, pixels_of(r, data.scale));
}

std::uint64_t frames_drawn(Node& island) { return state_of<PaintedState>(island).drawn; }

}  // namespace xaml::impl
