#include "held_value.hpp"

#include <fmt/format.h>

#include "yat/base/debug_text.hpp"
#include "yat/base/float_text.hpp"
#include "yat/base/overloaded.hpp"

namespace yat::script_protocol {

std::string describe(const HeldValue& value) {
    return std::visit(yat::Overloaded{
                          [](std::nullptr_t) -> std::string { return "null"; },
                          [](bool b) -> std::string { return fmt::format("boolean `{}`", b); },
                          [](std::uint64_t n) -> std::string { return fmt::format("integer `{}`", n); },
                          [](std::int64_t n) -> std::string { return fmt::format("integer `{}`", n); },
                          [](double n) { return fmt::format("floating point `{}`", float_text(n)); },
                          [](const std::string& s) { return "string " + debug_quoted(s); },
                          [](const HeldArray&) -> std::string { return "sequence"; },
                          [](const HeldMembers&) -> std::string { return "map"; },
                      },
                      value.data);
}

json::Value to_json(HeldValue&& value) {
    return std::visit(yat::Overloaded{
                          [](std::string&& s) { return json::Value(std::move(s)); },
                          [](HeldArray&& elements) {
                              json::Array array;
                              array.reserve(elements.size());
                              for (HeldValue& element : elements) array.push_back(to_json(std::move(element)));
                              return json::Value(std::move(array));
                          },
                          [](HeldMembers&& members) {
                              json::Object object;
                              for (auto& [key, member] : members)
                                  object.insert_or_assign(std::move(key), to_json(std::move(member)));
                              return json::Value(std::move(object));
                          },
                          [](auto scalar) { return json::Value(scalar); },
                      },
                      std::move(value.data));
}

HeldValue to_held(json::Value&& value) {
    return std::visit(yat::Overloaded{
                          [](std::string&& s) { return HeldValue{std::move(s)}; },
                          [](json::Array&& elements) {
                              HeldArray array;
                              array.reserve(elements.size());
                              for (json::Value& element : elements) array.push_back(to_held(std::move(element)));
                              return HeldValue{std::move(array)};
                          },
                          [](json::Object&& object) {
                              HeldMembers members;
                              members.reserve(object.size());
                              for (auto& [key, member] : object) members.emplace_back(key, to_held(std::move(member)));
                              return HeldValue{std::move(members)};
                          },
                          [](auto scalar) { return HeldValue{scalar}; },
                      },
                      std::move(value.data));
}

}  // namespace yat::script_protocol
