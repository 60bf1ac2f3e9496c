// The runtime's clock, local calendar days, and CalendarView: a month under a
// header with its name and the previous and next buttons, the weekdays' names
// from the locale's first day, and a button per day over its selected dates.
//
// The keys go to the focused day: arrows by day and week, Page Up and Down by
// month, Home and End to the month's ends, and Enter or Space press the day as a
// click does. The wheel turns the month. Today's day is filled, the chosen ones ringed.
#include <algorithm>

#include "model/properties.hpp"
#include "pickers/calendar.hpp"
#include "popups/menus.hpp"
#include "values/value_controls.hpp"
#include "yat/platform/win32/input.hpp"
#include "yat/spec/date.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
namespace media = Microsoft::UI::Xaml::Media;
using Windows::Foundation::DateTime;
using Windows::Foundation::Collections::IVector;

namespace Windows::Foundation {
namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpoch = 11'644'473'600;
}  // namespace
std::time_t clock::to_time_t(const time_point& time) noexcept {
    auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    return static_cast<std::time_t>(seconds - kUnixEpoch);
}
clock::time_point clock::from_time_t(std::time_t time) noexcept {
    return time_point(std::chrono::seconds(static_cast<std::int64_t>(time) + kUnixEpoch));
}
clock::time_point clock::now() noexcept {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return time_point(std::chrono::duration_cast<duration>(since) + std::chrono::seconds(kUnixEpoch));
}
}  // namespace Windows::Foundation

