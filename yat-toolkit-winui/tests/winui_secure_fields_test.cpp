// The secure field rebuild: a real text field becomes a password box and back,
// and a rebuild that fails never leaves a password showing.
#include <gtest/gtest.h>

#include "winui_test_support.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

using testing::on_ui_thread;

TEST(WinuiSecureFields, InputScopesByKeyboardKind) {
    // Both arrays are indexed by keyboard kind. Kinds 5, 6 and 10 share scope 5 but differ in the
    // flag: it is false for 5 and 6 and true for 10, so the scope alone does not determine the
    // result.
    const std::int32_t scopes[] = {0, 1, 2, 3, 4, 5, 5, 0, 0, 0, 5, 0};
    const bool plain[] = {false, true, true, true, true, false, false, true, true, true, true, false};
    for (std::uint8_t kind = 0; kind < 12; ++kind)
        EXPECT_EQ(input_scope_of(kind), (InputScope{scopes[kind], plain[kind]})) << int(kind);
    // 12 is the first value past the table and gives the default scope, not a read beyond the end.
    EXPECT_EQ(input_scope_of(12), InputScope{});
}

TEST(WinuiSecureFields, ARebuildMovesTheFieldAndReleasesTheOldOne) {
    on_ui_thread([] {
        WinuiBackend backend;
        const NativeHandle field = winui_create_native(backend, "yat.text_field",
                                                       core::PropsRef::of(core::TextFieldProps{"secret", "", true}), 5);
        // The release callback only records the handle here. The old element therefore stays alive
        // after the rebuild, and the test destroys both elements itself at the end.
        std::vector<NativeHandle> released;
        core::TextInputTraits options;
        options.secure = true;
        options.content_kind = 1;
        const core::RebuiltView rebuilt =
            winui_set_secure(field, options, [&](NativeHandle old) { released.push_back(old); });
        ASSERT_TRUE(rebuilt.rebuilt);
        EXPECT_NE(rebuilt.handle, field);
        EXPECT_EQ(yat_xaml_field_is_secure(shim_element(rebuilt.handle)), 1);
        // The node number has to move to the new element; otherwise its text events could not be
        // matched to node 5.
        EXPECT_EQ(text_field_node(rebuilt.handle), 5u);
        EXPECT_EQ(released, std::vector<NativeHandle>{field});

        // Asking again for the state the field already has returns the same handle and builds
        // nothing. Callers can therefore repeat the request without replacing the element each
        // time.
        const core::RebuiltView again = winui_set_secure(rebuilt.handle, options, [](NativeHandle) {});
        EXPECT_FALSE(again.rebuilt) << "already a password box";
        EXPECT_EQ(again.handle, rebuilt.handle);
        yat_xaml_destroy(shim_element(field));
        yat_xaml_destroy(shim_element(rebuilt.handle));
    });
}

TEST(WinuiSecureFields, AFailedRebuildBlanksAndDisablesTheFieldUntilARebuildWorks) {
    std::vector<std::string> trace;
    yat::testing::LogCapture log(LogLevel::error);
    testing::EventLog events;
    on_ui_thread(trace, [&] {
        // Installed before the field exists, so that an event caused by the blanking further down
        // would be caught.
        events.install();
        WinuiBackend backend;
        const NativeHandle field = winui_create_native(backend, "yat.text_field",
                                                       core::PropsRef::of(core::TextFieldProps{"hunter2", "", true}), 5);
        core::TextInputTraits secure;
        secure.secure = true;
        trace.clear();
        // The fault makes setting the password on the new box fail, after the rebuild has begun.
        // It is cleared straight after the call so that the later attempt can succeed.
        platform::xaml::testing::fail_next("PasswordBox.Password");
        // A failed rebuild must keep the old field, so the release callback fails the test if it
        // is called at all.
        const core::RebuiltView failed = winui_set_secure(field, secure, [](NativeHandle) { FAIL(); });
        platform::xaml::testing::clear_faults();
        EXPECT_FALSE(failed.rebuilt);
        // The old field stays in place but is emptied and disabled, since it is still an ordinary
        // text field and would show "hunter2" in the clear.
        EXPECT_TRUE(secure_field_blanked(field));
        // The field is #2 in the trace (#1 is its text callback).
        EXPECT_NE(std::find(trace.begin(), trace.end(), "yat_xaml_text_field_set_text(#2, \"\")"), trace.end());
        EXPECT_NE(std::find(trace.begin(), trace.end(), "yat_xaml_set_enabled(#2, 0)"), trace.end());

        // The program's patches would show or enable it again: they wait.
        trace.clear();
        winui_update_native(backend, const_cast<NativeHandle&>(field), "yat.text_field",
                            core::BoxedProps::make(core::TextFieldPatch{core::text_field_patch::Text{"hunter2"}}),
                            std::nullopt);
        winui_update_native(backend, const_cast<NativeHandle&>(field), "yat.text_field",
                            core::BoxedProps::make(core::TextFieldPatch{core::text_field_patch::Enabled{true}}),
                            std::nullopt);
        // Neither patch may reach the shim while the field is blanked: the first would put the
        // password back on screen, the second would let the user type into a visible field.
        EXPECT_EQ(trace, std::vector<std::string>{});

        NativeHandle current = field;
        // The retry starts from the same old handle, which a failed rebuild leaves usable. Success
        // ends the blanked state for the old handle and does not carry it to the new one.
        const core::RebuiltView rebuilt = winui_set_secure(field, secure, [](NativeHandle) {});
        ASSERT_TRUE(rebuilt.rebuilt);
        current = rebuilt.handle;
        EXPECT_FALSE(secure_field_blanked(field));
        EXPECT_FALSE(secure_field_blanked(current));
        yat_xaml_destroy(shim_element(field));
        yat_xaml_destroy(shim_element(current));
    });
    // One failure gives one line; the held-back patches and the successful retry add none.
    EXPECT_EQ(log.count("a secure text field could not be rebuilt as a PasswordBox"), 1u);
    // Emptying the field goes through the same text write a program would use. If its change were
    // reported, the program would take the empty text for user input and lose the stored value.
    for (const auto& [node, event] : events.events)
        EXPECT_FALSE(std::holds_alternative<core::ev::TextChanged>(event)) << "blanking is not typing";
}

}  // namespace
}  // namespace yat::winui
