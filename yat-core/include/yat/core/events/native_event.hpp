// What a native control reports to the framework, and the queued form of it.
//
// `NativeEvent` is a variant with one alternative per kind of report; the variant
// index is the kind's number (0-64), which the dispatcher's and gesture tables use.
// Events own their texts and lists, so a copy is a deep copy: every handler gets
// its own. Equality compares the kind and every field with plain float comparison,
// so an event carrying NaN never equals another (nor itself).
//
// A `CoreEvent` is an event addressed to a node, or to no node (`untargeted`).
//
// Other names the same kinds go by, by number: 0 Click; 2 Submit; 6 SelectionChanged,
// RowSelected (a single row or option); 7 RowActivated; 10 SelectionSetChanged (a
// list's multiple selection); 17 Press (and 26 Hover); 18 Trace; 19 the native
// release velocity of a gesture; 22 Pan (as a drag); 25 Wheel; 27 Scrolled (x, y);
// 29 ScrollNumber, Zoom; 30 ListViewport, VisibleRowsChanged; 31 ListViewportReset,
// ListReset; 33 BackRequested; 34 NavFlag; 37 OpenRoute; 43 DateChanged (text in
// `data`, date serial in `value`); 46 SearchTextChanged; 47 SearchNumber, SuggestionChosen;
// 55 MenuDrop; 56 RowDeleted; 57 MenuToggle; 58 SwipeActionInvoked (row, edge byte
// with 0 leading, action index); 62 OutlineExpansion, RowExpanded;
// 63 OutlineRowMoved; 64 OutlineSelectionChanged.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/core/lifecycle/lifecycle_phase.hpp"
#include "yat/core/present/present_types.hpp"
#include "yat/spec/keys.hpp"

namespace yat::core {

struct Touch {
    double x = 0.0;
    double y = 0.0;
    std::uint64_t id = 0;
    double force = 0.0;
    std::uint8_t phase = 0;
    std::uint8_t flag = 0;
    friend bool operator==(const Touch&, const Touch&) = default;
};

// An image result: the decoded image's width, height and scale with its kind byte,
// or a failure code.
struct ImageResult {
    struct Image {
        double width = 0.0;
        double height = 0.0;
        double scale = 1.0;
        std::uint8_t kind = 0;
        friend bool operator==(const Image&, const Image&) = default;
    };
    std::variant<Image, std::uint8_t> value;  // image, or failure code
    friend bool operator==(const ImageResult&, const ImageResult&) = default;
};

// What the user did to a native toolbar item: typed into a search field or
// submitted its query (`text`), flipped a toggle (`toggled`) or chose a segment
// (`index`).
struct ToolbarEvent {
    static constexpr std::uint8_t search_text_changed = 0;
    static constexpr std::uint8_t query_submitted = 1;
    static constexpr std::uint8_t toggle_changed = 2;
    static constexpr std::uint8_t segment_selected = 3;

