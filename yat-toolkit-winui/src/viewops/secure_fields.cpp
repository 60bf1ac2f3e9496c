// The secure text field rebuild and the accessibility read of a view.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "callbacks/shim_text.hpp"
#include "views/view_records.hpp"
#include "yat/base/guarded.hpp"
#include "yat/base/log.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/winui/callbacks/callbacks.hpp"
#include "yat/winui/renderers/transfer_registries.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/viewops/view_operations.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {

namespace {

struct SecureFieldRecords {
    // Fields that should hide their text but could not be made password boxes.
    Guarded<std::set<NativeHandle>> blanked;
};
Guarded<std::set<NativeHandle>>& blanked_fields() { return ThreadRecord<SecureFieldRecords>::get().blanked; }

// The shim's scope and plain flag by keyboard kind 0-11.
constexpr std::int32_t scopes[12] = {0, 1, 2, 3, 4, 5, 5, 0, 0, 0, 5, 0};
constexpr bool plain_flags[12] = {false, true, true, true, true, false, false, true, true, true, true, false};

// A password must not show: the text goes (a write of the program's own, so the
// field does not report it as typed) and the field takes no input.
void blank_field(NativeHandle field, std::optional<std::uint64_t> node) {
    if (node) remember_programmatic_text(*node, std::string());
    yat_xaml_text_field_set_text(shim_element(field), "");
    yat_xaml_set_enabled(shim_element(field), 0);
    blanked_fields().write()->insert(field);
}

}  // namespace

InputScope input_scope_of(std::uint8_t keyboard_kind) noexcept {
    if (keyboard_kind >= 12) return {};
    return {scopes[keyboard_kind], plain_flags[keyboard_kind]};
}

bool secure_field_blanked(NativeHandle field) { return blanked_fields().read()->contains(field); }
void forget_secure_field(NativeHandle field) { blanked_fields().write()->erase(field); }

core::RebuiltView winui_set_secure(NativeHandle field, const core::TextInputTraits& options,
                                   const std::function<void(NativeHandle)>& release) {
    const std::optional<std::uint64_t> node = text_field_node(field);
    void* made = yat_xaml_field_set_secure(shim_element(field), options.secure ? 1 : 0, node.value_or(0),
                                           &callbacks::on_field_text, &callbacks::on_focus);
    const NativeHandle element = made != nullptr ? reinterpret_cast<NativeHandle>(made) : field;
    const bool failed = options.secure && yat_xaml_field_is_secure(shim_element(element)) == 0;
    if (failed) {
        YAT_LOG(error, "yat_toolkit_winui",
                "yat-toolkit-winui: a secure text field could not be rebuilt as a PasswordBox; its characters are "
                "showing");
        blank_field(element, node);
    } else if (blanked_fields().write()->erase(field) > 0 && element == field) {
        // The field is plain by request now: it may take input again.
        yat_xaml_set_enabled(shim_element(field), 1);
    }
    const InputScope scope = input_scope_of(options.content_kind);
    yat_xaml_field_set_input_scope(shim_element(element), options.read_only ? 1 : 0, scope.scope,
                                   scope.plain ? 1 : 0);
    if (made == nullptr) return {false, field};

    if (node) {
        view_records().text_field_nodes.write()->insert_or_assign(element, *node);
        move_enabled_gestures(field, element, *node);
    }
    move_transfer_registrations(field, element);
    yat_xaml_on_control_loaded(made, node.value_or(0), &callbacks::on_control_loaded);
    release(field);
    return {true, element};
}

}  // namespace yat::winui
