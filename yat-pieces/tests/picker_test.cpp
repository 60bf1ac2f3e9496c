// The picker: built at the bound key's index, options and selection follow their
// sources, the enabled state follows its own source only, and every choice is
// written; the settings window's form over a plain u64 signal.
#include <gtest/gtest.h>

#include "inputs_fixture.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/pieces/inputs/picker.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

using testing::InputsTest;
using testing::recorded_binding;
using Key = std::optional<std::string>;
using Texts = std::vector<std::string>;

// Builds pickers on the fixture's tree, drives them from both sides, and compares the patches they
// send. A choice comes in as an emitted Selected event and should end in the binding; a change of
// the binding, the options or the enabled source should end in a patch on the node. Effects are
// let run with run_pending before the patches are read, and described turns those patches into
// short texts whose order matters. The options made here carry labels that differ from their keys,
// so a mix-up of the two shows.
std::vector<PickerOption<std::string>> text_options(std::initializer_list<const char*> keys) {
    std::vector<PickerOption<std::string>> out;
    for (const char* key : keys) out.push_back({key, TextSource(std::string("Label ") + key)});
    return out;
}

// "S2" selected 2, "O3" options with three labels, "E0" enabled false; relayout as "+".
Texts described(const std::vector<core::PickerPatch>& patches, const std::vector<bool>& relayouts) {
    Texts out;
    // Patches and relayout flags are parallel lists: entry i of one belongs to entry i of the
    // other.
    for (std::size_t i = 0; i < patches.size(); ++i) {
        // Options are reduced to their number, so a test that cares about the label texts has to
        // read the patch itself.
        std::string text = std::visit(
            Overloaded{[](const core::picker_patch::Selected& p) { return "S" + std::to_string(p.index); },
                       [](const core::picker_patch::Options& p) { return "O" + std::to_string(p.labels.size()); },
                       [](const core::picker_patch::Enabled& p) { return std::string(p.enabled ? "E1" : "E0"); }},
            patches[i]);
        // The bounds check lets a shorter flag list pass; patches beyond its end are described
        // without the plus sign.
        if (i < relayouts.size() && relayouts[i]) text += "+";
        out.push_back(text);
    }
    return out;
}

TEST_F(InputsTest, TheSettingsPickerBuildsAtTheSelectedIdAndWritesTheChoice) {
    run([&](auto& loop) {
        start_inputs();
        auto selection = reactive::create_signal(std::uint64_t{2});
        std::vector<PickerOption<std::uint64_t>> options;
        for (std::uint64_t id : {0, 1, 2}) options.push_back({id, TextSource("Option " + std::to_string(id))});
        // The signal holds a plain number, while a picker's binding may also hold no key;
        // optional_key_binding bridges the two.
        const NodeId node = build(std::make_unique<Picker<std::uint64_t>>(optional_key_binding(selection),
                                                                          OptionSource<std::uint64_t>(options)));
        EXPECT_EQ(tree->kind(node), "yat.picker");
        const auto props = created<core::PickerProps>(node);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->selected, 2u);
        EXPECT_EQ(props->labels, (Texts{"Option 0", "Option 1", "Option 2"}));
        EXPECT_TRUE(props->enabled);
        EXPECT_EQ(props->style, 0);
        // Lets the effects made during the build run. They must not send again what the creation
        // props already carried.
        loop.run_pending();
        EXPECT_TRUE(sent<core::PickerPatch>(node).empty());
        // The native control has moved to index 0 by itself, so the write to the signal must not
        // come back as a patch.
        fake->emit(node, core::ev::Selected{0});
        loop.run_pending();
        EXPECT_EQ(selection.get_untracked(), 0u);
        EXPECT_TRUE(sent<core::PickerPatch>(node).empty()) << "the picker shows the choice already";
        // A change from the program's side, unlike a choice, has to be sent: key 1 sits at index
        // 1, and the default style asks for layout too.
        selection.set(1);
        loop.run_pending();
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), Texts{"S1+"});
    });
}

TEST_F(InputsTest, ARefusedChoiceSetsThePickerBackToTheBoundKey) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(Key("b"));
        const NodeId node = build(std::make_unique<Picker<std::string>>(
            cell, OptionSource<std::string>(text_options({"a", "b", "c"}))));
        // The binding records the attempt but keeps "b". The control already shows index 0, so the
        // picker has to send index 1 to bring it back in line with the bound key.
        binding->refuses = true;
        fake->emit(node, core::ev::Selected{0});
        loop.run_pending();
        EXPECT_EQ(binding->sets, std::vector<Key>{Key("a")});
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), Texts{"S1+"});
        binding->refuses = false;
        // This time "c" is kept, so control and binding agree on index 2. The list compared below
        // still holds just the one patch from the refusal.
        fake->emit(node, core::ev::Selected{2});
        loop.run_pending();
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), Texts{"S1+"}) << "a kept choice: no echo";
    });
}

