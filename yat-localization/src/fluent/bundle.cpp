/*
 * Holds what a message is formatted with: named arguments, and a bundle's entries, functions and
 * cached formatters. Adding a resource files its entries by id and notes the function calls whose
 * result could be kept, and the lookups then hand out pointers into that shared resource. Numbers
 * become text or a plural category through the bundle's formatter cache, with a custom number
 * formatter asked first for text.
 */
#include "yat/localization/fluent/bundle.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <unicode/locid.h>

#include "decimal/icu_number.hpp"

namespace yat::localization::fluent {

namespace {

// Up to this many entries a scan is cheaper than hashing.
constexpr std::size_t scanned_entries = 8;

std::size_t name_hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

// Answers the entry's position, or entries_.size() when the name is absent. The index stays empty
// while there are few entries, and then the entries are scanned in order.
std::size_t Args::find(std::string_view name) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].first == name) return i;
        return entries_.size();
    }
    // The table size is a power of two, so the mask does the work of a modulo and wraps a probe
    // from the last slot to the first.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = name_hash(name) & mask;; slot = (slot + 1) & mask) {
        const std::size_t entry = index_[slot];
        // A slot holds the entry's position plus one, which leaves 0 to mean free. A free slot
        // ends the search because insertion would have used it.
        if (entry == 0) return entries_.size();
        if (entries_[entry - 1].first == name) return entry - 1;
    }
}

// The table is kept at most half full, so probes stay short and always end at a
// free slot; it grows fourfold, so each entry is placed again a bounded number of
// times on average.
void Args::index_last() {
    if (entries_.size() <= scanned_entries) return;
    if (2 * entries_.size() > index_.size()) {
        // The ninth entry builds the first table with 64 slots (36 rounded up). It serves up to 32
        // entries; the 33rd makes 66 > 64 and leads to 256 slots.
        index_.assign(std::bit_ceil(4 * entries_.size()), 0);
        const std::size_t mask = index_.size() - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t slot = name_hash(entries_[i].first) & mask;
            while (index_[slot] != 0) slot = (slot + 1) & mask;
            index_[slot] = i + 1;
        }
        return;
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = name_hash(entries_.back().first) & mask;
    while (index_[slot] != 0) slot = (slot + 1) & mask;
    index_[slot] = entries_.size();
}

// Replacing a value leaves the entry's position alone, so the index needs no change. A new name
// must be appended before index_last runs, as that places the last entry.
void Args::set(std::string_view name, Value value) {
    if (const std::size_t at = find(name); at != entries_.size()) {
        entries_[at].second = std::move(value);
        return;
    }
    entries_.emplace_back(std::string(name), std::move(value));
    index_last();
}

const Value* Args::get(std::string_view name) const {
    const std::size_t at = find(name);
    return at == entries_.size() ? nullptr : &entries_[at].second;
}

namespace {

// The bundle's plural rules, one entry per rule type.
struct PluralRulesEntry {
    using Key = PluralType;
    std::unique_ptr<decimal::PluralSelector> selector;

    // Null when ICU cannot read the bundle's locale or has no rules to give for it.
    static std::unique_ptr<PluralRulesEntry> build(const LanguageIdentifier& locale, const Key& type) {
        const auto icu_locale = decimal::icu_locale_for_tag(locale.to_string());
        if (!icu_locale) return nullptr;
        auto selector = decimal::PluralSelector::create(*icu_locale, type == PluralType::ordinal);
        if (!selector) return nullptr;
        return std::make_unique<PluralRulesEntry>(PluralRulesEntry{std::move(selector)});
    }
};

}  // namespace

Bundle::Bundle(LanguageIdentifier locale) : cache_(std::make_unique<FormatterCache>(std::move(locale))) {}
Bundle::Bundle(Bundle&&) noexcept = default;
Bundle& Bundle::operator=(Bundle&&) noexcept = default;
Bundle::~Bundle() = default;

// The first function under a name stays; adding another under the same name changes nothing and
// answers false.
bool Bundle::add_function(std::string name, Function function, Purity purity) {
    return functions_.try_emplace(std::move(name), FunctionEntry{std::move(function), purity}).second;
}

