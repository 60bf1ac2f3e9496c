// Rows, sections and group pages: each kind's nodes, ids and spacings, the
// stepper's bounds and label, hidden sections, the native row hook, and the
// group page that follows its dynamic sections.
#include "yat/piece_settings/settings_pages.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "pages_fixture.hpp"
#include "yat/core/present/present.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/piece_settings/about_page.hpp"
#include "yat/piece_settings/confirmation.hpp"
#include "yat/piece_settings/element_ids.hpp"
#include "yat/piece_settings/settings_window.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {
namespace {

using testing::PagesTest;

// Used for stepper bounds and for the stepper label, where comparisons with NaN are false and a
// cast to an integer has no defined result.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Goes through the declared names, so the tests use the same ids as the settings code does.
core::ElementId id_of(std::string_view name) { return core::static_element_id(declared_element_id(name)); }

// Sets label and kind only; detail, icon, id and visibility keep their defaults unless the test
// assigns them.
SettingsRow row_of(std::string label, SettingsRowKind kind) {
    SettingsRow row;
    row.label = TextSource(std::move(label));
    row.kind = std::move(kind);
    return row;
}

// Builds a compact state without linked providers. group() is called on the moved builder and its
// result is assigned back, so the builder stays usable for the next turn of the loop.
State state_with(std::vector<SettingsGroup> groups = {}) {
    SettingsBuilder builder;
    builder.skip_linked_providers = true;
    builder.compact = true;
    for (auto& group : groups) builder = std::move(builder).group(std::move(group));
    return std::move(builder).build();
}

// Wraps a build function in the shared, const form that a navigation row holds.
PageBuilder page_of(std::function<core::BoxedPiece()> build) {
    return std::make_shared<const std::function<core::BoxedPiece()>>(std::move(build));
}

// Renders one row of each listed kind and checks which node carries the row's id and which texts
// appear. The id matters because tests and automation reach a control through it.
YAT_LOOP_TEST(PagesTest, EachKindBuildsItsControlWithTheRowsId) {
    self.start();
    install_settings_window();
    const auto state = state_with();
    struct Case {
        const char* name;
        SettingsRowKind kind;
        std::string control;  // the kind of the node that carries the row's id
        std::vector<std::string> texts;
    };
    auto value = reactive::create_signal(0.5);
    // The texts differ by kind. An action shows its title on the button, so only the detail is a
    // text. A link yields its detail before its title. A navigation row adds a chevron and carries
    // its id on the whole row, so a tap anywhere on it counts. A value row adds the value itself.
    // A note shows its label alone and drops the detail.
    const std::vector<Case> cases = {
        {"toggle", kind::Toggle{reactive::create_signal(true)}, "yat.toggle", {"Title", "Detail"}},
        {"picker", kind::Picker{{TextSource("A"), TextSource("B")}, reactive::create_signal(std::uint64_t{1}), true},
         "yat.picker", {"Title", "Detail"}},
        {"slider", kind::Slider{value, 0, 1, 0.25, nullptr}, "yat.slider", {"Title", "Detail"}},
        {"text field", kind::TextField{reactive::create_signal(std::string("x")), TextSource("hint"), true},
         "yat.text_field", {"Title", "Detail"}},
        {"action", kind::Action{nullptr, std::nullopt, std::nullopt, std::nullopt}, "yat.button", {"Detail"}},
        {"link", kind::Link{"https://example.org", std::nullopt}, "yat.label", {"Detail", "Title"}},
        // The whole row: its frame filling the width.
        {"navigation", kind::Navigation{page_of([] { return pieces::empty_piece(); })}, "yat.layout",
         {"Title", "Detail", "\u203A"}},
        {"value", kind::Value{TextSource("42"), false}, "yat.label", {"Title", "Detail", "42"}},
        {"note", kind::Note{}, "yat.label", {"Title"}},
    };
    for (const auto& c : cases) {
        SettingsRow row = row_of("Title", c.kind);
        row.detail = TextSource("Detail");
        row.element_id = id_of("theme_picker");
        const NodeId root = self.build(render_settings_row(state, row));
        const NodeId control = self.get("theme_picker");
        EXPECT_EQ(self.tree->kind(control), c.control) << c.name;
        EXPECT_EQ(self.texts(root), c.texts) << c.name;
        // The same id is used in each case, so the finished row has to leave the tree before the
        // next one is built; otherwise the lookup could find the old control.
        self.tree->remove_node(root);
    }
}

YAT_LOOP_TEST(PagesTest, RowLayoutsKeepTheirSpacings) {
    self.start();
    const auto state = state_with();
    SettingsRow toggle = row_of("Title", kind::Toggle{reactive::create_signal(false)});
    toggle.detail = TextSource("Detail");
    const NodeId row = self.build(render_settings_row(state, toggle));
    // row_layout (12) holds the title column (2) and the toggle.
    const auto stacks = self.of_kind(row, "yat.container");
    // Containers without a spacing are skipped, and the order is outer before inner.
    std::vector<double> spacings;
    for (NodeId node : stacks)
        if (auto spacing = self.spacing(node)) spacings.push_back(*spacing);
    EXPECT_EQ(spacings, (std::vector<double>{12, 2}));
    // The second label is the detail, since the title comes first in the column.
    const auto detail = self.props<core::LabelProps>(self.of_kind(row, "yat.label")[1]);
    EXPECT_TRUE(detail->secondary);
    EXPECT_EQ(detail->font.text_style, 8);

    SettingsRow with_icon = row_of("Mail", kind::Link{"https://example.org/mail", std::nullopt});
    with_icon.icon = core::image_source::Text{"mail.png"};
    with_icon.element_id = id_of("about_privacy");
    // With an icon, a link row shows its title and a separate arrow, unlike the iconless link in
    // the test above, which shows no arrow.
    const NodeId icon_row = self.build(render_settings_row(state, with_icon));
    EXPECT_EQ(self.texts(icon_row), (std::vector<std::string>{"Mail", "\u2197"}));
    const auto image = self.of_kind(icon_row, "yat.image");
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(std::get<core::image_source::Text>(self.props<core::ImageProps>(image[0])->source).text, "mail.png");
    // The id sits on the node that takes the tap, and the tap opens exactly the row's address.
    self.fake->emit(self.get("about_privacy"), core::ev::Tap{});
    loop.run_pending();
    EXPECT_EQ(self.fake->opened_urls, (std::vector<std::string>{"https://example.org/mail"}));

    // Bytes reach the image as they are, shared rather than copied.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P'});
    with_icon.icon = core::image_source::SharedBytes{bytes};
    const NodeId bytes_row = self.build(render_settings_row(state, with_icon));
    const auto shared = self.of_kind(bytes_row, "yat.image");
    ASSERT_EQ(shared.size(), 1u);
    // Compares the shared pointers, not the bytes, so a copy with equal content would fail here.
    EXPECT_EQ(std::get<core::image_source::SharedBytes>(self.props<core::ImageProps>(shared[0])->source).bytes, bytes);
}

// Builds the same slider twice, first without and then with a format function. The value label
// exists only in the second, and it follows the signal.
YAT_LOOP_TEST(PagesTest, SliderValueLabelOnlyWithAFormat) {
    self.start();
    const auto state = state_with();
    auto value = reactive::create_signal(0.5);
    SettingsRow plain = row_of("Volume", kind::Slider{value, 0, 1, std::nullopt, nullptr});
    // A keyed id has the form "pref:volume". When it becomes the key of the value label its colon
    // is escaped to %3A, so the label's id still has one plain colon between name and key.
    plain.element_id = core::keyed_element_id(declared_element_id("pref"), "volume");
    const NodeId without = self.build(render_settings_row(state, plain));
    EXPECT_FALSE(self.find("pref_value:pref%3Avolume"));
    EXPECT_EQ(self.texts(without), std::vector<std::string>{"Volume"});

    SettingsRow formatted = plain;
    // The cast truncates, so 0.5 becomes 50 and the label reads "50%".
    std::get<kind::Slider>(formatted.kind).format = std::make_shared<const std::function<std::string(double)>>(
        [](double v) { return std::to_string(static_cast<int>(v * 100)) + "%"; });
    self.build(render_settings_row(state, formatted));
    const NodeId label = self.get("pref_value:pref%3Avolume");
    EXPECT_EQ(self.props<core::LabelProps>(label)->text, "50%");
    value.set(0.75);
    loop.run_pending();
    // The change has to arrive as a patch of the existing label. The check comes first because
    // back() on an empty vector is undefined.
    ASSERT_FALSE(self.label_patches.empty());
    EXPECT_EQ(std::get<core::label_patch::Text>(self.label_patches.back().second).text, "75%");
}

// Presses both buttons from the same starting value and checks the enabled flags as well as the
// result. The flags and the press handling are tested separately because a press can be emitted to
// a disabled button.
YAT_LOOP_TEST(PagesTest, StepperButtonsStayWithinTheBounds) {
    self.start();
    const auto state = state_with();
    struct Case {
        const char* name;
        double value, step, min, max;
        bool minus_enabled, plus_enabled;
        double after_minus, after_plus;
    };
    // A step that would pass a bound stops at it: 0.5 - 1 gives 0, not -0.5, and 4.5 + 1 gives 5,
    // not 5.5. A button is disabled only when the value is already at its bound, or when that
    // bound is NaN. A NaN on one side leaves the other button working, so 1 still steps down to 0
    // under a NaN maximum.
    const Case cases[] = {
        {"at the maximum", 5, 1, 0, 5, true, false, 4, 5},
        {"half a step above the minimum", 0.5, 1, 0, 5, true, true, 0, 1.5},
        {"half a step below the maximum", 4.5, 1, 0, 5, true, true, 3.5, 5},
        // A disabled button ignores the press.
        {"a NaN maximum keeps plus disabled", 1, 1, 0, nan, true, false, 0, 1},
        {"a NaN minimum keeps minus disabled", 1, 1, nan, 5, false, true, 1, 2},
    };
    for (const auto& c : cases) {
        auto value = reactive::create_signal(c.value);
        SettingsRow row = row_of("Count", kind::Stepper{value, c.step, c.min, c.max});
        row.element_id = id_of("theme_picker");
        const NodeId root = self.build(render_settings_row(state, row));
        const NodeId minus = self.get("pref_decrement:theme_picker");
        const NodeId plus = self.get("pref_increment:theme_picker");
        // The title is the typographic minus sign, not the ASCII hyphen.
        EXPECT_EQ(self.props<core::ButtonProps>(minus)->title, "\u2212") << c.name;
        EXPECT_EQ(self.props<core::ButtonProps>(minus)->enabled, c.minus_enabled) << c.name;
        EXPECT_EQ(self.props<core::ButtonProps>(plus)->enabled, c.plus_enabled) << c.name;
        // Both buttons sit in a container of their own, whose spacing is separate from the 12 of
        // the row.
        EXPECT_EQ(self.spacing(*self.tree->parent(minus)), 8.0) << c.name;
        self.fake->emit(minus, core::ev::Pressed{});
        loop.run_pending();
        EXPECT_EQ(value.get_untracked(), c.after_minus) << c.name;
        // Needed because the minus press has moved the value. In the first case it left 4, and
        // without this reset plus would step to 5 and match the expected result even if it ignored
        // its maximum.
        value.set(c.value);
        self.fake->emit(plus, core::ev::Pressed{});
        loop.run_pending();
        EXPECT_EQ(value.get_untracked(), c.after_plus) << c.name;
        self.tree->remove_node(root);
    }
}

// Casting NaN or a value beyond the integer's range is undefined in C++, so the function has to
// deal with both before it converts. Otherwise it cuts towards zero: -2.9 gives "-2", not "-3".
// Values beyond the range stop at the limits of a signed 64-bit integer.
TEST(StepperLabel, TheIntegerPartSaturatedAndNaNAsZero) {
    const std::pair<double, std::string> cases[] = {
        {2.9, "2"}, {-2.9, "-2"}, {0.0, "0"}, {nan, "0"}, {1e300, "9223372036854775807"},
        {-1e300, "-9223372036854775808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(stepper_label_text(value), text) << value;
}

// The button ids are built from the row's complete id, name and key together. Using the key alone
// could make rows with different names but equal keys share button ids.
YAT_LOOP_TEST(PagesTest, StepperKeysAreTheRowsWholeIdEscaped) {
    self.start();
    const auto state = state_with();
    auto value = reactive::create_signal(2.9);
    SettingsRow row = row_of("Count", kind::Stepper{value, 1, -10, 10});
    row.element_id = core::keyed_element_id(declared_element_id("pref"), "sync.interval");
    self.build(render_settings_row(state, row));
    // Only the colon is escaped; the dot in "sync.interval" stays as it is.
    EXPECT_TRUE(self.find("pref_decrement:pref%3Async.interval"));
    EXPECT_TRUE(self.find("pref_increment:pref%3Async.interval"));
    const NodeId label = self.get("pref:sync.interval");
    EXPECT_EQ(self.props<core::LabelProps>(label)->text, "2") << "the value label keeps the row's own id";
    // The label shows -2, while the signal keeps the fraction.
    value.set(-2.9);
    loop.run_pending();
    EXPECT_EQ(std::get<core::label_patch::Text>(self.label_patches.back().second).text, "-2");
}

// The row's label is computed from a signal that changes after rendering. The page opened by the
// tap must take the label as it reads at that moment, not the one seen when the row was built.
YAT_LOOP_TEST(PagesTest, ANavigationRowOpensUnderItsLabelAtTapTime) {
    self.start();
    install_settings_window();
    const auto state = state_with();
    auto title = reactive::create_signal(std::string("Before"));
    SettingsRow row = row_of("", kind::Navigation{page_of([] { return pieces::empty_piece(); })});
    row.label = pieces::computed([title] { return title.get(); });
    row.element_id = id_of("theme_picker");
    self.build(render_settings_row(state, row));
    title.set("After");
    loop.run_pending();
    self.fake->emit(self.get("theme_picker"), core::ev::Tap{});
    loop.run_pending();
    // The stack entry is the title behind "page:", and the page's builder is registered under the
    // bare title, so the entry alone is enough to find it.
    EXPECT_EQ(state->page_stack.get_untracked(), (PageStack{"page:After"}));
    EXPECT_TRUE(find_settings_page("After"));
}

YAT_LOOP_TEST(PagesTest, ActionRowsRunAtOnceOrAfterConfirming) {
    self.start();
    const auto state = state_with();
    int runs = 0;
    auto action = std::make_shared<const std::function<void()>>([&runs] { ++runs; });
    // The answer also decides whether there is a dialog: a case without one gets no confirmation
    // message, and its action must run straight from the press.
    struct Case {
        const char* name;
        std::optional<std::string> confirm_button;
        std::optional<core::PresentAnswer> answer;  // none: no dialog; the task is dropped when "drop"
        std::string confirm_label;
        int runs;
    };
    // Button 1 is the confirming one and button 0 is Cancel, counted from the left. Dismissing the
    // dialog counts as a refusal. Without a label of its own, the confirming button reads "OK".
    const Case cases[] = {
        {"no confirmation", std::nullopt, std::nullopt, "", 1},
        {"confirmed", std::nullopt, core::PresentAnswer::Button{1}, "OK", 1},
        {"cancelled", std::nullopt, core::PresentAnswer::Button{0}, "OK", 0},
        {"dismissed, own label", std::string("Erase"), core::PresentAnswer::Cancelled{}, "Erase", 0},
    };
    for (const auto& c : cases) {
        // The action is shared by all cases and counts into this one variable, so it starts from
        // zero each time.
        runs = 0;
        kind::Action kind{action, std::nullopt, std::nullopt, std::nullopt};
        if (c.answer) kind.confirm_message = TextSource("Everything goes");
        if (c.confirm_button) kind.confirm_button = TextSource(*c.confirm_button);
        SettingsRow row = row_of("Erase all", kind);
        row.element_id = id_of("theme_picker");
        const NodeId root = self.build(render_settings_row(state, row));
        self.fake->emit(self.get("theme_picker"), core::ev::Pressed{});
        loop.run_pending();
        if (c.answer) {
            const auto pending = core::oldest_pending_dialog();
            ASSERT_TRUE(pending) << c.name;
            const auto& dialog = std::get<core::PresentSpec::Dialog>(pending->request.request);
            // The dialog takes its title from the row's label and its message from the
            // confirmation text.
            EXPECT_EQ(dialog.title, "Erase all") << c.name;
            EXPECT_EQ(dialog.message, "Everything goes") << c.name;
            EXPECT_EQ(dialog.buttons, (std::vector<core::PresentSpec::Button>{{"Cancel", 1}, {c.confirm_label, 2}}))
                << c.name;
            EXPECT_EQ(runs, 0) << c.name << ": nothing before the answer";
            // Only the answer lets the waiting task go on, and the action runs once the loop has
            // processed it.
            core::deliver_presentation_answer(pending->id, *c.answer);
            loop.run_pending();
        }
        EXPECT_EQ(runs, c.runs) << c.name;
        self.tree->remove_node(root);
    }
}

// Cancels the task between the question and the answer. A confirmation that arrives afterwards
// must not run the action any more.
YAT_LOOP_TEST(PagesTest, ADroppedConfirmationRunsNothing) {
    self.start();
    int runs = 0;
    auto action = std::make_shared<const std::function<void()>>([&runs] { ++runs; });
    // Spawned directly instead of through a row, because cancelling needs the task's number.
    const std::uint64_t task = core::spawn_local(confirm_then_run("T", "M", std::nullopt, action));
    // Lets the task get as far as its dialog; cancelled earlier, it would never have asked and the
    // test would prove nothing.
    loop.run_pending();
    const auto pending = core::oldest_pending_dialog();
    ASSERT_TRUE(pending);
    core::cancel_main_task(task);
    // This is the confirming button, so the count of zero can come only from the cancelled task.
    core::deliver_presentation_answer(pending->id, core::PresentAnswer::Button{1});
    loop.run_pending();
    EXPECT_EQ(runs, 0);
}

YAT_LOOP_TEST(PagesTest, ABusyActionShowsProgressAndADisabledButton) {
    self.start();
    const auto state = state_with();
    auto busy = reactive::create_signal(true);
    int runs = 0;
    kind::Action kind{std::make_shared<const std::function<void()>>([&runs] { ++runs; }),
                      pieces::computed([busy] { return busy.get(); }), std::nullopt, std::nullopt};
    SettingsRow row = row_of("Sync now", kind);
    row.element_id = id_of("theme_picker");
    const NodeId root = self.build(render_settings_row(state, row));
    EXPECT_EQ(self.of_kind(root, "yat.progress").size(), 1u);
    EXPECT_FALSE(self.props<core::ButtonProps>(self.get("theme_picker"))->enabled);
    // The progress node must leave the existing row when the signal changes; the row is not
    // rendered again by the test.
    busy.set(false);
    loop.run_pending();
    EXPECT_TRUE(self.of_kind(root, "yat.progress").empty()) << "shown only while busy";
}

// A section whose rows are all hidden yields no piece at all, so its header and footer do not
// stand there alone. As soon as one row is visible, the section appears with both, and the hidden
// row is still left out.
YAT_LOOP_TEST(PagesTest, HiddenRowsAndSections) {
    self.start();
    const auto state = state_with();
    auto hidden = std::make_shared<const std::function<bool()>>([] { return false; });
    SettingsSection section;
    section.header = TextSource("Header");
    section.footer = TextSource("Footer");
    SettingsRow a = SettingsRow::note(TextSource("a"));
    a.visible = hidden;
    section.rows.push_back(a);
    EXPECT_FALSE(section_piece(state, section)) << "no card, no header, no footer";
    section.rows.push_back(SettingsRow::note(TextSource("b")));
    const NodeId card = self.build(*section_piece(state, section));
    EXPECT_EQ(self.texts(card), (std::vector<std::string>{"Header", "b", "Footer"}));
}

// The hook may take over a row by returning a piece or decline it by returning null. A declined
// row falls back to the portable layout, and a row with an icon is not offered in the first place.
YAT_LOOP_TEST(PagesTest, IconlessRowsAreOfferedToTheNativeRenderer) {
    self.start();
    const auto state = state_with();
    std::vector<std::string> offered;
    install_native_row_renderer([&](const State&, const SettingsRow& row) -> core::BoxedPiece {
        // Noted before the decision, so the list shows offered rows whether or not the hook took
        // them.
        offered.push_back(pieces::read_untracked(row.label));
        if (std::holds_alternative<kind::Note>(row.kind)) return nullptr;
        return pieces::empty_piece();
    });
    SettingsRow with_icon = SettingsRow::note(TextSource("icon"));
    with_icon.icon = core::image_source::Text{"x.png"};
    const NodeId note = self.build(render_settings_row(state, SettingsRow::note(TextSource("note"))));
    const NodeId toggle = self.build(render_settings_row(state, row_of("toggle", kind::Toggle{reactive::create_signal(false)})));
    self.build(render_settings_row(state, with_icon));
    EXPECT_EQ(offered, (std::vector<std::string>{"note", "toggle"}));
    EXPECT_EQ(self.texts(note), std::vector<std::string>{"note"}) << "declined: the portable layout";
    EXPECT_TRUE(self.texts(toggle).empty()) << "the renderer's piece";
    // The hook outlives the test body but refers to a local vector, so it has to be removed before
    // that vector goes away.
    install_native_row_renderer(nullptr);
}

// The group's dynamic part depends on a signal. When it changes, the page is built again from a
// new materialisation, and the static section must appear once, not once per rebuild.
YAT_LOOP_TEST(PagesTest, ADynamicGroupPageRebuildsFromAFreshMaterialisation) {
    self.start();
    auto count = reactive::create_signal(1);
    SettingsGroup group;
    group.id = "sync";
    group.title = TextSource("Sync");
    group = std::move(group).row(SettingsRow::note(TextSource("static")));
    // Reads the signal with get(), which tracks it; an untracked read would leave the page as it
    // was after count changes.
    group.dynamic_sections = std::make_shared<const std::function<std::vector<SettingsSection>()>>([count] {
        std::vector<SettingsSection> sections;
        for (int i = 0; i < count.get(); ++i)
            sections.push_back(SettingsSection{}.row(SettingsRow::note(TextSource("dynamic " + std::to_string(i)))));
        return sections;
    });
    const auto state = state_with({group});
    const NodeId page = self.build(settings_group_page(state, state->groups[0], true));
    EXPECT_EQ(self.texts(page), (std::vector<std::string>{"static", "dynamic 0"}));
    // Kept from before the change, so that the last check can tell a rebuilt page from one that
    // was patched in place.
    const NodeId column = self.get("prefs_group:sync");
    EXPECT_EQ(self.spacing(column), 16.0);
    count.set(2);
    loop.run_pending();
    EXPECT_EQ(self.texts(page), (std::vector<std::string>{"static", "dynamic 0", "dynamic 1"}));
    EXPECT_FALSE(self.tree->kind(column)) << "the old page is gone";
}

// Each call returns a new materialised group together with a number that rises by one. The number
// lets a caller tell one result from the next even when their sections look alike.
TEST(GroupPageSource, EachCallCountsAndMaterialisesAfresh) {
    int dynamic_calls = 0;
    SettingsGroup group;
    group.dynamic_sections = std::make_shared<const std::function<std::vector<SettingsSection>()>>([&] {
        ++dynamic_calls;
        // The n-th call returns n sections, so the size of a result shows which call produced it.
        return std::vector<SettingsSection>(static_cast<std::size_t>(dynamic_calls));
    });
    const auto source = group_page_source(group);
    const auto [first, one] = (*source)();
    const auto [second, two] = (*source)();
    EXPECT_EQ(one, 1u);
    EXPECT_EQ(two, 2u);
    // Checked after the second call: the first result still has its one section, so the two do not
    // share their content.
    EXPECT_EQ(first->sections.size(), 1u);
    EXPECT_EQ(second->sections.size(), 2u);
    EXPECT_FALSE(second->dynamic_sections);
}

}  // namespace
}  // namespace yat::piece_settings

namespace yat::piece_settings {
namespace {

TEST(ListSteps, VisibleGroupsSymbolsAndNumberedOptions) {
    int asked = 0;
    // Counts a question and then gives the fixed answer, so the test can see which predicates were
    // asked.
    const auto counted = [&asked](bool answer) {
        return std::make_shared<const std::function<bool()>>([&asked, answer] { return ++asked, answer; });
    };
    std::vector<SettingsGroup> groups(4);
    groups[0].id = "plain";
    groups[0].symbol = spec::SymbolIcon{11};
    groups[1].id = "hidden";
    groups[1].available = counted(false);
    groups[2].id = "own";
    groups[2].own_card = true;
    groups[2].available = counted(true);
    groups[2].symbol = std::string("named");
    groups[3].id = "shown";
    groups[3].available = counted(true);
    groups[3].symbol = spec::SymbolIcon{53};  // a number without a path

    const auto ids = [](const std::vector<const SettingsGroup*>& shown) {
        std::vector<std::string> out;
        for (const auto* group : shown) out.push_back(group->id);
        return out;
    };
    // The first group has no predicate and counts as available, which is why four groups lead to
    // only three questions.
    EXPECT_EQ(ids(visible_groups(groups)), (std::vector<std::string>{"plain", "own", "shown"}));
    EXPECT_EQ(asked, 3) << "each predicate once";
    asked = 0;
    // The flag leaves out groups that have a card of their own. That is decided before their
    // predicate, so only "hidden" and "shown" are asked.
    EXPECT_EQ(ids(visible_groups(groups, true)), (std::vector<std::string>{"plain", "shown"}));
    EXPECT_EQ(asked, 2) << "an own-card group is skipped unasked";

    // Takes all four groups, including the hidden one, to check that the paths line up with the
    // groups by index. A group without a usable path keeps an empty entry instead of being
    // skipped.
    std::vector<const SettingsGroup*> all;
    for (const auto& group : groups) all.push_back(&group);
    const auto paths = sidebar_symbol_paths(all);
    ASSERT_EQ(paths.size(), 4u) << "one entry per group";
    EXPECT_EQ(paths[0], *spec::SymbolIcon::path(11));
    EXPECT_EQ(paths[1], "");
    EXPECT_EQ(paths[2], "") << "a named symbol";
    EXPECT_EQ(paths[3], "") << "an icon without a path";
    // Four entries are joined by three separators, and the empty ones are kept, so the position of
    // each group can be recovered from the string.
    EXPECT_EQ(joined_sidebar_symbols(all), std::string(*spec::SymbolIcon::path(11)) + "\x1F\x1F\x1F");

    // The key is the position in the list, not something derived from the label, so the two
    // options named "Same" remain separate choices.
    const auto options = numbered_options({TextSource("Same"), TextSource("Same"), TextSource("Other")});
    ASSERT_EQ(options.size(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(options[i].key, i) << "equal labels keep distinct indices";
    EXPECT_EQ(pieces::read_untracked(options[2].label), "Other");
}

// Keys count up from the given start, so three links from 5 get 5, 6 and 7. Links added in several
// batches can therefore keep distinct ids if each batch starts where the last one ended.
YAT_LOOP_TEST(PagesTest, AboutLinksAreKeyedFromTheirStart) {
    self.start();
    std::vector<SettingsLink> links = {{TextSource("A"), "a"}, {TextSource("B"), "b"}, {TextSource("C"), "c"}};
    std::vector<core::BoxedPiece> pieces;
    about_link_pieces(links, 5, pieces);
    ASSERT_EQ(pieces.size(), 3u);
    for (auto& piece : pieces) self.build(std::move(piece));
    for (const char* id : {"about_link:5", "about_link:6", "about_link:7"}) EXPECT_TRUE(self.find(id)) << id;
}

}  // namespace
}  // namespace yat::piece_settings
