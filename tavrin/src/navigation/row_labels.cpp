/*
 * Turns message keys and signals into display text; the signal helpers read the current value on
 * each call, so a caller that runs them again gets the later text.
 */
#include "tavrin/navigation/row_labels.hpp"

#include "tavrin/navigation/app_text.hpp"

#include "tavrin/catalog.hpp"
#include "yat/localization/translate.hpp"
#include "yat/localization_ui/localized_text.hpp"

namespace tavrin {

// Wraps the key without translating it here, unlike trash_toggle_label, which returns text already
// translated.
yat::pieces::TextSource app_text(std::string_view key) {
    return yat::pieces::localized(yat::localization::LocalizedText(std::string(key)));
}


std::string row_text_label(const yat::reactive::Signal<std::string>& value) { return value.get(); }

std::string remove_tag_label(const yat::reactive::Signal<std::string>& tag) {
    return yat::localization::LocalizedText(std::string(key::remove_tag)).arg("tag", tag.get()).resolve();
}

std::string row_pair_first_label(const yat::reactive::Signal<std::pair<std::string, std::string>>& pair) {
    return pair.with([](const auto& p) { return p.first; });
}

std::string row_pair_second_label(const yat::reactive::Signal<std::pair<std::string, std::string>>& pair) {
    return pair.with([](const auto& p) { return p.second; });
}

std::string trash_toggle_label(bool in_trash) {
    return yat::localization::translate(in_trash ? key::restore : key::move_trash);
}

// The empty key stands for no selection: with nothing selected, "" gives true and "tag:home"
// false. Otherwise the selected value must equal the key exactly.
bool row_is_selected(const yat::reactive::Signal<std::optional<std::string>>& selection, std::string_view key) {
    return selection.with([&](const std::optional<std::string>& selected) {
        return selected ? *selected == key : key.empty();
    });
}

}  // namespace tavrin
