// Text fields: what the shim keeps per field, shared by the field operations,
// the plain/secure switch and the panel operations.
//
// A field (TextBox, or PasswordBox while secure) is registered under its
// handle with an alive flag that its change handler shares; the switch clears
// the old field's flag, so a replaced control reports nothing more. A field put
// into a panel has that panel recorded (weakly), so that a switch can put the
// new control in the old one's place. Entries go when the handle is
// destroyed. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "yat/platform/xaml/controls.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::xaml {

// A new registered field (a PasswordBox when `secure`) reporting each change of
// its text to `on_change` while its alive flag holds.
void* field_new(bool secure, const ::xaml::hstring& text, const ::xaml::hstring& placeholder, uint64_t context,
                YatXamlTextFn on_change);
// The field's alive flag; null for a handle that is no field.
std::shared_ptr<bool> field_alive_flag(void* handle);


void forget_field(void* handle);
void forget_text_area(void* handle);

}  // namespace yat::xaml
