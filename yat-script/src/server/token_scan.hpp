// `TokenScan`: whether the line a waiting connection is sending carries the right
// token in its request's own "token" member, followed as the line arrives.
//
// A request is one JSON text, an object whose "token" member may stand anywhere
// among the others, or an array whose first element is the token; White_Space,
// which the server trims, may come before it. The scan reads each byte once and
// keeps a few counters: another member's value is passed over by counting its
// brackets, so a "token" inside it does not count, and the token's text is
// compared as it comes, escapes decoded, never held. It stops for good at the
// first "token" member, right or wrong (a second one is refused as a duplicate),
// and at whatever cannot be such a request: that line is refused once complete,
// and until then it counts as any other.
//
// The trap: it follows one line as it grows, and is told the whole line so far
// each time, not only the new bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace yat::script {

class TokenScan {
public:
    // Reads what `line`, the line so far, has grown by since the last call.
    void follow(std::string_view line, std::string_view token);

    bool carries_token() const { return phase_ == Phase::found; }

private:
    enum class Phase : std::uint8_t {
        leading,        // White_Space before the request
        member,         // in the request object: a key or its end is due
        key,            // in a key
        colon,          // after a key
        value,          // a member's value is due
        token,          // in the text of the request's token
        skipped_text,   // in the text of another member
        skipped_group,  // in an array or object of another member
        skipped_word,   // in a number, true, false or null of another member
        after_value,    // a comma or the end of the object is due
        first_element,  // in the request array: the token is due
        found,
        hopeless,  // no right token can come
    };
    // A JSON text compared with an expected one as its bytes arrive.
    enum class Escape : std::uint8_t { none, started, hex, low_backslash, low_u };
    enum class TextEnd : std::uint8_t { open, equal, differs, fault };

    void read(unsigned char byte, std::string_view token);
    void read_leading(unsigned char byte);
    // Opens the text `byte` must begin, compared in phase `text`.
    void expect_text(unsigned char byte, Phase text);
    // A byte of a text passed over; true at its end.
    bool skip_text(unsigned char byte);
    TextEnd read_text(unsigned char byte, std::string_view expected);
    void compare(unsigned char byte, std::string_view expected);
    void compare_scalar(char32_t scalar, std::string_view expected);

    std::size_t followed_ = 0;  // bytes of the line read so far
    Phase phase_ = Phase::leading;
    // A character of several bytes before the request, as far as it came.
    unsigned char pending_[4] = {};
    std::uint8_t pending_size_ = 0;
    bool key_is_token_ = false;
    // Another member's value: its open brackets, and where its texts stand.
    std::size_t depth_ = 0;
    bool in_skipped_text_ = false;
    bool skipped_escape_ = false;
    // The text compared: how many bytes it decoded to so far, whether one of them
    // differed from what it should be, and a \u escape as far as it came.
    std::size_t compared_ = 0;
    unsigned char difference_ = 0;
    Escape escape_ = Escape::none;
    std::uint8_t hex_digits_ = 0;
    char32_t unit_ = 0;
    char32_t high_surrogate_ = 0;
};

}  // namespace yat::script
