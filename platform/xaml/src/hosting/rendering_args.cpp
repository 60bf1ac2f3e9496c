// Rendering event args: the frame's time, read once per tick so that every
// handler of one frame sees the same time.
#include "hosting/rendering_args.hpp"

#include "yat/platform/win32/messages.hpp"
#include "yat/platform/xaml/rendering.hpp"

namespace xaml {

namespace media = Microsoft::UI::Xaml::Media;

YAT_XAML_CLASS_RECORD(media::RenderingEventArgs, IInspectable, "RenderingEventArgs")

namespace {
struct RenderingTimeData {
    Windows::Foundation::TimeSpan time{};
};
}  // namespace

namespace impl {
NodePtr make_rendering_args() {
    NodePtr args = make_args(media::RenderingEventArgs::class_info());
    state_of<RenderingTimeData>(*args).time = Windows::Foundation::TimeSpan{static_cast<std::int64_t>(GetTickCount64()) * 10'000};
    return args;
}
}  // namespace impl

namespace Microsoft::UI::Xaml::Media {
Windows::Foundation::TimeSpan RenderingEventArgs::RenderingTime() const {
    return impl::state_of<RenderingTimeData>(impl::self(*this)).time;
}
}  // namespace Microsoft::UI::Xaml::Media

}  // namespace xaml
