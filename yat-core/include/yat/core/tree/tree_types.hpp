// The values that pass through `TreeHost` operations.
//
// Values yat-spec defines (menus, toolbars, accessibility, canvas commands, drop
// targets, animations, colours) are its types under the names the interface uses. The rest are small records owned by the modules that build them (windows,
// lists, presentation ...); each starts with the fields the tree and the core read
// and grows with its module. Types whose inside only their module sees (`Layout`,
// `ListModel`, `OutlineModel`, cell contents) are declared here and passed by shared
// reference, so the interface does not pull their headers in.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "yat/base/keys.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/gesture/gesture_kind.hpp"
#include "yat/core/layout/geometry.hpp"
#include "yat/core/layout/layout_params.hpp"
#include "yat/core/lifecycle/lifecycle_phase.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/core/tree/props.hpp"
#include "yat/spec/animation.hpp"
#include "yat/spec/appearance.hpp"
#include "yat/spec/canvas.hpp"
#include "yat/spec/color.hpp"
#include "yat/spec/menu_entry.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/spec/toolbar.hpp"
#include "yat/spec/transfer.hpp"

namespace yat::core {

using yat::NodeId;
using yat::ScopeKey;

// An opaque native view or container, as the backend issues it.
using NativeHandle = std::uint64_t;

// Layout behaviour of a node; defined by the layout module.
class Layout;

// ---- Events and handlers ---------------------------------------------------------

// A handler registered on a node, called with (target, the event being delivered),
// an event of its own: the last of a node's handlers is handed the delivered one,
// so a note's whole text is not copied on its way. Handler attachment wraps the
// piece's body so that it runs under its owner scope.
using EventHandlerFn = std::function<void(NodeId, NativeEvent)>;
using EventHandler = std::shared_ptr<const EventHandlerFn>;

using MenuEntry = spec::MenuEntry;
using Color = spec::Rgba;

// ---- Appearance --------------------------------------------------------------------

// 0 always light, 1 always dark, 2 follow the system.
using Appearance = spec::Appearance;

// The application's taskbar badge: cleared, a count or a text.
using Badge = std::variant<std::monostate, std::uint32_t, std::string>;

// ---- Accessibility -----------------------------------------------------------------

// A node's accessibility description; a patch has the same shape and is merged in.
using AccessibilityPatch = spec::AccessibilityPatch;
using AccessibilityRecord = spec::AccessibilityPatch;

// ---- Scrolling, drawing, animation ---------------------------------------------------

namespace scroll {
struct Top { friend bool operator==(const Top&, const Top&) = default; };
struct Bottom { friend bool operator==(const Bottom&, const Bottom&) = default; };
struct Leading { friend bool operator==(const Leading&, const Leading&) = default; };
struct Trailing { friend bool operator==(const Trailing&, const Trailing&) = default; };
struct Offset { double x = 0.0, y = 0.0; friend bool operator==(const Offset&, const Offset&) = default; };
struct Element { std::string id; friend bool operator==(const Element&, const Element&) = default; };
}  // namespace scroll
using ScrollTarget =
    std::variant<scroll::Top, scroll::Bottom, scroll::Leading, scroll::Trailing, scroll::Offset, scroll::Element>;

// One drawing command of a canvas, passed through to the toolkit.
using DrawCommand = spec::CanvasCommand;

// An animation, passed to the toolkit unchanged.
using Transition = spec::Animation;

// Called once with the frame time in seconds.
using FrameCallback = std::move_only_function<void(double)>;

// Keeps a frame request alive; dropping it cancels the request. An empty handle
// cancels nothing.
class FrameRequestHandle {
public:
    FrameRequestHandle() noexcept = default;
    explicit FrameRequestHandle(std::move_only_function<void()> cancel) : cancel_(std::move(cancel)) {}
    FrameRequestHandle(FrameRequestHandle&&) noexcept = default;
    FrameRequestHandle& operator=(FrameRequestHandle&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::move(other.cancel_);
        }
        return *this;
    }
    ~FrameRequestHandle() { reset(); }
    bool empty() const noexcept { return !cancel_; }

private:
    void reset() noexcept {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    std::move_only_function<void()> cancel_;
};

// ---- Inputs ----------------------------------------------------------------------

// A text field's input traits; `secure` is the secure-entry switch. The default
// (all zero) is a plain editable field without a limit. `content_kind` (0-11) picks
// the native keyboard, spell checking and prediction; `input_option` is one more
// byte for the native side; 0 is the plain default of both.
struct TextInputTraits {
    std::optional<std::uint32_t> max_chars{};  // in characters
    bool secure = false;
    bool read_only = false;
    std::uint8_t input_option = 0;
    std::uint8_t content_kind = 0;
    friend bool operator==(const TextInputTraits&, const TextInputTraits&) = default;
};

// One of the framework's named cursors, or a custom cursor name.
struct Cursor {
    std::uint8_t named = 0;
    std::string custom;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// 0 horizontal, 1 vertical, 2 both.
enum class PanAxis : std::uint8_t { Horizontal = 0, Vertical = 1, Both = 2 };

// ---- Toolbars ----------------------------------------------------------------------

// One structural change of a window's native bar: remove the item with an id, or
// insert a copy of an item so that it ends up at `position` of the new bar.
struct ToolbarChange {
    struct RemoveItem {
        std::string id;
        friend bool operator==(const RemoveItem&, const RemoveItem&) = default;
    };
    struct InsertItem {
        spec::ToolbarItem item;
        std::uint32_t position = 0;
        friend bool operator==(const InsertItem&, const InsertItem&) = default;
    };
    std::variant<RemoveItem, InsertItem> value;
    friend bool operator==(const ToolbarChange&, const ToolbarChange&) = default;
};
// What a window's toolbar should do with one of its items.
using ToolbarUpdate = spec::ToolbarUpdate;

// ---- Queries and captures ------------------------------------------------------------

// What automation reads back of a node.
struct AutomationSnapshot {
    std::optional<std::array<std::uint64_t, 6>> label_font;
    std::string text;
    std::vector<std::string> items;
    std::optional<std::string> automation_id;
    double value = 0.0;
    std::optional<std::uint64_t> index_value;
    bool state = false;
    bool enabled = true;
    bool focused = false;
    friend bool operator==(const AutomationSnapshot&, const AutomationSnapshot&) = default;
};

// A text field's selection as its control holds it, in code points from the
// start of its text; a caret where `start` and `end` are equal.
struct FieldSelection {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const FieldSelection&, const FieldSelection&) = default;
};

// The backend's reading of a native control, as the platform's accessibility layer
// reports it. A backend fills what its controls report; an absent member was not
// read, which the automation engine tells apart from a wrong value.
struct NativeState {
    std::optional<double> number;  // the control's numeric value
    bool frame_known = false;      // `frame` is valid
    Rect frame{};
    std::optional<std::string> label;       // accessible name
    std::optional<std::string> value_text;  // accessible value
    std::optional<std::string> identifier;  // native automation identifier
    std::optional<std::string> text;
    // 0 none; 1 button, 2 toggle switch, 3 slider, 4 text box, 5 heading, 6 image,
    // 7 progress bar, 8 group, 9 tree, 10 tree item, 11 tab, 12 tab list.
    std::uint8_t role = 0;
    std::uint8_t heading_level = 0;  // 1 to 9 for a heading
    bool role_known = false;         // the control reports one of the roles 1 to 12
    std::optional<bool> checked;
    std::optional<bool> enabled;
    std::optional<bool> visible;
    bool focused = false;
    friend bool operator==(const NativeState&, const NativeState&) = default;
};

// What the screen shows of a node, summed up its native ancestors.
struct DisplayedState {
    std::optional<double> opacity;
    std::optional<std::string> background;
    std::optional<Point> translation;
    std::optional<Rect> bounds;
    friend bool operator==(const DisplayedState&, const DisplayedState&) = default;
};

// PNG bytes, or the reason there are none.
using CaptureResult = std::expected<std::vector<std::uint8_t>, std::string>;
// Success with no checkpoint, or the reason ("window is gone").
using CheckpointResult = std::expected<void, std::string>;

// ---- Images, fonts, text ---------------------------------------------------------------

// The backend's record of a native view.
struct NativeViewRecord {
    std::uint64_t kind = 0;
    std::string text;
    friend bool operator==(const NativeViewRecord&, const NativeViewRecord&) = default;
};

struct PixelRequest {
    std::optional<Size> target;  // none: natural size
    bool flag = false;           // answer at once with no bytes
    friend bool operator==(const PixelRequest&, const PixelRequest&) = default;
};

struct FontDescription {
    std::optional<std::string> family;
    std::uint16_t weight = 400;
    std::uint8_t style = 0;
    double size = 0;  // device-independent pixels; a text is measured only at a positive, finite size
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// A measured text on one line per line break, in device-independent pixels:
// its ink box (where glyphs paint), its layout box, the first line's baseline
// from the top, and the ink height of a capital "H" in the same font.
struct TextMetrics {
    Point ink_origin;
    Size ink_size;
    Size layout_size;
    double baseline = 0;
    double cap_height = 0;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// ---- Windows, status items, system services ---------------------------------------------

struct WindowOptions {
    std::string title;
    double width = 0.0;
    double height = 0.0;
    std::optional<Point> position;
    std::optional<Size> min_size;
    std::uint32_t style = 0;
    friend bool operator==(const WindowOptions&, const WindowOptions&) = default;
};

struct OpenWindowOutcome {
    enum class Kind : std::uint8_t { Failed, Opened, Kept };
    Kind kind = Kind::Failed;
    NodeId root;
    friend bool operator==(const OpenWindowOutcome&, const OpenWindowOutcome&) = default;
};

// A request for the window that owns a node: show state, capture exclusion, size
// limits, position and size, style.
struct WindowCommand {
    std::uint8_t code = 0;
    std::array<double, 4> values{};
    bool flag = false;
    friend bool operator==(const WindowCommand&, const WindowCommand&) = default;
};

// An icon in the notification area: a click runs `value` when it is not 0, else
// opens `menu`; `flag` and `value` pass to the platform unchanged.
struct StatusItem {
    std::uint64_t id = 0;
    std::string title;
    std::optional<spec::MenuImage> image;
    std::string tooltip;  // empty: the title
    std::vector<MenuEntry> menu;
    std::uint8_t flag = 0;
    std::uint64_t value = 0;
    friend bool operator==(const StatusItem&, const StatusItem&) = default;
};

// A launcher task as the backend publishes it: its title and the arguments the
// application starts with.
struct LauncherShortcutItem {
    std::string title;
    std::string arguments;
    friend bool operator==(const LauncherShortcutItem&, const LauncherShortcutItem&) = default;
};

struct DisplayInfo {
    Rect frame;
    Rect work_area;
    double scale = 1.0;
    bool primary = false;
    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

struct ShareRequest {
    std::string title;
    std::string text;
    friend bool operator==(const ShareRequest&, const ShareRequest&) = default;
};

// ---- Lists and outlines ------------------------------------------------------------------

class ListModel;     // built by the list module
class OutlineModel;  // built by the outline piece
class CellContent;   // a row cell's content; rebinds to another row

enum class CellKind : std::uint8_t {
    TopSpacer = 0,
    Header = 1,
    Placeholder = 2,
    Footer = 3,
    BottomSpacer = 4,
    Row = 5,
    SectionHeader = 6,
};

// A change of rows; tag 2 moves `position` to `second`.
struct RowChange {
    std::uint64_t tag = 0;
    std::uint64_t position = 0;
    std::uint64_t second = 0;
    friend bool operator==(const RowChange&, const RowChange&) = default;
};

// What the tree tells a native list through `update_native` (kind "yat.list").
// Positions are visible positions. Reveal requests go through the backend's
// `reveal_list_row` instead of the two reveal variants.
namespace list_command {
struct Reload {
    friend bool operator==(const Reload&, const Reload&) = default;
};
struct ApplyChanges {
    std::vector<RowChange> changes;
    friend bool operator==(const ApplyChanges&, const ApplyChanges&) = default;
};
struct RowHeightChanged {
    std::uint64_t container = 0;
    double height = 0.0;
    friend bool operator==(const RowHeightChanged&, const RowHeightChanged&) = default;
};
struct RevealNone {
    friend bool operator==(const RevealNone&, const RevealNone&) = default;
};
struct RevealRow {
    std::uint64_t position = 0;
    friend bool operator==(const RevealRow&, const RevealRow&) = default;
};
struct SetSelection {
    std::vector<std::uint64_t> positions;
    friend bool operator==(const SetSelection&, const SetSelection&) = default;
};
struct SetMode {
    bool flag = false;
    friend bool operator==(const SetMode&, const SetMode&) = default;
};
}  // namespace list_command
using ListCommand = std::variant<list_command::Reload, list_command::ApplyChanges, list_command::RowHeightChanged,
                                 list_command::RevealNone, list_command::RevealRow, list_command::SetSelection,
                                 list_command::SetMode>;

// What binding a native container to a row answers: the content to rebind (none
// for a new cell) and the cell's node.
struct BoundCell {
    std::shared_ptr<CellContent> content;
    NodeId cell;
};

struct LiveCell {
    std::shared_ptr<CellContent> content;
    std::uint64_t handle = 0;
    std::uint64_t row_id = 0;
    CellKind kind = CellKind::Row;
};

// What the tree sends a native tree view, through `update_native` with the kind
// "yat.tree": reload every row; expand or collapse one row; select exactly these
// rows; scroll one row into view. Rows are named by their 64-bit keys.
struct OutlineCommand {
    struct Reload {
        friend bool operator==(const Reload&, const Reload&) = default;
    };
    struct SetExpanded {
        std::uint64_t row_key = 0;
        bool expanded = false;
        friend bool operator==(const SetExpanded&, const SetExpanded&) = default;
    };
    struct SetSelection {
        std::vector<std::uint64_t> row_keys;
        friend bool operator==(const SetSelection&, const SetSelection&) = default;
    };
    struct Reveal {
        std::uint64_t row_key = 0;
        friend bool operator==(const Reveal&, const Reveal&) = default;
    };
    std::variant<Reload, SetExpanded, SetSelection, Reveal> value;
    friend bool operator==(const OutlineCommand&, const OutlineCommand&) = default;
};

// ---- Drag and drop, context menus ----------------------------------------------------------

// Produces what a drag from the view carries.
using DragSourceProvider = std::shared_ptr<const std::function<std::vector<spec::TransferItem>()>>;
using DropTargetConfig = spec::DropTarget;

// Entries of a context menu, computed for the pointer position when it opens.
using ContextMenuProvider = std::shared_ptr<const std::function<std::vector<MenuEntry>(double x, double y)>>;

}  // namespace yat::core
