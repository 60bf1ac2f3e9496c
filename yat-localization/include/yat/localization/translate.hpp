// Message lookup: a key, a locale and named arguments to display text.
//
// Keys: "id" (a message value), "id.attr" (an attribute), "namespace::id" (a message
// of the one registered catalogue with that namespace). A plain key is looked up in
// the application's catalogue in the locale, then in its base locale, then in the
// framework's catalogue in the locale, then in English. Lookup never fails: a text
// found nowhere comes back as the key between ⟨ and ⟩.
//
// Formatted messages carry U+2068 and U+2069 around their arguments; code comparing
// displayed texts with plain ones strips them first (`strip_isolation_marks`). A
// locale ending in "-XA" is the pseudo-locale of the tag before it: texts are found
// as for that tag and then disguised (accented vowels and a suffix), to show layout
// problems.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "yat/localization/catalog.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::localization {

// An argument value: a text, a number (any arithmetic value, as a double), or a
// signal of one, read tracked while the text is formatted.
class MessageArg {
public:
    using Value = std::variant<std::string, double, reactive::Signal<std::string>, reactive::Signal<std::int64_t>,
                               reactive::Signal<double>>;

    MessageArg(std::string text) : value_(std::move(text)) {}
    MessageArg(std::string_view text) : value_(std::string(text)) {}
    MessageArg(const char* text) : value_(std::string(text)) {}
    template <class N>
        requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>)
    MessageArg(N number) : value_(static_cast<double>(number)) {}
    MessageArg(reactive::Signal<std::string> text) : value_(text) {}
    MessageArg(reactive::Signal<std::int64_t> number) : value_(number) {}
    MessageArg(reactive::Signal<double> number) : value_(number) {}

    const Value& value() const { return value_; }

private:
    Value value_;
};
// Named arguments in order; a name given twice keeps the later value.
using MessageArgs = std::vector<std::pair<std::string, MessageArg>>;

// The key's text in the current locale (read tracked), without arguments.
std::string translate(std::string_view key);
std::string translate_with_args(std::string_view locale, std::string_view key, const MessageArgs& args);
// The id's text in one catalogue only (registered first when it is not yet).
std::string translate_in_catalog(const Catalog& catalog, std::string_view locale, std::string_view id,
                                 const MessageArgs& args);

std::string strip_isolation_marks(std::string_view text);

}  // namespace yat::localization
