// The pending deep link: one process-wide slot where the latest link that
// arrived before anything could open it waits, and one set-once notifier told
// when a link arrives.
//
// Any thread may store, take or peek. The notifier runs on the storing thread
// after the slot is released (so it may take the link itself); it is expected to
// hand the work to the UI thread.
//
// Also here: the value text of the native colour picker, the text of a
// "colorpicker:value" event.
#pragma once

#include <optional>
#include <string>

namespace yat::spec {

// Ignores the empty text; otherwise replaces any waiting link and then calls the
// notifier, when one is installed.
void set_pending_link(std::string link);
// The waiting link, leaving the slot empty.
std::optional<std::string> take_pending_link();
// A copy of the waiting link, left in the slot.
std::optional<std::string> peek_pending_link();
// The first call installs the notifier; later calls change nothing. True when
// this call installed it.
bool set_pending_link_notifier(void (*notifier)());

// Red, green, blue and alpha separated by single blanks, each the shortest text
// that reads back to the same value, without exponent ("1 0.5 0 1").
std::string color_value_text(double red, double green, double blue, double alpha);

}  // namespace yat::spec
