/*
 * Answers the core's native operations. The operation table is included twice: first to make one
 * empty tag type per row, then to define one backend method per row, which forwards its arguments
 * to the `behave` overload carrying that tag. Many overloads only translate values and pass them
 * to a winui function or a shim call; release, frame requests, field selection and the display
 * list do work of their own. The backend object contributes its root, its window and the renderers
 * by kind, while much of the other state is kept elsewhere under element handles, so releasing a
 * view must clear those records before it destroys the element.
 */
#include "yat/winui/backend/winui_backend.hpp"

#include <algorithm>
#include <type_traits>

#include "yat/core/frame/frames.hpp"
#include "yat/core/tree/piece_menu_hand_over.hpp"
#include "yat/spec/native_kind.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/winui/accessibility/native_state.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/winui/controls/value_controls.hpp"
#include "yat/winui/list/native_lists.hpp"
#include "yat/winui/renderers/transfer_registries.hpp"
#include "yat/winui/items/context_requests.hpp"
#include "yat/winui/input/input_rows.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/state/posters.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/styles/theme_observers.hpp"
#include "yat/winui/startup/start_backend.hpp"
#include "yat/winui/viewops/image_requests.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/winui/tree/native_trees.hpp"
#include "yat/winui/system/system_operations.hpp"
#include "yat/winui/views/views.hpp"
#include "../system/window_rows.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui::backend {

namespace rows {
// A tag has no data; it exists so that two operations with the same parameter types still select
// different overloads. The table's index, result and parameters are ignored in this pass.
#define YAT_NATIVE_OP(index, result, name, params) struct name {};
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
}  // namespace rows

// The body of each operation, picked by its tag: every row has its own overload,
// so a row added to the table does not build until it is given one.
struct WinuiRows {
    using B = WinuiBackend;
    using PieceRenderer = winui::PieceRenderer;
    // Carries an operation's result type as an argument, since overloads cannot differ by return
    // type alone. Wrappers for different types do not convert into each other, so a row whose
    // result changes in the table stops matching its overload instead of converting silently.
    template <class R>
    using Of = std::type_identity<R>;

    // Arguments arrive as lvalues, so the sink has to be moved explicitly to be handed over. The
    // menu hand-over is a plain function and is set in the same step, so both are in place once
    // this operation returns.
    static void behave(B&, Of<void>, rows::set_event_sink, core::EventSink& sink) {
        install_event_sink(std::move(sink));
        core::set_piece_menu_hand_over(&hand_over_piece_menu);
    }
    // The task is moved on, so the argument must not be used after this call; the delayed form
    // below does the same.
    static void behave(B&, Of<void>, rows::main_poster, core::PostedTask& task) { winui_main_poster(std::move(task)); }
    static void behave(B&, Of<void>, rows::delayed_poster, std::uint64_t& delay_ms, core::PostedTask& task) {
        winui_delayed_poster(delay_ms, std::move(task));
    }

