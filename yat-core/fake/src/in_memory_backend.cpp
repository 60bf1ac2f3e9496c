/*
 * Implements each backend operation in two layers: a generated member that logs the call, runs a
 * queued callback and consults a script, then a `FakeImpl::behave` overload with the fake's own
 * effect. The overloads share a store of views keyed by handle, plus side tables for lists,
 * outlines, toolbars, menus and images, and note broken rules in `problems_` instead of stopping.
 * Released views keep their entry, so later calls on them can be recognised. `emit` and
 * `fire_frames` send traffic the other way, and `check` compares the store with the tree's logical
 * order.
 */
#include "yat/core/testing/in_memory_backend.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "yat/base/panic.hpp"
#include "yat/core/frame/frames.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/spec/app_spec.hpp"
#include "yat/spec/image_header.hpp"

namespace yat::core::testing {

namespace ops {
// Makes one empty type per operation. Its value carries no data; its type alone steers a call to
// the matching `behave` overload, which matters where two operations take the same arguments.
#define YAT_NATIVE_OP(index, result, name, params) struct name {};
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
}  // namespace ops

// The fake's own behaviour per operation. The generic overload gives the answer a
// platform with nothing to report gives; the others keep the view store and the
// platform state. Overloads are picked by the operation's tag.
struct FakeImpl {
    using F = InMemoryBackend;
    // Carries the result type as an ordinary argument, so the generic overload can deduce `R` and
    // return a value of it.
    template <class R>
    using Of = std::type_identity<R>;

    // Overload resolution prefers a specific overload only while its parameters bind as well as
    // `A&...` does. If an operation's parameter changes type or constness and its overload is not
    // changed with it, the call can still compile and land here, where it leaves the store alone.
    template <class R, class Tag, class... A>
    static R behave(F&, Of<R>, Tag, A&...) {
        // Value-initialised: false for a bool, zero for a number, empty for a vector or an
        // optional.
        if constexpr (!std::is_void_v<R>) return R{};
    }

    static void behave(F& f, Of<void>, ops::set_event_sink, EventSink& sink) { f.sink_ = std::move(sink); }
    static void behave(F& f, Of<void>, ops::run, const spec::AppSpec&, LaunchCallback& launch) {
        if (!f.main_window_size) return;
        f.launched = true;
        // The launch hands this backend to the tree; the loop below runs on it still.
        BackendLoop* loop = f.loop_;
        // Taken out ahead of the launch, like `loop`, so that once `launch` returns the rest of
        // this function uses locals and no longer touches `f`.
        auto turn = std::move(f.message_loop);
        launch(f.main_root_, f.main_window_size->width, f.main_window_size->height);
        if (loop) loop->run_pending();
        if (turn) turn();
        // The second pass picks up work that the turn itself posted.
        if (loop) loop->run_pending();
    }
    // Posted work waits for the injected loop, as it waits for the message loop.
    static void behave(F& f, Of<void>, ops::main_poster, PostedTask& task) {
        if (BackendLoop* loop = f.loop_) loop->post(std::move(task));
    }
    // The loop takes 32 bits of milliseconds. A longer delay is capped: 4294967296 becomes
    // 4294967295, where a bare cast would wrap it to 0 and run the task at once.
    static void behave(F& f, Of<void>, ops::delayed_poster, std::uint64_t& delay_ms, PostedTask& task) {
        if (BackendLoop* loop = f.loop_)
            loop->post_after(static_cast<std::uint32_t>(std::min<std::uint64_t>(delay_ms, UINT32_MAX)), std::move(task));
    }

