#include "theme/brushes.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

mux::Media::SolidColorBrush solid_brush(std::uint32_t argb) {
    return mux::Media::SolidColorBrush(::xaml::Windows::UI::Color{
        static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
        static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)});
}

::xaml::IInspectable application_resource(const char16_t* key) {
    mux::Application application = mux::Application::Current();
    if (!application) return nullptr;
    mux::ResourceDictionary resources = application.Resources();
    if (!resources) return nullptr;
    return resources.TryLookup(::xaml::box_value(key));
}

}  // namespace yat::xaml