TEST_F(InputsTest, ADisposedSelectionSignalBuildsAtIndexZero) {
    run([&](auto&) {
        start_inputs();
        const ScopeKey gone = reactive::create_child_scope();
        // The signal holds 1, which is listed at index 1, so a build at index 0 can only come from
        // the fallback for a disposed signal. The cell is made before the disposal and outlives
        // the signal.
        auto selection = reactive::with_owner(gone, [] { return reactive::create_signal(std::uint64_t{1}); });
        const auto cell = optional_key_binding(selection);
        reactive::dispose_scope(gone);
        std::vector<PickerOption<std::uint64_t>> options{{0, TextSource(std::string("A"))}, {1, TextSource(std::string("B"))}};
        // The build throws halfway, so it gets a scope of its own through which whatever it had
        // set up can be disposed afterwards.
        const ScopeKey scope = reactive::create_child_scope();
        EXPECT_THROW(reactive::with_owner(scope,
                                          [&] {
                                              build(std::make_unique<Picker<std::uint64_t>>(
                                                  cell, OptionSource<std::uint64_t>(options)));
                                          }),
                     Panic)
            << "the selection effect's tracked read of a disposed signal is a programming error";
        // The creation props were recorded before the panic: the initial index is read first and
        // tolerates the disposed signal, and the effect's read comes after it. No node id is
        // returned, hence the look at the last recorded entry.
        ASSERT_FALSE(widget_props.empty());
        EXPECT_EQ(std::any_cast<core::PickerProps>(widget_props.back().second).selected, 0u);
        reactive::dispose_scope(scope);
    });
}

TEST_F(InputsTest, AnUnlistedKeyBuildsAtZeroAndSendsNothingUntilListed) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(Key("7"));
        const NodeId node = build(std::make_unique<Picker<std::string>>(
            cell, OptionSource<std::string>(text_options({"a", "b", "c"}))));
        EXPECT_EQ(created<core::PickerProps>(node)->selected, 0u);
        // Neither another unlisted key nor an empty one has an index to show, so the control stays
        // where it is.
        binding->signal.set(Key("8"));
        binding->signal.set(Key());
        loop.run_pending();
        EXPECT_TRUE(sent<core::PickerPatch>(node).empty());
        binding->signal.set(Key("b"));
        loop.run_pending();
        // Setting the same key again yields the same index, and the list below still holds one
        // patch.
        binding->signal.set(Key("b"));
        loop.run_pending();
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), Texts{"S1+"});
        EXPECT_TRUE(binding->sets.empty()) << "the binding is never corrected";
    });
}

TEST_F(InputsTest, OptionsSendOnlyNewLabelsThenTheBoundKeysNewIndex) {
    run([&](auto& loop) {
        start_inputs();
        auto list = reactive::create_signal(text_options({"a", "b"}));
        // The binding stays at "b" while the options change underneath it, so each new list makes
        // the picker look up the bound key again.
        auto [cell, binding] = recorded_binding(Key("b"));
        const NodeId node = build(std::make_unique<Picker<std::string>>(
            cell, computed([list] { return list.get(); })));
        EXPECT_EQ(created<core::PickerProps>(node)->selected, 1u);

        // Equal labels over new keys: nothing sent, but the keys are replaced.
        list.set({{"x", TextSource(std::string("Label a"))}, {"y", TextSource(std::string("Label b"))}});
        loop.run_pending();
        EXPECT_TRUE(sent<core::PickerPatch>(node).empty());
        // Index 0 must now write "x". Had the picker skipped the whole update because the labels
        // were equal, it would write the old key "a".
        fake->emit(node, core::ev::Selected{0});
        loop.run_pending();
        EXPECT_EQ(binding->sets, std::vector<Key>{Key("x")});
        forget_sent();

        // New labels with the bound key listed: options, then its index.
        list.set(text_options({"z", "y", "x"}));
        loop.run_pending();
        // The choice above left "x" bound, which is now at index 2. The options have to go first,
        // since the former list of two labels has no index 2.
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), (Texts{"O3+", "S2+"}));
        forget_sent();
        // New labels without it: options alone.
        list.set(text_options({"p"}));
        loop.run_pending();
        // With "x" no longer listed there is no index to send, and the binding keeps its key.
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), Texts{"O1+"});
    });
}

TEST_F(InputsTest, ComputedLabelsFollowTheirSourcesLikeALocaleChange) {
    run([&](auto& loop) {
        start_inputs();
        auto french = reactive::create_signal(false);
        // Each label reads the french signal inside its computed source, so setting the signal
        // changes the texts without touching the option list.
        auto label = [french](const char* en, const char* fr) {
            return computed([=] { return std::string(french.get() ? fr : en); });
        };
        auto [cell, binding] = recorded_binding(Key("red"));
        Picker<std::string> picker(cell, OptionSource<std::string>(std::vector<PickerOption<std::string>>{
                                             {"blue", label("Blue", "Bleu")}, {"red", label("Red", "Rouge")}}));
        // A style other than the menu, so that the selection patch below carries no layout request
        // while the options patch still does.
        picker.style = static_cast<std::uint8_t>(PickerStyle::Segmented);
        const NodeId node = build(std::make_unique<Picker<std::string>>(std::move(picker)));
        EXPECT_EQ(created<core::PickerProps>(node)->labels, (Texts{"Blue", "Red"}));
        french.set(true);
        loop.run_pending();
        // The index of "red" is 1 before and after, yet it is sent again, because replacing the
        // options may disturb what the control shows.
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), (Texts{"O2+", "S1"}));
        EXPECT_EQ(std::get<core::picker_patch::Options>(sent<core::PickerPatch>(node)[0]).labels,
                  (Texts{"Bleu", "Rouge"}));
    });
}

