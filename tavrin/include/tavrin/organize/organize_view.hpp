// The organize page: create, rename, colour, group, trash and restore the lists
// and groups. Every change is one `Scene::create_item` or `Scene::edit`, so it is
// stored, synced and shown in the sidebar like any other edit; removing never
// deletes, it sets "trash" and the row stays to be restored.
//
// Two sections (groups, then lists), each with a name field and a create button
// over keyed rows of every document of its kind, live ones first, each part in id
// order. A row keeps its key (the document id) through every change. UI thread only.
#pragma once

#include <string>

#include "tavrin/model/document.hpp"
#include "tavrin/model/orders.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/reactive/signal.hpp"

namespace tavrin {

yat::core::BoxedPiece organize_view(const Scene& scene);
yat::core::BoxedPiece organize_section(const Scene& scene, Kind kind);

// Creates a document of `kind` titled with the trimmed name and empties the name;
// a blank name does nothing, a refused creation keeps the name.
void organize_create(const Scene& scene, Kind kind, const yat::reactive::Signal<std::string>& new_name);

// One row: title field, colour, group (lists only) and the trash button.
yat::core::BoxedPiece organize_row(const Scene& scene, Kind kind, yat::reactive::Signal<KindEntry> row);

// Writes "trash" from the row's own flag: "1" for a live row, "0" for a trashed one.
void toggle_trash(const Scene& scene, const yat::reactive::Signal<KindEntry>& row);

}  // namespace tavrin
