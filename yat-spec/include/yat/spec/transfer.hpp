// Drag-and-drop and clipboard payloads, the framework's transfer package, and
// drop targets.
//
// A payload is a list of items, each offering the same content in several MIME
// types. The transfer package ("application/vnd.yat.transfer") carries a whole
// multi-item payload through the platform as one custom type: a magic
// ("YATDND" 00 01), the item count (1..256) and per item its entries (1..32),
// each a type and its bytes; every integer u32 little-endian; at most 64 MiB.
// Both directions refuse anything outside that form as a whole.
//
// A `DropTarget` decides whether a drag is accepted, keeps the hover state and
// runs the piece's callbacks; every callback runs under `ffi_guard`, and a
// failing one makes the call a refusal. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace yat::spec {

inline constexpr std::string_view transfer_package_type = "application/vnd.yat.transfer";
inline constexpr std::size_t transfer_package_max_bytes = 64 * 1024 * 1024;

using TransferBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct TransferEntry {
    std::string mime;
    TransferBytes data;

    static TransferEntry of(std::string mime, std::string_view bytes);
    // Entries are equal when their types and contents are.
    friend bool operator==(const TransferEntry& a, const TransferEntry& b);
};

struct TransferItem {
    std::vector<TransferEntry> entries;  // one per offered type
    friend bool operator==(const TransferItem&, const TransferItem&) = default;
};

// 0 is no operation; matching by type proposes 1.
using DropOperation = std::uint8_t;

struct DragInfo {
    std::vector<std::string> types;
    std::vector<DropOperation> operations;  // what the source allows
    double x = 0;
    double y = 0;
    std::uint8_t extra = 0;  // passed through to the drop callback
};

struct DropTarget {
    std::vector<std::string> accepted_types;
    std::function<void(const std::vector<TransferItem>&, double x, double y, std::uint8_t extra, DropOperation)> on_drop;
    std::shared_ptr<bool> hovering = std::make_shared<bool>(false);
    // Replaces the matching by type when set.
    std::function<DropOperation(const DragInfo&)> accepts;
    std::function<void(const DragInfo&)> on_enter;
    std::function<void()> on_leave;

    // A drag entered or moved over the target.
    DropOperation hover(const DragInfo& info) const;
    // The user released over the target.
    DropOperation accept_drop(const DragInfo& info, std::vector<TransferItem> payload) const;
    // The drag left the target.
    void leave() const;
};

// One line of a "text/uri-list" naming a local file, CR LF included. Backslashes
// become "/", every byte outside ASCII letters, digits and "-._~/:" is written as
// "%" and two upper-case hex digits (so a blank, "%", "#" or a line break inside a
// path cannot break the list), and a path that does not start with "/" (a drive
// letter) gets one: "C:\a.txt" is "file:///C:/a.txt".
std::string file_uri_line(std::string_view path);

// Every type in the payload, once each, in first-seen order.
std::vector<std::string> drop_payload_types(std::span<const TransferItem> payload);

bool is_valid_mime_type(std::string_view type) noexcept;

std::optional<std::vector<std::uint8_t>> encode_transfer_package(std::span<const TransferItem> items);
std::optional<std::vector<TransferItem>> decode_transfer_package(std::span<const std::uint8_t> bytes);

// A value the native side hands over: kind 1 a raw handle, 2 a text, 3 a list
// of texts separated by U+001F; anything else is nothing.
struct NativeHandle {
    std::uint64_t value = 0;
    friend bool operator==(NativeHandle, NativeHandle) = default;
};
using TransferValue = std::variant<std::monostate, NativeHandle, std::string, std::vector<std::string>>;
TransferValue transfer_value_from_native(std::uint8_t kind, std::uint64_t handle, std::string_view text);

// Everything after the first "://", or the whole text without one.
std::string_view strip_scheme(std::string_view url) noexcept;

}  // namespace yat::spec
