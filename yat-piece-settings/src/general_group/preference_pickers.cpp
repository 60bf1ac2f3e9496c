/*
 * Builds picker rows that stay in step with a typed preference in both directions. The public
 * overloads split their choices into parallel lists of values and labels, and `bound_picker_row`
 * joins those to a selection signal holding an index. One effect writes the chosen value to the
 * preference, the other moves the selection when the preference changes elsewhere. The round trip
 * settles because the second effect sets the selection only if the index differs.
 */
#include "yat/piece_settings/preference_pickers.hpp"

#include <algorithm>
#include <cstdint>

#include "yat/piece_settings/element_ids.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::piece_settings {

namespace {

// Returns the lowest matching index, or none. Values should be distinct: with a, b, a and b
// stored, picking index 2 stores a, which is found at index 0, so the selection moves to 0.
template <class T>
std::optional<std::uint64_t> first_option_equal(const std::vector<T>& values, const T& value) {
    const auto found = std::ranges::find(values, value);
    if (found == values.end()) return std::nullopt;
    return static_cast<std::uint64_t>(found - values.begin());
}

template <class T>
SettingsRow bound_picker_row(const TypedPreference<T>& preference, localization::LocalizedText label,
                             std::vector<T> values, std::vector<TextSource> labels) {
    const auto preference_signal = preference.signal();
    // When no option equals the stored value, the picker starts on the first option.
    const auto initial = first_option_equal(values, preference_signal.get_untracked()).value_or(0);
    // The signal belongs to the root scope, so it outlives the scope in which the row is built.
    // Each call creates another one.
    const auto selection =
        reactive::with_owner(reactive::root_scope(), [&] { return reactive::create_signal(std::uint64_t{initial}); });

    // Picker to preference: the preference writes only a changed value, so
    // re-choosing the current option stores nothing.
    reactive::create_change_effect([selection] { return selection.get(); },
                                   [preference, values](std::uint64_t index) {
                                       // The bound check ignores an index outside the list,
                                       // including index 0 of an empty list.
                                       if (index < values.size()) preference.set(values[index]);
                                   });
    // Preference to picker: a value no option has leaves the selection alone.
    reactive::create_change_effect([preference_signal] { return preference_signal.get(); },
                                   [selection, values](const T& value) {
                                       if (auto index = first_option_equal(values, value))
                                           selection.set_if_changed(*index);
                                   });

    SettingsRow row;
    row.label = pieces::localized(std::move(label));
    row.kind = kind::Picker{std::move(labels), selection, false};
    // Keyed by the preference, so pickers for different preferences get different ids. A caller
    // can still replace it through `with_element_id`.
    row.element_id = core::keyed_element_id(declared_element_id("pref"), preference.key);
    return row;
}

}  // namespace

// Appends to both lists in step, since the selection index must mean the same entry in each:
// `labels[i]` names `values[i]`. Existing entries stay in front.
void localized_choices(std::vector<Appearance>& values, std::vector<TextSource>& labels,
                       std::vector<LocalizedChoice> choices) {
    values.reserve(values.size() + choices.size());
    labels.reserve(labels.size() + choices.size());
    for (auto& [value, message] : choices) {
        values.push_back(value);
        labels.push_back(pieces::localized(std::move(message)));
    }
}

// Keeps the same pairing as `localized_choices`, but the labels arrive as ready text sources.
void text_choices(std::vector<std::string>& values, std::vector<TextSource>& labels, std::vector<TextChoice> choices) {
    values.reserve(values.size() + choices.size());
    labels.reserve(labels.size() + choices.size());
    for (auto& [value, label] : choices) {
        values.push_back(std::move(value));
        labels.push_back(std::move(label));
    }
}

SettingsRow picker_row(const TypedPreference<Appearance>& preference, localization::LocalizedText label,
                       std::vector<LocalizedChoice> choices) {
    std::vector<Appearance> values;
    std::vector<TextSource> labels;
    localized_choices(values, labels, std::move(choices));
    return bound_picker_row(preference, std::move(label), std::move(values), std::move(labels));
}

SettingsRow picker_row(const TypedPreference<std::string>& preference, localization::LocalizedText label,
                       std::vector<TextChoice> choices) {
    std::vector<std::string> values;
    std::vector<TextSource> labels;
    text_choices(values, labels, std::move(choices));
    return bound_picker_row(preference, std::move(label), std::move(values), std::move(labels));
}

}  // namespace yat::piece_settings
