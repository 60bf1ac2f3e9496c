/* The C interface between the WinUI toolkit backend and the XAML shim: every
 * entry point, callback type and record, in one header that includes nothing of
 * C++. The entry points are declared from one table, yat_xaml_api.def; this
 * file adds the types they use.
 *
 * Rules: everything runs on the UI thread (the thread that made the first
 * window) except yat_xaml_post and yat_xaml_post_delayed. Text in is UTF-8
 * (null means empty); text out is a malloc'd copy the caller frees. An element
 * handle belongs to the caller until it hands it to yat_xaml_destroy.
 * The trap: a failing platform call inside an entry point is swallowed, and
 * the entry answers its default (null, 0, or nothing); nothing crosses back.
 *
 * Codes on the callbacks are the numbers of the core's native events; the
 * header names the numbers only.
 *
 * Other names the backend uses for these operations, and the canonical ones:
 *   yat_winui_list_realized_rows       -> yat_winui_list_realized_cells
 *   yat_winui_list_set_row_height      -> yat_winui_list_set_cell_size
 *   yat_winui_list_sticky_header       -> yat_winui_list_pinned_header
 *   yat_winui_list_scroll_to           -> yat_winui_list_reveal_row
 *   yat_winui_list_free                -> yat_winui_list_release
 *   yat_winui_list_set_supplementary_rows -> yat_winui_list_footers
 *   yat_xaml_tree_end_rebuild          -> yat_xaml_tree_end_update
 *   yat_xaml_tree_set_children         -> yat_xaml_tree_set_selection
 *   yat_xaml_tree_move_node            -> yat_xaml_tree_layout_node
 *   yat_xaml_tree_content_host         -> yat_xaml_tree_node_host (a visible row may have no host yet)
 *   yat_xaml_tree_forget_node          -> yat_xaml_tree_forget
 *   yat_xaml_ignore_pointer            -> yat_xaml_set_not_hit_testable
 *   yat_xaml_label_set_focusable       -> yat_xaml_label_set_direction
 *   yat_xaml_status_item_remove        -> yat_xaml_status_items_retain
 *   yat_xaml_toolbar_set_visible       -> yat_xaml_toolbar_update_visibility
 *   yat_xaml_toolbar_bind_sidebar      -> yat_xaml_toggle_sidebar
 *   yat_xaml_os_build                  -> yat_xaml_os_build_at_least_22621
 *   yat_xaml_snapshot_size             -> yat_xaml_snapshot_origin (two doubles)
 *   yat_xaml_displayed_state           -> yat_xaml_read_presentation (11 doubles)
 *   per-field yat_xaml_set_focus_handler -> one process-wide yat_xaml_set_key_preview_handler
 *   yat_winui_list_rows                -> yat_winui_list_realized_cells
 *   yat_winui_list_set_row_size        -> yat_winui_list_set_cell_size
 *   yat_winui_list_set_count           -> yat_winui_list_set_row_count
 *   yat_winui_list_set_sticky_header   -> yat_winui_list_set_pinned_header
 *   yat_winui_list_flush               -> yat_winui_list_update_layout (a layout pass, then the pending reveal)
 *   yat_xaml_tree_fit_node             -> yat_xaml_tree_layout_node
 *   yat_xaml_tree_node_view            -> yat_xaml_tree_node_host
 *   yat_xaml_tree_release              -> yat_xaml_tree_forget
 *   yat_xaml_nav_set_content, yat_xaml_nav_set_pane_content -> yat_xaml_nav_attach
 *   yat_xaml_nav_tabs_set_visible      -> yat_xaml_nav_tabs_update
 *   yat_xaml_toolbar_set_selected      -> yat_xaml_toolbar_set_state
 *   yat_xaml_toolbar_toggle_sidebar    -> yat_xaml_toggle_sidebar
 *   yat_xaml_query_displayed_state     -> yat_xaml_read_presentation
 *   yat_xaml_disable_hit_test, yat_xaml_set_pass_through -> yat_xaml_set_not_hit_testable
 *   yat_xaml_replace_child             -> yat_xaml_move_child (appended last, so on top)
 *   yat_xaml_contains_focus            -> yat_xaml_set_focused
 *   yat_xaml_set_text_key_handler      -> yat_xaml_set_field_key_handler
 *   yat_xaml_set_label, yat_xaml_set_accessibility_role -> yat_xaml_set_accessibility
 *   yat_xaml_image_set_vector_icon     -> yat_xaml_image_apply_tint
 *   yat_xaml_image_decode              -> yat_xaml_image_cache_put
 *   yat_xaml_canvas_animate            -> yat_xaml_cancel_frame
 */
#ifndef YAT_XAML_H
#define YAT_XAML_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define YAT_XAML_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define YAT_XAML_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* Records ---------------------------------------------------------------- */

