// A Fluent bundle: the messages and terms of one locale, ready to be formatted.
//
// A bundle has one language identifier, its functions (NUMBER, DATETIME, ...), an
// optional number formatter hook that renders every number the bundle writes, and a
// formatter cache where it keeps the locale-specific formatters it has built (plural
// rules, number and date formatters), each built once on first use.
//
// Formatting never fails: a missing variable, message or term, a cycle or a runaway
// expansion writes a visible stand-in such as "{$name}" and records an error that the
// caller may inspect or drop. A bundle belongs to one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "yat/base/panic.hpp"
#include "yat/localization/fluent/language_identifier.hpp"
#include "yat/localization/fluent/syntax.hpp"
#include "yat/localization/fluent/value.hpp"

namespace yat::localization::fluent {

// Per-bundle store of formatter objects, keyed by their type and a key of the type's
// choosing. An entry type `T` provides `using Key = ...;` (ordered) and
// `static std::unique_ptr<T> build(const LanguageIdentifier&, const Key&)`; a build
// that answers nothing stores nothing, so the next request tries again.
//
// Trap: `with` must not be entered again while its callable runs (building or using a
// formatter never formats another message of the same bundle); re-entry panics.
class FormatterCache {
public:
    explicit FormatterCache(LanguageIdentifier locale) : locale_(std::move(locale)) {}
    FormatterCache(FormatterCache&&) noexcept = default;
    FormatterCache& operator=(FormatterCache&&) noexcept = default;

    const LanguageIdentifier& locale() const { return locale_; }

    template <class T, class F>
    auto with(const typename T::Key& key, F&& use) -> std::optional<std::invoke_result_t<F, T&>> {
        if (busy_) panic("yat-localization: formatter cache entered again while in use");
        busy_ = true;
        struct Release {
            bool& busy;
            ~Release() { busy = false; }
        } release{busy_};
        auto& entries = slot<T>().entries;
        auto found = entries.find(key);
        if (found == entries.end()) {
            std::unique_ptr<T> built = T::build(locale_, key);
            if (!built) return std::nullopt;
            found = entries.emplace(key, std::move(built)).first;
        }
        return std::forward<F>(use)(*found->second);
    }

    // How many entries were built and kept, of every type.
    std::size_t entry_count() const {
        std::size_t n = 0;
        for (const auto& s : slots_) n += s.second->size();
        return n;
    }

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
        virtual std::size_t size() const = 0;
    };
    template <class T>
    struct Slot : SlotBase {
        std::map<typename T::Key, std::unique_ptr<T>> entries;
        std::size_t size() const override { return entries.size(); }
    };

    template <class T>
    Slot<T>& slot() {
        for (auto& [type, s] : slots_)
            if (type == typeid(T)) return static_cast<Slot<T>&>(*s);
        slots_.emplace_back(typeid(T), std::make_unique<Slot<T>>());
        return static_cast<Slot<T>&>(*slots_.back().second);
    }

    LanguageIdentifier locale_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SlotBase>>> slots_;
    bool busy_ = false;
};

struct ResolverError {
    enum class Kind : unsigned char {
        unknown_variable,
        unknown_message,
        unknown_attribute,
        no_value,
        unknown_term,
        unknown_function,
        cyclic_reference,
        too_many_placeables,
    };
    Kind kind;
    std::string name;  // as written in the stand-in, without braces

    bool operator==(const ResolverError&) const = default;
};

// A stand-in and an error show each name of a reference up to this many bytes, and
// then U+2026: a reference to an identifier of a megabyte is reported as cheaply as
// one to an ordinary name.
inline constexpr std::size_t max_shown_name_bytes = 256;

// Whether a function's value follows from its arguments alone. The value of a call
// of a pure function whose arguments are all literals is the same at every
// formatting: the bundle keeps it from the first for as long as it holds the
// resource the call stands in, so a long literal is read once.
enum class Purity : unsigned char { impure, pure };

// Renders a value the bundle writes; nothing leaves it to the runtime's own rendering.
using NumberFormatterHook = std::function<std::optional<std::string>(const Value&, FormatterCache&)>;

