// The cover: presented once per id, cleared before another id is built, hidden
// with its content kept until the layer confirms, held by the shield, shown in a
// card by the window's size class, and nested covers counted in depth.
#include <gtest/gtest.h>

#include "widgets_fixture.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/status/status.hpp"
#include "yat/core/testing/module_probes.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/pieces/nav/cover.hpp"
#include "yat/pieces/nav/nav_state.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

// A native leaf of the given kind that records its scope's end.
class Content final : public core::Piece {
public:
    // `log` is borrowed and written to again when the scope ends, so it must outlive the scope and
    // not just the build.
    Content(std::string kind, std::vector<std::string>* log) : kind_(std::move(kind)), log_(log) {}
    NodeId build(const NodeId& parent) override {
        log_->push_back("build " + kind_);
        // The cleanup copies the pointer and the kind instead of capturing `this`, so it doesn't
        // need the piece to be alive when the scope ends.
        reactive::on_cleanup([log = log_, kind = kind_] { log->push_back("end " + kind); });
        return core::append_native_child(parent, kind_, core::PropsRef(), core::LayoutParams{});
    }

private:
    std::string kind_;
    std::vector<std::string>* log_;
};

class CoverTest : public testing::WidgetsTest {
public:
    NodeId build_cover(Cover cover) { return build(std::make_unique<Cover>(std::move(cover))); }
    // Content for an id gets the kind "yat." plus that id, so both the log and the tree tell which
    // id was built. The builder holds `this`, so the cover must not be used after the fixture is
    // gone.
    Cover cover_of(reactive::Signal<std::optional<std::string>> presented) {
        Cover cover;
        cover.presented = presented;
        cover.content = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
            [this](const std::string& id) { return core::BoxedPiece(std::make_unique<Content>("yat." + id, &log)); });
        return cover;
    }
    std::size_t children(NodeId node) { return tree->child_count(node); }
    // Gives every patch sent to the node so far, as its position in the patch variant. Nothing is
    // cleared between calls, so expected lists grow through a test.
    std::vector<std::size_t> kinds(NodeId node) {
        std::vector<std::size_t> out;
        for (const auto& patch : sent<core::CoverPatch>(node)) out.push_back(patch.index());
        return out;
    }
    // The shield is state outside the fixture, so a test that raises it has to lower it again.
    // Covers learn of a change when the pending effects run.
    void raise_shield(bool up) { core::testing::set_shield_raised(up); }
    std::vector<std::string> log;
};

// These must match the order of the alternatives in `core::CoverPatch`, since `kinds` reports
// plain variant indices.
constexpr std::size_t show = 0, shield = 1, hide = 2;

TEST_F(CoverTest, PresentsAnIdOnceAndClearsTheOldContentBeforeBuildingAnother) {
    run([&](auto& loop) {
        start_widgets();
        auto presented = reactive::create_signal(std::optional<std::string>());
        const NodeId cover = build_cover(cover_of(presented));
        EXPECT_EQ(tree->kind(cover), "yat.cover");
        // A cover built without an id sends nothing and has no content; both wait for the first
        // id.
        EXPECT_TRUE(kinds(cover).empty());
        EXPECT_EQ(children(cover), 0u);

        std::vector<std::uint64_t> serials;
        presented.set("a");
        loop.run_pending();
        presented.set("a");
        loop.run_pending();
        // The second set of "a" neither sends a patch nor builds again, even though the loop ran
        // in between.
        EXPECT_EQ(kinds(cover), (std::vector<std::size_t>{show}));
        EXPECT_EQ(log, (std::vector<std::string>{"build yat.a"}));

        presented.set("b");
        loop.run_pending();
        // "end yat.a" comes before "build yat.b", so the contents of two ids never exist together.
        // Cleanups of the old content can rely on running before the new content is built.
        EXPECT_EQ(log, (std::vector<std::string>{"build yat.a", "end yat.a", "build yat.b"}));
        // Going from one id to another sends a second show with no hide in between.
        EXPECT_EQ(kinds(cover), (std::vector<std::size_t>{show, show}));
        EXPECT_EQ(children(cover), 1u);
        EXPECT_EQ(tree->kind(*tree->first_child(cover)), "yat.b");
    });
}

