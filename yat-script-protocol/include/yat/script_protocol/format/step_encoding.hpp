// A step turned back into its JSON object: "op" with the operation's wire name and
// one member per field, named and formed as steps.def declares them.
//
// Members are added in declaration order, but a `json::Object` keeps its keys in
// byte order, so an encoded tap lists at, id, if_present, modifiers, op, repeat.
// Every field is present (an absent optional value as null, an empty list as []),
// except three that read better left out: screenshot's `timeout_secs` when absent,
// select's `if_present` and nav_back's `native` when false. Integer forms give
// integers and float forms floats (2 stays 2.0); a NaN or infinite float is null.
// A memory size is written back as its byte count. Any thread.
#pragma once

#include "yat/base/json_value.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script_protocol {

// Every step has a JSON form, so this cannot fail.
json::Object encode_step(const Step& step);

}  // namespace yat::script_protocol
