/*
 * Exercises the Win32-style clipboard calls in three areas: registered format names, file lists in
 * a drop block, and text passed through the clipboard itself. Blocks are allocated movable, locked
 * while they are filled and unlocked before they are handed on. Who frees a block depends on its
 * path: the drop list stays with its test, while the text block belongs to the clipboard once it
 * has been set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "yat/platform/clipboard.hpp"

namespace yat::platform {
namespace {

TEST(ClipboardFormats, NamesGetOneIdEachFromC000) {
    UINT transfer = RegisterClipboardFormatW(u"application/vnd.yat.transfer");
    ASSERT_GE(transfer, 0xC000u);
    struct Case {
        const char16_t* name;
        bool same_as_transfer;
    };
    const Case cases[]{
        {u"application/vnd.yat.transfer", true},
        {u"APPLICATION/VND.YAT.TRANSFER", true},  // letter case does not make another format
        {u"text/html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)).size());
        EXPECT_EQ(RegisterClipboardFormatW(c.name) == transfer, c.same_as_transfer);
    }
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    char16_t name[256];
    // The count is in UTF-16 units without the terminator: 11 for "application", 1 for the slash
    // and 16 for the rest make 28.
    ASSERT_EQ(GetClipboardFormatNameW(transfer, name, 256), 28);
    EXPECT_EQ(std::u16string(name), u"application/vnd.yat.transfer");
    // A short buffer gets the start of the name, terminated.
    ASSERT_EQ(GetClipboardFormatNameW(transfer, name, 12), 11);
    EXPECT_EQ(std::u16string(name), u"application");
    // Only registered formats have a name to give: a predefined one yields 0, as does an id nobody
    // registered.
    EXPECT_EQ(GetClipboardFormatNameW(CF_UNICODETEXT, name, 256), 0);
    EXPECT_EQ(GetClipboardFormatNameW(0xFFFF, name, 256), 0);
}

// Builds the header followed by the names, each ended by a NUL, with one more NUL to end the list.
// The header's first field is the byte offset of the names and its last marks them as wide. One
// name "/a" takes 3 + 1 units, so 8 bytes after the header. The caller owns the block.
HGLOBAL file_drop(const std::vector<std::u16string>& files) {
    std::u16string names;
    for (const auto& f : files) names += f + u'\0';
    names += u'\0';
    DROPFILES head{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof head + names.size() * 2);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    std::memcpy(bytes, &head, sizeof head);
    std::memcpy(bytes + sizeof head, names.data(), names.size() * 2);
    GlobalUnlock(block);
    return block;
}

TEST(ClipboardFormats, AFileDropListReadsBackNameByName) {
    HGLOBAL drop = file_drop({u"/home/someone/a.txt", u"/tmp/ü b.png"});
    // Index 0xFFFFFFFF asks for the number of files; a null buffer asks for a name's length
    // without its terminator.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 12u);
    char16_t name[64];
    ASSERT_EQ(DragQueryFileW(drop, 1, name, 64), 12u);
    EXPECT_EQ(std::u16string(name), u"/tmp/ü b.png");
    // Room for 6 units holds 5 and the terminator, so the path is cut to "/home".
    ASSERT_EQ(DragQueryFileW(drop, 0, name, 6), 5u);
    EXPECT_EQ(std::u16string(name), u"/home");
    EXPECT_EQ(DragQueryFileW(drop, 2, name, 64), 0u);
    EXPECT_EQ(GlobalFree(drop), nullptr);
}

TEST(ClipboardFormats, TextPutThereReadsBackWhileTheClipboardIsOpen) {
    const std::u16string text = u"Grüße 🙂";
    // The emoji is a surrogate pair, so the text is 8 units; with the terminator that makes 9
    // units, or 18 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // From here the clipboard owns the block, so the test must not free it.
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));

    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr) << "read only while open";
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE held = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(GlobalSize(held), bytes);
    const auto* units = static_cast<const char16_t*>(GlobalLock(held));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(std::u16string(units), text);
    GlobalUnlock(held);
    EXPECT_EQ(GlobalFree(held), held) << "the clipboard's block is not the reader's to free";
    EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
    // Emptying ends the life of the clipboard's block: `held` and `units` must not be used after
    // this.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();
}

}  // namespace
}  // namespace yat::platform
