#include "x11/upload.hpp"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "yat/base/log.hpp"

namespace yat::platform::win32::x11 {

namespace {
constexpr std::string_view kUploadLog = "yat_platform::display";
constexpr std::uint32_t put_image_header_bytes = 24;
// Parts of at most this many bytes go in requests, which carry their pixels:
// nothing to wait for, so a caret's blink or a key's few lines cost no round
// trip, nor the display's input thread a wake-up for its answer.
constexpr std::size_t small_put_bytes = 64 * 1024;
}  // namespace

Upload::Upload(xcb_connection_t* connection, xcb_gcontext_t gc)
    : connection_(connection), gc_(gc), max_request_bytes_(xcb_get_maximum_request_length(connection) * 4) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shm_id);
    if (ext == nullptr || ext->present == 0) return;
    shm_opcode_ = ext->major_opcode;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    shm_offered_ = version != nullptr;
    std::free(version);
}

Upload::~Upload() { drop_segment(); }

void Upload::drop_segment() {
    if (segment_ != 0) xcb_shm_detach(connection_, segment_);
    if (memory_ != nullptr) shmdt(memory_);
    segment_ = 0;
    memory_ = nullptr;
    size_ = 0;
    refused_ = false;
}

bool Upload::refused(const xcb_generic_error_t& error) {
    std::lock_guard lock(mutex_);
    if (error.major_code != shm_opcode_ || error.minor_code != XCB_SHM_PUT_IMAGE) return false;
    // A put from a picture's own segment names it: that picture goes through
    // the shared segment, or in requests, from now on.
    for (Lent& lent : lent_)
        if (lent.segment.id == error.resource_id &&
            static_cast<std::int32_t>(error.full_sequence - lent.segment.attached_at) > 0) {
            if (lent.refused) return false;
            YAT_LOG(info, kUploadLog, "the display refused a picture in its own shared memory: it goes through another");
            lent.refused = true;
            return true;
        }
    if (segment_ == 0 || refused_) return false;
    // A put through a segment already replaced was answered when the first was refused.
    if (static_cast<std::int32_t>(error.full_sequence - attached_at_) <= 0) return false;
    YAT_LOG(info, kUploadLog, "the display refused a picture in shared memory: pictures go again in a new segment");
    refused_ = true;
    return true;
}

// A segment of `bytes` the server attached; none (and PutImage from then on)
// when the server cannot attach it, as a server on another machine cannot.
Upload::Segment Upload::attach(std::size_t bytes) {
    if (!shm_offered_) return {};
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        shm_offered_ = false;
        return {};
    }
    auto* memory = static_cast<std::uint8_t*>(shmat(id, nullptr, 0));
    std::uint32_t segment = xcb_generate_id(connection_);
    xcb_generic_error_t* error = nullptr;
    std::uint32_t attached_at = 0;
    if (memory != reinterpret_cast<std::uint8_t*>(-1)) {
        xcb_void_cookie_t attach = xcb_shm_attach_checked(connection_, segment, static_cast<std::uint32_t>(id), 1);
        attached_at = attach.sequence;
        error = xcb_request_check(connection_, attach);
    }
    // Marked for removal at once: it goes when both sides detach, also when this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<std::uint8_t*>(-1) || error != nullptr) {
        std::free(error);
        if (memory != reinterpret_cast<std::uint8_t*>(-1)) shmdt(memory);
        YAT_LOG(info, kUploadLog, "the display cannot share memory with us: pictures go in requests");
        shm_offered_ = false;
        return {};
    }
    return {segment, memory, attached_at};
}

bool Upload::grow_segment(std::size_t bytes) {
    if (segment_ != 0 && size_ >= bytes && !refused_) return true;
    drop_segment();
    const Segment made = attach(bytes);
    if (made.id == 0) return false;
    segment_ = made.id;
    memory_ = made.memory;
    attached_at_ = made.attached_at;
    size_ = bytes;
    return true;
}

std::shared_ptr<std::uint32_t[]> Upload::lend(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    const Segment made = attach(bytes);
    if (made.id == 0) return nullptr;
    lent_.push_back(Lent{made, bytes});
    // The Upload lives as long as the process: its display's presenter is never freed.
    return std::shared_ptr<std::uint32_t[]>(reinterpret_cast<std::uint32_t*>(made.memory), [this](std::uint32_t* memory) {
        std::lock_guard lock(mutex_);
        const auto found = std::ranges::find_if(
            lent_, [&](const Lent& lent) { return lent.segment.memory == reinterpret_cast<std::uint8_t*>(memory); });
        if (found == lent_.end()) return;
        xcb_shm_detach(connection_, found->segment.id);
        xcb_flush(connection_);
        shmdt(found->segment.memory);
        lent_.erase(found);
    });
}

