// Typed preferences: one key of the preference store seen as a reactive value.
//
// `signal()` gives the calling thread's one signal for the preference, made on
// first use under the root scope: it starts at the default when the preference's
// environment override is set (the store is not read), else at the stored text
// parsed, else at the default. A write-through effect, also under the root scope,
// then stores every accepted write: the default removes the key, any other value
// is stored formatted; a store that refuses is reported with a warning and the
// signal keeps the new value for the rest of the run. Creating the signal never
// writes the store.
//
//     APPEARANCE.set(Appearance::Dark);   // stores "dark" at the next drain
//
// UI thread; a signal belongs to the thread that asked for it. The trap: `set`
// writes only a changed value, so writing the current value calls no store.
#pragma once

#include <string>
#include <string_view>

#include "yat/reactive/signal.hpp"
#include "yat/spec/appearance.hpp"

namespace yat::preferences {

using spec::Appearance;

template <class T>
struct TypedPreference {
    std::string_view key;
    T (*make_default)();
    const char* env_override;  // may be null: no override

    // The calling thread's signal of this preference, made on the first call.
    reactive::Signal<T> signal() const;
    // Writes `value` into the signal when it differs; storing follows.
    void set(T value) const;
};

extern template struct TypedPreference<Appearance>;
extern template struct TypedPreference<std::string>;

Appearance default_appearance();
std::string default_locale();

inline constexpr TypedPreference<Appearance> APPEARANCE{"yat.appearance", &default_appearance, "YAT_THEME"};
inline constexpr TypedPreference<std::string> LOCALE{"yat.locale", &default_locale, "YAT_LOCALE"};

// "light", "dark", "system"; parsing takes exactly these texts (case matters).
std::string_view appearance_text(Appearance appearance);
std::optional<Appearance> parse_appearance(std::string_view text);

}  // namespace yat::preferences
