// Toggle switch, slider, progress, activity indicator and option pickers:
// what they report, what their setters write, and failures kept inside.
#include <functional>

#include "controls_fixture.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace controls_tests {
namespace {

using ::xaml::hstring;
using Strings = std::vector<std::string>;

TEST(ControlsValues, ToggleReportsEveryChangeButNotItsCreation) {
    with_driver([](Driver& d) {
        void* toggle = yat_xaml_toggle_new(1, 4, &report_on);
        auto t = element_as<muxc::ToggleSwitch>(toggle);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t.IsOn());
        EXPECT_EQ(t.MinWidth(), 0);
        EXPECT_EQ(::xaml::unbox_value<hstring>(t.OnContent()), hstring());
        // 5 counts as on just like the 1 given at creation, so the state is unchanged and nothing
        // is raised.
        yat_xaml_toggle_set_on(toggle, 5);
        EXPECT_EQ(take_reports(), Strings{}) << "creation and the same state report nothing";
        yat_xaml_toggle_set_on(toggle, 0);
        EXPECT_EQ(take_reports(), Strings{"on(4, 0)"}) << "a state set from code is reported";
        show(d, toggle);
        d.click(t);
        EXPECT_EQ(take_reports(), Strings{"on(4, 1)"});
        yat_xaml_destroy(toggle);
    });
}

TEST(ControlsValues, SliderReportsLiveAndCommittedPhasesButNeverItsSetter) {
    with_driver([](Driver& d) {
        void* slider = yat_xaml_slider_new(30, 0, 100, 10, 2, &report_slider);
        auto s = element_as<muxc::Slider>(slider);
        ASSERT_TRUE(s);
        EXPECT_EQ(s.Value(), 30);
        EXPECT_EQ(s.StepFrequency(), 10);
        EXPECT_FALSE(s.IsThumbToolTipEnabled());
        // The drag below goes 100 to either side of the centre; a width of 220 keeps both ends 10
        // inside the control.
        s.Width(220);
        show(d, slider);
        yat_xaml_slider_set_value(slider, 70);
        EXPECT_EQ(s.Value(), 70);
        EXPECT_EQ(take_reports(), Strings{});

        // A press at the left end, dragged to the right end: live values, then one commit.
        auto at = driver::centre_of(s);
        // The value stands at 70, so the press at the left end already moves it to 0 and makes the
        // first live report. With a range of 0 to 100 the right end gives 100, which is the last
        // live value and is then reported again as committed on release.
        d.drag(at.X - 100, at.Y, at.X + 100, at.Y);
        Strings got = take_reports();
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got.front(), "slider(2, 0, 0)");
        EXPECT_EQ(got[got.size() - 2], "slider(2, 100, 0)");
        EXPECT_EQ(got.back(), "slider(2, 100, 1)");
        // A live report ends in ", 0)" while a commit ends in ", 1)". A value of 0 in a commit
        // reads ", 0," and cannot be mistaken for the live mark.
        for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_NE(got[i].find(", 0)"), std::string::npos) << got[i];

        // The backend's write during a drag reports nothing; the release commits, unchanged or not.
        yat_xaml_slider_set_value(slider, 50);
        // The centre of 0 to 100 is 50, the value just written, so the click changes nothing and
        // its commit report still has to come.
        d.click(s);
        got = take_reports();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), "slider(2, 50, 1)");
        yat_xaml_destroy(slider);

        // A step of 0 leaves the control's own default in place; that is read from a fresh slider
        // so that no number is fixed here.
        void* unstepped = yat_xaml_slider_new(0, 0, 1, 0, 3, &report_slider);
        EXPECT_EQ(element_as<muxc::Slider>(unstepped).StepFrequency(), muxc::Slider().StepFrequency());
        yat_xaml_destroy(unstepped);
    });
}

