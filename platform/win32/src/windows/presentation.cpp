// Paint sources, window captures and the frames the display shows.
#include "yat/platform/win32/presentation.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <utility>

#include "system/monitors.hpp"
#include "windows/display.hpp"
#include "windows/picture_parts.hpp"
#include "windows/window_moves.hpp"
#include "world.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/win32/windows.hpp"

namespace yat::platform::win32 {

namespace {

constexpr std::uint32_t light_backdrop = 0xFFF3F3F3;
constexpr std::uint32_t dark_backdrop = 0xFF202020;
// At most 60 frames a second for each window, of the whole window: a frame
// holds the next back for its share of the window's pixels, so a small one
// (a button's pressed look) lets the larger change that follows it (the view
// a click opens) show as soon as it is drawn.
constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 60);

std::chrono::microseconds hold_after(const std::vector<RECT>& drawn, int width, int height) {
    if (width <= 0 || height <= 0) return frame_interval;
    std::int64_t pixels = 0;
    for (const RECT& r : drawn) pixels += std::int64_t{r.right - r.left} * (r.bottom - r.top);
    const std::int64_t all = std::int64_t{width} * height;
    return std::chrono::microseconds(frame_interval.count() * std::min(pixels, all) / all);
}

// The images of a window's small and big icons, one of each size, smallest
// first: the icons' own images before the other sizes of their files.
std::vector<IconPixels> icon_sizes(const HICON (&icons)[2]) {
    std::vector<IconPixels> own, family;
    for (HICON icon : {icons[ICON_BIG], icons[ICON_SMALL]}) {
        std::vector<IconPixels> images = icon_images(icon);
        if (images.empty()) continue;
        own.push_back(std::move(images.front()));
        std::move(images.begin() + 1, images.end(), std::back_inserter(family));
    }
    std::vector<IconPixels> sizes;
    for (std::vector<IconPixels>* from : {&own, &family})
        for (IconPixels& image : *from)
            if (image.width > 0 && image.height > 0 && std::ranges::none_of(sizes, [&](const IconPixels& kept) {
                    return kept.width == image.width && kept.height == image.height;
                }))
                sizes.push_back(std::move(image));
    std::ranges::stable_sort(sizes, {}, [](const IconPixels& image) { return std::int64_t{image.width} * image.height; });
    return sizes;
}

// A window's picture between frames: what its source drew over the backdrop,
// as the display has it. Only the window's thread touches the pixels. A
// window's own picture is kept in memory the display reads it from, when it
// lends some: a frame's parts then go to it without a copy.
struct Picture {
    int width = 0;
    int height = 0;
    UINT dpi = 0;
    std::uint32_t backdrop = 0;
    std::span<std::uint32_t> shown;  // opaque, in `own` or `lent`
    std::vector<std::uint32_t> own;
    std::shared_ptr<std::uint32_t[]> lent;
    bool lendable = false;  // a window's own, not a capture's
    bool made = false;
};

std::shared_ptr<Picture> lendable_picture() {
    auto picture = std::make_shared<Picture>();
    picture->lendable = true;
    return picture;
}

using Move = PictureMove;

// What draws a window's picture, and where it needs no backdrop under it.
struct Source {
    PaintSource paint;
    PaintCover cover;
};

struct Surface {
    std::uint64_t thread = 0;
    std::shared_ptr<const Source> source;
    bool shown = false;  // on the display now
    bool dirty = true;
    bool whole = true;          // all of the picture is to be drawn again
    std::vector<RECT> damage;   // else these parts of it
    std::vector<Move> moves;    // before those are drawn, in order
    std::vector<RECT> exposed;  // parts the display lost, sent again from the kept picture
    int width = 0;              // the client's size as last placed: where exposures count
    int height = 0;
    Instant last_frame{};
    std::chrono::microseconds hold = frame_interval;  // after the last frame, before the next
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    std::shared_ptr<Picture> picture = lendable_picture();
    bool seen = true;
    bool seen_news = false;  // `seen` changed and the watcher has not been told
    std::shared_ptr<const std::function<void()>> seen_watcher;
};

// Taken after the window layer's lock when both are held, never before it.
struct Surfaces {
    std::mutex mutex;
    std::map<HWND, Surface> by_window;
};
Surfaces& surfaces() {
    static Surfaces* const instance = new Surfaces();
    return *instance;
}

std::atomic<bool> connected{false};
std::atomic<bool> headless_presents{false};
std::atomic<bool> refuse_next{false};  // a test's picture that finds no memory
std::atomic<std::uint64_t> refused{0};

void wake_thread(std::uint64_t thread) {
    std::lock_guard lock(world().mutex);
    if (auto queue = queue_of(thread)) queue->wake.notify_all();
}

// The parts inside the picture, none overlapping another, so no pixel is
// drawn or sent twice; past `max_picture_parts`, their bounding box. Two that
// overlap or touch are joined when their bounding box is no larger than the two
// together (the rows of a list, each changed, are one part, and a view's few
// changes beside them stay apart from it, not all one box); otherwise a part
// keeps only what those held do not cover (a scroll's strip across the list
// beside its scroll bar's length is two parts, not the whole list). Never more
// than `max_picture_parts` are held, so each rectangle costs the same however
// many come.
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
        bound_parts(parts);
    }
    return parts;
}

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

