// What the tests make of a step: decoded from a request line (object form of the
// request) or from a JSON value, as the step or its message without position.
#pragma once

#include <expected>
#include <string>

#include "yat/base/json_value.hpp"
#include "yat/script_protocol/request/request.hpp"

namespace step_decoding {

using Outcome = std::expected<yat::script_protocol::Step, std::string>;

inline Outcome from_line(const std::string& step_json) {
    auto request = yat::script_protocol::decode_request(R"({"token":"t","step":)" + step_json + "}");
    if (!request) return std::unexpected(request.error().message);
    return std::move(request->step);
}

inline Outcome from_value(const std::string& step_json) {
    yat::json::Reader reader(step_json);
    auto value = yat::json::read_value(reader);
    if (!value) return std::unexpected("not JSON");
    auto step = yat::script_protocol::decode_step(std::move(*value));
    if (!step) return std::unexpected(step.error().message);
    return std::move(*step);
}

inline Outcome refused(std::string message) { return std::unexpected(std::move(message)); }

}  // namespace step_decoding
