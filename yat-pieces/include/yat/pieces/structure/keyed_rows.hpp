// `KeyedRows<T>`: the keyed item record a for-each region and a list share.
//
// It holds the caller's items and key functions and the items as last collected
// (shared with the caller when its function answers a shared list, which a long
// list needs: no item is copied), with the key hash of each (`hash_str_default`
// of the key text, which the native list and every selection also use as the
// row id; one shared list of them per refresh, so the list piece keeps what it
// showed without copying a long list). Rows are matched by hash alone; the key
// text lives in each row's key signal. A row's two signals are made by
// `row_signals` and written by `update_row`, key first, every time: a
// `Signal::set` always notifies, so a kept row sees each refresh.
//
//     auto rows = KeyedRows<Task>::make([=] { return tasks.get(); }, [](const Task& t) { return t.id; });
//     KeyedRows<Task>::Hashes ids = rows->refresh();  // tracked when the caller tracks
//
// The one trap: the items and key functions run with no borrow held, but reading
// the record from inside them while `refresh` stores its result is a borrow
// conflict (a Panic). UI thread only.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/base/siphash.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

template <class T>
struct KeyedSignals {
    reactive::Signal<T> item;
    reactive::Signal<std::string> key;
};

template <class T>
class KeyedRows {
public:
    using SharedItems = std::shared_ptr<const std::vector<T>>;
    using Items = std::shared_ptr<const std::function<SharedItems()>>;
    using Key = std::shared_ptr<const std::function<std::string(const T&)>>;
    using Hashes = std::shared_ptr<const std::vector<std::uint64_t>>;

    KeyedRows(Items items, Key key) : items_(std::move(items)), key_(std::move(key)) {}

    // `items` answers either a `std::vector<T>` or a `SharedItems`.
    template <class I, class K>
    static std::shared_ptr<KeyedRows> make(I&& items, K&& key) {
        return std::make_shared<KeyedRows>(
            shared_source(std::forward<I>(items)),
            std::make_shared<const std::function<std::string(const T&)>>(std::forward<K>(key)));
    }

    // Collects the items and their key hashes; answers the hashes in item order.
    // Items equal to the last ones at either end keep their hashes (a key is a
    // function of its item), so a change in one place of a long list makes keys for
    // that place only; the same shared list again makes none.
    Hashes refresh() {
        SharedItems shared = (*items_)();
        if (!shared) shared = std::make_shared<const std::vector<T>>();
        if (shared == *last_items_.read()) return *last_keys_.read();
        const std::vector<T>& items = *shared;
        std::size_t head = 0;
        std::size_t tail = 0;
        const Hashes keys = *last_keys_.read();
        if constexpr (std::equality_comparable<T>) {
            auto last_shared = last_items_.read();
            const std::vector<T>& last = **last_shared;
            if (keys->size() == last.size()) {
                const std::size_t shorter = std::min(items.size(), last.size());
                head = static_cast<std::size_t>(
                    std::mismatch(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(shorter), last.begin())
                        .first -
                    items.begin());
                tail = static_cast<std::size_t>(
                    std::mismatch(items.rbegin(), items.rbegin() + static_cast<std::ptrdiff_t>(shorter - head),
                                  last.rbegin())
                        .first -
                    items.rbegin());
            }
        }
        std::shared_ptr<std::vector<std::uint64_t>> made = std::exchange(spare_keys_, nullptr);
        if (!made || made.use_count() != 1) made = std::make_shared<std::vector<std::uint64_t>>();
        std::vector<std::uint64_t>& hashes = *made;
        hashes.clear();
        hashes.reserve(items.size());
        hashes.insert(hashes.end(), keys->begin(), keys->begin() + static_cast<std::ptrdiff_t>(head));
        for (std::size_t i = head; i < items.size() - tail; ++i) hashes.push_back(hash_str_default((*key_)(items[i])));
        hashes.insert(hashes.end(), keys->end() - static_cast<std::ptrdiff_t>(tail), keys->end());
        *last_items_.write() = std::move(shared);
        spare_keys_ = std::exchange(*last_keys_.write(), made);
        return made;
    }

