// What the drag-and-drop tests share: drag sources and drop targets made
// through the shim on placed containers, C callbacks that log what reaches the
// framework, and packages read back with the shim's reader.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "controls_fixture.hpp"
#include "transfer/transfer_package.hpp"

namespace transfer_tests {

using namespace controls_tests;
using Bytes = std::vector<std::uint8_t>;

struct Callbacks {
    std::map<void*, std::string> names;
    std::vector<std::string> log;
    // What produce answers (null when `refuse`), and what release got back.
    Bytes offer;
    bool refuse = false;
    std::vector<std::pair<const void*, std::uint64_t>> released;
    bool accept = true;
    std::vector<std::string> types;
    std::vector<Bytes> dropped;
};
inline thread_local Callbacks calls;

inline std::string name_of(void* element) { return calls.names[element]; }
inline std::string at(double x, double y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }

inline const uint8_t* produce(void* element, double x, double y, uint64_t* length) {
    calls.log.push_back("produce " + name_of(element) + " " + at(x, y));
    *length = calls.offer.size();
    return calls.refuse ? nullptr : calls.offer.data();
}
inline void release(const uint8_t* bytes, uint64_t length) { calls.released.emplace_back(bytes, length); }
inline int32_t accept(void* element, double x, double y, const char* types, int32_t same_session) {
    calls.log.push_back("accept " + name_of(element) + " " + at(x, y) + " " + std::to_string(same_session));
    calls.types.emplace_back(types);
    return calls.accept ? 1 : 0;
}
inline int32_t drop(void* element, double x, double y, const uint8_t* bytes, uint64_t length, int32_t same_session) {
    calls.log.push_back("drop " + name_of(element) + " " + at(x, y) + " " + std::to_string(same_session));
    calls.dropped.emplace_back(bytes, bytes + length);
    return 1;
}
inline void leave(void* element) { calls.log.push_back("leave " + name_of(element)); }

// A named container of 60 x 40 at (left, top) of the root.
inline void* placed(Driver& d, const char* name, double left, double top) {
    void* handle = yat_xaml_container_new();
    auto canvas = element_as<muxc::Canvas>(handle);
    canvas.Width(60);
    canvas.Height(40);
    muxc::Canvas::SetLeft(canvas, left);
    muxc::Canvas::SetTop(canvas, top);
    show(d, handle);
    calls.names[handle] = name;
    return handle;
}
inline void* drop_target(Driver& d, const char* name, double left, double top) {
    void* handle = placed(d, name, left, top);
    yat_xaml_drop_target(handle, &accept, &drop, &leave);
    return handle;
}

inline Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline Bytes package_of(const std::vector<yat_transfer::TransferItem>& items) {
    return yat_transfer::transfer_package_serialize(items);
}
// A package as "name=data" lines of its first entry.
inline std::vector<std::string> representations(const Bytes& package) {
    std::vector<std::string> out;
    for (const auto& item : yat_transfer::transfer_package_read(package))
        out.push_back(item.name + "=" + std::string(item.data.begin(), item.data.end()));
    return out;
}

}  // namespace transfer_tests
