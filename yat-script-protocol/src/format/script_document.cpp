/*
 * Builds the JSON tree of a script document from the inside out, then hands it to `yaml_text`.
 * Each step is encoded, laid over its extra members and wrapped under its wire name; the entries
 * form the "flow" array. A recording takes the same path as a document with no extras.
 */
#include "yat/script_protocol/format/script_document.hpp"

#include "yaml_text.hpp"
#include "yat/script_protocol/format/step_encoding.hpp"

namespace yat::script_protocol {

json::Object step_object(const Step& step) { return encode_step(step); }

json::Object script_step_object(const ScriptStep& step) {
    json::Object merged = step.extra;
    // The encoder writes `native` only when it is true; an extra "native" must not
    // stand in for a false one.
    if (std::holds_alternative<steps::NavBack>(step.step)) merged.erase("native");
    // Assigning rather than inserting lets the step's own field win over an extra of the same
    // name.
    for (auto& [key, value] : step_object(step.step)) merged.insert_or_assign(key, std::move(value));
    return merged;
}

json::Object flow_entry(const ScriptStep& step) {
    json::Object fields = script_step_object(step);
    fields.erase("op");
    // The test looks at `step.extra`, not the merged object: a null `id` stays only if the extras
    // have an "id" member, whatever its value there.
    std::erase_if(fields, [&step](const auto& member) {
        return member.second.template is<std::nullptr_t>() && !step.extra.contains(member.first);
    });
    json::Object entry;
    entry.emplace(std::string(wire_name(step.step)),
                  fields.empty() ? json::Value(nullptr) : json::Value(std::move(fields)));
    return entry;
}

std::string document_to_yaml(const ScriptDocument& document) {
    json::Object tree = document.extra;
    // Erased even when `stop_on_failure` is false, so an extra member cannot set the policy.
    tree.erase("on_failure");
    if (document.stop_on_failure) tree.insert_or_assign("on_failure", "stop");
    json::Array flow;
    flow.reserve(document.flow.size());
    for (const auto& step : document.flow) flow.emplace_back(flow_entry(step));
    tree.insert_or_assign("flow", std::move(flow));
    return yaml_text(tree);
}

std::string recording_to_yaml(const std::vector<Step>& steps) {
    ScriptDocument document;
    document.flow.reserve(steps.size());
    for (const auto& step : steps) document.flow.push_back(ScriptStep{step, {}});
    return document_to_yaml(document);
}

}  // namespace yat::script_protocol
