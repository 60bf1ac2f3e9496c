// An XCB reply, freed with the C runtime's free as XCB wants; null when the
// request failed.
#pragma once

#include <cstdlib>
#include <memory>

namespace yat::platform::testing {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

}  // namespace yat::platform::testing
