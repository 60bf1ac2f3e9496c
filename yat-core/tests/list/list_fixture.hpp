// List models over plain vectors, for the list tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "yat/core/list/list_model.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core::testing {

// The list node the list tests drive.
inline constexpr NodeId list_node{7, 1};

// The application's rows: an id per row and, for sectioned lists, a key per row.
struct VectorRows {
    std::vector<std::uint64_t> ids;
    std::vector<std::uint64_t> keys{};  // empty: no sections
    int key_calls = 0;
    std::vector<std::uint64_t> built{};    // rows whose content was built, in order
    std::vector<std::uint64_t> rebound{};  // rows cells were re-pointed at
};

inline ListCell recording_cell(std::shared_ptr<VectorRows> rows, std::uint64_t row) {
    rows->built.push_back(row);
    return {reactive::create_child_scope(),
            std::make_shared<CellContent>([rows](std::uint64_t r) { rows->rebound.push_back(r); })};
}

inline ListModel model_over(const std::shared_ptr<VectorRows>& rows) {
    ListModel model;
    model.row_count = [rows] { return std::uint64_t(rows->ids.size()); };
    model.row_id = [rows](std::uint64_t row) { return rows->ids.at(row); };
    model.build_row = [rows](std::uint64_t row, NodeId) { return recording_cell(rows, row); };
    if (!rows->keys.empty()) {
        model.sections = RowSections{[rows](std::uint64_t row) {
                                         ++rows->key_calls;
                                         return rows->keys.at(row);
                                     },
                                     [rows](std::uint64_t row, NodeId) { return recording_cell(rows, row); }};
    }
    return model;
}

inline FixedCellBuilder fixed_builder() {
    return [](NodeId) { return ListCell{reactive::create_child_scope(), std::make_shared<CellContent>()}; };
}

}  // namespace yat::core::testing
