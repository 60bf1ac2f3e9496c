/*
 * Packs transfer items into one byte package and reads them back, decides which operation a drop
 * target grants to a drag, and converts paths, MIME types and native values. Hover, drop and leave
 * all work on the target's shared hovering flag, which keeps the enter and leave callbacks from
 * repeating. The encoder and the decoder apply the same limits, type rules and duplicate checks,
 * so a change to one has to be made in the other.
 */
#include "yat/spec/transfer.hpp"

#include <algorithm>
#include <cstring>

#include "text/text_util.hpp"
#include "yat/base/utf8.hpp"
#include "yat/spec/ffi_guard.hpp"

namespace yat::spec {
namespace {

// A package is these 8 bytes, a u32 item count, then for each item a u32 entry count and its
// entries. An entry is a u32 type length, a u32 data length, the type bytes and the data bytes,
// without padding.
constexpr std::uint8_t magic[8] = {'Y', 'A', 'T', 'D', 'N', 'D', 0x00, 0x01};
constexpr std::uint32_t max_items = 256;
constexpr std::uint32_t max_entries = 32;
constexpr std::uint32_t max_type_length = 255;

bool is_mime_char(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$&+-.^_").find(c) != std::string_view::npos;
}

// A type the package may carry: a valid MIME type, not the package's own.
bool is_carried_type(std::string_view type) noexcept {
    return is_valid_mime_type(type) && type != transfer_package_type;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    // Reader::u32 does the reverse.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A forward cursor over borrowed bytes, which must outlive it. pos_ never passes the end as long
// as take() is given a checked length, and remaining() depends on that because its subtraction is
// unsigned.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t remaining() const noexcept { return bytes_.size() - pos_; }
    std::optional<std::uint32_t> u32() noexcept {
        // A failed read leaves the position where it was.
        if (remaining() < 4) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
        pos_ += 4;
        return v;
    }
    // The caller must make sure that n is at most remaining(), since subspan has undefined
    // behaviour beyond the end. The result points into the original bytes and is not a copy.
    std::span<const std::uint8_t> take(std::size_t n) noexcept {
        const auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The operation a drag would get; 0 when refused.
DropOperation choose_operation(const DropTarget& target, const DragInfo& info) {
    DropOperation proposal = 0;
    // A callback replaces the type list altogether. Without one, a single shared type is enough to
    // propose operation 1.
    if (target.accepts) {
        proposal = target.accepts(info);
    } else {
        const bool matches = std::ranges::any_of(info.types, [&](const std::string& offered) {
            return std::ranges::find(target.accepted_types, offered) != target.accepted_types.end();
        });
        proposal = matches ? 1 : 0;
    }
    // A proposal counts only if the drag source offers it: proposal 1 against offered operations
    // holding just 2 gives 0.
    if (proposal == 0 || std::ranges::find(info.operations, proposal) == info.operations.end()) return 0;
    return proposal;
}

// Clears the hover flag; tells the piece when it was set.
void end_hover(const DropTarget& target) {
    // The flag is cleared before the callback runs, so a nested leave() finds it false and does
    // not call on_leave again.
    const bool was_hovering = std::exchange(*target.hovering, false);
    if (was_hovering && target.on_leave) target.on_leave();
}

}  // namespace

TransferEntry TransferEntry::of(std::string mime, std::string_view bytes) {
    return TransferEntry{std::move(mime), std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end())};
}

bool operator==(const TransferEntry& a, const TransferEntry& b) {
    if (a.mime != b.mime) return false;
    // Null data counts as empty, so an entry without data equals one that holds an empty vector.
    const std::size_t a_size = a.data ? a.data->size() : 0, b_size = b.data ? b.data->size() : 0;
    return a_size == b_size && (a_size == 0 || *a.data == *b.data);
}

DropOperation DropTarget::hover(const DragInfo& info) const {
    return ffi_guard<DropOperation>(0, [&]() -> DropOperation {
        const DropOperation operation = choose_operation(*this, info);
        // A target that stops accepting in the middle of a hover gets its leave callback here,
        // without waiting for leave().
        if (operation == 0) {
            end_hover(*this);
            return 0;
        }
        // Only the change from false to true calls on_enter; later hovers choose the operation
        // again but stay silent.
        const bool was_hovering = std::exchange(*hovering, true);
        if (!was_hovering && on_enter) on_enter(info);
        return operation;
    });
}

DropOperation DropTarget::accept_drop(const DragInfo& info, std::vector<TransferItem> payload) const {
    return ffi_guard<DropOperation>(0, [&]() -> DropOperation {
        const DropOperation operation = choose_operation(*this, info);
        // The drop callback runs while the target still counts as hovered, and on_leave follows
        // it. A refused drop skips the callback but still ends the hover.
        if (operation != 0 && on_drop) on_drop(payload, info.x, info.y, info.extra, operation);
        end_hover(*this);
        return operation;
    });
}

void DropTarget::leave() const {
    ffi_guard_void([&] { end_hover(*this); });
}

std::string file_uri_line(std::string_view path) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string line = "file://";
    if (path.empty() || (path.front() != '/' && path.front() != '\\')) line += '/';
    for (const char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative and index outside the hex
        // table. As unsigned values, the two bytes of "é" give %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            line += '/';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::string_view("-._~/:").find(c) != std::string_view::npos) {
            line += c;
        } else {
            line += '%';
            line += hex[byte >> 4];
            line += hex[byte & 0x0F];
        }
    }
    line += "\r\n";
    return line;
}

