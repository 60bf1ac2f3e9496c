// `Response`: the automation engine's answer to one request line, and the form in
// which a connection's memory watch reports its samples unasked.
//
// A reply travels as one line: the compact JSON object of `encode_response`, then a
// line feed (`response_line`). Members are written in field order and left out as
// the comments below say; no blank, tab or line break stands outside a string.
// Every producer starts from `Response::failure` (or `Response::success`) and sets
// only the fields it fills.
//
// Trap: `fast_retry` belongs to the engine's retry loop and is never written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/base/json_value.hpp"

namespace yat::script_protocol {

// How a step touched the declared element it names.
enum class EvidenceClass : std::uint8_t {
    Interaction,  // acted on it
    Assertion,    // asserted a property of it
    Observed,     // waited for or read it without asserting
    Negative,     // asserted that it is missing or hidden
};
// "interaction", "assertion", "observed", "negative".
std::string_view evidence_class_name(EvidenceClass evidence) noexcept;

struct IdEvidence {
    std::string family;  // the declared family the step's element id belongs to
    EvidenceClass evidence_class = EvidenceClass::Interaction;  // written as "class"
    bool operator==(const IdEvidence&) const = default;
};

struct MemorySample {
    std::optional<std::uint64_t> bytes;  // none when the measurement failed (written as null)
    std::string metric;                  // what was measured: "working_set" for the memory watch
    bool operator==(const MemorySample&) const = default;
};

// The fields in wire order.
struct Response {
    std::vector<IdEvidence> id_evidence;  // written only when not empty
    bool ok = false;
    std::optional<std::string> error;
    bool retryable = false;
    std::optional<std::string> png_base64;  // RFC 4648 standard alphabet, padded
    bool screenshot_unsupported = false;
    std::optional<std::uint32_t> capture_revision;  // a present 0 is written
    std::optional<bool> fast_animations;             // a present false is written
    std::optional<json::Value> data;                 // a present null is written
    std::optional<MemorySample> memory_sample;
    bool main_thread_stalled = false;  // written only when true
    bool fast_retry = false;           // the next retry comes after 16 ms, not 100; never written

    static Response failure(std::string_view message, bool retryable);
    static Response success();
    bool operator==(const Response&) const = default;
};

// The compact JSON object of a reply, without the line feed. Cannot fail: every
// field has a JSON form and a non-finite float in `data` is written as null.
std::string encode_response(const Response& response);
// The whole line a connection receives: the object and one line feed.
std::string response_line(const Response& response);

}  // namespace yat::script_protocol