    std::size_t count() const { return (*last_items_.read())->size(); }
    // The key hash at a row; 0 past the end.
    std::uint64_t id_at(std::size_t row) const {
        auto keys = last_keys_.read();
        return row < (*keys)->size() ? (**keys)[row] : 0;
    }
    // The key text of the item at a row, under a shared borrow of the items.
    std::optional<std::string> key_at(std::size_t row) const {
        auto shared = last_items_.read();
        const std::vector<T>& items = **shared;
        if (row >= items.size()) return std::nullopt;
        return (*key_)(items[row]);
    }
    // The first row whose key hash is `id`.
    std::optional<std::size_t> find(std::uint64_t id) const {
        auto keys = last_keys_.read();
        auto found = std::ranges::find(**keys, id);
        if (found == (*keys)->end()) return std::nullopt;
        return static_cast<std::size_t>(found - (*keys)->begin());
    }
    std::vector<std::uint64_t> ids() const { return **last_keys_.read(); }

    // New signals for the row at `row`, owned by the current owner; none past the end.
    std::optional<KeyedSignals<T>> row_signals(std::size_t row) const {
        auto entry = entry_at(row);
        if (!entry) return std::nullopt;
        auto item = reactive::create_signal(std::move(entry->first));
        auto key = reactive::create_signal(std::move(entry->second));
        return KeyedSignals<T>{item, key};
    }
    // Writes the key text, then the item, at `row` into a row's signals.
    void update_row(std::size_t row, const KeyedSignals<T>& signals) const {
        auto entry = entry_at(row);
        if (!entry) return;
        signals.key.set(std::move(entry->second));
        signals.item.set(std::move(entry->first));
    }

    // What a native delete or move does to the record; false when out of range. The
    // items may be shared with the caller, so the record changes a copy of its own.
    bool remove_row(std::size_t row) {
        auto shared = last_items_.write();
        auto keys = last_keys_.write();
        if (row >= (*shared)->size()) return false;
        auto items = std::make_shared<std::vector<T>>(**shared);
        items->erase(items->begin() + static_cast<std::ptrdiff_t>(row));
        *shared = std::move(items);
        if (row < (*keys)->size()) {
            auto kept = std::make_shared<std::vector<std::uint64_t>>(**keys);
            kept->erase(kept->begin() + static_cast<std::ptrdiff_t>(row));
            *keys = std::move(kept);
        }
        return true;
    }
    bool move_row(std::size_t from, std::size_t to) {
        auto shared = last_items_.write();
        auto keys = last_keys_.write();
        if (from >= (*shared)->size() || to >= (*shared)->size()) return false;
        auto items = std::make_shared<std::vector<T>>(**shared);
        move_within(*items, from, to);
        *shared = std::move(items);
        if (from < (*keys)->size() && to < (*keys)->size()) {
            auto moved = std::make_shared<std::vector<std::uint64_t>>(**keys);
            move_within(*moved, from, to);
            *keys = std::move(moved);
        }
        return true;
    }

    template <class V>
    static void move_within(std::vector<V>& values, std::size_t from, std::size_t to) {
        V moved = std::move(values[from]);
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(from));
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    }

private:
    // A clone of the item at `row` with its key text; the borrow ends before any
    // signal is written.
    std::optional<std::pair<T, std::string>> entry_at(std::size_t row) const {
        auto shared = last_items_.read();
        if (row >= (*shared)->size()) return std::nullopt;
        const T& item = (**shared)[row];
        return std::pair<T, std::string>(item, (*key_)(item));
    }

    template <class I>
    static Items shared_source(I&& items) {
        if constexpr (std::is_convertible_v<std::invoke_result_t<I&>, SharedItems>) {
            return std::make_shared<const std::function<SharedItems()>>(std::forward<I>(items));
        } else {
            return std::make_shared<const std::function<SharedItems()>>(
                [items = std::forward<I>(items)]() -> SharedItems { return std::make_shared<const std::vector<T>>(items()); });
        }
    }

    Items items_;
    Key key_;
    // Borrowed, not changed, by the const reads; never null.
    mutable Guarded<SharedItems> last_items_{std::make_shared<const std::vector<T>>()};
    mutable Guarded<std::shared_ptr<std::vector<std::uint64_t>>> last_keys_{
        std::make_shared<std::vector<std::uint64_t>>()};
    // The hashes before the last, whose memory the next refresh fills once no reader
    // holds them: filling memory a long list already has costs less than fresh
    // memory, which the allocator may have handed back to the system meanwhile.
    std::shared_ptr<std::vector<std::uint64_t>> spare_keys_;
};

}  // namespace yat::pieces
