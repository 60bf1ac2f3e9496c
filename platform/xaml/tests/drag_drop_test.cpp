/*
 * Runs whole drags through an island by injecting mouse input, then compares the events that the
 * source and the drop target logged, in order. A scene owns the driver, both elements and the log;
 * a test adds its own handlers for the start and the drop, sends the pointer along a path of
 * island points and checks the log. The result the source hears is written as a number, 0 for none
 * and 1 for a copy. The last test leaves dragging out and checks only what a data package stores
 * and gives back.
 */
#include <string>
#include <vector>

#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/win32/windows.hpp"
#include "yat/platform/xaml/transfer.hpp"

namespace xaml_tests {
namespace {

namespace transfer = ::xaml::Windows::ApplicationModel::DataTransfer;
using transfer::DataPackageOperation;
namespace win32 = yat::platform::win32;

// The background matters: a Border without a brush is not hit by the pointer. The two offsets are
// Canvas positions and have no effect when the block is placed in another kind of parent.
muxc::Border block(double left, double top) {
    muxc::Border b;
    b.Background(media::SolidColorBrush(argb(0xFF336699)));
    b.Width(50);
    b.Height(40);
    muxc::Canvas::SetLeft(b, left);
    muxc::Canvas::SetTop(b, top);
    return b;
}

// The left button pressed at the first island point, moved through the others and released at the last.
void drag_along(driver::Driver& d, std::vector<POINT> path) {
    // Injected input takes screen points, so the path is converted first; it was passed by value
    // and the caller's points stay as they were. The path needs at least one point, because
    // front() and back() are used unchecked.
    for (POINT& p : path) ClientToScreen(d.island_window(), &p);
    win32::inject(win32::PointerMove{path.front()});
    win32::inject(win32::PointerPress{path.front(), true});
    // The last point is also a move, so the pointer is already there when the button is released.
    // With two points over the target, the first gives the enter and the second the over.
    for (std::size_t i = 1; i < path.size(); ++i) win32::inject(win32::PointerMove{path[i]});
    win32::inject(win32::PointerPress{path.back(), false});
    d.pump();
}

// A source at (10, 10) and a drop target at (120, 10), each 50×40, logging their events.
struct DragScene {
    // Declared first, so the driver exists before the elements and outlives them. The handlers
    // below capture this, so a scene must stay where it was built and not be copied or moved.
    driver::Driver d{200, 100};
    muxc::Border source = block(10, 10);
    muxc::Border target = block(120, 10);
    std::vector<std::string> log;