    // Seeds the state a control shows from its typed props. Views made with other props keep
    // `slider_value` and `toggle_on` empty, and `emit` relies on that to tell which views react to
    // value and toggle events.
    static NativeHandle behave(F& f, Of<NativeHandle>, ops::create_view, std::string_view& kind, PropsRef& props,
                               std::uint64_t& node) {
        const NativeHandle made = f.new_view(std::string(kind), node);
        if (const auto* slider = props.get<SliderProps>()) f.find(made)->slider_value = slider->value;
        if (const auto* toggle = props.get<ToggleProps>()) f.find(made)->toggle_on = toggle->on;
        if (const auto* menu = props.get<NavMenuProps>()) f.nav_menus[made] = F::NavMenu{menu->selected, menu->rows};
        return made;
    }
    // Row containers belong to their native list; the tree never moves or releases them.
    static bool tree_touches_container(F& f, BackendOp op, NativeHandle view) {
        // An unknown handle and an ordinary view both answer false, so the caller goes on and does
        // its own null check. On true the problem is already noted, and the caller has to return
        // without changing the store.
        const F::View* v = f.find(view);
        if (!v || v->list == 0) return false;
        f.problems_.push_back(fmt::format("{} on row container {} of list {}", backend_op_name(op), view, v->list));
        return true;
    }
    // The container check covers the child alone: a row container is a valid parent, since cells
    // are put into it. `position` counts the parent's native children, not the tree's logical
    // ones.
    static void behave(F& f, Of<void>, ops::insert_view, NativeHandle& parent, NativeHandle& child,
                       std::size_t& position) {
        if (tree_touches_container(f, BackendOp::insert_view, child)) return;
        F::View* p = f.find(parent);
        F::View* c = f.find(child);
        if (!p || !c) return;
        // Detaching comes ahead of the position check because it can shorten the same list. With
        // children [a, b, c], inserting a again at 3 first leaves [b, c]; 3 is then beyond 2
        // children, so a second problem is noted and a goes to the end.
        if (c->parent != 0) {
            f.problems_.push_back(fmt::format("insert_view: view {} is still a native child of {}", child, c->parent));
            f.detach(*c);
        }
        if (position > p->children.size()) {
            f.problems_.push_back(fmt::format("insert_view: position {} beyond {} children", position,
                                              p->children.size()));
            // The insertion still happens, at the end, so that one bad position does not leave the
            // child missing from every later comparison.
            position = p->children.size();
        }
        p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(position), child);
        c->parent = parent;
    }
    static void behave(F& f, Of<void>, ops::remove_view, NativeHandle& parent, NativeHandle& child) {
        if (tree_touches_container(f, BackendOp::remove_view, child)) return;
        F::View* c = f.find(child);
        if (!c) return;
        // With the wrong parent named, the child stays where it is; the store keeps the real link
        // rather than the one the call claimed.
        if (c->parent != parent) {
            f.problems_.push_back(fmt::format("remove_view: view {} is not a native child of {}", child, parent));
            return;
        }
        f.detach(*c);
    }
    static void behave(F& f, Of<void>, ops::release_view, NativeHandle& view) {
        if (tree_touches_container(f, BackendOp::release_view, view)) return;
        F::View* v = f.find(view);
        if (!v) return;
        // A tree view goes with its hosts and its configuration.
        if (f.outlines_.erase(view) != 0)
            for (auto& [handle, other] : f.views_)
                if (other.list == view) other.released = true;
        // A container outlives the cells the tree binds to it; a real list keeps
        // a released child filed among its children, and the next content put
        // into the container is placed against that stale one.
        if (const F::View* p = f.find(v->parent); p && p->list != 0 && !p->released)
            f.problems_.push_back(fmt::format("release_view: view {} is still a native child of row container {}",
                                              view, v->parent));
        // Has to follow the container check above, which reads the parent that `detach` sets to 0.
        if (v->parent != 0) f.detach(*v);
        // Children are orphaned, not released; each needs a release of its own. Clearing their
        // parent lets a later insert elsewhere pass without the report that they are still a
        // native child.
        for (NativeHandle child : v->children)
            if (F::View* c = f.find(child)) c->parent = 0;
        v->children.clear();
        // The flag is set and the entry stays, so `check_live` can name the view when a later call
        // still uses its handle.
        v->released = true;
    }
    static void behave(F& f, Of<void>, ops::set_flow_direction, NativeHandle& view, std::string_view&, bool& rtl) {
        if (F::View* v = f.find(view)) v->right_to_left = rtl;
    }
    static void behave(F& f, Of<void>, ops::update_native, NativeHandle& view, std::string_view& kind,
                       const BoxedProps& patch, std::optional<Transition>&) {
        if (f.update_observer) f.update_observer(view, kind, patch);
        // The patch types are tried in turn. Menu, search focus, list and outline patches return
        // from their branch; what is left falls through to the state kept in the view itself.
        if (const auto* update = patch.get<NavMenuUpdate>()) {
            if (auto menu = f.nav_menus.find(view); menu != f.nav_menus.end()) {
                // A row update replaces the rows and the selection together, so an absent
                // selection in it clears the old one. A selection update leaves the rows as they
                // are.
                if (const auto* rows = std::get_if<nav_menu_update::Rows>(update)) {
                    menu->second.selected = rows->selected;
                    menu->second.rows = rows->rows;
                } else if (const auto* selected = std::get_if<nav_menu_update::Selected>(update)) {
                    menu->second.selected = selected->index;
                }
            }
            return;
        }
        if (const auto* search = patch.get<SearchFieldPatch>();
            search && std::holds_alternative<search_field_patch::Focus>(*search)) {
            f.focused = F::Focus{view, {}};
            return;
        }
        if (const auto* command = patch.get<ListCommand>()) {
            // A command for a list that was not configured is dropped without a problem being
            // noted; outline commands below are treated alike.
            if (ListDriver* list = f.list_driver(view)) list->command(*command);
            return;
        }
        if (const auto* command = patch.get<OutlineCommand>()) {
            if (auto it = f.outlines_.find(view); it != f.outlines_.end()) it->second->apply(*command);
            return;
        }
        F::View* v = f.find(view);
        if (!v) return;
        // Kept in `enabled`, apart from the `disabled` flag that `set_view_disabled` writes. The
        // two can differ, and a test can tell which route the tree took.
        if (auto enabled = enabled_of_patch(patch)) v->enabled = *enabled;
        if (const auto* slider = patch.get<SliderPatch>())
            if (const auto* value = std::get_if<slider_patch::Value>(slider)) v->slider_value = value->value;
        if (const auto* toggle = patch.get<TogglePatch>())
            if (const auto* on = std::get_if<toggle_patch::On>(toggle)) v->toggle_on = on->on;
    }
    static void behave(F& f, Of<void>, ops::configure_list, NativeHandle& view, std::shared_ptr<ListAdapter>& config) {
        if (!f.find(view) || !config) return;
        // Configuring a view again assigns over the stored driver. A reference got earlier from
        // `list` stays valid, but the records and containers it showed are gone. `configure` runs
        // on the stored driver, not on the temporary.
        f.lists_.insert_or_assign(view, ListDriver(f, view, config)).first->second.configure();
    }
    static void behave(F& f, Of<void>, ops::configure_outline, NativeHandle& view,
                       std::shared_ptr<core::OutlineDriver>& driver) {
        const F::View* v = f.find(view);
        if (!v || !driver) return;
        // Configuring again swaps in a new driver with no hosts, overrides or commands, so fetch
        // it again through `outline` instead of keeping the old reference. Hosts of the earlier
        // driver stay in the store until the view is released, since they are found by their
        // `list` field.
        f.outlines_[view] = std::make_shared<OutlineDriver>(f, view, v->node, std::move(driver));
    }
    static void behave(F& f, Of<void>, ops::reveal_list_row, NativeHandle& view, ListRevealRequest& request) {
        if (ListDriver* list = f.list_driver(view)) list->reveal(request);
    }

