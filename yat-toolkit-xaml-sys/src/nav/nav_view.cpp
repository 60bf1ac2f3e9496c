// The navigation view in its two layouts: a NavigationView whose pane lists the
// places beside a content host, or a tab strip above the content host. The
// content host is an empty Canvas the backend fills and lays out itself from
// the sizes reported here; it stays left-to-right in a mirrored view because
// the backend mirrors the page itself.
//
// Items are addressed by an index that counts places only: section headers
// sit among the MenuItems but never take an index.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "common/element_services.hpp"
#include "host/guard.hpp"
#include "nav/nav_lists.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/menus.hpp"
#include "yat/platform/xaml/weak_ref.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using ::xaml::IInspectable;
using ::xaml::hstring;
using mux::Automation::AutomationProperties;

// A depth and not a flag, so that a guard ending inside another one does not switch reports back
// on too early.
std::int32_t selection_echo_depth = 0;

// Weak: a view the application dropped is not kept alive by the toggle's list.
std::vector<::xaml::weak_ref<muxc::NavigationView>>& sidebar_nav_views() {
    // Left allocated on purpose: no destructor releases weak references while the process is
    // shutting down.
    static auto* views = new std::vector<::xaml::weak_ref<muxc::NavigationView>>();
    return *views;
}

std::int32_t nav_truncated(double value) {
    if (!(value > INT32_MIN)) return value != value ? 0 : INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

muxc::Canvas make_content_host(uint64_t context, YatXamlHostSizeFn size) {
    muxc::Canvas host;
    host.FlowDirection(mux::FlowDirection::LeftToRight);
    host.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
    host.VerticalAlignment(mux::VerticalAlignment::Stretch);
    if (size != nullptr)
        host.SizeChanged([context, size](const IInspectable& sender, const mux::SizeChangedEventArgs&) {
            // Read from the sender, so the handler does not hold the canvas it is attached to.
            auto canvas = sender.try_as<muxc::Canvas>();
            if (canvas) size(context, 0, nav_truncated(canvas.ActualWidth()), nav_truncated(canvas.ActualHeight()));
        });
    return host;
}

// Counts the navigation items before `item` and leaves headers out. In header, A, header, B the
// index of B is 1. Entries are compared as objects, not by title, so two places with the same
// title stay distinct; an unknown item gives -1.
std::int32_t nav_index_of_item(const muxc::NavigationView& view, const IInspectable& item) {
    auto items = view.MenuItems();
    std::int32_t index = 0;
    for (std::uint32_t i = 0, n = items.Size(); i < n; ++i) {
        IInspectable entry = items.GetAt(i);
        if (!entry.try_as<muxc::NavigationViewItem>()) continue;
        if (entry == item) return index;
        ++index;
    }
    return -1;
}

// The reverse of `nav_index_of_item`. Null for a negative index or one past the last place, which
// `yat_xaml_nav_set_selected` turns into clearing the selection.
IInspectable nav_item_at_index(const muxc::NavigationView& view, std::int32_t index) {
    if (index < 0) return nullptr;
    auto items = view.MenuItems();
    std::int32_t seen = 0;
    for (std::uint32_t i = 0, n = items.Size(); i < n; ++i) {
        IInspectable entry = items.GetAt(i);
        if (!entry.try_as<muxc::NavigationViewItem>()) continue;
        // `seen` grows only for entries that passed the type test, so a header does not shift the
        // count.
        if (seen++ == index) return entry;
    }
    return nullptr;
}

// Header texts are collapsed in the top and compact modes and shown in the others. Has to run
// after a mode change and also after the items are rebuilt, as new header rows start out visible
// in whatever mode is set.
void nav_refresh_header_visibility(const muxc::NavigationView& view) {
    const auto mode = view.PaneDisplayMode();
    const bool hidden = mode == muxc::NavigationViewPaneDisplayMode::Top ||
                        mode == muxc::NavigationViewPaneDisplayMode::LeftCompact;
    auto items = view.MenuItems();
    for (std::uint32_t i = 0, n = items.Size(); i < n; ++i)
        if (auto header = items.GetAt(i).try_as<muxc::NavigationViewItemHeader>())
            header.Visibility(hidden ? mux::Visibility::Collapsed : mux::Visibility::Visible);
}

hstring nav_text(const std::string& text) { return hstring_from_utf8(text.c_str()); }

// Vector data first (its line feeds travel as 0x1F); anything the builder does
// not answer with falls back to the image.
mux::UIElement vector_element(const std::string& data, std::uint32_t color, double size) {
    if (data.empty()) return nullptr;
    std::string text = data;
    // A line feed already separates the entries of the packed list, so the ones inside an entry
    // have to be restored here before the builder sees the data.
    for (char& c : text)
        if (c == '\x1F') c = '\n';
    void* handle = ::yat_xaml_vector_icon(text.c_str(), color, tints(color) ? 1 : 0, size);
    if (handle == nullptr) return nullptr;
    // The element is taken while the handle still exists. The handle is then destroyed, and the
    // reference held here keeps the element.
    mux::UIElement element = element_of(handle);
    ::yat_xaml_destroy(handle);
    return element;
}

muxc::BitmapIcon image_element(const std::string& name, std::uint32_t color) {
    if (name.empty()) return nullptr;
    muxc::BitmapIcon icon;
    // The `ms-appx` scheme resolves the name among the application's own packaged files.
    icon.UriSource(::xaml::Windows::Foundation::Uri(nav_text("ms-appx:///images/" + name)));
    // Draws the image's shape in the foreground colour and ignores its own colours. Without a tint
    // that is the built-in foreground.
    icon.ShowAsMonochrome(true);
    if (tints(color)) icon.Foreground(solid_brush_from_argb(color));
    return icon;
}

// Parallel lists in which entry i describes place i. The titles decide how many places there are;
// the others may be shorter and are read through `entry_at`.
struct ItemLists {
    std::vector<std::string> titles, icon_images, icon_vectors, icon_colors, accessory_images, accessory_vectors,
        accessory_colors, headers;
};

// `i` must be below the number of titles, which are indexed unchecked. The accessory and the icon
// each try vector data first and then an image, and a place may have neither.
muxc::NavigationViewItem make_nav_item(const ItemLists& lists, std::size_t i) {
    muxc::NavigationViewItem item;
    const std::string& title = lists.titles[i];
    const std::uint32_t accessory_color = parse_color_entry(entry_at(lists.accessory_colors, i));
    mux::UIElement accessory = vector_element(entry_at(lists.accessory_vectors, i), accessory_color, 14);
    if (!accessory) {
        if (auto icon = image_element(entry_at(lists.accessory_images, i), accessory_color)) {
            // A bitmap has no size argument as the vector builder has, so it is set here to match
            // the 14 used above.
            icon.Width(14);
            icon.Height(14);
            accessory = icon;
        }
    }
    if (accessory) {
        muxc::Grid grid;
        // A column without a width takes one star, that is, all the space left. This pushes the
        // accessory, whose column is as wide as its content, to the trailing edge.
        grid.ColumnDefinitions().Append(muxc::ColumnDefinition());
        muxc::ColumnDefinition trailing;
        trailing.Width(mux::GridLengthHelper_Auto());
        grid.ColumnDefinitions().Append(trailing);
        muxc::TextBlock label;
        label.Text(nav_text(title));
        label.VerticalAlignment(mux::VerticalAlignment::Center);
        muxc::Grid::SetColumn(label, 0);
        grid.Children().Append(label);
        if (auto framed = accessory.try_as<mux::FrameworkElement>()) {
            framed.VerticalAlignment(mux::VerticalAlignment::Center);
            // The gap is on the left of the layout, which mirrors with the view, so in a
            // right-to-left view it still lies between label and accessory.
            framed.Margin(mux::Thickness{8, 0, 0, 0});
        }
        muxc::Grid::SetColumn(accessory, 1);
        grid.Children().Append(accessory);
        item.Content(grid);
    } else {
        // Without an accessory plain text is enough, and the item's own template lays it out.
        item.Content(::xaml::box_value(nav_text(title)));
    }
    const std::uint32_t icon_color = parse_color_entry(entry_at(lists.icon_colors, i));
    // `Icon` accepts nothing but an IconElement, so vector data that yields another kind of
    // element is dropped here and the image is tried.
    muxc::IconElement icon =
        vector_element(entry_at(lists.icon_vectors, i), icon_color, 16).try_as<muxc::IconElement>();
    if (!icon) icon = image_element(entry_at(lists.icon_images, i), icon_color);
    if (icon) item.Icon(icon);
    return item;
}

// A badge's text as the count an InfoBadge shows: its digits, the locale's
// group separators passed over; a text with no digit shows as a dot.
std::int32_t badge_value(std::string_view text) {
    // "1,234" gives 1234 and "99+" gives 99. The value is capped at every digit, so a long text
    // ends at INT32_MAX and the 64-bit product cannot overflow. The -1 for no digits is what makes
    // an InfoBadge a dot.
    std::int64_t value = 0;
    bool digits = false;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        digits = true;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return digits ? static_cast<std::int32_t>(value) : -1;
}

// Names the tab by the key in its tag; a tag that holds no string reads as an empty key. The text
// passed on is valid only during the call, so the receiver has to copy it.
void report_tab(YatXamlNavTabFn tab, uint64_t context, std::int32_t kind, std::int32_t index,
                const IInspectable& tag) {
    const std::string id = hstring_to_utf8(::xaml::unbox_value_or<hstring>(tag, hstring()));
    tab(context, kind, index, id.c_str());
}

// Depth first from the strip itself, the first element named "AddButton".
void label_add_button(const muxc::TabView& strip, const hstring& label) {
    // The button is part of the control's template and has no property that reaches it, hence the
    // search through the visual tree.
    std::vector<mux::DependencyObject> stack{strip};
    while (!stack.empty()) {
        mux::DependencyObject at = stack.back();
        stack.pop_back();
        if (auto element = at.try_as<mux::FrameworkElement>(); element && element.Name() == hstring(u"AddButton")) {
            AutomationProperties::SetName(element, label);
            muxc::ToolTipService::SetToolTip(element, ::xaml::box_value(label));
            return;
        }
        const std::int32_t n = mux::Media::VisualTreeHelper::GetChildrenCount(at);
        // Pushed from last to first, so the first child is popped first and the search follows the
        // order of the tree.
        for (std::int32_t i = n - 1; i >= 0; --i) stack.push_back(mux::Media::VisualTreeHelper::GetChild(at, i));
    }
}

// Builds a grid with the strip in an automatic row and the host in the row that takes the rest.
// The `tab` callback receives kind 0 for the add button, 1 for a close request with index 0, and 2
// for a finished drag with the tab's new position.
void* make_tabs_layout(uint64_t context, YatXamlIndexFn selection, YatXamlHostSizeFn size, void** content_host,
                       int32_t right_to_left, int32_t add_tab_visible, const char* add_tab_label,
                       YatXamlNavTabFn tab) {
    muxc::Grid grid;
    grid.FlowDirection(right_to_left != 0 ? mux::FlowDirection::RightToLeft : mux::FlowDirection::LeftToRight);
    muxc::RowDefinition strip_row;
    strip_row.Height(mux::GridLengthHelper_Auto());
    muxc::RowDefinition content_row;
    content_row.Height(mux::GridLengthHelper_FromValueAndType(1, mux::GridUnitType::Star));
    grid.RowDefinitions().Append(strip_row);
    grid.RowDefinitions().Append(content_row);
    muxc::Canvas host = make_content_host(context, size);

    muxc::TabView strip;
    strip.Height(48);
    strip.CanDragTabs(true);
    strip.CanReorderTabs(true);
    strip.AllowDropTabs(true);
    strip.IsAddTabButtonVisible(add_tab_visible != 0);
    if (add_tab_visible != 0) {
        if (tab != nullptr)
            strip.AddTabButtonClick([context, tab](const muxc::TabView&, const IInspectable&) { tab(context, 0, 0, ""); });
        // Converted now because the handler runs later, when the caller's text may be gone.
        hstring label = hstring_from_utf8(add_tab_label);
        // The add button exists only once the template has been applied, so labelling waits for
        // the strip to load.
        strip.Loaded([label](const IInspectable& sender, const mux::RoutedEventArgs&) {
            if (auto view = sender.try_as<muxc::TabView>()) label_add_button(view, label);
        });
    }
    // Shared by the three handlers below, which outlive this function. While it is set, selection
    // changes that come from moving the tab are not reported.
    auto dragging = std::make_shared<bool>(false);
    strip.TabDragStarting([dragging](const muxc::TabView&, const muxc::TabViewTabDragStartingEventArgs&) {
        *dragging = true;
    });
    if (selection != nullptr)
        strip.SelectionChanged([context, selection, dragging](const IInspectable& sender,
                                                              const muxc::SelectionChangedEventArgs&) {
            auto view = sender.try_as<muxc::TabView>();
            if (!view || selection_echo_active() || *dragging) return;
            // An index of -1, as when the last tab goes, is not reported.
            if (const std::int32_t index = view.SelectedIndex(); index >= 0) selection(context, index);
        });
    // Reports the wish and removes nothing: the tab stays until a new list without it arrives.
    strip.TabCloseRequested([context, tab](const muxc::TabView&, const muxc::TabViewTabCloseRequestedEventArgs& e) {
        if (tab != nullptr) report_tab(tab, context, 1, 0, e.Tab().Tag());
    });
    strip.TabDragCompleted([context, tab, dragging](const muxc::TabView& view,
                                                    const muxc::TabViewTabDragCompletedEventArgs& e) {
        *dragging = false;
        std::uint32_t position = 0;
        // A tab that is no longer in the strip after the drag has no position and is not reported.
        if (tab != nullptr && view.TabItems().IndexOf(e.Tab(), position))
            report_tab(tab, context, 2, static_cast<std::int32_t>(position), e.Tab().Tag());
    });
    // The strip has to be the first child and the host the second, as `find_nav_tab_view`
    // identifies the layout by this order.
    grid.Children().Append(strip);
    muxc::Grid::SetRow(host, 1);
    grid.Children().Append(host);
    if (content_host != nullptr) *content_host = box_element(host);
    return box_element(grid);
}

// Anything that is not a tab, or has no string as its tag, reads as an empty key.
hstring tab_key(const IInspectable& tab) {
    auto item = tab.try_as<muxc::TabViewItem>();
    return item ? ::xaml::unbox_value_or<hstring>(item.Tag(), hstring()) : hstring();
}

}  // namespace

