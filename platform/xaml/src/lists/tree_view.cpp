// TreeView, TreeViewNode and TreeViewItem: rows for the expanded nodes,
// expanding and collapsing, selection, and the inner list's container events.
#include <algorithm>
#include <unordered_map>

#include "navigation/composites.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
using Windows::Foundation::Collections::IVector;
using namespace impl;

namespace impl::tree_view {

// Keeps a flat list of rows in step with a tree of nodes. Nodes own their children through
// NodeList and point back weakly, so a node can climb to its tree. Edits of a NodeList and changes
// of IsExpanded or HasUnrealizedChildren lead to refresh(), which walks the expanded nodes, reuses
// the containers of rows that stay and raises ContainerContentChanging for rows that come or go.
// Taps and edits of SelectedNodes change Parts::selected and then hand the former list to
// selection_changed(), which marks the rows and reports the difference.
constexpr double kIndent = 24;
constexpr double kChevronWidth = 16;

struct NodeData;
NodeData& data_of(Node& node);
void refresh(Node& tree);
NodePtr tree_of(Node& node);

// A list of nodes: the TreeView's roots or a node's children. Every change
// links the node to its place and shows the rows again.
struct NodeList final : Windows::Foundation::Collections::VectorStore<muxc::TreeViewNode> {
    std::weak_ptr<Node> parent;  // a node, or the tree for its roots
    // Set on a TreeView's root list; a node's child list leaves it empty and finds the tree
    // through parent.
    std::weak_ptr<Node> tree;
    std::vector<muxc::TreeViewNode> items;
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    muxc::TreeViewNode get(std::uint32_t i) const override { return items[i]; }
    void insert(std::uint32_t i, const muxc::TreeViewNode& v) override;
    void set(std::uint32_t i, const muxc::TreeViewNode& v) override {
        remove(i);
        insert(i, v);
    }
    void remove(std::uint32_t i) override;
    // A list whose nodes hang in no tree finds none here and skips the refresh; the rows appear
    // when an ancestor is put into a tree.
    void changed() const {
        NodePtr t = tree.lock();
        if (!t)
            if (NodePtr p = parent.lock()) t = tree_of(*p);
        if (t) refresh(*t);
    }
};

// Ownership runs downwards only: the node holds its list and the list holds the child handles. The
// links back are weak, so a parent and its child do not keep each other alive.
struct NodeData {
    std::shared_ptr<NodeList> children = std::make_shared<NodeList>();
    std::weak_ptr<Node> parent;  // the node whose children hold it
    std::weak_ptr<Node> tree;    // set on root nodes
};
NodeData& data_of(Node& node) { return state_of<NodeData>(node); }

void NodeList::insert(std::uint32_t i, const muxc::TreeViewNode& v) {
    if (!v) throw hresult_error(E_INVALIDARG);
    auto& d = data_of(self(v));
    // A node sits in one list at a time; it must be removed from the old one first. Since
    // expired() is tested, a node whose former parent is gone counts as free.
    if (!d.parent.expired() || !d.tree.expired()) throw hresult_error(E_ELEMENT_HAS_PARENT);
    items.insert(items.begin() + i, v);
    // A node gets one of the two links: a root gets tree and no parent, a child gets parent and an
    // empty tree. tree_of() and Parent() rely on this.
    d.parent = parent.lock() && !tree.lock() ? parent : std::weak_ptr<Node>{};
    d.tree = tree;
    changed();
}
void NodeList::remove(std::uint32_t i) {
    // The links are cleared before the erase, because d refers to state of a node whose last
    // handle may be the one in items.
    auto& d = data_of(self(items[i]));
    d.parent.reset();
    d.tree.reset();
    items.erase(items.begin() + i);
    changed();
}

// Climbs the parent links until a node with a tree link, which is a root. A grandchild of a root
// takes two steps up. Null means that the topmost node is in no tree.
NodePtr tree_of(Node& node) {
    NodePtr n = node.me.lock();
    while (n) {
        auto& d = data_of(*n);
        if (NodePtr t = d.tree.lock()) return t;
        n = d.parent.lock();
    }
    return nullptr;
}

struct Row {
    NodePtr node, container;
};
// State of one TreeView. rows mirrors the panel's children in order. selected is kept by node, not
// by row, so a node hidden by a collapsed parent stays selected.
struct Parts {
    NodePtr list, panel;
    std::shared_ptr<NodeList> roots = std::make_shared<NodeList>();
    std::vector<Row> rows;
    std::vector<muxc::TreeViewNode> selected;
};
Parts& parts_of(Node& tree) { return state_of<Parts>(tree); }

struct ItemParts {
    NodePtr indent, chevron, body, root;  // root: what the ItemTemplate made
    std::weak_ptr<Node> node;
    // What the row shows now: a refresh touches every row and writes only what changed.
    std::int32_t depth = -1;
    const char16_t* glyph = nullptr;
};
struct ContainerArgs {
    bool recycling = false;
    IInspectable container, item;
};
struct NodeArgs {
    IInspectable node;
};
struct TreeSelectionArgs {
    IVector<IInspectable> added{nullptr};
    IVector<IInspectable> removed{nullptr};
};

// Raised on the inner list, not on the TreeView, so handlers must be attached to that list.
void container_event(Node& tree, const Row& row, bool recycling) {
    auto& p = parts_of(tree);
    raise_with(*p.list, "ContainerContentChanging", muxc::ContainerContentChangingEventArgs::class_info(),
               [&](Node& args) { state_of<ContainerArgs>(args) = {recycling, handle_of(row.container), handle_of(row.node)}; });
}

// Each level adds 24, so a row at depth 2 gets an indent of 48 and a root gets 0.
void indent(Node& container, std::int32_t depth) {
    auto& ip = state_of<ItemParts>(container);
    if (ip.depth == depth) return;
    ip.depth = depth;
    as_handle<muxc::Border>(ip.indent).Width(kIndent * depth);
}

// Builds the row for a node that has none. The container keeps only a weak link to its node, which
// tapped() locks to learn what was hit.
NodePtr make_container(Node& tree, const NodePtr& node, std::int32_t depth) {
    muxc::TreeViewItem item;
    auto& ip = state_of<ItemParts>(self(item));
    ip.node = node;
    indent(*item.node(), depth);
    auto content = get_as<IInspectable>(*node, P_TreeViewNode_Content);
    // A template wins over the node's Content. Its root is kept in ip.root so that
    // ContentTemplateRoot() can give it to a ContainerContentChanging handler.
    if (auto made = get_as<mux::DataTemplate>(tree, P_TreeView_ItemTemplate)) {
        ip.root = made.LoadContent().as<mux::UIElement>().node();
        as_handle<muxc::ContentControl>(ip.body).Content(as_handle<mux::UIElement>(ip.root));
    } else if (content && !content.try_as<mux::UIElement>()) {
        // Without a template a row shows its node's Content as text; an element stays with the application.
        as_handle<muxc::ContentControl>(ip.body).Content(content);
    }
    return item.node();
}

void chevron_of(const Row& row) {
    auto& ip = state_of<ItemParts>(*row.container);
    // HasUnrealizedChildren gives a chevron to a node whose children are not added yet, so the
    // user can expand it and an Expanding handler can supply them.
    bool expandable = data_of(*row.node).children->size() > 0 ||
                      get_as<bool>(*row.node, P_TreeViewNode_HasUnrealizedChildren);
    bool expanded = get_as<bool>(*row.node, P_TreeViewNode_IsExpanded);
    // No glyph for a leaf, a triangle pointing down when expanded and one pointing right when
    // collapsed.
    const char16_t* glyph = !expandable ? u"" : expanded ? u"\u25BE" : u"\u25B8";
    // Comparing pointers is enough, because ip.glyph is only ever set from the literals above; a
    // mismatch would cost no more than one extra write.
    if (ip.glyph == glyph) return;
    ip.glyph = glyph;
    as_handle<muxc::ContentControl>(ip.chevron).Content(*glyph ? box_value(glyph) : IInspectable(nullptr));
}

// The rows the expanded nodes show, in order: containers are kept for rows
// that stay, made for new ones and let go (reported as recycled) for the rest.
void refresh(Node& tree) {
    auto& p = parts_of(tree);
    std::vector<std::pair<NodePtr, std::int32_t>> shown;
    // Depth-first, parent before children. With roots A (expanded, holding B and C) and D this
    // gives A 0, B 1, C 1, D 0; were A collapsed, only A and D would remain. The lambda takes
    // itself as an argument in order to recurse.
    auto walk = [&](auto& self_walk, const std::vector<muxc::TreeViewNode>& nodes, std::int32_t depth) -> void {
        for (const auto& n : nodes) {
            shown.emplace_back(n.node(), depth);
            if (get_as<bool>(*n.node(), P_TreeViewNode_IsExpanded))
                self_walk(self_walk, data_of(*n.node()).children->items, depth + 1);
        }
    };
    walk(walk, p.roots->items, 0);
    std::unordered_map<const Node*, std::size_t> had;  // a row's index in p.rows, by its node
    for (std::size_t i = 0; i < p.rows.size(); ++i) had.emplace(p.rows[i].node.get(), i);
    std::vector<Row> rows, fresh;
    std::vector<bool> is_fresh;
    for (auto& [node, depth] : shown) {
        auto kept = had.find(node.get());
        // The second test fails for a row already taken over in this pass, so one container is not
        // used for two places.
        if (kept != had.end() && p.rows[kept->second].node) {
            Row& row = p.rows[kept->second];
            indent(*row.container, depth);
            rows.push_back(row);
            // Marks the old row as taken, after its copy went into rows. Old rows that still have
            // a node after this loop are the ones to let go.
            row.node = nullptr;
            is_fresh.push_back(false);
        } else {
            rows.push_back({node, make_container(tree, node, depth)});
            fresh.push_back(rows.back());
            is_fresh.push_back(true);
        }
    }
    std::vector<Row> gone;
    for (const Row& r : p.rows)
        if (r.node) gone.push_back(r);
    // Rows that stay keep their place in the panel where they can, so their
    // content is not taken out of the live tree (and loaded again) for nothing.
    for (const Row& r : gone) {
        auto& kids = p.panel->children;
        if (auto at = std::ranges::find(kids, r.container); at != kids.end())
            remove_child(*p.panel, static_cast<std::size_t>(at - kids.begin()));
    }
    // Stored before any event is raised, so ContainerFromNode() and NodeFromContainer() already
    // answer for the new rows inside a handler.
    p.rows = rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        chevron_of(rows[i]);
        // Kept rows already show their selection (selection_changed keeps every row in step).
        if (is_fresh[i])
            set_local(*rows[i].container, P_ListViewItem_IsSelected,
                      std::ranges::find(p.selected, as_handle<muxc::TreeViewNode>(rows[i].node)) != p.selected.end());
        auto& kids = p.panel->children;
        // After step i the first i + 1 children match the rows. With panel A, D and rows A, B, D,
        // step 1 inserts B before D and step 2 finds D in place.
        if (i < kids.size() && kids[i] == rows[i].container) continue;
        // A container found elsewhere must lie after i, since the places before it are settled, so
        // taking it out does not shift the insert position.
        if (auto at = std::ranges::find(kids, rows[i].container); at != kids.end())
            remove_child(*p.panel, static_cast<std::size_t>(at - kids.begin()));
        insert_child(*p.panel, i, rows[i].container);
    }
    // Events come last, when panel and rows agree. The loops run over local vectors, so a handler
    // that edits the tree and causes another refresh does not disturb them.
    for (const Row& r : gone) container_event(tree, r, true);
    for (const Row& r : fresh) container_event(tree, r, false);
}

