// libFuzzer target: `decode_request` on arbitrary bytes, and `decode_step` on
// the "step" of whatever of them reads as one JSON object. Neither may crash, leak
// or read out of bounds; every request failure names a position inside the line,
// and no failure of a JSON value has one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "yat/base/json_value.hpp"
#include "yat/script_protocol/request/request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto request = yat::script_protocol::decode_request(line);
    if (!request) {
        const auto& position = request.error().position;
        if (!position || position->column > size || position->line > size + 1) std::abort();
    }

    yat::json::Reader reader(line, 127);
    auto value = yat::json::read_value(reader);
    if (!value || !reader.next()) return 0;
    if (auto* object = std::get_if<yat::json::Object>(&value->data)) {
        auto step = object->find("step");
        if (step == object->end()) return 0;
        auto decoded = yat::script_protocol::decode_step(step->second);
        if (!decoded && decoded.error().position) std::abort();
    }
    return 0;
}
