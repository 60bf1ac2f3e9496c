/*
 * Resolves a resource key to a brush in three steps: a solid colour from the theme dictionaries
 * for the element's light or dark state, then a brush found by the application's own lookup, then
 * the fallback colour. Following a key runs the same resolution once at the call and again at
 * every theme change.
 */
#include "theme/brushes.hpp"

#include "common/element_services.hpp"
#include "theme/theme.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

::xaml::IInspectable application_resource(const char16_t* key) {
    mux::Application application = mux::Application::Current();
    if (!application) return nullptr;
    mux::ResourceDictionary resources = application.Resources();
    if (!resources) return nullptr;
    return resources.TryLookup(::xaml::box_value(key));
}

mux::Media::Brush theme_brush(const mux::FrameworkElement& element, const char16_t* key, std::uint32_t fallback) {
    const bool dark = element.XamlRoot() ? element.ActualTheme() == mux::ElementTheme::Dark : effective_dark_mode();
    if (auto colour = theme_resource_color(key, dark)) return mux::Media::SolidColorBrush(*colour);
    // A key standing in the dictionary itself holds for every theme.
    if (auto brush = application_resource(key).try_as<mux::Media::Brush>()) return brush;
    return solid_brush_from_argb(fallback);
}

void follow_theme_brush(const mux::FrameworkElement& element, const char16_t* key, std::uint32_t fallback,
                        void (*apply)(const mux::FrameworkElement&, const mux::Media::Brush&)) {
    apply(element, theme_brush(element, key, fallback));
    // The handler captures the key's pointer, not its characters, and takes the element from
    // `sender`, so it holds no reference that would keep the element alive.
    element.ActualThemeChanged([key, fallback, apply](const mux::FrameworkElement& sender, const ::xaml::IInspectable&) {
        try {
            apply(sender, theme_brush(sender, key, fallback));
        } catch (...) {
            // The element keeps the brush it had.
        }
    });
}

}  // namespace yat::xaml