    // The kind decides who builds the view: the backend itself, a contributed renderer or, failing
    // both, a placeholder label. An unknown kind therefore still yields an element.
    static NativeHandle behave(B& b, Of<NativeHandle>, rows::create_view, std::string_view& kind,
                               core::PropsRef& props, std::uint64_t& node) {
        return winui_create_native(b, kind, props, node);
    }
    // A patch whose type is not the one its kind expects is ignored, so the patch and the kind
    // must come from the same node.
    static void behave(B& b, Of<void>, rows::update_native, NativeHandle& view, std::string_view& kind,
                       const core::BoxedProps& patch, std::optional<core::Transition>& transition) {
        winui_update_native(b, view, kind, patch, transition);
    }
    // Kinds without a measurement of their own go to their renderer, and without one take the
    // proposal where it gives a size.
    static core::Size behave(B& b, Of<core::Size>, rows::native_measure, NativeHandle& view, std::string_view& kind,
                             core::Proposal& proposal) {
        return winui_measure_native(b, view, kind, proposal);
    }
    static void behave(B& b, Of<void>, rows::run_release_hook, std::string_view& kind, NativeHandle& view) {
        // A kind with no contributed renderer, or a renderer with no release function, needs
        // nothing here. The hook gets the live element and destroys nothing itself; the backend's
        // own records and the handle are dealt with by the release operation below.
        if (const PieceRenderer* renderer = b.renderer_for(kind); renderer && renderer->release)
            renderer->release(b, view);
    }
    // Every record kept under the element goes before its handle can come back
    // for a new element; the shim's own records go with `yat_xaml_destroy`.
    static void behave(B& b, Of<void>, rows::release_view, NativeHandle& view) {
        // Drops the tree's record and the shim's tree state, so a refresh that was posted earlier
        // finds no record for this handle. Content hosts bound to rows stay with whoever bound
        // them.
        forget_native_tree(view);
        forget_drag_region(view);
        WindowRows::forget_root(b, view);
        // Tested while the handle still names this element. The root is set to 0 before the main
        // window is destroyed, so code reached from that call no longer sees the old root, and
        // releasing the same handle value later does not take this branch again.
        if (view == b.root_) {
            // The main window goes with its root element.
            b.root_ = 0;
            yat_xaml_destroy_main_window();
        }
        forget_view_operations(view);
        // Also drops the selectable text kept for the label's node, which is found through the
        // label and so has to be reached before the handle is gone.
        forget_label_node(view);
        // Removes the element's theme observers along with its container appearance, fitting entry
        // and runs flag. An observer left behind would be called with a destroyed element at the
        // next theme change.
        forget_element_styles(view);
        forget_context_menu_provider(view);
        forget_native_list(view);
        // Besides forgetting, this destroys helper elements that are no nodes of their own, such
        // as a scroll view's content panel or an inspector's hosts. The core never releases those
        // by itself, so they would be left over if this step were dropped.
        forget_view_records(view);
        forget_date_picker(view);
        // Listeners are told after the backend's own records are cleared but before the element is
        // destroyed, so the handle they receive still names an existing element.
        spec::notify_native_view_destroyed(view);
        // A handle is the element's pointer kept as an integer, which is why it is cast back here.
        // This stays last: the steps above use the handle as a key, and some of them use the
        // element itself.
        yat_xaml_destroy(reinterpret_cast<void*>(view));
    }

