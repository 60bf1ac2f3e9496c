/*
 * Writes the shim's messages to standard error by two separate paths. Ordinary diagnostics and
 * unhandled XAML exceptions go through stdio and are flushed at once. The crash handler avoids
 * stdio and the heap, since a signal can arrive while either is in an inconsistent state, and
 * builds its line on the stack.
 */
#include "host/diagnostics.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/text.hpp"

namespace yat::xaml {

void diagnostic(const char* format, ...) {
    std::fputs("yat-toolkit-winui: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void report_unhandled_xaml(HRESULT code, const ::xaml::hstring& message) {
    std::fprintf(stderr, "YATDBG xaml unhandled: hr=0x%08X msg=%s\n", static_cast<unsigned>(code),
                 hstring_to_utf8(message).c_str());
    std::fflush(stderr);
}

namespace {

// Async-signal-safe: formats into a stack buffer and writes it with write(2).
void append_hex(char*& at, std::uintptr_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    // Highest digit first at a fixed width, zeros included: value 11 with 8 digits gives 0000000B.
    // The caller's pointer moves on by that many characters.
    for (int i = digits - 1; i >= 0; --i) *at++ = hex[(value >> (i * 4)) & 0xF];
}

void crash_handler(int signal_number, siginfo_t* info, void*) {
    // The line takes 52 characters: 19 and 8 for the two labels, 8 and 16 hex digits, and the line
    // feed.
    char line[96];
    char* at = line;
    const char head[] = "YATDBG seh: code=0x";
    std::memcpy(at, head, sizeof head - 1);
    at += sizeof head - 1;
    append_hex(at, static_cast<std::uintptr_t>(signal_number), 8);
    const char mid[] = " addr=0x";
    std::memcpy(at, mid, sizeof mid - 1);
    at += sizeof mid - 1;
    append_hex(at, reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr), 16);
    *at++ = '\n';
    [[maybe_unused]] ssize_t written = ::write(2, line, static_cast<std::size_t>(at - line));
    // SA_RESETHAND put the default action back: raising again ends the process.
    ::raise(signal_number);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_sanitizer = true;
#else
constexpr bool under_sanitizer = false;
#endif

}  // namespace

void install_crash_report() {
    if (under_sanitizer) return;
    struct sigaction action{};
    action.sa_sigaction = crash_handler;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    // No other signal is blocked during the handler. The one being handled is, so the signal
    // raised at its end is delivered once the handler returns.
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(signal_number, &action, nullptr);
}

}  // namespace yat::xaml
