// The settings card's colours: small styles loaded from XAML text that take
// the platform's theme resources, so a card follows light, dark and high
// contrast like the system's own cards; fixed colours when a style cannot load.
//
// Each of the five styles is loaded once, on first use; one that failed stays
// failed (no retry), and its users take the fallback colours. The card
// background and stroke fallbacks follow later theme changes through a handler
// on the element; the three text fallbacks are chosen once, when styled.
//
// The trap: XAML objects belong to the thread that made them, so the cache the
// card entry points use is one per UI thread (the process has one). Tests make
// instances of their own to see both branches in one process.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/imagery.hpp"

namespace yat::xaml::settings {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

inline constexpr std::string_view presentation_namespace = "http://schemas.microsoft.com/winfx/2006/xaml/presentation";

// `<Setter Property="P" Value="{ThemeResource K}"/>`
std::string theme_setter(std::string_view property, std::string_view resource_key);
// The `Style` for that target type, or null when it does not load.
mux::Style build_style(std::string_view target_type, std::string_view setters);

enum class CardStyle { card_button, card_border, critical_text, secondary_text, secondary_icon };

class CardStyles {
public:
    // The loaded style of the slot, or null when it failed to load.
    mux::Style style(CardStyle slot);
    // How many loads were attempted (one per slot at most).
    int loads() const noexcept { return loads_; }

    void apply_card_button(const muxc::Button& button);
    void apply_chrome(const muxc::Border& border);
    void critical_text(const muxc::TextBlock& text);
    void secondary_text(const muxc::TextBlock& text);
    void secondary_icon(const muxc::FontIcon& icon);

private:
    std::array<mux::Style, 5> styles_{mux::Style(nullptr), mux::Style(nullptr), mux::Style(nullptr),
                                      mux::Style(nullptr), mux::Style(nullptr)};
    std::array<bool, 5> tried_{};
    int loads_ = 0;
};

// The cache of the calling UI thread.
CardStyles& card_styles();

}  // namespace yat::xaml::settings
