// `ListDriver`: the fake's native list, one per `configure_list`.
//
// It does what a virtualised native list does with the adapter the tree handed it:
// keeps a mirror of the item ids it shows (read again on a reload, stepped through
// applied changes in order), realises row containers for a visible range, reusing
// the container that already shows an item, else one recycled after
// `cell_unbound`, else a new one, asks each container's height, and reports the
// visible range. The test drives it from outside tree access, as native callbacks
// come (or from inside a scripted backend answer, for the paths a busy tree takes).
// It records what the tree told it: steps, height changes, selections and reveals.
//
// Containers are views of the fake that belong to their list, not to the tree: the
// fake's checker flags a tree insert, remove or release of one, a live cell whose
// container went, and a mirror that differs from the adapter's item ids.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "yat/core/list/list_adapter.hpp"
#include "yat/core/tree/native_backend.hpp"

namespace yat::core::testing {

class InMemoryBackend;

class ListDriver {
public:
    ListDriver(InMemoryBackend& fake, NativeHandle view, std::shared_ptr<ListAdapter> adapter);

    struct Container {
        NativeHandle handle = 0;
        std::optional<std::uint64_t> item;  // the item id shown; none: free for reuse
        bool measured = false;              // made only to be measured
        double width = 0.0;                 // the width last passed on
    };
    struct Reveal {
        std::uint64_t position = 0;  // a reveal without a position shows the last row
        bool bottom = false;         // ... at the bottom
        std::uint8_t alignment = 0;
        bool animated = false;
        friend bool operator==(const Reveal&, const Reveal&) = default;
    };

    NativeHandle view() const noexcept { return view_; }
    const ListAdapter& adapter() const noexcept { return *adapter_; }

    // ---- What the user and the display do ----------------------------------------------
    // Shows visible indices [first, last] (clamped to the mirror) at a width.
    void realize(std::uint64_t first, std::uint64_t last, double width);
    // Shows the last realised range again, as the list's layout does after changes.
    void refresh();
    // Builds a container only to measure the row at `index`; answers its height.
    double measure_only(std::uint64_t index, double width);
    void recycle(NativeHandle container);
    // The list lets the container go: `cell_dropped`, and the container's view ends.
    void drop(NativeHandle container);
    double height(NativeHandle container);
    void reset();
    void select(std::uint64_t index);
    void activate(std::uint64_t index);
    // Through the adapter's guards; false when refused.
    bool delete_row(std::uint64_t index);
    std::optional<std::uint64_t> move(std::uint64_t from, std::uint64_t to);
    bool swipe(std::uint64_t index, std::uint8_t edge, std::uint64_t action);

    // ---- What the tree tells it (the fake forwards these) ---------------------------------
    void configure();
    void command(const ListCommand& command);
    void reveal(const ListRevealRequest& request);

    // ---- Records ----------------------------------------------------------------------------------
    std::vector<std::uint64_t> mirror;
    // "reload", "insert 3", "delete 2", "move 1 4", "mode 1", in order.
    std::vector<std::string> steps;
    std::vector<std::pair<NativeHandle, double>> height_changes;  // RowHeightChanged
    std::map<NativeHandle, double> heights;                       // the last height asked or told
    std::vector<std::vector<std::uint64_t>> selections;
    std::vector<Reveal> reveals;
    std::vector<Container> containers;
    std::size_t realize_calls = 0;

    // The container showing an item, or 0.
    NativeHandle container_of(std::uint64_t item) const;
    // The visible index a container shows now, by its item's place in the mirror.
    std::optional<std::uint64_t> index_of(NativeHandle container) const;
    // Problems of the mirror against the adapter's item ids.
    std::vector<std::string> check() const;

private:
    void read_mirror();
    Container* find(NativeHandle container);
    NativeHandle take_free();

    InMemoryBackend* fake_;
    NativeHandle view_;
    std::shared_ptr<ListAdapter> adapter_;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range_;
    double width_ = 0.0;
    // Where steps are applied; kept so that a long list's steps reuse its storage.
    std::vector<std::optional<std::uint64_t>> stepped_;
};

}  // namespace yat::core::testing
