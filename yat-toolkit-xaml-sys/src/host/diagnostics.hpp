// The shim's lines on standard error: "yat-toolkit-winui: " diagnostics and the
// "YATDBG " crash reports, each one line, flushed at once.
#pragma once

#include "yat/platform/xaml/base.hpp"

namespace yat::xaml {

// Writes the prefix, the formatted text and a line feed, then flushes.
[[gnu::format(printf, 1, 2)]] void diagnostic(const char* format, ...);

// "YATDBG xaml unhandled: hr=0x%08X msg=..." for an exception no XAML handler took.
void report_unhandled_xaml(HRESULT code, const ::xaml::hstring& message);

// The process's crash report: for SIGSEGV, SIGBUS, SIGILL and SIGFPE one
// "YATDBG seh" line, then the signal is raised again with its default action,
// so the process ends as it would have. Installing again replaces it. Not
// installed under a sanitizer, whose own report is the better one.
void install_crash_report();

}  // namespace yat::xaml