    std::uint8_t kind = 0;
    std::string text;
    bool toggled = false;
    std::int64_t index = 0;
    friend bool operator==(const ToolbarEvent&, const ToolbarEvent&) = default;
};

// Phases are 0 began, 1 changed, 2 ended unless stated otherwise.
namespace ev {
#define YAT_EVENT_EQ(T) friend bool operator==(const T&, const T&) = default
struct Pressed { YAT_EVENT_EQ(Pressed); };                                            // 0
struct TextChanged { std::string text; YAT_EVENT_EQ(TextChanged); };                 // 1
struct Submitted { YAT_EVENT_EQ(Submitted); };                                        // 2
struct Toggled { bool on = false; YAT_EVENT_EQ(Toggled); };                           // 3
struct ValueChanged { double value = 0.0; YAT_EVENT_EQ(ValueChanged); };              // 4
struct ValueCommitted { double value = 0.0; YAT_EVENT_EQ(ValueCommitted); };          // 5
struct Selected { std::int64_t index = -1; YAT_EVENT_EQ(Selected); };                 // 6
struct Activated { std::uint64_t row = 0; YAT_EVENT_EQ(Activated); };                 // 7
struct Flag { std::uint8_t value = 0; YAT_EVENT_EQ(Flag); };                          // 8
struct Code { std::uint8_t value = 0; YAT_EVENT_EQ(Code); };                          // 9
struct ListSelection { std::vector<std::uint64_t> rows; YAT_EVENT_EQ(ListSelection); };  // 10
struct FocusChanged { bool focused = false; YAT_EVENT_EQ(FocusChanged); };            // 11
struct Tap { Point point; YAT_EVENT_EQ(Tap); };                                       // 12
struct LinkActivated { std::string target; YAT_EVENT_EQ(LinkActivated); };           // 13
struct TextSelection { std::uint64_t start = 0; std::uint64_t end = 0; YAT_EVENT_EQ(TextSelection); };  // 14
struct LongPress { Point point; YAT_EVENT_EQ(LongPress); };                           // 15
struct DoubleTap { Point point; YAT_EVENT_EQ(DoubleTap); };                           // 16
struct Press { Point point; bool pressed = false; YAT_EVENT_EQ(Press); };             // 17
struct Touches { std::vector<Touch> touches; YAT_EVENT_EQ(Touches); };                // 18
// The platform's release velocity of a drag (class 5) or pan (class 9), reported
// just before the gesture ends; stored on the gesture target, never delivered.
struct GestureVelocity { Point velocity; std::uint8_t gesture = 0; YAT_EVENT_EQ(GestureVelocity); };  // 19
struct InputKindChanged { std::uint8_t kind = 0; YAT_EVENT_EQ(InputKindChanged); };   // 20
struct Rect { double x = 0.0, y = 0.0, width = 0.0, height = 0.0; YAT_EVENT_EQ(Rect); };  // 21
struct Drag { Point location; Point translation; std::uint8_t phase = 0; YAT_EVENT_EQ(Drag); };  // 22
struct Pinch { double scale = 1.0; Point location; std::uint8_t phase = 0; YAT_EVENT_EQ(Pinch); };  // 23
struct Rotate { double angle = 0.0; Point location; std::uint8_t phase = 0; YAT_EVENT_EQ(Rotate); };  // 24
struct Pan { Point translation; Point location; std::uint8_t phase = 0; YAT_EVENT_EQ(Pan); };  // 25
struct Hover { Point point; std::uint8_t phase = 0; YAT_EVENT_EQ(Hover); };          // 26
struct ScrollOffset { double x = 0.0, y = 0.0; YAT_EVENT_EQ(ScrollOffset); };             // 27
struct ScrollPhase { std::uint8_t phase = 0; YAT_EVENT_EQ(ScrollPhase); };           // 28: 1 moved, 2 inertia, 0 rest
struct ScrollZoom { double zoom = 1.0; YAT_EVENT_EQ(ScrollZoom); };                  // 29
struct VisibleRows {                                                                  // 30
    std::optional<double> offset;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    YAT_EVENT_EQ(VisibleRows);
};
struct ListNotice { YAT_EVENT_EQ(ListNotice); };                                      // 31
struct Resized { Size size; YAT_EVENT_EQ(Resized); };                                 // 32
struct Back { std::uint8_t value = 0; YAT_EVENT_EQ(Back); };                          // 33
struct PaneVisible { bool visible = false; YAT_EVENT_EQ(PaneVisible); };              // 34
using Key = spec::KeyEvent;                                                           // 35
struct WindowResized { double width = 0.0, height = 0.0; YAT_EVENT_EQ(WindowResized); };  // 36
struct RouteRequested { std::string route; YAT_EVENT_EQ(RouteRequested); };          // 37
struct PresentationAnswered {                                                         // 38
    PresentAnswer answer;  // built by the backend with `PresentAnswer::from_native`
    std::uint64_t presentation = 0;
    YAT_EVENT_EQ(PresentationAnswered);
};
struct ImageLoaded { std::uint64_t request = 0; ImageResult result; YAT_EVENT_EQ(ImageLoaded); };  // 39
struct ImageData {                                                                    // 40
    std::optional<std::vector<std::uint8_t>> bytes;
    std::uint64_t request = 0;
    YAT_EVENT_EQ(ImageData);
};
struct ImageDecoded { std::uint64_t request = 0; ImageResult result; YAT_EVENT_EQ(ImageDecoded); };  // 41
struct ImageEncoded {                                                                 // 42
    std::optional<std::vector<std::uint8_t>> bytes;
    std::uint64_t request = 0;
    YAT_EVENT_EQ(ImageEncoded);
};
struct Custom {                                                                       // 43
    std::string data;
    std::string name;  // "yat:tab-new", "yat:synthesized-text", ...
    double value = 0.0;
    YAT_EVENT_EQ(Custom);
};
struct ActionInvoked { std::uint64_t action = 0; YAT_EVENT_EQ(ActionInvoked); };     // 44
struct ToolbarItem { ToolbarEvent change; std::uint64_t item = 0; YAT_EVENT_EQ(ToolbarItem); };  // 45
struct SearchChanged { std::string text; YAT_EVENT_EQ(SearchChanged); };             // 46
// The index of the suggestion picked in a navigation surface's search; the scope
// picked there comes as `Selected` on the split view's node.
struct SearchValue { std::uint64_t value = 0; YAT_EVENT_EQ(SearchValue); };          // 47
struct Count { std::uint64_t value = 0; YAT_EVENT_EQ(Count); };                      // 48
struct SearchSubmitted { std::string text; YAT_EVENT_EQ(SearchSubmitted); };         // 49
struct Lifecycle { LifecyclePhase phase = LifecyclePhase::WillLaunch; YAT_EVENT_EQ(Lifecycle); };  // 50
struct CloseRequested { YAT_EVENT_EQ(CloseRequested); };                             // 51
struct WindowActivated { bool active = false; YAT_EVENT_EQ(WindowActivated); };      // 52
struct WindowState { std::uint8_t state = 0; YAT_EVENT_EQ(WindowState); };           // 53: 0 normal, 1 minimised, 2 maximised
struct RowsMoved { std::uint64_t from = 0, to = 0; YAT_EVENT_EQ(RowsMoved); };       // 54
struct Regroup {                                                                      // 55
    std::optional<std::uint64_t> group;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    YAT_EVENT_EQ(Regroup);
};
struct RowDelete { std::uint64_t row = 0; YAT_EVENT_EQ(RowDelete); };                // 56
struct NavAction { YAT_EVENT_EQ(NavAction); };                                       // 57
struct RowSwipe {                                                                     // 58
    std::uint64_t row = 0;
    std::uint8_t edge = 0;
    std::uint64_t action = 0;
    YAT_EVENT_EQ(RowSwipe);
};
struct PopoverDismissed { YAT_EVENT_EQ(PopoverDismissed); };                         // 59
struct CoverDismissed { YAT_EVENT_EQ(CoverDismissed); };                             // 60
struct Mode { std::uint8_t value = 0; YAT_EVENT_EQ(Mode); };                         // 61
struct OutlineExpanded { std::uint64_t row = 0; bool expanded = false; YAT_EVENT_EQ(OutlineExpanded); };  // 62
struct OutlineMove {                                                                  // 63
    std::optional<std::uint64_t> parent;
    std::optional<std::uint64_t> before;
    std::uint64_t row = 0;
    YAT_EVENT_EQ(OutlineMove);
};
struct OutlineSelection { std::vector<std::uint64_t> rows; YAT_EVENT_EQ(OutlineSelection); };  // 64
#undef YAT_EVENT_EQ
}  // namespace ev

using NativeEventVariant = std::variant<
    ev::Pressed, ev::TextChanged, ev::Submitted, ev::Toggled, ev::ValueChanged, ev::ValueCommitted,
    ev::Selected, ev::Activated, ev::Flag, ev::Code, ev::ListSelection, ev::FocusChanged, ev::Tap,
    ev::LinkActivated, ev::TextSelection, ev::LongPress, ev::DoubleTap, ev::Press, ev::Touches,
    ev::GestureVelocity, ev::InputKindChanged, ev::Rect, ev::Drag, ev::Pinch, ev::Rotate, ev::Pan,
    ev::Hover, ev::ScrollOffset, ev::ScrollPhase, ev::ScrollZoom, ev::VisibleRows, ev::ListNotice,
    ev::Resized, ev::Back, ev::PaneVisible, ev::Key, ev::WindowResized, ev::RouteRequested,
    ev::PresentationAnswered, ev::ImageLoaded, ev::ImageData, ev::ImageDecoded, ev::ImageEncoded,
    ev::Custom, ev::ActionInvoked, ev::ToolbarItem, ev::SearchChanged, ev::SearchValue, ev::Count,
    ev::SearchSubmitted, ev::Lifecycle, ev::CloseRequested, ev::WindowActivated, ev::WindowState,
    ev::RowsMoved, ev::Regroup, ev::RowDelete, ev::NavAction, ev::RowSwipe, ev::PopoverDismissed,
    ev::CoverDismissed, ev::Mode, ev::OutlineExpanded, ev::OutlineMove, ev::OutlineSelection>;

static_assert(std::variant_size_v<NativeEventVariant> == 65);

// The variant with its copies, moves, destruction and equality compiled once, in
// the core: instantiated inline, 65 alternatives deep, they cost every file that
// copies or compares an event 10 to 30 seconds of compile time (more under the
// sanitizers) and megabytes of object code. `std::visit`, `std::get`, `std::get_if`
// and `std::holds_alternative` take it as they take the variant; assigning an
// alternative converts it to an event first, through the compiled-once move.
struct NativeEvent : NativeEventVariant {
    using NativeEventVariant::NativeEventVariant;

