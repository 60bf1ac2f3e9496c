// Drawing a window's picture: its parts joined so none is drawn twice, a
// scroll's moves made within its pixels, its source drawn over the backdrop,
// and a capture of it drawn whole. The presenting of frames and captures for
// tests both draw through here, so a frame's parts add up to a capture.
#include "yat/platform/win32/presentation.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "windows/display.hpp"
#include "windows/picture_parts.hpp"
#include "windows/surfaces.hpp"
#include "world.hpp"
#include "yat/platform/win32/system.hpp"

namespace yat::platform::win32 {

namespace {

constexpr std::uint32_t light_backdrop = 0xFFF3F3F3;
constexpr std::uint32_t dark_backdrop = 0xFF202020;
std::atomic<bool> refuse_next{false};  // a test's picture that finds no memory
std::atomic<std::uint64_t> refused{0};

// Moves the rows of `pixels` inside `move.area` by its offsets; what the move
// leaves uncovered keeps its old pixels.
void move_pixels(std::span<std::uint32_t> pixels, int width, const Move& move) {
    const RECT to = filled_by(move);
    if (nothing_in(to)) return;
    const auto row_of = [&](LONG y) { return pixels.data() + static_cast<std::size_t>(y) * width; };
    const std::size_t count = static_cast<std::size_t>(to.right - to.left);
    // Rows in the order that reads each before it is written over.
    if (move.dy > 0) {
        for (LONG y = to.bottom - 1; y >= to.top; --y)
            std::memmove(row_of(y) + to.left, row_of(y - move.dy) + to.left - move.dx, count * sizeof(std::uint32_t));
    } else {
        for (LONG y = to.top; y < to.bottom; ++y)
            std::memmove(row_of(y) + to.left, row_of(y - move.dy) + to.left - move.dx, count * sizeof(std::uint32_t));
    }
}

// Past `max_picture_parts`, the two parts whose box holds the fewest pixels
// beyond them become that box, and what the others held of it is taken out of
// them, until few enough are left: a list's moved rows, its scroll bar and a
// count above them are drawn with the pixels round each, not in one box over
// the whole list. Joins that keep cutting others apart end in the bounding box.
void join_nearest_parts(std::vector<RECT>& parts) {
    for (std::size_t joins = 0; parts.size() > max_picture_parts; ++joins) {
        if (joins == 4 * max_picture_parts) return bound_parts(parts);
        std::size_t best_a = 0, best_b = 1;
        long long least = std::numeric_limits<long long>::max();
        for (std::size_t a = 0; a < parts.size(); ++a)
            for (std::size_t b = a + 1; b < parts.size(); ++b) {
                const long long beyond = area_of(united(parts[a], parts[b])) - area_of(parts[a]) - area_of(parts[b]);
                if (beyond < least) least = beyond, best_a = a, best_b = b;
            }
        const RECT joined = united(parts[best_a], parts[best_b]);
        std::vector<RECT> kept;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (i != best_a && i != best_b) add_outside(kept, parts[i], joined);
        kept.push_back(joined);
        parts = std::move(kept);
    }
}

}  // namespace

std::shared_ptr<Picture> lendable_picture() {
    auto picture = std::make_shared<Picture>();
    picture->lendable = true;
    return picture;
}

std::vector<RECT> parts_of(std::vector<RECT> rects, int width, int height) {
    std::vector<RECT> parts;
    for (const RECT& r : rects) {
        RECT part = clamped(r, width, height);
        if (nothing_in(part)) continue;
        // Joining may make a part meet one it did not: go on until none is joined.
        for (bool joined = true; joined;) {
            joined = false;
            for (auto it = parts.begin(); it != parts.end(); ++it)
                if (meet_or_touch(*it, part) && area_of(united(*it, part)) <= area_of(*it) + area_of(part)) {
                    part = united(*it, part);
                    parts.erase(it);
                    joined = true;
                    break;
                }
        }
        std::vector<RECT> pieces{part};
        for (const RECT& held : parts) {
            std::vector<RECT> outside;
            for (const RECT& piece : pieces) add_outside(outside, piece, held);
            pieces = std::move(outside);
        }
        parts.insert(parts.end(), pieces.begin(), pieces.end());
        join_nearest_parts(parts);
    }
    return parts;
}

Redrawn redraw(Picture& picture, const Source* source, int width, int height, UINT dpi, std::uint32_t backdrop,
               bool whole, std::vector<RECT> damage, std::span<const Move> moves) {
    if (!picture.made || picture.width != width || picture.height != height || picture.dpi != dpi ||
        picture.backdrop != backdrop) {
        picture.width = width;
        picture.height = height;
        picture.dpi = dpi;
        picture.backdrop = backdrop;
        // A size the process cannot hold a picture of is refused, not its end:
        // the window shows nothing until it has one that fits.
        const std::size_t count = static_cast<std::size_t>(width) * height;
        picture.shown = {};
        picture.lent = nullptr;
        try {
            if (refuse_next.exchange(false)) throw std::bad_alloc();
            if (picture.lendable && connected.load()) picture.lent = display_picture_memory(count);
            if (picture.lent) {
                picture.own = {};
                picture.shown = {picture.lent.get(), count};
                std::ranges::fill(picture.shown, backdrop);
            } else {
                picture.own.assign(count, backdrop);
                picture.shown = picture.own;
            }
        } catch (const std::bad_alloc&) {
            const bool lendable = picture.lendable;
            picture = Picture{};
            picture.lendable = lendable;
            refused.fetch_add(1);
            return {};
        }
        picture.made = true;
        whole = true;
    }
    Redrawn redrawn;
    if (!whole)
        for (Move move : moves) {
            move.area = clamped(move.area, width, height);
            move_pixels(picture.shown, width, move);
            redrawn.moved.push_back(move);
        }
    redrawn.drawn = whole ? parts_of({RECT{0, 0, width, height}}, width, height)
                          : parts_of(std::move(damage), width, height);
    // What a box holds beyond the parts is drawn again to what the picture shows
    // there already: each box is drawn under a clip of its own, as a whole picture is.
    const std::vector<RECT> boxes = paint_boxes(redrawn.drawn);
    const bool painting = source != nullptr && source->paint;
    for (const RECT& r : boxes) {
        if (painting && source->cover && source->cover(r)) continue;
        for (LONG y = r.top; y < r.bottom; ++y)
            std::fill_n(picture.shown.data() + static_cast<std::size_t>(y) * width + r.left, r.right - r.left,
                        backdrop);
    }
    if (!boxes.empty() && painting) source->paint(picture.shown.data(), width, height, dpi, boxes);
    return redrawn;
}

PaintSource test_pattern() {
    return [](std::uint32_t* pixels, int width, int height, UINT, std::span<const RECT> damage) {
        for (const RECT& r : damage)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    // A quarter is half transparent, a band fully so: the backdrop shows there.
                    const std::uint32_t alpha = x < width / 4 ? 128 : (y / 16) % 5 == 4 ? 0 : 255;
                    const std::uint32_t colour[] = {static_cast<std::uint32_t>(((x / 8 + y / 8) % 2) * 200),
                                                    static_cast<std::uint32_t>(y * 255 / std::max(1, height - 1)),
                                                    static_cast<std::uint32_t>(x * 255 / std::max(1, width - 1))};
                    std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
                    std::uint32_t out = 0xFF000000;
                    for (int c = 0; c < 3; ++c) {
                        const std::uint32_t below = (pixel >> (8 * c)) & 0xFF;
                        out |= (colour[c] * alpha + below * (255 - alpha) + 127) / 255 << (8 * c);
                    }
                    pixel = out;
                }
    };
}