// Scoped, so that each early return and any exception in a setter lowers the depth again.
SelectionEchoGuard::SelectionEchoGuard() noexcept { ++selection_echo_depth; }
SelectionEchoGuard::~SelectionEchoGuard() { --selection_echo_depth; }
bool selection_echo_active() noexcept { return selection_echo_depth != 0; }

muxc::TabView find_nav_tab_view(void* handle) {
    auto grid = element_of(handle).try_as<muxc::Grid>();
    // The count is checked before the first child is read, since `GetAt` fails on an index past
    // the end.
    if (!grid || grid.Children().Size() < 2) return nullptr;
    return grid.Children().GetAt(0).try_as<muxc::TabView>();
}

std::vector<muxc::NavigationView> live_sidebar_nav_views() {
    std::vector<muxc::NavigationView> live;
    auto& views = sidebar_nav_views();
    // One pass both prunes and collects. An entry without a XamlRoot is erased and not merely
    // skipped, so it is missing from later calls too unless it is listed again.
    std::erase_if(views, [&](const ::xaml::weak_ref<muxc::NavigationView>& weak) {
        muxc::NavigationView view = weak.get();
        if (!view || !view.XamlRoot()) return true;
        // The result holds strong references, so the views stay alive while the caller uses them.
        live.push_back(view);
        return false;
    });
    return live;
}
std::size_t sidebar_nav_view_count() noexcept { return sidebar_nav_views().size(); }
void list_sidebar_nav_view(const muxc::NavigationView& view) { sidebar_nav_views().push_back(::xaml::make_weak(view)); }

