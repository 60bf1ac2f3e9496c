// ItemsRepeater: realising the items its scroll viewer's window needs through
// the element factory, recycling the rest, and a stack layout over them.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "hosting/island.hpp"
#include "layout/layout.hpp"
#include "layout/scrolling.hpp"
#include "model/properties.hpp"
#include "render/painted.hpp"
#include "render/render.hpp"

namespace xaml {

namespace mux = Microsoft::UI::Xaml;
namespace muxc = Microsoft::UI::Xaml::Controls;
using Windows::Foundation::Collections::IVector;
using namespace impl;

namespace impl {
namespace {
// What an item counts for before any has been measured.
constexpr double kFirstEstimate = 44;

struct Realised {
    NodePtr element;
    IInspectable data;
    double at = 0;    // start along the layout's axis
    double size = 0;  // length along it
};
struct RepeaterState {
    IVector<IInspectable> source{nullptr};
    event_token source_watch;  // the repeater's VectorChanged handler on `source`, taken off with it
    muxc::IElementFactory factory{nullptr};
    muxc::StackLayout layout{nullptr};
    std::map<std::int32_t, Realised> realised;  // by item index
    double mean = kFirstEstimate;
    double desired_w = 0, desired_h = 0;
    bool in_layout = false;  // a factory called back while the repeater realises
    bool cache_waits = false;  // realising only what is in sight until a frame has shown it