    // As the platform does for a live window: the changes apply in order and the
    // answer is true.
    static bool behave(F& f, Of<bool>, ops::set_toolbar_items, NativeHandle& view,
                       const std::vector<ToolbarChange>& changes) {
        // Logged ahead of the changes, so a change that ends as a problem is in the record too.
        f.toolbar_calls.push_back({view, changes, std::nullopt});
        // Creates an empty bar on first use. `update_toolbar` depends on that entry and ignores a
        // view without one.
        auto& bar = f.toolbars[view];
        // Each change works on the bar the previous one left. From [a, b], removing a and then
        // inserting c at 1 gives [b, c].
        for (const ToolbarChange& change : changes) {
            if (const auto* remove = std::get_if<ToolbarChange::RemoveItem>(&change.value)) {
                const auto it = std::ranges::find(bar, remove->id, &spec::ToolbarItem::id);
                if (it == bar.end()) f.problems_.push_back(fmt::format("set_toolbar_items: no item \"{}\"", remove->id));
                else bar.erase(it);
            } else {
                const auto& insert = std::get<ToolbarChange::InsertItem>(change.value);
                // A position equal to the size appends. One beyond it is noted and skipped,
                // whereas `insert_view` moves such a child to the end.
                if (insert.position > bar.size()) {
                    f.problems_.push_back(fmt::format("set_toolbar_items: position {} beyond {} items",
                                                      insert.position, bar.size()));
                    continue;
                }
                bar.insert(bar.begin() + insert.position, insert.item);
            }
        }
        return true;
    }
    static void behave(F& f, Of<void>, ops::update_toolbar, NativeHandle& view, const ToolbarUpdate& update) {
        f.toolbar_calls.push_back({view, {}, update});
        auto it = f.toolbars.find(view);
        // In the condition below, applying the update has to stay on the left of `&&`: it changes
        // the item, and with the operands swapped every update other than a focus one would go
        // unapplied.
        if (it == f.toolbars.end()) return;
        // Only a search item takes the focus the update asks for.
        if (spec::apply_toolbar_item_update(update, it->second) &&
            std::holds_alternative<ToolbarUpdate::FocusItem>(update.change))
            f.focused = F::Focus{view, update.id};
    }
    static void behave(F& f, Of<void>, ops::focus, NativeHandle& view, std::uint64_t&, std::uint8_t&) {
        if (f.find(view)) f.focused = F::Focus{view, {}};
    }

    // Window hosts are the main window's root and every opened window.
    static bool behave(F& f, Of<bool>, ops::bind_sidebar_toggle, NativeHandle& view) {
        const F::View* v = f.view(view);
        return v && (v->kind == "window" || v->kind == "window_root");
    }

