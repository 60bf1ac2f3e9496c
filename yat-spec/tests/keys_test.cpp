/*
 * Pins the input types and the default application settings. Key names, key events and pointer
 * samples are plain values, checked by comparing results. View flags are kept between calls under
 * an id, so their test runs on a fresh thread and the order of its calls matters.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "yat/base/panic.hpp"
#include "yat/spec/app_spec.hpp"
#include "yat/spec/keys.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace {

using namespace yat::spec;

TEST(KeyFromName, Table) {
    const Key unidentified_empty{KeyKind::Unidentified, 0, 0};
    // "F" and a number from 1 to 12 is a function key, and a plus sign or leading zeros do not
    // matter. Very long digit strings must neither overflow nor be refused for their length alone.
    // A single code point is a character key, even when it takes several UTF-8 bytes. What remains
    // is unidentified but keeps its first character, and names are case-sensitive, so "enter"
    // keeps 'e'.
    struct Case {
        const char* name;
        Key key;
    } cases[] = {
        {"ArrowLeft", {KeyKind::ArrowLeft, 0, 0}},
        {"PageDown", {KeyKind::PageDown, 0, 0}},
        {"Insert", {KeyKind::Insert, 0, 0}},
        {"F12", Key::function(12)},
        {"F012", Key::function(12)},
        {"F+12", Key::function(12)},
        {"F1", Key::function(1)},
        {"F00000000000000000000000000001", Key::function(1)},
        {"F13", {KeyKind::Unidentified, U'F', 0}},
        {"F0", {KeyKind::Unidentified, U'F', 0}},
        {"F+", {KeyKind::Unidentified, U'F', 0}},
        {"F-1", {KeyKind::Unidentified, U'F', 0}},
        {"F99999999999999999999999", {KeyKind::Unidentified, U'F', 0}},
        {"F", Key::of_char(U'F')},
        {"Space", Key::of_char(U' ')},
        {" ", Key::of_char(U' ')},
        {"space", {KeyKind::Unidentified, U's', 0}},
        {"enter", {KeyKind::Unidentified, U'e', 0}},
        {"\xC3\xA9", Key::of_char(U'\u00E9')},
        {"\xF0\x9F\x98\x80", Key::of_char(U'\U0001F600')},
        {"ab", {KeyKind::Unidentified, U'a', 0}},
        {"", unidentified_empty},
    };
    // The quotes in the message make the blank and the empty name visible.
    for (const Case& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << '"' << c.name << '"';
}

TEST(KeyEvent, ReleaseDropsTheText) {
    const KeyEvent pressed{"a", Key::of_char(U'a'), KeyPhase::Pressed, 3};
    for (KeyPhase phase : {KeyPhase::Pressed, KeyPhase::Repeated}) {
        // Each call works on a copy, so pressed still has its text for the next phase.
        KeyEvent e = KeyEvent(pressed).with_phase(phase);
        EXPECT_EQ(e.text, "a");
        EXPECT_EQ(e.phase, phase);
    }
    const KeyEvent released = KeyEvent(pressed).with_phase(KeyPhase::Released);
    EXPECT_EQ(released.text, std::nullopt);
    // Only the text goes on release; the modifiers stay.
    EXPECT_EQ(released.modifiers, 3);
}

TEST(PointerSample, PressureIsClamped) {
    // Const, so every call must return a changed copy and starts from the same sample.
    const PointerSample sample;
    EXPECT_EQ(sample.with_pressure(1.7).pressure, 1.0);
    EXPECT_EQ(sample.with_pressure(-0.2).pressure, 0.0);
    EXPECT_EQ(sample.with_pressure(0.4).pressure, 0.4);
    // NaN compares false with both limits, so a plain clamp could let it through. It has to come
    // out as 0.
    EXPECT_EQ(sample.with_pressure(std::nan("")).pressure, 0.0);
}

TEST(ViewFlags, LookupsForgetAndReentrancy) {
    yat::testing::on_fresh_thread([] {
        EXPECT_FALSE(view_flag_map_lookup(7));
        EXPECT_FALSE(view_flag_lookup(7));
        mark_key_handled(7);
        EXPECT_FALSE(view_flag_lookup(7));  // handled alone is not enough
        mark_key_target(7);
        EXPECT_TRUE(view_flag_map_lookup(7));
        EXPECT_TRUE(view_flag_lookup(7));
        view_flags_forget(7);
        EXPECT_FALSE(view_flag_map_lookup(7));
        // Marks only the target again. Had the handled mark outlived the forget call, both would
        // now be present and the lookup below would be true.
        mark_key_target(7);
        EXPECT_FALSE(view_flag_lookup(7));  // forgetting cleared the handled set too
    });
}

TEST(AppSpec, Defaults) {
    const AppSpec spec;
    EXPECT_EQ(spec.title, "Yat");
    EXPECT_EQ(spec.default_size, (WindowSize{480, 640}));
    // Joined in one check, so a failure says that one of these is set but not which.
    EXPECT_FALSE(spec.min_size || spec.max_size || spec.name || spec.version || spec.frame_key || spec.window_id);
    EXPECT_FALSE(spec.localization || spec.title_message);
    // Monostate is the empty alternative: no placement has been chosen.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(spec.placement));
    EXPECT_EQ(spec.text_choice.tag, 0);
    EXPECT_EQ(spec.option_1, 0);
    EXPECT_FALSE(spec.fit_to_content);
    EXPECT_TRUE(spec.shadow);
    EXPECT_TRUE(spec.resizable);
    EXPECT_EQ(spec.frame_mode, 0);
    EXPECT_EQ(spec.window_kind, 0);
    // Unlike the other numeric codes checked here, this one does not start at zero, so
    // zero-initialising the spec would not give the defaults.
    EXPECT_EQ(spec.backdrop, 3);
}

}  // namespace