TEST(ControlsValues, ProgressAndActivity) {
    with_driver([](Driver&) {
        // The first argument picks the form, 1 for a bar and 0 for a ring. The value is in
        // thousandths against a maximum of 1000, so 250 is a quarter.
        void* bar = yat_xaml_progress_new(1, 250);
        auto b = element_as<muxc::ProgressBar>(bar);
        ASSERT_TRUE(b);
        EXPECT_EQ(b.Maximum(), 1000);
        EXPECT_EQ(b.Value(), 250);
        EXPECT_FALSE(b.IsIndeterminate());
        // The setter compares whole thousandths with the fraction cut off: 400.7 counts as 400 and
        // is not rewritten, while 401 is. Rounding would turn both outcomes around, since 400.7
        // would become 401.
        b.Value(400.7);
        yat_xaml_progress_set_value(bar, 400);
        EXPECT_EQ(b.Value(), 400.7) << "400.7 is 400 thousandths already";
        yat_xaml_progress_set_value(bar, 401);
        EXPECT_EQ(b.Value(), 401);

        void* ring = yat_xaml_progress_new(0, 700);
        auto r = element_as<muxc::ProgressRing>(ring);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r.IsActive());
        EXPECT_EQ(r.MinWidth(), 20);
        yat_xaml_progress_set_value(ring, 5);  // a ring has no value: nothing happens

        void* large = yat_xaml_activity_new(1, 0);
        auto l = element_as<muxc::ProgressRing>(large);
        EXPECT_FALSE(l.IsActive());
        EXPECT_EQ(l.Width(), 48);
        EXPECT_EQ(l.MinHeight(), 48);
        yat_xaml_activity_set_active(large, 1);
        EXPECT_TRUE(l.IsActive());
        void* small = yat_xaml_activity_new(0, 1);
        EXPECT_EQ(element_as<muxc::ProgressRing>(small).MinWidth(), 32);

        // A ring that cannot be made: an ellipsis stands in, and it is no ring.
        driver::fail_next("FrameworkElement.MinWidth");
        void* fallback = yat_xaml_activity_new(0, 1);
        auto text = element_as<muxc::TextBlock>(fallback);
        ASSERT_TRUE(text);
        EXPECT_EQ(text.Text(), hstring(u"\u2026"));
        yat_xaml_activity_set_active(fallback, 0);

        // 1 means the handle is a ring; 0 covers the rest, so a bar, the ellipsis and null cannot
        // be told apart by it.
        EXPECT_EQ(yat_xaml_progress_kind(bar), 0);
        EXPECT_EQ(yat_xaml_progress_kind(ring), 1);
        EXPECT_EQ(yat_xaml_progress_kind(large), 1);
        EXPECT_EQ(yat_xaml_progress_kind(fallback), 0);
        EXPECT_EQ(yat_xaml_progress_kind(nullptr), 0);
        for (void* handle : {bar, ring, large, small, fallback}) yat_xaml_destroy(handle);
    });
}

TEST(ControlsValues, DividersTakeTheBrushOfTheirTheme) {
    with_driver([](Driver&) {
        auto grey = [](void* handle) {
            auto brush = element_as<muxc::Border>(handle).Background().try_as<mux::Media::SolidColorBrush>();
            return brush && brush.Color() == ::xaml::Windows::UI::Color{0x33, 0x80, 0x80, 0x80};
        };
        // This divider has to be made before the Application below exists, because it tests the
        // fixed grey used when there is no resource to look up. The grey's alpha of 0x33 is 51 of
        // 255, a fifth.
        void* plain = yat_xaml_divider_new(0);
        EXPECT_EQ(element_as<muxc::Border>(plain).Height(), 1);
        EXPECT_TRUE(grey(plain)) << "no application resources";

        mux::Application application;
        mux::ResourceDictionary resources;
        mux::Media::SolidColorBrush themed({0xFF, 1, 2, 3});
        resources.Insert(::xaml::box_value(u"DividerStrokeColorDefaultBrush"), themed);
        application.Resources(resources);
        void* vertical = yat_xaml_divider_new(1);
        EXPECT_EQ(element_as<muxc::Border>(vertical).Width(), 1);
        EXPECT_EQ(element_as<muxc::Border>(vertical).Background(), themed);
        // A chosen theme takes its own dictionary's brush, as the system's theme would.
        application.Resources().MergedDictionaries().Append(muxc::XamlControlsResources());
        // 2 selects the dark theme and 0 undoes the choice. The reset comes before the checks,
        // since a failing ASSERT_TRUE leaves the body at once and the setting could outlast it.
        yat_xaml_set_appearance(2);
        void* chosen = yat_xaml_divider_new(1);
        yat_xaml_set_appearance(0);
        auto chosen_brush = element_as<muxc::Border>(chosen).Background().try_as<mux::Media::SolidColorBrush>();
        ASSERT_TRUE(chosen_brush);
        EXPECT_EQ(chosen_brush.Color(), (::xaml::Windows::UI::Color{0x15, 0xFF, 0xFF, 0xFF})) << "the dark divider";
        for (void* handle : {plain, vertical, chosen}) yat_xaml_destroy(handle);
    });
}

