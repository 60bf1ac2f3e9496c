// How flyouts, menus, accelerators, dialogs and rich text take part in input,
// layout and painting: the hooks the shared passes call.
#pragma once

#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "yat/platform/gfx/surface.hpp"

namespace xaml::impl {

// Flyouts (flyouts.cpp).
// Shows a flyout at `target`: at a point of the target's, or by placement.
void show_flyout(Node& flyout, const NodePtr& target, std::optional<Windows::Foundation::Point> point,
                 std::optional<Microsoft::UI::Xaml::Controls::Primitives::FlyoutPlacementMode> placement);
// Closes the topmost open flyout or light-dismiss popup of the island. True when there was one.
bool close_top_popup(Node& island);
// Invokes a menu item: a toggle flips, the menus close, then Click; a sub-item opens its menu.
void invoke_menu_item(const NodePtr& item);
// Opens a menu bar title's menu below it (accelerators.cpp).
void open_menu_bar_item(const NodePtr& item);
// Alt or F10 on their own: opens the menu of the island's first menu bar title. True when there was one.
bool open_first_menu_bar_menu(Node& island);
void refresh_accelerator_text(Node& item);

// Menus worked by keys (menu_keys.cpp). While a menu is open it takes every
// key message, and after it closed the key-ups of the keys it took: none of
// them reaches the page behind it. True when the message was the menu's.
bool menu_takes_key(Node& island, const MSG& message);
// The island lost the keyboard, or another program took the input for a while
// (WM_CANCELMODE): an Alt held now is no longer Alt alone when it is let go.
void menu_keys_interrupted(Node& island);
// While one lives a key is being handled: a menu opening now was opened by a
// key and shows its first enabled item highlighted.
class KeyHandling {
public:
    KeyHandling();
    ~KeyHandling();
    KeyHandling(const KeyHandling&) = delete;
    KeyHandling& operator=(const KeyHandling&) = delete;
};
// A menu has just opened (flyouts.cpp).
void menu_opened(Node& menu);
// The pointer moved over a menu item, or left it: the highlight follows it.
void menu_item_pointer_moved(Node& item);
void menu_item_pointer_left(Node& item);
// Whether a menu item is its menu's highlighted one: it shows the hover fill (render.cpp).
bool menu_item_highlighted(const Node& item);

// Input (called from input.cpp).
// The bordered panel a flyout or a control's drop-down shows in: painted in the
// theme's flyout look with a shadow.
bool is_flyout_presenter(const Node& node);
// A drop-down's bordered panel around `content`, painted as a flyout's is: in the
// look of the theme the popup's owner takes, never in brushes of its own.
NodePtr make_popup_frame(const NodePtr& content, Microsoft::UI::Xaml::Thickness padding);
// Places a control's drop-down popup under the control, or over it when only
// there it fits in the island, and inside the island's width.
void place_drop_down(Node& owner, Node& popup);
// Whether a press at `hit` that closed `popup` goes on to what it hit: on the
// menu bar, a press on another title opens that one's menu at once.
bool press_passes_dismissed(const NodePtr& hit, Node& popup);
// Menu items and menu bar titles take presses over their whole box.
bool hits_as_menu_part(const Node& node);
// After a button's Click: shows its Flyout.
void open_button_flyout(Node& button);
// A left press on `pressed` released over `hit`: invokes the menu item both are in.
void menu_pointer_released(const NodePtr& pressed, const NodePtr& hit);
// A right tap at an island point (or the context key, without one): raises
// ContextRequested up from `target` and shows the nearest ContextFlyout.
void request_context(const NodePtr& target, std::optional<std::pair<double, double>> at);
// A KeyDown nobody handled: Escape, the context key, accelerators. True when used.
bool menu_key(Node& island, const NodePtr& target, WORD key);
bool focus_element(Node& node, Microsoft::UI::Xaml::FocusState state);  // keys_and_focus.cpp
// Presses a button as a click does: a toggle flips, then Click (input.cpp).
void click_button(const NodePtr& button);

// Dialogs (dialogs.cpp): Escape closes the island's open dialog. True when there was one.
bool dialog_key(Node& island, WORD key);
// What an open dialog shows over the island (input stays inside it), or null.
NodePtr dialog_root(Node& island);
// The element a ContentControl of these families shows its Content in, or null for itself
// (command_bar.cpp). A control with such a host is filled by its template, whatever its content alignment.
Node* menus_content_host(Node& control);
// Before an element's content is measured at `width`: a command bar settles which commands overflow,
// a navigation view in Auto its pane mode.
void before_measure(Node& element, double width);
void settle_command_bar(Node& bar, double width);
// A NavigationView in Auto takes the pane mode its width asks for (navigation.cpp).
void settle_navigation_view(Node& view, double width);

// Rich text (inlines.cpp).
// A TextBlock's inlines as styled runs, or nothing when it has none.
std::optional<std::vector<yat::platform::gfx::TextRun>> inline_runs(const Node& block);
// How a TextBlock lays its text out in `width`: wrapping, line height, spacing, line limit.
yat::platform::gfx::TextOptions text_block_options(const Node& block, double width);
// The size of a TextBlock's runs laid out with its wrapping, line height and spacing.
TextSize measure_runs(std::vector<yat::platform::gfx::TextRun> runs, const Node& block, double available_width);
// Paints a TextBlock's highlighters' ranges, then its selection, behind its text laid out at `origin`.
void paint_text_backgrounds(yat::platform::gfx::Painter& p, const Node& block,
                            const yat::platform::gfx::TextLayout& laid, yat::platform::gfx::Point origin);
// Pointer input over a TextBlock: drag selection and hyperlink clicks. `pressed` is the press's target.
void text_pointer(const NodePtr& hit, const NodePtr& pressed, UINT message, bool left_down, double x, double y);

}  // namespace xaml::impl
