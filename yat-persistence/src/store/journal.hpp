// The change journal of a transaction: one record per written row.
#pragma once

#include <algorithm>
#include <vector>

#include "yat/persistence/pending_edits.hpp"

namespace yat::persistence {

// The edit record's lists (origins, fields, whole tables) hold each value once.
template <class T>
void add_unique(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

void merge_change(RowChange& existing, RowChange incoming);
// A record for a row already in the journal (same table, equal key) merges into
// its entry; any other is appended.
void merge_into_journal(std::vector<ChangeRecord>& journal, std::vector<ChangeRecord> changes);

}  // namespace yat::persistence
