// Shared pieces of the settings tests: entry points that record their calls, and
// host capability answers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/piece_settings/settings_registry.hpp"
#include "yat/piece_settings/window_entries.hpp"

namespace yat::piece_settings::testing {

// A piece that builds nothing of its own.
struct NothingPiece final : core::Piece {
    NodeId build(const NodeId& parent) override { return parent; }
};

// Three groups "general", "sync" and "backup" titled "Title of " and their id,
// each with one note row, on a builder that leaves the linked providers out.
inline SettingsBuilder three_titled_groups() {
    SettingsBuilder builder;
    builder.skip_linked_providers = true;
    for (const char* id : {"general", "sync", "backup"}) {
        SettingsGroup group;
        group.title = TextSource(std::string("Title of ") + id);
        group.id = id;
        builder = std::move(builder).group(std::move(group).row(SettingsRow::note(TextSource(std::string(id)))));
    }
    return builder;
}

// Installs entry points that append what was called to `calls`.
inline void install_recording_entries(std::vector<std::string>& calls) {
    SettingsWindowEntries entries;
    entries.split_view = [&calls](const std::shared_ptr<SettingsState>&) {
        calls.push_back("split_view");
        return std::make_unique<NothingPiece>();
    };
    entries.root_page = [&calls](const std::shared_ptr<SettingsState>&, bool presented) {
        calls.push_back(presented ? "root_page presented" : "root_page");
        return std::make_unique<NothingPiece>();
    };
    entries.about_content = [&calls](const AboutContent& content) {
        calls.push_back(content.framed ? "about_content framed" : "about_content");
        return std::make_unique<NothingPiece>();
    };
    entries.open_settings_window = [&calls](const std::shared_ptr<SettingsState>&) {
        calls.push_back("open_settings_window");
    };
    entries.open_at = [&calls](const std::string& route) {
        calls.push_back("open_at " + route);
        return true;
    };
    install_settings_window_entries(std::move(entries));
}

// The fake answers 2 (unsupported) for the listed capabilities, and records
// every capability asked.
inline void answer_unsupported(core::testing::FakeBackend& fake, std::vector<core::Cap> unsupported,
                               std::vector<core::Cap>* asked = nullptr) {
    fake.answers.supports = [unsupported = std::move(unsupported), asked](core::Cap cap) {
        if (asked) asked->push_back(cap);
        for (const auto missing : unsupported)
            if (missing == cap) return core::SupportLevel::Unsupported;
        return core::SupportLevel::Supported;
    };
}

}  // namespace yat::piece_settings::testing
