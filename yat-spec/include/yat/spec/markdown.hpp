// Inline markdown for labels: emphasis, strong, code spans, strikethrough and
// links turn into plain display text plus styled runs. There is no block
// syntax; unmatched delimiters are shown as they are.
//
// The recogniser backtracks over failed delimiters. It stops treating
// delimiters as markup past a nesting depth of 32 and past a work budget
// proportional to the source, so no label text can make it run away.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "yat/spec/font.hpp"
#include "yat/spec/text_run.hpp"

namespace yat::spec {

struct StyledText {
    std::string text;
    std::vector<TextRun> runs;  // always valid for `text`
};

// Every run carries `base` as its font. Never fails.
StyledText parse_markdown_inline(std::string_view source, const Font& base);
// The same, also answering the steps taken: those the work budget charges, counted
// on past the budget, so the count stays proportional to the source.
StyledText parse_markdown_inline(std::string_view source, const Font& base, std::size_t& steps);

}  // namespace yat::spec
