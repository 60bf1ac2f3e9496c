// The panics of a signal or memo used wrongly, out of line so that the inline
// reads and writes that check for them stay small.
#include <fmt/core.h>

#include "yat/base/panic.hpp"
#include "yat/reactive/detail/value_cell.hpp"
#include "yat/reactive/memo.hpp"

namespace yat::reactive {

std::string location_display(const SourceLocation& where) {
    return fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column());
}

namespace detail {

void fail_disposed_read(const SourceLocation& created_at, const SourceLocation& where) {
    panic(fmt::format("yat-reactive: read of disposed Signal created at {} (use try_with in closures that can outlive "
                      "their scope)",
                      location_display(created_at)),
          where);
}

void fail_write_in_flight(const SourceLocation& where) {
    panic("yat-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight — the write "
          "would be lost. Finish the read closure first (copy the value out with get()) and write after it returns.",
          where);
}

void fail_memo_cycle() { panic("yat-reactive: memo read itself while computing its value"); }

void fail_memo_value_in_use() { panic("yat-reactive: memo value is being written while it is refreshed"); }

}  // namespace detail
}  // namespace yat::reactive
