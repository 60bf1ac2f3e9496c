// The "yat-piece-settings.row" renderer: the backend's create, update and
// measure of a row node, over the shim's settings card.
#include <string>
#include <string_view>
#include <unordered_set>

#include "yat/base/panic.hpp"
#include "yat/piece_settings_xaml/settings_row.hpp"
#include "yat/spec/ffi_guard.hpp"
#include "yat/winui/callbacks/emit.hpp"
#include "yat/xaml/yat_xaml.h"
#include "settings_row_cards.hpp"

namespace yat::piece_settings::xaml {

namespace {

// A text with a NUL byte cannot cross as C text: it is shown empty.
std::string card_text(std::string_view text) {
    // The copy also supplies the terminating NUL for `c_str()`, which a view need not have.
    return text.find('\0') == std::string_view::npos ? std::string(text) : std::string();
}

void card_clicked(std::uint64_t node) {
    // The shim calls this through a plain function pointer, so the work runs inside the guard.
    // `node` is the number given to the shim when the card was made.
    spec::ffi_guard_void([&] { winui::emit_native_event(node, core::ev::Tap{{0, 0}}); });
}

core::NativeHandle create_card(winui::WinuiBackend&, core::PropsRef props, std::uint64_t node) {
    const CardProps* card = props.get<CardProps>();
    // Checked before the shim is called, so wrong props leave no card behind.
    if (card == nullptr) panic("yat renderer: props are not CardProps");
    const std::string title = card_text(card->title);
    const std::string subtitle = card_text(card->subtitle);
    void* handle = yat_settings_xaml_card_new(title.c_str(), subtitle.c_str(), card->glyph, card->clickable ? 1 : 0,
                                              card->destructive ? 1 : 0, node, &card_clicked);
    const auto native = reinterpret_cast<core::NativeHandle>(handle);
    // `SettingsRowPiece::build` looks the handle up here; a failed creation is not recorded.
    if (native != 0) made_cards().insert(native);
    return native;
}

void update_card(winui::WinuiBackend&, core::NativeHandle element, const core::BoxedProps& patch) {
    const auto* texts = patch.get<CardTextPatch>();
    // Only the two texts change after creation; a patch of another type is ignored.
    if (texts == nullptr) return;
    const std::string title = card_text(texts->title);
    const std::string subtitle = card_text(texts->subtitle);
    yat_settings_xaml_card_update(reinterpret_cast<void*>(element), title.c_str(), subtitle.c_str());
}

core::Size measure_card(winui::WinuiBackend&, core::NativeHandle element, core::Proposal proposal) {
    double width = 0;
    double height = 0;
    // A width of -1 tells the shim that none was proposed.
    yat_settings_xaml_card_measure(reinterpret_cast<void*>(element), proposal.width.value_or(-1.0), &width, &height);
    // A proposed width is returned as it came, whatever the shim measured.
    return {proposal.width.value_or(width), height};
}

// Without this, a later element at the same address would pass for a card.
void release_card(winui::WinuiBackend&, core::NativeHandle element) { made_cards().erase(element); }

constexpr winui::RendererProducer table[] = {&settings_row_renderer};

}  // namespace

std::unordered_set<core::NativeHandle>& made_cards() {
    // One set for each thread; a plain static would be shared between threads without a lock.
    thread_local std::unordered_set<core::NativeHandle> cards;
    return cards;
}

winui::PieceRenderer settings_row_renderer() {
    return {row_card_kind, &create_card, &update_card, &measure_card, &release_card};
}

winui::RendererTable renderer_table() { return table; }

}  // namespace yat::piece_settings::xaml
