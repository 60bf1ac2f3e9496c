// The transfer package's byte form, and file paths out of a URI list.
#include "transfer/transfer_package.hpp"

#include <stdexcept>

namespace yat_transfer {

namespace {

// The length matters elsewhere: the reader starts its cursor at 8, and with the two counts that
// follow, a package without items is 16 bytes, the size Drop treats as empty.
constexpr std::uint8_t magic[8] = {'Y', 'A', 'T', 'D', 'N', 'D', 0x00, 0x01};

// Lowest byte first: 300 is written as 2C 01 00 00. Only the low 32 bits are kept, so callers must
// stay below 4 GiB.
void append_u32(std::vector<std::uint8_t>& out, std::size_t value) {
    const auto low = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(low >> shift));
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it stays as it is.
std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both lookups are bounds-checked, so a '%' at the very end yields -1 and is copied as
            // it stands. "%20" gives 2 * 16 + 0 = 32, a space.
            const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Setting bit 0x20 folds ASCII capitals, so "FILE:" matches as well. The size check comes first
// because index 4 is read at once.
bool starts_with_scheme_file(std::string_view line) {
    if (line.size() < 5 || line[4] != ':') return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (static_cast<char>(line[i] | 0x20) != "file"[i]) return false;
    return true;
}

}  // namespace

// One item named "text/plain" with the data "hi" takes 16 bytes of header, 8 of lengths, 10 of
// name and 2 of data: 36 in all.
std::vector<std::uint8_t> transfer_package_serialize(std::span<const TransferItem> items) {
    std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
    append_u32(out, 1);
    append_u32(out, items.size());
    for (const TransferItem& item : items) {
        append_u32(out, item.name.size());
        append_u32(out, item.data.size());
        out.insert(out.end(), item.name.begin(), item.name.end());
        out.insert(out.end(), item.data.begin(), item.data.end());
    }
    return out;
}

std::uint32_t transfer_read_u32(std::span<const std::uint8_t> bytes, std::size_t& cursor) {
    // The cursor is compared with the size first, as the unsigned subtraction would wrap
    // otherwise. A failed read leaves the cursor where it was.
    if (cursor > bytes.size() || bytes.size() - cursor < 4) throw std::runtime_error("truncated transfer");
    std::uint32_t value = 0;
    // Goes from the highest byte down, undoing append_u32: 2C 01 00 00 is 300 again.
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[cursor + static_cast<std::size_t>(i)];
    cursor += 4;
    return value;
}

std::vector<TransferItem> transfer_package_read(std::span<const std::uint8_t> bytes) {
    std::size_t cursor = 8;
    (void)transfer_read_u32(bytes, cursor);  // the entry count: only the first entry is read
    const std::uint32_t count = transfer_read_u32(bytes, cursor);
    std::vector<TransferItem> items;
    for (std::uint32_t index = 0; index < count && index < max_representations; ++index) {
        if (bytes.size() - cursor < 8) throw std::runtime_error("truncated transfer");
        const std::uint32_t name_length = transfer_read_u32(bytes, cursor);
        const std::uint32_t data_length = transfer_read_u32(bytes, cursor);
        // Checked before anything is copied. The sum is made in std::size_t and, with both limits
        // already passed, cannot overflow.
        if (name_length > max_name_bytes || data_length > max_data_bytes ||
            bytes.size() - cursor < std::size_t{name_length} + data_length)
            throw std::runtime_error("invalid transfer");
        TransferItem item;
        item.name.assign(reinterpret_cast<const char*>(bytes.data() + cursor), name_length);
        cursor += name_length;
        item.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cursor),
                         bytes.begin() + static_cast<std::ptrdiff_t>(cursor + data_length));
        cursor += data_length;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<std::string> file_paths_from_uri_list(std::string_view list) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || !starts_with_scheme_file(line)) continue;
        std::string_view rest = line.substr(5);
        // "file://host/path": the authority (empty for a local file) is not part of the path.
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            const std::size_t slash = rest.find('/');
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        }
        // Decoded only after the authority is cut off, so an encoded slash is not taken for the
        // one that starts the path. A URI with no path ends empty and is skipped.
        std::string path = percent_decoded(rest);
        if (path.size() > 2 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace yat_transfer