    // The launch callback is moved into the start routine, while the application's description is
    // only borrowed for the call.
    static void behave(B& b, Of<void>, rows::run, const spec::AppSpec& app, core::LaunchCallback& launch) {
        start_backend(b, app, std::move(launch));
    }
    static void behave(B&, Of<void>, rows::insert_view, NativeHandle& parent, NativeHandle& child,
                       std::size_t& position) {
        winui_attach_child(parent, child, position);
    }
    static void behave(B&, Of<void>, rows::remove_view, NativeHandle& parent, NativeHandle& child) {
        winui_detach_child(parent, child);
    }
    // The shim takes its flags as integers, so a bool is written out as 1 or 0 here and in the
    // similar rows below.
    static void behave(B&, Of<void>, rows::set_visible, NativeHandle& view, bool& visible) {
        yat_xaml_set_visible(shim_element(view), visible ? 1 : 0);
    }
    static void behave(B&, Of<void>, rows::set_flow_direction, NativeHandle& view, std::string_view& kind,
                       bool& right_to_left) {
        winui_set_flow_direction(view, kind, right_to_left);
    }
    // Asking twice for the same gesture on one element is harmless: it is added once per element
    // and gesture code.
    static void behave(B&, Of<void>, rows::enable_gesture, NativeHandle& view, std::uint64_t& node,
                       core::GestureKind& kind) {
        winui_enable_gesture(view, node, kind);
    }
    static void behave(B&, Of<void>, rows::load_image, std::uint64_t& request, std::uint64_t& image,
                       std::vector<std::uint8_t>& bytes) {
        winui_load_image(request, image, bytes);
    }
    // The answer comes back later as an event under the request number. With `at_once` set the
    // answer is none, as no encoder here can deliver bytes within the call.
    static void behave(B&, Of<void>, rows::image_bytes, std::uint64_t& request, std::uint64_t& image,
                       std::optional<core::PixelSize>& size, bool& at_once) {
        winui_image_bytes(request, image, size, at_once);
    }
    static void behave(B&, Of<void>, rows::release_image, std::uint64_t& image) { winui_release_image(image); }
    // The request is the image's id.
    static void behave(B&, Of<void>, rows::rasterize_drawing, std::uint64_t& image,
                       std::vector<core::DrawCommand>& commands, std::int32_t& width, std::int32_t& height,
                       double& scale) {
        winui_rasterize_drawing(image, commands, width, height, scale);
    }
    // The optional size is left unnamed because drawing needs only the commands and the canvas
    // itself.
    static void behave(B&, Of<void>, rows::draw_canvas, NativeHandle& canvas,
                       const std::vector<core::DrawCommand>& commands, std::optional<core::Size>&) {
        winui_draw_canvas(canvas, commands);
    }
    static void behave(B&, Of<void>, rows::set_opacity, NativeHandle& view, double& opacity,
                       std::optional<core::Transition>& transition) {
        winui_set_opacity(view, opacity, transition);
    }
    // The two numbers between the transform and the transition are part of the table's signature
    // but are not passed on.
    static void behave(B&, Of<void>, rows::set_transform, NativeHandle& view, core::Transform2D& transform, double&,
                       double&, std::optional<core::Transition>& transition) {
        winui_set_transform(view, transform, transition);
    }
    static core::DisplayedState behave(B&, Of<core::DisplayedState>, rows::displayed_properties, NativeHandle& view) {
        return winui_displayed_properties(view);
    }
    // The content's own size goes with it: the shim places the popover by the anchor.
    static bool behave(B&, Of<bool>, rows::show_popover, NativeHandle& anchor, NativeHandle& content, double& width,
                       double& height, std::uint64_t& content_node) {
        // The content's node number travels with the dismissal callback, so that a later dismissal
        // can be matched to its node without the element handle. The shim's integer answer becomes
        // true for any value but 0.
        return yat_xaml_popover(shim_element(anchor), shim_element(content), width, height, content_node,
                                &callbacks::on_popover_dismissed) != 0;
    }
    static void behave(B&, Of<void>, rows::close_popover, NativeHandle& content) {
        yat_xaml_close_popover(shim_element(content));
    }
    // Shown and read out: the toast is also a polite announcement.
    static void behave(B&, Of<void>, rows::show_toast, NativeHandle& view, std::string& text) {
        // The converted text is held in a local because both shim calls below read its buffer; a
        // temporary made inside the first call would be gone before the second.
        const ShimText shim = to_c_string(text);
        yat_xaml_toast(shim_element(view), shim.c_str());
        yat_xaml_announce(shim.c_str(), 0);
    }
    // Physical sides already: the tree swapped leading and trailing for right to left.
    static void behave(B&, Of<void>, rows::set_hit_slop, NativeHandle& view, double& left, double& top,
                       double& right, double& bottom) {
        yat_xaml_set_hit_slop(shim_element(view), left, top, right, bottom);
    }

    static void behave(B&, Of<void>, rows::set_frame, NativeHandle& view, core::Rect& frame,
                       std::optional<core::Transition>& transition) {
        winui_set_frame(view, frame, transition);
        // Called for any view, since this row does not know its kind. It runs after the frame is
        // set and receives the laid-out size as it is, not the rounded one the element gets; with
        // a transition it gets the final size straight away, not the sizes in between.
        list_viewport_changed(view, frame.width, frame.height);
    }
    static void behave(B&, Of<void>, rows::scroll_to_rect, NativeHandle& scroll, core::Rect& rect, bool& animated) {
        winui_scroll_to(scroll, rect, animated);
    }

    // The node number is not needed, as the element alone identifies what takes the focus.
    static void behave(B&, Of<void>, rows::focus, NativeHandle& view, std::uint64_t&, std::uint8_t& flag) {
        winui_focus(view, flag);
    }
    static void behave(B&, Of<void>, rows::set_focusable, NativeHandle& view, std::uint64_t& node, bool& focusable) {
        winui_set_focusable(view, node, focusable);
    }
    static core::InputKind behave(B&, Of<core::InputKind>, rows::input_kind) { return winui_input_kind(); }
    static void behave(B&, Of<void>, rows::set_pan_axis, NativeHandle& view, std::uint64_t&, core::PanAxis& axis) {
        winui_set_pan_axis(view, axis);
    }
    static void behave(B&, Of<void>, rows::set_cursor, NativeHandle& view, const core::Cursor& cursor) {
        winui_set_cursor(view, cursor);
    }

