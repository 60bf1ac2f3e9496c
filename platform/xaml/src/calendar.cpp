// The runtime's clock, local calendar days, and CalendarView: a month of day
// buttons over its selected dates.
#include <algorithm>

#include "calendar.hpp"
#include "properties.hpp"
#include "value_controls.hpp"

namespace xaml {

namespace muxc = Microsoft::UI::Xaml::Controls;
namespace media = Microsoft::UI::Xaml::Media;
using Windows::Foundation::DateTime;
using Windows::Foundation::Collections::IVector;

namespace Windows::Foundation {
namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpoch = 11'644'473'600;
}  // namespace
// The epoch of this clock is 1601, so the constant is taken off to reach Unix time. Flooring
// rounds toward the past on both sides of 1601: half a second before it becomes second -1, where a
// plain cast would give 0.
std::time_t clock::to_time_t(const time_point& time) noexcept {
    auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
    return static_cast<std::time_t>(seconds - kUnixEpoch);
}
clock::time_point clock::from_time_t(std::time_t time) noexcept {
    return time_point(std::chrono::seconds(static_cast<std::int64_t>(time) + kUnixEpoch));
}
clock::time_point clock::now() noexcept {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // The system clock counts from 1970, so the same constant is added here that to_time_t takes
    // off. The cast drops whatever is finer than this clock's own tick.
    return time_point(std::chrono::duration_cast<duration>(since) + std::chrono::seconds(kUnixEpoch));
}
}  // namespace Windows::Foundation

