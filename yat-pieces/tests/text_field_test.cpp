// The text field: typed texts go to the binding and come back marked as the
// field's own; changes from elsewhere replace the text and drop what was typed;
// commits write the typed text again; traits, placeholder and selections.
#include <gtest/gtest.h>

#include "inputs_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::pieces {
namespace {

using testing::InputsTest;
using testing::recorded_binding;
using Texts = std::vector<std::string>;

// "text|0" for a text patch from elsewhere, "text|1" for the field's own.
Texts texts(const std::vector<core::TextFieldPatch>& patches) {
    // Patches of other kinds are skipped and the order is kept, so a comparison with the result
    // checks both which texts went out and in what sequence.
    Texts out;
    for (const auto& patch : patches)
        if (const auto* text = std::get_if<core::text_field_patch::Text>(&patch))
            out.push_back(text->text + (text->from_native ? "|1" : "|0"));
    return out;
}
// Picks the selection patches out as start and end pairs, in the order sent. An empty result
// therefore means no selection was sent, even if other patches were.
std::vector<std::pair<std::uint64_t, std::uint64_t>> selections(const std::vector<core::TextFieldPatch>& patches) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& patch : patches)
        if (const auto* range = std::get_if<core::text_field_patch::Selection>(&patch))
            out.emplace_back(range->start, range->end);
    return out;
}

TEST_F(InputsTest, ALimitCutsAfterWholeCharactersAndTellsTheField) {
    run([&](auto& loop) {
        start_inputs();
        struct Row {
            std::uint32_t max;
            std::string typed;
            std::string kept;
        };
        // The limit counts characters, not bytes: with a limit of 2, three two-byte characters are
        // cut from six bytes to four. The four-byte literals are split before the letters because
        // b and c are hex digits and would otherwise be read as part of the last escape.
        const Row rows[] = {
            {3, "abcd", "abc"},
            {3, "\xf0\x9f\x98\x80" "bcd", "\xf0\x9f\x98\x80" "bc"},  // a four-byte character counts one
            {2, "\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9"},
            {3, "abc", "abc"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.typed);
            // Every row builds a new field in the same tree, so what earlier rows sent is dropped
            // first.
            forget_sent();
            auto [cell, binding] = recorded_binding(std::string());
            TextField field(cell);
            field.max_chars = row.max;
            const NodeId node = build(std::make_unique<TextField>(std::move(field)));
            fake->emit(node, core::ev::TextChanged{row.typed});
            loop.run_pending();
            EXPECT_EQ(binding->sets, Texts{row.kept});
            // A cut text takes two patches. Typing "abcd" with a limit of 3 first sends "abc|0",
            // which replaces the longer text the field still shows, and then "abc|1", the written
            // value coming back. An uncut text needs only the second.
            const Texts expected =
                row.kept == row.typed ? Texts{row.kept + "|1"} : Texts{row.kept + "|0", row.kept + "|1"};
            EXPECT_EQ(texts(sent<core::TextFieldPatch>(node)), expected);
        }
    });
}

TEST_F(InputsTest, TypingComesBackOnlyAsTheFieldsOwnText) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(std::string("start"));
        const NodeId node = build(std::make_unique<TextField>(cell));
        const auto props = created<core::TextFieldProps>(node);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->text, "start");
        EXPECT_EQ(props->placeholder, "");
        EXPECT_EQ(params(node).fills_width, 1);
        // Draining after each key makes every text travel to the binding and back by itself. An
        // entry ending in 0 here would mean that the field's own typing was taken for a change
        // from elsewhere.
        for (const char* typed : {"a", "ab", "abc"}) {
            fake->emit(node, core::ev::TextChanged{typed});
            loop.run_pending();
        }
        EXPECT_EQ(binding->sets, (Texts{"a", "ab", "abc"}));
        EXPECT_EQ(texts(sent<core::TextFieldPatch>(node)), (Texts{"a|1", "ab|1", "abc|1"}));
    });
}

