#include "theme/brushes.hpp"

namespace yat::xaml {

namespace mux = ::xaml::Microsoft::UI::Xaml;

::xaml::IInspectable application_resource(const char16_t* key) {
    mux::Application application = mux::Application::Current();
    if (!application) return nullptr;
    mux::ResourceDictionary resources = application.Resources();
    if (!resources) return nullptr;
    return resources.TryLookup(::xaml::box_value(key));
}

}  // namespace yat::xaml
