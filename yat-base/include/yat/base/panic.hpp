// Failures of the program itself, and the one way they are contained.
//
// A `Panic` is a programming error: a broken invariant, a stale key where a live
// one is required, re-entrant access to a per-thread record. It unwinds to the
// nearest containment boundary (event dispatch, posted tasks, lifecycle handlers,
// native callbacks, thread entry points), which calls `contain` and logs the text.
// Allocation failure is never contained: `contain` rethrows `std::bad_alloc`.
#pragma once

#include <exception>
#include <new>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace yat {

class Panic : public std::exception {
public:
    Panic(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    const std::source_location& where() const noexcept { return where_; }

private:
    std::string message_;
    std::source_location where_;
};

[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());

// Ends the process at once: for failures that must not be contained (a failure
// while a per-thread record is being destroyed, one crossing a native boundary).
[[noreturn]] void abort_process(std::string_view message) noexcept;

// Runs `fn`; returns nothing when it returned, else the failure's text: the message
// of a `std::exception` (a `Panic` among them), "unknown panic" for anything else.
template <class F>
std::optional<std::string> contain(F&& fn) {
    try {
        std::forward<F>(fn)();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("unknown panic");
    }
}

}  // namespace yat