    DragScene() {
        source.CanDrag(true);
        target.AllowDrop(true);
        d.root().Children().Append(source);
        d.root().Children().Append(target);
        // Lays both elements out; without a frame the injected points would have nothing to hit.
        d.frame();
        // Tells a press that stayed a press from one that became a drag: a drag logs no "tapped".
        source.Tapped([this](auto&&, auto&&) { log.push_back("tapped"); });
        source.DropCompleted([this](const mux::UIElement&, const mux::DropCompletedEventArgs& e) {
            log.push_back("completed " + std::to_string(static_cast<int>(e.DropResult())));
        });
        // The name is captured as a pointer to a literal, which lives as long as the program. It
        // is compared through std::string because == on two char pointers would compare addresses
        // and not text.
        for (const char* name : {"enter", "over", "leave"}) {
            auto note = [this, name](auto&&, const mux::DragEventArgs&) { log.push_back(name); };
            if (std::string(name) == "enter") target.DragEnter(note);
            if (std::string(name) == "over") target.DragOver(note);
            if (std::string(name) == "leave") target.DragLeave(note);
        }
    }
};

TEST(DragDropTest, ADragCarriesItsPackageToTheDropTargetAndReportsTheResultToTheSource) {
    run([] {
        DragScene s;
        s.source.DragStarting([&](const mux::UIElement& sender, const mux::DragStartingEventArgs& e) {
            EXPECT_EQ(sender, s.source);
            s.log.push_back("starting");
            e.Data().SetText(u"Yat list row");
            e.Data().SetData(u"application/x-row", box_value(hstring(u"7")));
            e.Data().SetText(u"Yat list row!");  // set again: keeps its place, takes the new value
            e.Data().Properties().Insert(u"dev.yat.session", box_value(hstring(u"s-1")));
            e.Data().RequestedOperation(DataPackageOperation::Move);
            // Copy is 1 and Move is 2, so the allowed set is 3. The requested Move above is only a
            // wish: the drop handler sees it, but what it accepts decides the result.
            e.AllowedOperations(DataPackageOperation::Copy | DataPackageOperation::Move);
        });
        s.target.Drop([&](auto&&, const mux::DragEventArgs& e) {
            s.log.push_back("drop");
            auto view = e.DataView();
            auto formats = view.AvailableFormats();
            // ASSERT leaves only this handler. The drop would then accept nothing, and the log
            // comparison at the end would fail as well.
            ASSERT_EQ(formats.Size(), 2u);
            EXPECT_EQ(formats.GetAt(0), transfer::StandardDataFormats::Text());
            EXPECT_EQ(formats.GetAt(1), hstring(u"application/x-row"));
            EXPECT_TRUE(view.Contains(u"application/x-row"));
            EXPECT_FALSE(view.Contains(u"text/uri-list"));
            EXPECT_EQ(view.GetTextAsync().GetResults(), hstring(u"Yat list row!"));
            EXPECT_EQ(unbox_value<hstring>(view.GetDataAsync(u"application/x-row").GetResults()), hstring(u"7"));
            // Asking for a format the package lacks does not throw at the call. It gives an
            // operation already in Error, and the throw comes when its results are read.
            auto missing = view.GetDataAsync(u"image/png");
            EXPECT_EQ(missing.Status(), ::xaml::Windows::Foundation::AsyncStatus::Error);
            EXPECT_THROW(missing.GetResults(), hresult_error);
            EXPECT_EQ(unbox_value<hstring>(view.Properties().Lookup(u"dev.yat.session")), hstring(u"s-1"));
            EXPECT_FALSE(view.Properties().HasKey(u"other"));
            EXPECT_EQ(view.RequestedOperation(), DataPackageOperation::Move);
            EXPECT_EQ(e.AllowedOperations(), DataPackageOperation::Copy | DataPackageOperation::Move);
            // The position is relative to the element passed in: the drop at (145, 30) less the
            // target's corner at (120, 10) gives (25, 20).
            auto at = e.GetPosition(s.target);
            EXPECT_EQ(at.X, 25);
            EXPECT_EQ(at.Y, 20);
            // Link is not allowed by the source: only Copy reaches it.
            e.AcceptedOperation(DataPackageOperation::Copy | DataPackageOperation::Link);
        });
        drag_along(s.d, {{35, 30}, {60, 30}, {140, 30}, {145, 30}});
        // Accepting Copy and Link gives 1 | 4 = 5, and masked with the allowed 3 that leaves 1,
        // hence "completed 1". A drop logs no "leave".
        EXPECT_EQ(s.log, (std::vector<std::string>{"starting", "enter", "over", "drop", "completed 1"}));
    });
}

TEST(DragDropTest, PressesThatDoNotBecomeDragsStayPresses) {
    run([] {
        struct Case {
            const char* what;
            bool can_drag;
            bool cancel;
            std::vector<POINT> path;
            std::vector<std::string> log;
        };
        // The first path slips one unit each way and ends as a tap. The second leaves the source
        // with dragging off, so neither a tap nor a drag event follows. In the third the start is
        // heard, but cancelling it means no target event and no completion.
        const Case cases[] = {
            {"within the drag box", true, false, {{35, 30}, {36, 31}}, {"tapped"}},
            {"without CanDrag", false, false, {{35, 30}, {140, 30}}, {}},
            {"cancelled", true, true, {{35, 30}, {60, 30}, {140, 30}}, {"starting"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A new scene for each case, so no handler or log entry carries over from the one
            // before.
            DragScene s;
            s.source.CanDrag(c.can_drag);
            s.source.DragStarting([&](auto&&, const mux::DragStartingEventArgs& e) {
                s.log.push_back("starting");
                e.Cancel(c.cancel);
            });
            drag_along(s.d, c.path);
            EXPECT_EQ(s.log, c.log);
        }
    });
}

TEST(DragDropTest, LeavingTheTargetDropsNothingAndADeferredDropCompletesLater) {
    run([] {
        DragScene s;
        // The target spans y from 10 to 50, so the release at y 80 is outside it but still inside
        // the island. The source is told all the same, with 0 for no operation.
        drag_along(s.d, {{35, 30}, {140, 30}, {140, 80}});
        EXPECT_EQ(s.log, (std::vector<std::string>{"enter", "leave", "completed 0"}));

        s.log.clear();
        // Both start as null and are filled by the drop handler, because the test finishes the
        // drop after that handler has returned.
        mux::DragOperationDeferral deferral = nullptr;
        mux::DragEventArgs held = nullptr;
        s.target.DragOver([&](auto&&, const mux::DragEventArgs& e) {
            e.AcceptedOperation(DataPackageOperation::Move);  // an answer to hovering, not to the drop
            e.DragUIOverride().Caption(u"Move here");
            EXPECT_EQ(e.DragUIOverride().Caption(), hstring(u"Move here"));
        });
        s.target.Drop([&](auto&&, const mux::DragEventArgs& e) {
            held = e;
            deferral = e.GetDeferral();
        });
        drag_along(s.d, {{35, 30}, {140, 30}, {141, 30}});
        EXPECT_EQ(s.log, (std::vector<std::string>{"enter", "over"})) << "no result before the deferral completes";
        // Set before Complete(), which is what reports the result. The hover's Move would have
        // given 2, so the 1 below shows that this later answer counts.
        held.AcceptedOperation(DataPackageOperation::Copy);
        deferral.Complete();
        // A second Complete() must do nothing: the log still holds a single "completed".
        deferral.Complete();
        EXPECT_EQ(s.log, (std::vector<std::string>{"enter", "over", "completed 1"}));
    });
}

TEST(DragDropTest, DragEventsBubbleThroughDropTargetsUntilHandled) {
    run([] {
        DragScene s;
        muxc::Border inner = block(0, 0);  // centred in the target: (135, 20) to (155, 40)
        inner.Width(20);
        inner.Height(20);
        inner.AllowDrop(true);
        s.target.Child(inner);
        // The child was added after the scene's own frame, so another is needed to lay it out
        // before the pointer arrives.
        s.d.frame();
        inner.Drop([&](auto&&, const mux::DragEventArgs& e) {
            s.log.push_back("inner drop");
            // Leaves the event unhandled, so the drop goes on to the outer target. That one
            // accepts nothing itself, and the Copy set here remains the result.
            e.AcceptedOperation(DataPackageOperation::Copy);
        });
        s.target.Drop([&](auto&&, const mux::DragEventArgs& e) {
            s.log.push_back("outer drop");
            e.Handled(true);
        });
        inner.DragEnter([&](auto&&, const mux::DragEventArgs& e) { e.Handled(true); });
        // Only one point lies over the targets, so no further move follows the enter and no "over"
        // is logged.
        drag_along(s.d, {{35, 30}, {145, 30}});
        // The inner target's enter was handled: the outer one hears no enter for it.
        EXPECT_EQ(s.log, (std::vector<std::string>{"inner drop", "outer drop", "completed 1"}));
    });
}

TEST(DragDropTest, PackagesCarryFilesAndABitmapStream) {
    run([] {
        namespace storage = ::xaml::Windows::Storage;
        namespace streams = ::xaml::Windows::Storage::Streams;
        transfer::DataPackage package;
        // A view of a package with nothing in it: both reads must report Error through their
        // operations and not give an empty result.
        auto empty = package.GetView();
        EXPECT_EQ(empty.GetStorageItemsAsync().Status(), ::xaml::Windows::Foundation::AsyncStatus::Error);
        EXPECT_EQ(empty.GetBitmapAsync().Status(), ::xaml::Windows::Foundation::AsyncStatus::Error);

        auto items = ::xaml::single_threaded_vector<storage::IStorageItem>(
            {storage::StorageFile(u"/data/a b.txt"), storage::StorageFolder(u"/data/photos")});
        package.SetStorageItems(items);
        items.Clear();  // the package keeps its own list
        streams::InMemoryRandomAccessStream stream;
        streams::DataWriter writer(stream);
        const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
        writer.WriteBytes(png);
        // The writer holds the bytes until they are stored, so this must come before the stream is
        // read.
        writer.StoreAsync();
        // Lets go of the stream, which the writer would otherwise close when it is destroyed.
        writer.DetachStream();
        package.SetBitmap(streams::RandomAccessStreamReference::CreateFromStream(stream));

        auto view = package.GetView();
        auto formats = view.AvailableFormats();
        ASSERT_EQ(formats.Size(), 2u);
        EXPECT_EQ(formats.GetAt(0), transfer::StandardDataFormats::StorageItems());
        EXPECT_EQ(formats.GetAt(1), transfer::StandardDataFormats::Bitmap());
        auto files = view.GetStorageItemsAsync().GetResults();
        ASSERT_EQ(files.Size(), 2u);
        EXPECT_EQ(files.GetAt(0).Path(), hstring(u"/data/a b.txt"));
        // Items go in under their common interface but must come back as what they were, a file as
        // a file and a folder as a folder.
        EXPECT_TRUE(files.GetAt(0).try_as<storage::StorageFile>());
        EXPECT_EQ(files.GetAt(1).Name(), hstring(u"photos"));
        EXPECT_TRUE(files.GetAt(1).try_as<storage::StorageFolder>());
        // Each result is read straight away, which works only because these operations are
        // complete when they are returned.
        auto read = view.GetBitmapAsync().GetResults().OpenReadAsync().GetResults();
        // All four bytes are expected, so the opened stream must be read from its beginning and
        // not from where the writer stopped.
        EXPECT_EQ(read.remaining(), std::vector<std::uint8_t>(std::begin(png), std::end(png)));
    });
}

}  // namespace
}  // namespace xaml_tests