    static bool behave(F& f, Of<bool>, ops::prefers_dark) { return f.dark; }
    static Color behave(F&, Of<Color>, ops::semantic_color, std::uint8_t& slot, bool& dark) {
        // A distinct, recognisable colour per slot and theme.
        double level = dark ? 0.2 : 0.8;
        // The green channel tells the slot and the other two tell the theme: slot 102 in the light
        // theme gives 0.8, 0.4, 0.8.
        return Color{level, static_cast<double>(slot) / 255.0, level, 1.0};
    }
    static bool behave(F& f, Of<bool>, ops::reduce_motion) { return f.reduced_motion; }
    static void behave(F& f, Of<void>, ops::set_appearance, std::uint8_t& mode) { f.appearance_mode = mode; }
    static void behave(F& f, Of<void>, ops::set_badge, std::uint8_t& kind, std::uint32_t& count) {
        // Kind 0 removes the badge whatever the count says. Any other kind is stored, even with a
        // count of 0.
        if (kind == 0) f.badge.reset();
        else f.badge = std::pair{kind, count};
    }
    static void behave(F& f, Of<void>, ops::enable_gesture, NativeHandle& view, std::uint64_t&, GestureKind& kind) {
        if (F::View* v = f.find(view)) v->gestures.push_back(kind);
    }
    static InputKind behave(F& f, Of<InputKind>, ops::input_kind) { return f.input; }
    static void behave(F& f, Of<void>, ops::set_view_disabled, NativeHandle& view, std::uint64_t&, bool& enabled) {
        // The operation passes whether the view is enabled, while the field holds the opposite.
        if (F::View* v = f.find(view)) v->disabled = !enabled;
    }
    // As the platform backend does: the callback waits in the core's frame-request
    // registry, and the display's frame fires it by id.
    static FrameRequestHandle behave(F& f, Of<FrameRequestHandle>, ops::request_frame, NativeHandle& view,
                                     FrameCallback& callback) {
        // The registry owns the callback; `frames_` holds just its id and view, in the order of
        // the requests. Both have to be told when a request is cancelled.
        const std::uint64_t id = register_frame_request(
            [callback = std::move(callback)](std::optional<double>, double time) mutable { callback(time); });
        f.frames_.push_back({id, view});
        // The handle may outlive the backend. The weak pointer to `alive_` expires with the
        // backend, and `f` is touched only while it still locks; the registry entry is cancelled
        // either way.
        return FrameRequestHandle([&f, id, alive = std::weak_ptr<bool>(f.alive_)] {
            if (alive.lock()) std::erase_if(f.frames_, [id](const F::Frame& frame) { return frame.id == id; });
            cancel_frame_request(id);
        });
    }
    // Reports that nothing was rebuilt and hands back the same handle. A test of the rebuild path
    // scripts this answer and can make the new view with `rebuild_view`.
    static RebuiltView behave(F&, Of<RebuiltView>, ops::set_selectable, NativeHandle& label, bool&) {
        return {false, label};
    }
    static RebuiltView behave(F&, Of<RebuiltView>, ops::set_secure, NativeHandle& field, const TextInputTraits&) {
        return {false, field};
    }
    static double behave(F&, Of<double>, ops::text_scale) { return 1.0; }
    static double behave(F&, Of<double>, ops::native_baseline, NativeHandle&, std::string_view&, double&, double&) {
        return -1.0;
    }
    static NativeWindowOpening behave(F& f, Of<NativeWindowOpening>, ops::open_window, const WindowOptions&,
                                      NodeId& root, bool&) {
        // The window's view carries the root's node id, so events emitted for that node find it,
        // and its kind makes `bind_sidebar_toggle` answer true.
        return {NativeWindowOpening::Kind::Opened, f.new_view("window", root.bits())};
    }
    static SupportLevel behave(F& f, Of<SupportLevel>, ops::supports, Cap& cap) {
        using enum Cap;
        // Has to come ahead of the switch, which lists both capabilities as unsupported; that is
        // the answer when `split_view` is off.
        if ((cap == Split || cap == NavContentList) && f.split_view) return SupportLevel::Supported;
        switch (cap) {
            case Stepper: case PullRefresh: case Pager: case NavReorder: case BaselineAlignment: case Cover:
            case TextSelectable: case Cursor: case ListSections: case ScrollSnap:
                return SupportLevel::Partial;
            case PullRefreshGesture: case DragFilePromises: case DragExternalMove: case UndoBridge: case EditBridge:
            case ListEditing: case ListItem: case TreeMove: case Lottie: case NativeSymbols: case NavTabsAdaptive:
            case NavRepresent: case NavContentList: case CoverSheet: case StatusBarHidden: case AppBadgeText:
            case Split: case ImageProperties: case CanvasPdf: case WindowTabbing: case DockMenu:
            case TransparentWindow: case DockVisibility: case ShareActions: case ScrollKeyboardDismiss:
            case PagerProgress:
                return SupportLevel::Unsupported;
            case WindowMaterial:
                // The default `os_build` of 22000 answers unsupported; a test that sets 22621 gets
                // supported.
                return f.os_build > 22620 ? SupportLevel::Supported : SupportLevel::Unsupported;
            default:
                // A capability that no case names counts as supported when its code is below 104.
                // A new one in that range that the fake lacks therefore needs a case above.
                return static_cast<std::uint8_t>(cap) >= 104 ? SupportLevel::Unsupported : SupportLevel::Supported;
        }
    }
    // The platform delivers every phase but entering foreground and background and
    // memory warnings; unknown bytes count as delivered.
    static bool behave(F&, Of<bool>, ops::lifecycle_phase_supported, LifecyclePhase& phase) {
        const auto code = static_cast<std::uint8_t>(phase);
        // Codes 4, 5 and 6 answer false; 3, 7 and 200 answer true.
        return code < 4 || code > 6;
    }
    static std::vector<std::uint8_t> behave(F&, Of<std::vector<std::uint8_t>>, ops::default_bytes) { return {0}; }
    // The platform shows every popover it is asked for.
    static bool behave(F&, Of<bool>, ops::show_popover, NativeHandle&, NativeHandle&, double&, double&,
                       std::uint64_t&) {
        return true;
    }
    static std::vector<DisplayInfo> behave(F& f, Of<std::vector<DisplayInfo>>, ops::displays) { return f.display_list; }
    static void behave(F& f, Of<void>, ops::open_url, std::string& url) { f.opened_urls.push_back(url); }
    static void behave(F& f, Of<void>, ops::share, std::string& title, std::string& body) {
        f.shared.emplace_back(title, body);
    }