namespace body {

void* yat_xaml_nav_new(uint64_t context, YatXamlIndexFn selection, YatXamlHostSizeFn size, YatXamlContextFn back,
                       void** content_host, int32_t minimal_pane, int32_t right_to_left, int32_t tabs_layout,
                       int32_t add_tab_visible, const char* add_tab_label, YatXamlNavTabFn tab) {
    // The tabs layout has no pane and no back button, so `minimal_pane` and `back` have no effect
    // in it.
    if (tabs_layout != 0)
        return make_tabs_layout(context, selection, size, content_host, right_to_left, add_tab_visible, add_tab_label,
                                tab);
    muxc::NavigationView view;
    view.FlowDirection(right_to_left != 0 ? mux::FlowDirection::RightToLeft : mux::FlowDirection::LeftToRight);
    view.IsSettingsVisible(false);
    view.IsBackButtonVisible(muxc::NavigationViewBackButtonVisible::Collapsed);
    view.IsBackEnabled(false);
    if (minimal_pane == 0) {
        // The sidebar beside the content while the window is wide, a strip of
        // symbols or only its toggle as it narrows.
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Auto);
        view.OpenPaneLength(240);
    } else {
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftMinimal);
        view.IsPaneToggleButtonVisible(false);
        view.IsPaneOpen(false);
    }
    muxc::Canvas host = make_content_host(context, size);
    view.Content(host);
    if (selection != nullptr)
        view.SelectionChanged([context, selection](const muxc::NavigationView& sender,
                                                   const muxc::NavigationViewSelectionChangedEventArgs& e) {
            // Selections written by the setters below run under the guard and stop here, as does
            // the settings entry, which is not a place.
            if (selection_echo_active() || e.IsSettingsSelected()) return;
            IInspectable item = e.SelectedItem();
            // A cleared selection is not reported, unlike in the navigation list, which sends -1.
            if (!item) return;
            if (const std::int32_t index = nav_index_of_item(sender, item); index >= 0) selection(context, index);
        });
    if (back != nullptr)
        view.BackRequested([context, back](const muxc::NavigationView&, const muxc::NavigationViewBackRequestedEventArgs&) {
            back(context);
        });
    // Both handles are made before the out parameter is written, so the caller does not receive a
    // host handle from a call that then fails.
    void* host_handle = content_host != nullptr ? box_element(host) : nullptr;
    void* handle = box_element(view);
    if (content_host != nullptr) *content_host = host_handle;
    // Minimal views are left out because the list serves the toolbar's sidebar toggle.
    if (minimal_pane == 0) list_sidebar_nav_view(view);
    return handle;
}

