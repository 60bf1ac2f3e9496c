// The shim's small system queries: installed fonts, the icon font, monitors,
// the OS build, and opening URLs. The pure rules are here for their tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yat::xaml {

// DirectWrite's weight to a class 100 ... 900: 350 is 400, 349 is 300.
int weight_class(int weight);
// Copies at most `capacity - 1` bytes and a terminator, never splitting a UTF-8 sequence.
void copy_utf8_cut(std::string_view text, char* out, std::size_t capacity);
// A scheme (a letter, then letters, digits, "+", "-", "."), a colon, then text
// without blanks or control characters.
bool is_absolute_uri(std::string_view text);
// "Segoe Fluent Icons" when the Windows fonts folder holds SegoeIcons.ttf, else
// "Segoe MDL2 Assets"; decided once per process.
const char* icon_font_face();

// The command line of a jump-list task that opens `url`, quoted so that it
// reaches the started process as one argument.
std::string jump_task_arguments(std::string_view url);

}  // namespace yat::xaml