    // Images decode as far as their header tells: format and size. Results come
    // back as events, as the platform's decoder posts them.
    static void post(F& f, NativeEvent event) {
        // Goes straight to the sink, past the focus and control bookkeeping in `emit`, and runs
        // the handler while the backend call is still in progress. With no sink installed the
        // result is dropped.
        if (f.sink_) f.sink_(CoreEvent::untargeted, std::move(event));
    }
    static void behave(F& f, Of<void>, ops::load_image, std::uint64_t& request, std::uint64_t& image,
                       std::vector<std::uint8_t>& bytes) {
        const auto size = spec::image_size(bytes);
        // An unreadable header still produces an event with the request id, so whoever waits for
        // the load gets an answer. `images` is left unchanged.
        if (!size) {
            post(f, ev::ImageLoaded{request, ImageResult{std::uint8_t{1}}});
            return;
        }
        const auto kind = static_cast<std::uint8_t>(spec::image_format(bytes));
        // Stored ahead of the event, so a handler that asks for the image's bytes at once finds
        // it.
        f.images[image] = F::Image{size->first, size->second, kind};
        post(f, ev::ImageLoaded{request, ImageResult{ImageResult::Image{static_cast<double>(size->first),
                                                                        static_cast<double>(size->second), 1.0,
                                                                        kind}}});
    }
    static void behave(F& f, Of<void>, ops::image_bytes, std::uint64_t& request, std::uint64_t& image,
                       std::optional<PixelSize>& size, bool& at_once) {
        auto it = f.images.find(image);
        // A request that wants its bytes at once is answered with no data even for a known image,
        // the same answer an unknown image gets.
        if (at_once || it == f.images.end()) {
            post(f, ev::ImageData{std::nullopt, request});
            return;
        }
        // Four bytes per pixel, each the image's format code.
        const std::int64_t width = size ? size->width : it->second.width;
        // A requested size takes the place of the one from the header; the fill byte stays the
        // same.
        const std::int64_t height = size ? size->height : it->second.height;
        // The limit is 16777216 pixels: 4096 by 4096 passes and makes 67108864 bytes, while 4097
        // by 4096 is answered with no data. A width or height of 0 passes and gives an empty
        // buffer.
        if (width < 0 || height < 0 || width * height > (1 << 24)) {
            post(f, ev::ImageData{std::nullopt, request});
            return;
        }
        post(f, ev::ImageData{std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), it->second.kind),
                              request});
    }
    static void behave(F& f, Of<void>, ops::release_image, std::uint64_t& image) { f.images.erase(image); }
    static void behave(F& f, Of<void>, ops::rasterize_drawing, std::uint64_t& request, std::vector<DrawCommand>&,
                       std::int32_t& width, std::int32_t& height, double& scale) {
        // Nothing is drawn and nothing is added to `images`; the requested size and scale come
        // straight back in the event.
        post(f, ev::ImageDecoded{request, ImageResult{ImageResult::Image{static_cast<double>(width),
                                                                         static_cast<double>(height), scale, 0}}});
    }
    static std::vector<std::string> behave(F& f, Of<std::vector<std::string>>, ops::font_families) { return f.fonts; }
    // A monospaced stand-in: 8 points a character, 16 a line, wrapped at the width.
    static std::optional<TextMetrics> behave(F&, Of<std::optional<TextMetrics>>, ops::measure_text, std::string& text,
                                             double& max_width, const FontDescription&) {
        // `size` counts bytes, so a character that takes several bytes in UTF-8 is as wide as that
        // many letters.
        const double natural = 8.0 * static_cast<double>(text.size());
        // A `max_width` of 0 or less means no wrapping. For 30 letters and a maximum of 100, the
        // natural width 240 is cut to 100, which makes 3 lines and a height of 48.
        const double width = max_width > 0 && natural > max_width ? max_width : natural;
        // Empty text has width 0; the test avoids dividing by it and still gives one line, 16
        // high.
        const double lines = width > 0 ? std::ceil(natural / width) : 1.0;
        return TextMetrics{{0.0, 0.0}, {width, 16.0 * lines}, {width, 16.0 * lines}, 12.0, 9.0};
    }
    static bool behave(F& f, Of<bool>, ops::ui_idle, std::uint64_t&, std::uint64_t&) { return f.idle; }
    static void behave(F& f, Of<void>, ops::set_drag_source, NativeHandle& view, DragSourceProvider& provider) {
        if (F::View* v = f.find(view)) v->drag_source = std::move(provider);
    }
    static void behave(F& f, Of<void>, ops::set_drop_target, NativeHandle& view, DropTargetConfig& config) {
        if (F::View* v = f.find(view)) v->drop_target = std::move(config);
    }
    static void behave(F& f, Of<void>, ops::set_context_menu_provider, NativeHandle& view, NodeId& node,
                       ContextMenuProvider& provider) {
        if (F::View* v = f.find(view)) v->context_menu_provider = std::pair{node, std::move(provider)};
    }
};

