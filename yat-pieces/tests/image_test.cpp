// Images and symbols: weight suffixes, sources compared by allocation, the
// aspect layout and tints that write only changes.
#include <gtest/gtest.h>

#include "yat/core/layout/box_layouts.hpp"
#include "yat/pieces/image/image.hpp"
#include "yat/reactive/signal.hpp"
#include "layout_stub.hpp"
#include "widgets_fixture.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutStub;
using testing::WidgetsTest;

// `std::get` throws when the source holds another alternative, so a source of the wrong kind fails
// the test instead of comparing as an empty string.
std::string text_of(const core::ImageSource& source) { return std::get<core::image_source::Text>(source).text; }

TEST_F(WidgetsTest, ASymbolIsNamedByItsWeightAlsoAfterAChange) {
    run([&](auto& loop) {
        start_widgets();
        // Weight 0 adds `__light`, 1 leaves the name bare and 2 adds `__bold`. A weight past the
        // known ones, here 7, is treated like 2.
        const std::pair<std::uint8_t, const char*> rows[] = {{0, "star__light"}, {1, "star"}, {2, "star__bold"}, {7, "star__bold"}};
        for (const auto& [weight, expected] : rows) {
            SymbolImage symbol;
            symbol.name = std::string("star");
            symbol.weight = weight;
            const NodeId node = build(std::make_unique<SymbolImage>(std::move(symbol)));
            // The weight is cast because a `std::uint8_t` would be printed as a character in the
            // failure message.
            EXPECT_EQ(text_of(created<core::ImageProps>(node)->source), expected) << int(weight);
        }
        auto name = reactive::create_signal(std::string("star"));
        SymbolImage symbol;
        symbol.name = computed([&] { return name.get(); });
        symbol.weight = 0;
        const NodeId node = build(std::make_unique<SymbolImage>(std::move(symbol)));
        // Writing the same name must send nothing. It gets its own run of the loop, so that it
        // cannot merge with the change to "moon" and go unnoticed.
        name.set("star");
        loop.run_pending();
        name.set("moon");
        loop.run_pending();
        const auto patches = sent<core::ImagePatch>(node);
        ASSERT_EQ(patches.size(), 1u);
        // The patch carries the suffix as well: the weight is applied again to every new name, not
        // just at creation.
        EXPECT_EQ(text_of(std::get<core::image_patch::Source>(patches[0]).source), "moon__light");
    });
}

TEST_F(WidgetsTest, AnImageSourceIsSentAgainForANewAllocationNotForTheSameText) {
    run([&](auto& loop) {
        start_widgets();
        // Each call allocates a new vector with the same three bytes, which gives sources that are
        // equal in content but distinct as allocations.
        auto bytes = [] { return std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3}); };
        auto source = reactive::create_signal(core::ImageSource(core::image_source::SharedBytes{bytes()}));
        Image image;
        image.source = computed([&] { return source.get(); });
        const NodeId node = build(std::make_unique<Image>(std::move(image)));
        source.set(core::ImageSource(core::image_source::SharedBytes{bytes()}));  // equal bytes, new allocation
        loop.run_pending();
        // One patch although the bytes match: shared bytes are compared by their allocation, so
        // replacing the buffer counts as a change even when its content does not differ.
        EXPECT_EQ(sent<core::ImagePatch>(node).size(), 1u);
        // Text is compared by content instead. The first write switches from bytes to "a.png" and
        // brings the total to two patches; the second write of "a.png" adds none.
        source.set(core::ImageSource(core::image_source::Text{"a.png"}));
        loop.run_pending();
        source.set(core::ImageSource(core::image_source::Text{"a.png"}));
        loop.run_pending();
        EXPECT_EQ(sent<core::ImagePatch>(node).size(), 2u);
        // Static bytes over the same array are equal only when the length matches too: two bytes
        // against two are equal, two against one are not.
        static const std::uint8_t data[] = {7, 8};
        EXPECT_EQ(core::ImageSource(core::image_source::StaticBytes{data, 2}),
                  core::ImageSource(core::image_source::StaticBytes{data, 2}));
        EXPECT_NE(core::ImageSource(core::image_source::StaticBytes{data, 2}),
                  core::ImageSource(core::image_source::StaticBytes{data, 1}));
    });
}

