#include "yat/base/secret_text.hpp"

#include <cstring>
#include <string.h>  // explicit_bzero
#include <utility>

namespace yat {

SecretText::SecretText(std::string_view text)
    : bytes_(std::make_unique<char[]>(text.size() + 1)), size_(text.size()) {
    std::memcpy(bytes_.get(), text.data(), text.size());
}

SecretText::SecretText(std::string&& text) : SecretText(std::string_view(text)) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretText::~SecretText() { wipe(); }

void SecretText::wipe() noexcept {
    if (bytes_) explicit_bzero(bytes_.get(), size_);
}

}  // namespace yat
