/* The interface header is C: this file includes it as C and takes the address
 * of entry points of every unit, so a C++-only construct or a missing
 * declaration fails the build. */
#include "yat/xaml/yat_xaml.h"

size_t yat_xaml_header_record_sizes(void);
size_t yat_xaml_header_record_sizes(void) {
    void* (*create)(const char*, int32_t, int32_t, int32_t, int32_t, const YatXamlChrome*) = &yat_xaml_window_new;
    void (*post)(YatXamlPostFn, void*, YatXamlPostFn) = &yat_xaml_post;
    uint32_t (*monitors)(YatXamlMonitor*, int32_t) = &yat_xaml_monitors;
    int32_t (*presentation)(void*, YatXamlPresentation*) = &yat_xaml_read_presentation;
    (void)create;
    (void)post;
    (void)monitors;
    (void)presentation;
    /* Entries whose parameters are records, callback types or outs of their own. */
    void* (*list)(double, int32_t, int32_t, int32_t, YatWinuiListRefreshFn, YatWinuiListRowEventFn,
                  YatWinuiListRequestActionsFn, YatWinuiListActionInvokedFn, YatWinuiListReorderTargetFn,
                  YatWinuiListMoveRowFn, YatWinuiListRefreshFn) = &yat_winui_list_new;
    int32_t (*cells)(void*, YatWinuiRealizedCell*, int32_t) = &yat_winui_list_realized_cells;
    void* (*date)(int32_t, YatCivilDate, int32_t, YatCivilDate, int32_t, YatCivilDate, uint64_t, YatXamlDateFn) =
        &yat_datetime_xaml_date_new;
    void (*accessibility)(void*, YatAccessibilityInfo*) = &yat_xaml_read_accessibility;
    void (*drag)(void*, YatXamlDragProduceFn, YatXamlDragReleaseFn) = &yat_xaml_drag_source;
    void (*drop)(void*, YatXamlDropAcceptFn, YatXamlDropFn, YatXamlDropLeaveFn) = &yat_xaml_drop_target;
    void* (*tree)(uint64_t, double, double, int32_t, int32_t, YatXamlTreeExpansionFn, YatXamlTreeSelectionFn,
                  YatXamlTreeLayoutFn) = &yat_xaml_tree_new;
    (void)list;
    (void)cells;
    (void)date;
    (void)accessibility;
    (void)drag;
    (void)drop;
    (void)tree;
    return sizeof(YatXamlChrome) + sizeof(YatXamlMonitor) + sizeof(YatWinuiRealizedCell) + sizeof(YatXamlPresentation);
}
