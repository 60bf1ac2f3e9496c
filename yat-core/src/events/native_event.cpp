#include "yat/core/events/native_event.hpp"

#include <ostream>
#include <type_traits>

namespace yat::core {

// The moves are declared noexcept, as the variant's own are: containers of events
// move them when they grow.
static_assert(std::is_nothrow_move_constructible_v<NativeEventVariant>);
static_assert(std::is_nothrow_move_assignable_v<NativeEventVariant>);

NativeEvent::NativeEvent(const NativeEvent& other) = default;
NativeEvent::NativeEvent(NativeEvent&& other) noexcept = default;
NativeEvent& NativeEvent::operator=(const NativeEvent& other) = default;
NativeEvent& NativeEvent::operator=(NativeEvent&& other) noexcept = default;
NativeEvent::~NativeEvent() = default;

bool operator==(const NativeEvent& a, const NativeEvent& b) {
    return static_cast<const NativeEventVariant&>(a) == static_cast<const NativeEventVariant&>(b);
}

void PrintTo(const NativeEvent& event, std::ostream* out) {
    *out << event_name(event) << " (" << event.index() << ")";
}

}  // namespace yat::core
