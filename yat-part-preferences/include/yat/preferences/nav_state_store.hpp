// Where the navigation pieces keep their state (a page stack's pages, a split
// view's selection) unless the application brings its own store: the
// preferences file, under "yat.nav." and the piece's key, so a window opens
// again where the user left it.
#pragma once

namespace yat::preferences {

// Installs the store for the calling (UI) thread's navigation; start-up calls it
// once before the first window is built (a toolkit's start-up only when the
// application installed none).
void install_nav_state_store();

}  // namespace yat::preferences