TEST_F(InputsTest, ChoicesOutsideTheOptionsAreIgnoredAndTheCurrentOneIsWrittenAgain) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(Key("a"));
        const NodeId node = build(std::make_unique<Picker<std::string>>(
            cell, OptionSource<std::string>(text_options({"a", "b"}))));
        // With two options the valid indexes are 0 and 1, so these fall below the range, just past
        // its end and far past it.
        for (std::int64_t index : {-1, 2, 99}) fake->emit(node, core::ev::Selected{index});
        fake->emit(node, core::ev::Toggled{true});
        loop.run_pending();
        EXPECT_TRUE(binding->sets.empty());
        // Index 0 is "a", the key already bound. The picker does not compare before writing, so
        // the binding sees every valid choice.
        fake->emit(node, core::ev::Selected{0});
        loop.run_pending();
        EXPECT_EQ(binding->sets, std::vector<Key>{Key("a")});
    });
}

TEST_F(InputsTest, OnlyTheMenuRelayoutsForASelection) {
    run([&](auto& loop) {
        start_inputs();
        // Style 7 goes into the creation props unchanged and behaves like the other styles that
        // are not 0.
        for (std::uint8_t style : {0, 1, 2, 7}) {
            SCOPED_TRACE(style);
            forget_sent();
            auto [cell, binding] = recorded_binding(Key("a"));
            Picker<std::string> picker(cell, OptionSource<std::string>(text_options({"a", "b"})));
            picker.style = style;
            const NodeId node = build(std::make_unique<Picker<std::string>>(std::move(picker)));
            EXPECT_EQ(created<core::PickerProps>(node)->style, style);
            binding->signal.set(Key("b"));
            loop.run_pending();
            EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), Texts{style == 0 ? "S1+" : "S1"});
        }
    });
}

TEST_F(InputsTest, ThePickersEnabledStateFollowsItsSourceNotItsOptions) {
    run([&](auto& loop) {
        start_inputs();
        auto list = reactive::create_signal(std::vector<PickerOption<std::string>>{});
        auto open = reactive::create_signal(true);
        auto [cell, binding] = recorded_binding(Key());
        // The first pass leaves the picker without an enabled source, the second gives it one;
        // both start from an empty list.
        for (bool computed_source : {false, true}) {
            SCOPED_TRACE(computed_source);
            forget_sent();
            // Resets the sources shared by both passes and lets that settle before the next picker
            // is built. The earlier picker still follows the list, but its patches go to its own
            // node.
            list.set({});
            open.set(true);
            loop.run_pending();
            Picker<std::string> picker(cell, computed([list] { return list.get(); }));
            if (computed_source) picker = std::move(picker).enabled_by([open] { return open.get(); });
            const NodeId node = build(std::make_unique<Picker<std::string>>(std::move(picker)));
            const auto props = created<core::PickerProps>(node);
            // An empty list builds the picker disabled, even in the second pass where the source
            // says true.
            EXPECT_FALSE(props->enabled);
            EXPECT_EQ(props->selected, 0u);
            // With no options even index 0 is out of range, so there is no key to write.
            fake->emit(node, core::ev::Selected{0});
            list.set(text_options({"a"}));
            loop.run_pending();
            EXPECT_TRUE(binding->sets.empty()) << "nothing to choose";
            EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), Texts{"O1+"}) << "still disabled";
            // Turning the source off sends nothing, as the control is disabled already. Turning it
            // on again is the first real change and gives E1; without a source neither step has
            // any effect.
            open.set(false);
            loop.run_pending();
            open.set(true);
            loop.run_pending();
            const Texts after = computed_source ? Texts{"O1+", "E1"} : Texts{"O1+"};
            EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), after);
        }
        forget_sent();
        // With an option present at the build the picker starts enabled from its source, so both
        // changes are sent, neither with a layout request.
        Picker<std::string> picker(cell, OptionSource<std::string>(text_options({"a"})));
        picker = std::move(picker).enabled_by([open] { return open.get(); });
        const NodeId node = build(std::make_unique<Picker<std::string>>(std::move(picker)));
        open.set(false);
        loop.run_pending();
        open.set(true);
        loop.run_pending();
        EXPECT_EQ(described(sent<core::PickerPatch>(node), relayouts_of(node)), (Texts{"E0", "E1"}));
    });
}

}  // namespace
}  // namespace yat::pieces
