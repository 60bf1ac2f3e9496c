// The input forms of the pieces: every input that may follow reactive state is a
// `ValueSource<T>`, either the value itself or a shared closure that computes it.
//
// A piece reads each source once without subscribing (`read_untracked`) for the
// props its node is created with, then binds the sources that are closures
// (bindings.hpp). Copying a source shares its closure; a closure may run any
// number of times around a build, so its result must not depend on how often it
// runs. An optional input wraps the whole source: absent is not an empty value.
//
//     TextSource title = localized(LocalizedText("yat_settings_done"));
//     Label(std::move(title)).build(parent);
//
// The one trap: `read` inside an effect subscribes that effect to the closure's
// signals; builders use `read_untracked`. UI thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "yat/core/layout/geometry.hpp"
#include "yat/core/piece/modifiers.hpp"
#include "yat/reactive/runtime.hpp"
#include "yat/spec/color.hpp"

namespace yat::localization {
class LocalizedText;
}

namespace yat::pieces {

using core::Bound;
using core::ValueSource;

using TextSource = ValueSource<std::string>;
using PaintSource = ValueSource<spec::Paint>;
using ColorSource = ValueSource<spec::Color>;
using FractionSource = ValueSource<double>;  // clamped to [0, 1] where it is bound
using LengthSource = ValueSource<double>;
using FlagSource = ValueSource<bool>;
using BoolSource = ValueSource<bool>;
using InsetsSource = ValueSource<core::EdgeInsets>;

// A closure as a computed source.
template <class F>
auto computed(F&& closure) -> ValueSource<std::decay_t<std::invoke_result_t<F&>>> {
    using T = std::decay_t<std::invoke_result_t<F&>>;
    return core::bound<T>(std::function<T()>(std::forward<F>(closure)));
}

// A text resolved in the current locale on every evaluation, so a bound label
// follows locale changes (and the text's signal arguments) without a rebuild.
TextSource localized(localization::LocalizedText text);

template <class T>
bool is_computed(const ValueSource<T>& source) noexcept {
    return std::holds_alternative<Bound<T>>(source);
}

// The value; a closure runs in the caller's reactive context, so an effect that
// calls this subscribes to what the closure reads.
template <class T>
T read(const ValueSource<T>& source) {
    if (const T* fixed = std::get_if<T>(&source)) return *fixed;
    return (*std::get<Bound<T>>(source))();
}

// The value, with tracking suspended: nothing subscribes.
template <class T>
T read_untracked(const ValueSource<T>& source) {
    if (const T* fixed = std::get_if<T>(&source)) return *fixed;
    const auto& closure = std::get<Bound<T>>(source);
    return reactive::untrack([&] { return (*closure)(); });
}

// A fraction in [0, 1]; a NaN gives 0.
inline double clamp_fraction(double value) noexcept { return std::fmin(1.0, std::fmax(0.0, value)); }

}  // namespace yat::pieces
