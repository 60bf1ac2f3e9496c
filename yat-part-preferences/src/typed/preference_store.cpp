/*
 * Keeps one preference store per thread: the first request on a thread fills its empty slot with a
 * file-backed store, and an install swaps another in and hands back the one it replaced.
 */
#include "yat/preferences/preference_store.hpp"

#include <utility>

#include "yat/base/thread_record.hpp"

namespace yat::preferences {

namespace {

class FilePreferenceStore final : public PreferenceStore {
public:
    std::optional<std::string> get(std::string_view key) override { return file_.get(key); }
    bool set(std::string_view key, std::string_view value) override { return file_.set(key, value); }
    RemoveOutcome remove(std::string_view key) override { return file_.remove_entry(key); }

private:
    FileStore file_;
};

struct StoreSlot {
    std::shared_ptr<PreferenceStore> installed;
};

}  // namespace

std::shared_ptr<PreferenceStore> preference_store() {
    auto& slot = ThreadRecord<StoreSlot>::get();
    if (!slot.installed) slot.installed = std::make_shared<FilePreferenceStore>();
    return slot.installed;
}

std::shared_ptr<PreferenceStore> install_preference_store(std::shared_ptr<PreferenceStore> store) {
    auto& slot = ThreadRecord<StoreSlot>::get();
    // Gives back null when the slot was still empty; installing null empties it, so the next
    // preference_store() builds a file store again.
    return std::exchange(slot.installed, std::move(store));
}

}  // namespace yat::preferences
