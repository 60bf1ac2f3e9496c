// The one object record behind every handle of the XAML stand-in, and the
// operations on it that the classes share.
//
// A Node is owned by the handles to it and by its parent's child list; it
// knows its parent weakly. Class behaviour (layout, input) switches on the
// class record, so a handle class adds members, never state.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "yat/platform/xaml/controls.hpp"

namespace xaml::impl {

namespace mux = Microsoft::UI::Xaml;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

using Value = std::variant<std::monostate, bool, std::int64_t, double, hstring, mux::Thickness, mux::CornerRadius,
                           Windows::UI::Color, mux::GridLength, IInspectable>;
bool same_value(const Value& a, const Value& b);

enum class Kind : std::uint8_t {
    Bool,
    Int,
    Double,
    String,
    Thickness,
    CornerRadius,
    Color,
    GridLength,
    FontWeight,
    Enum,
    Object,
    Brush,
    FontFamily
};
struct EnumName {
    const char* name;
    std::int64_t value;
};
struct TypeDesc {
    Kind kind;
    std::vector<EnumName> names;  // for enumerations
};

enum PropertyFlags : unsigned { INHERITS = 1, LAYOUT = 2, READ_ONLY = 4, PARTS = 8 };
struct PropertyInfo {
    const ClassInfo* (*owner)();
    const char* name;
    const TypeDesc* type;
    Value fallback;
    unsigned flags;
    bool attached;
};
// All properties, for XamlReader and Setters: by owner class and name.
const PropertyInfo* find_property(const ClassInfo& cls, std::string_view name);
const PropertyInfo* find_attached_property(std::string_view owner, std::string_view name);
const ClassInfo* find_class(std::string_view name);

struct Handler {
    const char* event;
    std::int64_t token;
    std::function<void(const IInspectable&, const IInspectable&)> run;
    bool handled_too = false;  // runs on a route also after a handler marked the event handled
};
struct ChangeCallback {
    const PropertyInfo* property;
    std::int64_t token;
    mux::DependencyPropertyChangedCallback run;
};

// Where layout left an element: its slot in its parent's coordinates and its size.
struct LayoutRecord {
    double desired_w = 0, desired_h = 0;
    double x = 0, y = 0, w = 0, h = 0;
    double reported_w = 0, reported_h = 0;  // the size SizeChanged last reported
    // What the last measure and arrange were given: a pass that gives the
    // same again to an element nothing changed in keeps what they found.
    double measured_w = kNaN, measured_h = kNaN;
    double slot_x = kNaN, slot_y = kNaN, slot_w = kNaN, slot_h = kNaN;
    std::uint64_t epoch = 0;  // the thread's layout epoch of the last measure
    // The runs of an element's measure and arrange that last laid it out, to
    // tell a child laid out twice in one run; 0 when a caller outside the pass did.
    std::uint64_t measure_run = 0, arrange_run = 0;
    std::uint32_t invalidations = 0;  // counted, to tell one made while it was laid out
    bool measure_valid = false;
    bool arrange_valid = false;
    bool arranged = false;  // arranged since it entered the live tree
    // Every measure and arrange of it since it came to its parent was its
    // parent's, once a run: a change in it can be laid out again in what the
    // parent gave it, without the parent.
    bool measured_by_parent = true, arranged_by_parent = true;
    // A descendant's measure or arrange may be stale, or a descendant (or it)
    // may be due its SizeChanged or Loaded: the paths a pass follows down.
    bool measure_below = false, arrange_below = false, report_below = false;
};

// What a routed event carries; one shape for all of them.
struct EventData {
    IInspectable source;
    bool handled = false;
    std::int32_t key = 0;
    char16_t character = 0;
    double x = 0, y = 0;  // island coordinates
    Microsoft::UI::Input::PointerPointProperties buttons{};
    std::uint32_t pointer_id = 1;
    std::int32_t device = 2;
    std::uint32_t modifiers = 0;
    bool key_was_down = false;  // a key press that repeats one already down
    double new_w = 0, new_h = 0, old_w = 0, old_h = 0;
    HRESULT error = S_OK;
    hstring message;
};

// An element's own values by property: a few each, read far more often than
// written, so kept sorted in one block rather than in a tree's nodes. A
// pointer to a value holds until the next value is given or taken.
class LocalValues {
public:
    using Entry = std::pair<const PropertyInfo*, Value>;
    const Value* find(const PropertyInfo* property) const {
        auto at = place_of(property);
        return at != entries_.end() && at->first == property ? &at->second : nullptr;
    }
    bool contains(const PropertyInfo* property) const { return find(property) != nullptr; }
    Value& operator[](const PropertyInfo* property) {
        auto at = place_of(property);
        if (at == entries_.end() || at->first != property) at = entries_.insert(at, Entry{property, Value{}});
        return at->second;
    }
    void erase(const PropertyInfo* property) {
        if (auto at = place_of(property); at != entries_.end() && at->first == property) entries_.erase(at);
    }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry>::const_iterator place_of(const PropertyInfo* property) const {
        return std::ranges::lower_bound(entries_, property, std::less<>{}, &Entry::first);
    }
    std::vector<Entry>::iterator place_of(const PropertyInfo* property) {
        return std::ranges::lower_bound(entries_, property, std::less<>{}, &Entry::first);
    }
    std::vector<Entry> entries_;
};

struct Node {
    explicit Node(const ClassInfo& c);
    ~Node();
    const ClassInfo* cls;
    std::weak_ptr<Node> me;
    std::thread::id thread;
    LocalValues local;
    // A bit for each property `local` may hold (`local_mark`), set as it is
    // given one: most reads are of properties an element leaves at their
    // default, and this answers them without a search. Written only with
    // `local`.
    std::uint64_t local_marks = 0;
    std::vector<std::shared_ptr<Node>> children;  // visual children, in order
    std::weak_ptr<Node> parent;
    std::vector<Handler> handlers;
    std::vector<ChangeCallback> callbacks;
    LayoutRecord layout;
    bool live = false;           // in an island's tree
    bool loaded = false;         // Loaded raised since it entered
    std::weak_ptr<Node> island;  // the island it is shown in
    Value boxed;                 // a box's value
    // What its classes keep besides properties, one record per kind (state_of).
    std::vector<std::pair<const void*, std::shared_ptr<void>>> states;
    EventData event;  // for event-argument objects
};

// Defines a projected class's record: its name, as XamlReader and `fail_next` spell it, and its base's.
#define YAT_XAML_CLASS_RECORD(Cls, Base, Name)                                \
    const ::xaml::impl::ClassInfo& Cls::class_info() {                        \
        static const ::xaml::impl::ClassInfo info{Name, &Base::class_info()}; \
        return info;                                                          \
    }

NodePtr make_node(const ClassInfo& cls);

// The bit of `local_marks` standing for `property`.
inline std::uint64_t local_mark(const PropertyInfo& property) {
    return std::uint64_t{1} << ((reinterpret_cast<std::uintptr_t>(&property) * 0x9E3779B97F4A7C15ull) >> 58);
}
// The element's own value of `property`; null when it holds none.
inline const Value* local_value(const Node& node, const PropertyInfo& property) {
    if ((node.local_marks & local_mark(property)) == 0) return nullptr;
    return node.local.find(&property);
}
// The object behind a handle, on its own thread; throws for an empty handle or another thread.
Node& self(const IInspectable& handle);
void check_thread(const Node& node);
IInspectable handle_of(const NodePtr& node);
template <class T>
T as_handle(const NodePtr& node) {
    return T(take_node, node);
}
template <class T>
const void* state_tag() {
    static const char tag = 0;
    return &tag;
}
template <class T>
T& state_of(Node& node) {
    for (auto& [tag, record] : node.states)
        if (tag == state_tag<T>()) return *static_cast<T*>(record.get());
    auto record = std::make_shared<T>();
    node.states.emplace_back(state_tag<T>(), record);
    return *record;
}
// The node's record of kind T when it has one; unlike state_of, never makes one.
template <class T>
const T* find_state(const Node& node) {
    for (auto& [tag, record] : node.states)
        if (tag == state_tag<T>()) return static_cast<const T*>(record.get());
    return nullptr;
}
bool class_is(const Node& node, const ClassInfo& cls);
// Whether nothing holds `node` but the one handle it is being changed through:
// an object still being made ready, which nothing shows yet (an object held
// anywhere else, by an element, a collection or a record, is held twice).
inline bool held_by_its_maker_alone(const Node& node) { return node.me.use_count() <= 1; }

// Properties: the value in effect (local, style, inherited, default), and writes
// that raise the change callbacks of every element whose value changed.
Value effective(const Node& node, const PropertyInfo& property);
void set_local(Node& node, const PropertyInfo& property, Value value);
// As set_local with the element's text of `property` edited at `at`, without a
// copy of a long text while nothing else holds it: the caller knows it changes.
void edit_local_text(Node& node, const PropertyInfo& property, std::size_t at, std::size_t removed,
                     std::u16string_view inserted);
// Sets the local value unless it holds that value already: for passes that
// settle a control's parts on every layout, which would otherwise ask for the
// next frame each time they run.
void settle_local(Node& node, const PropertyInfo& property, Value value);
void clear_local(Node& node, const PropertyInfo& property);
// Re-evaluates after something other than a local write changed (a Style, a parent).
void restyled(Node& node);
IInspectable box(const Value& value);
Value unbox(const IInspectable& object);
// The value a box holds, read in place; none for an object that is no box.
const Value* boxed_of(const IInspectable& object);

// Class defaults other than the property's own (Button's Padding, ...).
const Value* class_default(const ClassInfo& cls, const PropertyInfo& property);

// Events.
event_token add_handler(Node& node, const char* event,
                        std::function<void(const IInspectable&, const IInspectable&)> run,
                        bool handled_too = false);
void remove_handler(Node& node, const char* event, event_token token);
// Defines a projected event's two members over the node's handler list:
// `E(handler)` hands the handler the sender as `Sender` and the arguments as `Args`.
#define YAT_XAML_EVENT_IMPL_SENT_AS(Cls, Handler, Sender, Args, Name)                                      \
    ::xaml::event_token Cls::Name(const Handler& handler) const {                                          \
        return ::xaml::impl::add_handler(                                                                  \
            ::xaml::impl::self(*this), #Name,                                                              \
            [handler](const ::xaml::IInspectable& sender, const ::xaml::IInspectable& args) {              \
                handler(sender.as<Sender>(), args.as<Args>());                                             \
            });                                                                                            \
    }                                                                                                      \
    void Cls::Name(const ::xaml::event_token& token) const {                                               \
        ::xaml::impl::remove_handler(::xaml::impl::self(*this), #Name, token);                             \
    }
#define YAT_XAML_EVENT_IMPL(Cls, Handler, Args, Name) \
    YAT_XAML_EVENT_IMPL_SENT_AS(Cls, Handler, ::xaml::IInspectable, Args, Name)
// Runs the node's handlers of `event` in order of registration (only those
// added for handled events too, once the route's event is handled).
void raise(Node& node, const char* event, const IInspectable& args, bool handled = false);
NodePtr make_args(const ClassInfo& cls);

// The tree.
void insert_child(Node& parent, std::size_t index, const NodePtr& child);
void remove_child(Node& parent, std::size_t index);
void invalidate_layout(Node& node);
// As invalidate_layout, for a change whose element notes what it draws anew.
void invalidate_measure(Node& node);
// The same for the element and everything below it: a change they all inherit.
void invalidate_subtree_measure(Node& node);
// Every element of the thread is measured and arranged again at its next
// layout: a change whose place is not known (a brush, a geometry, the
// resources) may change what any of them needs.
void invalidate_every_layout();
NodePtr parent_of(const Node& node);

// Entering and leaving an island's tree (layout_pass.cpp): Loaded waits for the
// next arrange, Unloaded is raised at once.
void set_live(const NodePtr& node, const std::shared_ptr<Node>& island);
void set_dead(const NodePtr& node);

// Fault switches of the driver: throws when `member` ("Class.Member") was armed.
void take_fault(std::string_view member);
// The same for a member of `node`, armed under its class or any base ("Button.Width", "FrameworkElement.Width").
void take_member_fault(const Node& node, std::string_view member);

// Per-thread: forgets a module's thread state when the thread's objects are released.
void at_release(void (*forget)());
// The visual children of a ContentControl, Border or Popup: the one child, or none.
void set_single_child(Node& parent, const NodePtr& child);
NodePtr single_child(const Node& parent);

}  // namespace xaml::impl

// Collections that classes hand out as IVectors.
namespace xaml::impl {

// The visual children of `owner` as an IVector: writes go through the tree's rules.
template <class T>
struct ChildStore final : Windows::Foundation::Collections::VectorStore<T> {
    std::weak_ptr<Node> owner;
    NodePtr node() const {
        NodePtr n = owner.lock();
        if (!n) throw hresult_error(E_ILLEGAL_METHOD_CALL);
        check_thread(*n);
        return n;
    }
    std::uint32_t size() const override { return static_cast<std::uint32_t>(node()->children.size()); }
    T get(std::uint32_t i) const override { return as_handle<T>(node()->children[i]); }
    void insert(std::uint32_t i, const T& v) override {
        if (!v) throw hresult_error(E_INVALIDARG);
        insert_child(*node(), i, v.node());
    }
    void set(std::uint32_t i, const T& v) override {
        NodePtr n = node();
        if (n->children[i] == v.node()) return;
        remove_child(*n, i);
        insert_child(*n, i, v.node());
    }
    void remove(std::uint32_t i) override { remove_child(*node(), i); }
};
template <class T>
Windows::Foundation::Collections::IVector<T> children_as_vector(const NodePtr& owner) {
    auto store = std::make_shared<ChildStore<T>>();
    store->owner = owner;
    return Windows::Foundation::Collections::IVector<T>(store);
}

// A plain list whose every change runs `touched` (a layout, a repaint).
template <class T>
struct TouchedStore final : Windows::Foundation::Collections::VectorStore<T> {
    std::vector<T> items;
    std::function<void()> touched;
    std::uint32_t size() const override { return static_cast<std::uint32_t>(items.size()); }
    T get(std::uint32_t i) const override { return items[i]; }
    void insert(std::uint32_t i, const T& v) override {
        items.insert(items.begin() + i, v);
        if (touched) touched();
    }
    void set(std::uint32_t i, const T& v) override {
        items[i] = v;
        if (touched) touched();
    }
    void remove(std::uint32_t i) override {
        items.erase(items.begin() + i);
        if (touched) touched();
    }
};

}  // namespace xaml::impl
