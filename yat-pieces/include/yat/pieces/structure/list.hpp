// `List<T>`: the virtualised list piece, one "yat.list" node fed by a `ListModel`.
//
// The native list asks the model for rows as it shows them; each cell is built in
// a scope of its own from the row's item and key signals and later rebound by
// writing them. Rows are identified by the key hash of their key text, as in
// `ForEach`, over the same `KeyedRows`. A rows effect keeps the native list in step
// with the items: a diff of row ids through the core, a reload, or nothing when the
// native list already shows the order (a delete or move it made itself, which the
// application followed). Around that: selection callbacks and binding, activation,
// row actions, guarded delete and reorder, sections, header, footer and empty
// views, spacers, end following, end reached, visible rows, scroll requests and
// a boolean mode. Callbacks receive key texts; indices are rows of the items.
//
//     List<Task> list;
//     list.items = [=] { return tasks.get(); };
//     list.key = [](const Task& t) { return t.id; };
//     list.cell = [](Signal<Task> task, Signal<std::string>) { return task_row(task); };
//     list.on_select = [=](const std::string& id) { selected.set(id); };
//
// Selections, reveals and the selected rows reach the native list through tasks
// posted to the UI thread, after the row changes of the same turn (needs
// `MAIN_POSTER`). The one trap: the piece's items and key are taken by its build;
// building the same value twice fails with "List built once". UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/panic.hpp"
#include "yat/core/list/list_model.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/pieces/structure/keyed_rows.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/trigger.hpp"

namespace yat::pieces {

// The native list's row height: none lets the rows size themselves.
struct RowHeight {
    std::optional<double> fixed;
    static RowHeight automatic() { return {}; }
    static RowHeight of(double height) { return {height}; }
};

struct DeleteOptions {
    std::optional<TextSource> label{};
    std::function<void(std::uint64_t row)> on_delete{};
    std::function<bool(std::uint64_t row)> can_delete{};  // none: every row
    BoolSource enabled = true;
};

struct ReorderVerdict {
    enum class Kind : std::uint8_t { Allow = 0, Deny = 1, MoveTo = 2 } kind = Kind::Allow;
    std::uint64_t row = 0;  // for `MoveTo`
    static ReorderVerdict allow() { return {}; }
    static ReorderVerdict deny() { return {Kind::Deny, 0}; }
    static ReorderVerdict move_to(std::uint64_t row) { return {Kind::MoveTo, row}; }
};

struct ReorderOptions {
    std::function<void(std::uint64_t from, std::uint64_t to)> on_move{};
    std::function<ReorderVerdict(std::uint64_t from, std::uint64_t to)> can_move{};  // none: allow
    BoolSource enabled = true;
};

// A single selected value, compared with row ids (`value_of` must hash keys as the
// rows do for a row to be found).
struct SelectionBinding {
    std::function<std::optional<std::uint64_t>()> get{};  // tracked
    std::function<void(std::optional<std::uint64_t>)> set{};
    std::function<std::uint64_t(const std::string& key)> value_of{};
};

struct ScrollRequest {
    std::uint64_t row = 0;
    bool align_top = false;
    bool animated = false;
    friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};

struct ScrollRequestSource {
    std::function<std::optional<ScrollRequest>()> request{};  // tracked
    std::function<void()> clear{};
};

// An action offered on a row's edge: a swipe action whose title follows its
// source, with the handler it runs.
struct RowAction {
    TextSource title = std::string();
    std::optional<spec::Rgba> tint{};
    std::uint8_t style = 0;
    std::optional<spec::SymbolIcon> icon{};
    std::function<void()> handler{};
};
using RowActions = std::function<std::vector<RowAction>(std::uint64_t row)>;

// The swipe actions the core shows for row actions: each title read now (tracked
// when the caller tracks), the handlers left out.
std::vector<core::SwipeAction> resolve_swipe_actions(const std::vector<RowAction>& actions);

struct EndReached {
    double threshold = 0.0;
    std::function<void()> callback{};
};

struct ListSpacer {
    double height = 0.0;  // shown when above 0
    double second = 0.0;  // carried to the core, unread by the list
};

// Everything of a list that does not depend on its item type.
struct ListOptions {
    RowHeight row_height{};
    std::optional<double> follow_end{};  // the distance within which the list follows its end
    std::optional<DeleteOptions> delete_rows{};
    std::function<void(const std::string& key)> on_select{};
    std::function<void(const std::string& key)> on_activate{};
    std::function<void(std::vector<std::string> keys)> on_select_many{};
    std::function<std::vector<std::uint64_t>()> selected_rows{};  // tracked
    std::optional<SelectionBinding> selection{};
    std::optional<reactive::Trigger> scroll_to_end{};
    std::optional<ScrollRequestSource> scroll_request{};
    // Half-open: (first row, end row) of the rows shown.
    std::optional<reactive::Signal<std::pair<std::uint64_t, std::uint64_t>>> visible_rows{};
    std::optional<EndReached> end_reached{};
    std::function<core::BoxedPiece()> header{};
    std::function<core::BoxedPiece()> footer{};
    std::function<core::BoxedPiece()> empty{};
    ListSpacer top_spacer{};
    ListSpacer bottom_spacer{};
    std::optional<ReorderOptions> reorder{};
    RowActions leading_actions{};
    RowActions trailing_actions{};
    BoolSource mode = false;
    std::function<std::uint64_t(std::uint64_t row)> section_of{};  // with a section header
    std::array<std::uint8_t, 3> native_options{0, 0, 2};
};

namespace detail {

// The list's rows erased from their item type.
class ListRows {
public:
    virtual ~ListRows() = default;
    virtual std::shared_ptr<const std::vector<std::uint64_t>> refresh() = 0;
    virtual std::size_t count() = 0;
    virtual std::uint64_t id_at(std::size_t row) = 0;
    virtual std::optional<std::string> key_at(std::size_t row) = 0;
    virtual std::optional<std::size_t> find(std::uint64_t id) = 0;
    virtual std::vector<std::uint64_t> ids() = 0;
    virtual bool remove_row(std::size_t row) = 0;
    virtual bool move_row(std::size_t from, std::size_t to) = 0;
    // A row's cell (or, with `header`, its section header's) under `parent`.
    virtual core::ListCell build_cell(std::uint64_t row, NodeId parent, bool header) = 0;
    virtual bool has_section_header() const = 0;
};

NodeId build_list(const NodeId& parent, ListOptions options, std::shared_ptr<ListRows> rows);

}  // namespace detail

template <class T>
using CellBuilder = std::function<core::BoxedPiece(reactive::Signal<T> item, reactive::Signal<std::string> key)>;

template <class T>
class List final : public core::Piece, public ListOptions {
public:
    std::function<std::vector<T>()> items{};
    // In place of `items`: the items as a list the caller shares, which the piece
    // keeps as it is (a long list is not copied on every change).
    std::function<std::shared_ptr<const std::vector<T>>()> shared_items{};
    std::function<std::string(const T&)> key{};
    CellBuilder<T> cell{};
    CellBuilder<T> section_header{};  // with `section_of`

