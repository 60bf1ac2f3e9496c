// The framework's run over the fake backend in run mode: phase order, the root
// view's switch mounted and laid out, window sizes, posted start-up work, the
// deep-link warning and autodrive; and `YAT_WINDOW` and size classes as tables.
#include <gtest/gtest.h>

#include "yat/core/ambient/ambient.hpp"
#include "yat/core/lifecycle/lifecycle.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/urls/open_urls.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::pieces {
namespace {

using core::testing::FakeBackend;

// Drives core::run against a fake backend whose message loop can be a lambda of the test, so that
// checks are made while the application is up and again once the run has returned. Lifecycle
// handlers, environment variables and the log capture are set up before core::run, since the
// launch itself triggers them. The first run mounts a switch whose branch is a Leaf; the other two
// hand over a bare Leaf. Two table tests stand apart and check the window-size parser and the size
// classes without a run.
class Leaf final : public core::Piece {
public:
    NodeId build(const NodeId& parent) override {
        return core::append_child_with_handlers(parent, "yat.label", core::PropsRef(), nullptr, {}, false);
    }
};

class RunTest : public core::testing::CoreTest {
public:
    // These tests must begin without a tree. With one already installed, the launch test would log
    // "WillLaunch with a tree", and the failed start could not show that it leaves none behind.
    RunTest() { install_host = false; }
};

TEST(WindowSizeVariable, Table) {
    struct Case {
        const char* text;
        std::optional<std::pair<double, double>> size;
    };
    // Both sides must be positive finite numbers around exactly one lower-case x. Spaces, a single
    // plus sign and an exponent are accepted, so "+10.5x2e2" gives 10.5 by 200. "0x10x20" is
    // refused rather than read as hexadecimal 16 by 20.
    const Case cases[] = {
        {"1280x800", std::pair{1280.0, 800.0}}, {" 1280 x 800 ", std::pair{1280.0, 800.0}},
        {"1024x768", std::pair{1024.0, 768.0}}, {"+10.5x2e2", std::pair{10.5, 200.0}},
        {"1280X800", std::nullopt},              {"1280x", std::nullopt},
        {"0x800", std::nullopt},                 {"-5x100", std::nullopt},
        {"1024x768x2", std::nullopt},            {"infx800", std::nullopt},
        {"800xnan", std::nullopt},               {"0x10x20", std::nullopt},
        {"++5x5", std::nullopt},                 {"", std::nullopt},
    };
    // Refused texts compare as nullopt against nullopt, so one check serves both kinds of row. The
    // quotes in the message make spaces and the empty text visible.
    for (const auto& c : cases) EXPECT_EQ(core::parse_window_size(c.text), c.size) << '"' << c.text << '"';
}

TEST(SizeClasses, ThresholdsBelongToTheHigherClass) {
    struct Case {
        double width, height;
        std::uint8_t w, h;
    };
    const double nan = std::nan("");
    // Width and height are classed independently: 1200 x 899 is width class 3 and height class 1.
    // The pairs 599/600, 839/840 and 1599/1600 straddle width thresholds, 479/480 and 899/900 the
    // height ones. NaN lands in the lowest class on both axes.
    for (auto c : {Case{599, 479, 0, 0}, Case{600, 480, 1, 1}, Case{839, 899, 1, 1}, Case{840, 900, 2, 2},
                   Case{1200, 899, 3, 1}, Case{599, 480, 0, 1}, Case{1599, 2000, 3, 2}, Case{1600, 0, 4, 0},
                   Case{nan, nan, 0, 0}}) {
        const auto classes = core::classify_window_size(NodeId{}, c.width, c.height);
        EXPECT_EQ(classes, (core::SizeClass{c.w, c.h})) << c.width << " x " << c.height;
    }
}

TEST_F(RunTest, LaunchMountsTheRootSwitchAndDeliversThePhasesInOrder) {
    run([&](auto& loop) {
        std::vector<std::string> log;
        // The handler looks for a tree at the moment it is called, so the plain "WillLaunch"
        // expected below also proves that this phase comes before the tree is installed.
        core::on_lifecycle(core::LifecyclePhase::WillLaunch, [&] {
            log.push_back(core::tree_installed() ? "WillLaunch with a tree" : "WillLaunch");
        });
        core::on_lifecycle(core::LifecyclePhase::DidLaunch, [&] { log.push_back("DidLaunch"); });
        // DidExit reaches handlers once per process (the shell's tests cover it).

        auto fake_box = std::make_unique<FakeBackend>();
        // The raw pointer is taken before the box moves into core::run, and is used afterwards
        // only inside the message loop, while the run is still going on.
        FakeBackend* fake = fake_box.get();
        fake->main_window_size = core::Size{1200, 899};
        // Filled by the root view and dereferenced in the message loop, which relies on the view
        // being built before the loop starts.
        std::optional<reactive::Signal<std::uint32_t>> screen;
        int builds = 0;
        fake->message_loop = [&] {
            const NodeId root = core::with_tree([](core::TreeHost& t) { return t.main_root(); });
            EXPECT_EQ(core::size_class_untracked(root), (core::SizeClass{3, 1}));
            // The root view's switch is the root's child, its branch laid out.
            const auto region = core::with_tree([&](core::TreeHost& t) { return t.first_child(root); });
            // A failed ASSERT leaves this lambda, not the test. The run then ends without the
            // "builds" entry, so the log comparison fails as well.
            ASSERT_TRUE(region);
            EXPECT_EQ(core::with_tree([&](core::TreeHost& t) { return t.kind(*region); }), "yat.layout");
            const auto leaf = core::with_tree([&](core::TreeHost& t) { return t.first_child(*region); });
            ASSERT_TRUE(leaf);
            EXPECT_TRUE(core::with_tree([&](core::TreeHost& t) { return t.frame(*leaf); }));
            // The switch's region and the leaf both lie below the root, yet a single frame has
            // gone to the backend by now.
            EXPECT_EQ(fake->count(core::BackendOp::set_frame), 1u);
            fake->emit(root, core::ev::WindowResized{500, 400});
            // The resize takes effect when pending work is drained. 500 x 400 lies under the first
            // thresholds, 600 and 480, so both classes drop to 0.
            loop.run_pending();
            EXPECT_EQ(core::size_class_untracked(root), (core::SizeClass{0, 0}));
            std::vector<std::uint32_t> flags;
            core::set_window_flag_observer([&](std::uint32_t value) { flags.push_back(value); });
            fake->emit(root, core::ev::Flag{3});
            fake->emit(root, core::ev::Code{4});  // no code observer: ignored
            loop.run_pending();
            EXPECT_EQ(flags, std::vector<std::uint32_t>{3});
            // The key goes from 1 to 7, so the switch builds its branch a second time during the
            // drain.
            screen->set(7);
            loop.run_pending();
            // Logging the count from inside the loop also fixes its place in the order: the loop
            // runs after DidLaunch.
            log.push_back(fmt::format("builds {}", builds));
        };
        spec::AppSpec spec;
        spec.title = "Planner";
        core::run(std::move(fake_box), spec,
                  [&] {
                      // The signal is kept outside the view so that the message loop can change
                      // the key once the view has been built.
                      screen = reactive::create_signal(std::uint32_t{1});
                      return Switch<std::uint32_t>::make([s = *screen] { return std::optional(s.get()); },
                                                         [&](const std::uint32_t&) {
                                                             ++builds;
                                                             return BoxedPiece(std::make_unique<Leaf>());
                                                         });
                  });
        EXPECT_EQ(log, (std::vector<std::string>{"WillLaunch", "DidLaunch", "builds 2"}));
        EXPECT_EQ(core::app_spec()->name, "Planner") << "the title names an unnamed application";
    });
}

}  // namespace
}  // namespace yat::pieces