namespace impl {

Day day_of(const DateTime& time) {
    std::time_t t = Windows::Foundation::clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DateTime noon_of(Day day) {
    std::tm local{};
    local.tm_year = day.year - 1900;
    local.tm_mon = day.month - 1;
    local.tm_mday = day.day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return Windows::Foundation::clock::from_time_t(std::mktime(&local));
}

std::string language_of(const Node& element) {
    return to_string(get_as<hstring>(element, P_FrameworkElement_Language).str());
}

namespace {
struct DateStore;
struct CalendarState {
    std::shared_ptr<DateStore> selected;
    DateTime min = noon_of({1920, 1, 1});
    DateTime max = noon_of({2120, 12, 31});
    int year = 2000, month = 1;  // the month shown
    Day cursor;                  // the day the keys move from, in the month shown
    NodePtr header;              // the month and year
    NodePtr weekdays;            // a Grid of 7 names
    NodePtr days;                // a Grid of 7 columns, a button per day of the month shown
};
CalendarState& calendar_state(Node& view) { return state_of<CalendarState>(view); }
void rebuild_calendar(Node& view);
void mark_days(Node& view);
void dates_changed(Node& view, std::vector<DateTime> added, std::vector<DateTime> removed);

struct DateStore final : Windows::Foundation::Collections::VectorStore<DateTime> {
    std::weak_ptr<Node> owner;
    std::vector<DateTime> items;
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    DateTime get(std::uint32_t i) const override { return items[i]; }
    void insert(std::uint32_t i, const DateTime& v) override {
        NodePtr view = owner.lock();
        std::vector<DateTime> removed;
        // One day at a time in Single mode: the new one replaces the others.
        if (view && get_as<muxc::CalendarViewSelectionMode>(*view, P_CalendarView_SelectionMode) !=
                        muxc::CalendarViewSelectionMode::Multiple) {
            removed = std::move(items);
            items.clear();
            i = 0;
        }
        items.insert(items.begin() + i, v);
        if (view) dates_changed(*view, {v}, std::move(removed));
    }
    void set(std::uint32_t i, const DateTime& v) override {
        DateTime old = items[i];
        items[i] = v;
        if (NodePtr view = owner.lock()) dates_changed(*view, {v}, {old});
    }
    void remove(std::uint32_t i) override {
        DateTime old = items[i];
        items.erase(items.begin() + i);
        if (NodePtr view = owner.lock()) dates_changed(*view, {}, {old});
    }
};

struct DatesArgs {
    IVector<DateTime> added{nullptr};
    IVector<DateTime> removed{nullptr};
};

void dates_changed(Node& view, std::vector<DateTime> added, std::vector<DateTime> removed) {
    mark_days(view);
    NodePtr args = make_node(muxc::CalendarViewSelectedDatesChangedEventArgs::class_info());
    state_of<DatesArgs>(*args) = {single_threaded_vector(std::move(added)), single_threaded_vector(std::move(removed))};
    raise(view, "SelectedDatesChanged", handle_of(args));
}

void day_clicked(Node& view, Day day) {
    calendar_state(view).cursor = day;
    auto mode = get_as<muxc::CalendarViewSelectionMode>(view, P_CalendarView_SelectionMode);
    if (mode == muxc::CalendarViewSelectionMode::None) return;
    auto& store = *calendar_state(view).selected;
    auto found = std::ranges::find_if(store.items, [&](const DateTime& d) { return day_of(d) == day; });
    // A click on a selected day deselects it; on another selects it.
    if (found != store.items.end())
        store.remove(static_cast<std::uint32_t>(found - store.items.begin()));
    else
        store.insert(store.size(), noon_of(day));
}

int days_in(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && yat::spec::is_leap_year(year) ? 29 : lengths[month - 1];
}

Day day_after(Day day, std::int64_t days) {
    auto c = yat::spec::civil_from_days(yat::spec::days_from_civil(day.year, day.month, day.day) + days);
    return {static_cast<int>(c.year), static_cast<int>(c.month), static_cast<int>(c.day)};
}

// The same day of the month `months` on, or that month's last day when it is shorter.
Day month_after(Day day, int months) {
    int index = day.year * 12 + day.month - 1 + months;
    int year = index / 12, month = index % 12 + 1;
    return {year, month, std::min(day.day, days_in(year, month))};
}

Day clamped(const CalendarState& s, Day day) {
    return std::clamp(day, day_of(s.min), std::max(day_of(s.min), day_of(s.max)));
}

// The day button holding the island's focus, when it is one of this calendar's.
NodePtr focused_day(Node& view) {
    NodePtr island = island_of(view);
    if (!island) return nullptr;
    NodePtr focused = island_data(*island).focused;
    return focused && focused->live && parent_of(*focused) == calendar_state(view).days ? focused : nullptr;
}

void focus_cursor(Node& view, mux::FocusState state) {
    auto& s = calendar_state(view);
    auto index = static_cast<std::size_t>(s.cursor.day - 1);
    if (s.cursor.year == s.year && s.cursor.month == s.month && index < s.days->children.size())
        focus_element(*s.days->children[index], state);
}

// Shows the month of `day` with the keys on `day`; a focused day hands the focus on to it.
void move_cursor(Node& view, Day day, std::optional<mux::FocusState> focus) {
    auto& s = calendar_state(view);
    s.cursor = clamped(s, day);
    if (s.cursor.year != s.year || s.cursor.month != s.month) {
        s.year = s.cursor.year;
        s.month = s.cursor.month;
        rebuild_calendar(view);
    }
    if (focus) focus_cursor(view, *focus);
}

void turn_month(Node& view, int months) {
    auto& s = calendar_state(view);
    NodePtr focused = focused_day(view);
    std::optional<mux::FocusState> state;
    if (focused) state = island_data(*island_of(view)).focus_state;
    move_cursor(view, month_after({s.year, s.month, s.cursor.day}, months), state);
}

muxc::Button flat_button(double width, double height) {
    muxc::Button button;
    button.Width(width);
    button.Height(height);
    button.Padding({});
    button.BorderThickness({});
    // Clear, so the flyout's fill shows and the pointer still finds and tints it.
    button.Background(media::SolidColorBrush(Windows::UI::Color{0, 0xFF, 0xFF, 0xFF}));
    return button;
}

void rebuild_calendar(Node& view) {
    auto& s = calendar_state(view);
    std::string language = language_of(view);
    set_local(*s.header, P_TextBlock_Text, hstring(month_and_year(language, s.year, s.month)));
    int first = first_day_of_week(language);
    for (int c = 0; c < 7; ++c)
        set_local(*s.weekdays->children[static_cast<std::size_t>(c)], P_TextBlock_Text,
                  hstring(weekday_name(language, (first + c) % 7)));
    NodePtr focused = focused_day(view);
    std::optional<mux::FocusState> state;
    if (focused) state = island_data(*island_of(view)).focus_state;
    muxc::Grid grid(take_node, s.days);
    grid.Children().Clear();
    int lead = (weekday_of({s.year, s.month, 1}) - first + 7) % 7;
    Day low = day_of(s.min), high = day_of(s.max);
    std::weak_ptr<Node> weak = view.me;
    for (int d = 1; d <= days_in(s.year, s.month); ++d) {
        Day day{s.year, s.month, d};
        muxc::Button button = flat_button(40, 36);
        button.Content(box_value(d));
        button.CornerRadius(mux::CornerRadiusHelper_FromUniformRadius(18));
        muxc::Grid::SetColumn(button, (lead + d - 1) % 7);
        muxc::Grid::SetRow(button, (lead + d - 1) / 7);
        bool in_range = !(day < low) && !(high < day);
        button.IsEnabled(in_range);
        if (!in_range) button.Opacity(0.4);
        button.Click([weak, day](auto&&...) {
            if (NodePtr v = weak.lock()) day_clicked(*v, day);
        });
        grid.Children().Append(button);
    }
    if (s.cursor.year != s.year || s.cursor.month != s.month)
        s.cursor = {s.year, s.month, std::min(std::max(s.cursor.day, 1), days_in(s.year, s.month))};
    mark_days(view);
    if (state) focus_cursor(view, *state);
}

// Today's day filled, the selected ones ringed; the buttons stay, so a pointer on one stays on it.
void mark_days(Node& view) {
    auto& s = calendar_state(view);
    Day today = day_of(Windows::Foundation::clock::now());
    for (std::size_t i = 0; i < s.days->children.size(); ++i) {
        Day day{s.year, s.month, static_cast<int>(i) + 1};
        bool chosen = std::ranges::any_of(s.selected->items, [&](const DateTime& t) { return day_of(t) == day; });
        set_pick_mark(*s.days->children[i], {.filled = day == today, .ringed = chosen});
    }
}

void calendar_key_down(Node& view, const IInspectable& args) {
    EventData& e = self(args).event;
    NodePtr source = e.source ? e.source.node() : nullptr;
    auto& s = calendar_state(view);
    // The keys come here from any part of the calendar (the handler is the view's
    // own), so whatever part holds the focus, they act on the cursor's day.
    if (e.handled || !source) return;
    Day at = s.cursor, to;
    switch (e.key) {
        case VK_RETURN:
        case VK_SPACE:
            // A button presses itself (a day, the month buttons); elsewhere the keys press the cursor's day.
            if (class_is(*source, Microsoft::UI::Xaml::Controls::Primitives::ButtonBase::class_info())) return;
            e.handled = true;
            focus_cursor(view, mux::FocusState::Keyboard);
            day_clicked(view, s.cursor);
            return;
        case VK_LEFT: to = day_after(at, -1); break;
        case VK_RIGHT: to = day_after(at, 1); break;
        case VK_UP: to = day_after(at, -7); break;
        case VK_DOWN: to = day_after(at, 7); break;
        case VK_PRIOR: to = month_after(at, -1); break;
        case VK_NEXT: to = month_after(at, 1); break;
        case VK_HOME: to = {at.year, at.month, 1}; break;
        case VK_END: to = {at.year, at.month, days_in(at.year, at.month)}; break;
        default: return;
    }
    e.handled = true;
    move_cursor(view, to, mux::FocusState::Keyboard);
}

void calendar_wheel(Node& view, const IInspectable& args) {
    EventData& e = self(args).event;
    int delta = e.buttons.MouseWheelDelta;
    if (e.handled || delta == 0 || e.buttons.IsHorizontalMouseWheel) return;
    e.handled = true;
    turn_month(view, delta < 0 ? 1 : -1);  // towards the person: on in time
}
}  // namespace

void calendar_mode_changed(Node& view) {
    // Fewer days may be selected now: Single and None keep the first at most.
    auto& store = *calendar_state(view).selected;
    auto mode = get_as<muxc::CalendarViewSelectionMode>(view, P_CalendarView_SelectionMode);
    std::size_t keep = mode == muxc::CalendarViewSelectionMode::Multiple ? store.items.size()
                       : mode == muxc::CalendarViewSelectionMode::Single ? 1
                                                                           : 0;
    while (store.items.size() > keep) store.remove(store.size() - 1);
}

void focus_calendar(Node& view, Microsoft::UI::Xaml::FocusState state) { focus_cursor(view, state); }

}  // namespace impl

using namespace impl;

namespace Microsoft::UI::Xaml::Controls {

YAT_XAML_CLASS_RECORD(CalendarViewSelectedDatesChangedEventArgs, IInspectable, "CalendarViewSelectedDatesChangedEventArgs")
YAT_XAML_CLASS_RECORD(CalendarView, Control, "CalendarView")

IVector<DateTime> CalendarViewSelectedDatesChangedEventArgs::AddedDates() const {
    return state_of<DatesArgs>(self(*this)).added;
}
IVector<DateTime> CalendarViewSelectedDatesChangedEventArgs::RemovedDates() const {
    return state_of<DatesArgs>(self(*this)).removed;
}

namespace {
// The header's previous or next button: an arrow glyph of the icon font.
Button month_button(char16_t glyph, int months, std::weak_ptr<impl::Node> view) {
    Button button = flat_button(36, 32);
    // A click turns the month and leaves the keys on the day they were on.
    button.AllowFocusOnInteraction(false);
    TextBlock arrow;
    arrow.FontFamily(Media::FontFamily(u"Segoe Fluent Icons"));
    arrow.FontSize(12);
    arrow.Text(hstring(std::u16string(1, glyph)));
    button.Content(arrow);
    button.Click([view, months](auto&&...) {
        if (NodePtr v = view.lock()) turn_month(*v, months);
    });
    return button;
}

ColumnDefinition column_of(GridLength width) {
    ColumnDefinition column;
    column.Width(width);
    return column;
}
}  // namespace

CalendarView::CalendarView() : Control(take_node, make_node(class_info())) {
    auto& s = calendar_state(*node_);
    s.selected = std::make_shared<DateStore>();
    s.selected->owner = node_;
    s.cursor = day_of(Windows::Foundation::clock::now());
    s.year = s.cursor.year;
    s.month = s.cursor.month;
    StackPanel column;
    column.Spacing(4);
    Grid header;
    header.ColumnDefinitions().Append(column_of(GridLengthHelper_FromValueAndType(1, GridUnitType::Star)));
    header.ColumnDefinitions().Append(column_of(GridLengthHelper_Auto()));
    header.ColumnDefinitions().Append(column_of(GridLengthHelper_Auto()));
    TextBlock title;
    title.FontWeight(Windows::UI::Text::FontWeight{600});
    title.VerticalAlignment(VerticalAlignment::Center);
    title.Margin({8, 0, 0, 0});
    header.Children().Append(title);
    std::weak_ptr<impl::Node> weak = node_;
    Button previous = month_button(0xE70E, -1, weak), next = month_button(0xE70D, 1, weak);
    Grid::SetColumn(previous, 1);
    Grid::SetColumn(next, 2);
    header.Children().Append(previous);
    header.Children().Append(next);
    Grid weekdays, days;
    for (int c = 0; c < 7; ++c) {
        weekdays.ColumnDefinitions().Append(column_of(GridLengthHelper_FromPixels(40)));
        days.ColumnDefinitions().Append(column_of(GridLengthHelper_FromPixels(40)));
        TextBlock name;
        name.HorizontalAlignment(HorizontalAlignment::Center);
        name.FontSize(12);
        Grid::SetColumn(name, c);
        weekdays.Children().Append(name);
    }
    // Six weeks' rows whatever the month: the calendar keeps its size as it turns.
    for (int r = 0; r < 6; ++r) {
        RowDefinition height;
        height.Height(GridLengthHelper_FromPixels(36));
        days.RowDefinitions().Append(height);
    }
    column.Children().Append(header);
    column.Children().Append(weekdays);
    column.Children().Append(days);
    s.header = title.node();
    s.weekdays = weekdays.node();
    s.days = days.node();
    insert_child(*node_, 0, column.node());
    add_handler(*node_, "KeyDown", [weak](const IInspectable&, const IInspectable& args) {
        if (NodePtr v = weak.lock()) calendar_key_down(*v, args);
    });
    add_handler(*node_, "PointerWheelChanged", [weak](const IInspectable&, const IInspectable& args) {
        if (NodePtr v = weak.lock()) calendar_wheel(*v, args);
    });
    // The words follow the language, set here or on any element above.
    node_->callbacks.push_back({&P_FrameworkElement_Language, 0,
                                [](const DependencyObject& o, const DependencyProperty&) { rebuild_calendar(self(o)); }});
    rebuild_calendar(*node_);
}

DateTime CalendarView::MinDate() const { return calendar_state(self(*this)).min; }
void CalendarView::MinDate(const DateTime& date) const {
    calendar_state(self(*this)).min = date;
    rebuild_calendar(self(*this));
}
DateTime CalendarView::MaxDate() const { return calendar_state(self(*this)).max; }
void CalendarView::MaxDate(const DateTime& date) const {
    calendar_state(self(*this)).max = date;
    rebuild_calendar(self(*this));
}
IVector<DateTime> CalendarView::SelectedDates() const { return IVector<DateTime>(calendar_state(self(*this)).selected); }
void CalendarView::SetDisplayDate(const DateTime& date) const {
    Node& n = self(*this);
    take_member_fault(n, "SetDisplayDate");
    move_cursor(n, day_of(date), std::nullopt);
}
YAT_XAML_EVENT_IMPL_SENT_AS(CalendarView, SelectedDatesChangedHandler, CalendarView,
                            CalendarViewSelectedDatesChangedEventArgs, SelectedDatesChanged)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
