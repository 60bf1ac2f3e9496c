/*
 * Builds replies and writes them as JSON text, with a line feed added by `response_line`. `ok`,
 * `retryable` and `screenshot_unsupported` are written in every reply, while the other members
 * appear only when they hold something, so a reader must accept their absence.
 */
#include "yat/script_protocol/reply/response.hpp"

namespace yat::script_protocol {

// These words go into the reply text, so changing one changes what readers receive. The views
// point to literals and stay valid.
std::string_view evidence_class_name(EvidenceClass evidence) noexcept {
    switch (evidence) {
        case EvidenceClass::Interaction: return "interaction";
        case EvidenceClass::Assertion: return "assertion";
        case EvidenceClass::Observed: return "observed";
        case EvidenceClass::Negative: return "negative";
    }
    return "";
}

// Copies the message and leaves `ok` at its default.
Response Response::failure(std::string_view message, bool retryable) {
    Response response;
    response.error = std::string(message);
    response.retryable = retryable;
    return response;
}

Response Response::success() {
    Response response;
    response.ok = true;
    return response;
}

namespace {

// Members appear in the order of these calls, so moving a block changes the text.
void write_response(json::Writer& w, const Response& r) {
    w.begin_object();
    if (!r.id_evidence.empty()) {
        w.key("id_evidence").begin_array();
        for (const auto& evidence : r.id_evidence)
            w.begin_object()
                .key("family")
                .string(evidence.family)
                .key("class")
                .string(evidence_class_name(evidence.evidence_class))
                .end_object();
        w.end_array();
    }
    w.key("ok").boolean(r.ok);
    if (r.error) w.key("error").string(*r.error);
    w.key("retryable").boolean(r.retryable);
    if (r.png_base64) w.key("png_base64").string(*r.png_base64);
    w.key("screenshot_unsupported").boolean(r.screenshot_unsupported);
    if (r.capture_revision) w.key("capture_revision").number(std::uint64_t{*r.capture_revision});
    if (r.fast_animations) w.key("fast_animations").boolean(*r.fast_animations);
    if (r.data) {
        w.key("data");
        json::write_value(w, *r.data);
    }
    // A missing member means no sample was set, while a sample without a count is written with
    // "bytes" as null, so the two cases stay apart.
    if (r.memory_sample) {
        w.key("memory_sample").begin_object().key("bytes");
        if (r.memory_sample->bytes)
            w.number(*r.memory_sample->bytes);
        else
            w.null();
        w.key("metric").string(r.memory_sample->metric).end_object();
    }
    // Written only when true; its absence stands for false.
    if (r.main_thread_stalled) w.key("main_thread_stalled").boolean(true);
    w.end_object();
}

}  // namespace

std::string encode_response(const Response& response) {
    json::Writer writer;
    write_response(writer, response);
    return writer.take();
}

std::string response_line(const Response& response) {
    std::string line = encode_response(response);
    line += '\n';
    return line;
}

}  // namespace yat::script_protocol
