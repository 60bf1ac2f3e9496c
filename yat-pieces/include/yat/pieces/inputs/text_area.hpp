// `TextArea`: a multi-line text input ("yat.text_area") bound two-way to a text.
//
// Every typed text is recorded on the node for automation and written to the
// binding; the binding's change then comes back and, being the area's own text,
// sends nothing; a text the binding refuses is replaced by the bound one. A text
// past `max_bytes` bytes of UTF-8 is cut as a box with a length limit takes a
// paste (what the change inserted goes at a character boundary, what it kept of
// the bound text stays), the area is told to show the cut text and, once the
// binding has the cut text, `on_cut` runs (to tell the person). A change
// from elsewhere sends one `Text` patch that relayouts the
// window, since the area's height follows its text between `min_lines` and
// `max_lines` (0: no limit; a limit below `min_lines` is raised to it). The
// placeholder is read once. A computed `editable`, `selectable` or `spell_check`
// is sent once right after the build, then on each change.
//
//     TextArea body(make_binding_cell(body_signal));
//     body.min_lines = 3;
//
// The one trap: the effects and the handler end with the owner scope current at
// the build. UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "yat/core/piece/modifiers.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

struct TextArea final : core::Piece {
    explicit TextArea(reactive::BindingCell<std::string> value_) : value(value_) {}

    reactive::BindingCell<std::string> value;
    std::optional<TextSource> placeholder{};  // read once, at the build
    BoolSource editable = true;
    BoolSource selectable = true;
    BoolSource spell_check = true;
    core::SharedAction on_submit{};
    std::uint32_t min_lines = 0;
    std::uint32_t max_lines = 0;
    std::optional<std::uint32_t> max_bytes{};  // none: no limit
    core::SharedAction on_cut{};

    NodeId build(const NodeId& parent) override;
};

}  // namespace yat::pieces