/* A window's frame; null means a standard frame, default backdrop and position. */
typedef struct YatXamlChrome {
    int32_t frame_kind;    /* 0 standard, 1 custom title bar, 2 frameless; others count as 0 */
    int32_t backdrop_mode; /* 2: use backdrop_kind; else the default backdrop */
    int32_t backdrop_kind; /* with mode 2: 1 tabbed, 2 acrylic, else Mica */
    int32_t shadow;        /* frameless only: keep the system shadow */
    int32_t resizable;
    int32_t position_mode; /* 0 system default, 1 centred, 2 at (x, y) */
    double x;              /* DIPs, mode 2 */
    double y;
} YatXamlChrome;

/* One monitor; rectangles in units of the system DPI. */
typedef struct YatXamlMonitor {
    double x, y, width, height;
    double work_x, work_y, work_width, work_height;
    double scale; /* the monitor's effective DPI / 96 */
    int32_t primary;
    char id[160];   /* NUL-terminated UTF-8 */
    char name[128]; /* NUL-terminated UTF-8 */
} YatXamlMonitor;

/* One realised cell of a native list. */
typedef struct YatWinuiRealizedCell {
    void* cell;
    int32_t row;
    uint64_t generation;
    double width;
    int32_t visible;
} YatWinuiRealizedCell;

/* What an element shows now; the bits of the answer say which parts were written. */
typedef struct YatXamlPresentation {
    double opacity;                     /* bit 1 */
    double translate_x, translate_y;    /* bit 2 */
    double x, y, width, height;         /* bit 4, in the window content's coordinates */
    double red, green, blue, alpha;     /* bit 8, each 0..1 */
} YatXamlPresentation;

/* An animation description, handed on by the animated setters. The samples are
 * the curve's progress at evenly spaced times from start to end; the caller
 * owns them for the duration of the call. */
typedef struct YatAnim {
    uint32_t delay_ms;     /* at most 2147483647 */
    uint32_t duration_ms;  /* at most 2147483647 */
    uint32_t repeat_count;
    uint32_t autoreverses; /* 0 or 1 */
    int32_t sample_count;
    const double* samples;
} YatAnim;

/* A calendar day, passed by value; no time of day, no time zone. */
typedef struct YatCivilDate {
    int32_t year;
    int32_t month;        /* 1..12 */
    int32_t day_of_month; /* 1..31 */
} YatCivilDate;

/* What assistive technology sees of an element. The caller owns the record and
 * frees each non-null text with free(); checked, enabled and visible are -1
 * when unknown. */
typedef struct YatAccessibilityInfo {
    int32_t present; /* 1 once the names and role were read */
    int32_t role;
    int32_t heading_level; /* 1..9 for a heading, else 0 */
    char* label;
    char* value;
    char* identifier;
    char* text;
    int32_t has_number;
    double number; /* a slider's value, or progress as a fraction */
    int32_t checked;
    int32_t enabled;
    int32_t visible;
    int32_t has_frame;
    double frame_x, frame_y, frame_width, frame_height; /* in the window content's coordinates */
} YatAccessibilityInfo;

YAT_XAML_STATIC_ASSERT(sizeof(YatXamlChrome) == 40, "YatXamlChrome is 40 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatXamlMonitor) == 368, "YatXamlMonitor is 368 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatWinuiRealizedCell) == 40, "YatWinuiRealizedCell is 40 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatXamlPresentation) == 88, "YatXamlPresentation is 88 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatAnim) == 32, "YatAnim is 32 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatAccessibilityInfo) == 112, "YatAccessibilityInfo is 112 bytes");
YAT_XAML_STATIC_ASSERT(offsetof(YatAccessibilityInfo, label) == 16, "label at 16");
YAT_XAML_STATIC_ASSERT(offsetof(YatAccessibilityInfo, text) == 40, "text at 40");
YAT_XAML_STATIC_ASSERT(offsetof(YatAccessibilityInfo, number) == 56, "number at 56");
YAT_XAML_STATIC_ASSERT(offsetof(YatAccessibilityInfo, checked) == 64, "checked at 64");
YAT_XAML_STATIC_ASSERT(offsetof(YatAccessibilityInfo, has_frame) == 76, "has_frame at 76");
YAT_XAML_STATIC_ASSERT(offsetof(YatAccessibilityInfo, frame_x) == 80, "frame_x at 80");

/* Callbacks --------------------------------------------------------------- */

