// The key/value store the typed preferences read from and write to.
//
// Each thread uses the preferences file unless a store was installed on it (tests
// install counting or refusing ones). The store is asked on the thread that
// installed it; nothing here is shared between threads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "yat/preferences/file_store.hpp"

namespace yat::preferences {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<std::string> get(std::string_view key) = 0;
    // True when the value was persisted.
    virtual bool set(std::string_view key, std::string_view value) = 0;
    virtual RemoveOutcome remove(std::string_view key) = 0;
};

// The calling thread's store: the installed one, else the preferences file.
std::shared_ptr<PreferenceStore> preference_store();

// Makes `store` the calling thread's store (null: back to the preferences file)
// and gives back the one installed before.
std::shared_ptr<PreferenceStore> install_preference_store(std::shared_ptr<PreferenceStore> store);

}  // namespace yat::preferences
