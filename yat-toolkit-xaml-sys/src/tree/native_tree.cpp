// The native tree: a TreeView whose rows show content the backend builds and
// lays out itself. Each row key has one content host (a Canvas) for the life of
// the tree; the shim moves it into whichever container shows the row, so a
// rebuild or a recycled container never loses the backend's content.
//
// The record is shared: the map of trees holds it, handlers and posted reports
// hold it weakly, so anything that fires after `yat_xaml_tree_forget` does
// nothing. While the record is suppressed (a rebuild, or a change the shim or
// the backend makes) expansion and selection are not reported; the layout
// callback still runs, since rows may have moved.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "host/guard.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/hosting.hpp"
#include "yat/platform/xaml/navigation.hpp"

namespace yat::xaml {

namespace {

namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
using ::xaml::IInspectable;
using mux::Automation::AutomationProperties;

struct YatNativeTree {
    muxc::TreeView tree{nullptr};
    std::map<std::uint64_t, muxc::TreeViewNode> nodes;
    std::map<std::uint64_t, muxc::Canvas> hosts;
    std::set<std::uint64_t> unselectable;
    std::vector<std::uint64_t> last_selection;
    bool suppressed = false;
    bool report_pending = false;
    bool list_hooked = false;
    double row_height = 36;
    void* handle = nullptr;
    std::uint64_t context = 0;
    YatXamlTreeExpansionFn on_expand = nullptr;
    YatXamlTreeSelectionFn on_selection = nullptr;
    YatXamlTreeLayoutFn on_layout = nullptr;
};

using TreeRecord = std::shared_ptr<YatNativeTree>;

std::map<void*, TreeRecord>& native_trees() {
    static auto* trees = new std::map<void*, TreeRecord>();
    return *trees;
}

TreeRecord tree_record(void* handle) {
    auto& trees = native_trees();
    auto found = trees.find(handle);
    return found == trees.end() ? nullptr : found->second;
}

// Raised for the length of a change the shim makes to its own tree.
class Suppressed {
public:
    explicit Suppressed(YatNativeTree& tree) : tree_(tree) { tree_.suppressed = true; }
    ~Suppressed() { tree_.suppressed = false; }
    Suppressed(const Suppressed&) = delete;
    Suppressed& operator=(const Suppressed&) = delete;

private:
    YatNativeTree& tree_;
};

constexpr const char16_t* kRowTemplate =
    u"<DataTemplate xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\"><Grid/></DataTemplate>";

std::uint64_t tree_node_id(const YatNativeTree& tree, const muxc::TreeViewNode& node) {
    for (const auto& [key, known] : tree.nodes)
        if (known == node) return key;
    return 0;
}

void layout(const YatNativeTree& tree) {
    if (tree.on_layout != nullptr) tree.on_layout(tree.handle);
}

muxc::Grid template_root(const mux::DependencyObject& container) {
    auto item = container.try_as<muxc::TreeViewItem>();
    return item ? item.ContentTemplateRoot().try_as<muxc::Grid>() : muxc::Grid(nullptr);
}

void run_selection_report(void* data) {
    std::unique_ptr<std::weak_ptr<YatNativeTree>> weak(static_cast<std::weak_ptr<YatNativeTree>*>(data));
    TreeRecord tree = weak->lock();
    if (!tree) return;
    try {
        tree->report_pending = false;
        std::vector<std::uint64_t> keys;
        auto selected = tree->tree.SelectedNodes();
        for (std::uint32_t i = 0, n = selected.Size(); i < n; ++i) keys.push_back(tree_node_id(*tree, selected.GetAt(i)));
        for (std::uint64_t key : keys) {
            if (!tree->unselectable.contains(key)) continue;
            // The user's choice of a row that may not be selected is undone quietly.
            Suppressed quiet(*tree);
            selected.Clear();
            for (std::uint64_t kept : tree->last_selection)
                if (auto node = tree->nodes.find(kept); node != tree->nodes.end()) selected.Append(node->second);
            return;
        }
        if (keys == tree->last_selection) return;
        tree->last_selection = keys;
        if (tree->on_selection != nullptr)
            tree->on_selection(tree->context, keys.data(), static_cast<std::int32_t>(keys.size()));
    } catch (...) {
        // A posted report has no caller to answer: a platform failure ends it.
    }
}

void drop_selection_report(void* data) { delete static_cast<std::weak_ptr<YatNativeTree>*>(data); }

void hook_inner_list(const TreeRecord& tree) {
    std::vector<mux::DependencyObject> stack{tree->tree};
    while (!stack.empty()) {
        mux::DependencyObject at = stack.back();
        stack.pop_back();
        if (auto list = at.try_as<muxc::ListViewBase>()) {
            std::weak_ptr<YatNativeTree> weak = tree;
            list.ContainerContentChanging([weak](const muxc::ListViewBase&, const muxc::ContainerContentChangingEventArgs& e) {
                TreeRecord record = weak.lock();
                if (!record) return;
                if (e.InRecycleQueue())
                    if (auto root = template_root(e.ItemContainer())) root.Children().Clear();
                layout(*record);
            });
            tree->list_hooked = true;
            return;
        }
        const std::int32_t n = mux::Media::VisualTreeHelper::GetChildrenCount(at);
        for (std::int32_t i = n - 1; i >= 0; --i) stack.push_back(mux::Media::VisualTreeHelper::GetChild(at, i));
    }
}

template <class F>
auto weakly(const TreeRecord& tree, F body) {
    return [weak = std::weak_ptr<YatNativeTree>(tree), body](const auto&, const auto& args) {
        if (TreeRecord record = weak.lock()) body(record, args);
    };
}

void register_tree_handlers(const TreeRecord& tree) {
    auto expanded = [](const TreeRecord& record, const muxc::TreeViewNode& node, std::int32_t flag) {
        if (record->suppressed) return;
        if (record->on_expand != nullptr) record->on_expand(record->context, tree_node_id(*record, node), flag);
        layout(*record);
    };
    tree->tree.Expanding(weakly(tree, [expanded](const TreeRecord& r, const muxc::TreeViewExpandingEventArgs& e) {
        expanded(r, e.Node(), 1);
    }));
    tree->tree.Collapsed(weakly(tree, [expanded](const TreeRecord& r, const muxc::TreeViewCollapsedEventArgs& e) {
        expanded(r, e.Node(), 0);
    }));
    tree->tree.SelectionChanged(weakly(tree, [](const TreeRecord& r, const muxc::TreeViewSelectionChangedEventArgs&) {
        if (r->suppressed || r->report_pending) return;
        r->report_pending = true;
        // After this turn: several changes of one gesture make one report.
        ::yat_xaml_post(&run_selection_report, new std::weak_ptr<YatNativeTree>(r), &drop_selection_report);
    }));
    tree->tree.SizeChanged(weakly(tree, [](const TreeRecord& r, const mux::SizeChangedEventArgs&) { layout(*r); }));
    tree->tree.Loaded(weakly(tree, [](const TreeRecord& r, const mux::RoutedEventArgs&) {
        if (!r->list_hooked) hook_inner_list(r);
        layout(*r);
    }));
}

}  // namespace

namespace body {

void* yat_xaml_tree_new(uint64_t context, double row_height, double, int32_t selectable, int32_t multiple,
                        YatXamlTreeExpansionFn expansion, YatXamlTreeSelectionFn selection,
                        YatXamlTreeLayoutFn layout_fn) {
    auto tree = std::make_shared<YatNativeTree>();
    tree->tree = muxc::TreeView();
    tree->row_height = row_height;
    tree->context = context;
    tree->on_expand = expansion;
    tree->on_selection = selection;
    tree->on_layout = layout_fn;
    tree->tree.SelectionMode(selectable == 0  ? muxc::TreeViewSelectionMode::None
                             : multiple != 0 ? muxc::TreeViewSelectionMode::Multiple
                                             : muxc::TreeViewSelectionMode::Single);
    tree->tree.CanDragItems(false);
    tree->tree.CanReorderItems(false);
    tree->tree.ItemTemplate(mux::Markup::XamlReader::Load(kRowTemplate).as<mux::DataTemplate>());
    std::unique_ptr<ElementHandle> handle(static_cast<ElementHandle*>(box_element(tree->tree)));
    tree->handle = handle.get();
    register_tree_handlers(tree);
    native_trees().insert_or_assign(tree->handle, tree);
    return handle.release();
}

void yat_xaml_tree_clear(void* handle) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return;
    // Stays suppressed through the adds, until the rebuild ends.
    tree->suppressed = true;
    tree->tree.SelectedNodes().Clear();
    for (auto& [key, node] : tree->nodes) node.Content(nullptr);
    tree->tree.RootNodes().Clear();
    tree->nodes.clear();
    tree->unselectable.clear();
}

void yat_xaml_tree_add_node(void* handle, uint64_t key, uint64_t parent, int32_t has_parent, const char* title,
                            int32_t has_unrealized_children, int32_t unselectable, int32_t expanded) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return;
    muxc::TreeViewNode node;
    node.HasUnrealizedChildren(has_unrealized_children != 0);
    node.IsExpanded(expanded != 0);
    auto host = tree->hosts.find(key);
    if (host == tree->hosts.end()) {
        muxc::Canvas canvas;
        canvas.Height(tree->row_height);
        canvas.HorizontalAlignment(mux::HorizontalAlignment::Stretch);
        // The backend mirrors the row's content itself.
        canvas.FlowDirection(mux::FlowDirection::LeftToRight);
        host = tree->hosts.emplace(key, canvas).first;
    }
    AutomationProperties::SetName(host->second, hstring_from_utf8(title));
    node.Content(host->second);
    tree->nodes.emplace(key, node);
    if (unselectable != 0) tree->unselectable.insert(key);
    if (auto up = tree->nodes.find(parent); has_parent != 0 && up != tree->nodes.end() && !(up->second == node)) {
        up->second.Children().Append(node);
        up->second.HasUnrealizedChildren(false);
    } else {
        tree->tree.RootNodes().Append(node);
    }
}

