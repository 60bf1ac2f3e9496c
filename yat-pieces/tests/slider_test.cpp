// The slider: created with the value and range, follows the bound value (a NaN
// again on every run), and writes the user's snapped, clamped value.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "inputs_fixture.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/pieces/leaves/slider.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::pieces {
namespace {

using testing::InputsTest;
using testing::recorded_binding;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<double> values(const std::vector<core::SliderPatch>& patches) {
    std::vector<double> out;
    for (const auto& patch : patches)
        if (const auto* value = std::get_if<core::slider_patch::Value>(&patch)) out.push_back(value->value);
    return out;
}
std::vector<bool> enableds(const std::vector<core::SliderPatch>& patches) {
    std::vector<bool> out;
    for (const auto& patch : patches)
        if (const auto* enabled = std::get_if<core::slider_patch::Enabled>(&patch)) out.push_back(enabled->enabled);
    return out;
}

TEST_F(InputsTest, ASliderIsCreatedWithItsRangeAndFollowsTheValue) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(0.25);
        Slider slider(cell, 0.0, 2.0);
        slider.step = 0.5;
        const NodeId node = build(std::make_unique<Slider>(std::move(slider)));
        EXPECT_EQ(tree->kind(node), "yat.slider");
        const auto props = created<core::SliderProps>(node);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->value, 0.25);
        EXPECT_EQ(props->min, 0.0);
        EXPECT_EQ(props->max, 2.0);
        EXPECT_EQ(props->step, 0.5);
        EXPECT_TRUE(props->enabled);
        loop.run_pending();
        EXPECT_TRUE(sent<core::SliderPatch>(node).empty()) << "the props already carry the value";
        binding->signal.set(0.25);
        loop.run_pending();
        binding->signal.set(1.5);
        loop.run_pending();
        EXPECT_EQ(values(sent<core::SliderPatch>(node)), std::vector<double>{1.5});

        binding->signal.set(nan);
        loop.run_pending();
        binding->signal.set(nan);
        loop.run_pending();
        const auto sent_values = values(sent<core::SliderPatch>(node));
        ASSERT_EQ(sent_values.size(), 3u) << "a NaN equals nothing, not even the NaN sent before";
        EXPECT_TRUE(std::isnan(sent_values[1]) && std::isnan(sent_values[2]));
        EXPECT_EQ(relayouts_of(node), (std::vector<bool>{false, false, false}));
    });
}

TEST_F(InputsTest, WhatTheUserChoosesIsSnappedClampedAndWritten) {
    struct Case {
        const char* name;
        double min, max;
        std::optional<double> step;
        core::NativeEvent event;
        std::optional<double> written;
    };
    const Case cases[] = {
        {"snapped up", 0, 10, 0.5, core::ev::ValueChanged{3.26}, 3.5},
        {"a half goes away from zero", 0, 10, 0.5, core::ev::ValueCommitted{3.25}, 3.5},
        {"below the range", 0, 10, 0.5, core::ev::ValueChanged{-2}, 0.0},
        {"above the range", 0, 10, 0.5, core::ev::ValueChanged{10.4}, 10.0},
        {"steps counted from the minimum", 1, 5, 2.0, core::ev::ValueChanged{4.1}, 5.0},
        {"steps counted from the minimum, down", 1, 5, 2.0, core::ev::ValueCommitted{2.9}, 3.0},
        {"no step: unchanged", 0, 10, std::nullopt, core::ev::ValueChanged{3.26}, 3.26},
        {"a negative step: unchanged", 0, 10, -1.0, core::ev::ValueChanged{3.26}, 3.26},
        {"a NaN step: unchanged", 0, 10, nan, core::ev::ValueChanged{3.26}, 3.26},
        {"the current value again is written", 0, 10, 1.0, core::ev::ValueChanged{5}, 5.0},
        {"a NaN report writes nothing", 0, 10, 1.0, core::ev::ValueChanged{nan}, std::nullopt},
        {"a NaN bound fails before the report is read", nan, 10, std::nullopt, core::ev::ValueChanged{-3},
         std::nullopt},
        {"an inverted range fails before the report is read", 10, 0, 1.0, core::ev::ValueChanged{4}, std::nullopt},
        {"a tap is not a value", 0, 10, 1.0, core::ev::Tap{}, std::nullopt},
    };
    for (const Case& c : cases) {
        run([&](auto& loop) {
            start_inputs();
            auto [cell, binding] = recorded_binding(5.0);
            Slider slider(cell, c.min, c.max);
            slider.step = c.step;
            const NodeId node = build(std::make_unique<Slider>(std::move(slider)));
            fake->emit(node, c.event);
            loop.run_pending();
            if (c.written)
                EXPECT_EQ(binding->sets, std::vector<double>{*c.written}) << c.name;
            else
                EXPECT_TRUE(binding->sets.empty()) << c.name;
        });
    }
}