    static void behave(B&, Of<void>, rows::apply_accessibility, NativeHandle& view,
                       const core::AccessibilityRecord& record) {
        winui_apply_accessibility(view, record);
    }
    static void behave(B&, Of<void>, rows::set_automation_id, NativeHandle& view, std::string& id) {
        const ShimText text = to_c_string(id);
        yat_xaml_set_automation_id(shim_element(view), text.c_str());
    }
    // Unlike the toast, which always announces politely with 0, the caller's urgency is passed
    // through unchanged.
    static void behave(B&, Of<void>, rows::announce, std::string& text, std::uint8_t& assertive) {
        const ShimText shim = to_c_string(text);
        yat_xaml_announce(shim.c_str(), assertive);
    }
    static std::optional<core::NativeState> behave(B&, Of<std::optional<core::NativeState>>, rows::native_state,
                                                    NativeHandle& view) {
        return winui_native_state(view);
    }
    static std::optional<core::FieldSelection> behave(B&, Of<std::optional<core::FieldSelection>>,
                                                       rows::field_selection, NativeHandle& field) {
        std::int32_t start = 0, end = 0;
        // A zero handle is rejected before the shim is asked, and a shim answer of 0 means that no
        // selection could be read. Both give none, which differs from an empty selection such as 4
        // to 4.
        if (field == 0 || yat_xaml_text_field_selection(shim_element(field), &start, &end) == 0) return std::nullopt;
        // Negative positions are raised to 0 before the cast: -1 cast directly to an unsigned
        // 64-bit number would become 18446744073709551615. The two ends are otherwise kept in the
        // order in which the shim reported them.
        return core::FieldSelection{static_cast<std::uint64_t>(std::max(start, 0)),
                                    static_cast<std::uint64_t>(std::max(end, 0))};
    }

    // The shared pointer is moved, so the list takes over this reference to the adapter without
    // another count change.
    static void behave(B&, Of<void>, rows::configure_list, NativeHandle& view, std::shared_ptr<ListAdapter>& adapter) {
        configure_native_list(view, std::move(adapter));
    }
    static void behave(B&, Of<void>, rows::reveal_list_row, NativeHandle& view, ListRevealRequest& request) {
        request_list_reveal(view, request);
    }

    // Neither argument narrows the question: the answer covers the whole interface and is true
    // when every registered idle probe says so.
    static bool behave(B&, Of<bool>, rows::ui_idle, std::uint64_t&, std::uint64_t&) { return winui_ui_idle(); }
    static bool behave(B&, Of<bool>, rows::prefers_dark) { return yat_xaml_is_dark_mode() != 0; }
    static core::Color behave(B&, Of<core::Color>, rows::semantic_color, std::uint8_t& slot, bool& dark) {
        return system_palette_color(slot, dark);
    }
    static bool behave(B&, Of<bool>, rows::reduce_motion) { return yat_xaml_reduce_motion() != 0; }
    static double behave(B&, Of<double>, rows::text_scale) { return winui_text_scale(); }
    static void behave(B&, Of<void>, rows::set_appearance, std::uint8_t& mode) { winui_set_appearance(mode); }
    // The shim places the baseline within the element's laid-out height.
    static double behave(B&, Of<double>, rows::native_baseline, NativeHandle& view, std::string_view& kind, double&,
                         double& height) {
        // Kinds without text answer -1 without a shim call. A real baseline is an offset from the
        // element's top, so the caller can tell the two apart by the sign.
        if (!spec::kind_has_text_baseline(kind)) return -1.0;
        return yat_xaml_baseline_offset(shim_element(view), height);
    }
    static void behave(B&, Of<void>, rows::set_root_size, NativeHandle& root, double& width, double& height) {
        yat_xaml_resize(shim_element(root), width, height);
    }
    static void behave(B&, Of<void>, rows::set_content_size, NativeHandle& view, double& width, double& height) {
        winui_set_content_size(view, width, height);
    }

