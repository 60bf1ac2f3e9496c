// The text area: typed text is recorded on the node and written, never sent
// back; a change from elsewhere sends one relayouting `Text`; line bounds and
// computed switches.
#include <gtest/gtest.h>

#include "inputs_fixture.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/pieces/inputs/text_area.hpp"

namespace yat::pieces {
namespace {

using testing::InputsTest;
using testing::recorded_binding;
using Texts = std::vector<std::string>;

TEST_F(InputsTest, TheAreasLineBoundsKeepTheLimitAtLeastTheMinimum) {
    run([&](auto&) {
        start_inputs();
        struct Row {
            std::uint32_t min, max, props_max;
        };
        // The third number is what the props must carry. A non-zero limit below the minimum is
        // raised to it, so 3 and 2 give 3, while 2 and 5 pass unchanged. A limit of 0 is exempt
        // from raising: 3 and 0 stay 0 instead of becoming 3.
        const Row rows[] = {{3, 2, 3}, {3, 0, 0}, {0, 0, 0}, {2, 5, 5}};
        for (const Row& row : rows) {
            auto [cell, binding] = recorded_binding(std::string("body"));
            TextArea area(cell);
            area.min_lines = row.min;
            area.max_lines = row.max;
            const NodeId node = build(std::make_unique<TextArea>(std::move(area)));
            const auto props = created<core::TextAreaProps>(node);
            ASSERT_TRUE(props);
            EXPECT_EQ(props->min_lines, row.min);
            EXPECT_EQ(props->max_lines, row.props_max) << row.min << " " << row.max;
            EXPECT_EQ(props->text, "body");
            // No on_submit was set on this area, and the props say so. The next test sets one and
            // expects the opposite flag.
            EXPECT_FALSE(props->submits);
        }
    });
}

TEST_F(InputsTest, TypedTextIsNeverSentBackAndAnOutsideChangeRelayoutsOnce) {
    run([&](auto& loop) {
        start_inputs();
        int submits = 0;
        auto hint = reactive::create_signal(std::string("Notes"));
        auto [cell, binding] = recorded_binding(std::string());
        // With this set the binding counts comparisons apart from reads, which lets the test tell
        // a text compared in place from one copied out through a get.
        binding->compares_in_place = true;
        TextArea area(cell);
        area.placeholder = computed([hint] { return hint.get(); });
        area.on_submit = std::make_shared<const std::function<void()>>([&] { ++submits; });
        const NodeId node = build(std::make_unique<TextArea>(std::move(area)));
        EXPECT_EQ(created<core::TextAreaProps>(node)->placeholder, "Notes");
        EXPECT_TRUE(created<core::TextAreaProps>(node)->submits);
        recording->clear_calls();
        // Building reads the bound text too, so the baseline is taken after the build and only
        // reads caused by typing or by later changes count against it.
        const int built_gets = binding->gets;
        // Each key gets its own drain, so the three texts reach the binding as three writes and
        // the tree as three value-and-text updates, with nothing merged.
        for (const char* typed : {"l", "li", "line"}) {
            fake->emit(node, core::ev::TextChanged{typed});
            loop.run_pending();
        }
        // A long note is compared where it lies at each key, not copied out.
        EXPECT_EQ(binding->gets, built_gets) << "the bound text was read out to be compared with the typed one";
        EXPECT_GT(binding->compares, 0);
        fake->emit(node, core::ev::Submitted{});
        EXPECT_EQ(binding->sets, (Texts{"l", "li", "line"}));
        EXPECT_EQ(recording->count(core::TreeOp::set_value_and_text), 3u);
        EXPECT_EQ(submits, 1);
        hint.set(std::string("Later"));  // read once, at the build
        loop.run_pending();
        EXPECT_TRUE(sent<core::TextAreaPatch>(node).empty());

        // The same outside text is set twice with a drain after each. Only the first differs from
        // what the area holds, so one Text patch and one extra read are expected, and that patch
        // is the only one that asks for a relayout.
        binding->signal.set(std::string("from elsewhere"));
        loop.run_pending();
        binding->signal.set(std::string("from elsewhere"));
        loop.run_pending();
        const auto patches = sent<core::TextAreaPatch>(node);
        ASSERT_EQ(patches.size(), 1u);
        EXPECT_EQ(std::get<core::text_area_patch::Text>(patches[0]).text, "from elsewhere");
        EXPECT_EQ(binding->gets, built_gets + 1) << "the changed text is read once, to be sent";
        EXPECT_EQ(relayouts_of(node), std::vector<bool>{true});
    });
}

TEST_F(InputsTest, ComputedAreaSwitchesAreSentOnceAfterTheBuildThenOnChange) {
    run([&](auto& loop) {
        start_inputs();
        auto open = reactive::create_signal(true);
        auto [cell, binding] = recorded_binding(std::string());
        TextArea area(cell);
        // Both computed switches read one signal, and spell check inverts it, so a single change
        // must move the two in opposite directions. The fixed selectable value goes into the props
        // alone.
        area.editable = computed([open] { return open.get(); });
        area.selectable = false;
        area.spell_check = computed([open] { return !open.get(); });
        const NodeId node = build(std::make_unique<TextArea>(std::move(area)));
        const auto props = created<core::TextAreaProps>(node);
        EXPECT_TRUE(props->editable);
        EXPECT_FALSE(props->selectable);
        EXPECT_FALSE(props->spell_check);
        // This drain lets the computed switches send their starting values once, although the
        // props already hold them. Without it the first pair in the log would not be separated
        // from the change that follows.
        loop.run_pending();
        open.set(false);
        loop.run_pending();
        Texts log;
        // Patches are turned into words in the order sent. Any kind other than the two computed
        // switches becomes "other", so a stray patch for the fixed selectable value would fail the
        // comparison below.
        for (const auto& patch : sent<core::TextAreaPatch>(node))
            log.push_back(std::visit(Overloaded{[](const core::text_area_patch::Editable& p) { return "editable " + std::to_string(p.editable); },
                                                [](const core::text_area_patch::SpellCheck& p) { return "spell " + std::to_string(p.spell_check); },
                                                [](const auto&) { return std::string("other"); }},
                                     patch));
        // With the signal true the first drain sends editable 1 and spell 0; once it is false the
        // second sends editable 0 and spell 1. None of the four asks for a relayout.
        EXPECT_EQ(log, (Texts{"editable 1", "spell 0", "editable 0", "spell 1"}));
        EXPECT_EQ(relayouts_of(node), (std::vector<bool>{false, false, false, false}));
    });
}

}  // namespace
}  // namespace yat::pieces
