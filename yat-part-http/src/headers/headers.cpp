/*
 * Finds, removes and prints headers in lists that keep their order and may repeat a name, and
 * converts text for other interfaces. Lookup and removal both go through header_name_equals, so
 * letter case never matters for names.
 */
#include "yat/part_http/headers.hpp"

#include <algorithm>
#include <initializer_list>
#include <ostream>

#include "yat/base/utf8.hpp"

namespace yat::http {
namespace {

// Folds ASCII letters only and ignores the locale, so other bytes must match exactly.
char fold(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

template <class List>
void remove_named_any(List& headers, std::initializer_list<std::string_view> names) {
    std::erase_if(headers, [&](const auto& h) {
        return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return header_name_equals(h.first, n); });
    });
}

}  // namespace

HeaderValue HeaderValue::secret(SecretText value) {
    HeaderValue out;
    // Copies of the header value share this one SecretText instead of duplicating the secret.
    out.secret_ = std::make_shared<const SecretText>(std::move(value));
    return out;
}

void PrintTo(const HeaderValue& value, std::ostream* out) { *out << '"' << value.debug() << '"'; }

bool header_name_equals(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Returns the first match. The view points into the list, so it must not be used after that header
// is changed or removed.
std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) noexcept {
    for (const auto& [n, v] : headers) {
        if (header_name_equals(n, name)) return std::string_view(v);
    }
    return std::nullopt;
}

// The pointer refers to an element of the list, so adding or removing headers can invalidate it;
// null means there is no such header.
const HeaderValue* find_header(const RequestHeaderList& headers, std::string_view name) noexcept {
    for (const auto& [n, v] : headers) {
        if (header_name_equals(n, name)) return &v;
    }
    return nullptr;
}

void remove_headers_named(HeaderList& headers, std::string_view name) { remove_named_any(headers, {name}); }
void remove_headers_named(RequestHeaderList& headers, std::string_view name) { remove_named_any(headers, {name}); }
void remove_conditional_headers(HeaderList& headers) {
    remove_named_any(headers, {"If-None-Match", "If-Modified-Since"});
}
void remove_conditional_headers(RequestHeaderList& headers) {
    remove_named_any(headers, {"If-None-Match", "If-Modified-Since"});
}
void remove_body_headers(HeaderList& headers) { remove_named_any(headers, {"Content-Length", "Content-Type"}); }
void remove_body_headers(RequestHeaderList& headers) { remove_named_any(headers, {"Content-Length", "Content-Type"}); }
void remove_credential_headers(HeaderList& headers) {
    remove_named_any(headers, {"Authorization", "Proxy-Authorization", "Cookie"});
}
void remove_credential_headers(RequestHeaderList& headers) {
    remove_named_any(headers, {"Authorization", "Proxy-Authorization", "Cookie"});
}

std::string debug_headers(const RequestHeaderList& headers) {
    std::string out = "[";
    for (const auto& [name, value] : headers) {
        // The opening bracket already makes the size 1, so a larger size means that a header has
        // been written.
        if (out.size() > 1) out += ", ";
        out.append(name).append(": ").append(value.debug());
    }
    return out + "]";
}

std::string ascii_lowercase(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) c = fold(c);
    return out;
}

std::string cookie_pair(std::string_view name, std::string_view value) {
    std::string out;
    out.reserve(name.size() + value.size() + 1);
    out.append(name).push_back('=');
    out.append(value);
    return out;
}

std::u16string wide_text(std::string_view text) {
    // The loop below trusts each lead byte for the length of its sequence, so invalid input has to
    // be repaired first or it could read past the end.
    const std::string valid = yat::is_valid_utf8(text) ? std::string(text) : yat::decode_utf8_lossy(text);
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 needs bytes, so this is enough with one extra for
    // the terminator.
    out.reserve(valid.size() + 1);
    for (std::size_t i = 0; i < valid.size();) {
        const auto lead = static_cast<unsigned char>(valid[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        i += length;
        if (cp > 0xFFFF) {
            // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    // The terminator is part of the string, so size() is one more than the number of text units.
    out.push_back(u'\0');
    return out;
}

std::string nul_terminated(std::string_view bytes) {
    std::string out(bytes);
    // The added NUL counts in size() here too, and a NUL already inside the input is kept.
    out.push_back('\0');
    return out;
}

}  // namespace yat::http
