// Where the dispatcher hands events to the modules that own them.
//
// Each function is defined once, by the module it hands to (presentation, images,
// toolbar, navigation, lifecycle, list rows, gestures, text props).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/gesture/gesture_kind.hpp"
#include "yat/core/lifecycle/lifecycle_phase.hpp"
#include "yat/core/tree/props.hpp"

namespace yat::core::handoff {

// Presentation: a presented dialog, sheet or picker was answered.
void answer_presentation(std::uint64_t presentation, PresentAnswer answer);

// Images: release handles whose release waited for the tree; results of loads
// and drawings; completions awaited in the two pending maps.
void release_deferred_images();
void deliver_image_result(std::uint64_t request, ImageResult result);    // a loaded image
void deliver_drawing_result(std::uint64_t request, ImageResult result);  // a rasterised drawing
void complete_image_data(std::uint64_t request, std::optional<std::vector<std::uint8_t>> bytes);
void complete_image_encoded(std::uint64_t request, std::optional<std::vector<std::uint8_t>> bytes);

// Toolbar: an item of a native toolbar changed; the action a toolbar key stands
// for (any other id unchanged).
void toolbar_item_changed(std::uint64_t item, ToolbarEvent change);
std::uint64_t resolve_toolbar_action(std::uint64_t id);

// Navigation: the system back command, the route observer and the platform back
// button's availability.
void system_back();
void publish_route_if_changed();
void update_system_back_enabled();

// Lifecycle: a phase reached the application.
void deliver_lifecycle_phase(LifecyclePhase phase);

// List rows: maps the visible indices a native list reports to model rows; false
// drops the event (an index that is no row).
bool map_list_rows(std::uint64_t target, NativeEvent& event);

// Gestures: recognisers turn taps, presses, drags and pans into the events to
// deliver (possibly retargeted, several or none); a velocity report is stored for
// the end of its drag or pan; disabling a node cancels presses in progress on
// disabled nodes.
std::vector<CoreEvent> gesture_stage(CoreEvent event, double now_seconds);
void record_gesture_velocity(NodeId node, Point velocity, std::uint8_t gesture);
void cancel_presses_on_disabled();

// Text props: the update that sets the text of a text field or text area; none
// for other kinds.
std::optional<BoxedProps> text_props_update(std::string_view kind, std::string text);

}  // namespace yat::core::handoff
