/*
 * Turns the host part of a URL into a `Host` and writes a `Host` back as text. `parse_host` picks
 * the route: brackets mean IPv6, an opaque host is only checked and escaped, and any other text is
 * percent-decoded, repaired as UTF-8 and mapped to ASCII before it is judged an IPv4 address or a
 * domain. Each of those steps relies on the one before it. Input that a step refuses comes back as
 * an empty optional, which `parse_host` passes on. The only shared state is the ICU mapping
 * object, opened once on first use.
 */
#include "url_host.hpp"

#include <unicode/uidna.h>

#include <charconv>
#include <cstdint>
#include <mutex>
#include <vector>

#include "yat/base/panic.hpp"
#include "yat/base/utf8.hpp"

namespace yat::web::detail {
namespace {

bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_forbidden_host_byte(unsigned char c) noexcept {
    switch (c) {
        case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':': case '<':
        case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

// Applied after percent-decoding, so a "%" still present is refused and not decoded again: "%2541"
// becomes "%41" and fails here.
bool is_forbidden_domain_byte(unsigned char c) noexcept {
    return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Numbers past 2^32 are all refused alike, so larger values saturate here.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    // The prefix sets the base: "0x7f" is 127, "010" is 8, and "08" is refused because 8 is no
    // octal digit. "0x" with nothing after it leaves no digits and counts as 0, while a lone "0"
    // stays decimal.
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        radix = 16;
        input.remove_prefix(2);
    } else if (input.size() >= 2 && input[0] == '0') {
        radix = 8;
        input.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : input) {
        const int digit = hex_value(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
        value = value * radix + static_cast<unsigned>(digit);
        // The cap is above every limit in `parse_ipv4`, so a capped number is still refused there,
        // and the next multiplication by at most 16 stays far below 64 bits.
        if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
    }
    return value;
}

// Gives at least one part, even for empty input, so callers may use `back()` unchecked. "a." gives
// "a" and an empty part. The parts are views into `input` and must not outlive it.
std::vector<std::string_view> split_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

// Decides whether a host has to be an IPv4 address, looking only at the last label and skipping
// one trailing dot.
bool ends_in_a_number(std::string_view input) {
    std::vector<std::string_view> parts = split_dots(input);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty()) {
        bool digits = true;
        for (char c : last) digits = digits && is_ascii_digit(c);
        if (digits) return true;
    }
    return parse_ipv4_number(last).has_value();
}

// With fewer than four parts the last number fills all the remaining bytes. "127.1" gives 127 and
// 1; the limit for the last is 2^24, and 1 + (127 << 24) is 0x7F000001, or 127.0.0.1.
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    std::vector<std::string_view> parts = split_dots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        const auto n = parse_ipv4_number(part);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    // There are one to four numbers here, so the limit runs from 2^32 for a single number down to
    // 256 for the last of four.
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

// `piece` is the index of the next piece to fill and `compress` the index just after the zero
// piece that "::" stands for. Pieces are first stored from the left as they are read; those after
// "::" are moved to the right end once the total is known.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    // Gives -1 past the end, so looking ahead needs no bounds check. The cast to unsigned char
    // keeps a 0xFF byte at 255, distinct from that end mark.
    const auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != -1) {
        // Text remains although all eight pieces are filled.
        if (piece == 8) return std::nullopt;
        // The colon that ends a piece is consumed further down, so one seen here is the second of
        // "::", which may appear only once.
        if (at(p) == ':') {
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // Stops after four digits; a fifth is neither a colon, a dot nor the end and is refused
        // below.
        while (length < 4 && at(p) != -1 && hex_value(static_cast<char>(at(p))) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(at(p))));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            // The digits just read as hexadecimal belong to a dotted IPv4 tail, so the cursor goes
            // back to read them again as decimal. The tail fills two pieces, hence the limit of 6
            // for `piece`.
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (at(p) == -1 || !is_ascii_digit(static_cast<char>(at(p)))) return std::nullopt;
                while (at(p) != -1 && is_ascii_digit(static_cast<char>(at(p)))) {
                    const int number = at(p) - '0';
                    if (ipv4_piece == -1) {
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        // A digit after a leading zero, as in "01", is refused here, unlike in
                        // `parse_ipv4`, which reads it as octal.
                        return std::nullopt;
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                // Two decimal numbers share one piece: 192 and then 168 give 192 * 256 + 168, or
                // 0xC0A8. `piece` moves on after the second and the fourth.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon may not end the address, so "1:" is refused.
            if (at(p) == -1) return std::nullopt;
        } else if (at(p) != -1) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    // For "1::2" the 1 is in piece 0, `compress` is 2, the 2 is in piece 2 and `piece` is 3. One
    // swap exchanges pieces 7 and 2, and the zeros end up in the middle. Going from the last piece
    // backwards keeps their order. Without "::" exactly eight pieces are required.
    if (compress) {
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

const UIDNA* uts46() {
    static const UIDNA* const idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Intentionally leaked: hosts are parsed on any thread until the process ends.
        const UIDNA* made = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                                            &status);
        if (U_FAILURE(status)) yat::panic("the IDNA mapping of ICU is not available");
        return made;
    }();
    return idna;
}

// Hyphen placement and DNS lengths are not checked by browsers, so those errors
// are ignored.
constexpr std::uint32_t ignored_idna_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                              UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                              UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Plain ASCII names are only lower-cased. ICU is called when a byte is outside ASCII or a label
// begins with "xn--", since such a label holds encoded text that has to be validated.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
    bool needs_mapping = false;
    for (char c : domain) needs_mapping = needs_mapping || static_cast<unsigned char>(c) >= 0x80;
    if (!needs_mapping) {
        for (std::string_view label : split_dots(domain)) {
            // Setting bit 0x20 folds the case, so "XN--" is found as well.
            if (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
                label[3] == '-') {
                needs_mapping = true;
            }
        }
    }
    std::string result;
    if (!needs_mapping) {
        result.assign(domain);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        }
    } else {
        std::string out(domain.size() * 4 + 64, '\0');
        for (;;) {
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            const std::int32_t length =
                uidna_nameToASCII_UTF8(uts46(), domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                                       static_cast<std::int32_t>(out.size()), &info, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                // On overflow ICU returns the length it needs; the buffer grows to that plus the
                // closing NUL and the call is repeated.
                out.assign(static_cast<std::size_t>(length) + 1, '\0');
                continue;
            }
            // ICU reports in two places: `status` for the call itself and `info.errors` for
            // problems in the name.
            if (U_FAILURE(status) || (info.errors & ~ignored_idna_errors) != 0) return std::nullopt;
            out.resize(static_cast<std::size_t>(length));
            result = std::move(out);
            break;
        }
    }
    // Covers empty input and names that map to nothing, such as a lone soft hyphen.
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace

void append_percent_encoded(std::string& out, unsigned char byte, bool in_set) {
    if (!in_set) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(hex[byte >> 4]);
    out.push_back(hex[byte & 0xF]);
}

// A "%" without two hexadecimal digits after it is kept as it is, and decoded bytes are not
// decoded a second time. The result may be any bytes, not only UTF-8.
std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 && hex_value(input[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
            i += 2;
        } else {
            out.push_back(input[i]);
        }
    }
    return out;
}

std::optional<Host> parse_host(std::string_view input, bool opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return std::nullopt;
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        Host host;
        host.kind = HostKind::Ipv6;
        host.ipv6 = *address;
        return host;
    }
    if (opaque) {
        Host host;
        // An empty host is accepted only on this opaque route; on the domain route
        // `domain_to_ascii` refuses it.
        host.kind = input.empty() ? HostKind::Empty : HostKind::Opaque;
        for (char c : input) {
            const auto byte = static_cast<unsigned char>(c);
            if (is_forbidden_host_byte(byte)) return std::nullopt;
            // Escapes control bytes, DEL and everything outside ASCII. "%" passes through, so
            // escapes already in the input stay as written.
            append_percent_encoded(host.text, byte, byte < 0x20 || byte > 0x7E);
        }
        return host;
    }
    // Percent-decoding comes first because escapes can spell a multi-byte character: "%C3%A9" has
    // to become one letter before the mapping sees it.
    const std::string domain = yat::decode_utf8_lossy(percent_decode(input));
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return std::nullopt;
    // The check needs the final form, as decoding can bring in separators: "a%2Fb" holds a slash
    // only by now.
    for (char c : *ascii) {
        if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return std::nullopt;
    }
    if (ends_in_a_number(*ascii)) {
        const auto address = parse_ipv4(*ascii);
        if (!address) return std::nullopt;
        Host host;
        host.kind = HostKind::Ipv4;
        host.ipv4 = *address;
        return host;
    }
    Host host;
    host.kind = HostKind::Domain;
    host.text = std::move(*ascii);
    return host;
}

}  // namespace yat::web::detail

