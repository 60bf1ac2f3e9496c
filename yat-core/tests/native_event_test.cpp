/*
 * Checks the event values received from the platform: their numbering, equality, copying and the
 * decoding of key codes, and then the target that an event carries. A NativeEvent holds one of the
 * ev structs, and its position in the variant serves as the kind number. A CoreEvent pairs such an
 * event with 64 bits that either name a tree node or mark it as untargeted.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "yat/core/events/native_event.hpp"

namespace yat::core {
namespace {

constexpr double nan_coordinate = std::numeric_limits<double>::quiet_NaN();

TEST(NativeEvent, VariantIndexIsTheKindNumber) {
    struct Case {
        NativeEvent event;
        std::size_t number;
        std::string_view name;
    };
    // Inserting, removing or reordering a kind shifts the numbers after it and fails here; adding
    // one behind the last does not.
    const Case cases[] = {
        {ev::Pressed{}, 0, "Pressed"},
        {ev::FocusChanged{true}, 11, "FocusChanged"},
        {ev::Tap{}, 12, "Tap"},
        {ev::GestureVelocity{}, 19, "GestureVelocity"},
        {ev::InputKindChanged{}, 20, "InputKindChanged"},
        {ev::Key{}, 35, "Key"},
        {ev::PresentationAnswered{}, 38, "PresentationAnswered"},
        {ev::Custom{}, 43, "Custom"},
        {ev::ActionInvoked{}, 44, "ActionInvoked"},
        {ev::Lifecycle{}, 50, "Lifecycle"},
        {ev::OutlineSelection{}, 64, "OutlineSelection"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(event_number(c.event), c.number) << c.name;
        EXPECT_EQ(event_name(c.event), c.name);
    }
}

TEST(NativeEvent, EqualityComparesKindAndFieldsAndNeverMatchesNaN) {
    EXPECT_EQ(NativeEvent(ev::FocusChanged{false}), NativeEvent(ev::FocusChanged{false}));
    EXPECT_NE(NativeEvent(ev::FocusChanged{false}), NativeEvent(ev::FocusChanged{true}));
    // Both events hold true, so only the kind tells them apart.
    EXPECT_NE(NativeEvent(ev::Toggled{true}), NativeEvent(ev::FocusChanged{true}));
    const NativeEvent tap = ev::Tap{{nan_coordinate, nan_coordinate}};
    EXPECT_NE(tap, NativeEvent(ev::Tap{{nan_coordinate, nan_coordinate}}));
    // Even the same object is unequal to itself, so a search with == cannot find an event whose
    // coordinates are NaN.
    EXPECT_NE(tap, tap);
    EXPECT_NE(NativeEvent(ev::VisibleRows{nan_coordinate, 0, 1}), NativeEvent(ev::VisibleRows{nan_coordinate, 0, 1}));
}

TEST(NativeEvent, CopyOwnsItsTexts) {
    auto original = std::make_unique<NativeEvent>(ev::Custom{"data", "yat:synthesized-text", 0.0});
    const NativeEvent copy = *original;
    // The source is destroyed before the copy is read, so a copy that merely pointed at the texts
    // would refer to freed memory.
    original.reset();
    const auto& custom = std::get<ev::Custom>(copy);
    EXPECT_EQ(custom.data, "data");
    EXPECT_EQ(custom.name, "yat:synthesized-text");
}

TEST(NativeEvent, KeyEventsTakeModifiersAndPhaseFromTheBackendCode) {
    struct Case {
        std::uint32_t code;
        std::uint8_t modifiers;
        std::uint8_t phase;
    };
    // Modifiers are the low four bits and the phase is the byte above the lowest one, with a phase
    // over 2 read as 0. So 0x0135 gives modifiers 5, ignoring the 3, and phase 1, while 0xFFF1
    // gives 1 and 0.
    const Case cases[] = {{0x0000, 0, 0}, {0x000F, 15, 0}, {0x0135, 5, 1}, {0x0203, 3, 2}, {0x0300, 0, 0}, {0xFFF1, 1, 0}};
    for (const auto& c : cases) {
        const auto key = key_event("a", spec::Key::of_char(U'a'), c.code);
        EXPECT_EQ(key.modifiers, c.modifiers) << c.code;
        EXPECT_EQ(static_cast<std::uint8_t>(key.phase), c.phase) << c.code;
    }
}

TEST(CoreEvent, TargetForms) {
    const CoreEvent untargeted{CoreEvent::untargeted, ev::Back{}};
    EXPECT_FALSE(untargeted.is_targeted());

    // Version in the high half; converting back forces the version odd.
    const CoreEvent targeted{(std::uint64_t{2} << 32) | 7, ev::Pressed{}};
    EXPECT_TRUE(targeted.is_targeted());
    // Version 2 comes back as 3 with index 7 unchanged; the 5 in the next check is odd already and
    // survives the round trip.
    EXPECT_EQ(targeted.target_node(), (NodeId{3, 7}));
    EXPECT_EQ((CoreEvent{NodeId{5, 9}.bits(), ev::Pressed{}}.target_node()), (NodeId{5, 9}));
}

}  // namespace
}  // namespace yat::core
