// The application's theme resources the controls dress themselves in.
//
// A resource is looked up in the current application's dictionary (and its
// theme and merged dictionaries); no application, no key or a value of the wrong
// type all answer null, which the callers treat as "keep the default look". UI
// thread only.
#pragma once

#include "yat/platform/xaml/controls.hpp"

namespace yat::xaml {

::xaml::IInspectable application_resource(const char16_t* key);

}  // namespace yat::xaml