std::vector<std::string> drop_payload_types(std::span<const TransferItem> payload) {
    // Types keep the order in which they first appear across all items.
    std::vector<std::string> types;
    for (const TransferItem& item : payload)
        for (const TransferEntry& entry : item.entries)
            if (std::ranges::find(types, entry.mime) == types.end()) types.push_back(entry.mime);
    return types;
}

bool is_valid_mime_type(std::string_view type) noexcept {
    // The limit of 255 bytes matches max_type_length, which the decoder checks before it looks at
    // the type.
    if (type.size() >= 256) return false;
    const std::size_t slash = type.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == type.size()) return false;
    if (type.find('/', slash + 1) != std::string_view::npos) return false;
    // Parameters are refused because ';' and '=' are not in the set: "text/plain" passes,
    // "text/plain;charset=utf-8" does not.
    return std::ranges::all_of(type, [](char c) { return c == '/' || is_mime_char(c); });
}

std::optional<std::vector<std::uint8_t>> encode_transfer_package(std::span<const TransferItem> items) {
    if (items.empty() || items.size() > max_items) return std::nullopt;
    std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
    put_u32(out, static_cast<std::uint32_t>(items.size()));
    // Counted in 64 bits and checked before an entry's bytes are appended, so the size cast to u32
    // below and the growth of the output depend on the limit being tested first.
    std::uint64_t total = out.size();
    for (const TransferItem& item : items) {
        if (item.entries.empty() || item.entries.size() > max_entries) return std::nullopt;
        total += 4;
        put_u32(out, static_cast<std::uint32_t>(item.entries.size()));
        for (std::size_t i = 0; i < item.entries.size(); ++i) {
            const TransferEntry& entry = item.entries[i];
            if (!is_carried_type(entry.mime)) return std::nullopt;
            for (std::size_t j = 0; j < i; ++j)
                if (item.entries[j].mime == entry.mime) return std::nullopt;
            // Null data is written with length 0 and comes back as an empty vector, which
            // operator== treats as equal.
            const std::size_t data_size = entry.data ? entry.data->size() : 0;
            total += 8 + std::uint64_t{entry.mime.size()} + data_size;
            if (total > transfer_package_max_bytes) return std::nullopt;
            put_u32(out, static_cast<std::uint32_t>(entry.mime.size()));
            put_u32(out, static_cast<std::uint32_t>(data_size));
            out.insert(out.end(), entry.mime.begin(), entry.mime.end());
            if (data_size != 0) out.insert(out.end(), entry.data->begin(), entry.data->end());
        }
    }
    return out;
}

std::optional<std::vector<TransferItem>> decode_transfer_package(std::span<const std::uint8_t> bytes) {
    // 12 bytes are the magic and the item count; the comparison and the subspan below need at
    // least the first 8.
    if (bytes.size() < 12 || bytes.size() > transfer_package_max_bytes) return std::nullopt;
    if (std::memcmp(bytes.data(), magic, sizeof magic) != 0) return std::nullopt;
    Reader in(bytes.subspan(sizeof magic));
    const auto item_count = in.u32();
    if (!item_count || *item_count < 1 || *item_count > max_items) return std::nullopt;
    std::vector<TransferItem> items;
    // The count has already been limited to max_items, so a forged number cannot cause a huge
    // reservation.
    items.reserve(*item_count);
    for (std::uint32_t i = 0; i < *item_count; ++i) {
        const auto entry_count = in.u32();
        if (!entry_count || *entry_count < 1 || *entry_count > max_entries) return std::nullopt;
        TransferItem item;
        for (std::uint32_t e = 0; e < *entry_count; ++e) {
            const auto type_length = in.u32();
            const auto data_length = in.u32();
            if (!type_length || !data_length || *type_length > max_type_length) return std::nullopt;
            // The sum is made in 64 bits because two u32 lengths could wrap around. This one check
            // covers both take() calls below.
            if (std::uint64_t{*type_length} + *data_length > in.remaining()) return std::nullopt;
            const auto type_bytes = in.take(*type_length);
            const std::string_view type(reinterpret_cast<const char*>(type_bytes.data()), type_bytes.size());
            if (!is_valid_utf8(type) || !is_carried_type(type)) return std::nullopt;
            for (const TransferEntry& earlier : item.entries)
                if (earlier.mime == type) return std::nullopt;
            const auto data = in.take(*data_length);
            item.entries.push_back(TransferEntry{
                std::string(type), std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end())});
        }
        items.push_back(std::move(item));
    }
    // Leftover bytes make the package invalid, so nothing can trail the last entry.
    if (in.remaining() != 0) return std::nullopt;
    return items;
}

// The handle is read for kind 1 only, the text for kinds 2 and 3. For kind 3 an empty text gives a
// list of one empty string, because split returns one piece.
TransferValue transfer_value_from_native(std::uint8_t kind, std::uint64_t handle, std::string_view text) {
    switch (kind) {
    case 1:
        return NativeHandle{handle};
    case 2:
        return std::string(text);
    case 3: {
        std::vector<std::string> texts;
        for (std::string_view piece : detail::split(text, "\x1F")) texts.emplace_back(piece);
        return texts;
    }
    default:
        return std::monostate{};
    }
}

std::string_view strip_scheme(std::string_view url) noexcept {
    const std::size_t at = url.find("://");
    // The result is a view into url, so it is valid only as long as that storage is.
    return at == std::string_view::npos ? url : url.substr(at + 3);
}

}  // namespace yat::spec