void yat_xaml_tree_end_update(void* handle) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return;
    tree->suppressed = false;
    layout(*tree);
}

void yat_xaml_tree_set_selection(void* handle, const uint64_t* keys, int32_t count) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return;
    Suppressed quiet(*tree);
    auto selected = tree->tree.SelectedNodes();
    selected.Clear();
    tree->last_selection.clear();
    for (int32_t i = 0; keys != nullptr && i < count; ++i) {
        auto node = tree->nodes.find(keys[i]);
        if (node == tree->nodes.end() || tree->unselectable.contains(keys[i])) continue;
        selected.Append(node->second);
        tree->last_selection.push_back(keys[i]);
    }
}

void yat_xaml_tree_set_expanded(void* handle, uint64_t key, int32_t expanded) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return;
    auto node = tree->nodes.find(key);
    if (node == tree->nodes.end()) return;
    {
        Suppressed quiet(*tree);
        node->second.IsExpanded(expanded != 0);
    }
    layout(*tree);
}

// 1 only for a row shown in a realised container whose host is placed there:
// a row merely inside expanded parents has nowhere to bind its content yet.
int32_t yat_xaml_tree_layout_node(void* handle, uint64_t key, double* width) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return 0;
    auto node = tree->nodes.find(key);
    auto host = tree->hosts.find(key);
    if (node == tree->nodes.end() || host == tree->hosts.end()) return 0;
    int level = 1;
    for (muxc::TreeViewNode up = node->second.Parent(); up; up = up.Parent()) {
        if (!up.IsExpanded()) return 0;
        ++level;
    }
    auto container = tree->tree.ContainerFromNode(node->second).try_as<muxc::TreeViewItem>();
    muxc::Grid root = container ? template_root(container) : muxc::Grid(nullptr);
    if (!root) return 0;
    muxc::Canvas canvas = host->second;
    AutomationProperties::SetName(container, AutomationProperties::GetName(canvas));
    if (!(mux::Media::VisualTreeHelper::GetParent(canvas) == root)) {
        if (auto panel = mux::Media::VisualTreeHelper::GetParent(canvas).try_as<muxc::Panel>()) {
            std::uint32_t at = 0;
            if (panel.Children().IndexOf(canvas, at)) panel.Children().RemoveAt(at);
        }
        root.Children().Clear();
        root.Children().Append(canvas);
    }
    // A container realised since the last layout pass has no width yet: it
    // stretches across the tree, so the tree's width stands in for it.
    const double across = container.ActualWidth() > 0 ? container.ActualWidth() : tree->tree.ActualWidth();
    double fitted = across - 24.0 * level - 16.0;
    if (!(fitted > 1.0)) fitted = 1.0;
    canvas.Width(fitted);
    if (width != nullptr) *width = fitted;
    return 1;
}

// A key the tree never had is a failure: the guard answers null.
void* yat_xaml_tree_node_host(void* handle, uint64_t key) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return nullptr;
    return box_element(tree->hosts.at(key));
}

void yat_xaml_tree_reveal(void* handle, uint64_t key) {
    TreeRecord tree = tree_record(handle);
    if (!tree) return;
    auto node = tree->nodes.find(key);
    if (node == tree->nodes.end()) return;
    if (auto container = tree->tree.ContainerFromNode(node->second).try_as<mux::UIElement>())
        container.StartBringIntoView();
}

void yat_xaml_tree_forget(void* handle) { native_trees().erase(handle); }

}  // namespace body

}  // namespace yat::xaml
