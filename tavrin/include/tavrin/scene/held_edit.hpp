// A note's text held between its keys and its write: typing into a long note
// would otherwise write the whole document at every key, before the key's frame.
//
// `Scene::edit` of a held field checks the text as the store will, shows it in
// `documents` at once and posts one write to the UI thread, due a little after
// the key's frame; the keys typed before it runs join the same write. The document shown is the stored one with
// the held text set by this device's actor, so the write's document is equal to
// it and `documents` is not written again. Anything else that writes the store
// for the scene writes the held text first; the scene's end writes it as well.
//
// The one trap: the held document is the one the store held when the first key
// came. A write of the same document made meanwhile outside the scene (a merge)
// changes nothing here; the held write then starts from the stored document and
// `documents` takes what it committed. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tavrin/model/document.hpp"

namespace tavrin {

struct Scene;

// Whether an edit of `field` is held rather than written at once: a note's text,
// the one field long enough for its write to cost a key's time.
bool held_field(std::string_view field) noexcept;

struct HeldEdit {
    std::optional<Document> base;  // the document as stored before the held text; none: nothing held
    std::string field;
    std::string value;
    bool posted = false;  // a task that writes it is on the UI thread's queue
};

// A new holder for `scene`, whose owner's end writes what it holds.
void hold_edits_of(Scene& scene);
// `Scene::edit` of a held field.
bool hold_edit(const Scene& scene, std::string_view id, std::string_view field, std::string value);

}  // namespace tavrin
