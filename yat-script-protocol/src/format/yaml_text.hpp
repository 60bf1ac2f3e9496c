// A JSON value tree written as one YAML 1.2 block-style document, for script
// documents. Our own writer: it fixes the layout the recorder reads.
//
// Layout: the top-level mapping's keys at column 0, its sequences not indented
// under their key ("flow:" then "- tap:" lines at column 0); a mapping inside a
// sequence item starts on the "- " line; each deeper level 2 columns more; empty
// collections as [] and {}; a key longer than 1024 characters as written is an
// explicit "? " key. Scalars read back as the same JSON values: a text
// the core schema or a YAML 1.1 reader would take for null, a bool or a number,
// or that a plain scalar cannot hold, is single-quoted; one with line feeds and
// otherwise printable is a literal block; one with CR or another unprintable
// character is double-quoted with escapes. Text that is not UTF-8 shows U+FFFD.
#pragma once

#include <string>

#include "yat/base/json_value.hpp"

namespace yat::script_protocol {

std::string yaml_text(const json::Object& document);

}  // namespace yat::script_protocol
