// Value bindings: keep a node in step with a computed source.
//
// A binding is an effect at binding priority under the owner current when it is
// made; it ends when that scope is disposed (removing the node alone does not end
// it: later writes go to a stale id, which the tree ignores). Each run evaluates
// the source tracked, compares the result with the value written last and, only
// when they differ, calls the writer with tracking suspended, then records the
// value. A writer reaches the tree through `with_tree` (or `with_tree_no_flush`
// followed by `flush_tree_work`), so what its write queued is dispatched before
// the value is recorded and nothing the handlers read subscribes the binding.
//
// A seeded binding starts from the value the builder put into the node's props:
// its first run, at once, writes nothing unless the source changed in between. An
// unseeded one writes on its first run.
//
//     bind_value_seeded(title, [=] { return read(source); },
//                       [node](const std::string& t) { set_title(node, t); });
//
// The one trap: a writer must not write its own binding's signals and read them
// back in the same run; it only queues effects. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "yat/base/keys.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::pieces {

template <class Source, class Writer>
reactive::NodeKey bind_value_seeded(std::decay_t<std::invoke_result_t<Source&>> seed, Source source, Writer writer,
                                    reactive::SourceLocation where = reactive::SourceLocation::current()) {
    return reactive::create_binding_effect(std::move(source), std::move(writer), std::optional(std::move(seed)),
                                           where);
}

template <class Source, class Writer>
reactive::NodeKey bind_value(Source source, Writer writer,
                             reactive::SourceLocation where = reactive::SourceLocation::current()) {
    return reactive::create_binding_effect(std::move(source), std::move(writer), std::nullopt, where);
}

// Writes a text to a node: the piece's own patch (a label restyles, a button sets
// its title), one tree access with its flush.
using TextWriter = std::function<void(NodeId node, const std::string& text)>;

// A fixed text was put into the node's props by the builder: nothing to do. A
// computed one is bound, seeded with its current value.
void bind_text_to_node(TextSource text, NodeId node, TextWriter writer);

// Writes a flag to a node: the piece's own patch (enabled, editable, open).
using FlagWriter = std::function<void(NodeId node, bool flag)>;

// A fixed flag was put into the node's props by the builder: nothing to do. A
// computed one is bound: without `applied` its first run, at once, writes the
// current flag; with it (what the builder already applied) only a change writes.
void bind_flag_to_node(FlagSource flag, NodeId node, FlagWriter writer, std::optional<bool> applied = std::nullopt);

// A text field's selection request: each notification of `request` selects
// `range()` of the field's text as it is then, clamped to its characters and put
// in ascending order, on a later turn of the UI thread. Notifications that arrive
// before the request's effect runs give one selection; a notification pending when
// the field is built is not acted on; a field whose owner is gone selects nothing.
struct SelectionRequest {
    reactive::Trigger request;
    std::function<std::pair<std::uint64_t, std::uint64_t>()> range;  // (start, end) in characters
    std::function<std::string()> text;  // read without subscribing
};
reactive::NodeKey bind_selection_request(SelectionRequest request, NodeId field);

// A computed fraction keeps a progress node's value current, clamped to [0, 1]
// before the comparison; a fixed one needs nothing.
void bind_fraction_to_node(FractionSource fraction, NodeId node);

// A link's target: "#route" is an in-app route handed to `navigate` without the
// "#"; anything else is opened with the platform's handler.
void open_link(const std::string& url);

using LinkHandler = std::shared_ptr<const std::function<void(const std::string& url)>>;
// The application's handler when there is one, else `open_link`.
void follow_link(const std::string& url, const LinkHandler& on_link);

}  // namespace yat::pieces
