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

/* An animation description, handed on by the animated setters. */
typedef struct YatAnim YatAnim;

YAT_XAML_STATIC_ASSERT(sizeof(YatXamlChrome) == 40, "YatXamlChrome is 40 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatXamlMonitor) == 368, "YatXamlMonitor is 368 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatWinuiRealizedCell) == 40, "YatWinuiRealizedCell is 40 bytes");
YAT_XAML_STATIC_ASSERT(sizeof(YatXamlPresentation) == 88, "YatXamlPresentation is 88 bytes");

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
/* 0 touch, 1 pen, 2 mouse. */
typedef void (*YatXamlPointerKindFn)(int32_t kind);
/* focus 0 lost, 1 gained, 2 Enter (native event 2, Submitted). */
typedef void (*YatXamlFocusFn)(uint64_t context, int32_t focus);
/* kinds 10-12 hover (native event 26, Hover), 17 and 18 press and release (native event 17, Press). */
typedef void (*YatXamlGestureFn)(uint64_t context, int32_t kind, double x, double y, double a, double b);
/* Answers non-zero to consume the key. */
typedef int32_t (*YatXamlKeyPreviewFn)(uint64_t context, const char* key, uint32_t flags);

/* Entry points ------------------------------------------------------------ */

#define YAT_XAML_API(name, result, parameters, arguments, fallback, family, owner) result name parameters;
#include "yat/xaml/yat_xaml_api.def"
#undef YAT_XAML_API

#ifdef __cplusplus
}
#endif

#endif /* YAT_XAML_H */
