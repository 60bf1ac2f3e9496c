// The record of which documents `Scene::put_document` wrote, kept beside the
// `documents` signal so that what is derived from every document (the item list,
// the smart views' counts, the sidebar's tags and lists, the parent choices) can
// follow an edit by the changed documents alone instead of passing over all of them.
//
// Each entry ties one write of the signal to the write stamps before and after it
// and keeps the document it replaced, up to a number of entries and of the texts'
// bytes they keep: each key in a long note replaces the whole note, and a record
// of a thousand of those would hold a thousand copies of it. A write made
// otherwise (a test that sets the map) leaves a gap in that chain of stamps; a
// reader that meets a gap, or asks about writes older than the record keeps,
// gets nothing and rebuilds from the whole map. UI thread only, like the signal.
//
// The trap: a `DocumentChange` points into the record; it is valid until the next
// `record`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/model/document.hpp"
#include "yat/base/keys.hpp"

namespace tavrin {

struct DocumentChange {
    std::string_view id;
    const Document* before = nullptr;  // as it was before the span's first write of it; null: absent
};

class DocumentChanges {
public:
    // Entries kept, and the bytes of the replaced documents' texts they may keep
    // beside the last one: a reader further behind rebuilds.
    static constexpr std::size_t kept = 1024;
    static constexpr std::size_t kept_bytes = std::size_t{2} << 20;

    // One write of the signal: its stamps before and after, the id written and the
    // document it replaced (none: a new entry).
    void record(std::uint64_t before, std::uint64_t after, std::string id, std::optional<Document> replaced);

    // The documents written from stamp `from` to stamp `to`, each once, in id order;
    // none when a write in between is not in the record. Equal stamps: nothing changed.
    std::optional<std::vector<DocumentChange>> between(std::uint64_t from, std::uint64_t to) const;

private:
    struct Entry {
        std::uint64_t before = 0;
        std::uint64_t after = 0;
        std::string id;
        std::optional<Document> replaced;
        std::size_t bytes = 0;  // of the replaced document's texts
    };
    std::deque<Entry> entries_;  // in write order, so by growing stamps
    std::size_t bytes_ = 0;      // of every entry's
};

// A derived value's place in the record: the write stamp of the documents signal it
// last caught up with.
class ChangeCursor {
public:
    // The documents written since the last call (the stamp is read untracked); none
    // on the first call, without a record, or when the record cannot tell.
    std::optional<std::vector<DocumentChange>> advance(const DocumentChanges* changes, yat::NodeKey documents);

private:
    std::optional<std::uint64_t> seen_;
};

}  // namespace tavrin