/* A posted call, and what frees its data when the call will never run. */
typedef void (*YatXamlPostFn)(void* data);
/* The main window's content size in DIPs. */
typedef void (*YatXamlResizeFn)(uint32_t width, uint32_t height);
/* 2 active, 3 inactive. */
typedef void (*YatXamlKeyWindowFn)(int32_t state);
typedef void (*YatXamlVoidFn)(void);
/* state 0 normal, 1 minimised, 2 maximised, 3 full screen; the main window's context is -1. */
typedef void (*YatXamlWindowStateFn)(uint64_t context, int32_t state);
/* The title-bar inset in DIPs. */
typedef void (*YatXamlTitleInsetFn)(uint64_t context, double inset);
/* A window's new backing scale (WM_DPICHANGED); the main window's context is -1. */
typedef void (*YatXamlBackingScaleFn)(uint64_t context, double scale);
typedef void (*YatXamlWindowResizeFn)(uint64_t context, uint32_t width, uint32_t height);
typedef void (*YatXamlWindowCloseFn)(uint64_t context);
/* active 1 or 0. */
typedef void (*YatXamlWindowActivationFn)(uint64_t context, int32_t active);
/* Samples text of a pointer trace. */
typedef void (*YatXamlTraceFn)(uint64_t context, const char* samples);
/* 0 touch, 1 mouse, 2 pen. */
typedef void (*YatXamlPointerKindFn)(int32_t kind);
/* focus 0 lost, 1 gained, 2 Enter (native event 2, Submitted). */
typedef void (*YatXamlFocusFn)(uint64_t context, int32_t focus);
/* kinds 10-12 hover (native event 26, Hover), 17 and 18 press and release (native event 17, Press). */
typedef void (*YatXamlGestureFn)(uint64_t context, int32_t kind, double x, double y, double a, double b);
/* Answers non-zero to consume the key. */
typedef int32_t (*YatXamlKeyPreviewFn)(uint64_t context, const char* key, uint32_t flags);
/* Keys of a text entry; answers non-zero when the key was used. */
typedef int32_t (*YatXamlFieldKeyFn)(uint64_t context, const char* key, int32_t flags);
/* Whether the element wants keys now, or the whole keyboard. */
typedef int32_t (*YatXamlKeyQueryFn)(uint64_t context);
/* A key of a focusable element: its name, the text it types, and the flags
 * (bit 0 Shift, bit 1 Ctrl, bit 2 Alt, 0x100 auto-repeat). */
typedef void (*YatXamlKeyFn)(uint64_t context, const char* key, const char* text, int32_t flags);

/* The control of `context` was picked, loaded, dismissed or asked to go back. */
typedef void (*YatXamlContextFn)(uint64_t context);
/* An item index; -1 for none. */
typedef void (*YatXamlIndexFn)(uint64_t context, int32_t index);
/* A control's whole text, valid during the call only. */
typedef void (*YatXamlTextFn)(uint64_t context, const char* text);
/* The size of a content host: `host` 0 the main host, 1 a pane. */
typedef void (*YatXamlHostSizeFn)(uint64_t context, int32_t host, int32_t width, int32_t height);
/* A tab event of the navigation view's tabs layout. */
typedef void (*YatXamlNavTabFn)(uint64_t context, int32_t kind, int32_t index, const char* id);
/* report 0: the offset (a, b); 1: the scroll phase in a (1 began, 2 coasting, 0 ended); others as the configuration asked. */
typedef void (*YatXamlScrollFn)(uint64_t context, int32_t report, double a, double b);
/* One rendered frame, at `seconds`. */
typedef void (*YatXamlFrameFn)(uint64_t context, double seconds);
/* Components 0..1. */
typedef void (*YatXamlColorFn)(uint64_t context, double red, double green, double blue, double alpha);
typedef void (*YatXamlDateFn)(uint64_t context, int32_t year, int32_t month, int32_t day);
/* The time of day in whole seconds. */
typedef void (*YatXamlTimeFn)(uint64_t context, int64_t seconds);

/* The native list's callbacks; each receives the list handle first. */
typedef void (*YatWinuiListRefreshFn)(void* list);
/* flags: 1 Ctrl, 2 Shift, 4 activate, 16 select all, 32 and 64 the container became selected or deselected. */
typedef void (*YatWinuiListRowEventFn)(void* list, int32_t row, int32_t flags);
typedef void (*YatWinuiListRequestActionsFn)(void* list, void* cell, int32_t row);
typedef void (*YatWinuiListActionInvokedFn)(void* list, int32_t row, uint64_t key, int32_t edge, int32_t index);
/* The row the source may move to, or a negative value to refuse. */
typedef int32_t (*YatWinuiListReorderTargetFn)(void* list, int32_t source, int32_t hovered);
typedef void (*YatWinuiListMoveRowFn)(void* list, int32_t source, int32_t target);

/* The native tree's callbacks; `keys` is valid during the call only. */
typedef void (*YatXamlTreeExpansionFn)(uint64_t context, uint64_t key, int32_t expanded);
typedef void (*YatXamlTreeSelectionFn)(uint64_t context, const uint64_t* keys, int32_t count);
typedef void (*YatXamlTreeLayoutFn)(void* tree);

/* Drag and drop. produce answers the package bytes (kept by the caller until
 * release) or null to refuse the drag; the drop bytes are valid during the
 * call only; a same-session drag started in this process. */
typedef const uint8_t* (*YatXamlDragProduceFn)(void* element, double x, double y, uint64_t* length);
typedef void (*YatXamlDragReleaseFn)(const uint8_t* bytes, uint64_t length);
typedef int32_t (*YatXamlDropAcceptFn)(void* element, double x, double y, const char* types, int32_t same_session);
typedef int32_t (*YatXamlDropFn)(void* element, double x, double y, const uint8_t* bytes, uint64_t length, int32_t same_session);
typedef void (*YatXamlDropLeaveFn)(void* element);

/* Entry points ------------------------------------------------------------ */

#define YAT_XAML_API(name, result, parameters, arguments, fallback, family, owner) result name parameters;
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API

#ifdef __cplusplus
}
#endif

#endif /* YAT_XAML_H */
