// The control rows driven by native events: each writes its signal and never
// pushes the user's own value back, a choice past the options sends nothing, a
// closed page's controls fall silent, and the theme picker and the appearance
// preference follow each other over a real preference file.
#include <gtest/gtest.h>

#include "pages_fixture.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/piece_settings/general_group.hpp"
#include "yat/piece_settings/settings_pages.hpp"
#include "yat/preferences/file_store.hpp"
#include "yat/preferences/typed_preference.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/temp_dir.hpp"

namespace yat::piece_settings {
namespace {

using yat::testing::EnvGuard;
using yat::testing::TempDir;

// Runs the rows against a preference store in a temporary directory. Member order matters: `dir`
// is made before the guard that uses its path, and is destroyed after it. Tests build a control
// with row(), emit native events at it, drain the loop, and then compare the signal, the number of
// writes and the patches sent back.
class RowBindingsTest : public testing::PagesTest {
public:
    TempDir dir{"settings-rows"};
    EnvGuard prefs_dir{"YAT_PREFS_DIR", dir.str()};
    EnvGuard app_id{"YAT_APP_ID", "test.app"};
    EnvGuard theme{"YAT_THEME", std::nullopt};
    std::vector<std::uint8_t> appearances_set;  // the backend's codes: 0 system, 1 light, 2 dark

    void start_rows() {
        // The base start comes first: it makes the tree and the fake that the next line hooks.
        start();
        fake->answers.set_appearance = [this](std::uint8_t mode) { appearances_set.push_back(mode); };
        SettingsBuilder builder;
        builder.skip_linked_providers = true;
        state = std::move(builder).build();
    }
    // Reads the store by key and not the preference's signal, so a test sees what was really
    // written.
    std::optional<std::string> stored(std::string_view key) const { return preferences::FileStore{}.get(key); }

    // Builds `kind` as a row whose control carries the id "theme_picker", in
    // place of the row built before.
    NodeId row(SettingsRowKind kind) {
        // Rows built here share one element id. Without the removal two nodes would carry it and
        // get() could return the old control.
        if (last_row) tree->remove_node(*last_row);
        SettingsRow row;
        row.label = TextSource(std::string("Title"));
        row.kind = std::move(kind);
        row.element_id = core::static_element_id(declared_element_id("theme_picker"));
        // Keeps the whole row for the next removal, while the caller gets the control inside it.
        last_row = build(render_settings_row(state, row));
        return get("theme_picker");
    }
    std::optional<NodeId> last_row;
    // How often `signal` was written (each write notifies, changed or not).
    template <class T>
    std::shared_ptr<int> writes_of(reactive::Signal<T> signal) {
        // Shared between the effect and the caller. The change effect does not count the initial
        // value, so the count starts at 0; read it after the loop has drained.
        auto count = std::make_shared<int>(0);
        reactive::create_change_effect([signal] { return signal.get(); }, [count](const T&) { ++*count; });
        return count;
    }

