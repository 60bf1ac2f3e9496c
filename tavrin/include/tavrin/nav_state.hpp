// Where the navigation pieces keep their state (a page stack's pages, a split
// view's selection): the preferences file, under "yat.nav." and the piece's key,
// so a window opens again where the user left it.
#pragma once

namespace tavrin {

// Installs the store for the calling (UI) thread's navigation; start-up calls it
// once before the first window is built.
void install_nav_state_store();

}  // namespace tavrin