const Upload::Lent* Upload::lent_holding(const std::uint32_t* pixels) const {
    const auto* at = reinterpret_cast<const std::uint8_t*>(pixels);
    for (const Lent& lent : lent_)
        if (!lent.refused && at == lent.segment.memory) return &lent;
    return nullptr;
}

void Upload::put_lent(xcb_window_t window, const Lent& lent, int width, int height, std::span<const RECT> parts) {
    for (const RECT& part : parts)
        xcb_shm_put_image(connection_, window, gc_, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(part.left),
                          static_cast<std::uint16_t>(part.top), static_cast<std::uint16_t>(part.right - part.left),
                          static_cast<std::uint16_t>(part.bottom - part.top), static_cast<std::int16_t>(part.left),
                          static_cast<std::int16_t>(part.top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, lent.segment.id, 0);
}

void Upload::put_strips(xcb_window_t window, const std::uint32_t* pixels, int width, const RECT& part) {
    const int part_width = part.right - part.left;
    const auto row_bytes = static_cast<std::uint32_t>(part_width) * 4;
    const int rows = static_cast<int>(std::max<std::uint32_t>(1, (max_request_bytes_ - put_image_header_bytes) / row_bytes));
    std::vector<std::uint32_t> strip;
    for (int top = part.top; top < part.bottom; top += rows) {
        const int count = std::min(rows, static_cast<int>(part.bottom) - top);
        const std::uint32_t* from = pixels + static_cast<std::size_t>(top) * width + part.left;
        // A part as wide as the picture is already one run of rows.
        if (part_width != width) {
            strip.resize(static_cast<std::size_t>(count) * part_width);
            for (int y = 0; y < count; ++y)
                std::copy_n(from + static_cast<std::size_t>(y) * width, part_width,
                            strip.data() + static_cast<std::size_t>(y) * part_width);
            from = strip.data();
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, static_cast<std::uint16_t>(part_width),
                      static_cast<std::uint16_t>(count), static_cast<std::int16_t>(part.left),
                      static_cast<std::int16_t>(top), 0, 24, static_cast<std::uint32_t>(count) * row_bytes,
                      reinterpret_cast<const std::uint8_t*>(from));
    }
}

void Upload::put(xcb_window_t window, const std::uint32_t* pixels, int width, int height, std::span<const RECT> parts,
                 const std::function<void()>& until_taken) {
    // Held until the server has read the segment: another window's thread would
    // otherwise write its own parts, in its own layout, over ones not yet read.
    std::lock_guard lock(mutex_);
    std::size_t part_bytes = 0;
    for (const RECT& part : parts)
        part_bytes += static_cast<std::size_t>(part.right - part.left) * (part.bottom - part.top) * 4;
    if (part_bytes <= small_put_bytes) {
        for (const RECT& part : parts) put_strips(window, pixels, width, part);
        xcb_flush(connection_);
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    // A picture in a segment of its own goes from there, parts and all.
    if (const Lent* lent = lent_holding(pixels); lent != nullptr && lent->size >= bytes) {
        put_lent(window, *lent, width, height, parts);
        until_taken();
        return;
    }
    if (!grow_segment(bytes)) {
        for (const RECT& part : parts) put_strips(window, pixels, width, part);
        until_taken();
        return;
    }
    // The segment mirrors the picture's layout; only the parts are copied into it.
    auto* mirror = reinterpret_cast<std::uint32_t*>(memory_);
    for (const RECT& part : parts) {
        for (LONG y = part.top; y < part.bottom; ++y) {
            std::size_t row = static_cast<std::size_t>(y) * width;
            std::memcpy(mirror + row + part.left, pixels + row + part.left,
                        static_cast<std::size_t>(part.right - part.left) * 4);
        }
        xcb_shm_put_image(connection_, window, gc_, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(part.left),
                          static_cast<std::uint16_t>(part.top), static_cast<std::uint16_t>(part.right - part.left),
                          static_cast<std::uint16_t>(part.bottom - part.top), static_cast<std::int16_t>(part.left),
                          static_cast<std::int16_t>(part.top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
    }
    until_taken();
}

}  // namespace yat::platform::win32::x11
