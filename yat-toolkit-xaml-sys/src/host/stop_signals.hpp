// Ctrl+C and SIGTERM close the main window the way its close button does, so
// the application quits through its own close path and exits normally. The
// display's end closes it the same way, and the process then ends as failed:
// an X program ends with its display, and one that ran on unseen would hold
// its single-instance claim, so every later start would hand over to it.
#pragma once

namespace yat::xaml {

// From the first call on (later calls do nothing), SIGINT and SIGTERM post
// WM_CLOSE to the main window of that moment; with no main window they do
// nothing. A watcher thread does the posting: a signal handler may not.
void watch_stop_signals();

// From the first call on, the display's end posts WM_CLOSE to the main window
// too; a run still going some seconds later (a UI thread that no longer
// answers, or a close the application refused) is ended as failed from the
// display's thread.
void watch_display_loss();
// Whether the display went away: the run's end is then a failure.
bool display_lost();
// Takes the end of a run whose display went away for the loop that ended: true
// when the display's thread had not already ended the process, which it then
// no longer does (the program's own end is bounded by its own waits).
bool take_end_after_display_loss();

}  // namespace yat::xaml