std::optional<ClientLook> look_of(HWND window, const char* call) {
    std::lock_guard lock(world().mutex);
    Window* w = owned_window(window, call);
    if (w == nullptr || w->parent != nullptr || w->message_only) return std::nullopt;
    ClientLook look;
    look.width = std::max(0, static_cast<int>(w->client.right - w->client.left));
    look.height = std::max(0, static_cast<int>(w->client.bottom - w->client.top));
    look.strip = std::max(0, static_cast<int>(w->client.top - w->rect.top));
    look.dpi = w->dpi;
    look.backdrop = system_values().dark_theme ? dark_backdrop : light_backdrop;
    return look;
}

std::optional<WindowCapture> capture_window(HWND window) {
    std::optional<ClientLook> look = look_of(window, "capture_window");
    if (!look) return std::nullopt;
    std::shared_ptr<const Source> source;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found != surfaces().by_window.end()) source = found->second.source;
    }
    WindowCapture capture;
    capture.width = look->width;
    capture.client_top = look->strip;
    capture.height = capture.client_top + look->height;
    capture.pixels.assign(static_cast<std::size_t>(capture.width) * capture.height, look->backdrop);
    if (capture.width > 0 && look->height > 0) {
        // A picture of its own, drawn whole: what a frame's parts must add up to.
        Picture picture;
        redraw(picture, source.get(), look->width, look->height, look->dpi, look->backdrop, true, {});
        std::ranges::copy(picture.shown, capture.pixels.begin() + static_cast<std::ptrdiff_t>(capture.client_top) *
                                                                       capture.width);
    }
    return capture;
}

std::uint64_t refused_pictures() { return refused.load(); }

namespace testing {
void refuse_next_picture() { refuse_next.store(true); }
}  // namespace testing

}  // namespace yat::platform::win32