    NativeEvent() noexcept = default;
    NativeEvent(const NativeEvent& other);
    NativeEvent(NativeEvent&& other) noexcept;
    NativeEvent& operator=(const NativeEvent& other);
    NativeEvent& operator=(NativeEvent&& other) noexcept;
    ~NativeEvent();

    friend bool operator==(const NativeEvent& a, const NativeEvent& b);
    // The kind's name and number ("Tap (12)"), as test failures show an event.
    friend void PrintTo(const NativeEvent& event, std::ostream* out);
};

// A key event from the backend's report: modifiers are the code's low four bits,
// the phase its bits 8 and 9 (1 and 2 kept, anything else 0).
ev::Key key_event(std::optional<std::string> text, spec::Key key, std::uint32_t code);

// The kind's number (0-64).
inline std::size_t event_number(const NativeEvent& event) noexcept { return event.index(); }
// The kind's name ("Tap"), as logs and recordings write it.
std::string_view event_name(const NativeEvent& event) noexcept;

struct CoreEvent {
    // The 64-bit form of the target's `NodeId`; all bits set is no node.
    static constexpr std::uint64_t untargeted = ~std::uint64_t{0};

    std::uint64_t target = untargeted;
    NativeEvent kind;

    bool is_targeted() const noexcept { return target != untargeted; }
    // The target as a tree key; the version is forced odd, as for every stored key.
    NodeId target_node() const noexcept {
        NodeId id = NodeId::from_bits(target);
        id.version |= 1u;
        return id;
    }
    friend bool operator==(const CoreEvent&, const CoreEvent&) = default;
};

}  // namespace yat::core
