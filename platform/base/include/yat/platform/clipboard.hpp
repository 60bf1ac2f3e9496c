// The system clipboard, its format names and global memory, in the shape the pieces' clipboard
// text expects of them: the Win32 calls, over an in-process store.
//
// The store keeps one data block per format, as the system does; a block handed
// to `SetClipboardData` belongs to the store from then on and is freed when it is
// replaced or emptied. Only one opener at a time: `OpenClipboard` fails while the
// clipboard is open, as it does while another program holds it. Each call has a
// failure switch for tests (`clipboard_faults`). The store is process-wide and
// locked; the switches are too. While a display is open, Unicode text is shared
// with other programs (shared_clipboard.hpp): closing the clipboard after
// emptying it or setting text offers that to them, and the text another program
// holds is what GetClipboardData answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "yat/platform/win32_types.hpp"

inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_HDROP = 15;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// The store takes the block on success and answers it; null on failure.
HANDLE SetClipboardData(UINT format, HANDLE block);
// The clipboard's block of `format` while it is open, null when it holds none.
// The block stays the clipboard's: read it with GlobalLock and GlobalSize, never
// free it; it is valid until the clipboard is emptied, its data replaced, or
// (text another program holds) read again. Text held by another program that
// does not answer in time reads as null.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
BOOL CloseClipboard();

// Names compare without regard to ASCII letter case; the same name always gets
// the same id, ids start at 0xC000. 0 for an empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
// The name's length in units, written with its terminator (cut to fit); 0 for a
// format without a registered name.
int GetClipboardFormatNameW(UINT format, LPWSTR name, int capacity);

// A CF_HDROP block: this head, then the wide file names, each ended by a null,
// with one more null after the last.
struct DROPFILES {
    DWORD pFiles;  // offset of the first name from the block's start
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
using HDROP = void*;
// `index` 0xFFFFFFFF answers the count; else the name's length, copied when
// `file` is not null (cut to `capacity` with its terminator).
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT capacity);

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// Null on success, the block when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL block);

namespace yat::platform {

// Each switch makes its call fail while it is set.
struct ClipboardFaults {
    bool open = false;
    bool empty = false;
    bool set_data = false;
    bool alloc = false;
    bool lock = false;
};
ClipboardFaults clipboard_faults();
void set_clipboard_faults(ClipboardFaults faults);

// The bytes of the format's block, none when the clipboard holds no such block.
std::optional<std::vector<std::uint8_t>> clipboard_block(UINT format);
// Puts a text block as another program would (the clipboard must be closed);
// while a display is open, text is read from the display's clipboard instead.
void put_clipboard_block(UINT format, std::vector<std::uint8_t> bytes);
bool clipboard_is_open();
// Global memory blocks allocated and not yet freed nor taken by the store.
std::size_t global_blocks_in_use();
// The bytes of a global memory block (locked or not); empty for no block.
std::vector<std::uint8_t> global_block_bytes(HGLOBAL block);

}  // namespace yat::platform

// The size of a global memory block in bytes; 0 for a block that is not allocated.
SIZE_T GlobalSize(HGLOBAL block);