// What a frame changed of a picture: the moves made within it, in order, then
// the parts drawn again.
struct Redrawn {
    std::vector<Move> moved;
    std::vector<RECT> drawn;
};

// The window's picture now, of its size, DPI and theme: the parts `moves` name
// moved, then the parts `whole` or `damage` name drawn again by the source
// over the backdrop. Window's thread, without the lock.
Redrawn redraw(Picture& picture, const Source* source, int width, int height, UINT dpi, std::uint32_t backdrop,
               bool whole, std::vector<RECT> damage, std::span<const Move> moves = {}) {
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

}  // namespace

void set_paint_source(HWND window, PaintSource source, PaintCover cover) {
    std::uint64_t thread;
    {
        std::lock_guard lock(world().mutex);
        Window* w = owned_window(window, "set_paint_source");
        if (w == nullptr) return;
        thread = w->thread;
        std::lock_guard own(surfaces().mutex);
        Surface& surface = surfaces().by_window[window];
        surface.thread = thread;
        surface.source = source ? std::make_shared<const Source>(Source{std::move(source), std::move(cover)}) : nullptr;
        surface.dirty = true;
        surface.whole = true;
    }
    wake_thread(thread);
}

void invalidate_picture(HWND window) {
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        found->second.dirty = true;
        found->second.whole = true;
        found->second.damage.clear();
        found->second.moves.clear();
        thread = found->second.thread;
    }
    wake_thread(thread);
}

void invalidate_picture(HWND window, const RECT& part) {
    if (nothing_in(part)) return;
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        Surface& surface = found->second;
        surface.dirty = true;
        if (!surface.whole) surface.damage.push_back(part);
        thread = surface.thread;
    }
    wake_thread(thread);
}

void scroll_picture(HWND window, const RECT& area, int dx, int dy) {
    if (nothing_in(area) || (dx == 0 && dy == 0)) return;
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        Surface& surface = found->second;
        thread = surface.thread;
        surface.dirty = true;
        if (surface.whole) return;  // all of it is drawn again anyway
        // What waits to be drawn again inside the area moves along: its old
        // pixels do. Each move adds a copy of what waits: held to the frame's
        // limit, notches between two frames cost the same.
        const Move move{area, dx, dy};
        move_along(surface.damage, move);
        surface.moves.push_back(move);
    }
    wake_thread(thread);
}

// The display reports each lost rectangle on its own, and another client can
// send any number: each costs the same, as the parts held stay within the
// frame's limit and one outside the picture is dropped here.
void picture_exposed(HWND window, const RECT& part) {
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end()) return;
        Surface& surface = found->second;
        const RECT inside = clamped(part, surface.width, surface.height);
        if (nothing_in(inside)) return;
        surface.dirty = true;
        surface.exposed.push_back(inside);
        bound_parts(surface.exposed);
        thread = surface.thread;
    }
    wake_thread(thread);
}

std::size_t pending_exposures(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() ? 0 : found->second.exposed.size();
}

void picture_visibility(HWND window, bool seen) {
    std::uint64_t thread;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end() || found->second.seen == seen) return;
        found->second.seen = seen;
        found->second.seen_news = true;
        thread = found->second.thread;
    }
    wake_thread(thread);
}

bool picture_seen(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() || found->second.seen;
}

