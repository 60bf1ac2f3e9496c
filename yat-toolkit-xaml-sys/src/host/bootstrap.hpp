// Before the first island: the UI thread's apartment, OLE, the dispatcher
// queues, the runtime bootstrap, and the application object that supplies the
// controls' resources. Process's main thread only.
#pragma once

#include "window/window_records.hpp"

namespace yat::xaml {

// Makes the runtime available to the process. The first call decides; later
// calls answer its outcome, and a failure is reported once and never retried.
bool bootstrap_windows_app_sdk();

// COM apartment, OLE, the system dispatcher queue (kept in the record), the
// bootstrap and the process's dispatcher queue controller. False when the
// bootstrap failed (already reported); a failing apartment throws.
bool prepare_ui_thread(MainWindow& record);

// The application object: the current application, with the thread's XAML
// manager kept and the controls' resources merged; unhandled XAML exceptions
// are reported on standard error.
mux::Application make_application();

}  // namespace yat::xaml
