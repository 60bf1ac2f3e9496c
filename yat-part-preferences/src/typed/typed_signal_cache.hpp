// The calling thread's typed preference signals, one per preference key.
//
// An entry holds the signal handle boxed with its value type, so a key met again
// with another value type is a miss, and the insert that follows replaces the
// entry (the old signal is not disposed; only its box goes). The two operations
// never nest: the borrow check fails on a conflict.
#pragma once

#include <any>
#include <optional>
#include <string_view>

#include "yat/reactive/signal.hpp"

namespace yat::preferences::detail {

std::optional<std::any> typed_signal_cache_find(std::string_view key);
void typed_signal_cache_store(std::string_view key, std::any signal);

template <class T>
std::optional<reactive::Signal<T>> typed_signal_cache_get(std::string_view key) {
    auto boxed = typed_signal_cache_find(key);
    if (!boxed) return std::nullopt;
    if (const auto* signal = std::any_cast<reactive::Signal<T>>(&*boxed)) return *signal;
    return std::nullopt;
}

template <class T>
void typed_signal_cache_insert(std::string_view key, reactive::Signal<T> signal) {
    typed_signal_cache_store(key, std::any(signal));
}

}  // namespace yat::preferences::detail