TEST_F(CoverTest, HidingKeepsTheContentUntilTheLayerConfirmsAndAnIdMeanwhileRebuilds) {
    run([&](auto& loop) {
        start_widgets();
        auto presented = reactive::create_signal(std::optional<std::string>("a"));
        const NodeId cover = build_cover(cover_of(presented));
        // Presented at build: the shield effect's first run then tells the shown layer.
        EXPECT_EQ(kinds(cover), (std::vector<std::size_t>{show, shield}));
        presented.set(std::nullopt);
        loop.run_pending();
        EXPECT_EQ(kinds(cover), (std::vector<std::size_t>{show, shield, hide}));
        // The hide patch has gone out, but the child stays and its scope has not ended, so the
        // layer still has content while it closes.
        EXPECT_EQ(children(cover), 1u);
        EXPECT_EQ(log.size(), 1u);

        // Presented again before the confirmation: rebuilt, also for the same id.
        presented.set("a");
        loop.run_pending();
        // The id is "a" again, but the cover was hiding, so the kept content is ended and built
        // anew instead of being reused.
        EXPECT_EQ(log, (std::vector<std::string>{"build yat.a", "end yat.a", "build yat.a"}));
        fake->emit(cover, core::ev::CoverDismissed{});  // not dismissing: ignored
        // A confirmation that arrives late, after the cover was presented again, must not take
        // down the new content.
        EXPECT_EQ(children(cover), 1u);

        presented.set(std::nullopt);
        loop.run_pending();
        // This time the cover is hiding, so the confirmation removes the child and ends its scope.
        fake->emit(cover, core::ev::CoverDismissed{});
        EXPECT_EQ(children(cover), 0u);
        EXPECT_EQ(log.back(), "end yat.a");
        // The second show has no shield patch after it: the shield is reported on the effect's
        // first run and then on a change, not with every show.
        EXPECT_EQ(kinds(cover), (std::vector<std::size_t>{show, shield, hide, show, hide}));
    });
}

TEST_F(CoverTest, ACloseRequestHidesUnlessTheShieldIsUp) {
    run([&](auto& loop) {
        start_widgets();
        auto presented = reactive::create_signal(std::optional<std::string>("a"));
        const NodeId cover = build_cover(cover_of(presented));
        raise_shield(true);
        loop.run_pending();
        EXPECT_EQ(kinds(cover), (std::vector<std::size_t>{show, shield, shield}));
        fake->emit(cover, core::ev::Back{});
        // While the shield is up, the close request is dropped and not remembered: lowering the
        // shield later does not close the cover.
        EXPECT_EQ(presented.get_untracked(), "a");
        raise_shield(false);
        loop.run_pending();
        fake->emit(cover, core::ev::Back{});
        // The request clears the bound id at once. The hide patch follows only when the loop runs
        // the effect that watches the id.
        EXPECT_EQ(presented.get_untracked(), std::nullopt);
        loop.run_pending();
        // The three shield patches are the first run, the raise and the lowering; the hide comes
        // from the second close request alone.
        EXPECT_EQ(kinds(cover), (std::vector<std::size_t>{show, shield, shield, shield, hide}));
    });
}

TEST_F(CoverTest, ASizeReportPlacesTheContentAndRelaysOutOnlyWhenItMoved) {
    run([&](auto& loop) {
        start_widgets();
        auto presented = reactive::create_signal(std::optional<std::string>("a"));
        const NodeId cover = build_cover(cover_of(presented));
        loop.run_pending();
        const NodeId content = *tree->first_child(cover);
        // Content has no frame until the layer reports a size, because the cover's area is not
        // known before that.
        EXPECT_FALSE(tree->frame(content));
        // The count is taken just before the reports because building the cover may itself have
        // asked for a layout.
        const auto before = recording->count(core::TreeOp::mark_needs_layout);
        fake->emit(cover, core::ev::Resized{{400, 300}});
        fake->emit(cover, core::ev::Resized{{400, 300}});
        // The second report carries the same size, moves nothing and so asks for no further
        // layout.
        EXPECT_EQ(recording->count(core::TreeOp::mark_needs_layout), before + 1);
        ASSERT_TRUE(tree->frame(content));
        EXPECT_EQ(tree->frame(content)->width, 400);
        EXPECT_EQ(tree->frame(content)->height, 300);
    });
}