void yat_xaml_nav_set_items(void* nav, const char* titles, const char* icon_images, const char* icon_vectors,
                            const char* icon_colors, const char* accessory_images, const char* accessory_vectors,
                            const char* accessory_colors, const char* section_headers) {
    // Clearing the items drops the selection, and that event is raised inside this call. The guard
    // has to be in place before it.
    SelectionEchoGuard quiet;
    auto view = element_of(nav).try_as<muxc::NavigationView>();
    if (!view) return;
    const ItemLists lists{split_entries(titles, '\n'),           split_entries(icon_images, '\n'),
                          split_entries(icon_vectors, '\n'),     split_entries(icon_colors, '\n'),
                          split_entries(accessory_images, '\n'), split_entries(accessory_vectors, '\n'),
                          split_entries(accessory_colors, '\n'), split_entries(section_headers, '\n')};
    auto items = view.MenuItems();
    // All items are made anew, so the previous selection is lost and is not restored here;
    // selecting again takes a call to `yat_xaml_nav_set_selected`.
    items.Clear();
    for (std::size_t i = 0; i < lists.titles.size(); ++i) {
        // A section title belongs to the place it stands above, so its row goes in just before
        // that place.
        if (const std::string& header = entry_at(lists.headers, i); !header.empty()) {
            muxc::NavigationViewItemHeader row;
            row.Content(::xaml::box_value(nav_text(header)));
            items.Append(row);
        }
        items.Append(make_nav_item(lists, i));
    }
    nav_refresh_header_visibility(view);
}