TEST_F(WidgetsTest, OnlyAChangedTintIsSent) {
    run([&](auto& loop) {
        start_widgets();
        SymbolImage fixed;
        fixed.name = std::string("star");
        // A fixed tint has nothing to follow, so this image must receive no patch at all, even
        // while the loop runs for the bound one.
        fixed.tint = ColorSource(spec::Color::rgba(1, 0, 0));
        const NodeId still = build(std::make_unique<SymbolImage>(std::move(fixed)));
        auto color = reactive::create_signal(spec::Color::rgba(0, 0, 1));
        SymbolImage bound;
        bound.name = std::string("star");
        bound.tint = computed([&] { return color.get(); });
        const NodeId node = build(std::make_unique<SymbolImage>(std::move(bound)));
        // The colour the image was created with, written again and flushed by itself. Only the
        // later change to green may produce a patch, hence exactly one in total.
        color.set(spec::Color::rgba(0, 0, 1));
        loop.run_pending();
        color.set(spec::Color::rgba(0, 1, 0));
        loop.run_pending();
        EXPECT_TRUE(sent<core::ImagePatch>(still).empty());
        const auto patches = sent<core::ImagePatch>(node);
        ASSERT_EQ(patches.size(), 1u);
        EXPECT_EQ(std::get<core::image_patch::Tint>(patches[0]).color, spec::Color::rgba(0, 1, 0));
    });
}

// A second closure replaces the first (and a fixed tint); the image starts with
// the closure's colour and follows it.
TEST_F(WidgetsTest, ATintClosureReplacesTheOneBeforeAndIsFollowed) {
    run([&](auto& loop) {
        start_widgets();
        auto color = reactive::create_signal(spec::Color::rgba(0, 0, 1));
        int first_calls = 0;
        auto image = std::make_unique<Image>();
        // Three tints are given in turn: this fixed one, a closure and a second closure. Only the
        // last may have an effect.
        image->tint = spec::Color::rgba(1, 1, 1);
        image->tint_with([&] {
            ++first_calls;
            return spec::Color::rgba(1, 0, 0);
        });
        image->tint_with([&] { return color.get(); });
        const NodeId node = build(std::move(image));
        // The replaced closure is never called, not even once during the build, so its side
        // effects cannot happen.
        EXPECT_EQ(first_calls, 0);
        // The closure's colour is already in the creation props. The single patch counted below is
        // therefore the change to green and not a late first write.
        EXPECT_EQ(created<core::ImageProps>(node)->tint, spec::Color::rgba(0, 0, 1));
        color.set(spec::Color::rgba(0, 1, 0));
        loop.run_pending();
        const auto patches = sent<core::ImagePatch>(node);
        ASSERT_EQ(patches.size(), 1u);
        EXPECT_EQ(std::get<core::image_patch::Tint>(patches[0]).color, spec::Color::rgba(0, 1, 0));
    });
}

TEST(ImageAspect, KeepsTheRatioInsideTheProposal) {
    struct Row {
        core::Proposal proposal;
        core::Size expected;
    };
    // The ratio is width over height. In 300 by 100 the height limits, giving 100 * 2 = 200 wide;
    // in 100 by 300 the width limits, giving 100 / 2 = 50 high. With one dimension missing, the
    // other decides alone: 50 wide gives 25 high, 30 high gives 60 wide.
    const Row rows[] = {{{300.0, 100.0}, {200, 100}}, {{100.0, 300.0}, {100, 50}}, {{50.0, std::nullopt}, {50, 25}},
                        {{std::nullopt, 30.0}, {60, 30}}};
    for (const Row& row : rows) {
        LayoutStub cx;
        // Measured without children, so the size comes from the proposal and the ratio alone. A
        // missing dimension prints as -1 on failure.
        EXPECT_EQ(core::AspectLayout(2.0).measure(cx, {}, row.proposal), row.expected)
            << row.proposal.width.value_or(-1) << " x " << row.proposal.height.value_or(-1);
    }
}

}  // namespace
}  // namespace yat::pieces
