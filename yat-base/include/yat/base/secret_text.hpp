// `SecretText`: a password, key or token held so that it leaves no copies behind.
//
// Moving hands over the buffer; the bytes are overwritten with zeros before the
// buffer is freed. Copies are never implicit: `clone` says so where a second
// holder is meant (a cache and the request it answers). There is no debug or
// stream form; `view` is for the one place the secret is used.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace yat {

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text);
    explicit SecretText(const char* text) : SecretText(std::string_view(text)) {}
    // Takes the text and wipes the caller's copy.
    explicit SecretText(std::string&& text);
    SecretText(SecretText&&) noexcept = default;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText();

    std::string_view view() const noexcept { return {bytes_.get(), size_}; }
    SecretText clone() const { return SecretText(view()); }

private:
    void wipe() noexcept;

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

}  // namespace yat
