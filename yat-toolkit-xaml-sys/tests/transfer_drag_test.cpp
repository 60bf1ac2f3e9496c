// Drag sources and drop targets on the XAML path: drags within the process,
// what a drag publishes, and drops from other applications and instances.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "transfer/transfer_state.hpp"
#include "transfer_support.hpp"
#include "yat/platform/xaml/dialogs.hpp"
#include "yat/platform/xaml/transfer.hpp"

namespace transfer_tests {
namespace {

namespace dt = ::xaml::Windows::ApplicationModel::DataTransfer;
namespace streams = ::xaml::Windows::Storage::Streams;
using dt::DataPackageOperation;
using ::xaml::hstring;

// Clears the shared callback record before and after the body, because the tests' callbacks write
// to that one object. The first reset keeps an earlier run's log, offer or refusal out of this
// one, and the second leaves nothing behind for the next.
template <class F>
void with_calls(F&& body) {
    with_driver([&](Driver& d) {
        calls = Callbacks{};
        body(d);
        calls = Callbacks{};
    });
}

// The formats a drag's data package was given, in order.
std::vector<std::string> formats_of(const dt::DataPackage& data) {
    // Keeps the order in which the view lists the formats, so comparing the result also checks the
    // order of publishing.
    std::vector<std::string> names;
    auto formats = data.GetView().AvailableFormats();
    for (std::uint32_t i = 0; i < formats.Size(); ++i) names.push_back(::xaml::to_string(formats.GetAt(i)));
    return names;
}

// Positions in the log are relative to the element named. The drag ends at (170, 35): from the
// source at (10, 10) that is 160,25, and from the target at (150, 10) it is 20,25. The trailing 1
// marks a drag of this process's own session.
TEST(TransferDrag, ADragWithinTheProcessDeliversItsPackageUnchanged) {
    with_calls([](Driver& d) {
        void* source = placed(d, "source", 10, 10);
        void* target = drop_target(d, "target", 150, 10);
        yat_xaml_drag_source(source, &produce, &release);
        calls.offer = package_of({{"text/plain", text_bytes("abc")}, {"application/x-card", text_bytes("\x01\x02")}});
        // Starts as a null reference. The DragStarting handler stores the package object itself,
        // so formats added to it are still visible once the drag has ended.
        dt::DataPackage published{nullptr};
        element(source).DragStarting([&](auto&&, const mux::DragStartingEventArgs& e) { published = e.Data(); });
        d.drag(30, 30, 170, 35);
        d.pump();

        EXPECT_EQ(calls.log, (std::vector<std::string>{"produce source 160,25", "accept target 20,25 1",
                                                       "accept target 20,25 1", "drop target 20,25 1"}))
            << "accepted on enter and again on drop, in this process's session";
        ASSERT_EQ(calls.released.size(), 1u);
        // The pointer must be the very one that was offered, so calls.offer may not be reassigned
        // or resized between the drag and this check.
        EXPECT_EQ(calls.released[0].first, calls.offer.data()) << "the framework's buffer goes back at once";
        EXPECT_EQ(calls.released[0].second, calls.offer.size());
        ASSERT_EQ(calls.dropped.size(), 1u);
        EXPECT_EQ(calls.dropped[0], calls.offer) << "the package travels unchanged";
        // The custom format comes first, then the representations in package order. Plain text is
        // published twice, as the standard Text format and under its MIME name, so two
        // representations give four formats.
        EXPECT_EQ(formats_of(published), (std::vector<std::string>{"application/vnd.yat.transfer", "Text", "text/plain",
                                                                   "application/x-card"}));
        EXPECT_EQ(published.GetView().RequestedOperation(), DataPackageOperation::Copy);
        // The log's trailing 1 shows that the session matched during the drag. Once the drag is
        // over, the same package no longer counts as this session's.
        EXPECT_FALSE(yat_transfer::transfer_same_session(published.GetView())) << "the drag has completed";
        yat_xaml_destroy(target);
        yat_xaml_destroy(source);
    });
}

TEST(TransferDrag, PublishingFillsTheStandardFormatsAndStopsAtAFault) {
    // The process id keeps test processes running at the same time from writing and removing each
    // other's file.
    const std::string file = ::testing::TempDir() + "transfer_drag_" + std::to_string(::getpid()) + ".txt";
    // The temporary stream closes at the end of this statement, so the file is on disk before any
    // drag refers to it.
    std::ofstream(file) << "x";
    const std::string file_line = "file://" + file + "\r\n";
    struct Case {
        const char* what;
        Bytes package;
        std::vector<std::string> formats;
        // Both flags default to false, so a case names them only where it expects storage items or
        // a bitmap.
        bool files = false;
        bool bitmap = false;
    };
    // In the third case one URI exists and one does not. The whole uri-list is then left out, even
    // its raw format, and so is application/x-b behind it, while application/x-a before it stays.
    // The last package has 6 bytes, less than the 16 of an empty package, and yields no format
    // beyond the custom one.
    const Case cases[] = {
        {"text and a picture", package_of({{"text/plain", text_bytes("hi")}, {"image/png", text_bytes("PNG")}}),
         {"application/vnd.yat.transfer", "Text", "text/plain", "image/png", "Bitmap"}, false, true},
        {"a file that exists", package_of({{"text/uri-list", text_bytes(file_line)}}),
         {"application/vnd.yat.transfer", "StorageItems", "text/uri-list"}, true},
        {"a missing file stops publishing there",
         package_of({{"application/x-a", text_bytes("a")},
                     {"text/uri-list", text_bytes(file_line + "file:///no/such\r\n")},
                     {"application/x-b", text_bytes("b")}}),
         {"application/vnd.yat.transfer", "application/x-a"}},
        {"under 16 bytes: only the custom format", text_bytes("YATDND"), {"application/vnd.yat.transfer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        with_calls([&](Driver& d) {
            void* source = placed(d, "source", 10, 10);
            yat_xaml_drag_source(source, &produce, &release);
            calls.offer = c.package;
            dt::DataPackage published{nullptr};
            std::vector<std::string> completed;
            element(source).DragStarting([&](auto&&, const mux::DragStartingEventArgs& e) { published = e.Data(); });
            element(source).DropCompleted([&](auto&&, auto&&) { completed.push_back("completed"); });
            // The drag ends at (200, 80), where no drop target was made, so this test sees
            // publishing alone and not delivery.
            d.drag(30, 30, 200, 80);
            d.pump();
            // A failing ASSERT returns from this lambda only. with_calls still clears the record
            // afterwards, and the remaining cases still run.
            ASSERT_TRUE(published);
            EXPECT_EQ(formats_of(published), c.formats);
            EXPECT_EQ(completed.size(), 1u) << "the drag goes on whatever publishing managed";
            auto view = published.GetView();
            EXPECT_EQ(view.Contains(dt::StandardDataFormats::StorageItems()), c.files);
            if (c.files) {
                // GetResults is called without waiting, which relies on the operation having
                // completed already.
                auto items = view.GetStorageItemsAsync().GetResults();
                ASSERT_EQ(items.Size(), 1u);
                EXPECT_EQ(::xaml::to_string(items.GetAt(0).Path()), file);
            }
            if (c.bitmap) {
                auto png = view.GetBitmapAsync().GetResults().OpenReadAsync().GetResults();
                EXPECT_EQ(png.remaining(), text_bytes("PNG"));
            }
            yat_xaml_destroy(source);
        });
    }
    // Removed only after the loop, because two of the cases refer to the file.
    std::filesystem::remove(file);
}

TEST(TransferDrag, RefusedDragsDoNotStartAndEachDragHasItsOwnSession) {
    with_calls([](Driver& d) {
        void* source = placed(d, "source", 10, 10);
        void* target = drop_target(d, "target", 150, 10);
        yat_xaml_drag_source(source, &produce, &release);
        std::vector<std::string> sessions;
        element(source).DragStarting([&](auto&&, const mux::DragStartingEventArgs& e) {
            auto properties = e.Data().GetView().Properties();
            // Lookup fails on a missing key, so the key is tested first. A drag whose package
            // carries no session adds nothing to the list, which keeps the later count of two
            // exact.
            if (properties.HasKey(u"dev.yat.session"))
                sessions.push_back(
                    ::xaml::to_string(::xaml::unbox_value<hstring>(properties.Lookup(u"dev.yat.session"))));
        });
        // The source is still asked when it is going to refuse, so one produce call is logged at
        // 160,20, that is (170, 30) less the source's (10, 10). No accept, drop or release
        // follows.
        calls.refuse = true;
        d.drag(30, 30, 170, 30);
        EXPECT_EQ(calls.log, std::vector<std::string>{"produce source 160,20"}) << "no drag: the target is not asked";
        EXPECT_TRUE(calls.released.empty()) << "nothing to give back";

        calls.refuse = false;
        calls.offer = package_of({{"text/plain", text_bytes("a")}});
        // The same source is dragged twice with the same offer, so a difference between the two
        // recorded sessions can only come from the drag itself.
        for (int i = 0; i < 2; ++i) {
            d.advance(600);
            d.drag(30, 30, 170, 30);
            d.pump();
        }
        ASSERT_EQ(sessions.size(), 2u);
        EXPECT_NE(sessions[0], sessions[1]);
        // 38 characters is the length of a GUID written in braces: 32 digits, 4 hyphens and the 2
        // braces.
        EXPECT_EQ(sessions[0].size(), 38u);
        EXPECT_EQ(sessions[0].front(), '{');
        EXPECT_EQ(calls.dropped.size(), 2u);

        yat_xaml_destroy(source);  // the element stays on the root, but is no drag source any more
        // The log still holds the two successful drags. It has to be emptied here for the
        // emptiness check below to speak about the destroyed source.
        calls.log.clear();
        d.advance(600);
        d.drag(30, 30, 170, 30);
        EXPECT_TRUE(calls.log.empty()) << "a destroyed source is not asked";
        yat_xaml_destroy(target);
    });
}

// A drag from another application (or instance) over a drop target at (150, 10).
struct OutsideDrop {
    // Operations are stored as plain integers so that they compare with the numbers in the tests:
    // 1 is Copy and 0 is None.
    std::vector<int> results;
    void run(Driver& d, const dt::DataPackage& data, DataPackageOperation allowed = DataPackageOperation::Copy) {
        // The path starts off the target, enters it at (170, 30) and drops at (175, 35), which is
        // 25,25 inside a target at (150, 10). The callback captures this object, so the object has
        // to live until the drop has completed.
        driver::drag_from_outside(d.root(), data, {{20, 20}, {170, 30}, {175, 35}}, allowed,
                                  [this](DataPackageOperation r) { results.push_back(static_cast<int>(r)); });
        // A drop waits for its data to be read, so queued work has to run before a test looks at
        // the results.
        d.pump();
    }
};

TEST(TransferDrag, DropsFromOutsideBuildTheirPackageFromWhatTheyOffer) {
    // The case that offers this package captures it by reference, so it is declared ahead of the
    // table and outlives it.
    const Bytes instance_package = package_of({{"application/x-card", text_bytes("7")}});
    struct Case {
        const char* what;
        std::function<void(const dt::DataPackage&)> fill;
        DataPackageOperation allowed;
        std::vector<std::string> delivered;  // empty: no drop callback
        int result;
    };
    const Case cases[] = {
        {"plain text", [](const dt::DataPackage& p) { p.SetText(u"hi"); }, DataPackageOperation::Copy,
         {"text/plain=hi"}, 1},
        {"text and a foreign text/plain",
         [](const dt::DataPackage& p) {
             p.SetText(u"hi");
             // This entry shares its MIME name with the text set above. The standard text wins and
             // "other" is not delivered, so the package holds a single text/plain.
             p.SetData(u"text/plain", driver::stream_holding(text_bytes("other")));
             p.SetData(u"application/x-a", driver::stream_holding(text_bytes("a")));
             // The name looks like a MIME type but the value is a boxed string, not a stream. It
             // is skipped without failing the rest of the drop.
             p.SetData(u"text/x-not-a-stream", ::xaml::box_value(hstring(u"x")));
         },
         DataPackageOperation::Copy, {"text/plain=hi", "application/x-a=a"}, 1},
        {"files and a bitmap: only the files",
         [](const dt::DataPackage& p) {
             // The path becomes a URI line: backslashes turn into slashes and the space into %20.
             // With files on offer the bitmap is ignored, while the next case shows that a bitmap
             // alone arrives as image/png.
             p.SetStorageItems(::xaml::single_threaded_vector<::xaml::Windows::Storage::IStorageItem>(
                 {::xaml::Windows::Storage::StorageFile(u"C:\\Users\\a b\\x.txt"),
                  ::xaml::Windows::Storage::StorageFile(u"")}));
             p.SetBitmap(
                 streams::RandomAccessStreamReference::CreateFromStream(driver::stream_holding(text_bytes("PNG"))));
         },
         DataPackageOperation::Copy, {"text/uri-list=file:///C:/Users/a%20b/x.txt\r\n"}, 1},
        {"only a bitmap",
         [](const dt::DataPackage& p) {
             p.SetBitmap(
                 streams::RandomAccessStreamReference::CreateFromStream(driver::stream_holding(text_bytes("PNG"))));
         },
         DataPackageOperation::Copy, {"image/png=PNG"}, 1},
        {"another instance's package, unchanged",
         [&](const dt::DataPackage& p) {
             // The custom format is delivered byte for byte instead of being rebuilt from other
             // formats. The foreign session value makes the callbacks report 0 for the session.
             p.SetData(u"application/vnd.yat.transfer", driver::stream_holding(instance_package));
             p.Properties().Insert(u"dev.yat.session", ::xaml::box_value(hstring(u"{another-instance}")));
         },
         DataPackageOperation::Copy, {"application/x-card=7"}, 1},
        {"33 MIME formats are too many",
         [](const dt::DataPackage& p) {
             // One format over 32 refuses the whole drop here, with no callback and result 0. The
             // OLE path differs: it takes the first 32 and drops them.
             for (int i = 0; i < 33; ++i)
                 p.SetData(::xaml::to_hstring("text/x-" + std::to_string(i)), driver::stream_holding(text_bytes("z")));
         },
         DataPackageOperation::Copy, {}, 0},
        {"a drag that does not allow copying", [](const dt::DataPackage& p) { p.SetText(u"hi"); },
         DataPackageOperation::Move, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        with_calls([&](Driver& d) {
            void* target = drop_target(d, "target", 150, 10);
            dt::DataPackage data;
            c.fill(data);
            OutsideDrop outside;
            outside.run(d, data, c.allowed);
            EXPECT_EQ(outside.results, std::vector<int>{c.result});
            if (c.delivered.empty()) {
                EXPECT_TRUE(calls.dropped.empty());
            } else {
                ASSERT_EQ(calls.dropped.size(), 1u);
                EXPECT_EQ(representations(calls.dropped[0]), c.delivered);
                // On this path the drop is the last call logged. The OLE path logs a leave after
                // its drop, so the two sets of tests look at different positions in the log.
                EXPECT_EQ(calls.log.back(), "drop target 25,25 0") << "never the same session";
            }
            if (c.allowed != DataPackageOperation::Copy) {
                EXPECT_TRUE(calls.log.empty()) << "accept is not asked";
            }
            yat_xaml_destroy(target);
        });
    }
}

TEST(TransferDrag, ADropOfferingNothingUsableStillDropsAnEmptyEntry) {
    with_calls([](Driver& d) {
        void* target = drop_target(d, "target", 150, 10);
        dt::DataPackage data;
        // A format name without a slash is not taken as a MIME type. It is still listed to the
        // accept callback, as "NoSlash\n", but contributes no representation, so the target
        // receives an empty package.
        data.SetData(u"NoSlash", driver::stream_holding(text_bytes("x")));
        OutsideDrop outside;
        outside.run(d, data);
        ASSERT_EQ(calls.dropped.size(), 1u);
        EXPECT_EQ(calls.dropped[0], package_of({})) << "one entry, no representations";
        EXPECT_EQ(calls.types[0], "NoSlash\n");
        yat_xaml_destroy(target);
    });
}

TEST(TransferDrag, AStreamReadInShortPiecesArrivesWhole) {
    with_calls([](Driver& d) {
        void* target = drop_target(d, "target", 150, 10);
        Bytes big(1000);
        // The cast wraps at 256, so byte 37 is 259 - 256 = 3. Neighbouring pieces differ, and a
        // lost or repeated piece would show in the comparison.
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
        dt::DataPackage data;
        data.SetData(u"application/x-big", driver::stream_holding(big));
        // With 64 bytes per load, 1000 bytes need 16 loads: 15 full ones and a last one of 40.
        driver::set_stream_load_limit(64);
        OutsideDrop outside;
        outside.run(d, data);
        // Pumps until the drop arrives, and gives up after 20 rounds so that a read that never
        // finishes fails the test instead of hanging it.
        for (int i = 0; i < 20 && calls.dropped.empty(); ++i) d.pump();
        // The limit belongs to the driver and not to this test, so it is reset before the first
        // ASSERT, which could otherwise return early and leave it set.
        driver::set_stream_load_limit(0);
        ASSERT_EQ(calls.dropped.size(), 1u);
        auto items = yat_transfer::transfer_package_read(calls.dropped[0]);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].data, big);
        yat_xaml_destroy(target);
    });
}

TEST(TransferDrag, ATargetDestroyedWhileItsDropIsReadGetsNoDropAndLeavingIsReported) {
    with_calls([](Driver& d) {
        void* target = drop_target(d, "target", 150, 10);
        dt::DataPackage data;
        const Bytes package = package_of({{"text/plain", text_bytes("a")}});
        data.SetData(u"application/vnd.yat.transfer", driver::stream_holding(package));
        std::vector<int> results;
        // Calls the driver directly because OutsideDrop::run pumps before it returns, and this
        // test has to act while the read is still pending.
        driver::drag_from_outside(d.root(), data, {{170, 30}, {175, 35}}, DataPackageOperation::Copy,
                                  [&](DataPackageOperation r) { results.push_back(static_cast<int>(r)); });
        EXPECT_TRUE(results.empty()) << "the drop waits for its read";
        // Destroyed between the drop and the end of its read. The pump then lets the read finish:
        // the dead target gets no callback, but the drag's origin is still told the outcome, 0 for
        // None.
        yat_xaml_destroy(target);
        d.pump();
        EXPECT_TRUE(calls.dropped.empty());
        EXPECT_EQ(results, std::vector<int>{0});

        void* other = drop_target(d, "other", 150, 10);
        calls.log.clear();
        // This path enters the target and ends off it at (20, 20), so accept is followed by leave
        // and no drop. The package carries no session, hence the 0.
        driver::drag_from_outside(d.root(), data, {{170, 30}, {20, 20}}, DataPackageOperation::Copy);
        EXPECT_EQ(calls.log, (std::vector<std::string>{"accept other 20,20 0", "leave other"}));
        yat_xaml_destroy(other);
    });
}

}  // namespace
}  // namespace transfer_tests
