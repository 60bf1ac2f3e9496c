// An element holding one shortcut twice: both run, and a nearer owner still
// takes the key before a farther one.
#include "xaml_fixture.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/platform/xaml/menus.hpp"

namespace xaml_tests {
namespace {

namespace input = ::xaml::Microsoft::UI::Xaml::Input;

TEST(XamlAccelerators, EveryMatchOfTheNearestOwnerRuns) {
    run([] {
        driver::Driver d(300, 200);
        std::vector<std::string> log;
        // Gives the owner an Escape shortcut of its own that logs its name and marks the key as
        // handled. The expected log therefore shows two things: Handled does not keep the second
        // shortcut of the same owner from running, and the outer canvas is not asked.
        auto add = [&](const mux::UIElement& owner, const char* name) {
            input::KeyboardAccelerator escape;
            escape.Key(::xaml::Windows::System::VirtualKey::Escape);
            escape.Invoked([&log, name](auto&&, const input::KeyboardAcceleratorInvokedEventArgs& e) {
                log.push_back(name);
                e.Handled(true);
            });
            owner.KeyboardAccelerators().Append(escape);
        };
        muxc::Canvas outer;
        muxc::Button inner;
        outer.Children().Append(inner);
        add(inner, "first");
        add(inner, "second");
        add(outer, "outer");
        d.root().Children().Append(outer);
        d.frame();
        // The focus makes the button the nearest owner; the canvas around it is the farther one.
        inner.Focus(mux::FocusState::Programmatic);
        d.press(VK_ESCAPE);
        EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    });
}

}  // namespace
}  // namespace xaml_tests