// The root is the first view made, so its handle equals `handle_base`. Its node id is 0, so
// `view_of_node` does not find it.
InMemoryBackend::InMemoryBackend(BackendLoop* loop) : loop_(loop) { main_root_ = new_view("window_root", 0); }

// Handles count up and are not reused, so a handle names the same view for the life of the fake.
// `check_live` relies on this when it treats every value from `handle_base` up to `next_handle_`
// as issued.
NativeHandle InMemoryBackend::new_view(std::string kind, std::uint64_t node) {
    NativeHandle handle = next_handle_++;
    View v;
    v.handle = handle;
    v.kind = std::move(kind);
    v.node = node;
    views_.emplace(handle, std::move(v));
    return handle;
}

// The new view takes over kind, node, parent and children. State pushed to the old one, such as
// gestures, enabled state or a slider's value, is not copied and stays with the released view.
NativeHandle InMemoryBackend::rebuild_view(NativeHandle old) {
    (void)view_at(old);  // fails the test on an unknown handle
    View& was = *find(old);
    const NativeHandle handle = new_view(was.kind, was.node);
    View& after = *find(handle);  // std::map keeps `was` where it is
    after.parent = std::exchange(was.parent, 0);
    after.children = std::exchange(was.children, {});
    for (NativeHandle child : after.children)
        if (View* c = find(child)) c->parent = handle;
    // Replaces the handle in place, so siblings keep their order: [a, old, c] becomes [a, new, c].
    // Removing and adding it again would put it last and fail the order check.
    if (View* parent = find(after.parent)) std::ranges::replace(parent->children, old, handle);
    was.released = true;
    return handle;
}

NativeHandle InMemoryBackend::new_container(NativeHandle list) {
    const NativeHandle handle = new_view("list_container", 0);
    find(handle)->list = list;
    return handle;
}

// Just marks the container as released; its children and the cells bound to it stay as they are.
// `check` uses that to report cells that live on after their container.
void InMemoryBackend::end_container(NativeHandle container) {
    if (View* v = find(container)) v->released = true;
}

void InMemoryBackend::run_during(BackendOp op) {
    auto it = std::ranges::find(during_, op, &std::pair<BackendOp, std::function<void()>>::first);
    if (it == during_.end()) return;
    // Moved out and erased before it runs, so the action can make further calls of the same
    // operation without starting itself again, and can queue new actions while `during_` is not
    // being walked. One call runs one action, the earliest queued for that operation.
    auto action = std::move(it->second);
    during_.erase(it);
    action();
}

ListDriver* InMemoryBackend::list_driver(NativeHandle view) {
    auto it = lists_.find(view);
    return it == lists_.end() ? nullptr : &it->second;
}

