// A text box's cut, copy and paste, through the system's clipboard calls.
#include "text/text_box_state.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "yat/base/log.hpp"
#include "yat/platform/clipboard.hpp"

namespace xaml::impl {

namespace {

bool put_on_clipboard(std::u16string_view text) {
    if (!OpenClipboard(nullptr)) return false;
    bool done = false;
    if (EmptyClipboard()) {
        std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (void* memory = block ? GlobalLock(block) : nullptr) {
            std::memcpy(memory, text.data(), text.size() * sizeof(char16_t));
            static_cast<char16_t*>(memory)[text.size()] = 0;
            GlobalUnlock(block);
            done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        if (block && !done) GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

std::optional<std::u16string> clipboard_text() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(block))) {
            const char16_t* end = units + GlobalSize(block) / sizeof(char16_t);
            text.emplace(units, std::find(units, end, u'\0'));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

void copy(Node& box, bool cut) {
    if (is_password(box)) return;  // a secret never leaves the box
    auto [start, length] = text_box_selection(box);
    if (length == 0) return;
    std::u16string text = text_of(box).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    if (!put_on_clipboard(text) || !cut || read_only(box)) return;
    box_state(box).group_open = false;
    replace_selection(box, u"", Edit::Kind::other);
}

void paste(Node& box) {
    if (read_only(box)) return;
    std::optional<std::u16string> text = clipboard_text();
    if (!text) return;
    if (multi_line(box)) {
        // The box keeps its line breaks as CR alone, however they came.
        std::u16string lines;
        for (std::size_t i = 0; i < text->size(); ++i) {
            char16_t c = (*text)[i];
            if (c == u'\r' && i + 1 < text->size() && (*text)[i + 1] == u'\n') ++i;
            lines += c == u'\n' ? u'\r' : c;
        }
        *text = std::move(lines);
    } else if (auto cut = text->find_first_of(u"\r\n"); cut != std::u16string::npos) {
        text->resize(cut);  // a single line keeps what comes before the first line break
    }
    // Past the box's own bound the paste keeps what fits, as a length limit cuts
    // it; a limit below the bound cuts it as the edit is made.
    auto limit = static_cast<std::size_t>(std::max(0, max_length(box)));
    if (limit == 0 || limit > kMostPastedText) {
        auto selected = static_cast<std::size_t>(text_box_selection(box).second);
        std::size_t kept = text_in(text_value(box)).size() - selected;
        std::size_t room = kMostPastedText - std::min(kept, kMostPastedText);
        if (text->size() > room) {
            // Never half a pair of surrogates.
            if (room > 0 && is_high_surrogate((*text)[room - 1])) --room;
            YAT_LOG(info, "yat_platform::xaml", "a paste cut to {} of its {} characters: a text box holds {} at most",
                    room, text->size(), kMostPastedText);
            text->resize(room);
        }
    }
    box_state(box).group_open = false;
    replace_selection(box, *text, Edit::Kind::other);
}

}  // namespace xaml::impl
