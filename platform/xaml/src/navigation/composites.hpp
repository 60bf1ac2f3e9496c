// What the navigation composites share: where a composite's Content goes in
// its template, reacting to its own properties, and raising its events.
#pragma once

#include "model/properties.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace xaml::impl {

// The template element a composite's ContentControl Content is shown in; null
// for every element that is not a composite with one.
Node* composite_content_host(Node& control);
void set_composite_content_host(Node& control, const NodePtr& host);

// Runs `update` on `node` after any of `properties` changed on it, from code,
// a style or XamlReader. The callback holds the node weakly.
void on_changes(Node& node, std::initializer_list<const PropertyInfo*> properties, void (*update)(Node&));

// An event raised on `node` with arguments of `cls` whose record `fill` sets up.
template <class Fill>
void raise_with(Node& node, const char* event, const ClassInfo& cls, Fill fill) {
    NodePtr args = make_args(cls);
    args->event.source = handle_of(node.me.lock());
    fill(*args);
    raise(node, event, handle_of(args));
}

// What a SelectionChangedEventArgs reports (lists.cpp).
void fill_selection_args(Node& args, Windows::Foundation::Collections::IVector<IInspectable> added,
                         Windows::Foundation::Collections::IVector<IInspectable> removed);

// Whether `element` is a NavigationView's pane, open over its content.
bool nav_pane_lies_over_content(const Node& element);
// Whether `element` is the scroll viewer of such a pane: it draws the pane's
// edge, a rim and a shadow on the content, which the pane's fill then covers.
bool nav_pane_scroller_lies_over_content(const Node& element);
// What a place of a compact strip, which shows its icon alone, names itself
// by (its Content, for a tool tip); null while its title shows beside its icon.
IInspectable nav_place_hidden_name(const Node& item);

// The nearest ancestor of `from` (itself included) of class `cls` below `stop`.
NodePtr nearest_of(const NodePtr& from, const ClassInfo& cls, const Node* stop);

// An element of `cls` made with its class record, as a handle of T.
template <class T>
T make_part() {
    return T();
}

}  // namespace xaml::impl
