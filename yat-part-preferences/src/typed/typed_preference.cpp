#include "yat/preferences/typed_preference.hpp"

#include "typed/typed_signal_cache.hpp"
#include "yat/base/env.hpp"
#include "yat/base/log.hpp"
#include "yat/preferences/preference_store.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::preferences {

namespace {

template <class T>
struct Codec;

template <>
struct Codec<Appearance> {
    static std::optional<Appearance> parse(std::string_view text) { return parse_appearance(text); }
    static std::string format(Appearance value) { return std::string(appearance_text(value)); }
};

// A locale tag is stored as it is; the empty text means none was chosen.
template <>
struct Codec<std::string> {
    static std::optional<std::string> parse(std::string_view text) { return std::string(text); }
    static std::string format(const std::string& value) { return value; }
};

// An override only decides where the value starts: its text is not used here.
bool overridden(const char* variable) {
    if (variable == nullptr) return false;
    auto value = env_utf8(variable);
    return value && !value->empty();
}

template <class T>
T initial_value(const TypedPreference<T>& preference) {
    if (overridden(preference.env_override)) return preference.make_default();
    if (auto stored = preference_store()->get(preference.key)) {
        if (auto parsed = Codec<T>::parse(*stored)) return std::move(*parsed);
    }
    // Nothing stored or text we cannot parse: the default, leaving the text in
    // the file until the preference is next written.
    return preference.make_default();
}

template <class T>
void write_through(const TypedPreference<T>& preference, const T& value) {
    auto store = preference_store();
    bool persisted = false;
    if (value == preference.make_default()) {
        // Absent counts as persisted: the default is what a missing key reads as.
        persisted = store->remove(preference.key) != RemoveOutcome::Refused;
    } else {
        persisted = store->set(preference.key, Codec<T>::format(value));
    }
    if (!persisted)
        YAT_LOG(warn, "yat_part_preferences::typed",
                "yat-part-preferences: the store refused to write `{}`; the value will not survive a relaunch",
                preference.key);
}

}  // namespace

template <class T>
reactive::Signal<T> TypedPreference<T>::signal() const {
    if (auto cached = detail::typed_signal_cache_get<T>(key)) return *cached;
    T initial = initial_value(*this);
    // Under the root scope: the signal and its write-through live as long as the
    // thread's runtime, whoever asked first.
    return reactive::with_owner(reactive::root_scope(), [&] {
        auto created = reactive::create_signal(std::move(initial));
        detail::typed_signal_cache_insert(key, created);
        const TypedPreference preference = *this;
        // Every accepted write is stored once; the first run only subscribes, so
        // making the preference never writes the store.
        reactive::create_change_effect([created] { return created.get(); },
                                       [preference](const T& value) { write_through(preference, value); });
        return created;
    });
}

template <class T>
void TypedPreference<T>::set(T value) const {
    signal().set_if_changed(std::move(value));
}

template struct TypedPreference<Appearance>;
template struct TypedPreference<std::string>;

Appearance default_appearance() { return Appearance::System; }
std::string default_locale() { return {}; }

std::string_view appearance_text(Appearance appearance) {
    switch (appearance) {
        case Appearance::Light: return "light";
        case Appearance::Dark: return "dark";
        case Appearance::System: break;
    }
    return "system";
}

std::optional<Appearance> parse_appearance(std::string_view text) {
    if (text == "light") return Appearance::Light;
    if (text == "dark") return Appearance::Dark;
    if (text == "system") return Appearance::System;
    return std::nullopt;
}

}  // namespace yat::preferences
