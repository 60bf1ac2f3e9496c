#include "yat/web/public_suffix.hpp"

#include <libpsl.h>

#include <string>

namespace yat::web {
namespace {

// Loaded once and never freed: lookups may run on any thread until the process ends.
const psl_ctx_t* suffix_list() {
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return list;
}

}  // namespace

bool is_public_suffix(std::string_view domain) {
    const std::string text(domain);
    return psl_is_public_suffix(suffix_list(), text.c_str()) != 0;
}

}  // namespace yat::web
