/*
 * Puts text on the Windows clipboard as UTF-16, reporting failure from any step as false. The text
 * is converted before the clipboard is opened, and once opened it is closed on both outcomes.
 */
#include "yat/pieces/dialogs/clipboard_text.hpp"

#include <cstring>
#include <string>

#include "yat/platform/clipboard.hpp"
#include "yat/platform/wide_text.hpp"

namespace yat::pieces {

namespace {

// Copies the units, terminator included, into a block the clipboard takes.
bool hand_over(const std::u16string& units) {
    // The extra unit is the terminator: "hi" takes 3 units, or 6 bytes.
    const std::size_t bytes = (units.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(memory, units.c_str(), bytes);
    GlobalUnlock(block);
    // On success the system owns the block, so it is freed here only after a failure.
    if (!SetClipboardData(CF_UNICODETEXT, block)) {
        GlobalFree(block);
        return false;
    }
    return true;
}

}  // namespace

bool clipboard_set_text(std::string_view text) {
    const std::u16string units = platform::to_wide(text);
    if (!OpenClipboard(nullptr)) return false;
    const bool done = EmptyClipboard() && hand_over(units);
    CloseClipboard();
    return done;
}

}  // namespace yat::pieces