namespace yat::web {

std::string Host::serialize() const {
    switch (kind) {
        case HostKind::Ipv4:
            return std::to_string(ipv4 >> 24) + "." + std::to_string((ipv4 >> 16) & 0xFF) + "." +
                   std::to_string((ipv4 >> 8) & 0xFF) + "." + std::to_string(ipv4 & 0xFF);
        case HostKind::Ipv6: {
            // The first longest run of two or more zero pieces is written as "::".
            std::ptrdiff_t best_start = -1;
            // Starting at 1 keeps a single zero piece written as "0", and the strict comparison
            // below lets the first of two equally long runs win.
            std::size_t best_length = 1;
            for (std::size_t i = 0; i < 8;) {
                if (ipv6[i] != 0) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < 8 && ipv6[j] == 0) ++j;
                if (j - i > best_length) {
                    best_start = static_cast<std::ptrdiff_t>(i);
                    best_length = j - i;
                }
                i = j;
            }
            std::string out = "[";
            bool ignore_zeros = false;
            for (std::size_t i = 0; i < 8; ++i) {
                if (ignore_zeros && ipv6[i] == 0) continue;
                ignore_zeros = false;
                if (static_cast<std::ptrdiff_t>(i) == best_start) {
                    // After an earlier piece its own colon is already written, so one more
                    // completes "::". For 2001:db8::1 the output is "2001:db8:", then ":", then
                    // "1". A run at the very start has to write both.
                    out += i == 0 ? "::" : ":";
                    ignore_zeros = true;
                    continue;
                }
                char digits[8];
                // A 16-bit piece needs at most four hexadecimal digits, so the buffer suffices and
                // `ec` needs no check. The digits come out in lower case without leading zeros.
                auto [end, ec] = std::to_chars(digits, digits + sizeof digits, ipv6[i], 16);
                out.append(digits, end);
                if (i != 7) out.push_back(':');
            }
            out.push_back(']');
            return out;
        }
        case HostKind::Domain:
        case HostKind::Opaque:
            return text;
        case HostKind::Empty:
            return {};
    }
    return {};
}

}  // namespace yat::web
