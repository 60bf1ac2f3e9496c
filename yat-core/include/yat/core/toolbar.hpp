// The toolbar module: every window's toolbar, built from the toolbar sources
// pieces register.
//
// UI thread only. Calls into the tree and into handlers happen with the toolbar
// tables released, so a handler may register, replace or remove sources.
#pragma once

namespace yat::core {

// Moves focus to the frontmost window's search field ("yat::search") when its bar
// has one; false otherwise, and the caller falls back to other focus targets.
bool focus_toolbar_search();

}  // namespace yat::core