// Call this after p.selected has changed, with the list as it was before. From A to B it reports B
// as added and A as removed.
void selection_changed(Node& tree, std::vector<muxc::TreeViewNode> before) {
    auto& p = parts_of(tree);
    auto added = single_threaded_vector<IInspectable>(), removed = single_threaded_vector<IInspectable>();
    for (const auto& n : p.selected)
        if (std::ranges::find(before, n) == before.end()) added.Append(n);
    for (const auto& n : before)
        if (std::ranges::find(p.selected, n) == p.selected.end()) removed.Append(n);
    // Rows are marked before the early return and before the event, so a handler sees containers
    // that match the selection.
    for (const Row& r : p.rows)
        set_local(*r.container, P_ListViewItem_IsSelected,
                  std::ranges::find(p.selected, as_handle<muxc::TreeViewNode>(r.node)) != p.selected.end());
    // Tapping the selected node again in Single mode ends here and raises nothing.
    if (added.Size() == 0 && removed.Size() == 0) return;
    raise_with(tree, "SelectionChanged", muxc::TreeViewSelectionChangedEventArgs::class_info(),
               [&](Node& args) { state_of<TreeSelectionArgs>(args) = {added, removed}; });
}

// SelectedNodes: changes from code report like the user's.
struct SelectedList final : Windows::Foundation::Collections::VectorStore<muxc::TreeViewNode> {
    std::weak_ptr<Node> tree;
    // The link is weak, so a list kept by the application does not keep the TreeView alive; using
    // it after the tree is gone throws.
    Node& owner() const {
        NodePtr t = tree.lock();
        if (!t) throw hresult_error(E_ILLEGAL_METHOD_CALL);
        return *t;
    }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(parts_of(owner()).selected.size()); }
    muxc::TreeViewNode get(std::uint32_t i) const override { return parts_of(owner()).selected[i]; }
    void insert(std::uint32_t i, const muxc::TreeViewNode& v) override {
        if (!v) throw hresult_error(E_INVALIDARG);
        auto& s = parts_of(owner()).selected;
        if (std::ranges::find(s, v) != s.end()) return;  // a node is selected once
        // Copied before the edit, because selection_changed() finds what was added and removed by
        // comparing the two lists.
        auto before = s;
        s.insert(s.begin() + i, v);
        selection_changed(owner(), before);
    }
    void set(std::uint32_t i, const muxc::TreeViewNode& v) override {
        auto& s = parts_of(owner()).selected;
        auto before = s;
        s[i] = v;
        selection_changed(owner(), before);
    }
    void remove(std::uint32_t i) override {
        auto& s = parts_of(owner()).selected;
        auto before = s;
        s.erase(s.begin() + i);
        selection_changed(owner(), before);
    }
};