namespace impl {

// The day depends on the process's time zone, so one moment can give different days on different
// machines. A tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 1 becomes 2024
// and 2.
Day day_of(const DateTime& time) {
    std::time_t t = Windows::Foundation::clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Noon stands far from both ends of the day, so an hour's daylight saving shift cannot push the
// moment into a neighbouring day, and day_of gives the same day back.
DateTime noon_of(Day day) {
    std::tm local{};
    local.tm_year = day.year - 1900;
    local.tm_mon = day.month - 1;
    local.tm_mday = day.day;
    local.tm_hour = 12;
    // A negative value makes mktime work out whether daylight saving applies on that date; 0 would
    // claim standard time and put summer dates an hour off.
    local.tm_isdst = -1;
    return Windows::Foundation::clock::from_time_t(std::mktime(&local));
}

namespace {
struct DateStore;
// The constructor must fill selected, header and days before rebuild_calendar or mark_selected
// runs, since both dereference them without a check. The limits are compared as whole days, so the
// days of min and max can themselves be picked.
struct CalendarState {
    std::shared_ptr<DateStore> selected;
    DateTime min = noon_of({1920, 1, 1});
    DateTime max = noon_of({2120, 12, 31});
    int year = 2000, month = 1;  // the month shown
    NodePtr header;
    NodePtr days;  // a Grid of 7 columns
};
CalendarState& calendar_state(Node& view) { return state_of<CalendarState>(view); }
void rebuild_calendar(Node& view);
void mark_selected(Node& view);
void dates_changed(Node& view, std::vector<DateTime> added, std::vector<DateTime> removed);

// Each change alters items first and reports through dates_changed afterwards, so the buttons and
// the event reflect the new list. The owner is weak because the view's state holds this store, and
// a strong pointer back would keep both alive for ever.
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
            // The caller's index belonged to the old list, so it restarts at 0. With A selected in
            // Single mode, a click on B calls insert(1, B): removed becomes [A], items becomes
            // [B], and one event reports both. The clear is needed because a moved-from vector has
            // no promised content.
            removed = std::move(items);
            items.clear();
            i = 0;
        }
        items.insert(items.begin() + i, v);
        if (view) dates_changed(*view, {v}, std::move(removed));
    }
    void set(std::uint32_t i, const DateTime& v) override {
        // The old date is copied before its slot is overwritten, so that the event can name it as
        // removed. The number of dates stays the same, so the mode need not be looked at here.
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

// The buttons are marked before the event is raised, so a handler finds them matching the
// selection. The two lists in the arguments are vectors of their own, apart from the store, and
// either can be empty.
void dates_changed(Node& view, std::vector<DateTime> added, std::vector<DateTime> removed) {
    mark_selected(view);
    NodePtr args = make_node(muxc::CalendarViewSelectedDatesChangedEventArgs::class_info());
    state_of<DatesArgs>(*args) = {single_threaded_vector(std::move(added)), single_threaded_vector(std::move(removed))};
    raise(view, "SelectedDatesChanged", handle_of(args));
}

void day_clicked(Node& view, Day day) {
    auto mode = get_as<muxc::CalendarViewSelectionMode>(view, P_CalendarView_SelectionMode);
    if (mode == muxc::CalendarViewSelectionMode::None) return;
    auto& store = *calendar_state(view).selected;
    // Days are compared, not moments, so a date the application added at eight in the morning is
    // found by a click on that day. A day selected by click is stored as its noon.
    auto found = std::ranges::find_if(store.items, [&](const DateTime& d) { return day_of(d) == day; });
    // A click on a selected day deselects it; on another selects it.
    if (found != store.items.end())
        store.remove(static_cast<std::uint32_t>(found - store.items.begin()));
    else
        store.insert(store.size(), noon_of(day));
}

// The month runs from 1 to 12 and is not checked; anything else would index outside the table.
// February has 29 days in 2000, which divides by 400, but 28 in 1900, which divides by 100 only.
int days_in(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// Needed when the month shown or the allowed range changes, since it makes new buttons; a change
// of selection needs mark_selected alone. Dates selected in other months stay in the store and are
// marked once their month is shown.
void rebuild_calendar(Node& view) {
    auto& s = calendar_state(view);
    static constexpr const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    set_local(*s.header, P_TextBlock_Text,
              to_hstring(std::string(months[s.month - 1]) + " " + std::to_string(s.year)));
    muxc::Grid grid(take_node, s.days);
    grid.Children().Clear();
    std::tm first{};
    first.tm_year = s.year - 1900;
    first.tm_mon = s.month - 1;
    first.tm_mday = 1;
    first.tm_hour = 12;
    first.tm_isdst = -1;
    // Called for its side effect: mktime fills tm_wday, the weekday of the first with Sunday as 0,
    // which places the buttons below.
    std::mktime(&first);
    Day low = day_of(s.min), high = day_of(s.max);
    // The click handlers live on buttons inside the view's own tree, so holding the view strongly
    // would make a cycle that never frees it.
    std::weak_ptr<Node> weak = view.me;
    // Buttons are appended in day order with nothing between them, because mark_selected takes
    // child i for day i + 1.
    for (int d = 1; d <= days_in(s.year, s.month); ++d) {
        Day day{s.year, s.month, d};
        muxc::Button button;
        button.Content(box_value(d));
        button.Width(40);
        button.Height(36);
        button.Padding({});
        // If the first is a Wednesday, tm_wday is 3: day 1 gets cell 3, which is row 0, column 3,
        // and day 5 gets cell 7, which is row 1, column 0.
        int cell = first.tm_wday + d - 1;
        muxc::Grid::SetColumn(button, cell % 7);
        muxc::Grid::SetRow(button, cell / 7);
        button.IsEnabled(!(day < low) && !(high < day));
        button.Click([weak, day](auto&&...) {
            if (NodePtr v = weak.lock()) day_clicked(*v, day);
        });
        grid.Children().Append(button);
    }
    mark_selected(view);
}

// The selected days' buttons in the accent; the buttons stay, so a pointer on one stays on it.
void mark_selected(Node& view) {
    auto& s = calendar_state(view);
    for (std::size_t i = 0; i < s.days->children.size(); ++i) {
        Day day{s.year, s.month, static_cast<int>(i) + 1};
        bool chosen = std::ranges::any_of(s.selected->items, [&](const DateTime& t) { return day_of(t) == day; });
        Node& button = *s.days->children[i];
        if (chosen) {
            set_local(button, P_Control_Background, media::SolidColorBrush(Windows::UI::Color{0xFF, 0x00, 0x5F, 0xB8}));
            set_local(button, P_Control_Foreground, media::SolidColorBrush(Windows::UI::Colors::White()));
        } else {
            // Clearing the local value, rather than setting some plain colour, lets the button
            // fall back to its normal look.
            clear_local(button, P_Control_Background);
            clear_local(button, P_Control_Foreground);
        }
    }
}
}  // namespace

// Reads the mode from the property, so it has to run after the new value is in place. Going from
// Multiple to Single with three dates removes index 2 and then index 1, which raises two events
// and leaves the first date.
void calendar_mode_changed(Node& view) {
    // Fewer days may be selected now: Single and None keep the first at most.
    auto& store = *calendar_state(view).selected;
    auto mode = get_as<muxc::CalendarViewSelectionMode>(view, P_CalendarView_SelectionMode);
    std::size_t keep = mode == muxc::CalendarViewSelectionMode::Multiple ? store.items.size()
                       : mode == muxc::CalendarViewSelectionMode::Single ? 1
                                                                           : 0;
    while (store.items.size() > keep) store.remove(store.size() - 1);
}

// Uses the local day and writes no leading zeros: 5 February 2024 gives 2/5/2024.
std::u16string short_date(const DateTime& time) {
    Day d = day_of(time);
    return to_hstring(std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year)).str();
}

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

CalendarView::CalendarView() : Control(take_node, make_node(class_info())) {
    auto& s = calendar_state(*node_);
    s.selected = std::make_shared<DateStore>();
    s.selected->owner = node_;
    Day today = day_of(Windows::Foundation::clock::now());
    s.year = today.year;
    s.month = today.month;
    StackPanel column;
    column.Spacing(4);
    TextBlock header;
    Grid days;
    for (int c = 0; c < 7; ++c) {
        ColumnDefinition width;
        width.Width(GridLengthHelper_FromPixels(40));
        days.ColumnDefinitions().Append(width);
    }
    // Six rows cover the longest case: 31 days starting in the last column end in cell 6 + 31 - 1
    // = 36, which is row 5.
    for (int r = 0; r < 6; ++r) {
        RowDefinition height;
        height.Height(GridLengthHelper_Auto());
        days.RowDefinitions().Append(height);
    }
    column.Children().Append(header);
    column.Children().Append(days);
    // The state must hold both nodes before rebuild_calendar, which writes the month's title into
    // one and the buttons into the other.
    s.header = header.node();
    s.days = days.node();
    insert_child(*node_, 0, column.node());
    rebuild_calendar(*node_);
}

DateTime CalendarView::MinDate() const { return calendar_state(self(*this)).min; }
void CalendarView::MinDate(const DateTime& date) const {
    calendar_state(self(*this)).min = date;
    // Whether a button is enabled is decided while it is built, so a new limit needs a rebuild.
    // Dates already selected outside the limit stay selected.
    rebuild_calendar(self(*this));
}
DateTime CalendarView::MaxDate() const { return calendar_state(self(*this)).max; }
void CalendarView::MaxDate(const DateTime& date) const {
    calendar_state(self(*this)).max = date;
    rebuild_calendar(self(*this));
}
// The handle is built on the view's own store, so edits made through it reach DateStore and update
// the buttons and raise the event just as clicks do.
IVector<DateTime> CalendarView::SelectedDates() const { return IVector<DateTime>(calendar_state(self(*this)).selected); }
void CalendarView::SetDisplayDate(const DateTime& date) const {
    Node& n = self(*this);
    take_member_fault(n, "SetDisplayDate");
    Day d = day_of(date);
    auto& s = calendar_state(n);
    // When the month is already shown the buttons are kept, which avoids replacing one that is
    // under the pointer.
    if (s.year == d.year && s.month == d.month) return;
    s.year = d.year;
    s.month = d.month;
    rebuild_calendar(n);
}
YAT_XAML_EVENT_IMPL_SENT_AS(CalendarView, SelectedDatesChangedHandler, CalendarView,
                            CalendarViewSelectedDatesChangedEventArgs, SelectedDatesChanged)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
