// Autodrive scripts over the real tree and the fake backend: the events each step
// posts, snapshots, and what is skipped.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>

#include "yat/core/autodrive/autodrive.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::core {
namespace {

using testing::TreeFixture;

// A leaf of a fixed size, so its centre is known.
class FixedLeafLayout final : public Layout {
public:
    // Ignores the proposal, so the frame is 40 x 20 whatever space the parent offers.
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal) const override { return {40, 20}; }
    void place(LayoutChildren&, std::span<const NodeId>, Rect) const override {}
};

// Holds two laid-out leaves, `a` and `b`, and logs what reaches either one. Scripts mostly aim at
// `a`; `b` is there to reveal events delivered to the wrong node.
class AutodriveTest : public TreeFixture {
public:
    NodeId a, b;
    Point centre;  // of a
    // One log for both nodes, in order of arrival, so a test can check the order across them.
    std::vector<std::pair<NodeId, NativeEvent>> events;

    // Must be called inside `run`, on the test thread that the new tree is installed on. It
    // replaces `a`, `b` and `centre` each time, so one test can call it for many cases.
    void make_targets() {
        make_tree();
        // The fixture object outlives the single runs of a test, so events from the previous case
        // have to go.
        events.clear();
        for (NodeId* node : {&a, &b}) {
            *node = tree->create_node("yat.container", PropsRef(), std::make_shared<FixedLeafLayout>(), LayoutParams{},
                                      true, false, ScopeKey{});
            tree->append_child(tree->main_root(), *node);
        }
        // Scripts address nodes by these ids, not by node handles.
        tree->set_element_id(a, "a");
        tree->set_element_id(b, "b");
        tree->request_layout();
        // Without a finished layout there would be no frame to take the centre from.
        tree->layout_if_needed();
        const auto frame = tree->frame(a);
        ASSERT_TRUE(frame);
        // Half of 40 x 20 gives (20, 10). The frame's origin is left out, as the expected event
        // positions are this point itself.
        centre = Point{frame->width / 2, frame->height / 2};
        ASSERT_EQ(centre, (Point{20, 10}));
        for (NodeId node : {a, b})
            tree->add_event_handler(node, std::make_shared<const EventHandlerFn>(
                                              [this](NodeId at, const NativeEvent& event) {
                                                  events.emplace_back(at, event);
                                              }));
    }
    // Filters the shared log for one node and keeps the order of arrival.
    std::vector<NativeEvent> events_of(NodeId node) const {
        std::vector<NativeEvent> out;
        for (const auto& [at, event] : events)
            if (at == node) out.push_back(event);
        return out;
    }
};

TEST_F(AutodriveTest, EachStepPostsItsEvents) {
    struct Case {
        std::string script;
        // A function rather than a list, because the centre is known only after `make_targets` has
        // laid the tree out.
        std::function<std::vector<NativeEvent>(Point)> expected;  // on a, from its centre
    };
    const std::vector<Case> cases = {
        {"a:tap", [](Point c) { return std::vector<NativeEvent>{ev::Tap{c}}; }},
        {"a:press", [](Point) { return std::vector<NativeEvent>{ev::Pressed{}}; }},
        {"a:drag:10:-5",
         [](Point c) {
             // From (20, 10), the offsets 10 and -5 lead to (30, 5). The first drag event carries
             // the start and no offset; the other two carry the end point and the full offset. A
             // missing or unreadable offset counts as 0, as the two cases below show.
             const Point moved{c.x + 10, c.y - 5};
             return std::vector<NativeEvent>{ev::Drag{c, {}, 0}, ev::Drag{moved, {10, -5}, 1},
                                             ev::Drag{moved, {10, -5}, 2}};
         }},
        {"a:drag:x", [](Point c) { return std::vector<NativeEvent>{ev::Drag{c, {}, 0}, ev::Drag{c, {}, 1}, ev::Drag{c, {}, 2}}; }},
        {"a:drag", [](Point c) { return std::vector<NativeEvent>{ev::Drag{c, {}, 0}, ev::Drag{c, {}, 1}, ev::Drag{c, {}, 2}}; }},
        {"a:value:2.5", [](Point) { return std::vector<NativeEvent>{ev::ValueChanged{2.5}}; }},
        {"a:value:+1e3", [](Point) { return std::vector<NativeEvent>{ev::ValueChanged{1000}}; }},
        {"a:value:many", [](Point) { return std::vector<NativeEvent>{ev::ValueChanged{0}}; }},
        // Beyond a double's range: rounded to an infinity or to zero, not refused.
        {"a:value:1e400;a:value:-12.5e999999999999999999999;a:value:0.001e-400",
         [](Point) {
             // 1e400 exceeds the largest double and becomes infinity, the long negative exponent
             // case becomes minus infinity despite an exponent too long for an integer, and
             // 0.001e-400 is too small and becomes 0.
             constexpr double inf = std::numeric_limits<double>::infinity();
             return std::vector<NativeEvent>{ev::ValueChanged{inf}, ev::ValueChanged{-inf}, ev::ValueChanged{0}};
         }},
        {"a:drag:1e-400:5",
         [](Point c) {
             // 1e-400 rounds to 0, so x stays at 20 while y moves from 10 to 15; the second offset
             // is still read.
             const Point moved{c.x, c.y + 5};
             return std::vector<NativeEvent>{ev::Drag{c, {}, 0}, ev::Drag{moved, {0, 5}, 1}, ev::Drag{moved, {0, 5}, 2}};
         }},
        {"a:toggle:true", [](Point) { return std::vector<NativeEvent>{ev::Toggled{true}}; }},
        {"a:toggle:True", [](Point) { return std::vector<NativeEvent>{ev::Toggled{false}}; }},
        {"a:select:+7;a:select:-;a:select:12345678901234567890",
         [](Point) { return std::vector<NativeEvent>{ev::Selected{7}, ev::Selected{-1}, ev::Selected{-1}}; }},
        {"a:select:-3;a:select:;a:select:+-3;a:select:4x",
         [](Point) { return std::vector<NativeEvent>{ev::Selected{-3}, ev::Selected{-1}, ev::Selected{-1}, ev::Selected{-1}}; }},
        {"a:text:", [](Point) {
             // Text produces two events, the custom one first. An empty text after the colon is a
             // value and is posted, unlike `a:text` without the colon, which posts nothing.
             return std::vector<NativeEvent>{ev::Custom{"", "yat:synthesized-text", 0.0}, ev::TextChanged{""}};
         }},
        {"a:text:x:y", [](Point) {
             // Everything after the action's colon is the text, further colons included.
             return std::vector<NativeEvent>{ev::Custom{"x:y", "yat:synthesized-text", 0.0}, ev::TextChanged{"x:y"}};
         }},
        // Nothing: no value where one is needed, an empty or unknown action, the id alone.
        {"a:text;a::tap;a:fly;a;a:toggle;a:select;a:value", [](Point) { return std::vector<NativeEvent>{}; }},
    };
    for (const Case& c : cases) {
        // Each case gets a new thread, loop and tree, so no state carries over between scripts.
        run([&](auto&) {
            make_targets();
            autodrive(c.script);
            // No loop turn is run in between, so the events must have been delivered by the time
            // `autodrive` returns.
            EXPECT_EQ(events_of(a), c.expected(centre)) << c.script;
            EXPECT_TRUE(events_of(b).empty()) << c.script;
        });
    }
}