// Runs when IsExpanded has changed, whether by a tap or from code. A node in no tree raises
// nothing; its new state is read by the first refresh after it joins one.
void expansion_changed(Node& node) {
    NodePtr tree = tree_of(node);
    if (!tree) return;
    bool expanded = get_as<bool>(node, P_TreeViewNode_IsExpanded);
    const ClassInfo& cls = expanded ? muxc::TreeViewExpandingEventArgs::class_info()
                                    : muxc::TreeViewCollapsedEventArgs::class_info();
    // Raised before the refresh, so children that an Expanding handler adds are there when the
    // rows are worked out. IsExpanded already has its new value at this point.
    raise_with(*tree, expanded ? "Expanding" : "Collapsed", cls,
               [&](Node& args) { state_of<NodeArgs>(args).node = handle_of(node.me.lock()); });
    refresh(*tree);
}

void tapped(Node& tree, const IInspectable& args) {
    NodePtr hit = self(args).event.source.node();
    NodePtr item = nearest_of(hit, muxc::TreeViewItem::class_info(), &tree);
    if (!item) return;
    auto& ip = state_of<ItemParts>(*item);
    NodePtr node = ip.node.lock();
    if (!node) return;
    // Chevron and body are both ContentControls, so the nearest one around the hit tells them
    // apart. A tap on the chevron toggles the node and leaves the selection alone.
    if (nearest_of(hit, muxc::ContentControl::class_info(), item.get()) == ip.chevron) {
        // Setting the property is all that is needed: the change callback from the TreeViewNode
        // constructor raises the event and refreshes the rows.
        set_local(*node, P_TreeViewNode_IsExpanded, !get_as<bool>(*node, P_TreeViewNode_IsExpanded));
        return;
    }
    auto& p = parts_of(tree);
    auto before = p.selected;
    auto handle = as_handle<muxc::TreeViewNode>(node);
    // None leaves the selection as it is, Single replaces it with the tapped node, and Multiple
    // adds the node or takes it out if it was in.
    switch (get_as<muxc::TreeViewSelectionMode>(tree, P_TreeView_SelectionMode)) {
        case muxc::TreeViewSelectionMode::None:
            return;
        case muxc::TreeViewSelectionMode::Single:
            p.selected = {handle};
            break;
        case muxc::TreeViewSelectionMode::Multiple:
            if (auto at = std::ranges::find(p.selected, handle); at != p.selected.end())
                p.selected.erase(at);
            else
                p.selected.push_back(handle);
            break;
    }
    selection_changed(tree, before);
}

}  // namespace impl::tree_view