namespace {

bool is_literal(const Expression& e) {
    return e.kind == Expression::Kind::string_literal || e.kind == Expression::Kind::number_literal;
}

// Calls `found` with every function call of a pattern whose positional arguments
// are literals (named ones always are). Placeables nest a bounded depth.
template <class Found>
void find_literal_calls(const Pattern& pattern, const Found& found);

template <class Found>
void find_literal_calls(const Expression& e, const Found& found) {
    // A call without positional arguments counts too. In NUMBER(NUMBER(5)) only the inner call is
    // found, because the outer one's argument is a call and not a literal.
    if (e.kind == Expression::Kind::function && std::ranges::all_of(e.arguments->positional, is_literal)) found(e);
    if (e.arguments)
        for (const Expression& argument : e.arguments->positional) find_literal_calls(argument, found);
    if (e.inner) find_literal_calls(*e.inner, found);
    for (const Variant& variant : e.variants) find_literal_calls(variant.value, found);
}

template <class Found>
void find_literal_calls(const Pattern& pattern, const Found& found) {
    for (const PatternElement& element : pattern.elements)
        if (element.expression) find_literal_calls(*element.expression, found);
}

}  // namespace

// Answers how many ids were already taken; the earlier entry is kept for each. Messages and terms
// have separate maps, so a message and a term may share an id.
std::size_t Bundle::add_resource(std::shared_ptr<const Resource> resource) {
    std::size_t duplicates = 0;
    // Calls are keyed by their address in the resource, and start with no value.
    const auto found = [&](const Expression& call) { literal_calls_.try_emplace(&call); };
    for (const Entry& entry : resource->entries) {
        EntryMap& map = entry.is_term ? terms_ : messages_;
        if (!map.try_emplace(entry.id, &entry).second) ++duplicates;
        if (entry.value) find_literal_calls(*entry.value, found);
        for (const Attribute& attribute : entry.attributes) find_literal_calls(attribute.value, found);
    }
    // The maps hold raw pointers into the resource, so it has to be kept as long as they are.
    // Moving the shared pointer does not move the entries.
    resources_.push_back(std::move(resource));
    return duplicates;
}

const Entry* Bundle::message(std::string_view id) const {
    const auto found = messages_.find(id);
    return found == messages_.end() ? nullptr : found->second;
}

const Entry* Bundle::term(std::string_view id) const {
    const auto found = terms_.find(id);
    return found == terms_.end() ? nullptr : found->second;
}

const Function* Bundle::function(std::string_view name) const {
    const auto found = functions_.find(name);
    return found == functions_.end() ? nullptr : &found->second.function;
}

// The place to keep a call's result, empty until a value is stored there, or null if the call must
// be run each time. Purity is looked up here and not in add_resource, so a function may be added
// after the resource that calls it.
std::optional<Value>* Bundle::kept_value(const Expression& call) const {
    const auto literal = literal_calls_.find(&call);
    if (literal == literal_calls_.end()) return nullptr;
    const auto function = functions_.find(call.text);
    if (function == functions_.end() || function->second.purity != Purity::pure) return nullptr;
    return &literal->second;
}

std::size_t Bundle::kept_value_count() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(literal_calls_, [](const auto& call) { return call.second.has_value(); }));
}

std::string Bundle::plural_category(const Number& number) const {
    // prepare_number takes only finite values.
    if (!std::isfinite(number.value)) return "other";
    const decimal::PreparedNumber prepared = decimal::prepare_number(number.value, number.options);
    return cache_
        ->with<PluralRulesEntry>(number.options.type,
                                 [&](PluralRulesEntry& entry) { return entry.selector->select(prepared); })
        .value_or("other");
}

// The answer may be a view of `rendered`, so the caller must keep that string alive and unchanged
// while using it. A value that already is text is answered without touching `rendered`, unless the
// custom formatter takes it.
std::string_view Bundle::value_text(const Value& value, std::string& rendered) const {
    if (number_formatter_) {
        if (std::optional<std::string> text = number_formatter_(value, *cache_)) {
            rendered = std::move(*text);
            return rendered;
        }
    }
    if (const std::optional<std::string_view> text = text_of(value)) return *text;
    if (const auto* n = std::get_if<Number>(&value)) {
        rendered = default_number_text(*n);
    } else if (const auto* custom = std::get_if<Custom>(&value)) {
        rendered = custom->get().text(*cache_);
    } else {
        rendered.clear();
    }
    return rendered;
}

}  // namespace yat::localization::fluent
