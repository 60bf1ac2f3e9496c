// Creation props and enabled-state patches of the native kinds.
//
// A native node is created with one props record, handed to the tree and the
// backend as a type-erased value; both tell the records apart by their type. The
// tree copies what the automation queries read out of them (text, value, enabled
// and state flags). Later changes are patches: small variants that carry one change.
// This header holds the fields the tree reads at creation and the `Enabled` patches
// the tree sends when a subtree's disabled state changes; the pieces that build
// these kinds add the rest.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/core/props.hpp"

namespace yat::core {

// The font of a label as its props carry it (text style 0-12, custom size for
// styles 11 and 12, family for style 12).
struct LabelFont {
    std::uint8_t text_style = 0;
    double custom_size = 0.0;
    std::string family;
    std::optional<std::uint8_t> weight;  // weight index 0-8
    bool italic = false;
    bool second_flag = false;
    std::array<bool, 2> typography{};

    // The six-word record the automation queries read back: style, size bits,
    // weight (all ones for none), italic, second flag, typography bits.
    std::array<std::uint64_t, 6> words() const noexcept {
        return {text_style, std::bit_cast<std::uint64_t>(custom_size), weight ? *weight : ~std::uint64_t{0},
                italic, second_flag, std::uint64_t{typography[0]} | (std::uint64_t{typography[1]} << 1)};
    }
    friend bool operator==(const LabelFont&, const LabelFont&) = default;
};

struct LabelProps {
    std::string text;
    LabelFont font;
};

struct ButtonProps {
    std::string title;
    bool enabled = true;
    bool prominent = false;
};

struct ToggleProps {
    bool on = false;
    bool enabled = true;
};

struct SliderProps {
    std::optional<double> step;
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    bool enabled = true;
};

struct TextFieldProps {
    std::string text;
    std::string placeholder;
    bool enabled = true;
};

struct TextAreaProps {
    std::string text;
};

struct ProgressProps {
    std::optional<double> value;  // none: indeterminate
};

struct PickerProps {
    std::vector<std::uint64_t> item_data;  // carried through unchanged
    std::vector<std::string> labels;
    std::uint64_t selected = 0;
    bool enabled = true;
    std::uint8_t style = 0;
};

struct NavMenuProps {
    std::optional<std::uint64_t> selected;
};

// Patches. Each kind's patch type is a variant of named changes; the enabled
// change is the one the tree itself sends.
namespace button_patch {
struct Enabled { bool enabled; };
}  // namespace button_patch
namespace toggle_patch {
struct Enabled { bool enabled; };
}  // namespace toggle_patch
namespace slider_patch {
struct Enabled { bool enabled; };
}  // namespace slider_patch
namespace text_field_patch {
struct Enabled { bool enabled; };
}  // namespace text_field_patch
namespace picker_patch {
struct Enabled { bool enabled; };
}  // namespace picker_patch

using ButtonPatch = std::variant<button_patch::Enabled>;
using TogglePatch = std::variant<toggle_patch::Enabled>;
using SliderPatch = std::variant<slider_patch::Enabled>;
using TextFieldPatch = std::variant<text_field_patch::Enabled>;
using PickerPatch = std::variant<picker_patch::Enabled>;

// The enabled-state patch of "yat.text_field", "yat.button", "yat.toggle",
// "yat.slider" and "yat.picker"; empty for every other kind.
BoxedProps enabled_patch(std::string_view kind, bool enabled);

// The flag an enabled-state patch carries; nothing for any other value.
std::optional<bool> enabled_of_patch(const BoxedProps& patch);

}  // namespace yat::core
