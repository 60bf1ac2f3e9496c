// `TextField`: a one-line text input ("yat.text_field") bound two-way to a text.
//
// Every typed text is written to the binding at once, cut after `max_chars`
// characters (the field is then told to show the cut text). The binding's change
// comes back to the field as a `Text` patch marked as the field's own, which the
// native side ignores, so typing is never overwritten. A secure field is never
// handed its typed password back: it hears only, as such a patch, that it now
// holds a text or none (shown to automation as a mask). A change from elsewhere
// replaces the field's text and drops the text typed since the last commit; a
// submit or a loss of focus writes that typed text once more (submit then runs
// `on_submit`, also when nothing was typed). A text the binding refuses is
// dropped and the field shows the bound text again.
//
// `secure`, `read_only`, `max_chars`, `input_option` and `content_kind` reach the
// field as one `TextInputTraits` record, sent at build only when it is not the
// default and again whenever a computed `secure` or `read_only` changes it; the
// tree keeps a secure field's typed texts from the event observer. Each
// notification of `select_request`'s trigger selects its range of the text as it
// is at the end of that turn, on a later turn.
//
//     TextField title(make_binding_cell(title_signal));
//     title.placeholder = localized(LocalizedText("title_placeholder"));
//
// The one trap: the effects, the handler and the pending text end with the owner
// scope current at the build. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "yat/core/piece/modifiers.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/trigger.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

// A request to select characters [start, end) of a text field's text.
struct SelectRequest {
    reactive::Trigger trigger;
    std::shared_ptr<const std::function<std::pair<std::uint64_t, std::uint64_t>()>> range;
};

struct TextField final : core::Piece {
    explicit TextField(reactive::BindingCell<std::string> value_) : value(value_) {}

    std::optional<TextSource> placeholder{};  // none: no placeholder
    std::optional<std::uint32_t> max_chars{};  // Unicode scalar values
    reactive::BindingCell<std::string> value;
    core::SharedAction on_submit{};
    BoolSource secure = false;
    BoolSource read_only = false;
    BoolSource enabled = true;
    std::optional<SelectRequest> select_request{};
    std::uint8_t input_option = 0;
    std::uint8_t content_kind = 0;  // 0-11; the native side picks the keyboard from it

    NodeId build(const NodeId& parent) override;
};

}  // namespace yat::pieces
