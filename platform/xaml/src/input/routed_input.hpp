// What pointer routing and key and focus routing share: the routed events'
// arguments and their bubbling, and which elements take focus or edit text.
#pragma once

#include "hosting/island.hpp"
#include "input/element_input_hooks.hpp"
#include "model/properties.hpp"

namespace xaml::impl {

// A text box or password box: the caret blinks in it, and it takes keys,
// characters, the pointer and the wheel first.
bool edits_text(const Node& n);
// Takes focus by a press or Tab now.
bool focusable(const Node& n);

// New arguments of class `cls` whose source is `source`, filled by `fill`.
template <class Fill>
NodePtr args_of(const ClassInfo& cls, const NodePtr& source, Fill fill) {
    NodePtr a = make_args(cls);
    a->event.source = handle_of(source);
    fill(a->event);
    return a;
}

// Raises `event` on each element from `from` up to the root; once handled, only
// the handlers added for handled events too.
void bubble(const NodePtr& from, const char* event, const NodePtr& args);

}  // namespace xaml::impl