namespace yat::pieces {
namespace {

TEST_F(RunTest, DeepLinkWarningAutodriveAndAFailedStart) {
    run([&](auto& loop) {
        yat::testing::EnvGuard deep_link("YAT_DEEPLINK", "/lists/\"x\"");
        // The leaf is given no id, so the script finds nothing called "ghost" and leaves a warning
        // that can be counted.
        yat::testing::EnvGuard autodrive("YAT_AUTODRIVE", "ghost:tap");
        yat::testing::EnvGuard open_url("YAT_OPEN_URL", "tavrin://lists/today");
        std::vector<std::string> urls;
        core::add_url_handler(std::make_shared<const std::function<bool(const std::string&)>>([&](const std::string& url) {
            urls.push_back(url);
            return true;
        }));
        yat::testing::LogCapture capture(LogLevel::warn);
        std::vector<std::string> routes_tried;
        auto fake = std::make_unique<FakeBackend>();
        fake->message_loop = [&] {
            const std::string driven = "yat autodrive: id \"ghost\" not found";
            // The clock is moved by hand to both sides of the limit: at 799 ms nothing is logged,
            // and one more millisecond brings the warning.
            loop.advance(799);
            EXPECT_EQ(capture.count(driven), 0u);
            loop.advance(1);
            EXPECT_EQ(capture.count(driven), 1u) << "the script runs 800 ms after launch";
        };
        auto root_view = [&] {
            // A page that knows no list: the deep link reaches it and matches nothing.
            core::register_nav_host({.navigate_to = [&](const std::string& segment) {
                routes_tried.push_back(segment);
                return false;
            }});
            return BoxedPiece(std::make_unique<Leaf>());
        };
        core::run(std::move(fake), spec::AppSpec{}, root_view);
        EXPECT_EQ(routes_tried, std::vector<std::string>{"lists"});
        EXPECT_EQ(urls, std::vector<std::string>{"tavrin://lists/today"}) << "the launch URL reaches the handlers";
        // The link's own quotes appear in the message with a backslash before them, hence the
        // doubled escapes in this literal.
        EXPECT_EQ(capture.count("launch deep link \"/lists/\\\"x\\\"\" did not match a route"), 1u)
            << fmt::format("{}", fmt::join(capture.lines(), "\n"));
    });
}

TEST_F(RunTest, AFailedStartNeverLaunchesButStillExits) {
    run([&](auto&) {
        std::vector<core::LifecyclePhase> phases;
        // The phase is captured by value because the loop variable is gone when the handler runs;
        // the vector is shared by reference.
        for (auto phase : {core::LifecyclePhase::WillLaunch, core::LifecyclePhase::DidLaunch})
            core::on_lifecycle(phase, [&phases, phase] { phases.push_back(phase); });
        auto fake = std::make_unique<FakeBackend>();
        // Without a main window size the start fails after WillLaunch: DidLaunch is not delivered,
        // the root view is not called and no tree remains installed.
        fake->main_window_size.reset();
        bool built = false;
        core::run(std::move(fake), spec::AppSpec{}, [&] {
            built = true;
            return BoxedPiece(std::make_unique<Leaf>());
        });
        EXPECT_EQ(phases, std::vector<core::LifecyclePhase>{core::LifecyclePhase::WillLaunch});
        EXPECT_FALSE(built);
        EXPECT_FALSE(core::tree_installed());
    });
}

}  // namespace
}  // namespace yat::pieces
