// The forms in which the automation engine writes values into its failure
// messages, reports and action log, so that a test driver can match them.
//
// Quoted text is yat-base's `debug_quoted`; the rest builds on it and on the core's
// names: size classes ("SizeClass { width: Medium, height: Compact }", None for a
// window without one), accessibility roles ("Heading(2)"), capability names
// (yat::core's `cap_name`) and support marks. Pure; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/ambient/ambient.hpp"
#include "yat/core/tree/capability.hpp"

namespace yat::script {

// "None", or "Some(" the quoted text ")".
std::string optional_quoted(std::optional<std::string_view> text);

// "Compact", "Medium", "Expanded", "Large", "ExtraLarge"; heights stop at
// Expanded. "Unknown" for any other code.
std::string_view width_class_name(std::uint8_t width) noexcept;
std::string_view height_class_name(std::uint8_t height) noexcept;
// A width of 255 marks a size class not yet determined.
inline constexpr std::uint8_t undetermined_size_class = 255;
std::string size_class_text(core::SizeClass size_class);
// "None" without a (determined) size class, else "Some(" the size class ")".
std::string optional_size_class_text(std::optional<core::SizeClass> size_class);

// "None", "Button", ... "Heading(2)" (role 5 with its level), ... "TabList".
std::string accessibility_role_text(std::uint8_t role, std::uint8_t heading_level = 0);

// "N", "E" or "-" (unsupported).
std::string_view support_mark(core::SupportLevel level) noexcept;
// The names of `caps`, in their order.
std::vector<std::string> capability_names(std::span<const core::Cap> caps);
// Why a test requiring `caps` is skipped: "Cap::{} is Unsupported on this toolkit"
// for the first one `supports` answers unsupported, in declared order; none when the
// toolkit supports them all.
std::optional<std::string> unsupported_capability_reason(std::span<const core::Cap> caps,
                                                         const std::function<core::SupportLevel(core::Cap)>& supports);

}  // namespace yat::script
