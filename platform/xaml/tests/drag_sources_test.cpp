// Stream loads and file look-ups completing through the dispatcher queue,
// drags from outside the process, and drag session GUIDs.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "xaml_fixture.hpp"
#include "yat/platform/clipboard.hpp"
#include "yat/platform/win32/system.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/transfer.hpp"

namespace xaml_tests {
namespace {

namespace transfer = ::xaml::Windows::ApplicationModel::DataTransfer;
namespace streams = ::xaml::Windows::Storage::Streams;
using transfer::DataPackageOperation;
using ::xaml::Windows::Foundation::AsyncStatus;

// A reader gathers what several loads bring until ReadBytes takes it. Each load here asks for 100
// bytes but is held to 3, so seven bytes arrive as 3, 3 and 1, and a fourth load completes with 0
// instead of failing.
TEST(DragSources, LoadsCompleteLaterAndMayBringLessThanAsked) {
    run([] {
        driver::Driver d(100, 100);
        const std::vector<std::uint8_t> seven = {1, 2, 3, 4, 5, 6, 7};
        auto stream = driver::stream_holding(seven);
        streams::DataReader reader(stream);
        driver::set_stream_load_limit(3);
        std::vector<std::uint32_t> loads;
        for (int i = 0; i < 4; ++i) {
            auto load = reader.LoadAsync(100);
            // Read before the pump: a load that finished inside LoadAsync would already be
            // Completed and fail here.
            EXPECT_EQ(load.Status(), AsyncStatus::Started) << "a load completes through the queue";
            d.pump();
            ASSERT_EQ(load.Status(), AsyncStatus::Completed);
            loads.push_back(load.GetResults());
        }
        driver::set_stream_load_limit(0);
        EXPECT_EQ(loads, (std::vector<std::uint32_t>{3, 3, 1, 0})) << "0 at the end of the stream";
        // No bytes are read between the loads, so the buffer must hold 3 + 3 + 1 = 7. A load that
        // replaced the buffer instead of adding to it would leave fewer.
        ASSERT_EQ(reader.UnconsumedBufferLength(), 7u);
        std::vector<std::uint8_t> got(7);
        reader.ReadBytes(got);
        EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
        std::uint8_t more[1];
        // The seven bytes are consumed by now, so asking for one more throws; ReadBytes does not
        // return short.
        EXPECT_THROW(reader.ReadBytes(more), hresult_error);
    });
}

TEST(DragSources, FilesAreLookedUpByPath) {
    run([] {
        driver::Driver d(100, 100);
        // The process id keeps test processes running side by side from sharing a file.
        const std::string path = ::testing::TempDir() + "drag_sources_" + std::to_string(::getpid()) + ".txt";
        // The unnamed ofstream closes at the end of this statement, so the file is complete on
        // disk before the look-up starts.
        std::ofstream(path) << "x";
        auto found = ::xaml::Windows::Storage::StorageFile::GetFileFromPathAsync(::xaml::to_hstring(path));
        auto missing = ::xaml::Windows::Storage::StorageFile::GetFileFromPathAsync(::xaml::to_hstring(path + ".no"));
        // One pump must finish both look-ups. The file is removed only afterwards, because a
        // queued look-up may not touch the disk until then.
        d.pump();
        std::filesystem::remove(path);
        ASSERT_EQ(found.Status(), AsyncStatus::Completed);
        EXPECT_EQ(found.GetResults().Path(), ::xaml::to_hstring(path));
        EXPECT_EQ(missing.Status(), AsyncStatus::Error);
        // This is Win32 error 2, file not found, in HRESULT form. The cast is needed because
        // HRESULT is signed and the literal is not.
        EXPECT_EQ(missing.ErrorCode(), static_cast<HRESULT>(0x80070002));
    });
}

TEST(DragSources, ADragFromOutsideReachesTheTargetUnderIt) {
    run([] {
        driver::Driver d(200, 100);
        muxc::Border target;
        target.Width(50);
        target.Height(40);
        // A Border without a background is not hit-tested, so without this brush the drag would
        // pass through it.
        target.Background(media::SolidColorBrush(::xaml::Windows::UI::Color{255, 1, 2, 3}));
        muxc::Canvas::SetLeft(target, 100);
        target.AllowDrop(true);
        d.root().Children().Append(target);
        // The frame lays the target out at x 100 to 150, so that the points of the drag can be
        // tested against it.
        d.frame();
        std::vector<std::string> log;
        // Declared outside the handlers so that the deferral outlives the Drop call. While it is
        // held, the source hears no result.
        mux::DragOperationDeferral held{nullptr};
        target.DragEnter([&](auto&&, const mux::DragEventArgs& e) {
            // The text is taken with no pump in between, so the operation must already be complete
            // when the handler runs.
            log.push_back("enter " + ::xaml::to_string(e.DataView().GetTextAsync().GetResults()));
            e.AcceptedOperation(DataPackageOperation::Copy);
        });
        target.DragOver([&](auto&&, auto&&) { log.push_back("over"); });
        target.Drop([&](auto&&, const mux::DragEventArgs& e) {
            auto at = e.GetPosition(target);
            log.push_back("drop " + std::to_string(static_cast<int>(at.X)));
            held = e.GetDeferral();
            e.AcceptedOperation(DataPackageOperation::Copy);
        });
        transfer::DataPackage data;
        data.SetText(u"from afar");
        std::vector<int> results;
        // The first point misses the target, x 110 enters it, and the drop at x 120 is 120 - 100 =
        // 20 in the target's own coordinates, which is what GetPosition gives.
        driver::drag_from_outside(d.root(), data, {{10, 10}, {110, 10}, {120, 10}}, DataPackageOperation::Copy,
                                  [&](DataPackageOperation r) { results.push_back(static_cast<int>(r)); });
        EXPECT_EQ(log, (std::vector<std::string>{"enter from afar", "over", "drop 20"}));
        EXPECT_TRUE(results.empty()) << "the drop's deferral is open";
        held.Complete();
        // No pump comes between Complete and this check, so the callback must run inside Complete.
        // Copy has the value 1.
        EXPECT_EQ(results, std::vector<int>{1});
        // The single point lies outside the target, so no handler accepts and no deferral delays
        // the answer: None, value 0, follows the earlier 1.
        driver::drag_from_outside(d.root(), data, {{10, 10}}, DataPackageOperation::Copy,
                                  [&](DataPackageOperation r) { results.push_back(static_cast<int>(r)); });
        EXPECT_EQ(results, (std::vector<int>{1, 0})) << "no target: nothing accepted";
    });
}

TEST(DragSources, GuidsAreNewEachTimeAndGlobalBlocksKnowTheirSize) {
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    // The version is the top four bits of Data3, hence the shift by 12.
    EXPECT_EQ(a.Data3 >> 12, 4) << "a random GUID is version 4";
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 12);
    EXPECT_EQ(GlobalSize(block), 12u);
    GlobalFree(block);
    // The freed handle serves only as a value to look up, and its size must now read as 0, not the
    // earlier 12.
    EXPECT_EQ(GlobalSize(block), 0u);
}

}  // namespace
}  // namespace xaml_tests