TEST_F(InputsTest, ACommitWritesTheTypedTextAgainUnlessTheValueChangedFromElsewhere) {
    run([&](auto& loop) {
        start_inputs();
        int submits = 0;
        auto [cell, binding] = recorded_binding(std::string());
        TextField field(cell);
        field.on_submit = std::make_shared<const std::function<void()>>([&] { ++submits; });
        const NodeId node = build(std::make_unique<TextField>(std::move(field)));

        // Nothing has been typed yet, so the commit has no pending text to write, but the callback
        // still runs.
        fake->emit(node, core::ev::Submitted{});
        loop.run_pending();
        EXPECT_EQ(submits, 1) << "submit without typing calls back";
        EXPECT_TRUE(binding->sets.empty()) << "and writes nothing";

        // Typing writes "draft" at once and also keeps it pending. Losing focus commits it, which
        // is the second equal write; gaining focus writes nothing. The commit clears the pending
        // text, so the next focus loss finds none.
        fake->emit(node, core::ev::TextChanged{"draft"});
        fake->emit(node, core::ev::FocusChanged{true});
        fake->emit(node, core::ev::FocusChanged{false});
        loop.run_pending();
        EXPECT_EQ(binding->sets, (Texts{"draft", "draft"})) << "focus loss after typing writes again";
        fake->emit(node, core::ev::FocusChanged{false});
        loop.run_pending();
        EXPECT_EQ(binding->sets.size(), 2u) << "nothing pending any more";

        fake->emit(node, core::ev::TextChanged{"typed"});
        loop.run_pending();
        // The outside value arrives while "typed" is still pending and must discard it. Otherwise
        // the focus loss and the submit below would write "typed" over the newer value.
        binding->signal.set(std::string("outside"));
        loop.run_pending();
        EXPECT_EQ(texts(sent<core::TextFieldPatch>(node)).back(), "outside|0");
        fake->emit(node, core::ev::FocusChanged{false});
        fake->emit(node, core::ev::Submitted{});
        loop.run_pending();
        EXPECT_EQ(binding->sets, (Texts{"draft", "draft", "typed"})) << "the typed text was dropped";
        // The callback count still rises from 1 to 2: dropping the pending text stops the write,
        // not the submit itself.
        EXPECT_EQ(submits, 2);
        binding->signal.set(std::string("outside"));
        loop.run_pending();
        // The three are "draft|1", "typed|1" and "outside|0". The repeated write of "draft" at the
        // focus loss left the value equal and so added no patch.
        EXPECT_EQ(texts(sent<core::TextFieldPatch>(node)).size(), 3u) << "an equal value sends nothing";
    });
}

TEST_F(InputsTest, ASelectRequestSelectsTheClampedRangeOnALaterTurnOncePerRun) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(std::string("abc"));
        const reactive::Trigger request = reactive::create_trigger();
        // The range is both reversed and past the end of the three-character text. Put in order it
        // is 2 to 5, and clamped to the length it becomes 2 to 3, which is what the first
        // selection must be.
        std::pair<std::uint64_t, std::uint64_t> range{5, 2};
        TextField field(cell);
        // The callback captures the range by reference, so the assignment further down is seen by
        // the next request without building the field again.
        field.select_request = SelectRequest{
            request, std::make_shared<const std::function<std::pair<std::uint64_t, std::uint64_t>()>>([&] { return range; })};
        request.notify();  // pending at the build: not acted on
        const NodeId node = build(std::make_unique<TextField>(std::move(field)));
        loop.run_pending();
        EXPECT_TRUE(selections(sent<core::TextFieldPatch>(node)).empty());

        // Two notifications before one drain must end in a single selection, because the request
        // is acted on once per run and not once per notification.
        request.notify();
        request.notify();
        EXPECT_TRUE(selections(sent<core::TextFieldPatch>(node)).empty()) << "never in the notifying turn";
        loop.run_pending();
        using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
        EXPECT_EQ(selections(sent<core::TextFieldPatch>(node)), (Ranges{{2, 3}}));
        // A second request shows that the range is asked for anew each time. Here 1 and 0 lie
        // within the text and only need swapping, giving 0 to 1.
        range = {1, 0};
        request.notify();
        loop.run_pending();
        EXPECT_EQ(selections(sent<core::TextFieldPatch>(node)), (Ranges{{2, 3}, {0, 1}}));
    });
}

