/*
 * Pins the small text and number codings that dialogs, native piece kinds and animations are
 * passed on in. Dialog buttons and file filters become separated strings, and kind names become
 * one-byte codes with a baseline flag. Animations are checked both as a value at a given time and
 * as a list of (offset, value) samples.
 */
#include <algorithm>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "yat/spec/animation.hpp"
#include "yat/spec/dialog_texts.hpp"
#include "yat/spec/native_kind.hpp"
#include "yat/spec/present_spec.hpp"

namespace {

using namespace yat::spec;

TEST(DialogTexts, ButtonsAndFilters) {
    const DialogButtons three = std::vector<DialogButton>{{"Save", 0}, {"Delete", 2}, {"Cancel", 1}};
    // The literals are split after each separator because a hex escape takes in every hex digit
    // that follows: "\x1FDe" would be read as one number.
    EXPECT_EQ(dialog_button_titles(three), "Save\x1F" "Delete\x1F" "Cancel");
    EXPECT_EQ(dialog_button_roles(three), "0,2,1");
    const DialogButtons pair = ConfirmCancelTitles{"OK", "Cancel"};
    EXPECT_EQ(dialog_button_titles(pair), "OK\x1F" "Cancel");
    EXPECT_EQ(dialog_button_roles(pair), "0,1");
    EXPECT_EQ(dialog_button_titles(DialogButtons{}), "");
    EXPECT_EQ(dialog_button_roles(DialogButtons{}), "");
    EXPECT_EQ(dialog_button_roles(DialogButtons{std::vector<DialogButton>{}}), "");

    const std::vector<FileTypeFilter> filters = {{"Images", {"png", "jpg"}}, {"Anything", {}}};
    // A filter without extensions keeps its bar, so a reader can still split every entry into name
    // and list.
    EXPECT_EQ(file_type_filters(filters), "Images|png,jpg\x1F" "Anything|");
    EXPECT_EQ(file_type_filters({}), "");
}

// A picker request's filters are the ones the shim's text is made of: one type,
// whichever header a source reaches it through.
TEST(DialogTexts, FiltersOfAPickerRequest) {
    const PresentSpec::SaveFile save{"Export", "plan.json", {{"JSON", {"json"}}}};
    EXPECT_EQ(file_type_filters(save.filters), "JSON|json");
}

// Names match exactly, including case and trailing spaces. Any other name, even an empty one, gets
// code 255 and counts as having a text baseline.
TEST(NativeKind, CodesAndBaselines) {
    struct Case {
        const char* kind;
        std::uint8_t code;
        bool baseline;
    } cases[] = {
        {"yat.container", 0, false}, {"yat.label", 1, true},      {"yat.button", 2, true},
        {"yat.toggle", 3, false},    {"yat.text_field", 5, true}, {"yat.text_area", 6, true},
        {"yat.picker", 7, true},     {"yat.canvas", 12, false},   {"yat.tree", 18, true},
        {"yat.split_pane", 23, false}, {"yat.list_item", 24, true},
        {"Yat.Label", 255, true},    {"yat.label ", 255, true},   {"yat.piece.datepicker", 255, true},
        {"", 255, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(native_kind_code(c.kind), c.code) << c.kind;
        EXPECT_EQ(kind_has_text_baseline(c.kind), c.baseline) << c.kind;
    }
}

TEST(Animation, CurvesAndSamples) {
    const Animation ease_in_out{AnimationCurve::EaseInOut, 0, 0, 1000};
    EXPECT_EQ(ease_in_out.value(0.5, 1), 0.5);
    EXPECT_EQ((Animation{AnimationCurve::EaseOut}.value(0.5, 1)), 0.75);
    EXPECT_EQ((Animation{AnimationCurve::EaseIn}.value(0.5, 1)), 0.25);
    // Progress is clamped to 0 through 1, and a zero duration counts as finished.
    EXPECT_EQ((Animation{AnimationCurve::Linear}.value(3, 0)), 1.0);
    EXPECT_EQ((Animation{AnimationCurve::Linear}.value(-1, 2)), 0.0);

    const auto quarter = sample_animation({AnimationCurve::Linear, 0, 0, 250});
    // 250 ms gives 15 steps and so 16 samples, both ends included; sample 3 lies at 3/15 = 0.2.
    ASSERT_EQ(quarter.size(), 16u);
    EXPECT_EQ(quarter[3], (std::pair{0.2, 0.2}));
    EXPECT_EQ(quarter.back(), (std::pair{1.0, 1.0}));
    // Durations that are zero, negative, not a number or infinite all collapse to two samples, so
    // the sample count stays bounded.
    for (double duration : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
        const auto instant = sample_animation({AnimationCurve::EaseIn, 0, 0, duration});
        ASSERT_EQ(instant.size(), 2u) << duration;
        EXPECT_EQ(instant.back(), (std::pair{1.0, 1.0}));
    }
    // An instant animation already has its final value at offset 0, so nothing of the start value
    // is shown.
    EXPECT_EQ(sample_animation({AnimationCurve::EaseIn, 0, 0, 0}).front(), (std::pair{0.0, 1.0}));
}

TEST(Animation, Springs) {
    const Animation bouncy{AnimationCurve::Spring, 0.3, 0.5, 1000};
    const auto samples = sample_animation(bouncy);
    EXPECT_TRUE(std::ranges::any_of(samples, [](auto s) { return s.second > 1.0; }));
    EXPECT_EQ(samples.back(), (std::pair{1.0, 1.0}));
    EXPECT_EQ(bouncy.value(0, 1), 0.0);
    // A response of 0 would divide by zero in omega = 2 pi / response, so such a spring is at its
    // target at once.
    EXPECT_EQ((Animation{AnimationCurve::Spring, 0, 1}.value(0.1, 1)), 1.0);

    // Near-critical damping uses the critical formula; overdamping stays below 1.
    const double e = 0.05, omega = 2 * M_PI / 0.3;
    // Omega is about 20.9, so omega * e is about 1.05 and the expected value about 0.28. A damping
    // of 1.0005 has to give this to within a few rounding steps.
    EXPECT_DOUBLE_EQ((Animation{AnimationCurve::Spring, 0.3, 1.0005}.value(e, 1)),
                     1 - (1 + omega * e) * std::exp(-omega * e));
    const Animation stiff{AnimationCurve::Spring, 0.3, 3};
    for (double t : {0.01, 0.1, 0.5, 2.0}) EXPECT_LT(stiff.value(t, 1), 1.0) << t;
    EXPECT_GT(stiff.value(2.0, 1), 0.99);
    // Negative damping would make the swing grow, so it is treated as 0.
    EXPECT_EQ((Animation{AnimationCurve::Spring, 0.3, -2}.value(0.1, 1)),
              (Animation{AnimationCurve::Spring, 0.3, 0}.value(0.1, 1)));
}

TEST(Animation, SecondsSinceStartIsMonotonic) {
    const double a = seconds_since_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double b = seconds_since_start();
    // The sleep makes a strict comparison possible; two immediate readings might be equal.
    EXPECT_GE(a, 0.0);
    EXPECT_GT(b, a);
}

}  // namespace
