/*
 * Keeps placeholder kinds and idle probes for the whole process, each behind its own mutex, and
 * view listeners and the automation folder override per thread. Callbacks run on a copy of their
 * list, so they may change the registry that is calling them. The rest resolves automation paths,
 * merges accessibility patches and translates roles and heading levels.
 */
#include "yat/spec/native_registries.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

#include "yat/base/log.hpp"
#include "yat/base/private_files.hpp"
#include "yat/base/thread_record.hpp"
#include "yat/spec/app_paths.hpp"

namespace yat::spec {
namespace {

// Process-wide and intentionally leaked: backend threads may still reach them
// while the process exits.
struct PlaceholderKinds {
    std::mutex mutex;
    std::set<std::string, std::less<>> kinds;
};
PlaceholderKinds& placeholders() {
    static auto* record = new PlaceholderKinds;
    return *record;
}

struct IdleProbes {
    std::mutex mutex;
    std::vector<IdleProbe> probes;
};
IdleProbes& idle_probes() {
    static auto* record = new IdleProbes;
    return *record;
}

// Needs no mutex, as each thread has its own record. A listener therefore hears only of views
// reported destroyed on the thread that added it.
struct ThreadNativeState {
    std::vector<ViewDestroyedListener> listeners;
    std::optional<std::filesystem::path> automation_base_dir;
};
ThreadNativeState& thread_state() { return ThreadRecord<ThreadNativeState>::get(); }

// Indexed by role; roles 0 and 5 have no control type text.
constexpr std::array<std::string_view, 13> control_types = {
    "", "button", "toggle switch", "slider", "text box", "", "image", "progress bar", "group", "tree", "tree item",
    "tab", "tab list",
};

}  // namespace

void warn_placeholder(std::string_view kind, std::string_view toolkit) {
    PlaceholderKinds& record = placeholders();
    std::lock_guard lock(record.mutex);
    // emplace reports true only for a new kind, so each kind is logged once per process, even if
    // another toolkit lacks it later.
    if (record.kinds.emplace(kind).second)
        YAT_LOG(warn, "yat_spec::placeholder",
                "no renderer for piece kind \"{}\" on {} \u2014 is the piece's {}+ feature enabled? (rendering a "
                "placeholder)",
                kind, toolkit, toolkit);
}

std::vector<std::string> placeholder_kinds() {
    PlaceholderKinds& record = placeholders();
    std::lock_guard lock(record.mutex);
    return {record.kinds.begin(), record.kinds.end()};
}

void add_view_destroyed_listener(ViewDestroyedListener listener) {
    thread_state().listeners.push_back(std::move(listener));
}

void remove_view_destroyed_listener(const ViewDestroyedListener& listener) {
    // Removes every equal entry, so a listener added twice is gone after one call.
    std::erase(thread_state().listeners, listener);
}

void notify_native_view_destroyed(std::uint64_t handle) {
    // A listener that adds or removes listeners would invalidate iterators into the live vector.
    // One removed during the loop is still called this time.
    const std::vector<ViewDestroyedListener> snapshot = thread_state().listeners;
    for (const ViewDestroyedListener& listener : snapshot)
        if (listener && *listener) (*listener)(handle);
}

void add_idle_probe(IdleProbe probe) {
    IdleProbes& record = idle_probes();
    std::lock_guard lock(record.mutex);
    record.probes.push_back(std::move(probe));
}

bool all_idle_probes_settled() {
    std::vector<IdleProbe> probes;
    {
        IdleProbes& record = idle_probes();
        std::lock_guard lock(record.mutex);
        // The probes run without the lock, so a probe may add another without deadlocking; the new
        // one is not asked in this round.
        probes = record.probes;
    }
    // True when there are no probes; stops at the first that is not settled.
    return std::ranges::all_of(probes, [](const IdleProbe& probe) { return probe(); });
}

std::optional<std::filesystem::path> automation_base_dir() {
    // An override is returned as it stands, without creating the folder.
    if (const auto& dir = thread_state().automation_base_dir) return *dir;
    const std::optional<std::filesystem::path> cache = cache_dir();
    if (!cache) return std::nullopt;
    std::error_code ignored;  // a cache folder that cannot be made fails the check below
    std::filesystem::create_directories(*cache, ignored);
    std::filesystem::path folder = *cache / "automation";
    if (!make_private_folder(folder)) return std::nullopt;
    return folder;
}

void set_automation_base_dir(std::optional<std::filesystem::path> dir) {
    thread_state().automation_base_dir = std::move(dir);
}

// Places a relative path under the automation folder: "shots/a.png" is accepted, while "/a",
// "../a", "a//b" and "a/" give nothing.
std::optional<std::filesystem::path> resolve_automation_path(const std::filesystem::path& path) {
    const std::string_view name = path.native();
    // An absolute path must be refused here, because the path operator at the end would let it
    // replace the base.
    if (name.empty() || name.front() == '/') return std::nullopt;
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        // For the last component `slash` is npos, and substr cuts the oversized count to what is
        // left.
        const std::string_view component = name.substr(start, slash - start);
        if (component.empty() || component == "..") return std::nullopt;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    auto base = automation_base_dir();
    if (!base) return std::nullopt;
    return *base / path;
}

// Fields set in this patch overwrite the target's; unset ones leave it alone.
void AccessibilityPatch::merge_into(AccessibilityPatch& target) const {
    if (label) target.label = label;
    if (hint) target.hint = hint;
    if (value) target.value = value;
    if (element_id) target.element_id = element_id;
    // Role 0 means no role was given. The heading level moves only together with a role, so a
    // patch without one keeps the target's level.
    if (role != 0) {
        target.role = role;
        target.heading_level = heading_level;
    }
    // Hiding can only be switched on by a merge, not off.
    target.hidden = target.hidden || hidden;
    target.hidden_with_children = target.hidden_with_children || hidden_with_children;
    if (extra) target.extra = extra;
}

std::string_view accessibility_control_type(std::uint8_t role) noexcept {
    return role < control_types.size() ? control_types[role] : std::string_view{};
}

std::uint8_t announced_heading_level(std::uint8_t level) noexcept {
    if (level <= 1) return 1;
    // Levels 2 to 8 pass unchanged, 0 and 1 give 1, and anything above 8 gives 9.
    return level > 8 ? 9 : level;
}

}  // namespace yat::spec