TEST_F(InputsTest, TraitsAreSentOnlyWhenNotDefaultAndFollowComputedSwitches) {
    run([&](auto& loop) {
        start_inputs();
        struct Row {
            const char* name;
            std::optional<std::uint32_t> max;
            bool secure;
            std::uint8_t kind;
            std::size_t calls;
        };
        // The last column is the number of trait messages expected. Each of the other rows changes
        // one setting from the default, and one such difference is enough to send the whole set
        // once.
        const Row rows[] = {{"default", std::nullopt, false, 0, 0},
                            {"limit", 4, false, 0, 1},
                            {"secure", std::nullopt, true, 0, 1},
                            {"content kind", std::nullopt, false, 7, 1}};
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            forget_sent();
            auto [cell, binding] = recorded_binding(std::string());
            TextField field(cell);
            field.max_chars = row.max;
            field.secure = row.secure;
            field.content_kind = row.kind;
            build(std::make_unique<TextField>(std::move(field)));
            loop.run_pending();
            // This is an assertion and not an expectation because the next check reads the first
            // entry, which must exist.
            ASSERT_EQ(traits_sent.size(), row.calls);
            if (row.calls) {
                EXPECT_EQ(traits_sent[0].second, (core::TextInputTraits{row.max, row.secure, false, 0, row.kind}));
            }
        }

        forget_sent();
        auto hidden = reactive::create_signal(false);
        auto [cell, binding] = recorded_binding(std::string());
        TextField field(cell);
        // The computed switch starts out false, so the first message below is owed to the option
        // value alone.
        field.secure = computed([hidden] { return hidden.get(); });
        field.input_option = 2;
        build(std::make_unique<TextField>(std::move(field)));
        loop.run_pending();
        ASSERT_EQ(traits_sent.size(), 1u) << "the option byte alone is not the default";
        // Setting the flag to the value it already has must not repeat the traits. Only the real
        // change to true sends them again.
        hidden.set(false);
        loop.run_pending();
        EXPECT_EQ(traits_sent.size(), 1u);
        hidden.set(true);
        loop.run_pending();
        ASSERT_EQ(traits_sent.size(), 2u);
        // The second message is complete, not a difference: it carries the new secure flag
        // together with the option value 2 set at the build.
        EXPECT_EQ(traits_sent[1].second, (core::TextInputTraits{std::nullopt, true, false, 2, 0}));
    });
}

TEST_F(InputsTest, ASecureFieldIsNotToldWhatWasTypedButHearsChangesFromElsewhere) {
    const std::string mask = core::secure_text_mask;
    run([&](auto& loop) {
        start_inputs();
        auto hidden = reactive::create_signal(true);
        auto [cell, binding] = recorded_binding(std::string());
        TextField field(cell);
        field.secure = computed([hidden] { return hidden.get(); });
        const NodeId node = build(std::make_unique<TextField>(std::move(field)));
        // The binding receives each typed text in full, while the field is sent the mask for the
        // first one only. The second and third change nothing it is told, since it already holds a
        // masked text.
        for (const char* typed : {"h", "hu", "hun"}) {
            fake->emit(node, core::ev::TextChanged{typed});
            loop.run_pending();
        }
        EXPECT_EQ(binding->sets, (Texts{"h", "hu", "hun"}));
        // Only that it now holds a text, once.
        EXPECT_EQ(texts(sent<core::TextFieldPatch>(node)), Texts{mask + "|1"});
        // Cleared by its owner, as the servers page does once it took the password.
        binding->signal.set(std::string());
        // The emptied value comes from outside, so it goes out marked 0 and as an empty text, not
        // as the mask. The field has to hear it, or it would keep showing what was typed.
        loop.run_pending();
        EXPECT_EQ(texts(sent<core::TextFieldPatch>(node)), (Texts{mask + "|1", "|0"}));
        // No longer secure: typing comes back as the field's own again.
        hidden.set(false);
        // There is no drain between turning secure off and this key, so the text must be handled
        // by the switch's current value. A stale one would send the mask in place of "x".
        fake->emit(node, core::ev::TextChanged{"x"});
        loop.run_pending();
        EXPECT_EQ(texts(sent<core::TextFieldPatch>(node)), (Texts{mask + "|1", "|0", "x|1"}));
    });
}

