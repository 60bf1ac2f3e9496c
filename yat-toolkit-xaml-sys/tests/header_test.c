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
    return sizeof(YatXamlChrome) + sizeof(YatXamlMonitor) + sizeof(YatWinuiRealizedCell) + sizeof(YatXamlPresentation);
}
