// Small shared services of the native backend and the automation engine: the
// record of piece kinds shown as placeholders, listeners told before a native
// view is released, idle probes, accessibility patches and the base folder of
// relative automation paths.
//
// The placeholder record and the idle probes are process-wide behind one mutex
// each; the listeners and the base folder are per thread (the UI thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yat::spec {

// Records a kind without renderer; the first time a kind is recorded it logs,
// once, the warning that a placeholder is shown instead.
void warn_placeholder(std::string_view kind, std::string_view toolkit);
// The recorded kinds in ascending byte order.
std::vector<std::string> placeholder_kinds();

using ViewDestroyedListener = std::shared_ptr<const std::function<void(std::uint64_t handle)>>;
void add_view_destroyed_listener(ViewDestroyedListener listener);
// Calls this thread's listeners from a snapshot, in registration order, so a
// listener may register or remove listeners while it runs.
void notify_native_view_destroyed(std::uint64_t handle);
void remove_view_destroyed_listener(const ViewDestroyedListener& listener);

using IdleProbe = std::function<bool()>;
void add_idle_probe(IdleProbe probe);
// Calls the probes in registration order outside the lock; stops at the first
// false. True when there are none.
bool all_idle_probes_settled();

// This thread's base folder when one is set; else this user's private folder
// "automation" in the cache directory, created with mode 0700 when missing. None
// when there is no cache directory or the folder found there is not private (a
// link, another user's, or open to others).
std::optional<std::filesystem::path> automation_base_dir();
void set_automation_base_dir(std::optional<std::filesystem::path> dir);
// A relative name joined onto `automation_base_dir`. None for an absolute name, an
// empty one, one with an empty component ("a//b", "a/") or a ".." component, and
// when there is no base folder: a name from a script stays inside the folder.
std::optional<std::filesystem::path> resolve_automation_path(const std::filesystem::path& name);

struct AccessibilityPatch {
    std::optional<std::string> label{};
    std::optional<std::string> hint{};
    std::optional<std::string> value{};
    std::optional<std::string> element_id{};
    // 0 none; 1 button, 2 toggle switch, 3 slider, 4 text box, 5 heading,
    // 6 image, 7 progress bar, 8 group, 9 tree, 10 tree item, 11 tab, 12 tab list.
    std::uint8_t role = 0;
    std::uint8_t heading_level = 0;
    // Either flag leaves the element out of the accessibility tree.
    bool hidden = false;
    bool hidden_with_children = false;
    std::optional<bool> extra{};  // carried; the backend does not read it

    // Texts and `extra` replace the target's when given; role and heading level
    // together when the role is not 0; the flags are OR-ed in.
    void merge_into(AccessibilityPatch& target) const;
    friend bool operator==(const AccessibilityPatch&, const AccessibilityPatch&) = default;
};

// The localized control type of a role; empty for 0, 5 (a heading) and
// unknown roles.
std::string_view accessibility_control_type(std::uint8_t role) noexcept;
// 2..8 as they are, above 8 level 9, 0 and 1 level 1.
std::uint8_t announced_heading_level(std::uint8_t level) noexcept;

}  // namespace yat::spec
