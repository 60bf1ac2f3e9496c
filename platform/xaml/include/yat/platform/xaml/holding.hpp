// Press-and-hold and pointer cursors.
//
// Holding: a touch or pen contact that stays within the drag box for 500 ms
// raises Holding (Started) from the pressed element up, on the island's frame
// tick; moving out of the box then raises Canceled, lifting raises Completed
// and then RightTapped (which opens the ContextFlyout unless handled) in place
// of Tapped. A mouse never holds. An element with IsHoldingEnabled false
// starts no hold.
//
// Cursors: an element's ProtectedCursor is recorded for the element; the
// window layer draws no cursor, so nothing else follows from it.
#pragma once

#include "yat/platform/win32/gdi.hpp"
#include "yat/platform/xaml/ui.hpp"

namespace xaml::Microsoft::UI::Input {

enum class HoldingState : std::int32_t { Started = 0, Completed = 1, Canceled = 2 };
enum class InputSystemCursorShape : std::int32_t {
    Arrow = 0,
    Cross = 1,
    Hand = 3,
    Help = 4,
    IBeam = 5,
    SizeAll = 6,
    SizeNortheastSouthwest = 7,
    SizeNorthSouth = 8,
    SizeNorthwestSoutheast = 9,
    SizeWestEast = 10,
    UniversalNo = 11,
    UpArrow = 12,
    Wait = 13,
    Pin = 14,
    Person = 15,
    AppStarting = 16,
};

class InputCursor : public IInspectable {
    YAT_XAML_HANDLE(InputCursor, IInspectable)
    // Wraps a window-layer cursor (a loaded system cursor or a made one); the
    // cursor stays the caller's. A null handle throws E_INVALIDARG.
    static InputCursor CreateFromHCursor(HCURSOR cursor);
    // The window-layer cursor it wraps (null for a system cursor made by shape).
    HCURSOR Handle() const;
};
class InputSystemCursor : public InputCursor {
    YAT_XAML_HANDLE(InputSystemCursor, InputCursor)
    static InputSystemCursor Create(InputSystemCursorShape shape);
    InputSystemCursorShape CursorShape() const;
};

}  // namespace xaml::Microsoft::UI::Input

namespace xaml::Microsoft::UI::Xaml::Input {
class HoldingRoutedEventArgs : public RoutedEventArgs {
    YAT_XAML_HANDLE(HoldingRoutedEventArgs, RoutedEventArgs)
    UI::Input::HoldingState HoldingState() const;
    UI::Input::PointerDeviceType PointerDeviceType() const;
    // Where the contact was pressed (Started, Canceled) or lifted (Completed).
    Point GetPosition(const UIElement& relative_to) const;
    bool Handled() const;
    void Handled(bool value) const;
};
}  // namespace xaml::Microsoft::UI::Xaml::Input