void watch_picture_seen(HWND window, std::function<void()> changed) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    if (found == surfaces().by_window.end()) return;
    found->second.seen_watcher = changed ? std::make_shared<const std::function<void()>>(std::move(changed)) : nullptr;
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

namespace {
struct ClientLook {
    int width = 0;
    int height = 0;
    int strip = 0;
    UINT dpi = 0;
    std::uint32_t backdrop = 0;
};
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
}  // namespace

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

bool display_connected() { return connected.load(); }

std::uint32_t display_window(HWND window) { return display_window_of(window); }

std::uint64_t presented_frames(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() ? 0 : found->second.frames;
}

std::uint64_t presented_bytes(HWND window) {
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found == surfaces().by_window.end() ? 0 : found->second.bytes;
}

void present_without_display(bool on) { headless_presents.store(on); }

std::uint64_t refused_pictures() { return refused.load(); }

namespace testing {
void refuse_next_picture() { refuse_next.store(true); }
}  // namespace testing

std::optional<WindowCapture> presented_picture(HWND window) {
    std::shared_ptr<Picture> picture;
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end() || found->second.frames == 0) return std::nullopt;
        picture = found->second.picture;
    }
    return WindowCapture{picture->width, picture->height, 0,
                         std::vector<std::uint32_t>(picture->shown.begin(), picture->shown.end())};
}

bool display_up_to_date(HWND window) {
    {
        std::lock_guard own(surfaces().mutex);
        auto found = surfaces().by_window.find(window);
        if (found == surfaces().by_window.end() || !found->second.shown || found->second.frames == 0 ||
            found->second.dirty)
            return false;
    }
    // A small picture goes without waiting for the display: once it has been
    // handled, another client reading the window sees it. A copy within the
    // window is not done until the display told what it could not copy and
    // that went again.
    display_sync();
    if (!display_copies_answered(window)) return false;
    std::lock_guard own(surfaces().mutex);
    auto found = surfaces().by_window.find(window);
    return found != surfaces().by_window.end() && !found->second.dirty;
}

void picture_icons_changed(HWND window) {
    HICON icons[2] = {};
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr) return;
        icons[ICON_SMALL] = w->icons[ICON_SMALL];
        icons[ICON_BIG] = w->icons[ICON_BIG];
    }
    // Read once, here: a window is moved and sized far more often than its
    // icons change, and each change of place would copy every image again.
    std::vector<IconPixels> sizes = icon_sizes(icons);
    auto shared = sizes.empty() ? nullptr : std::make_shared<const std::vector<IconPixels>>(std::move(sizes));
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr) return;
        // Another thread's change meanwhile takes its own images after this.
        if (w->icons[ICON_SMALL] == icons[ICON_SMALL] && w->icons[ICON_BIG] == icons[ICON_BIG])
            w->icon_sizes = std::move(shared);
    }
    picture_window_changed(window);
}

void picture_window_changed(HWND window) {
    Placement placement;
    std::uint64_t thread;
    RECT outer{};
    {
        std::lock_guard lock(world().mutex);
        Window* w = find_window(window);
        if (w == nullptr || w->parent != nullptr || w->message_only) return;
        placement.client = w->client;
        placement.shown = (w->style & WS_VISIBLE) != 0;
        placement.minimised = (w->style & WS_MINIMIZE) != 0;
        placement.maximised = (w->style & WS_MAXIMIZE) != 0;
        placement.title = w->title;
        placement.class_name = w->class_name;
        placement.style = w->style;
        placement.owner = w->owner;
        placement.positioned = w->positioned;
        placement.icons = w->icon_sizes;
        thread = w->thread;
        outer = w->rect;
    }
    // A window without a frame that covers its monitor is full screen, as the
    // system takes it.
    placement.covers_monitor = placement.shown && !placement.minimised && same_rect(monitor_nearest(outer).rect, outer);
    placement.full_screen = placement.covers_monitor && (placement.style & (WS_CAPTION | WS_THICKFRAME)) == 0;
    bool on_screen = placement.shown && !placement.minimised;
    // The display is looked for once the first window shows, not before: a
    // process that never shows one never connects.
    if (!connected.load() && !headless_presents.load()) {
        if (!on_screen || !display_open()) return;
        connected.store(true);
    }
    // The limits a window manager keeps the window in, as the procedure answers now.
    if ((placement.style & WS_THICKFRAME) != 0) {
        ClientLimits limits = client_limits(window);
        placement.min_client = limits.min;
        placement.max_client = limits.max;
    }
    {
        std::lock_guard own(surfaces().mutex);
        Surface& surface = surfaces().by_window[window];
        surface.thread = thread;
        surface.shown = on_screen;
        surface.dirty = true;
        surface.whole = true;
        surface.width = std::max(0, static_cast<int>(placement.client.right - placement.client.left));
        surface.height = std::max(0, static_cast<int>(placement.client.bottom - placement.client.top));
    }
    if (connected.load()) display_place(window, placement);
}