TEST_F(CoverTest, ASheetWithoutNativeSheetsShowsACardByTheWindowsSizeClass) {
    run([&](auto& loop) {
        start_widgets();
        // Only native sheets are refused. Everything else stays supported, so the card can't be
        // put down to another missing capability.
        recording->answers.supports = [](core::Cap cap) {
            return cap == core::Cap::CoverSheet ? core::SupportLevel::Unsupported : core::SupportLevel::Supported;
        };
        struct Row {
            std::optional<core::SizeClass> size_class;
            bool sheet;
            bool full_screen;
            bool card;
        };
        // A card needs a sheet that is not full screen and a fitting size class: {1, 1} and {255,
        // 0} get one, {1, 0} does not. The last two rows repeat {1, 1} to show that the class
        // alone is not enough.
        const Row rows[] = {
            {core::SizeClass{1, 0}, true, false, false},  {core::SizeClass{1, 1}, true, false, true},
            {core::SizeClass{255, 0}, true, false, true}, {core::SizeClass{1, 1}, false, false, false},
            {core::SizeClass{1, 1}, true, true, false},
        };
        for (const Row& row : rows) {
            // Reported before the cover is built and shown, so that the choice is made with this
            // row's class. The rows share one root, and each report replaces the one before.
            if (row.size_class) core::report_size_class(tree->main_root(), *row.size_class);
            // Starts empty on purpose: a cover presented at its build also sends a shield patch,
            // and the check below expects exactly one patch.
            auto presented = reactive::create_signal(std::optional<std::string>());
            Cover cover = cover_of(presented);
            cover.sheet = row.sheet;
            cover.full_screen = row.full_screen;
            cover.backdrop = std::make_shared<const std::function<std::optional<spec::Color>(const std::string&)>>(
                [](const std::string&) { return spec::Color::rgba(0, 0, 0, 0.5); });
            const NodeId node = build_cover(std::move(cover));
            presented.set("a");
            loop.run_pending();
            const auto shown = sent<core::CoverPatch>(node);
            ASSERT_EQ(shown.size(), 1u);
            const auto backdrop = std::get<core::cover_patch::Show>(shown[0]).backdrop;
            // A card puts a container between the cover and the content. Without one, the first
            // child is the content itself, of kind "yat.a".
            const bool in_card = tree->kind(*tree->first_child(node)) == "yat.container";
            EXPECT_EQ(in_card, row.card) << int(row.size_class->width) << "/" << int(row.size_class->height);
            // With a card, the layer is told a fully transparent backdrop in place of the
            // requested half-black one; without a card the requested colour is passed on.
            EXPECT_EQ(backdrop, row.card ? spec::Color::rgba(0, 0, 0, 0) : spec::Color::rgba(0, 0, 0, 0.5));
        }
    });
}

TEST_F(CoverTest, ACoverInsideAPresentedCoverIsOneDeeper) {
    run([&](auto& loop) {
        start_widgets();
        auto outer_id = reactive::create_signal(std::optional<std::string>());
        auto inner_id = reactive::create_signal(std::optional<std::string>());
        std::optional<CoverContext> seen;
        Cover outer;
        outer.presented = outer_id;
        outer.routable = true;
        outer.content = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
            [&](const std::string&) {
                Cover inner = cover_of(inner_id);
                inner.routable = true;
                inner.content = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
                    [&](const std::string& id) {
                        // Read while the inner content is being built, so the nearest context is
                        // the inner cover's. The value is copied out because the checks run after
                        // the build.
                        seen = *reactive::use_context<CoverContext>();
                        return core::BoxedPiece(std::make_unique<Content>("yat." + id, &log));
                    });
                return core::BoxedPiece(std::make_unique<Cover>(std::move(inner)));
            });
        build_cover(std::move(outer));
        outer_id.set("menu");
        // The outer cover has to be presented first: the inner cover is part of its content and
        // doesn't exist until the loop has built that.
        loop.run_pending();
        inner_id.set("x");
        loop.run_pending();
        ASSERT_TRUE(seen);
        // The outer cover counts as 1 and the inner as 2. For the serial only a lower bound is
        // checked, not an exact number.
        EXPECT_EQ(seen->depth, 2u);
        EXPECT_GT(*seen->serial->read(), 1u);
    });
}

}  // namespace
}  // namespace yat::pieces