OutlineDriver& InMemoryBackend::outline(NativeHandle view, std::source_location where) {
    auto it = outlines_.find(view);
    // `where` defaults to the caller's position, so the panic points at the test's line and not at
    // this one.
    if (it == outlines_.end()) yat::panic(fmt::format("no native tree view configured on view {}", view), where);
    return *it->second;
}

ListDriver& InMemoryBackend::list(NativeHandle view, std::source_location where) {
    if (ListDriver* driver = list_driver(view)) return *driver;
    yat::panic(fmt::format("no native list configured on view {}", view), where);
}

InMemoryBackend::View* InMemoryBackend::find(NativeHandle handle) {
    auto it = views_.find(handle);
    return it == views_.end() ? nullptr : &it->second;
}

InMemoryBackend::View* InMemoryBackend::view_of_node(std::uint64_t node) {
    // Node id 0 marks views that show no node, such as the main root and row containers. Released
    // views are skipped below, so after `rebuild_view` the node leads to the new view.
    if (node == 0) return nullptr;
    const auto shown = std::ranges::find_if(views_, [&](const auto& entry) {
        return entry.second.node == node && !entry.second.released && entry.second.list == 0;
    });
    return shown == views_.end() ? nullptr : &shown->second;
}

const InMemoryBackend::View* InMemoryBackend::view(NativeHandle handle) const {
    auto it = views_.find(handle);
    return it == views_.end() ? nullptr : &it->second;
}

const InMemoryBackend::View& InMemoryBackend::view_at(NativeHandle handle, std::source_location where) const {
    if (const View* v = view(handle)) return *v;
    yat::panic(fmt::format("no fake view {}", handle), where);
}

std::vector<NativeHandle> InMemoryBackend::native_children(NativeHandle handle) const {
    const View* v = view(handle);
    return v ? v->children : std::vector<NativeHandle>{};
}

std::size_t InMemoryBackend::live_view_count() const {
    return static_cast<std::size_t>(std::ranges::count_if(views_, [](const auto& e) { return !e.second.released; }));
}

// Clears both sides of the link. For a view without a parent the lookup of 0 finds nothing, so the
// call has no effect.
void InMemoryBackend::detach(View& child) {
    if (View* p = find(child.parent)) std::erase(p->children, child.handle);
    child.parent = 0;
}

void InMemoryBackend::check_live(BackendOp op, NativeHandle handle) {
    // Every argument with the type of a handle comes here, including a plain number if it shares
    // that type. The range test leaves out values the fake did not issue.
    if (handle < handle_base || handle >= next_handle_) return;
    const View* v = view(handle);
    if (v && v->released)
        problems_.push_back(fmt::format("{} on released view {} ({})", backend_op_name(op), handle, v->kind));
}

std::size_t InMemoryBackend::count(BackendOp op) const {
    return static_cast<std::size_t>(std::ranges::count_if(calls_, [op](const Call& c) { return c.op == op; }));
}

std::vector<std::string> InMemoryBackend::args_of(BackendOp op) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.op == op) out.push_back(c.args);
    return out;
}

std::string InMemoryBackend::log_text() const {
    std::string text;
    for (const auto& c : calls_) text += fmt::format("{}({})\n", backend_op_name(c.op), c.args);
    return text;
}

void InMemoryBackend::emit(std::uint64_t node, NativeEvent event) {
    if (!sink_) yat::panic("InMemoryBackend::emit: no event sink installed");
    View* shown = view_of_node(node);
    // A control that reports a focus change has, or has lost, the focus.
    if (const auto* change = std::get_if<ev::FocusChanged>(&event); change && shown) {
        // Losing focus clears the record only if this very view holds it. When b has gained focus
        // before a reports its loss, b stays recorded, and so does a focused toolbar item.
        if (change->focused) focused = Focus{shown->handle, {}};
        else if (focused && focused->view == shown->handle && focused->toolbar_item.empty()) focused.reset();
    }
    // A slider or a switch shows what the user put it to before anyone hears of it.
    if (shown && shown->slider_value) {
        // Nested in the test for a shown slider value, so a value event for a view that is no
        // slider changes nothing here.
        if (const auto* moved = std::get_if<ev::ValueChanged>(&event)) shown->slider_value = moved->value;
        if (const auto* committed = std::get_if<ev::ValueCommitted>(&event)) shown->slider_value = committed->value;
    }
    if (const auto* toggled = std::get_if<ev::Toggled>(&event); toggled && shown && shown->toggle_on)
        shown->toggle_on = toggled->on;
    // Comes last: the handler sees the updated state, and it may change or release views, so
    // `shown` is not used after it.
    sink_(node, std::move(event));
}

std::size_t InMemoryBackend::fire_frames(double time) {
    // The list is taken out first, so a callback that asks for another frame adds it to the next
    // call and does not extend this loop. An animation that asks again on each frame thus advances
    // one step per call.
    auto frames = std::move(frames_);
    frames_.clear();
    for (const auto& frame : frames) fire_frame_request(frame.id, std::nullopt, time);
    return frames.size();
}