TEST_F(InputsTest, ASecureFieldMasksTypedTextForTheObserverUntilSecureTurnsOff) {
    run([&](auto& loop) {
        start_inputs();
        auto hidden = reactive::create_signal(true);
        auto [cell, binding] = recorded_binding(std::string());
        TextField field(cell);
        field.secure = computed([hidden] { return hidden.get(); });
        const NodeId node = build(std::make_unique<TextField>(std::move(field)));
        // The same text takes two paths: the binding must get it unchanged, while the observer may
        // see only the mask.
        fake->emit(node, core::ev::TextChanged{"hunter2"});
        loop.run_pending();
        EXPECT_EQ(binding->sets, Texts{"hunter2"});
        hidden.set(false);
        // Secure is off and drained before the next key, so "plain" is observed as typed. The
        // earlier entry stays masked, since turning secure off does not report the old text again.
        loop.run_pending();
        fake->emit(node, core::ev::TextChanged{"plain"});
        loop.run_pending();
        EXPECT_EQ(observed, (Texts{core::secure_text_mask, "plain"}));
    });
}

TEST_F(InputsTest, OnlyAComputedPlaceholderOrEnabledStateSendsPatches) {
    run([&](auto& loop) {
        start_inputs();
        auto hint = reactive::create_signal(std::string("Name"));
        auto open = reactive::create_signal(true);
        auto [cell, binding] = recorded_binding(std::string());
        // Both fields share one bound cell and differ only in how their settings are given, so any
        // patch sent to the second field alone comes from its computed settings.
        TextField fixed(cell);
        fixed.placeholder = TextSource(std::string("Fixed"));
        const NodeId still = build(std::make_unique<TextField>(std::move(fixed)));
        TextField bound(cell);
        bound.placeholder = computed([hint] { return hint.get(); });
        bound.enabled = computed([open] { return open.get(); });
        const NodeId moving = build(std::make_unique<TextField>(std::move(bound)));
        EXPECT_EQ(created<core::TextFieldProps>(still)->placeholder, "Fixed");
        EXPECT_EQ(created<core::TextFieldProps>(moving)->placeholder, "Name");
        // The first drain sends the computed enabled state once, though it equals the one in the
        // props. The placeholder is not repeated, which is why "Name" is absent from the log.
        loop.run_pending();
        hint.set(std::string("Full name"));
        open.set(false);
        loop.run_pending();
        EXPECT_TRUE(sent<core::TextFieldPatch>(still).empty());
        Texts log;
        // Both kinds go into one list so that their relative order is checked too. The hint is
        // changed before the enabled flag, yet "disabled" is expected ahead of "Full name".
        for (const auto& patch : sent<core::TextFieldPatch>(moving)) {
            if (const auto* enabled = std::get_if<core::text_field_patch::Enabled>(&patch))
                log.push_back(enabled->enabled ? "enabled" : "disabled");
            if (const auto* hint_patch = std::get_if<core::text_field_patch::Placeholder>(&patch))
                log.push_back(hint_patch->text);
        }
        // The enabled binding was made first, so it runs first in a drain.
        EXPECT_EQ(log, (Texts{"enabled", "disabled", "Full name"}));
    });
}

}  // namespace
}  // namespace yat::pieces
