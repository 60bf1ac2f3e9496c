// Element ids as automation steps name them, checked against the declared catalogue.
//
// An id is a declared family's name, alone for a static family, or followed by a
// single colon and a key for a keyed one (the split is yat::core's
// `split_element_id`). A key is canonical when every byte other than ASCII letters,
// digits and "-._~" is written as %XX with upper-case hex, and the bytes form
// UTF-8; every byte string has exactly one canonical key.
//
// The engine uses these around every step it runs to record which declared family
// the step touched (`IdEvidence`). Pure functions; any thread.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yat/base/json_value.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/script_protocol/reply/response.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script_protocol {

// The declaration `id` belongs to, or why it belongs to none: an undeclared name,
// the wrong static/keyed shape, or a key that is not canonical.
[[nodiscard]] std::expected<const core::ElementIdEntry*, std::string> check_element_id(
    std::span<const core::ElementIdEntry> catalogue, std::string_view id);

// The element ids a step names, in order: its `id`, `relative_to` and `item_id`
// where they hold a text, then a toolbar step's `item`. The first is the one that
// earns evidence.
std::vector<std::string> step_element_ids(const Step& step);

// What the step does to the element it names; none for operations that earn no
// evidence. web_eval asserts when it has `contains` or `text`, else observes.
std::optional<EvidenceClass> evidence_class(const Step& step) noexcept;

// The `id_catalog` step's document: {"declarations":[…],"schema_version":1}, each
// declaration {"family","keyed","locations","package","version"} in catalogue order.
json::Value declarations_value(std::span<const core::ElementIdEntry> catalogue);

}  // namespace yat::script_protocol