    // The label is changed in place, so the answer carries the same handle with the rebuilt flag
    // false. The secure field operation differs, as it may replace its element.
    static core::RebuiltView behave(B&, Of<core::RebuiltView>, rows::set_selectable, NativeHandle& label,
                                    bool& selectable) {
        yat_xaml_label_set_selectable(shim_element(label), selectable ? 1 : 0);
        return {false, label};
    }
    static void behave(B&, Of<void>, rows::set_view_disabled, NativeHandle& view, std::uint64_t& node, bool& enabled) {
        winui_set_view_disabled(view, node, enabled);
    }
    static std::optional<core::NativeViewRecord> behave(B&, Of<std::optional<core::NativeViewRecord>>,
                                                         rows::native_record, NativeHandle& view, std::uint64_t&) {
        return winui_native_record(view);
    }
    static core::RebuiltView behave(B& b, Of<core::RebuiltView>, rows::set_secure, NativeHandle& field,
                                    const core::TextInputTraits& options) {
        // The replaced element goes through the backend's full release, not a bare destroy, so its
        // records are cleared before its handle can be reused for another element.
        return winui_set_secure(field, options, [&b](NativeHandle old) { b.release_view(old); });
    }

    // The frame callback waits in the core's registry; the shim fires it by id.
    static core::FrameRequestHandle behave(B&, Of<core::FrameRequestHandle>, rows::request_frame, NativeHandle&,
                                           core::FrameCallback& callback) {
        // Registration comes first because the shim needs the id it returns. The wrapper drops the
        // registry's optional first value and passes on the time; it is mutable because it owns
        // the moved callback and may have to change it when calling it.
        const std::uint64_t id = core::register_frame_request(
            [callback = std::move(callback)](std::optional<double>, double time) mutable { callback(time); });
        yat_xaml_request_frame(id, &callbacks::on_frame);
        // The handle cancels by id and holds no reference to the backend or the view, so it may
        // outlive both. The shim is told first, then the registry entry goes, so the shim is not
        // left holding a request whose callback has already been removed.
        return core::FrameRequestHandle([id] {
            yat_xaml_cancel_frame(id);
            core::cancel_frame_request(id);
        });
    }

