// The change journal of a transaction: one record per written row.
#pragma once

#include <vector>

#include "yat/persistence/pending_edits.hpp"

namespace yat::persistence {

void merge_change(RowChange& existing, RowChange incoming);
// A record for a row already in the journal (same table, equal key) merges into
// its entry; any other is appended.
void merge_into_journal(std::vector<ChangeRecord>& journal, std::vector<ChangeRecord> changes);

}  // namespace yat::persistence
