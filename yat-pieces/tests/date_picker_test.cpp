// The date picker: built within its bounds (correcting the binding), follows
// the binding once per different date, and writes every reported date clamped.
#include <gtest/gtest.h>

#include <limits>

#include "inputs_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/pieces/datetime/date_picker.hpp"

namespace yat::pieces {
namespace {

using testing::InputsTest;
using testing::recorded_binding;

// The parts must form a real date, as the result of `make` is dereferenced unchecked. Impossible
// days are therefore tested as text in events and not through this helper.
spec::Date day(int y, unsigned m, unsigned d) { return *spec::Date::make(y, m, d); }

TEST_F(InputsTest, AStoredDateOutsideTheBoundsIsCorrectedAtTheBuild) {
    run([&](auto& loop) {
        start_inputs();
        struct Row {
            const char* name;
            spec::Date stored;
            std::optional<spec::Date> min, max;
            spec::Date built;
            bool corrected;
        };
        // The lower bound is applied first and the upper one second, so the upper wins when they
        // cross: 2024-05-05 is raised to 05-10 and then lowered to 05-01.
        const Row rows[] = {
            {"below min", day(2024, 1, 1), day(2024, 5, 10), std::nullopt, day(2024, 5, 10), true},
            {"above max", day(2025, 1, 1), std::nullopt, day(2024, 12, 31), day(2024, 12, 31), true},
            {"inside", day(2024, 6, 1), day(2024, 5, 10), day(2024, 12, 31), day(2024, 6, 1), false},
            {"min after max", day(2024, 5, 5), day(2024, 5, 10), day(2024, 5, 1), day(2024, 5, 1), true},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            auto [cell, binding] = recorded_binding(row.stored);
            DatePicker picker(cell);
            picker.min = row.min;
            picker.max = row.max;
            picker.style = 2;
            const NodeId node = build(std::make_unique<DatePicker>(std::move(picker)));
            EXPECT_EQ(tree->kind(node), "yat.piece.datepicker");
            const auto props = created<core::DateProps>(node);
            ASSERT_TRUE(props);
            EXPECT_EQ(props->value, row.built);
            // The bounds reach the control as they were given, even when min lies after max; only
            // the value is corrected.
            EXPECT_EQ(props->min, row.min);
            EXPECT_EQ(props->max, row.max);
            EXPECT_EQ(props->style, 2);
            // A correction is written to the binding exactly once, and a date inside the bounds
            // causes no write at all.
            EXPECT_EQ(binding->sets, row.corrected ? std::vector<spec::Date>{row.built} : std::vector<spec::Date>{});
            loop.run_pending();
            EXPECT_TRUE(sent<spec::Date>(node).empty()) << "the correction is what the props carry";
        }
    });
}

TEST_F(InputsTest, ReportedDatesAreClampedAndWrittenEveryTime) {
    run([&](auto& loop) {
        start_inputs();
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        struct Row {
            const char* name;
            core::NativeEvent event;
            std::optional<spec::Date> written;
        };
        // Numbers are days since 1970-01-01: 54 years of 365 days plus 13 leap days make 19723,
        // which is 2024-01-01. The event's name is not looked at, as "other" and "x" work too.
        // Huge numbers are dropped, not clamped to some last date. Text must have two-digit months
        // and days and name a day that exists, so 2023-02-29 writes nothing.
        const Row rows[] = {
            {"day 0", core::ev::Custom{"", "datepicker:value", 0.0}, day(1970, 1, 1)},
            {"day 19723", core::ev::Custom{"", "datepicker:value", 19723.0}, day(2024, 1, 1)},
            {"fraction toward zero", core::ev::Custom{"", "datepicker:value", 19723.9}, day(2024, 1, 1)},
            {"NaN as 0", core::ev::Custom{"", "other", nan}, day(1970, 1, 1)},
            {"+1e300 ignored", core::ev::Custom{"", "datepicker:value", 1e300}, std::nullopt},
            {"-1e300 ignored", core::ev::Custom{"", "datepicker:value", -1e300}, std::nullopt},
            {"text wins over the number", core::ev::Custom{"2024-02-29", "x", 0.0}, day(2024, 2, 29)},
            {"typed text", core::ev::TextChanged{"2023-07-04"}, day(2023, 7, 4)},
            {"not a date", core::ev::TextChanged{"2023-7-4"}, std::nullopt},
            {"no such day", core::ev::TextChanged{"2023-02-29"}, std::nullopt},
            {"other kinds", core::ev::Submitted{}, std::nullopt},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Each row has a binding of its own, so that `sets` holds the writes of one event
            // only.
            auto [cell, binding] = recorded_binding(day(2000, 1, 1));
            const NodeId node = build(std::make_unique<DatePicker>(cell));
            fake->emit(node, row.event);
            loop.run_pending();
            EXPECT_EQ(binding->sets, row.written ? std::vector<spec::Date>{*row.written} : std::vector<spec::Date>{});
        }

        // Bounds apply to reports; a report of the current date is written again.
        auto [cell, binding] = recorded_binding(day(2024, 5, 5));
        DatePicker picker(cell);
        picker.min = day(2024, 5, 10);
        picker.max = day(2024, 5, 1);
        const NodeId node = build(std::make_unique<DatePicker>(std::move(picker)));
        fake->emit(node, core::ev::TextChanged{"2024-05-20"});
        fake->emit(node, core::ev::TextChanged{"2020-01-01"});
        loop.run_pending();
        // The first write is the correction at the build, 05-05 to 05-01. Then 05-20 is lowered to
        // 05-01, and 2020-01-01 is raised to 05-10 and lowered to 05-01. All three are equal, and
        // none is left out as a repeat.
        EXPECT_EQ(binding->sets, (std::vector<spec::Date>{day(2024, 5, 1), day(2024, 5, 1), day(2024, 5, 1)}));
    });
}

TEST_F(InputsTest, TheControlFollowsTheBindingOncePerDifferentDateUnclamped) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(day(2024, 6, 1));
        DatePicker picker(cell);
        picker.max = day(2024, 12, 31);
        const NodeId node = build(std::make_unique<DatePicker>(std::move(picker)));
        binding->signal.set(day(2024, 6, 1));
        loop.run_pending();
        // The control already shows this date from its props, so setting it again sends nothing.
        EXPECT_TRUE(sent<spec::Date>(node).empty());
        // This date is past the upper bound of 2024-12-31 and is sent as it is. Clamping happens
        // at the build and on reports from the control, not when the binding changes.
        binding->signal.set(day(2030, 1, 1));
        loop.run_pending();
        binding->signal.set(day(2030, 1, 1));
        loop.run_pending();
        // Setting 2030-01-01 twice gives one patch, because the date is compared with the one last
        // sent.
        EXPECT_EQ(sent<spec::Date>(node), std::vector<spec::Date>{day(2030, 1, 1)});
        // One entry per patch: a new date is sent without asking for a layout.
        EXPECT_EQ(relayouts_of(node), std::vector<bool>{false});
    });
}

}  // namespace
}  // namespace yat::pieces