    static core::CaptureResult behave(B& b, Of<core::CaptureResult>, rows::capture_window) {
        return WindowRows::capture_window(b);
    }
    static core::CaptureResult behave(B& b, Of<core::CaptureResult>, rows::capture_view, NativeHandle& view) {
        return WindowRows::capture_view(b, view);
    }
    static std::optional<std::vector<std::uint8_t>> behave(B& b, Of<std::optional<std::vector<std::uint8_t>>>,
                                                           rows::capture_in_process) {
        return WindowRows::capture_in_process(b);
    }
    static core::SupportLevel behave(B&, Of<core::SupportLevel>, rows::supports, core::Cap& cap) {
        return winui_supports(cap);
    }
    static void behave(B&, Of<void>, rows::set_badge, std::uint8_t& kind, std::uint32_t& count) {
        winui_set_badge(kind, count);
    }
    static void behave(B&, Of<void>, rows::set_taskbar_progress, std::uint8_t& state, double& fraction) {
        winui_set_taskbar_progress(state, fraction);
    }
    static std::vector<std::string> behave(B&, Of<std::vector<std::string>>, rows::font_families) {
        return winui_font_families();
    }
    static void behave(B&, Of<void>, rows::install_launcher_shortcuts,
                       const std::vector<core::LauncherShortcutItem>& items) {
        winui_install_launcher_shortcuts(items);
    }
    // The backend's own window is passed as the owner. Nothing is returned, because the answer
    // arrives later through the present handler under the presentation number.
    static void behave(B& b, Of<void>, rows::present, std::uint64_t& presentation, const core::PresentSpec& request) {
        winui_present(presentation, request, b.window_);
    }
    static void behave(B&, Of<void>, rows::dismiss_presented, std::uint64_t& presentation) {
        winui_dismiss_presented(presentation);
    }
    // What the share sheet offers is the link; an offer that fails shows nothing.
    static void behave(B&, Of<void>, rows::share, std::string& title, std::string& link) {
        (void)winui_share_link(link, title);
    }
    static void behave(B& b, Of<void>, rows::set_menu_bar, const std::vector<core::MenuEntry>& entries) {
        WindowRows::set_menu_bar(b, entries);
    }
    static void behave(B&, Of<void>, rows::set_context_menu, NativeHandle& view, std::uint64_t&,
                       const std::vector<core::MenuEntry>& entries) {
        WindowRows::set_context_menu(view, entries);
    }
    // The answer comes straight from the window rows, whereas the toolbar update below reports
    // nothing back.
    static bool behave(B& b, Of<bool>, rows::set_toolbar_items, NativeHandle& root,
                       const std::vector<core::ToolbarChange>& changes) {
        return WindowRows::set_toolbar_items(b, root, changes);
    }
    static void behave(B& b, Of<void>, rows::update_toolbar, NativeHandle& root, const core::ToolbarUpdate& update) {
        WindowRows::update_toolbar(b, root, update);
    }
    // The sidebar toggle's item asks the platform to switch the window's sidebar.
    static bool behave(B&, Of<bool>, rows::bind_sidebar_toggle, NativeHandle&) { return yat_xaml_toggle_sidebar() != 0; }
    static void behave(B&, Of<void>, rows::set_status_items, const std::vector<core::StatusItem>& items) {
        winui_set_status_items(items);
    }
    static void behave(B&, Of<void>, rows::prepare_status_host, bool& flag) {
        yat_xaml_status_host_prepare(flag ? 1 : 0);
    }
    // The number between the text and the font is not used, so it has no influence on the measured
    // boxes. None comes back when the shim cannot measure, for example for a font size that is not
    // positive.
    static std::optional<core::TextMetrics> behave(B&, Of<std::optional<core::TextMetrics>>, rows::measure_text,
                                                   std::string& text, double&, const core::FontDescription& font) {
        return winui_measure_text(text, font);
    }
    static void behave(B&, Of<void>, rows::set_drag_region, NativeHandle& view, std::uint8_t& flag) {
        winui_set_drag_region(view, flag != 0);
    }

    static core::NativeWindowOpening behave(B& b, Of<core::NativeWindowOpening>, rows::open_window,
                                            const core::WindowOptions& options, core::NodeId& root, bool& sheet) {
        return WindowRows::open_window(b, options, root, sheet);
    }
    static void behave(B& b, Of<void>, rows::close_window, NativeHandle& root) { WindowRows::close_window(b, root); }
    static void behave(B& b, Of<void>, rows::activate_window, NativeHandle& root) {
        WindowRows::activate_window(b, root);
    }
    static void behave(B& b, Of<void>, rows::set_window_title, NativeHandle& root, std::string& title) {
        WindowRows::set_window_title(b, root, title);
    }
    static void behave(B& b, Of<void>, rows::window_command, NativeHandle& root, const core::WindowCommand& command) {
        WindowRows::window_command(b, root, command);
    }
    static std::optional<core::Rect> behave(B& b, Of<std::optional<core::Rect>>, rows::window_frame,
                                            NativeHandle& root) {
        return WindowRows::window_frame(b, root);
    }
    // Replaces the tree's driver and posts a rebuild, so rows do not change within this call.
    // Without a record for the view nothing happens.
    static void behave(B&, Of<void>, rows::configure_outline, NativeHandle& view,
                       std::shared_ptr<core::OutlineDriver>& driver) {
        configure_native_tree(view, std::move(driver));
    }

