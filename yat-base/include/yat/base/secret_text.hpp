// `SecretText`: secret bytes (a password, a key, a credential) that are never
// copied by accident and never outlive their buffer in memory.
//
// Moving hands the buffer over; the bytes are overwritten with zeros over the
// whole allocation, by writes the compiler may not remove, before it is freed.
// A copy must be asked for by name (`copy`, `as_text`). The bytes are arbitrary;
// `as_text` is the only way to read them as text. There is no formatter or
// stream output on purpose: nothing prints a secret; a debug form that names one
// shows `hidden_secret` in its place.
//
// The trap: `view()` borrows the buffer; a `std::string` made from it is an
// unwiped copy, so hand the view to whoever consumes it and keep no string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace yat {

class SecretText {
public:
    // Empty.
    SecretText() noexcept = default;
    explicit SecretText(std::string_view bytes);
    explicit SecretText(const char* text) : SecretText(std::string_view(text)) {}
    // Takes the text and wipes the caller's copy.
    explicit SecretText(std::string&& text);
    // The parts one after another ("user", ":", password), joined in this
    // secret's own buffer, with no copy left on the way.
    static SecretText joined(std::initializer_list<std::string_view> parts);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText();

    std::string_view view() const noexcept { return {bytes_.get(), size_}; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    // An explicit copy, wiped like this one.
    [[nodiscard]] SecretText copy() const { return SecretText(view()); }
    // The bytes as UTF-8 text, still a secret; none when they are not valid UTF-8.
    [[nodiscard]] std::optional<SecretText> as_text() const;
    // Drops the first `count` bytes (all when there are fewer) within the same
    // buffer, so no second copy is made; the bytes freed at its end are wiped now.
    void remove_prefix(std::size_t count) noexcept;

    friend bool operator==(const SecretText& a, const SecretText& b) noexcept { return a.view() == b.view(); }

private:
    void wipe() noexcept;

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

// What every debug form shows in place of a secret.
inline constexpr std::string_view hidden_secret = "<hidden>";

// How many buffers of any `SecretText` have been wiped in this process: tests
// show with it that a secret left behind (in a dropped future, a slot) is wiped.
std::uint64_t secret_text_wipe_count() noexcept;

}  // namespace yat