namespace Microsoft::UI::Xaml::Controls {

TreeViewNode::TreeViewNode() : DependencyObject(take_node, make_node(class_info())) {
    // Lets the child list link inserted nodes to this one and reach the tree through it.
    tree_view::data_of(*node_).children->parent = node_;
    on_changes(*node_, {&P_TreeViewNode_IsExpanded}, &tree_view::expansion_changed);
    // No row comes or goes through this property, but refresh() also updates the chevron, which
    // depends on it.
    on_changes(*node_, {&P_TreeViewNode_HasUnrealizedChildren}, [](Node& n) {
        if (NodePtr tree = tree_view::tree_of(n)) tree_view::refresh(*tree);
    });
}
IVector<TreeViewNode> TreeViewNode::Children() const {
    return IVector<TreeViewNode>(tree_view::data_of(self(*this)).children);
}
// Null for a root as well as for a detached node, since a root carries only the tree link.
TreeViewNode TreeViewNode::Parent() const {
    NodePtr p = tree_view::data_of(self(*this)).parent.lock();
    return p ? as_handle<TreeViewNode>(p) : TreeViewNode(nullptr);
}
// Counts the parents: 0 for a root, 2 for its grandchild. For a shown node this equals the depth
// refresh() works out.
std::int32_t TreeViewNode::Depth() const {
    std::int32_t depth = 0;
    for (TreeViewNode p = Parent(); p; p = p.Parent()) ++depth;
    return depth;
}
bool TreeViewNode::HasChildren() const { return tree_view::data_of(self(*this)).children->size() > 0; }

// Lays out indent, chevron and body from left to right; make_container() then fills them for one
// node.
TreeViewItem::TreeViewItem() : ListViewItem(take_node, make_node(class_info())) {
    StackPanel row;
    row.Orientation(Orientation::Horizontal);
    Border indent;
    ContentControl chevron;
    chevron.Name(u"ExpandCollapseChevron");
    // The width is fixed even when the glyph is empty, so a leaf's text lines up with that of its
    // expandable siblings: at depth 1 both start at 24 + 16 = 40.
    chevron.Width(tree_view::kChevronWidth);
    chevron.Background(Media::SolidColorBrush(Windows::UI::Color{}));  // takes taps over its whole box
    chevron.VerticalAlignment(VerticalAlignment::Center);
    ContentControl body;
    body.VerticalAlignment(VerticalAlignment::Center);
    for (UIElement e : {UIElement(indent), UIElement(chevron), UIElement(body)}) row.Children().Append(e);
    auto& ip = state_of<tree_view::ItemParts>(*node_);
    ip.indent = indent.node(), ip.chevron = chevron.node(), ip.body = body.node();
    set_single_child(*node_, row.node());
}
// Null when the row was made without an ItemTemplate.
UIElement TreeViewItem::ContentTemplateRoot() const {
    NodePtr root = state_of<tree_view::ItemParts>(self(*this)).root;
    return root ? as_handle<UIElement>(root) : UIElement(nullptr);
}

bool ContainerContentChangingEventArgs::InRecycleQueue() const {
    return state_of<tree_view::ContainerArgs>(self(*this)).recycling;
}
ListViewItem ContainerContentChangingEventArgs::ItemContainer() const {
    return state_of<tree_view::ContainerArgs>(self(*this)).container.as<ListViewItem>();
}
// Gives the TreeViewNode of the row, not that node's Content.
IInspectable ContainerContentChangingEventArgs::Item() const {
    return state_of<tree_view::ContainerArgs>(self(*this)).item;
}
bool ContainerContentChangingEventArgs::Handled() const { return self(*this).event.handled; }
void ContainerContentChangingEventArgs::Handled(bool value) const { self(*this).event.handled = value; }
YAT_XAML_EVENT_IMPL_SENT_AS(ListViewBase, ContainerContentChangingHandler, ListViewBase,
                            ContainerContentChangingEventArgs, ContainerContentChanging)

TreeViewNode TreeViewExpandingEventArgs::Node() const {
    return state_of<tree_view::NodeArgs>(self(*this)).node.as<TreeViewNode>();
}
TreeViewNode TreeViewCollapsedEventArgs::Node() const {
    return state_of<tree_view::NodeArgs>(self(*this)).node.as<TreeViewNode>();
}
IVector<IInspectable> TreeViewSelectionChangedEventArgs::AddedItems() const {
    return state_of<tree_view::TreeSelectionArgs>(self(*this)).added;
}
IVector<IInspectable> TreeViewSelectionChangedEventArgs::RemovedItems() const {
    return state_of<tree_view::TreeSelectionArgs>(self(*this)).removed;
}

TreeView::TreeView() : Control(take_node, make_node(class_info())) {
    auto& p = tree_view::parts_of(*node_);
    // Marks this list as the root list: nodes inserted into it get a tree link in place of a
    // parent.
    p.roots->tree = node_;
    // The inner list wraps a ScrollViewer around the panel whose children are the row containers.
    // refresh() edits that panel directly.
    p.list = make_node(TreeViewList::class_info());
    ScrollViewer scroll;
    StackPanel panel;
    scroll.Content(panel);
    set_single_child(*p.list, scroll.node());
    p.panel = panel.node();
    set_single_child(*node_, p.list);
    // Held weakly, because the handler is stored on the node itself and a strong pointer would
    // keep the tree alive.
    std::weak_ptr<Node> weak = node_;
    add_handler(*node_, "Tapped", [weak](const IInspectable&, const IInspectable& args) {
        if (NodePtr tree = weak.lock()) tree_view::tapped(*tree, args);
    });
}
// Hands out the tree's own store, so edits through the result go through NodeList and refresh the
// rows.
IVector<TreeViewNode> TreeView::RootNodes() const { return IVector<TreeViewNode>(tree_view::parts_of(self(*this)).roots); }
IVector<TreeViewNode> TreeView::SelectedNodes() const {
    auto store = std::make_shared<tree_view::SelectedList>();
    store->tree = self(*this).me;
    return IVector<TreeViewNode>(store);
}
// Looks only among the rows shown now: a node under a collapsed parent has no container and gives
// null.
DependencyObject TreeView::ContainerFromNode(const TreeViewNode& node) const {
    if (!node) return nullptr;
    auto& rows = tree_view::parts_of(self(*this)).rows;
    auto row = std::ranges::find(rows, node.node(), &tree_view::Row::node);
    return row == rows.end() ? DependencyObject(nullptr) : as_handle<DependencyObject>(row->container);
}
TreeViewNode TreeView::NodeFromContainer(const DependencyObject& container) const {
    if (!container) return nullptr;
    auto& rows = tree_view::parts_of(self(*this)).rows;
    auto row = std::ranges::find(rows, container.node(), &tree_view::Row::container);
    return row == rows.end() ? TreeViewNode(nullptr) : as_handle<TreeViewNode>(row->node);
}
YAT_XAML_EVENT_IMPL_SENT_AS(TreeView, ExpandingHandler, TreeView, TreeViewExpandingEventArgs, Expanding)
YAT_XAML_EVENT_IMPL_SENT_AS(TreeView, CollapsedHandler, TreeView, TreeViewCollapsedEventArgs, Collapsed)
YAT_XAML_EVENT_IMPL_SENT_AS(TreeView, SelectionChangedHandler, TreeView, TreeViewSelectionChangedEventArgs,
                            SelectionChanged)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
