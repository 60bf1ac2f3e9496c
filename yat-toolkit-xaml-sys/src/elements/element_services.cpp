// The per-handle records every family shares (common/element_services.hpp).
#include "common/element_services.hpp"

#include <map>
#include <set>

#include "host/handles.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace {

// Keyed by the raw handle, which keeps no element alive; an entry stays until make_hit_testable or
// forget_element_services erases it.
std::set<void*>& pointer_transparent_set() {
    static std::set<void*> set;
    return set;
}

// Weak references, so remembering a parent does not keep a discarded panel alive.
std::map<void*, ::xaml::weak_ref<muxc::Panel>>& parent_references() {
    static std::map<void*, ::xaml::weak_ref<muxc::Panel>> map;
    return map;
}

std::map<void*, ::xaml::weak_ref<mux::DependencyObject>>& measured_before_load() {
    static std::map<void*, ::xaml::weak_ref<mux::DependencyObject>> map;
    return map;
}

std::set<void*>& image_views() {
    static std::set<void*> set;
    return set;
}

}  // namespace

::xaml::Windows::UI::Color color_from_argb(std::uint32_t argb) {
    // Each cast keeps the low eight bits of the shifted value: 0x80FF4000 gives alpha 0x80, red
    // 0xFF, green 0x40 and blue 0x00.
    return {static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
            static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)};
}

mux::Media::SolidColorBrush solid_brush_from_argb(std::uint32_t argb) {
    return mux::Media::SolidColorBrush(color_from_argb(argb));
}

// The handle is recorded after the write, so a write that throws leaves no record, and
// make_hit_testable switches back on only what was switched off here.
void mark_pointer_transparent(void* handle) {
    mux::UIElement element = element_of(handle);
    if (!element) return;
    element.IsHitTestVisible(false);
    pointer_transparent_set().insert(handle);
}

bool is_pointer_transparent(void* handle) { return pointer_transparent_set().contains(handle); }

void make_hit_testable(void* handle) {
    mux::UIElement element = element_of(handle);
    if (!element) return;
    // Taken out first: should the write fail, a later call must not try again
    // on an element that is no longer known to be off.
    if (pointer_transparent_set().erase(handle) != 0) element.IsHitTestVisible(true);
    muxc::Panel panel = element.try_as<muxc::Panel>();
    if (!panel)
        if (auto content = element.try_as<muxc::ContentControl>()) panel = content.Content().try_as<muxc::Panel>();
    // XAML lets pointer input fall through a panel whose background is null; a brush of ARGB 0 is
    // invisible yet takes hits. A background already set is kept.
    if (panel && !panel.Background()) panel.Background(solid_brush_from_argb(0));
}

// A later parent replaces the earlier one. yat_xaml_remove_child leaves the entry alone, so the
// last panel can still be found after the child has left it.
void remember_parent_panel(void* handle, const muxc::Panel& panel) {
    parent_references()[handle] = ::xaml::make_weak(panel);
}

muxc::Panel last_parent_panel(void* handle) {
    auto found = parent_references().find(handle);
    return found != parent_references().end() ? found->second.get() : muxc::Panel(nullptr);
}

void note_measured_before_load(void* handle, const mux::FrameworkElement& element) {
    measured_before_load()[handle] = ::xaml::make_weak(element.Parent());
}

// Answers once per note: the entry goes before the comparison, so a second call returns false
// until another measure notes the handle. A parent that was null or has since been destroyed also
// gives false, even when the element has no parent now.
bool take_measured_where_loaded(void* handle, const mux::FrameworkElement& element) {
    auto found = measured_before_load().find(handle);
    if (found == measured_before_load().end()) return false;
    const mux::DependencyObject parent = found->second.get();
    measured_before_load().erase(found);
    return parent && parent == element.Parent();
}

void register_image_view(void* handle) { image_views().insert(handle); }
bool is_image_view(void* handle) { return image_views().contains(handle); }

// yat_xaml_destroy runs this before it releases the handle, so a later element at the same address
// does not inherit these marks. Erasing an absent key does nothing.
void forget_element_services(void* handle) {
    pointer_transparent_set().erase(handle);
    parent_references().erase(handle);
    image_views().erase(handle);
    measured_before_load().erase(handle);
}

}  // namespace yat::xaml
