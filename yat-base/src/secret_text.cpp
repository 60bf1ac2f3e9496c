/*
 * Holds secret bytes in a heap buffer of its own and overwrites them with zeros before the memory
 * is released. Constructors and joined fill the buffer, moves hand it over without a copy, and the
 * destructor and move assignment both go through wipe. The byte after the text stays zero
 * throughout.
 */
#include "yat/base/secret_text.hpp"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "yat/base/utf8.hpp"

namespace yat {

namespace {
std::atomic<std::uint64_t> wipe_count{0};
}

// One byte more than the text, so even an empty secret owns a buffer and a
// terminating zero never reveals the length through a shorter allocation.
SecretText::SecretText(std::string_view bytes)
    : bytes_(std::make_unique<char[]>(bytes.size() + 1)), size_(bytes.size()) {
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
}

SecretText::SecretText(std::string&& text) : SecretText(std::string_view(text)) {
    // Clears the capacity, not just the size, so bytes left from an earlier, longer value go too.
    explicit_bzero(text.data(), text.capacity());
    text.clear();
}

SecretText SecretText::joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    SecretText out;
    out.bytes_ = std::make_unique<char[]>(size + 1);
    for (const std::string_view part : parts) {
        if (!part.empty()) std::memcpy(out.bytes_.get() + out.size_, part.data(), part.size());
        out.size_ += part.size();
    }
    return out;
}

SecretText::SecretText(SecretText&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        // Must come first: the pointer assignment below would free the old buffer with its bytes
        // intact.
        wipe();
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretText::~SecretText() { wipe(); }

std::optional<SecretText> SecretText::as_text() const {
    if (!is_valid_utf8(view())) return std::nullopt;
    return copy();
}

void SecretText::remove_prefix(std::size_t count) noexcept {
    if (!bytes_) return;
    count = std::min(count, size_);
    std::memmove(bytes_.get(), bytes_.get() + count, size_ - count);
    // Shifting "abcdef" by 2 leaves "cdefef"; clearing the last two bytes keeps all past the new
    // size_ zero, so wipe can stop at size_ + 1.
    explicit_bzero(bytes_.get() + size_ - count, count);
    size_ -= count;
}

void SecretText::wipe() noexcept {
    // A moved-from object has no buffer and so does not add to the count.
    if (!bytes_) return;
    explicit_bzero(bytes_.get(), size_ + 1);
    bytes_.reset();
    size_ = 0;
    wipe_count.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t secret_text_wipe_count() noexcept { return wipe_count.load(std::memory_order_relaxed); }

}  // namespace yat