// The options a picker shows, and which is selected (-1 for none), whatever its form.
struct Picked {
    std::vector<hstring> options;
    int32_t selected = -1;
};

Picked picked(void* picker) {
    Picked out;
    // The picker is a ComboBox in style 0 and a StackPanel of buttons otherwise; try_as answers
    // null for the wrong type, which selects the branch.
    if (auto combo = element_as<muxc::ComboBox>(picker)) {
        for (const auto& item : combo.Items())
            out.options.push_back(::xaml::unbox_value<hstring>(item.as<muxc::ComboBoxItem>().Content()));
        out.selected = combo.SelectedIndex();
        return out;
    }
    int32_t index = 0;
    for (const auto& child : element_as<muxc::StackPanel>(picker).Children()) {
        auto button = child.as<muxc::Primitives::ToggleButton>();
        out.options.push_back(::xaml::unbox_value<hstring>(button.Content()));
        auto checked = button.IsChecked();
        // IsChecked is a nullable value: null stands for the indeterminate state and counts as not
        // checked here, as false does.
        if (checked && checked.Value()) {
            EXPECT_EQ(out.selected, -1) << "one option checked at most";
            out.selected = index;
        }
        ++index;
    }
    return out;
}

TEST(ControlsValues, PickersInEveryFormSplitTheirOptionsAndStartQuiet) {
    const std::vector<hstring> red_green{u"Red", u"Green"};
    with_driver([&](Driver&) {
        for (int32_t style : {0, 1, 2}) {
            SCOPED_TRACE(style);
            // Empty pieces are dropped before the index is applied: the string splits into Red,
            // nothing, Green, nothing, and index 1 is Green rather than the blank second line.
            void* picker = yat_picker_xaml_new(style, "Red\n\nGreen\n", 1, 9, &report_index);
            Picked p = picked(picker);
            EXPECT_EQ(p.options, red_green);
            EXPECT_EQ(p.selected, 1);
            void* unselected = yat_picker_xaml_new(style, "a\n\nb\n", 5, 9, &report_index);
            EXPECT_EQ(picked(unselected).selected, -1);
            void* empty = yat_picker_xaml_new(style, nullptr, 0, 9, &report_index);
            EXPECT_TRUE(picked(empty).options.empty());
            // Both values lie just outside the valid 0 to 1 and are ignored, so -1 does not clear
            // a selection.
            yat_picker_xaml_set_selected(picker, -1);
            yat_picker_xaml_set_selected(picker, 2);
            EXPECT_EQ(picked(picker).selected, 1);
            EXPECT_EQ(take_reports(), Strings{});
            for (void* handle : {picker, unselected, empty}) yat_xaml_destroy(handle);
        }
        void* row = yat_picker_xaml_new(1, "a", 0, 9, nullptr);
        EXPECT_EQ(element_as<muxc::StackPanel>(row).Orientation(), muxc::Orientation::Horizontal);
        yat_xaml_destroy(row);
    });
}

TEST(ControlsValues, SegmentEchoes) {
    with_driver([](Driver& d) {
        void* picker = yat_picker_xaml_new(1, "Day\nWeek\nMonth", 0, 3, &report_index);
        show(d, picker);
        auto children = element_as<muxc::StackPanel>(picker).Children();
        // A toggle button unchecks itself when clicked while checked. The picker has to undo that
        // and keep the undoing out of the reports, or one click would leave nothing selected.
        d.click(children.GetAt(0));
        EXPECT_EQ(take_reports(), Strings{}) << "the checked segment stays checked";
        EXPECT_EQ(picked(picker).selected, 0);
        d.click(children.GetAt(2));
        EXPECT_EQ(take_reports(), Strings{"index(3, 2)"});
        EXPECT_EQ(picked(picker).selected, 2);
        yat_picker_xaml_set_selected(picker, 1);
        EXPECT_EQ(take_reports(), Strings{"index(3, 1)"}) << "a selection from code reports its index";
        EXPECT_EQ(picked(picker).selected, 1);
        yat_picker_xaml_set_selected(picker, 1);
        EXPECT_EQ(take_reports(), Strings{});
        yat_xaml_destroy(picker);
    });
}

