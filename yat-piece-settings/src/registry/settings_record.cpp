#include "registry/settings_record.hpp"

#include "yat/base/log.hpp"
#include "yat/base/thread_record.hpp"

namespace yat::piece_settings {

detail::SettingsRecord& detail::settings_record() { return ThreadRecord<SettingsRecord>::get(); }

void install_settings_window_entries(SettingsWindowEntries entries) {
    auto installed = std::make_shared<const SettingsWindowEntries>(std::move(entries));
    // The previous table goes after the record is updated: its closures may hold
    // what reaches the record again.
    std::swap(detail::settings_record().entries, installed);
}

std::shared_ptr<const SettingsWindowEntries> settings_window_entries() { return detail::settings_record().entries; }

void detail::log_missing_entry(std::string_view name) {
    YAT_LOG(error, settings_log,
            "yat-piece-settings: the settings window's entry point {} is not installed on this thread; nothing is "
            "opened",
            name);
}

std::shared_ptr<SettingsState> current_settings_state() { return *detail::settings_record().current.read(); }

PageBuilder find_settings_page(std::string_view name) {
    auto pages = detail::settings_record().named_pages.read();
    const auto found = pages->find(name);
    return found == pages->end() ? nullptr : found->second;
}

void register_settings_page(std::string name, PageBuilder builder) {
    PageBuilder previous;  // released after the borrow: a builder's captures may reach the record
    auto pages = detail::settings_record().named_pages.write();
    auto& slot = (*pages)[std::move(name)];
    previous = std::exchange(slot, std::move(builder));
}

}  // namespace yat::piece_settings
