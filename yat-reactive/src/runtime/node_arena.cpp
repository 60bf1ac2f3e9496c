// The key lists' growth, out of line so that a push stays small where it is inlined.
#include "yat/reactive/detail/node_arena.hpp"

namespace yat::reactive::detail {

template <bool inline_one>
void BasicKeyList<inline_one>::grow() {
    // A node's list past its one key held in place: four, then doubling; a stack
    // starts at sixteen.
    std::uint32_t capacity = capacity_ == 0 ? 16 : capacity_ == 1 ? 4 : capacity_ * 2;
    if (capacity <= capacity_) panic("yat-reactive: key stack is full");
    auto* keys = new NodeKey[capacity];
    std::copy(data(), data() + size_, keys);
    release();
    word_.heap = keys;
    capacity_ = capacity;
}
template void BasicKeyList<true>::grow();
template void BasicKeyList<false>::grow();

}  // namespace yat::reactive::detail
