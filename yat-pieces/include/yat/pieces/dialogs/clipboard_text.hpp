// `clipboard_set_text`: puts a text on the system clipboard as Unicode text.
//
// Invalid UTF-8 is shown with U+FFFD, as everywhere else. True when the
// clipboard now holds the text; on any failure false, with the clipboard closed
// again and no memory block left behind (a failure after emptying leaves the
// clipboard empty). Callers may ignore the answer. Any thread; the clipboard is
// held open only for the call.
#pragma once

#include <string_view>

namespace yat::pieces {

bool clipboard_set_text(std::string_view text);

}  // namespace yat::pieces
