// An editable combo box whose items change under its selection.
#include <gtest/gtest.h>

#include "xaml_fixture.hpp"
#include "yat/platform/xaml/value_controls.hpp"

namespace xaml_tests {
namespace {

TEST(XamlComboItems, RemovingTheSelectedEntryClearsTheSelectionAndTheEditableText) {
    run([] {
        for (bool editable : {true, false}) {
            SCOPED_TRACE(editable ? "editable" : "fixed");
            muxc::ComboBox combo;
            combo.IsEditable(editable);
            combo.Items().Append(box_value(u"red"));
            combo.Items().Append(box_value(u"blue"));
            combo.SelectedIndex(1);
            int changes = 0;
            // Subscribed after index 1 is selected, so that selection is not counted and changes
            // holds only what the removals raise.
            combo.SelectionChanged([&](const IInspectable&, const muxc::SelectionChangedEventArgs&) { ++changes; });
            // Taking out red at 0 shifts blue from index 1 to 0. The index moves but the selected
            // item is the same one, so no SelectionChanged is expected.
            combo.Items().RemoveAt(0);
            EXPECT_EQ(combo.SelectedIndex(), 0) << "the selection follows its entry";
            EXPECT_EQ(changes, 0);
            combo.Items().Clear();
            EXPECT_EQ(combo.SelectedIndex(), -1);
            EXPECT_FALSE(combo.SelectedItem());
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(combo.Text(), hstring()) << "nothing left to show";
        }
        // Typed text that picked nothing stays when the entries go.
        muxc::ComboBox typed;
        typed.IsEditable(true);
        typed.Items().Append(box_value(u"red"));
        typed.Text(u"own");
        // No entry was selected here, so there is no selection to lose. A combo box that blanked
        // its text on every clear would pass the loop above and fail here.
        typed.Items().Clear();
        EXPECT_EQ(typed.Text(), hstring(u"own"));
    });
}

}  // namespace
}  // namespace xaml_tests