    State state;
};

// `Patch` is a variant and `Part` one of its alternatives. Calls inside the gtest macros need
// extra parentheses, or the comma between the template arguments would split the macro's
// arguments.
template <class Patch, class Part>
std::size_t count_of(const std::vector<Patch>& patches) {
    std::size_t n = 0;
    for (const auto& patch : patches) n += std::holds_alternative<Part>(patch) ? 1 : 0;
    return n;
}

// Takes the four controls in turn through both directions: a native event must write the signal
// without an echo, and a write from code must reach the control.
YAT_LOOP_TEST(RowBindingsTest, ToggleSliderTextAndStepperRowsWriteTheirSignalsWithoutEcho) {
    self.start_rows();
    loop.run_pending();

    auto on = reactive::create_signal(false);
    const auto on_writes = self.writes_of(on);
    const NodeId toggle = self.row(kind::Toggle{on});
    self.fake->emit(toggle, core::ev::Toggled{true});
    loop.run_pending();
    self.fake->emit(toggle, core::ev::Toggled{true});  // the state it has: nothing written
    loop.run_pending();
    EXPECT_TRUE(on.get_untracked());
    EXPECT_EQ(*on_writes, 1);
    EXPECT_EQ((count_of<core::TogglePatch, core::toggle_patch::On>(self.sent<core::TogglePatch>(toggle))), 0u)
        << "the toggle shows the state already";
    // A change from code has to show on the control, so now exactly one On patch goes out,
    // carrying false.
    on.set(false);
    loop.run_pending();
    ASSERT_EQ((count_of<core::TogglePatch, core::toggle_patch::On>(self.sent<core::TogglePatch>(toggle))), 1u);
    EXPECT_FALSE(std::get<core::toggle_patch::On>(self.sent<core::TogglePatch>(toggle).back()).on);

    auto level = reactive::create_signal(0.0);
    const auto level_writes = self.writes_of(level);
    const NodeId slider = self.row(kind::Slider{level, 0, 10, 0.5, nullptr});
    // Snaps to the 0.5 step: 3.26 / 0.5 is 6.52, which rounds to 7 steps, so 3.5. The slider shows
    // 3.26, so the snapped value is sent back.
    self.fake->emit(slider, core::ev::ValueChanged{3.26});
    loop.run_pending();
    EXPECT_EQ(level.get_untracked(), 3.5);
    // Past the upper end of 10, so the signal gets 10.0 and that value goes back to the slider.
    self.fake->emit(slider, core::ev::ValueCommitted{10.4});
    loop.run_pending();
    EXPECT_EQ(level.get_untracked(), 10.0);
    self.fake->emit(slider, core::ev::ValueChanged{4});
    loop.run_pending();
    // One write for each of the three events. The 4 is on a step already, so it is written but not
    // sent back.
    EXPECT_EQ(*level_writes, 3);
    level.set(6.0);
    loop.run_pending();
    // The same value again notifies the signal's effects, yet 6.0 may appear only once among the
    // patches.
    level.set(6.0);
    loop.run_pending();
    // The slider shows where the user left it: only a snapped or clamped value
    // that differs goes back, and each write from code once.
    std::vector<double> values;
    for (const auto& patch : self.sent<core::SliderPatch>(slider))
        if (const auto* value = std::get_if<core::slider_patch::Value>(&patch)) values.push_back(value->value);
    EXPECT_EQ(values, (std::vector<double>{3.5, 10.0, 6.0}));

    auto name = reactive::create_signal(std::string("old"));
    const NodeId field = self.row(kind::TextField{name, std::nullopt, false});
    self.fake->emit(field, core::ev::TextChanged{"typed"});
    loop.run_pending();
    EXPECT_EQ(name.get_untracked(), "typed");
    // The row has no enabled source, so the one patch is the text itself, marked as coming from
    // the field.
    const auto texts = self.sent<core::TextFieldPatch>(field);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(std::get<core::text_field_patch::Text>(texts[0]).from_native) << "the field keeps what it shows";
    name.set("from code");
    loop.run_pending();
    self.fake->emit(field, core::ev::FocusChanged{false});  // the typed text was replaced: nothing comes back
    loop.run_pending();
    EXPECT_EQ(name.get_untracked(), "from code");
    // The typed text and the text from code make two. Losing the focus added neither a patch nor a
    // write of the stale "typed".
    ASSERT_EQ(self.sent<core::TextFieldPatch>(field).size(), 2u);
    EXPECT_FALSE(std::get<core::text_field_patch::Text>(self.sent<core::TextFieldPatch>(field)[1]).from_native);

    auto count = reactive::create_signal(2.0);
    self.row(kind::Stepper{count, 1, 0, 3});
    // One press takes 2 to 3. The stepper's element id sits on its value label, and the button is
    // found by a prefixed id.
    self.fake->emit(self.get("pref_increment:theme_picker"), core::ev::Pressed{});
    loop.run_pending();
    EXPECT_EQ(count.get_untracked(), 3.0);
    // The creation props still say "2"; the new text is found in the last label patch.
    EXPECT_EQ(self.props<core::LabelProps>(self.get("theme_picker"))->text, "2");
    ASSERT_FALSE(self.label_patches.empty());
    EXPECT_EQ(std::get<core::label_patch::Text>(self.label_patches.back().second).text, "3");
}

// Three rows live under one page scope while their signals are made outside it, so the signals can
// still be read after the scope is disposed.
YAT_LOOP_TEST(RowBindingsTest, AChoicePastTheOptionsSendsNothingAndAClosedPageIsInert) {
    self.start_rows();
    auto selection = reactive::create_signal(std::uint64_t{1});
    const auto selection_writes = self.writes_of(selection);
    const ScopeKey page = reactive::create_child_scope();
    auto on = reactive::create_signal(false);
    auto level = reactive::create_signal(1.0);
    NodeId picker, toggle, slider;
    reactive::with_owner(page, [&] {
        picker = self.row(kind::Picker{{TextSource("A"), TextSource("B")}, selection, true});
        SettingsRow switch_row;
        switch_row.label = TextSource(std::string("Switch"));
        switch_row.kind = kind::Toggle{on};
        // row() replaces its previous row, so the other two are built directly and need declared
        // ids of their own.
        switch_row.element_id = core::static_element_id(declared_element_id("language_picker"));
        self.build(render_settings_row(self.state, switch_row));
        toggle = self.get("language_picker");
        SettingsRow slider_row = switch_row;
        slider_row.kind = kind::Slider{level, 0, 10, 1.0, nullptr};
        slider_row.element_id = core::static_element_id(declared_element_id("about_privacy"));
        self.build(render_settings_row(self.state, slider_row));
        slider = self.get("about_privacy");
    });
    loop.run_pending();
    // Building may already have sent patches, so later counts are compared with this one.
    const auto before = self.sent<core::PickerPatch>(picker).size();

    // With two options the valid indexes are 0 and 1. 2 is the first one past the end, and -1
    // would turn into a huge index if it were simply cast to the unsigned selection.
    for (std::int64_t index : {2, 9, -1}) self.fake->emit(picker, core::ev::Selected{index});
    loop.run_pending();
    EXPECT_EQ(*selection_writes, 0);
    EXPECT_EQ(self.sent<core::PickerPatch>(picker).size(), before);
    self.fake->emit(picker, core::ev::Selected{0});
    loop.run_pending();
    EXPECT_EQ(selection.get_untracked(), 0u);
    EXPECT_EQ(*selection_writes, 1);
    EXPECT_EQ(self.sent<core::PickerPatch>(picker).size(), before) << "the picker shows the choice already";

    reactive::dispose_scope(page);
    // The nodes are still in the tree, only their scope is gone. All three values differ from the
    // current ones, so a handler that still wrote would be noticed.
    self.fake->emit(picker, core::ev::Selected{1});
    self.fake->emit(toggle, core::ev::Toggled{true});
    self.fake->emit(slider, core::ev::ValueChanged{7});
    loop.run_pending();
    EXPECT_EQ(selection.get_untracked(), 0u);
    EXPECT_FALSE(on.get_untracked());
    EXPECT_EQ(level.get_untracked(), 1.0);
}

YAT_LOOP_TEST(RowBindingsTest, TheThemePickerAndTheAppearancePreferenceFollowEachOther) {
    self.start_rows();
    const SettingsRow theme = theme_picker_row();
    const auto selection = std::get<kind::Picker>(theme.kind).selection;
    self.build(render_settings_row(self.state, theme));
    const NodeId picker = self.get("theme_picker");
    loop.run_pending();
    // Drops whatever the build applied, so the list holds only what the choice below causes.
    self.appearances_set.clear();

    // A binding effect of the same drain sees the preference as it was: the
    // picker row's own effects run after every pending priority-0 effect.
    std::vector<preferences::Appearance> seen_by_binding;
    // Runs once at creation and again for the choice, which gives the two entries checked below.
    reactive::create_binding_effect([selection] { return selection.get(); },
                                    [&](std::uint64_t) {
                                        seen_by_binding.push_back(preferences::APPEARANCE.signal().get_untracked());
                                    });
    // Picker indexes are not the backend's codes: index 1 is stored as "dark" and reaches the
    // backend as 2.
    self.fake->emit(picker, core::ev::Selected{1});
    loop.run_pending();
    EXPECT_EQ(self.stored("yat.appearance"), "dark");
    EXPECT_EQ(self.appearances_set, (std::vector<std::uint8_t>{2}));
    ASSERT_EQ(seen_by_binding.size(), 2u);
    // The selection was already 1 when this effect ran, but the preference still had its old
    // value, so the write to it came later in the same drain.
    EXPECT_EQ(seen_by_binding[1], preferences::Appearance::System);
    auto selected = [&] {
        std::vector<std::uint64_t> out;
        for (const auto& patch : self.sent<core::PickerPatch>(picker))
            if (const auto* s = std::get_if<core::picker_patch::Selected>(&patch)) out.push_back(s->index);
        return out;
    };
    EXPECT_TRUE(selected().empty()) << "the picker shows the choice already";
    self.fake->emit(picker, core::ev::Selected{1});
    loop.run_pending();
    EXPECT_TRUE(selected().empty()) << "re-choosing sends nothing";

    // The other direction: Light becomes index 0. The picker still shows 1, so this time one
    // Selected patch has to go out.
    preferences::APPEARANCE.set(preferences::Appearance::Light);
    loop.run_pending();
    EXPECT_EQ(selected(), std::vector<std::uint64_t>{0});
    EXPECT_EQ(selection.get_untracked(), 0u);
    EXPECT_EQ(self.stored("yat.appearance"), "light");
}

}  // namespace
}  // namespace yat::piece_settings
