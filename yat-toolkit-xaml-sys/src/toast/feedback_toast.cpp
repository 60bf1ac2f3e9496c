// The feedback toast: a short message near the bottom of a window, centred
// over the content, that closes itself after three seconds. It takes neither
// focus nor input, and a newer toast in the same window replaces it at once.
// Nothing of a toast is kept here: while open, its popup's own handlers keep
// it alive, and its Closed handler lets go of the timer and the content.
#include <algorithm>
#include <optional>

#include "host/contained_handler.hpp"
#include "host/guard.hpp"
#include "yat/platform/xaml/hosting.hpp"

namespace yat::xaml {

namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using ::xaml::Windows::Foundation::Size;

constexpr const char16_t* toast_name = u"YatFeedbackToast";
constexpr double side_margin = 12;
constexpr double bottom_gap = 16;
constexpr ::xaml::Windows::Foundation::TimeSpan shown_for{30'000'000};  // three seconds

constexpr const char16_t* toast_markup =
    u"<Border xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\""
    u" xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\""
    u" x:Name=\"YatFeedbackToast\""
    u" Background=\"{ThemeResource SystemControlBackgroundChromeMediumLowBrush}\""
    u" Padding=\"12,8\" CornerRadius=\"6\" IsHitTestVisible=\"False\">"
    u"<TextBlock Foreground=\"{ThemeResource SystemControlForegroundBaseHighBrush}\" TextWrapping=\"Wrap\"/>"
    u"</Border>";

// Centred, `bottom_gap` above the bottom edge, never past the top or left edge.
void place_toast(const muxc::Primitives::Popup& popup, const muxc::Border& content, const mux::UIElement& element,
                 const mux::XamlRoot& root) {
    if (auto framework = element.try_as<mux::FrameworkElement>()) content.RequestedTheme(framework.ActualTheme());
    Size size = root.Size();
    double width = size.Width;
    double height = size.Height;
    content.MaxWidth(std::max(width - 2 * side_margin, 1.0));
    content.Measure(Size{size.Width, size.Height});
    Size wanted = content.DesiredSize();
    popup.HorizontalOffset(std::max((width - wanted.Width) / 2, 0.0));
    popup.VerticalOffset(std::max(height - wanted.Height - bottom_gap, 0.0));
}

void close_older_toasts(const mux::XamlRoot& root) {
    for (const muxc::Primitives::Popup& open : mux::Media::VisualTreeHelper::GetOpenPopupsForXamlRoot(root)) {
        auto child = open.Child().try_as<mux::FrameworkElement>();
        if (child && child.Name() == ::xaml::hstring(toast_name)) open.IsOpen(false);
    }
}

}  // namespace

namespace body {

void yat_xaml_toast(void* element, const char* message) {
    mux::UIElement target = element_of(element);
    if (!target) return;
    mux::XamlRoot root = target.XamlRoot();
    if (!root) return;  // not in a window yet: nowhere to show it
    close_older_toasts(root);

    muxc::Primitives::Popup popup;
    popup.XamlRoot(root);
    auto content = mux::Markup::XamlReader::Load(toast_markup).as<muxc::Border>();
    content.Child().as<muxc::TextBlock>().Text(hstring_from_utf8(message));
    popup.Child(content);
    place_toast(popup, content, target, root);
    popup.IsOpen(true);

    // Opened first, so a failure below must close it again: a toast without its
    // timer would stay for good.
    std::optional<::xaml::event_token> resized, ticked;
    bool closing_set = false;
    mux::DispatcherTimer timer;
    try {
        resized = root.Changed([popup, content, target](const mux::XamlRoot& changed,
                                                         const mux::XamlRootChangedEventArgs&) {
            run_contained([&] { place_toast(popup, content, target, changed); });  // a failure leaves it where it was
        });
        timer.Interval(shown_for);
        ticked = timer.Tick([popup](const ::xaml::IInspectable&, const ::xaml::IInspectable&) {
            run_contained([&] { popup.IsOpen(false); });
        });
        popup.Closed([root, resized = *resized, timer, ticked = *ticked](const ::xaml::IInspectable& sender,
                                                                           const ::xaml::IInspectable&) {
            run_contained([&] {
                root.Changed(resized);
                timer.Stop();
                timer.Tick(ticked);
                sender.as<muxc::Primitives::Popup>().Child(nullptr);
            });
        });
        closing_set = true;
        timer.Start();
    } catch (...) {
        if (!closing_set) {
            if (resized) root.Changed(*resized);
            if (ticked) timer.Tick(*ticked);
        }
        popup.IsOpen(false);
        throw;
    }
}

}  // namespace body

}  // namespace yat::xaml