TEST_F(AutodriveTest, StepsRunInOrderAndUnknownIdsAreSkipped) {
    run([&](auto&) {
        make_targets();
        yat::testing::LogCapture log(LogLevel::warn);
        // Empty steps at the start, in the middle and at the end are passed over silently; the
        // unknown id logs one warning and does not stop the toggle after it.
        autodrive(";a:tap;;ghost:tap;b:toggle:true;");
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], (std::pair<NodeId, NativeEvent>{a, ev::Tap{centre}}));
        EXPECT_EQ(events[1], (std::pair<NodeId, NativeEvent>{b, ev::Toggled{true}}));
        EXPECT_EQ(log.lines(), std::vector<std::string>{"WARN  yat_core: yat autodrive: id \"ghost\" not found"});
    });
}

TEST_F(AutodriveTest, ShotsWriteTheMainWindowsImage) {
    run([&](auto&) {
        make_targets();
        yat::testing::TempDir dir("yat-autodrive");
        // Four bytes are enough, since the test compares the file's content and decodes no image.
        const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G'};
        fake->answers.capture_window = [&] { return CaptureResult(png); };
        yat::testing::LogCapture log(LogLevel::warn);

        // On a POSIX file system the backslash is an ordinary character, so `d:\snap.png` is one
        // file name inside the temporary folder. The step must therefore treat all text after
        // `shot:` as the path.
        autodrive("shot:" + (dir.path() / "d:\\snap.png").string() + ";a:press");
        EXPECT_EQ(dir.read("d:\\snap.png"), "\x89PNG") << "a path with a drive letter keeps its colon";
        EXPECT_EQ(events_of(a).size(), 1u) << "the steps after a shot still run";

        // The parent folder does not exist, so the capture succeeds and the writing fails; the
        // next shot fails the other way round, in the capture.
        autodrive("shot:" + (dir.path() / "missing" / "snap.png").string());
        fake->answers.capture_window = [] { return CaptureResult(std::unexpected(std::string("window is gone"))); };
        autodrive("shot:" + (dir.path() / "later.png").string() + ";ghost:press");
        // A failed capture must not leave even an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "later.png"));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "WARN  yat_core: yat autodrive: snapshot failed: No such file or directory",
                                   "WARN  yat_core: yat autodrive: snapshot failed: window is gone",
                                   "WARN  yat_core: yat autodrive: id \"ghost\" not found",
                               }));
    });
}

TEST_F(AutodriveTest, AShotNeverWritesThroughALinkOrIntoAFolder) {
    run([&](auto&) {
        make_targets();
        yat::testing::TempDir dir("yat-autodrive");
        fake->answers.capture_window = [] { return CaptureResult(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}); };
        const std::filesystem::path victim = dir.write("victim", "untouched");
        // The target name is a link to an existing file; a plain open for writing would follow it
        // and overwrite `victim`.
        std::filesystem::create_symlink(victim, dir.path() / "snap.png");
        std::filesystem::create_directory(dir.path() / "folder.png");
        yat::testing::LogCapture log(LogLevel::warn);

        autodrive("shot:" + (dir.path() / "snap.png").string() + ";shot:" + (dir.path() / "folder.png").string());
        EXPECT_EQ(dir.read("victim"), "untouched");
        // The link itself must survive as well: replacing it with the image would leave `victim`
        // intact but still change the folder.
        EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "snap.png"), victim);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "folder.png"));
        // The three entries are `victim`, the link and the folder, so a refused shot leaves no
        // extra file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary is left";
        // One warning for each of the two refused shots.
        EXPECT_EQ(log.count("is a symbolic link or a directory"), 2u);

        autodrive("shot:" + (dir.path() / "fresh.png").string());
        EXPECT_EQ(dir.read("fresh.png"), "\x89PNG");
        // The new file can be read and written by its owner alone; the mask limits the comparison
        // to the ordinary permission bits.
        EXPECT_EQ(std::filesystem::status(dir.path() / "fresh.png").permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    });
}

}  // namespace
}  // namespace yat::core