    static std::vector<core::DisplayInfo> behave(B&, Of<std::vector<core::DisplayInfo>>, rows::displays) {
        // The first call passes no buffer and serves only to learn the count; the second fills the
        // records. With a count of 0 the loops have nothing to visit and the result is an empty
        // list.
        const std::uint32_t count = yat_xaml_monitors(nullptr, 0);
        std::vector<YatXamlMonitor> records(count);
        // New records start zeroed, and a scale of 0 would be useless to anyone who multiplies or
        // divides by it. Presetting 1 keeps the value usable if the shim leaves a record's scale
        // untouched.
        for (YatXamlMonitor& record : records) record.scale = 1.0;
        // The shim takes the capacity as a signed 32-bit number, so the unsigned count is capped
        // at INT32_MAX before the cast; a larger value would turn negative.
        const std::uint32_t filled =
            yat_xaml_monitors(records.data(), static_cast<std::int32_t>(std::min<std::uint32_t>(count, INT32_MAX)));
        // The number of monitors can change between the two calls. If 2 were counted and 1 is
        // filled, 1 record stays; if 3 are reported against room for 2, only the 2 existing
        // records stay, so no made-up entry is added.
        records.resize(std::min(filled, count));
        std::vector<core::DisplayInfo> displays;
        for (const YatXamlMonitor& m : records)
            displays.push_back({{m.x, m.y, m.width, m.height},
                                {m.work_x, m.work_y, m.work_width, m.work_height},
                                m.scale,
                                m.primary != 0});
        return displays;
    }
    static void behave(B&, Of<void>, rows::open_url, std::string& url) {
        const ShimText text = to_c_string(url);
        yat_xaml_open_url(text.c_str());
    }
    static void behave(B&, Of<void>, rows::quit) { yat_xaml_quit(); }
    // The platform never reports going to the background or memory pressure.
    static bool behave(B&, Of<bool>, rows::lifecycle_phase_supported, core::LifecyclePhase& phase) {
        using P = core::LifecyclePhase;
        // Three phases are answered with false; any other phase, including one added to the
        // enumeration later, counts as supported until it is listed here.
        return phase != P::WillEnterForeground && phase != P::DidEnterBackground && phase != P::DidReceiveMemoryWarning;
    }
    static bool behave(B&, Of<bool>, rows::any_popup_open) { return yat_xaml_any_popup_open() != 0; }
    // Images need no support data here.
    static std::vector<std::uint8_t> behave(B&, Of<std::vector<std::uint8_t>>, rows::default_bytes) { return {0}; }
    // The window has no back button of the system's to enable.
    static void behave(B&, Of<void>, rows::set_system_back_enabled, bool&) {}

    // Drag and drop: the shim asks the element's registration when a drag starts or comes over it.
    static void behave(B&, Of<void>, rows::set_drag_source, NativeHandle& view, core::DragSourceProvider& provider) {
        register_drag_source(view, std::move(provider));
    }
    static void behave(B&, Of<void>, rows::set_drop_target, NativeHandle& view, core::DropTargetConfig& config) {
        register_drop_target(view, std::move(config));
    }
    static void behave(B&, Of<void>, rows::set_context_menu_provider, NativeHandle& view, core::NodeId& node,
                       core::ContextMenuProvider& provider) {
        winui_set_context_menu_provider(view, node, std::move(provider));
    }
};

// The map of renderers is built from the producers during construction, so lookups by kind work
// from the first operation on.
WinuiBackend::WinuiBackend(std::span<const RendererProducer> renderers) : renderers_(build_renderer_map(renderers)) {}

// Null means that no renderer was contributed for the kind. Otherwise the pointer refers to the
// entry inside the backend's map, so it is borrowed and must not be kept longer than that entry.
const PieceRenderer* WinuiBackend::renderer_for(std::string_view kind) const {
    // With no renderers at all, this returns before the lookup below has to copy the kind into a
    // string.
    if (renderers_.empty()) return nullptr;
    auto found = renderers_.find(std::string(kind));
    return found == renderers_.end() ? nullptr : &found->second;
}

// Defines the backend's method for each table row. A row named `quit` with result void becomes a
// method that calls `behave` with the backend, the void wrapper and the `quit` tag. The inner
// lambda takes its arguments as `auto&`, so by-value parameters reach the overloads as lvalues
// they can move from, while const ones stay const. The lambda also lets one macro serve rows with
// any number of parameters, including none.
#define YAT_NATIVE_OP(index, result, name, params)                                              \
    result WinuiBackend::name(YAT_TREE_PARAMS(params)) {                                        \
        return [&](auto&... args) -> result {                                                   \
            return WinuiRows::behave(*this, std::type_identity<result>{}, rows::name{}, args...); \
        }(YAT_TREE_NAMES(params));                                                              \
    }
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP

}  // namespace yat::winui::backend