TEST_F(InputsTest, ADragIsNotSentBackButASnappedCodeOrRefusedValueIs) {
    run([&](auto& loop) {
        start_inputs();
        auto [cell, binding] = recorded_binding(0.0);
        Slider slider(cell, 0, 10);
        slider.step = 0.5;
        const NodeId node = build(std::make_unique<Slider>(std::move(slider)));
        fake->emit(node, core::ev::ValueChanged{4.0});
        loop.run_pending();
        EXPECT_EQ(binding->sets, std::vector<double>{4.0});
        EXPECT_TRUE(sent<core::SliderPatch>(node).empty()) << "the slider shows the value already";
        fake->emit(node, core::ev::ValueCommitted{3.26});
        loop.run_pending();
        binding->signal.set(6.0);
        loop.run_pending();
        EXPECT_EQ(values(sent<core::SliderPatch>(node)), (std::vector<double>{3.5, 6.0}))
            << "the snapped value differs from the dragged one; code writes are sent";

        binding->refuses = true;
        fake->emit(node, core::ev::ValueChanged{2.0});
        loop.run_pending();
        EXPECT_EQ(binding->sets, (std::vector<double>{4.0, 3.5, 2.0}));
        EXPECT_EQ(values(sent<core::SliderPatch>(node)), (std::vector<double>{3.5, 6.0, 6.0}))
            << "set back to the bound value";
    });
}

// Whatever the binding does with a drag, the slider ends up showing the bound
// value, and a value sent to set it back is no echo that hides a later write.
TEST_F(InputsTest, AfterADragTheSliderShowsTheBoundValue) {
    struct Case {
        const char* name;
        std::optional<double> step;
        bool refuses;
        std::function<double(double)> keeps_as;
        core::NativeEvent drag;
        double shown;
        std::vector<double> sent;
    };
    const auto at_least = [](double floor) { return [floor](double v) { return std::fmax(v, floor); }; };
    const Case cases[] = {
        {"refused", std::nullopt, true, {}, core::ev::ValueChanged{3.3}, 3.5, {3.5}},
        {"kept as the bound value", std::nullopt, false, at_least(3.5), core::ev::ValueChanged{3.3}, 3.5, {3.5}},
        {"kept as the bound value, committed", std::nullopt, false, at_least(3.5), core::ev::ValueCommitted{3.3}, 3.5,
         {3.5}},
        {"snapped to the bound value", 0.5, false, {}, core::ev::ValueChanged{3.3}, 3.5, {3.5}},
        {"kept as another value", std::nullopt, false, at_least(3.4), core::ev::ValueChanged{3.3}, 3.4, {3.4}},
        {"kept as dragged", std::nullopt, false, {}, core::ev::ValueChanged{3.3}, 3.3, {}},
    };
    for (const Case& c : cases) {
        run([&](auto& loop) {
            start_inputs();
            auto [cell, binding] = recorded_binding(3.5);
            binding->refuses = c.refuses;
            binding->keeps_as = c.keeps_as;
            Slider slider(cell, 0, 10);
            slider.step = c.step;
            const NodeId node = build(std::make_unique<Slider>(std::move(slider)));
            loop.run_pending();
            forget_sent();
            fake->emit(node, c.drag);
            loop.run_pending();
            EXPECT_EQ(fake->view_at(view_of(node)).slider_value, c.shown) << c.name;
            EXPECT_EQ(values(sent<core::SliderPatch>(node)), c.sent) << c.name;
            binding->refuses = false;
            binding->keeps_as = nullptr;
            binding->signal.set(3.3);
            loop.run_pending();
            EXPECT_EQ(fake->view_at(view_of(node)).slider_value, 3.3) << c.name << ": then code writes 3.3";
        });
    }
}

TEST_F(InputsTest, ASliderSendsAComputedEnabledStateAndFallsSilentWithItsScope) {
    run([&](auto& loop) {
        start_inputs();
        auto open = reactive::create_signal(false);
        auto [cell, binding] = recorded_binding(0.0);
        const ScopeKey scope = reactive::create_child_scope();
        Slider slider(cell, 0, 1);
        slider.enabled = computed([open] { return open.get(); });
        const NodeId node =
            reactive::with_owner(scope, [&] { return build(std::make_unique<Slider>(std::move(slider))); });
        EXPECT_FALSE(created<core::SliderProps>(node)->enabled);
        loop.run_pending();
        open.set(true);
        loop.run_pending();
        EXPECT_EQ(enableds(sent<core::SliderPatch>(node)), (std::vector<bool>{false, true}));

        reactive::dispose_scope(scope);
        fake->emit(node, core::ev::ValueChanged{0.5});
        binding->signal.set(0.75);
        open.set(false);
        loop.run_pending();
        EXPECT_TRUE(binding->sets.empty());
        EXPECT_EQ(values(sent<core::SliderPatch>(node)), std::vector<double>{});
        EXPECT_EQ(enableds(sent<core::SliderPatch>(node)), (std::vector<bool>{false, true}));
    });
}

}  // namespace
}  // namespace yat::pieces
