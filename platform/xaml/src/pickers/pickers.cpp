// ColorPicker, CalendarDatePicker and TimePicker: their parts, their values'
// events and what a user does to them.
//
// Each is built of the stand-in's own controls: a picker's field is a Button
// whose Click opens a light-dismiss Popup under the picker, whose closing
// (picked or dismissed) closes the picker's drop-down too.
#include <algorithm>
#include <cstdio>

#include "hosting/island.hpp"
#include "model/properties.hpp"
#include "pickers/calendar.hpp"
#include "popups/menus.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/win32/input.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace prim = Microsoft::UI::Xaml::Controls::Primitives;
namespace media = Microsoft::UI::Xaml::Media;
using Windows::Foundation::DateTime;
using Windows::Foundation::IReference;
using Windows::Foundation::TimeSpan;

namespace impl {

namespace {
// Builds the colour, date and time pickers out of ordinary controls and keeps each picker's parts
// and value in state attached to its node. The constructors assemble the parts and wire their
// events, and picker_changed reacts to property changes by refreshing parts or filling and opening
// a drop-down. Picks come back through set_date and set_time, which the Date and Time setters use
// as well. A new value is stored and shown before its event is raised, so a handler reads the
// current one. Handlers hold the picker weakly, because the picker owns the parts they hang on.
struct ColorParts {
    NodePtr preview;  // a Border filled with the colour
    NodePtr hex;      // a TextBox
};
// Serves two nodes. On the picker only new_color matters, as the memory of the last colour; on the
// event's arguments both fields are the pair a handler reads.
struct ColorChange {
    Windows::UI::Color old_color, new_color;
};

struct DateParts {
    IReference<DateTime> date{nullptr};
    // The range is only stored here and reaches the CalendarView when the drop-down opens.
    DateTime min = noon_of({1920, 1, 1});
    DateTime max = noon_of({2120, 12, 31});
    NodePtr field;  // a Button
    NodePtr popup;
    NodePtr view;  // the CalendarView in the popup
    bool showing = false;  // the view is being set to the picker's date: its changes are not picks
};
// Lives on the event's arguments. A null reference on either side means there was, or is now, no
// date.
struct DateChange {
    IReference<DateTime> old_date{nullptr}, new_date{nullptr};
};

struct TimeParts {
    // Kept exactly as given, even when negative or longer than a day; only the field's text and
    // the drop-down wrap it into one day.
    TimeSpan time{};
    NodePtr field;
    NodePtr popup;
    NodePtr hours, minutes;  // Grids of buttons
    int hour = 0, minute = 0;  // picked in the open drop-down, not yet accepted
};
struct TimeChange {
    TimeSpan old_time{}, new_time{};
};

std::string two_digits(int v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", v);
    return buffer;
}

// Alpha comes first, the order parse_hex reads back. A=255, R=16, G=32, B=0 gives "#FF102000" with
// alpha and "#102000" without.
std::u16string hex_text(Windows::UI::Color c, bool alpha) {
    char buffer[16];
    if (alpha)
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", c.A, c.R, c.G, c.B);
    else
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c.R, c.G, c.B);
    return to_hstring(buffer).str();
}

// Takes six digits in either mode and eight only with alpha, with or without one leading '#'.
// "#80FF0000" with alpha gives A=128, R=255, G=0, B=0; any other length or character gives
// nullopt.
std::optional<Windows::UI::Color> parse_hex(std::u16string_view text, bool alpha) {
    if (!text.empty() && text.front() == u'#') text.remove_prefix(1);
    if (text.size() != 6 && !(alpha && text.size() == 8)) return std::nullopt;
    std::uint32_t v = 0;
    for (char16_t c : text) {
        int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // The length check above leaves at most eight digits of four bits each, so nothing is
        // shifted out of the 32 bits.
        v = v << 4 | static_cast<std::uint32_t>(digit);
    }
    // Six digits carry no alpha, so the colour is made opaque: "102030" becomes 0xFF102030.
    if (text.size() == 6) v |= 0xFF000000;
    // Each cast keeps the lowest byte of the shifted value, which picks out A, R, G and B in turn.
    return Windows::UI::Color{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                              static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

IInspectable solid(Windows::UI::Color c) { return media::SolidColorBrush(c); }

// Writes to the two parts and never to the picker's own properties, so calling it from
// picker_changed cannot start another change.
void show_color(Node& picker) {
    auto& parts = state_of<ColorParts>(picker);
    auto color = get_as<Windows::UI::Color>(picker, P_ColorPicker_Color);
    set_local(*parts.preview, P_Border_Background, solid(color));
    set_local(*parts.hex, P_TextBox_Text, hstring(hex_text(color, get_as<bool>(picker, P_ColorPicker_IsAlphaEnabled))));
}

// The hex box's text, on Enter: a colour in the picker's form, else the text of the colour there is.
void take_hex(Node& picker) {
    auto& parts = state_of<ColorParts>(picker);
    auto typed = parse_hex(get_as<hstring>(*parts.hex, P_TextBox_Text).str(),
                           get_as<bool>(picker, P_ColorPicker_IsAlphaEnabled));
    if (typed) set_local(picker, P_ColorPicker_Color, Value(*typed));
    // Runs after accepted text too, which puts it in the standard form: without alpha, "ff8000" is
    // rewritten as "#FF8000".
    show_color(picker);
}

// Has to be called again whenever the date, the placeholder or the language changes, since the
// field holds finished text and not a link to them.
void show_date(Node& picker) {
    auto& parts = state_of<DateParts>(picker);
    hstring text = parts.date ? hstring(short_date(language_of(picker), day_of(parts.date.Value())))
                              : get_as<hstring>(picker, P_CalendarDatePicker_PlaceholderText);
    set_local(*parts.field, P_ContentControl_Content, Value(text));
}

// The one way a date gets in, from the Date setter and from a pick in the calendar alike. Null
// clears the date.
void set_date(Node& picker, const IReference<DateTime>& date) {
    auto& parts = state_of<DateParts>(picker);
    // An equal date stops here, so it raises no event and a handler that sets the same date again
    // does not loop.
    if (parts.date == date) return;
    NodePtr args = make_node(muxc::CalendarDatePickerDateChangedEventArgs::class_info());
    // Filled before parts.date is overwritten, as the old date is gone after that.
    state_of<DateChange>(*args) = {parts.date, date};
    parts.date = date;
    show_date(picker);
    raise(picker, "DateChanged", handle_of(args));
}

// The result is used as a loop step and as a divisor, so it must never be 0. A property value of 0
// counts as 1 and 45 counts as 30.
std::int32_t increment(const Node& picker) {
    return std::clamp(get_as<std::int32_t>(picker, P_TimePicker_MinuteIncrement), 1, 30);
}

void show_time(Node& picker) {
    auto& parts = state_of<TimeParts>(picker);
    // Rounds down rather than towards zero, so that times before midnight land in the right
    // minute: minus 30 seconds is minute -1, shown as 23:59, where truncation would show 00:00.
    auto minutes = std::chrono::floor<std::chrono::minutes>(parts.time).count();
    // The remainder keeps the sign of its left side in C++, hence the added day. Minus 90 minutes
    // gives 1350, or 22:30; 1500 minutes gives 60, or 01:00.
    auto day = ((minutes % 1440) + 1440) % 1440;
    set_local(*parts.field, P_ContentControl_Content,
              Value(to_hstring(two_digits(static_cast<int>(day / 60)) + ":" + two_digits(static_cast<int>(day % 60)))));
}

void set_time(Node& picker, TimeSpan time) {
    auto& parts = state_of<TimeParts>(picker);
    // Compares the full TimeSpan, not the shown minutes: a change of a few seconds still raises
    // TimeChanged although the field may read the same.
    if (parts.time == time) return;
    NodePtr args = make_node(muxc::TimePickerValueChangedEventArgs::class_info());
    state_of<TimeChange>(*args) = {parts.time, time};
    parts.time = time;
    show_time(picker);
    raise(picker, "TimeChanged", handle_of(args));
}

// A popup under the picker, and its field's click opening it through `open`.
NodePtr drop_down(Node& picker, const PropertyInfo& open, const NodePtr& field, const NodePtr& content) {
    NodePtr frame = make_popup_frame(content, mux::Thickness{4, 4, 4, 4});
    NodePtr popup = make_node(prim::Popup::class_info());
    set_local(*popup, P_Popup_IsLightDismissEnabled, true);
    set_single_child(*popup, frame);
    // The picker's state holds the popup and the field, and these hold the handlers below. A
    // strong reference back to the picker would close a cycle and keep them all alive.
    std::weak_ptr<Node> weak = picker.me;
    // Both handlers keep this pointer after the call returns, so `open` must be an object that
    // outlives the picker.
    const PropertyInfo* which = &open;
    std::weak_ptr<Node> weak_field = field;
    add_handler(*popup, "Closed", [weak, weak_field, which](const IInspectable& sender, const IInspectable&) {
        NodePtr p = weak.lock();
        if (!p) return;
        // A light dismiss closes the popup by itself, so the picker's property has to be brought
        // in step here.
        set_local(*p, *which, false);
        // The keys were in the drop-down: they go back to the field that opened it.
        NodePtr island = island_of(*p);
        NodePtr field = weak_field.lock();
        if (!island || !field) return;
        IslandData& d = island_data(*island);
        // Walks up from the focused element to see whether it sits inside this popup. If the user
        // has already moved focus elsewhere, the loop runs out and that focus is left alone.
        for (NodePtr n = d.focused; n; n = parent_of(*n))
            if (n == sender.node()) {
                // Passing on the current focus state keeps keyboard focus as keyboard focus on the
                // field.
                focus_element(*field, d.focus_state);
                break;
            }
    });
    // The click only sets the property; picker_changed does the opening, so a click and a program
    // setting the property take the same path.
    add_handler(*field, "Click", [weak, which](const IInspectable&, const IInspectable&) {
        if (NodePtr p = weak.lock()) set_local(*p, *which, true);
    });
    return popup;
}

void open_drop_down(Node& picker, const NodePtr& popup, bool open) {
    // The place is worked out before IsOpen is set, so the popup opens where it belongs. Closing
    // needs no place.
    if (open) place_drop_down(picker, *popup);
    set_local(*popup, P_Popup_IsOpen, open);
}


// The picked hour and minute in the accent; the buttons stay where they are.
void mark_picked(Node& picker) {
    // Sets the mark on every button of both grids, on or off, so the button picked before loses
    // its mark without being remembered.
    auto& parts = state_of<TimeParts>(picker);
    int step = increment(picker);
    auto mark = [](Node& button, bool picked) { set_pick_mark(button, {.filled = picked}); };
    for (std::size_t h = 0; h < parts.hours->children.size(); ++h)
        mark(*parts.hours->children[h], static_cast<int>(h) == parts.hour);
    // A minute button's value is its index times the step: with a step of 15, minute 30 is button
    // 2. A minute that is no multiple of the step matches no button.
    for (std::size_t i = 0; i < parts.minutes->children.size(); ++i)
        mark(*parts.minutes->children[i], static_cast<int>(i) * step == parts.minute);
}

// A button for each of `values` in six columns; a click picks its value into `picked`.
void fill_grid(Node& picker, const NodePtr& grid_node, const std::vector<int>& values, int TimeParts::*picked) {
    // Wraps the node that is already in the drop-down instead of making a new Grid, so the changes
    // show in place.
    muxc::Grid grid(take_node, grid_node);
    // The grids are refilled at each opening, so the buttons, columns and rows of the last filling
    // must all go first or they would pile up.
    grid.Children().Clear();
    grid.ColumnDefinitions().Clear();
    grid.RowDefinitions().Clear();
    for (int c = 0; c < 6; ++c) {
        muxc::ColumnDefinition width;
        width.Width(mux::GridLengthHelper_FromPixels(44));
        grid.ColumnDefinitions().Append(width);
    }
    // Rounds the number of rows up: 24 hours give 29 / 6 = 4 rows, and 3 minute values give 8 / 6
    // = 1.
    for (std::size_t r = 0; r < (values.size() + 5) / 6; ++r) {
        muxc::RowDefinition height;
        height.Height(mux::GridLengthHelper_Auto());
        grid.RowDefinitions().Append(height);
    }
    std::weak_ptr<Node> weak = picker.me;
    for (std::size_t i = 0; i < values.size(); ++i) {
        int value = values[i];
        muxc::Button b;
        b.Content(box_value(to_hstring(two_digits(value))));
        b.Width(44);
        b.Padding({});
        // Filled row by row: index 8 goes to column 2 of row 1.
        muxc::Grid::SetColumn(b, static_cast<std::int32_t>(i % 6));
        muxc::Grid::SetRow(b, static_cast<std::int32_t>(i / 6));
        // The value is captured by copy, as `values` is gone by the time of the click. The member
        // pointer lets one handler serve both hour and minute, and the pick stays in TimeParts
        // until it is accepted.
        b.Click([weak, value, picked](auto&&...) {
            if (NodePtr p = weak.lock()) {
                state_of<TimeParts>(*p).*picked = value;
                mark_picked(*p);
            }
        });
        grid.Children().Append(b);
    }
}

// The hour and minute buttons, the picked ones marked.
void fill_time_grids(Node& picker) {
    auto& parts = state_of<TimeParts>(picker);
    std::vector<int> hours(24), minutes;
    for (int h = 0; h < 24; ++h) hours[static_cast<std::size_t>(h)] = h;
    // Counts from 0 and stops below 60, so a step of 25 offers 0, 25 and 50.
    for (int m = 0; m < 60; m += increment(picker)) minutes.push_back(m);
    fill_grid(picker, parts.hours, hours, &TimeParts::hour);
    fill_grid(picker, parts.minutes, minutes, &TimeParts::minute);
    // One pass at the end, when both grids have their new buttons, since mark_picked walks the two
    // together.
    mark_picked(picker);
}
}  // namespace

// Names the same eight properties that picker_changed has branches for, so the two lists have to
// be changed together. Properties are told apart by address, each being a single object.
bool picker_watches(const PropertyInfo& p) {
    return &p == &P_ColorPicker_Color || &p == &P_ColorPicker_IsAlphaEnabled || &p == &P_ColorPicker_IsHexInputVisible ||
           &p == &P_CalendarView_SelectionMode || &p == &P_CalendarDatePicker_PlaceholderText ||
           &p == &P_CalendarDatePicker_IsCalendarOpen || &p == &P_TimePicker_IsDropDownOpen ||
           &p == &P_TimePicker_MinuteIncrement;
}

// The node's class follows from the property, so each branch may read the state that belongs to
// it. std::get throws if new_value holds another type than the property's.
void picker_changed(Node& n, const PropertyInfo& p, const Value& new_value) {
    if (&p == &P_ColorPicker_Color) {
        auto& change = state_of<ColorChange>(n);  // the colour before, kept by the last change
        NodePtr args = make_node(muxc::ColorChangedEventArgs::class_info());
        // The last new colour becomes the old one: going from red to green to blue, the second
        // event reports green as old and blue as new.
        state_of<ColorChange>(*args) = {change.new_color, std::get<Windows::UI::Color>(new_value)};
        // Stored before the event is raised, so a handler that sets Color again gets the right old
        // colour in its own event.
        change.new_color = std::get<Windows::UI::Color>(new_value);
        show_color(n);
        raise(n, "ColorChanged", handle_of(args));
    } else if (&p == &P_ColorPicker_IsAlphaEnabled) {
        show_color(n);
    } else if (&p == &P_ColorPicker_IsHexInputVisible) {
        // Visibility is stored as its integer, 0 for Visible and 1 for Collapsed.
        set_local(*state_of<ColorParts>(n).hex, P_UIElement_Visibility,
                  std::int64_t{std::get<bool>(new_value) ? 0 : 1});
    } else if (&p == &P_CalendarView_SelectionMode) {
        calendar_mode_changed(n);
    } else if (&p == &P_CalendarDatePicker_PlaceholderText) {
        show_date(n);
    } else if (&p == &P_CalendarDatePicker_IsCalendarOpen) {
        auto& parts = state_of<DateParts>(n);
        bool open = std::get<bool>(new_value);
        if (open) {
            // The calendar opens on the picker's day, or today's month without one.
            muxc::CalendarView view(take_node, parts.view);
            // Clearing and appending below change the view's selection. Without this flag the
            // constructor's handler would take that for a pick, set the date and close the
            // calendar while it is opening.
            parts.showing = true;
            view.MinDate(parts.min);
            view.MaxDate(parts.max);
            view.SelectedDates().Clear();
            if (parts.date) view.SelectedDates().Append(parts.date.Value());
            // Scrolls the view only; without a date nothing is selected, although the current
            // month is shown.
            view.SetDisplayDate(parts.date ? parts.date.Value() : Windows::Foundation::clock::now());
            parts.showing = false;
        }
        open_drop_down(n, parts.popup, open);
        // The keys go to the calendar's day, shown as focused when the keys opened it.
        if (NodePtr island = open ? island_of(n) : nullptr) {
            auto state = island_data(*island).focus_state == mux::FocusState::Keyboard ? mux::FocusState::Keyboard
                                                                                     : mux::FocusState::Programmatic;
            focus_calendar(*parts.view, state);
        }
    } else if (&p == &P_TimePicker_IsDropDownOpen) {
        auto& parts = state_of<TimeParts>(n);
        bool open = std::get<bool>(new_value);
        if (open) {
            auto minutes = std::chrono::floor<std::chrono::minutes>(parts.time).count();
            auto day = ((minutes % 1440) + 1440) % 1440;
            // Starts again from the picker's time at each opening, so picks left in a drop-down
            // that was dismissed do not come back.
            parts.hour = static_cast<int>(day / 60);
            // Rounds down to a value that has a button: with an increment of 15, minute 50 becomes
            // 45. Otherwise mark_picked would find nothing to mark.
            parts.minute = static_cast<int>(day % 60) / increment(n) * increment(n);
            fill_time_grids(n);
        }
        open_drop_down(n, parts.popup, open);
    } else if (&p == &P_TimePicker_MinuteIncrement) {
        // Rebuilds at once rather than at the next opening, so a drop-down that is already open
        // offers the new steps.
        fill_time_grids(n);
    }
}

}  // namespace impl

using namespace impl;

namespace Microsoft::UI::Xaml::Controls {

YAT_XAML_CLASS_RECORD(ColorChangedEventArgs, IInspectable, "ColorChangedEventArgs")
YAT_XAML_CLASS_RECORD(ColorPicker, Control, "ColorPicker")
YAT_XAML_CLASS_RECORD(CalendarDatePickerDateChangedEventArgs, IInspectable, "CalendarDatePickerDateChangedEventArgs")
YAT_XAML_CLASS_RECORD(CalendarDatePicker, Control, "CalendarDatePicker")
YAT_XAML_CLASS_RECORD(TimePickerValueChangedEventArgs, IInspectable, "TimePickerValueChangedEventArgs")
YAT_XAML_CLASS_RECORD(TimePicker, Control, "TimePicker")

Windows::UI::Color ColorChangedEventArgs::OldColor() const { return state_of<ColorChange>(self(*this)).old_color; }
Windows::UI::Color ColorChangedEventArgs::NewColor() const { return state_of<ColorChange>(self(*this)).new_color; }

ColorPicker::ColorPicker() : Control(take_node, make_node(class_info())) {
    auto& parts = state_of<ColorParts>(*node_);
    // Seeds the remembered colour, so that the first ColorChanged reports the starting colour as
    // its old one.
    state_of<ColorChange>(*node_).new_color = Color();
    StackPanel column;
    column.Spacing(8);
    Border preview;
    preview.Width(200);
    preview.Height(40);
    preview.CornerRadius(CornerRadiusHelper_FromUniformRadius(4));
    TextBox hex;
    std::weak_ptr<impl::Node> weak = node_;
    hex.KeyDown([weak](const IInspectable&, const Input::KeyRoutedEventArgs& e) {
        // Other keys return unhandled and go on as usual; only Enter is marked handled, which ends
        // its way here.
        if (e.Key() != Windows::System::VirtualKey::Enter) return;
        if (NodePtr p = weak.lock()) take_hex(*p);
        e.Handled(true);
    });
    column.Children().Append(preview);
    column.Children().Append(hex);
    // The parts must be in the state before show_color runs below, as it writes to both.
    parts.preview = preview.node();
    parts.hex = hex.node();
    insert_child(*node_, 0, column.node());
    show_color(*node_);
}
YAT_XAML_EVENT_IMPL_SENT_AS(ColorPicker, ColorChangedHandler, ColorPicker, ColorChangedEventArgs, ColorChanged)

IReference<DateTime> CalendarDatePickerDateChangedEventArgs::OldDate() const {
    return state_of<DateChange>(self(*this)).old_date;
}
IReference<DateTime> CalendarDatePickerDateChangedEventArgs::NewDate() const {
    return state_of<DateChange>(self(*this)).new_date;
}

CalendarDatePicker::CalendarDatePicker() : Control(take_node, make_node(class_info())) {
    auto& parts = state_of<DateParts>(*node_);
    Button field;
    CalendarView view;
    parts.field = field.node();
    parts.view = view.node();
    // Needs the field and view nodes that were just stored, because it hangs a handler on the
    // first and frames the second.
    parts.popup = drop_down(*node_, P_CalendarDatePicker_IsCalendarOpen, parts.field, parts.view);
    std::weak_ptr<impl::Node> weak = node_;
    view.SelectedDatesChanged([weak](const CalendarView&, const CalendarViewSelectedDatesChangedEventArgs& e) {
        NodePtr p = weak.lock();
        if (!p || state_of<DateParts>(*p).showing) return;
        // The chosen day again (which the calendar deselects) keeps the date, as Escape does.
        if (e.AddedDates().Size() > 0) set_date(*p, e.AddedDates().GetAt(0));
        // Comes after set_date, so DateChanged handlers run while the calendar is still open.
        set_local(*p, P_CalendarDatePicker_IsCalendarOpen, false);
    });
    // The field writes the date in the language of the picker, set here or above.
    node_->callbacks.push_back({&P_FrameworkElement_Language, 0,
                                [](const DependencyObject& o, const DependencyProperty&) { show_date(self(o)); }});
    insert_child(*node_, 0, parts.field);
    insert_child(*node_, 1, parts.popup);
    show_date(*node_);
}
IReference<DateTime> CalendarDatePicker::Date() const { return state_of<DateParts>(self(*this)).date; }
void CalendarDatePicker::Date(const IReference<DateTime>& date) const {
    // Runs before anything is changed: if it throws, the date stays and no event is raised.
    take_member_fault(self(*this), "Date");
    set_date(self(*this), date);
}
DateTime CalendarDatePicker::MinDate() const { return state_of<DateParts>(self(*this)).min; }
// Only stores the limit. The current date is not checked against it, and a calendar already open
// keeps the range it was opened with.
void CalendarDatePicker::MinDate(const DateTime& date) const { state_of<DateParts>(self(*this)).min = date; }
DateTime CalendarDatePicker::MaxDate() const { return state_of<DateParts>(self(*this)).max; }
void CalendarDatePicker::MaxDate(const DateTime& date) const { state_of<DateParts>(self(*this)).max = date; }
YAT_XAML_EVENT_IMPL_SENT_AS(CalendarDatePicker, DateChangedHandler, CalendarDatePicker,
                            CalendarDatePickerDateChangedEventArgs, DateChanged)

TimeSpan TimePickerValueChangedEventArgs::OldTime() const { return state_of<TimeChange>(self(*this)).old_time; }
TimeSpan TimePickerValueChangedEventArgs::NewTime() const { return state_of<TimeChange>(self(*this)).new_time; }

TimePicker::TimePicker() : Control(take_node, make_node(class_info())) {
    auto& parts = state_of<TimeParts>(*node_);
    Button field, accept;
    StackPanel column;
    column.Spacing(4);
    Grid hours, minutes;
    accept.Content(box_value(u"\u2713"));
    accept.HorizontalAlignment(HorizontalAlignment::Stretch);
    column.Children().Append(hours);
    column.Children().Append(minutes);
    column.Children().Append(accept);
    parts.field = field.node();
    parts.hours = hours.node();
    parts.minutes = minutes.node();
    parts.popup = drop_down(*node_, P_TimePicker_IsDropDownOpen, parts.field, column.node());
    std::weak_ptr<impl::Node> weak = node_;
    // The only place where the drop-down's picks become the time; dismissing it leaves the time as
    // it was.
    accept.Click([weak](auto&&...) {
        NodePtr p = weak.lock();
        if (!p) return;
        auto& t = state_of<TimeParts>(*p);
        // Built from hour and minute alone, so 9 and 30 give 9 h 30 min, and seconds or whole days
        // of the earlier time are dropped.
        set_time(*p, std::chrono::hours(t.hour) + std::chrono::minutes(t.minute));
        set_local(*p, P_TimePicker_IsDropDownOpen, false);
    });
    insert_child(*node_, 0, parts.field);
    insert_child(*node_, 1, parts.popup);
    show_time(*node_);
    // Fills the grids before any opening, with the initial hour 0 and minute 0 marked.
    fill_time_grids(*node_);
}
TimeSpan TimePicker::Time() const { return state_of<TimeParts>(self(*this)).time; }
void TimePicker::Time(const TimeSpan& time) const {
    take_member_fault(self(*this), "Time");
    set_time(self(*this), time);
}
YAT_XAML_EVENT_IMPL(TimePicker, TimeChangedHandler, TimePickerValueChangedEventArgs, TimeChanged)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