TEST(ControlsValues, RadioEchoesAndSharedGroups) {
    with_driver([](Driver& d) {
        // The group name is the context in decimal, so two pickers created with 42 form one group
        // and checking an option in either clears the other.
        void* first = yat_picker_xaml_new(2, "a\nb", 0, 42, &report_index);
        void* second = yat_picker_xaml_new(2, "c\nd", -1, 42, &report_index);
        auto first_children = element_as<muxc::StackPanel>(first).Children();
        EXPECT_EQ(first_children.GetAt(0).as<muxc::RadioButton>().GroupName(), hstring(u"42"));
        // The root is a canvas, where both would sit at the top left corner; moving the second
        // down keeps the clicks on the intended picker.
        muxc::Canvas::SetTop(element(second), 100);
        show(d, first);
        show(d, second);
        d.click(first_children.GetAt(0));
        EXPECT_EQ(take_reports(), Strings{});
        // The second picker's option d is checked, which unchecks a in the first. Losing a
        // selection this way makes no report: the single entry is from the option that became
        // checked.
        d.click(element_as<muxc::StackPanel>(second).Children().GetAt(1));
        EXPECT_EQ(take_reports(), Strings{"index(42, 1)"});
        EXPECT_EQ(picked(first).selected, -1) << "one group across both pickers";
        yat_picker_xaml_set_selected(first, 1);
        EXPECT_EQ(take_reports(), Strings{"index(42, 1)"});
        yat_xaml_destroy(first);
        yat_xaml_destroy(second);
    });
}

TEST(ControlsValues, DropDownReportsItsSelection) {
    with_driver([](Driver&) {
        void* picker = yat_picker_xaml_new(0, "a\nb\nc", -1, 5, &report_index);
        // Going from none to 2 is the one change. The second call repeats it, and 3 is outside 0
        // to 2, so a single report is left from three calls.
        yat_picker_xaml_set_selected(picker, 2);
        yat_picker_xaml_set_selected(picker, 2);
        yat_picker_xaml_set_selected(picker, 3);
        EXPECT_EQ(take_reports(), Strings{"index(5, 2)"});
        yat_xaml_destroy(picker);
    });
}

TEST(ControlsValues, NewOptionsKeepTheSelectionWhereTheyCan) {
    struct Case {
        int32_t style;
        const char* options;
        int32_t selected;
        const char* replacement;
        int32_t expected;
        std::size_t count;
    };
    // The old index is kept if it fits and otherwise lowered to the last new option: 2 of a, b, c
    // becomes 1 with x, y. No selection becomes the first option, and an empty list gives -1.
    const Case cases[] = {
        {1, "a\nb\nc", 2, "x\ny", 1, 2},  {1, "a\nb\nc", 2, "", -1, 0},   {1, "a\nb", -1, "x\ny", 0, 2},
        {2, "a\nb\nc", 1, "x\ny\nz", 1, 3}, {0, "a\nb", -1, "x\ny", 0, 2}, {0, "a\nb\nc", 2, "x", 0, 1},
        {0, "a\nb", 1, "x\ny\nz", 1, 3},
    };
    with_driver([&](Driver&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.style) + " " + c.options + " -> " + c.replacement);
            void* picker = yat_picker_xaml_new(c.style, c.options, c.selected, 1, &report_index);
            // Disabling has to come before the replacement: the panel forms get new buttons, which
            // start enabled, so the picker's state must be carried over to them. The ComboBox
            // holds the state itself.
            yat_picker_xaml_set_enabled(picker, 0);
            yat_picker_xaml_set_options(picker, c.replacement);
            Picked p = picked(picker);
            EXPECT_EQ(p.options.size(), c.count);
            EXPECT_EQ(p.selected, c.expected);
            if (c.style == 0) {
                EXPECT_FALSE(element_as<muxc::ComboBox>(picker).IsEnabled());
            } else {
                for (const auto& child : element_as<muxc::StackPanel>(picker).Children())
                    EXPECT_FALSE(child.as<muxc::Control>().IsEnabled()) << "stays disabled";
            }
            yat_xaml_destroy(picker);
            take_reports();
        }
    });
}

