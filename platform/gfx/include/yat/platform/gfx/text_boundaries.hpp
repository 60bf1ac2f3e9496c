// Where a caret may stand and where words begin and end in a text, as a text
// box moves through it: user-perceived characters (grapheme clusters: a letter
// with its combining marks, an emoji sequence, a surrogate pair) and words by
// the Unicode rules, through ICU. Positions are UTF-16 offsets.
//
// Each call looks at the text around the position only, so moving through a
// long text costs the same at its end as at its start. The one trap: an
// offset inside a cluster is no caret stop; snap it first.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace yat::platform::gfx {

// The next and the previous caret stop; the text's ends answer themselves.
std::size_t next_caret_stop(std::u16string_view text, std::size_t at);
std::size_t previous_caret_stop(std::u16string_view text, std::size_t at);
bool is_caret_stop(std::u16string_view text, std::size_t at);

// Ctrl with the arrows: the start of the next word (after the spaces that
// follow this one), and the start of this word or of the one before.
std::size_t next_word_start(std::u16string_view text, std::size_t at);
std::size_t previous_word_start(std::u16string_view text, std::size_t at);
// The word (or run of spaces, or punctuation mark) a double click at `at`
// selects: its start and end.
std::pair<std::size_t, std::size_t> word_around(std::u16string_view text, std::size_t at);

}  // namespace yat::platform::gfx
