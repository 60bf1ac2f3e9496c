// The planner's start-up: the process entry, the description it hands the
// framework, the root the framework builds once it has a window, and the root
// body that opens the planner database and shows the workspace or, when the
// database cannot be opened, the storage failure view whose Retry reopens it.
//
// The root is a switch over `root_rebuild`: Retry adds one to it, so the old
// content's scope is disposed and the body runs again from the beginning. Only a
// failed body offers Retry, so at most one scene, one menu bar and one sync loop
// live at a time. Everything runs on the UI thread.
//
// Trap: `app_main` runs over the WinUI toolkit, which opens a window where a
// display is set and runs headless otherwise; either way it returns only when
// the planner quits (its window closed, Ctrl+C or SIGTERM), or at once in a
// second start, whose arguments the first instance takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "tavrin/scene/scene.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/menus/menu_item.hpp"
#include "yat/spec/app_spec.hpp"

namespace yat::core {
class NativeBackend;
}

namespace yat::piece_settings {
struct SettingsState;
}

namespace tavrin {

class AccountServices;

inline constexpr const char* app_version = "1.0.2";
// The address the settings' about page links to.
inline constexpr std::string_view project_website = "https://tavrin.example/";
// The planner database's file in the per-user data directory.
inline constexpr const char* planner_database_file = "tavrin-v1.sqlite";

// The filled description: version, window sizes, catalogue and title function.
yat::spec::AppSpec app_spec();

// Opens the planner database ("TAVRIN_WALKTHROUGH" exactly "1": in memory, else
// the file) and builds the scene on it under the current owner.
[[nodiscard]] StoreResult<Scene> open_app_state();

// Hands the settings window the providers linked into the planner (the maker's group).
void register_settings_providers();
// Describes the settings window (about record, general group, the maker's group)
// and builds this thread's settings state from it.
std::shared_ptr<yat::piece_settings::SettingsState> build_settings();

// The root the framework builds, after the settings: a switch over a new `root_rebuild` signal. Every
// scene it opens gets `services` (without them, the WebDAV ones).
yat::core::BoxedPiece build_root();
yat::core::BoxedPiece build_root(std::shared_ptr<AccountServices> services);
// One run of the root: the workspace with its menu bar and sync loop, or the
// storage failure view.
yat::core::BoxedPiece root_body(yat::reactive::Signal<std::uint32_t> root_rebuild,
                                std::shared_ptr<AccountServices> services);
yat::core::BoxedPiece storage_failure_view(yat::reactive::Signal<std::uint32_t> root_rebuild);
// The workspace's outer column: for now only the notice line.
yat::core::BoxedPiece workspace_view(const Scene& scene);
// The scene's failure notice with padding 8, present while there is one.
yat::core::BoxedPiece notice_line(const Scene& scene);

// The File and Edit menus of the application's menu bar.
std::vector<yat::pieces::MenuItemSpec> app_menus(const Scene& scene);
void menu_new_task(const Scene& scene);
void menu_new_note(const Scene& scene);
void menu_find();
// Every press changes the key: the switch rebuilds.
void retry_action(const yat::reactive::Signal<std::uint32_t>& root_rebuild);

// The start-up on a given toolkit, returning once the planner quits: element ids,
// locales, the navigation state store, the catalogue and the title, then the
// framework's run with `build_root`. The toolkit's tree stays installed. The
// scene's account services are `services`, else the WebDAV client's over the
// user's credential store.
void run_planner(std::unique_ptr<yat::core::NativeBackend> backend);
void run_planner(std::unique_ptr<yat::core::NativeBackend> backend, std::shared_ptr<AccountServices> services);
// The process entry: `run_planner` on the WinUI toolkit; answers the exit status.
int app_main();

}  // namespace tavrin
