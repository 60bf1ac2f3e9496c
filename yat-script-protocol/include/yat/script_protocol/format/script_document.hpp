// Script documents: a saved automation flow, written as YAML and never read back.
//
// The recorder hands its steps to `recording_to_yaml` and adds its own comments to
// the text. It relies on two things: only a step's first line begins at column 0
// with "- ", and every scalar field of a step stands on its own line beginning,
// after its indentation, with the field name and a colon ("id:", "route:").
//
// The JSON tree behind the text: {"flow":[{op: fields-or-null}, …], "on_failure":
// "stop" when set, plus the document's extra members}, keys in byte order at every
// level. A step's null fields are left out unless its `extra` names them; a step
// left with no field is written as "- undo: null". Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

#include "yat/base/json_value.hpp"
#include "yat/script_protocol/step/step.hpp"

namespace yat::script_protocol {

struct ScriptStep {
    Step step;
    json::Object extra;  // further members; the step's own fields are laid over them
};

struct ScriptDocument {
    std::vector<ScriptStep> flow;
    bool stop_on_failure = false;  // written as "on_failure": "stop"
    json::Object extra;            // further members; "flow" and "on_failure" never pass
};

// The YAML text of a new document holding the recorded steps.
std::string recording_to_yaml(const std::vector<Step>& steps);
std::string document_to_yaml(const ScriptDocument& document);

// The pieces, each one level of the tree.
json::Object step_object(const Step& step);                  // as `encode_step`, "op" included
json::Object script_step_object(const ScriptStep& step);     // the fields laid over `extra`
json::Object flow_entry(const ScriptStep& step);             // {op: fields or null}

}  // namespace yat::script_protocol
