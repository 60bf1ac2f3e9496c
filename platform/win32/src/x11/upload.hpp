// Pixels of a window's picture handed to the X server, only the parts that
// changed: through a shared memory segment when the server offers MIT-SHM and
// can attach ours (it runs on this machine), else, and for a few small parts,
// as PutImage requests of each part, in strips under the server's request limit.
//
// One per connection, used from any thread; the segment is shared by all its
// windows and reused frame after frame. A window's picture may also live in a
// segment of its own (`lend`), whose parts go without a copy. The one trap:
// the server reads a segment after the request returns, so `put` waits for the
// server to have taken a frame (the caller's round trip) before any put writes
// the segment again, from this thread or another, and before the owner of a
// lent picture draws it again.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "yat/platform/win32/messages.hpp"

namespace yat::platform::win32::x11 {

class Upload {
public:
    Upload(xcb_connection_t* connection, xcb_gcontext_t gc);
    ~Upload();
    Upload(const Upload&) = delete;
    Upload& operator=(const Upload&) = delete;

    // Sends `parts` (inside width x height) of `pixels` (rows of `width` opaque
    // 0x..RRGGBB words) to the same place in `window`, then, unless they went in
    // requests that carry them, calls `until_taken`, which returns once the
    // server has read them (a round trip), before any other put may begin.
    void put(xcb_window_t window, const std::uint32_t* pixels, int width, int height, std::span<const RECT> parts,
             const std::function<void()>& until_taken);
    // Memory of at least `bytes` in a segment the server attached, for a
    // window's picture: a put of pixels in it sends its parts from there. The
    // segment is detached when the last owner lets it go. Nothing when the
    // server cannot attach one.
    std::shared_ptr<std::uint32_t[]> lend(std::size_t bytes);
    // Whether pictures go through shared memory.
    bool shared() const { return segment_ != 0; }
    // From the input thread, each error the server sent: whether it refused a
    // put through the segment (another client detached it). The segment is then
    // dropped: the next put attaches a new one, or goes in requests. What the
    // refused puts carried never showed: the caller sends the pictures again.
    bool refused(const xcb_generic_error_t& error);

private:
    // A segment of the server's: its name, 0 when it cannot attach one.
    struct Segment {
        std::uint32_t id = 0;
        std::uint8_t* memory = nullptr;
        std::uint32_t attached_at = 0;  // the sequence number of its attach
    };
    Segment attach(std::size_t bytes);
    // A lent picture's segment: puts from it, unless the server refused one.
    struct Lent {
        Segment segment;
        std::size_t size = 0;
        bool refused = false;
    };
    const Lent* lent_holding(const std::uint32_t* pixels) const;
    void put_lent(xcb_window_t window, const Lent& lent, int width, int height, std::span<const RECT> parts);
    bool grow_segment(std::size_t bytes);
    void drop_segment();
    void put_strips(xcb_window_t window, const std::uint32_t* pixels, int width, const RECT& part);

    xcb_connection_t* connection_;
    xcb_gcontext_t gc_;
    std::uint32_t max_request_bytes_;
    bool shm_offered_ = false;
    std::mutex mutex_;
    std::uint32_t segment_ = 0;  // the server's name for it, 0 for none
    int shm_id_ = -1;
    std::uint8_t shm_opcode_ = 0;
    std::uint32_t attached_at_ = 0;  // the sequence number of the segment's attach
    bool refused_ = false;  // a put through it was refused: it goes before the next put
    std::uint8_t* memory_ = nullptr;
    std::size_t size_ = 0;
    std::vector<Lent> lent_;
};

}  // namespace yat::platform::win32::x11
