// Texts of 64-bit floats that read back as the same number.
//
// `shortest_text` is the shortest decimal that `strtod` turns back into the same
// double, in fixed notation (never an exponent): 1 is "1", 0.25 is "0.25", 1e16 is
// "10000000000000000", -0 is "-0". NaN and the infinities are "NaN", "inf" and
// "-inf". `float_text` is the same with ".0" after a whole number (3.0 is "3.0",
// -0 is "-0.0"), the form in which messages and replies show a float so that it
// never reads as an integer.
//
// Trap: a fixed text can be long: 5e-324 takes over 320 characters.
#pragma once

#include <string>

namespace yat {

void append_shortest_text(std::string& out, double value);
std::string shortest_text(double value);

std::string float_text(double value);

}  // namespace yat
