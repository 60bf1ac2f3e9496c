#include "yat/core/piece/event_bindings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "yat/base/panic.hpp"
#include "yat/base/utf8.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/task/task.hpp"
#include "yat/core/task/ui_sleep.hpp"
#include "yat/core/tree_access/with_tree.hpp"

namespace yat::core {

// ---- Text entry -------------------------------------------------------------------

HandlerBody text_field_handler(TextFieldTargets targets) {
    if (!targets.pending) targets.pending = make_text_slot();
    if (!targets.last_reported) targets.last_reported = make_text_slot();
    return [targets = std::move(targets)](NodeId field, NativeEvent event) {
        // A refused text is not sent again by a submit or a blur.
        auto write = [&](std::string text) {
            if (targets.write(std::move(text))) return;
            take_text(targets.pending);
            if (targets.reapply) targets.reapply();
        };
        auto write_pending = [&] {
            if (auto text = take_text(targets.pending)) write(std::move(*text));
        };
        if (auto* changed = std::get_if<ev::TextChanged>(&event)) {
            std::string text = std::move(changed->text);
            if (targets.max_length) {
                const std::string_view kept = utf8_prefix(text, *targets.max_length);
                if (kept.size() < text.size()) {
                    text.resize(kept.size());
                    if (targets.push_text) targets.push_text(field, text);
                }
            }
            *targets.last_reported->write() = text;
            *targets.pending->write() = text;
            write(std::move(text));
        } else if (std::holds_alternative<ev::Submitted>(event)) {
            write_pending();
            if (targets.on_submit) targets.on_submit();
        } else if (auto* focus = std::get_if<ev::FocusChanged>(&event); focus && !focus->focused) {
            write_pending();
        }
    };
}

namespace {

// `after`, a change of `before`, made to fit `max_bytes`: the text the change
// inserted is cut at a character boundary and the text it kept of `before` on
// either side stays; when those alone do not fit, the longest start of `after`
// that does. Never splits a character of valid UTF-8.
std::string fit_change_to_bytes(std::string_view before, std::string_view after, std::size_t max_bytes) {
    if (after.size() <= max_bytes) return std::string(after);
    auto boundary_at_or_before = [&](std::size_t at) {
        while (at > 0 && !is_char_boundary(after, at)) --at;
        return at;
    };
    // The change's kept sides: `head` bytes before what it inserted, `tail` after,
    // the tail of whole characters.
    const auto head = static_cast<std::size_t>(std::ranges::mismatch(before, after).in2 - after.begin());
    const std::size_t most_tail = std::min(before.size(), after.size()) - head;
    std::size_t tail = 0;
    while (tail < most_tail && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    while (tail > 0 && !is_char_boundary(after, after.size() - tail)) --tail;
    if (head + tail > max_bytes) return std::string(after.substr(0, boundary_at_or_before(max_bytes)));
    std::string fitted(after.substr(0, boundary_at_or_before(max_bytes - tail)));
    fitted += after.substr(after.size() - tail);
    return fitted;
}

}  // namespace

HandlerBody text_area_handler(TextAreaTargets targets) {
    // The cut text pushed back, until the area reports showing it.
    auto pushed = make_text_slot();
    return [targets = std::move(targets), pushed](NodeId area, NativeEvent event) {
        if (auto* changed = std::get_if<ev::TextChanged>(&event)) {
            const bool cut = targets.max_bytes && changed->text.size() > *targets.max_bytes;
            if (cut) {
                changed->text =
                    fit_change_to_bytes(targets.held ? targets.held() : std::string(), changed->text, *targets.max_bytes);
                if (targets.push_text) targets.push_text(area, changed->text);
            }
            // The area showing the cut text is no change of the person's: the
            // cut was handed on already, and handing it on again would read as
            // an edit that went through after the cut was told.
            const bool echo = take_text(pushed) == changed->text;
            if (cut) *pushed->write() = changed->text;
            with_tree([&](TreeHost& tree) { tree.set_value_and_text(area, 0.0, changed->text); });
            if (targets.text) {
                auto reported = targets.text->write();
                reported->text.assign(changed->text);
                reported->unread = true;
            }
            if (echo) return;
            if (targets.on_change && !targets.on_change(std::move(changed->text)) && targets.reapply) targets.reapply();
            // After the change is taken: a refusal told by it does not hide the cut.
            if (cut && targets.on_cut) targets.on_cut();
        } else if (std::holds_alternative<ev::Submitted>(event)) {
            if (targets.on_submit) targets.on_submit();
        }
    };
}

// ---- Choices -----------------------------------------------------------------------

HandlerBody toggle_handler(std::function<bool()> current, KeptSink<bool> write, Action reapply,
                           ValueSlot<bool> shown) {
    return [current = std::move(current), write = std::move(write), reapply = std::move(reapply),
            shown = std::move(shown)](NodeId, NativeEvent event) {
        const auto* toggled = std::get_if<ev::Toggled>(&event);
        if (!toggled || toggled->on == current()) return;
        if (!write_shown(write, toggled->on, shown, toggled->on) && reapply) reapply();
    };
}

HandlerBody toggle_handler(reactive::BindingCell<bool> state, Action reapply, ValueSlot<bool> shown) {
    return toggle_handler([state] { return reactive::binding_value_untracked(state); }, sink_to(state),
                          std::move(reapply), std::move(shown));
}

HandlerBody toggle_text_handler(reactive::BindingCell<std::string> state, std::function<std::string()> on_text,
                                Action reapply) {
    return toggle_handler([state] { return !reactive::binding_value_untracked(state).empty(); },
                          [state, on_text = std::move(on_text)](bool on) {
                              return reactive::binding_write(state, on ? on_text() : std::string());
                          },
                          std::move(reapply));
}

std::optional<spec::Date> date_from_serial(double serial) noexcept {
    if (std::isnan(serial)) serial = 0.0;
    // Every day a `Date` can name lies well inside this range; anything beyond it
    // (and the clamp to 64 bits with it) names no `Date`, so it never reaches the
    // civil-date arithmetic, which would overflow there.
    constexpr double limit = 1e12;
    if (!(std::fabs(serial) < limit)) return std::nullopt;
    const std::int64_t days = static_cast<std::int64_t>(std::trunc(serial));
    const spec::CivilDay civil = spec::civil_from_days(days);
    if (civil.year < std::numeric_limits<std::int32_t>::min() || civil.year > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return spec::Date::make(static_cast<std::int32_t>(civil.year), civil.month, civil.day);
}

HandlerBody date_picker_handler(DatePickerTargets targets) {
    return [targets = std::move(targets)](NodeId, NativeEvent event) {
        std::optional<spec::Date> date;
        if (auto* custom = std::get_if<ev::Custom>(&event)) {
            date = custom->data.empty() ? date_from_serial(custom->value) : spec::parse_date(custom->data);
        } else if (auto* changed = std::get_if<ev::TextChanged>(&event)) {
            date = spec::parse_date(changed->text);
        } else {
            return;
        }
        if (!date) return;
        if (targets.minimum && *date < *targets.minimum) date = targets.minimum;
        if (targets.maximum && *date > *targets.maximum) date = targets.maximum;
        if (targets.on_change && !targets.on_change(*date) && targets.reapply) targets.reapply();
    };
}

std::optional<double> slider_value(double reported, const SliderRange& range) noexcept {
    if (!std::isfinite(reported)) return std::nullopt;
    double value = reported;
    if (std::isfinite(range.step) && range.step > 0.0) {
        const double snapped = range.minimum + std::round((reported - range.minimum) / range.step) * range.step;
        // A step too small for the range's magnitude gives an infinite quotient:
        // keep the report rather than write a NaN.
        if (std::isfinite(snapped)) value = snapped;
    }
    // fmax and fmin pass the number over a NaN bound, so a bound never leaks a NaN.
    return std::fmin(std::fmax(value, range.minimum), range.maximum);
}

HandlerBody slider_handler(SliderRange range, KeptSink<double> write, Action reapply, ValueSlot<double> shown) {
    return [range, write = std::move(write), reapply = std::move(reapply), shown = std::move(shown)](NodeId,
                                                                                                  NativeEvent event) {
        const auto* moved = std::get_if<ev::ValueChanged>(&event);
        const auto* committed = std::get_if<ev::ValueCommitted>(&event);
        if (!moved && !committed) return;
        // A range that holds no value is the program's fault, not the user's: it
        // fails before the report is looked at, and the dispatcher contains it.
        if (std::isnan(range.minimum) || std::isnan(range.maximum) || range.maximum < range.minimum)
            panic(fmt::format("min > max, or either was NaN. min = {}, max = {}", range.minimum, range.maximum));
        const double reported = moved ? moved->value : committed->value;
        if (auto value = slider_value(reported, range))
            if (!write_shown(write, *value, shown, reported) && reapply) reapply();
    };
}

// ---- Scrolling, drawing, taps --------------------------------------------------------

namespace {

// The scroll's own phase task: restarted by every offset report. It holds the
// handler's phase callback weakly, so a handler that is gone hears nothing.
struct ScrollRest {
    std::function<void(std::uint8_t)> on_phase;
    std::uint64_t task = 0;
};

Task<> report_rest_after_delay(std::weak_ptr<ScrollRest> rest) {
    co_await ui_sleep(scroll_rest_delay_ms);
    if (auto alive = rest.lock()) alive->on_phase(0);
}

}  // namespace

HandlerBody scroll_handler(ScrollTargets targets) {
    auto rest = std::make_shared<ScrollRest>(ScrollRest{targets.on_phase, 0});
    return [targets = std::move(targets), rest](NodeId, NativeEvent event) {
        if (auto* scrolled = std::get_if<ev::ScrollOffset>(&event)) {
            if (targets.offset) reactive::binding_write_if_changed(*targets.offset, Point{scrolled->x, scrolled->y});
            if (targets.makes_phases && targets.on_phase) {
                targets.on_phase(1);
                cancel_main_task(std::exchange(rest->task, 0));
                rest->task = spawn_local(report_rest_after_delay(rest));
            }
        } else if (auto* phase = std::get_if<ev::ScrollPhase>(&event)) {
            if (!targets.makes_phases && targets.on_phase) targets.on_phase(phase->phase);
        } else if (auto* number = std::get_if<ev::ScrollZoom>(&event)) {
            if (targets.number) *targets.number = number->zoom;
            if (targets.bound_number) reactive::binding_write_if_changed(*targets.bound_number, number->zoom);
        }
    };
}

HandlerBody canvas_resize_handler(reactive::Trigger redraw) {
    return [redraw](NodeId, NativeEvent event) {
        if (std::holds_alternative<ev::Resized>(event)) redraw.notify();
    };
}

HandlerBody tap_handler(Action action) {
    return [action = std::move(action)](NodeId, NativeEvent event) {
        if (std::holds_alternative<ev::Tap>(event)) action();
    };
}

}  // namespace yat::core

namespace yat::core {

// ---- Navigation ------------------------------------------------------------------------

HandlerBody split_view_handler(SplitViewTargets targets) {
    return [t = std::move(targets)](NodeId, NativeEvent event) {
        if (auto* route = std::get_if<ev::RouteRequested>(&event)) {
            if (t.navigate) t.navigate(std::move(route->route));
        } else if (auto* back = std::get_if<ev::Back>(&event)) {
            const bool flag = back->value != 0;
            const std::size_t handlers = t.back_handler_count ? t.back_handler_count() : 0;
            if (!flag && handlers < 2 && t.back_at_root)
                t.back_at_root();
            else if (t.back && handlers > 0)
                t.back(flag);
        } else if (auto* pane = std::get_if<ev::PaneVisible>(&event)) {
            if (t.pane_visible) t.pane_visible(pane->visible);
        } else if (auto* changed = std::get_if<ev::SearchChanged>(&event)) {
            if (t.on_search_changed) t.on_search_changed(std::move(changed->text));
        } else if (auto* submitted = std::get_if<ev::SearchSubmitted>(&event)) {
            if (t.on_search_submitted) t.on_search_submitted(std::move(submitted->text));
        } else if (auto* picked = std::get_if<ev::SearchValue>(&event)) {
            if (t.on_suggestion_chosen) t.on_suggestion_chosen(picked->value);
        } else if (auto* scope = std::get_if<ev::Selected>(&event)) {
            if (t.on_scope_selected && scope->index >= 0) t.on_scope_selected(static_cast<std::uint64_t>(scope->index));
        }
    };
}

HandlerBody nav_stack_handler(NavStackTargets targets) {
    return [t = std::move(targets)](NodeId, NativeEvent event) {
        if (auto* route = std::get_if<ev::RouteRequested>(&event)) {
            if (t.navigate) t.navigate(std::move(route->route));
        } else if (auto* back = std::get_if<ev::Back>(&event)) {
            if (t.back && t.back_handler_count && t.back_handler_count() > 0) t.back(back->value != 0);
        }
    };
}

HandlerBody nav_menu_handler(NavMenuTargets targets) {
    return [t = std::move(targets)](NodeId menu, NativeEvent event) {
        auto rows = [&] { return t.row_count ? t.row_count() : std::size_t{0}; };
        if (auto* selected = std::get_if<ev::Selected>(&event)) {
            const auto row = static_cast<std::uint64_t>(selected->index);
            if (t.select_row && row < rows()) t.select_row(row);
        } else if (auto* moved = std::get_if<ev::RowsMoved>(&event)) {
            const std::size_t count = rows();
            if (t.reorder && moved->from < count && moved->to < count) t.reorder(moved->from, moved->to);
        } else if (auto* drop = std::get_if<ev::Regroup>(&event)) {
            if (t.drop) t.drop(*drop);
        } else if (std::holds_alternative<ev::NavAction>(event)) {
            if (t.is_open && !t.is_open() && t.on_open) t.on_open();
            if (t.push_open_flag) t.push_open_flag(menu);
        }
    };
}

HandlerBody raw_event_handler(std::function<void(const NativeEvent&)> callback) {
    return [callback = std::move(callback)](NodeId, NativeEvent event) { callback(event); };
}

}  // namespace yat::core
