/*
 * Drives simulated drags over two windows, only one of which has a drop target, then asks a data
 * object for formats it has and lacks. The data object is built from pairs of format and bytes;
 * simulate_drag walks a list of points with it, and NotingTarget notes the calls it gets as text
 * with the pointer's x. Leaks show up in counts: the target's references, the data object's last
 * Release and the number of global blocks in use.
 */
#include <gtest/gtest.h>

#include <string>

#include "window_fixture.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/win32/ole.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace yat::platform::win32 {
namespace {

using yat::testing::on_fresh_thread;

// A drop target that notes its calls and reads what is dropped, as the shim's does.
class NotingTarget final : public IDropTarget {
public:
    // What DragEnter and DragOver report as the effect; a test sets it to DROPEFFECT_NONE to
    // refuse a drag.
    DWORD answer = DROPEFFECT_COPY;
    std::vector<std::string> calls;
    std::vector<std::u16string> files;
    std::vector<std::string> format_names;
    // Starts at 1 for the test's own hold. The target lives on the stack, so Release only counts
    // and deletes nothing.
    ULONG references = 1;

    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        calls.push_back("enter " + std::to_string(at.x));
        // Borrowed without AddRef: Drop only compares the pointer, to report DROPEFFECT_NONE if it
        // is handed another object than the one that entered.
        data_ = data;
        *effect = answer;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL at, DWORD* effect) override {
        calls.push_back("over " + std::to_string(at.x));
        *effect = answer;
        return S_OK;
    }
    HRESULT DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        calls.push_back("drop " + std::to_string(at.x));
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data->GetData(&format, &medium) == S_OK) {
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            UINT count = DragQueryFileW(medium.hGlobal, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                char16_t name[260];
                DragQueryFileW(medium.hGlobal, i, name, 260);
                files.emplace_back(name);
            }
            // After GetData the medium belongs to the caller; without this the block count at the
            // end of the drag test would be off.
            ReleaseStgMedium(&medium);
        }
        IEnumFORMATETC* formats = nullptr;
        if (data->EnumFormatEtc(DATADIR_GET, &formats) == S_OK) {
            FORMATETC one;
            while (formats->Next(1, &one, nullptr) == S_OK) {
                char16_t name[255];
                // Predefined formats such as CF_HDROP have no registered name and give 0 here, so
                // of the three formats dragged only the registered one is noted.
                if (GetClipboardFormatNameW(one.cfFormat, name, 255) > 0) format_names.push_back(from_wide(name));
            }
            formats->Release();
        }
        *effect = data == data_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

private:
    IDataObject* data_ = nullptr;
};

TEST(Win32Ole, ADragVisitsTheTargetsUnderItsPathAndDropsOnTheLast) {
    on_fresh_thread([] {
        std::size_t blocks_before = global_blocks_in_use();
        HWND a = make_window(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
        HWND b = make_window(WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
        NotingTarget target;
        ASSERT_EQ(RegisterDragDrop(a, &target), S_OK);
        EXPECT_EQ(RegisterDragDrop(a, &target), DRAGDROP_E_ALREADYREGISTERED);
        // One for the test and one for the registration; the refused second registration took
        // none.
        EXPECT_EQ(target.references, 2u);
        UINT transfer = RegisterClipboardFormatW(u"application/vnd.yat.transfer");
        IDataObject* data = make_data_object({{CF_HDROP, file_drop_block({u"/tmp/a.txt", u"/tmp/b c.png"})},
                                              {CF_UNICODETEXT, unicode_text_block(u"hello")},
                                              {transfer, {1, 2, 3}}});
        // Window b covers x from 200 to 299 and has no target, so 250 makes a hear a leave; 30
        // then enters afresh, and the drop comes at the last point, 40.
        DWORD effect = simulate_drag(data, {{10, 10}, {20, 10}, {250, 10}, {30, 10}, {40, 10}});
        EXPECT_EQ(effect, DROPEFFECT_COPY);
        EXPECT_EQ(target.calls, (std::vector<std::string>{"enter 10", "over 20", "leave", "enter 30", "over 40",
                                                          "drop 40"}));
        EXPECT_EQ(target.files, (std::vector<std::u16string>{u"/tmp/a.txt", u"/tmp/b c.png"}));
        EXPECT_EQ(target.format_names, std::vector<std::string>{"application/vnd.yat.transfer"});

        // A target that accepts nothing is left, never dropped on.
        target.calls.clear();
        target.answer = DROPEFFECT_NONE;
        EXPECT_EQ(simulate_drag(data, {{10, 10}, {15, 10}}), DROPEFFECT_NONE);
        EXPECT_EQ(target.calls, (std::vector<std::string>{"enter 10", "over 15", "leave"}));
        // Zero means that neither drag kept a reference. It has to come before the block count, as
        // the object still holds its blocks until then.
        EXPECT_EQ(data->Release(), 0u);
        EXPECT_EQ(global_blocks_in_use(), blocks_before);

        ASSERT_EQ(RevokeDragDrop(a), S_OK);
        EXPECT_EQ(target.references, 1u);
        EXPECT_EQ(RevokeDragDrop(a), DRAGDROP_E_NOTREGISTERED);
        EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(std::uintptr_t{0x5}), &target), DRAGDROP_E_INVALIDHWND);
        DestroyWindow(a);
        DestroyWindow(b);
    });
}

TEST(Win32Ole, ADataObjectRefusesFormatsItLacks) {
    IDataObject* data = make_data_object({{CF_UNICODETEXT, unicode_text_block(u"x")}});
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // The format is one the object has, but the medium is not global memory, so the error is about
    // the medium and not the format.
    FORMATETC stream{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, 4};
    EXPECT_EQ(data->QueryGetData(&text), S_OK);
    EXPECT_EQ(data->QueryGetData(&files), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&stream), DV_E_TYMED);
    STGMEDIUM medium{};
    ASSERT_EQ(data->GetData(&text, &medium), S_OK);
    EXPECT_EQ(global_block_bytes(medium.hGlobal), unicode_text_block(u"x"));
    // Releasing also clears the handle in the struct, which the next check relies on.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.hGlobal, nullptr);
    data->Release();
}

}  // namespace
}  // namespace yat::platform::win32
