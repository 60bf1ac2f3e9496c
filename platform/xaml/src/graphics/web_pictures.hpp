// Pictures from web addresses, for a BitmapImage whose UriSource is http or
// https: fetched through the system HTTP service (one session for the process,
// on its own thread), which follows redirects by its default policy; the body
// capped at 64 MiB, decoded on that thread, and the outcome handed back to the
// thread that asked, through its dispatcher queue.
//
// The trap: the outcome arrives on a later turn of the asking thread's loop, when
// the object that asked may be gone; `done` must hold it weakly.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "yat/platform/gfx/surface.hpp"

namespace xaml::impl {

inline constexpr std::uint64_t web_picture_limit = 64ull * 1024 * 1024;

// The decoded picture, or why there is none (a line for a person).
using WebPicture = std::expected<std::shared_ptr<const yat::platform::gfx::Surface>, std::string>;

// Starts the fetch; `done` runs once, later, on the calling thread (never when
// that thread's queue ended first).
void download_web_picture(const std::string& url, std::function<void(WebPicture)> done);

}  // namespace xaml::impl