std::vector<std::string> InMemoryBackend::check(const Tree& tree) const {
    // Works on a copy, so the findings of this walk are not stored and calling `check` twice does
    // not double them.
    std::vector<std::string> problems = problems_;
    using I = TreeInspector;
    // The native children a native node should have: its live children's views in
    // order, a child without a view standing for its topmost native descendants.
    std::function<void(NodeId, std::vector<NativeHandle>&, std::vector<NodeId>&)> collect =
        [&](NodeId id, std::vector<NativeHandle>& views, std::vector<NodeId>& natives) {
            // For children a, b and c, where b has no view but holds d and e with views, the
            // result is the views of a, d, e, c. `natives` gets the matching nodes, which are
            // checked next.
            for (NodeId child : I::children(tree, id)) {
                if (!I::contains(tree, child)) continue;
                if (auto v = I::native_view(tree, child)) {
                    views.push_back(*v);
                    natives.push_back(child);
                } else {
                    collect(child, views, natives);
                }
            }
        };
    std::vector<NodeId> pending;
    for (NodeId root : I::window_roots(tree)) pending.push_back(root);
    while (!pending.empty()) {
        NodeId id = pending.back();
        pending.pop_back();
        auto handle = I::native_view(tree, id);
        // Concerns window roots, since the nodes added further down were found to have a view. A
        // root without one is skipped with everything below it.
        if (!handle) continue;
        const View* v = view(*handle);
        if (!v) {
            problems.push_back(fmt::format("node {} has view {}, which the fake never issued", id.bits(), *handle));
            continue;
        }
        // The walk goes on after this, so a released view is also compared with its expected
        // children and can yield a second problem.
        if (v->released) problems.push_back(fmt::format("live node {} shows released view {}", id.bits(), *handle));
        std::vector<NativeHandle> expected;
        std::vector<NodeId> natives;
        collect(id, expected, natives);
        // The comparison is exact, so a missing child, an extra one and a wrong order all show up
        // in the same message.
        if (expected != v->children) {
            problems.push_back(fmt::format("view {} ({}) of node {} has native children [{}], the tree implies [{}]",
                                           *handle, v->kind, id.bits(), fmt::join(v->children, ", "),
                                           fmt::join(expected, ", ")));
        }
        // Each native node joins the stack once its parent is done, so every level is compared
        // against its own nearest native descendants.
        pending.insert(pending.end(), natives.begin(), natives.end());
    }
    for (const auto& [handle, list] : lists_) {
        const View* v = view(handle);
        // Drivers stay in `lists_` after their view is released, and their mirrors may be out of
        // date by then, so they are left out.
        if (!v || v->released) continue;
        for (auto& problem : list.check()) problems.push_back(std::move(problem));
    }
    for (const auto& cell : I::list_cells(tree)) {
        const View* v = cell.view ? view(*cell.view) : nullptr;
        // A nonzero `list` tells a row container from an ordinary view, so a cell bound to
        // something else is not reported here.
        if (v && v->list != 0 && v->released)
            problems.push_back(fmt::format("cell node {} of list {} lives on after its container {} went",
                                           cell.cell.bits(), cell.list.bits(), *cell.view));
    }
    for (const auto& [outline, cell] : I::outline_cells(tree)) {
        auto handle = I::native_view(tree, cell);
        const View* v = handle ? view(*handle) : nullptr;
        if (v && v->list != 0 && v->released)
            problems.push_back(fmt::format("cell node {} of outline {} lives on after its host {} went", cell.bits(),
                                           outline.bits(), *handle));
    }
    return problems;
}

// Generates every operation with the same four steps, whose order matters. Recording comes first,
// so the log shows this call ahead of those a queued action makes, and the arguments are described
// before anything moves them. The queued action runs next and can still install an answer for this
// very call. A scripted answer then replaces the fake's behaviour completely, so the view store
// does not follow unless the script sees to it. Otherwise the arguments go on as lvalues, which
// the `behave` overloads need to bind to them.
#define YAT_NATIVE_OP(index, result, name, params)                                            \
    result InMemoryBackend::name(YAT_TREE_PARAMS(params)) {                                       \
        [&](const auto&... args) { record(BackendOp::name, args...); }(YAT_TREE_NAMES(params)); \
        if (!during_.empty()) run_during(BackendOp::name);                                    \
        if (answers.name) return answers.name(YAT_TREE_ARGS(params));                         \
        return [&](auto&... args) -> result {                                                 \
            return FakeImpl::behave(*this, std::type_identity<result>{}, ops::name{}, args...); \
        }(YAT_TREE_NAMES(params));                                                            \
    }
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP

}  // namespace yat::core::testing