    RepeaterState() = default;
    RepeaterState(const RepeaterState&) = delete;
    RepeaterState& operator=(const RepeaterState&) = delete;
    ~RepeaterState() {
        if (source) source.VectorChanged(source_watch);
    }
};
struct FactoryObject {
    std::shared_ptr<muxc::IElementFactory::implementation> object;
};
struct FactoryArgs {
    IInspectable data;
    NodePtr element;
    NodePtr parent;
};

RepeaterState& state(Node& repeater) { return state_of<RepeaterState>(repeater); }

// A repeater whose cache waits, and the island's frames when it started to:
// its cache is filled at the first frame after one that drew the island, or
// after a frame that ran past the one it waited for, should none draw.
struct WaitingCache {
    std::weak_ptr<Node> repeater;
    std::uint64_t drawn = 0;
    std::uint64_t ticks = 0;
};
thread_local std::vector<WaitingCache> waiting_caches;

bool vertical_of(const RepeaterState& s) {
    return !s.layout || s.layout.Orientation() == muxc::Orientation::Vertical;
}
double spacing_of(const RepeaterState& s) { return s.layout ? s.layout.Spacing() : 0.0; }
std::int32_t count_of(const RepeaterState& s) {
    return s.source ? static_cast<std::int32_t>(s.source.Size()) : 0;
}

void raise_repeater_event(Node& repeater, const ClassInfo& cls, const char* event, const NodePtr& element,
                          std::int32_t index, std::int32_t old_index = -1) {
    NodePtr args = make_args(cls);
    args->event.source = handle_of(element);
    args->event.key = index;
    args->event.x = old_index;
    raise(repeater, event, handle_of(args));
}

// Hands an element no longer realised back: ElementClearing, out of the repeater, to its factory.
void recycle(Node& repeater, const NodePtr& element) {
    auto& s = state(repeater);
    raise_repeater_event(repeater, muxc::ItemsRepeaterElementClearingEventArgs::class_info(), "ElementClearing",
                         element, -1);
    for (std::size_t i = 0; i < repeater.children.size(); ++i)
        if (repeater.children[i] == element) {
            remove_child(repeater, i);
            break;
        }
    if (s.factory) {
        muxc::ElementFactoryRecycleArgs args;
        args.Element(as_handle<mux::UIElement>(element));
        args.Parent(as_handle<mux::UIElement>(repeater.me.lock()));
        s.factory.RecycleElement(args);
    }
}

void clear_element(Node& repeater, std::int32_t index) {
    auto& s = state(repeater);
    auto it = s.realised.find(index);
    if (it == s.realised.end()) return;
    NodePtr element = it->second.element;
    s.realised.erase(it);
    recycle(repeater, element);
}

void clear_all(Node& repeater) {
    while (!state(repeater).realised.empty()) clear_element(repeater, state(repeater).realised.begin()->first);
}

// The element of the item at `index`, made when it has none; null when the factory gives none.
NodePtr realise(Node& repeater, std::int32_t index, double at) {
    auto& s = state(repeater);
    if (auto it = s.realised.find(index); it != s.realised.end()) {
        it->second.at = at;
        return it->second.element;
    }
    IInspectable data = s.source.GetAt(static_cast<std::uint32_t>(index));
    mux::UIElement element(nullptr);
    if (s.factory) {
        muxc::ElementFactoryGetArgs args;
        args.Data(data);
        args.Parent(as_handle<mux::UIElement>(repeater.me.lock()));
        element = s.factory.GetElement(args);  // may call back into the repeater
    } else if (auto shown = data.try_as<mux::UIElement>()) {
        element = shown;
    } else {
        muxc::TextBlock text;
        text.Text(unbox_value_or<hstring>(data, hstring()));
        element = text;
    }
    if (!element) return nullptr;
    // A factory that called back may have realised this index meanwhile.
    if (auto it = s.realised.find(index); it != s.realised.end()) return it->second.element;
    NodePtr node = element.node();
    if (parent_of(*node).get() != &repeater) insert_child(repeater, repeater.children.size(), node);
    s.realised[index] = Realised{node, data, at, 0};
    raise_repeater_event(repeater, muxc::ItemsRepeaterElementPreparedEventArgs::class_info(), "ElementPrepared", node,
                         index);
    return node;
}

// Elements whose item moved keep it at its new index; those whose item went are cleared.
void follow_source(Node& repeater) {
    auto& s = state(repeater);
    std::int32_t n = count_of(s);
    std::vector<std::pair<std::int32_t, Realised>> stale;
    for (auto& [index, r] : s.realised)
        if (index >= n || !(s.source.GetAt(static_cast<std::uint32_t>(index)) == r.data)) stale.emplace_back(index, r);
    // All of them leave their index first: an item may move to where another was.
    for (auto& [index, r] : stale) s.realised.erase(index);
    for (auto& [index, r] : stale) {
        std::uint32_t moved = 0;
        if (s.source && s.source.IndexOf(r.data, moved) && !s.realised.contains(static_cast<std::int32_t>(moved))) {
            s.realised[static_cast<std::int32_t>(moved)] = r;
            raise_repeater_event(repeater, muxc::ItemsRepeaterElementIndexChangedEventArgs::class_info(),
                                 "ElementIndexChanged", r.element, static_cast<std::int32_t>(moved), index);
        } else {
            recycle(repeater, r.element);
        }
    }
}

struct LayoutGuard {
    bool& flag;
    explicit LayoutGuard(bool& f) : flag(f) { flag = true; }
    ~LayoutGuard() { flag = false; }
};
}  // namespace

std::pair<double, double> measure_repeater(Node& repeater, double w, double h) {
    auto& s = state(repeater);
    if (s.in_layout) return {s.desired_w, s.desired_h};
    LayoutGuard guard(s.in_layout);
    follow_source(repeater);
    bool vertical = vertical_of(s);
    double spacing = spacing_of(s);
    std::int32_t n = count_of(s);
    // The window: the viewport and half a cache length of it on each side.
    double lo = 0, hi = vertical ? h : w;
    if (auto view = view_window(repeater, vertical)) {
        if (s.realised.empty() && !s.cache_waits && n > 0)
            if (NodePtr island = island_of(repeater)) {
                s.cache_waits = true;
                waiting_caches.push_back({repeater.me, frames_drawn(*island), frame_ticks(*island)});
            }
        double cache = s.cache_waits ? 0.0
                                     : get_as<double>(repeater, vertical ? P_ItemsRepeater_VerticalCacheLength
                                                                         : P_ItemsRepeater_HorizontalCacheLength);
        lo = view->start - cache * view->length / 2;
        hi = view->start + view->length + cache * view->length / 2;
    }
    auto measured = [&](std::int32_t index, const NodePtr& e) {
        measure(*e, vertical ? w : kInfinity, vertical ? kInfinity : h);
        double size = vertical ? e->layout.desired_h : e->layout.desired_w;
        if (auto it = s.realised.find(index); it != s.realised.end()) it->second.size = size;
        return size;
    };
    // Realised items the window still meets stay where they are and the rest
    // is placed from them: a scroll then only moves what was shown, and a
    // mean that changes with the items realised moves nothing (placed by it,
    // every item would move at each change of it, and the window's first item
    // could turn from one to another and back, layout after layout).
    std::optional<std::int32_t> anchor;
    std::vector<std::int32_t> outside;
    for (auto& [index, r] : s.realised) {
        const bool meets = r.at < hi && (r.at + r.size > lo || (r.size == 0 && r.at >= lo));
        if (index < n && meets)
            anchor = anchor.value_or(index);
        else
            outside.push_back(index);
    }
    // Clearing first lets the factory hand the same elements out again.
    for (std::int32_t index : outside) clear_element(repeater, index);

    double step = s.mean + spacing;
    std::int32_t first = 0;
    double at = 0;
    if (anchor) {
        first = *anchor;
        at = s.realised[first].at;
        // The items before it up to the window's start, and on to the first
        // item when they do not fit above it, which then starts the content
        // (an item added above one at the top: without a cache the window
        // starts where that one does).
        while (first > 0 && (at > lo || at <= 0)) {
            NodePtr e = realise(repeater, first - 1, at);
            at -= (e ? measured(first - 1, e) : 0) + spacing;
            --first;
        }
        if (first == 0) at = 0;
    } else if (n > 0) {
        // A jump past everything realised: the window's first item where the estimate puts it.
        first = static_cast<std::int32_t>(std::clamp(std::floor(std::max(0.0, lo) / step), 0.0, n - 1.0));
        at = first * step;
    }

    double across = 0;
    std::int32_t last = first - 1;
    for (std::int32_t i = first; i < n && at < hi; ++i) {
        NodePtr e = realise(repeater, i, at);
        last = i;
        if (!e) continue;
        at += measured(i, e) + spacing;
        across = std::max(across, vertical ? e->layout.desired_w : e->layout.desired_h);
    }
    outside.clear();
    for (auto& [index, r] : s.realised)
        if (index < first || index > last) outside.push_back(index);
    for (std::int32_t index : outside) clear_element(repeater, index);

    if (!s.realised.empty()) {
        double total = 0;
        for (auto& [index, r] : s.realised) total += r.size;
        s.mean = total / static_cast<double>(s.realised.size());
    }
    double along = 0;
    if (n > 0) along = (last >= first ? at - spacing : first * step) + (n - 1 - last) * (s.mean + spacing);
    s.desired_w = vertical ? across : along;
    s.desired_h = vertical ? along : across;
    return {s.desired_w, s.desired_h};
}

namespace {
// Realised items that only moved along the layout's axis by the offset most
// of them moved by (those below an item added, taken out or grown) keep the
// pixels shown of them: the picture moves them, as a scroll moves the rows,
// and they are placed where the move put them. Items moved otherwise, or
// grown, each note their own change; lying among the moved ones, they are
// drawn again where they were and where they are.
void move_shown_items(Node& repeater, RepeaterState& s, bool vertical, double w, double h) {
    using yat::platform::gfx::Rect;
    struct Moved {
        const Node* element;
        LayoutRecord* layout;
        Rect was, now;
        double along;
    };
    std::vector<Moved> moved;
    for (auto& [index, r] : s.realised) {
        LayoutRecord& l = r.element->layout;
        if (!l.arranged) continue;  // arranged for the first time, it notes where
        const Rect was{l.slot_x, l.slot_y, l.slot_w, l.slot_h};
        const Rect now = vertical ? Rect{0, r.at, w, r.size} : Rect{r.at, 0, r.size, h};
        if (was.x == now.x && was.y == now.y && was.width == now.width && was.height == now.height) continue;
        const bool across = vertical ? was.x == now.x : was.y == now.y;
        if (across && was.width == now.width && was.height == now.height)
            moved.push_back({r.element.get(), &l, was, now, vertical ? now.y - was.y : now.x - was.x});
    }
    if (moved.empty()) return;
    double by = moved.front().along;
    std::size_t most = 0;
    for (const Moved& m : moved)
        if (const auto n = static_cast<std::size_t>(std::ranges::count(moved, m.along, &Moved::along)); n > most) {
            most = n;
            by = m.along;
        }
    std::erase_if(moved, [by](const Moved& m) { return m.along != by; });
    std::vector<const Node*> moving;
    Rect band;
    for (const Moved& m : moved) {
        moving.push_back(m.element);
        band = united(united(band, m.was), m.now);
    }
    const double dx = vertical ? 0 : by, dy = vertical ? by : 0;
    if (!note_children_moved(repeater, band, dx, dy, moving)) return;
    for (const Moved& m : moved) {
        m.layout->x += dx;
        m.layout->y += dy;
    }
}
}  // namespace

void fill_repeater_caches(Node& island) {
    const std::uint64_t drawn = frames_drawn(island), ticks = frame_ticks(island);
    std::erase_if(waiting_caches, [&](const WaitingCache& w) {
        NodePtr repeater = w.repeater.lock();
        if (!repeater) return true;
        if (island_of(*repeater).get() != &island || (drawn == w.drawn && ticks < w.ticks + 3)) return false;
        state(*repeater).cache_waits = false;
        invalidate_measure(*repeater);
        note_frame_wanted();
        return true;
    });
}

bool repeater_caches_waiting(Node& island) {
    return std::ranges::any_of(waiting_caches, [&](const WaitingCache& w) {
        NodePtr repeater = w.repeater.lock();
        return repeater && island_of(*repeater).get() == &island;
    });
}

void arrange_repeater(Node& repeater, double w, double h) {
    auto& s = state(repeater);
    bool vertical = vertical_of(s);
    move_shown_items(repeater, s, vertical, w, h);
    for (auto& [index, r] : s.realised) {
        if (vertical)
            arrange(*r.element, 0, r.at, w, r.size);
        else
            arrange(*r.element, r.at, 0, r.size, h);
    }
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Controls {

IElementFactory IElementFactory::from_implementation(std::shared_ptr<implementation> object) {
    NodePtr node = make_node(class_info());
    state_of<FactoryObject>(*node).object = std::move(object);
    return as_handle<IElementFactory>(node);
}
UIElement IElementFactory::GetElement(const ElementFactoryGetArgs& args) const {
    auto& object = state_of<FactoryObject>(self(*this)).object;
    return object ? object->GetElement(args) : UIElement(nullptr);
}
void IElementFactory::RecycleElement(const ElementFactoryRecycleArgs& args) const {
    if (auto& object = state_of<FactoryObject>(self(*this)).object) object->RecycleElement(args);
}

IInspectable ElementFactoryGetArgs::Data() const { return state_of<FactoryArgs>(self(*this)).data; }
void ElementFactoryGetArgs::Data(const IInspectable& data) const { state_of<FactoryArgs>(self(*this)).data = data; }
UIElement ElementFactoryGetArgs::Parent() const {
    NodePtr p = state_of<FactoryArgs>(self(*this)).parent;
    return p ? as_handle<UIElement>(p) : UIElement(nullptr);
}
void ElementFactoryGetArgs::Parent(const UIElement& parent) const {
    state_of<FactoryArgs>(self(*this)).parent = parent ? parent.node() : nullptr;
}
UIElement ElementFactoryRecycleArgs::Element() const {
    NodePtr e = state_of<FactoryArgs>(self(*this)).element;
    return e ? as_handle<UIElement>(e) : UIElement(nullptr);
}
void ElementFactoryRecycleArgs::Element(const UIElement& element) const {
    state_of<FactoryArgs>(self(*this)).element = element ? element.node() : nullptr;
}
UIElement ElementFactoryRecycleArgs::Parent() const {
    NodePtr p = state_of<FactoryArgs>(self(*this)).parent;
    return p ? as_handle<UIElement>(p) : UIElement(nullptr);
}
void ElementFactoryRecycleArgs::Parent(const UIElement& parent) const {
    state_of<FactoryArgs>(self(*this)).parent = parent ? parent.node() : nullptr;
}

UIElement ItemsRepeaterElementPreparedEventArgs::Element() const {
    return self(*this).event.source.as<UIElement>();
}
std::int32_t ItemsRepeaterElementPreparedEventArgs::Index() const { return self(*this).event.key; }
UIElement ItemsRepeaterElementClearingEventArgs::Element() const {
    return self(*this).event.source.as<UIElement>();
}
UIElement ItemsRepeaterElementIndexChangedEventArgs::Element() const {
    return self(*this).event.source.as<UIElement>();
}
std::int32_t ItemsRepeaterElementIndexChangedEventArgs::OldIndex() const {
    return static_cast<std::int32_t>(self(*this).event.x);
}
std::int32_t ItemsRepeaterElementIndexChangedEventArgs::NewIndex() const { return self(*this).event.key; }

IVector<IInspectable> ItemsRepeater::ItemsSource() const { return state(self(*this)).source; }
void ItemsRepeater::ItemsSource(const IVector<IInspectable>& source) const {
    Node& n = self(*this);
    take_member_fault(n, "ItemsSource");
    if (state(n).source == source) return;
    // A new source realises every element afresh.
    clear_all(n);
    auto& s = state(n);
    if (s.source) s.source.VectorChanged(s.source_watch);
    s.source = source;
    s.source_watch = {};
    // A change of the items changes what the repeater shows, though no property
    // of it changed: the next frame lays it out again, and the rows it realises,
    // takes back or moves note where they were and are painted.
    std::weak_ptr<Node> weak = n.me;
    if (source)
        s.source_watch = source.VectorChanged([weak](const auto&, const auto&) {
            if (NodePtr repeater = weak.lock()) {
                invalidate_measure(*repeater);
                note_frame_wanted();
            }
        });
    invalidate_layout(n);
}
IElementFactory ItemsRepeater::ItemTemplate() const { return state(self(*this)).factory; }
void ItemsRepeater::ItemTemplate(const IElementFactory& factory) const {
    Node& n = self(*this);
    if (state(n).factory == factory) return;
    clear_all(n);  // the elements go back to the factory that made them
    state(n).factory = factory;
    invalidate_layout(n);
}
StackLayout ItemsRepeater::Layout() const { return state(self(*this)).layout; }
void ItemsRepeater::Layout(const StackLayout& layout) const {
    Node& n = self(*this);
    state(n).layout = layout;
    invalidate_layout(n);
}

UIElement ItemsRepeater::TryGetElement(std::int32_t index) const {
    auto& s = state(self(*this));
    auto it = s.realised.find(index);
    return it == s.realised.end() ? UIElement(nullptr) : as_handle<UIElement>(it->second.element);
}
UIElement ItemsRepeater::GetOrCreateElement(std::int32_t index) const {
    Node& n = self(*this);
    take_member_fault(n, "GetOrCreateElement");
    auto& s = state(n);
    if (index < 0 || index >= count_of(s)) throw hresult_error(E_BOUNDS);
    if (auto it = s.realised.find(index); it != s.realised.end()) return as_handle<UIElement>(it->second.element);
    // At its estimated place, until the next layout keeps or clears it.
    bool vertical = vertical_of(s);
    NodePtr e = realise(n, index, index * (s.mean + spacing_of(s)));
    if (!e) return nullptr;
    measure(*e, vertical ? n.layout.w : kInfinity, vertical ? kInfinity : n.layout.h);
    if (auto it = s.realised.find(index); it != s.realised.end())
        it->second.size = vertical ? e->layout.desired_h : e->layout.desired_w;
    arrange_repeater(n, n.layout.w, n.layout.h);
    return as_handle<UIElement>(e);
}
std::int32_t ItemsRepeater::GetElementIndex(const UIElement& element) const {
    if (!element) return -1;
    for (auto& [index, r] : state(self(*this)).realised)
        if (r.element == element.node()) return index;
    return -1;
}

YAT_XAML_EVENT_IMPL_SENT_AS(ItemsRepeater, ElementPreparedHandler, ItemsRepeater, ItemsRepeaterElementPreparedEventArgs,
                            ElementPrepared)
YAT_XAML_EVENT_IMPL_SENT_AS(ItemsRepeater, ElementClearingHandler, ItemsRepeater, ItemsRepeaterElementClearingEventArgs,
                            ElementClearing)
YAT_XAML_EVENT_IMPL_SENT_AS(ItemsRepeater, ElementIndexChangedHandler, ItemsRepeater,
                            ItemsRepeaterElementIndexChangedEventArgs, ElementIndexChanged)

}  // namespace Microsoft::UI::Xaml::Controls

}  // namespace xaml
