// Input scopes and prediction of text boxes, the edit menu's opening event,
// and weak references.
#include "xaml_fixture.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/text_input.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace xaml_tests {
namespace {

namespace input = mux::Input;

TEST(TextInput, ScopesAreKeptAndReadBack) {
    run([] {
        muxc::TextBox box;
        muxc::PasswordBox password;
        // The getter answers a null scope here, which tests as false, and a password box starts
        // the same way.
        EXPECT_FALSE(box.InputScope()) << "no scope until one is given";
        EXPECT_FALSE(password.InputScope());
        EXPECT_TRUE(box.IsTextPredictionEnabled());
        input::InputScope scope;
        EXPECT_EQ(scope.Names().Size(), 0u);
        // The scope begins with an empty list of names. The one appended here is what index 0
        // reads back through the password box below.
        scope.Names().Append(input::InputScopeName(input::InputScopeNameValue::NumericPin));
        password.InputScope(scope);
        EXPECT_EQ(password.InputScope(), scope);
        EXPECT_EQ(password.InputScope().Names().GetAt(0).NameValue(), input::InputScopeNameValue::NumericPin);
        EXPECT_EQ(input::InputScopeName().NameValue(), input::InputScopeNameValue::Default);
        box.IsTextPredictionEnabled(false);
        EXPECT_FALSE(box.IsTextPredictionEnabled());
    });
}

TEST(TextInput, AHandledContextMenuOpeningKeepsTheEditMenuShut) {
    run([] {
        driver::Driver d;
        muxc::TextBox box;
        box.Width(120);
        muxc::MenuFlyout menu;
        menu.Items().Append(muxc::MenuFlyoutItem());
        box.ContextFlyout(menu);
        d.root().Children().Append(box);
        d.frame();
        // The handler holds this flag by reference, so one handler refuses the first right click
        // and lets the second through.
        bool refuse = true;
        int opening = 0;
        box.ContextMenuOpening([&](const IInspectable& sender, const muxc::ContextMenuEventArgs& args) {
            ++opening;
            EXPECT_EQ(sender, box);
            args.Handled(refuse);
        });
        d.right_click(box);
        // The event is raised even though the menu stays shut: the count goes to 1 while IsOpen
        // stays false.
        EXPECT_EQ(opening, 1);
        EXPECT_FALSE(menu.IsOpen());
        refuse = false;
        d.right_click(box);
        EXPECT_EQ(opening, 2);
        EXPECT_TRUE(menu.IsOpen());
        menu.Hide();
    });
}

TEST(TextInput, AWeakReferenceAnswersTheObjectOnlyWhileItLives) {
    run([] {
        ::xaml::weak_ref<muxc::Button> weak;
        EXPECT_FALSE(weak.get());
        {
            // The button joins no tree, so this variable is the one strong reference the test
            // holds, and the closing brace drops it.
            muxc::Button button;
            weak = ::xaml::make_weak(button);
            // The strong reference that get() returns is a temporary. It ends with this statement
            // and does not keep the button alive past the block.
            EXPECT_EQ(weak.get(), button);
        }
        EXPECT_FALSE(weak.get());
    });
}

}  // namespace
}  // namespace xaml_tests