void yat_xaml_nav_set_selected(void* nav, int32_t index) {
    SelectionEchoGuard quiet;
    // Tried first because both layouts share this entry point. The strip has no header rows, so
    // the index is used as it is.
    if (auto strip = find_nav_tab_view(nav)) {
        strip.SelectedIndex(index);
        return;
    }
    auto view = element_of(nav).try_as<muxc::NavigationView>();
    if (!view) return;
    IInspectable item = nav_item_at_index(view, index);
    if (!item) {
        // An index without a place, such as -1, clears the selection.
        view.SelectedItem(nullptr);
        return;
    }
    if (!(view.SelectedItem() == item)) view.SelectedItem(item);
}

// Entry i belongs to the i-th place; an empty entry shows no badge. A badge
// that did not change keeps its InfoBadge.
void yat_xaml_nav_set_badges(void* nav, const char* badges) {
    auto view = element_of(nav).try_as<muxc::NavigationView>();
    if (!view) return;
    const std::vector<std::string> entries = split_entries(badges, '\n');
    std::int32_t index = 0;
    for (IInspectable entry : view.MenuItems()) {
        auto item = entry.try_as<muxc::NavigationViewItem>();
        if (!item) continue;
        // Advances for places only, since headers were skipped above, so entry i stays with place
        // i.
        const std::string& text = entry_at(entries, static_cast<std::size_t>(index++));
        if (text.empty()) {
            if (item.InfoBadge()) item.InfoBadge(nullptr);
            continue;
        }
        muxc::InfoBadge badge = item.InfoBadge();
        if (!badge) {
            // A new badge starts with the value -1, a dot, so a text without digits needs no write
            // below.
            badge = muxc::InfoBadge();
            item.InfoBadge(badge);
        }
        if (badge.Value() != badge_value(text)) badge.Value(badge_value(text));
        // The name keeps the full text that the count loses: "99+" shows as 99 but is still read
        // out as "99+".
        AutomationProperties::SetName(badge, nav_text(text));
    }
}

