// A JSON value as a step's reader holds it before the operation's field decoder
// reads it: numbers keep their kind and objects keep every member in the order of
// the text, a repeated key included (a choice given as an object with one key twice
// has two members, and a field decoder reports the first duplicate it meets).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "yat/base/json_value.hpp"

namespace yat::script_protocol {

struct HeldValue;
struct HeldMember;
using HeldArray = std::vector<HeldValue>;
using HeldMembers = std::vector<HeldMember>;

struct HeldValue {
    std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, HeldArray, HeldMembers> data;
};

struct HeldMember {
    std::string key;
    HeldValue value;
};

// The field input of one step: the members other than "op" (object form) or the
// elements after the operation's name (array form).
struct StepInput {
    bool array_form = false;
    HeldMembers members;
    HeldArray elements;
};

// How a refusal names the value: "integer `5`", "string \"undo\"", "map", ...
std::string describe(const HeldValue& value);

// Conversions between held and JSON values. A held object becomes a map in which
// the later of a repeated key wins; a JSON value's members arrive in key order.
json::Value to_json(HeldValue&& value);
HeldValue to_held(json::Value&& value);

}  // namespace yat::script_protocol
