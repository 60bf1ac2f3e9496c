// Ctrl+C and SIGTERM close the main window the way its close button does, so
// the application quits through its own close path and exits normally.
#pragma once

namespace yat::xaml {

// From the first call on (later calls do nothing), SIGINT and SIGTERM post
// WM_CLOSE to the main window of that moment; with no main window they do
// nothing. A watcher thread does the posting: a signal handler may not.
void watch_stop_signals();

}  // namespace yat::xaml