void picture_window_gone(HWND window) {
    {
        std::lock_guard own(surfaces().mutex);
        surfaces().by_window.erase(window);
    }
    if (connected.load()) display_forget(window);
}

void invalidate_all_pictures() {
    std::vector<HWND> windows;
    {
        std::lock_guard own(surfaces().mutex);
        for (auto& [window, surface] : surfaces().by_window) windows.push_back(window);
    }
    for (HWND w : windows) invalidate_picture(w);
}

PictureWork present_due_pictures(std::unique_lock<std::mutex>& lock, std::uint64_t thread) {
    PictureWork work;
    if (!connected.load() && !headless_presents.load()) return work;
    struct Due {
        HWND window;
        std::shared_ptr<const Source> source;
        std::shared_ptr<Picture> picture;
        bool whole;
        std::vector<RECT> damage, exposed;
        std::vector<Move> moves;
        bool paced;  // a frame, not only what the display lost sent again
    };
    std::vector<Due> due;
    std::vector<std::shared_ptr<const std::function<void()>>> told;
    Instant now = monotonic_now();
    {
        std::lock_guard own(surfaces().mutex);
        for (auto& [window, surface] : surfaces().by_window) {
            if (surface.thread == thread && std::exchange(surface.seen_news, false) && surface.seen_watcher)
                told.push_back(surface.seen_watcher);
            if (surface.thread != thread || !surface.shown || !surface.dirty) continue;
            Instant next = surface.last_frame + surface.hold;
            // Sending again what the display lost waits for no frame: it draws nothing.
            bool only_exposed = !surface.whole && surface.damage.empty() && surface.moves.empty();
            if (now < next && !only_exposed) {
                work.next = work.next ? std::min(*work.next, next) : next;
                continue;
            }
            surface.dirty = false;
            if (!only_exposed) surface.last_frame = now;
            due.push_back(Due{window, surface.source, surface.picture, surface.whole, std::move(surface.damage),
                              std::move(surface.exposed), std::move(surface.moves), !only_exposed});
            surface.whole = false;
            surface.damage.clear();
            surface.exposed.clear();
            surface.moves.clear();
        }
    }
    if (due.empty() && told.empty()) return work;
    lock.unlock();
    for (const auto& watcher : told) (*watcher)();
    for (Due& d : due) {
        std::optional<ClientLook> look = look_of(d.window, "present");
        if (!look || look->width == 0 || look->height == 0) continue;
        bool fresh = !d.picture->made;
        Redrawn redrawn = redraw(*d.picture, d.source.get(), look->width, look->height, look->dpi, look->backdrop,
                                 d.whole, std::move(d.damage), d.moves);
        if (!d.picture->made) continue;
        std::vector<RECT> sent = std::move(redrawn.drawn);
        if (!fresh) sent.insert(sent.end(), d.exposed.begin(), d.exposed.end());
        sent = parts_of(std::move(sent), look->width, look->height);
        const std::chrono::microseconds hold = hold_after(sent, look->width, look->height);
        // What moved is moved by the display within the window: only the parts
        // drawn or lost go to it.
        std::uint64_t bytes = 0;
        if (connected.load()) {
            if (!sent.empty() || !redrawn.moved.empty())
                bytes = display_show(d.window, d.picture->shown.data(), look->width, look->height, redrawn.moved, sent);
        } else {
            for (const RECT& r : sent) bytes += static_cast<std::uint64_t>(r.right - r.left) * (r.bottom - r.top) * 4;
        }
        std::lock_guard own(surfaces().mutex);
        if (auto found = surfaces().by_window.find(d.window); found != surfaces().by_window.end()) {
            ++found->second.frames;
            found->second.bytes += bytes;
            if (d.paced) found->second.hold = hold;
        }
    }
    lock.lock();
    work.presented = true;
    return work;
}

}  // namespace yat::platform::win32
