/* The settings window's XAML shim, as C calls the pieces make.
 *
 * `yat_settings_xaml_sidebar_symbols` takes the native handle of the settings
 * navigation list and a NUL-terminated UTF-8 text: the SVG path data of each row's
 * symbol, in row order, joined by the byte 0x1F (empty for a row without one). It
 * sets the rows' symbol icons from it and keeps no pointer to the text.
 *
 * Here the shim is a stand-in that records each call (settings_xaml_record.hpp). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void yat_settings_xaml_sidebar_symbols(void* list, const char* symbols);

#ifdef __cplusplus
}
#endif