// Each of these failed outright in a first design: now a failure inside ends
// the operation quietly (a creator answers null and leaves nothing behind).
TEST(ControlsValues, FailuresOfTheValueOperationsStayInside) {
    struct Case {
        const char* member;
        std::function<void(std::vector<void*>&)> run;
    };
    // A creator whose `member` fails.
    auto make = [](const char* member, std::function<void*()> create) {
        return [member, create](std::vector<void*>&) {
            driver::fail_next(member);
            EXPECT_EQ(create(), nullptr);
        };
    };
    // A row either faults a creator through make or builds a control first and arms the fault
    // afterwards, so that the setter meets it and not the creation. Handles put into made are
    // destroyed by the loop below.
    const Case cases[] = {
        {"ToggleSwitch.Toggled", make("ToggleSwitch.Toggled", [] { return yat_xaml_toggle_new(1, 1, &report_on); })},
        {"ToggleSwitch.IsOn",
         [](std::vector<void*>& made) {
             made.push_back(yat_xaml_toggle_new(1, 1, &report_on));
             driver::fail_next("ToggleSwitch.IsOn");
             yat_xaml_toggle_set_on(made.back(), 0);
             EXPECT_TRUE(element_as<muxc::ToggleSwitch>(made.back()).IsOn());
         }},
        {"Slider.KeyUp", make("Slider.KeyUp", [] { return yat_xaml_slider_new(1, 0, 2, 1, 1, &report_slider); })},
        {"RangeBase.Value",
         [](std::vector<void*>& made) {
             made.push_back(yat_xaml_slider_new(1, 0, 2, 1, 1, &report_slider));
             driver::fail_next("RangeBase.Value");
             yat_xaml_slider_set_value(made.back(), 2);
             EXPECT_EQ(element_as<muxc::Slider>(made.back()).Value(), 1);
             // The flag is down again: a user's change is reported.
             element_as<muxc::Slider>(made.back()).Value(0);
             EXPECT_EQ(take_reports(), Strings{"slider(1, 0, 0)"});
         }},
        {"ProgressBar.IsIndeterminate", make("ProgressBar.IsIndeterminate", [] { return yat_xaml_progress_new(1, 5); })},
        {"ProgressBar.Value",
         [](std::vector<void*>& made) {
             made.push_back(yat_xaml_progress_new(1, 5));
             driver::fail_next("ProgressBar.Value");
             yat_xaml_progress_set_value(made.back(), 9);
             EXPECT_EQ(element_as<muxc::ProgressBar>(made.back()).Value(), 5);
         }},
        {"ComboBox.SelectionChanged", make("ComboBox.SelectionChanged", [] { return yat_picker_xaml_new(0, "a", 0, 1, &report_index); })},
        {"ToggleButton.Checked", make("ToggleButton.Checked", [] { return yat_picker_xaml_new(1, "a", 0, 1, &report_index); })},
        {"ComboBoxItem.Content",
         [](std::vector<void*>& made) {
             made.push_back(yat_picker_xaml_new(0, "a", 0, 1, &report_index));
             driver::fail_next("ComboBoxItem.Content");
             // The old items are cleared before new ones are built, so a failure on b leaves an
             // empty picker, with neither the old a nor a part of the new list.
             yat_picker_xaml_set_options(made.back(), "b\nc");
             EXPECT_EQ(element_as<muxc::ComboBox>(made.back()).Items().Size(), 0u) << "ended after the clear";
         }},
        {"RadioButton.GroupName",
         [](std::vector<void*>& made) {
             made.push_back(yat_picker_xaml_new(2, "a", 0, 1, &report_index));
             driver::fail_next("RadioButton.GroupName");
             yat_picker_xaml_set_options(made.back(), "b\nc");
             EXPECT_EQ(element_as<muxc::StackPanel>(made.back()).Children().Size(), 0u) << "ended after the clear";
         }},
    };
    with_driver([&](Driver&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.member);
            std::vector<void*> made;
            c.run(made);
            // A fault that was never reached would otherwise hit the destruction or the next row.
            driver::clear_faults();
            for (void* handle : made) yat_xaml_destroy(handle);
        }
    });
}

}  // namespace
}  // namespace controls_tests