// Tabs are matched by key only, never by position, so a tab keeps its object
// (and its selection) when it only moves or is renamed.
void yat_xaml_nav_tabs_set_items(void* nav, const char* titles, const char* identifiers) {
    SelectionEchoGuard quiet;
    auto strip = find_nav_tab_view(nav);
    if (!strip) return;
    const std::vector<std::string> title_list = split_entries(titles, '\x1F');
    const std::vector<std::string> key_list = split_entries(identifiers, '\x1F');
    // A title without a key, or a key without a title, is ignored.
    const std::size_t n = std::min(title_list.size(), key_list.size());
    std::vector<hstring> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back(nav_text(key_list[i]));
    auto tabs = strip.TabItems();
    // Runs backwards, so a removal does not shift the tabs still to be checked. Removing the
    // dropped ones first leaves only wanted tabs to be put in order.
    for (std::uint32_t i = tabs.Size(); i-- > 0;)
        if (std::find(keys.begin(), keys.end(), tab_key(tabs.GetAt(i))) == keys.end()) tabs.RemoveAt(i);
    // Settles position h and leaves the ones before it alone. With tabs A, B, C and keys C, A, D,
    // B is already gone; C moves from 1 to 0, A is then in place, and D is inserted at 2.
    for (std::size_t h = 0; h < n; ++h) {
        const auto at = static_cast<std::uint32_t>(h);
        // Every match from h on moves to h in turn, so the last one found ends there.
        bool found = false;
        for (std::uint32_t p = at; p < tabs.Size(); ++p) {
            IInspectable candidate = tabs.GetAt(p);
            if (tab_key(candidate) != keys[h]) continue;
            found = true;
            if (p != at) {
                tabs.RemoveAt(p);
                tabs.InsertAt(at, candidate);
            }
        }
        if (!found) {
            muxc::TabViewItem item;
            item.Tag(::xaml::box_value(keys[h]));
            // The position is valid because each earlier round left a tab at its own position, so
            // at least h tabs exist.
            tabs.InsertAt(at, item);
        }
        auto item = tabs.GetAt(at).try_as<muxc::TabViewItem>();
        if (!item) continue;
        const hstring title = nav_text(title_list[h]);
        // Compared first, so an unchanged title causes no new header. The accessible name is set
        // together with it and would otherwise keep the old title.
        if (::xaml::unbox_value_or<hstring>(item.Header(), hstring()) != title) {
            item.Header(::xaml::box_value(title));
            AutomationProperties::SetName(item, title);
        }
    }
}

