// A view's rows as numbers of their ids: each id text is kept once in a table
// shared by the rows built one after another, so a rebuild or a followed change
// copies numbers, and a row's id is found by its number.
#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

#include "tavrin/scene/scene.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/parts_in_turn.hpp"

namespace tavrin {

namespace {

// Past this many ids a first list's texts are copied on a few threads.
constexpr std::size_t texts_per_thread = 8192;
constexpr std::size_t texts_per_part = 4096;
constexpr std::size_t most_threads = 4;

}  // namespace

struct VisibleItems::Texts::Table {
    std::deque<std::string> texts;  // by number; a deque keeps each text where it is
    // Views of `texts`, of those before `indexed`: a first list's texts, all new, are
    // numbered without it, and it is made the first time a text is looked up.
    std::unordered_map<std::string_view, Id> numbers;
    std::size_t indexed = 0;

    void index() {
        if (indexed == texts.size()) return;
        numbers.reserve(texts.size());
        for (; indexed < texts.size(); ++indexed) numbers.emplace(texts[indexed], static_cast<Id>(indexed));
    }
    Id append(std::string_view text) {
        if (texts.size() > std::numeric_limits<Id>::max()) yat::panic("visible item ids exhausted");
        const auto id = static_cast<Id>(texts.size());
        texts.emplace_back(text);
        return id;
    }
};

VisibleItems::Texts::Texts() : table_(std::make_unique<Table>()) {}
VisibleItems::Texts::~Texts() = default;

VisibleItems::Id VisibleItems::Texts::number(std::string_view text) {
    table_->index();
    if (auto it = table_->numbers.find(text); it != table_->numbers.end()) return it->second;
    const Id id = table_->append(text);
    table_->numbers.emplace(table_->texts.back(), id);
    ++table_->indexed;
    return id;
}

std::vector<VisibleItems::Id> VisibleItems::Texts::number_distinct(const std::vector<std::string_view>& texts) {
    std::vector<Id> ids;
    ids.reserve(texts.size());
    if (table_->texts.empty()) {
        if (texts.size() > std::numeric_limits<Id>::max()) yat::panic("visible item ids exhausted");
        // A start's ids lie wherever their documents do, each a miss of the cache:
        // a few threads copy them, each asking for a text a few ahead of its copy
        // so that the waits overlap rather than follow one another.
        table_->texts.resize(texts.size());
        auto copy_part = [&](std::size_t part) {
            constexpr std::size_t ahead = 8;
            const std::size_t last = std::min(texts.size(), (part + 1) * texts_per_part);
            for (std::size_t i = part * texts_per_part; i < last; ++i) {
                if (i + ahead < last) __builtin_prefetch(texts[i + ahead].data());
                table_->texts[i] = texts[i];
            }
            return true;
        };
        yat::run_parts_in_turn((texts.size() + texts_per_part - 1) / texts_per_part,
                               yat::threads_for(texts.size(), texts_per_thread, most_threads), copy_part);
        for (std::size_t i = 0; i < texts.size(); ++i) ids.push_back(static_cast<Id>(i));
        return ids;
    }
    for (std::string_view text : texts) ids.push_back(number(text));
    return ids;
}

std::optional<VisibleItems::Id> VisibleItems::Texts::find(std::string_view text) const {
    table_->index();
    auto it = table_->numbers.find(text);
    if (it == table_->numbers.end()) return std::nullopt;
    return it->second;
}

const std::string& VisibleItems::Texts::text(Id id) const { return table_->texts[id]; }

VisibleItems::VisibleItems(std::shared_ptr<Texts> texts, const std::vector<std::string_view>& ids)
    : texts_(std::move(texts)), ids_(texts_->number_distinct(ids)) {}

VisibleItems::VisibleItems(const VisibleItems& from, std::span<const std::size_t> removed,
                           std::span<const std::pair<std::size_t, std::string>> inserted)
    : texts_(from.texts_) {
    const std::size_t size = from.ids_.size() - removed.size() + inserted.size();
    ids_.reserve(size);
    // Runs of kept rows between the changes copy as blocks.
    auto next_removed = removed.begin();
    auto next_inserted = inserted.begin();
    std::size_t old_row = 0;
    while (ids_.size() < size) {
        if (next_inserted != inserted.end() && next_inserted->first == ids_.size()) {
            ids_.push_back(texts_->number(next_inserted->second));
            ++next_inserted;
            continue;
        }
        if (next_removed != removed.end() && *next_removed == old_row) {
            ++next_removed;
            ++old_row;
            continue;
        }
        std::size_t kept = from.ids_.size() - old_row;
        if (next_removed != removed.end()) kept = std::min(kept, *next_removed - old_row);
        if (next_inserted != inserted.end()) kept = std::min(kept, next_inserted->first - ids_.size());
        // Nothing to copy and no change here: a change out of order or past the rows
        // (an insert placed without the rows removed above it). Copying on would
        // never reach `size`.
        if (kept == 0) yat::panic("visible items: a row change lies out of order or past the rows");
        const auto first = from.ids_.begin() + static_cast<std::ptrdiff_t>(old_row);
        ids_.insert(ids_.end(), first, first + static_cast<std::ptrdiff_t>(kept));
        old_row += kept;
    }
}

const std::string* VisibleItems::id_at(std::uint64_t row) const noexcept {
    return row < ids_.size() ? &texts_->text(ids_[row]) : nullptr;
}

std::optional<std::size_t> VisibleItems::row_of(std::string_view id) const {
    const std::optional<Id> number = texts_->find(id);
    if (!number) return std::nullopt;
    auto it = std::ranges::find(ids_, *number);
    if (it == ids_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - ids_.begin());
}

std::vector<std::optional<std::size_t>> VisibleItems::rows_of(std::span<const std::string_view> ids) const {
    std::vector<std::optional<std::size_t>> rows(ids.size());
    if (ids.size() <= 4) {
        for (std::size_t i = 0; i < ids.size(); ++i) rows[i] = row_of(ids[i]);
        return rows;
    }
    std::vector<std::pair<Id, std::size_t>> asked;  // number, place in `ids`
    asked.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (const std::optional<Id> number = texts_->find(ids[i])) asked.emplace_back(*number, i);
    std::ranges::sort(asked);
    for (std::size_t row = 0; row < ids_.size(); ++row) {
        auto it = std::ranges::lower_bound(asked, std::pair<Id, std::size_t>(ids_[row], 0));
        for (; it != asked.end() && it->first == ids_[row]; ++it) rows[it->second] = row;
    }
    return rows;
}

bool VisibleItems::operator==(const VisibleItems& other) const {
    if (texts_ == other.texts_) return ids_ == other.ids_;
    return std::ranges::equal(ids_, other.ids_,
                              [&](Id a, Id b) { return texts_->text(a) == other.texts_->text(b); });
}

}  // namespace tavrin
