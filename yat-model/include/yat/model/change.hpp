// One change of a model, as the keyed model store reports it to listeners.
//
// A change names what changed by a path of 64-bit segments: the model's type id,
// then the record's `KeyId` (all ones for the whole collection), then, for a
// field-level change, the FNV-1a hash of the field name. Changes are built on the
// thread that changes the model and handed to that thread's listeners by reference.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yat::model {

// A record's key as a 64-bit id: below 2^63 the integer key itself, with bit 63
// set an interned key (see keys.hpp).
using KeyId = std::uint64_t;

// The path segment that stands for "no single record": the whole collection.
inline constexpr std::uint64_t all_records = ~std::uint64_t{0};

enum class ChangeKind : std::uint8_t { Updated = 0, Inserted = 1, Removed = 2, Moved = 3 };

struct Change {
    std::vector<std::uint64_t> path;
    std::string field;
    // Type-erased extras some changes carry (positions and rows of a record store).
    std::shared_ptr<const std::any> first_payload;
    std::shared_ptr<const std::any> second_payload;
    // The thread's current origin label when the change was built.
    std::optional<std::string> origin;
    ChangeKind kind = ChangeKind::Updated;
};

}  // namespace yat::model