void yat_xaml_nav_tabs_update(void* nav, int32_t visible) {
    auto strip = find_nav_tab_view(nav);
    if (!strip) return;
    // Collapsing the strip is not enough, as the row's height below becomes a fixed number of
    // pixels and would keep its space; both have to change together.
    strip.Visibility(visible != 0 ? mux::Visibility::Visible : mux::Visibility::Collapsed);
    auto grid = element_of(nav).as<muxc::Grid>();
    if (grid.RowDefinitions().Size() > 0)
        grid.RowDefinitions().GetAt(0).Height(mux::GridLengthHelper_FromPixels(visible != 0 ? 48 : 0));
}

void yat_xaml_nav_set_title(void* nav, const char* title) {
    if (auto view = element_of(nav).try_as<muxc::NavigationView>()) view.Header(::xaml::box_value(hstring_from_utf8(title)));
}

void yat_xaml_nav_set_back_button(void* nav, int32_t visible) {
    auto view = element_of(nav).try_as<muxc::NavigationView>();
    if (!view) return;
    view.IsBackButtonVisible(visible != 0 ? muxc::NavigationViewBackButtonVisible::Visible
                                          : muxc::NavigationViewBackButtonVisible::Collapsed);
    // Set together with the visibility, since a visible but disabled button would raise no back
    // request.
    view.IsBackEnabled(visible != 0);
}

void yat_xaml_nav_set_pane_header(void* nav, void* header) {
    if (auto view = element_of(nav).try_as<muxc::NavigationView>()) view.PaneHeader(element_of(header));
}

void yat_xaml_nav_attach(void* nav, void* content) {
    auto view = element_of(nav).try_as<muxc::NavigationView>();
    if (!view) return;
    // An earlier pane header is removed, so the attached content is not shown below it; a header
    // wanted beside the content has to be set after this call.
    view.PaneHeader(nullptr);
    view.PaneCustomContent(element_of(content));
}

void yat_xaml_nav_set_pane_mode(void* nav, int32_t mode) {
    auto view = element_of(nav).try_as<muxc::NavigationView>();
    if (!view) return;
    switch (mode) {
    case 1:
        // The same settings as a view created with a minimal pane.
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftMinimal);
        view.IsPaneToggleButtonVisible(false);
        view.IsPaneOpen(false);
        break;
    case 2:
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Top);
        view.IsPaneToggleButtonVisible(false);
        break;
    case 3:
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::LeftCompact);
        view.IsPaneToggleButtonVisible(false);
        break;
    default:
        // Also reached for mode 0 and unknown numbers: the width of the window then decides how
        // the pane shows.
        view.PaneDisplayMode(muxc::NavigationViewPaneDisplayMode::Auto);
        view.OpenPaneLength(240);
        break;
    }
    // Last, as it reads the mode just set.
    nav_refresh_header_visibility(view);
}

}  // namespace body

}  // namespace yat::xaml
