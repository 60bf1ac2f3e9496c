// Files and folders that no other user can read, plant or redirect.
//
// `make_private_folder` creates a folder with mode 0700 when it is missing, then
// looks at it as it is (`lstat`, so a symbolic link never counts): it must be a
// directory of this user that nobody else may enter. `replace_file` writes the
// bytes to a fresh file made beside the target (`mkstemp`, mode 0600) and renames
// it over the target, so readers see the old bytes or the new ones, never half.
// The temporary is named ".yat-replace." and six characters; such files a crash
// left behind, last written before the running process started, are removed by
// the next replace in their folder.
//
// The trap: a target that is a symbolic link, a directory or anything else but a
// plain file is refused and left as it is (error ELOOP, EISDIR or EINVAL): a path
// that outside input names must not write through a link planted there.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace yat {

// True when `folder` exists afterwards as a directory of this user with no rights
// for the group or others. Its parent must exist.
[[nodiscard]] bool make_private_folder(const std::filesystem::path& folder);
// A fresh folder only this user may enter (`mkdtemp`, mode 0700), named "yat-"
// and six characters, under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp (the
// first where one can be made): a well-known file name inside it cannot be
// planted by another local user. None when no folder could be made.
[[nodiscard]] std::optional<std::filesystem::path> make_private_temp_folder();

// Replaces `target` with `bytes` (mode 0600). On failure nothing was written and
// no temporary file is left behind.
[[nodiscard]] std::expected<void, std::error_code> replace_file(const std::filesystem::path& target,
                                                                std::string_view bytes);

// Whether a failure of `replace_file` was the refusal of a target that is no plain file.
bool is_refused_target(const std::error_code& error) noexcept;

// Flushes `folder`'s entries (a rename into it) to the disk. True when done, or
// when its file system cannot flush a folder at all.
bool sync_folder(const std::filesystem::path& folder) noexcept;

// Test seam for callers whose tests fail a replace part way. While a hook is set,
// `replace_file` asks it before writing the bytes to the temporary file and before
// renaming it; a non-zero errno value fails the replace at that step, cleaned up as
// a real failure there is. Null removes the hook.
enum class ReplaceStep : std::uint8_t { Write, Rename };
using ReplaceFaultHook = int (*)(ReplaceStep step) noexcept;
void set_replace_fault_hook(ReplaceFaultHook hook) noexcept;

}  // namespace yat