// The limits of one formatting call. Past any of them the call stops with
// `too_many_placeables`, so however a resource is written, formatting one of its
// patterns costs at most a constant times the resource's size.
//
// Placeables expanded, counting nested messages and terms, the arguments of
// function calls that refer to them and every named argument.
inline constexpr int max_placeables = 100;
// Bytes of text the arguments of function calls may hold.
inline constexpr std::size_t max_argument_bytes = std::size_t{1} << 20;
// Bytes written: the result and the texts made for selectors and arguments. Far
// more than any message shows, and little enough that a resource of long texts
// referring to each other costs each formatting little.
inline constexpr std::size_t max_output_bytes = std::size_t{64} << 10;
// Variants of selects looked at, each select charged with all of its variants: a
// hundred selects of twenty variants each.
inline constexpr std::size_t max_variants_scanned = 2'000;
// Bytes of the names looked up (messages, terms, attributes, functions and
// variables referred to) and given to named arguments: finding a name costs its
// length, and a hundred references to a long one would cost a hundred times it.
inline constexpr std::size_t max_name_bytes = std::size_t{64} << 10;

// The work one formatting call did, counted against the limits above. Texts are
// passed to functions and terms as they stand in the resource or the arguments,
// so holding one costs its count, not a copy.
struct FormatWork {
    int expansions = 0;
    std::size_t argument_bytes = 0;
    std::size_t output_bytes = 0;
    std::size_t variants_scanned = 0;
    std::size_t name_bytes = 0;
};

class Bundle {
public:
    explicit Bundle(LanguageIdentifier locale);
    Bundle(Bundle&&) noexcept;
    Bundle& operator=(Bundle&&) noexcept;
    ~Bundle();

    const LanguageIdentifier& locale() const { return cache_->locale(); }

    // With isolation on, a placeable in a pattern of more than one element is wrapped
    // in U+2068 and U+2069, except string literals and message or term references.
    void set_use_isolating(bool on) { use_isolating_ = on; }
    bool use_isolating() const { return use_isolating_; }
    void set_number_formatter(NumberFormatterHook hook) { number_formatter_ = std::move(hook); }
    // False when a function of that name exists already (it is kept).
    bool add_function(std::string name, Function function, Purity purity = Purity::impure);

    // Adds the messages and terms of the resource. An id the bundle already has keeps
    // its first definition; the answer counts the definitions skipped that way.
    std::size_t add_resource(std::shared_ptr<const Resource> resource);

    const Entry* message(std::string_view id) const;
    const Entry* term(std::string_view id) const;
    const Function* function(std::string_view name) const;
    // Where the value of `call`, a function call, is kept: present when its
    // function is pure, its arguments are literals and it stands in one of the
    // bundle's resources, and holding the value once the call was made.
    std::optional<Value>* kept_value(const Expression& call) const;
    // How many calls have their value kept.
    std::size_t kept_value_count() const;

    // Formats a message value or attribute of this bundle. `errors` collects what went
    // wrong; the text written for it stands in the result.
    std::string format_pattern(const Pattern& pattern, const Args* args,
                               std::vector<ResolverError>* errors = nullptr) const;
    // The same, also answering the work the call did.
    std::string format_pattern(const Pattern& pattern, const Args* args, std::vector<ResolverError>* errors,
                               FormatWork& work) const;
    // The same over variables read in place; errors are dropped.
    std::string format_pattern(const Pattern& pattern, const Variables& variables) const;

    // The CLDR plural category ("zero", "one", "two", "few", "many", "other") of a
    // number in this bundle's locale, on the digits its options show.
    std::string plural_category(const Number& number) const;

    // The text a placeable of this bundle shows for a value: a text as it is, any
    // other value rendered into `rendered`. Nothing is written, so a caller with a
    // budget weighs the text before it copies it.
    std::string_view value_text(const Value& value, std::string& rendered) const;

    FormatterCache& formatter_cache() const { return *cache_; }

private:
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using EntryMap = std::unordered_map<std::string, const Entry*, TransparentHash, std::equal_to<>>;

    std::unique_ptr<FormatterCache> cache_;
    bool use_isolating_ = true;
    NumberFormatterHook number_formatter_;
    struct FunctionEntry {
        Function function;
        Purity purity;
    };

    std::unordered_map<std::string, FunctionEntry, TransparentHash, std::equal_to<>> functions_;
    std::vector<std::shared_ptr<const Resource>> resources_;
    // The calls of literals in the resources held, found as each was added, so a
    // pattern from elsewhere, which may end while the bundle lives, keeps nothing.
    mutable std::unordered_map<const Expression*, std::optional<Value>> literal_calls_;
    EntryMap messages_;
    EntryMap terms_;
};

}  // namespace yat::localization::fluent