    NodeId build(const NodeId& parent) override {
        auto rows = std::make_shared<Rows>();
        if (taken_ || (!items && !shared_items) || !key) panic("List built once");
        taken_ = true;
        rows->keyed = shared_items ? KeyedRows<T>::make(std::move(shared_items), std::move(key))
                                   : KeyedRows<T>::make(std::move(items), std::move(key));
        items = nullptr;
        shared_items = nullptr;
        key = nullptr;
        rows->cell = std::make_shared<const CellBuilder<T>>(cell);
        if (section_header) rows->header = std::make_shared<const CellBuilder<T>>(section_header);
        return detail::build_list(parent, static_cast<ListOptions&>(*this), std::move(rows));
    }

private:
    struct Rows final : detail::ListRows {
        std::shared_ptr<KeyedRows<T>> keyed;
        std::shared_ptr<const CellBuilder<T>> cell;
        std::shared_ptr<const CellBuilder<T>> header;

        std::shared_ptr<const std::vector<std::uint64_t>> refresh() override { return keyed->refresh(); }
        std::size_t count() override { return keyed->count(); }
        std::uint64_t id_at(std::size_t row) override { return keyed->id_at(row); }
        std::optional<std::string> key_at(std::size_t row) override { return keyed->key_at(row); }
        std::optional<std::size_t> find(std::uint64_t id) override { return keyed->find(id); }
        std::vector<std::uint64_t> ids() override { return keyed->ids(); }
        bool remove_row(std::size_t row) override { return keyed->remove_row(row); }
        bool move_row(std::size_t from, std::size_t to) override { return keyed->move_row(from, to); }
        bool has_section_header() const override { return static_cast<bool>(header); }

        core::ListCell build_cell(std::uint64_t row, NodeId parent, bool for_header) override {
            const ScopeKey scope = reactive::create_child_scope();
            auto signals = reactive::with_owner(scope, [&] { return keyed->row_signals(row); });
            if (!signals) return {scope, std::make_shared<core::CellContent>()};
            const auto& builder = for_header ? header : cell;
            const ScopeKey content = reactive::with_owner(scope, [] { return reactive::create_child_scope(); });
            reactive::with_owner(content, [&] { core::build_boxed_piece((*builder)(signals->item, signals->key), parent); });
            return {scope, std::make_shared<core::CellContent>(
                               [keyed = keyed, s = *signals](std::uint64_t at) { keyed->update_row(at, s); })};
        }
    };

    bool taken_ = false;
};

}  // namespace yat::pieces
