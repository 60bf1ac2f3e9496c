// The object record, its per-thread registry, boxes, strings and errors,
// events and the child lists.
#include "model/node.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "hosting/off_thread_completions.hpp"
#include "render/render.hpp"
#include "yat/platform/wide_text.hpp"
#include "yat/platform/xaml/driver.hpp"

namespace xaml {

hstring to_hstring(std::string_view utf8) { return hstring(yat::platform::to_wide(utf8)); }

// Out-of-range positions are clamped, not refused. On "hello", replacing 10 units at 3 with "p"
// cuts `removed` to 2 and gives "help", of size 5 - 2 + 1 = 4.
void hstring::replace(std::size_t at, std::size_t removed, std::u16string_view inserted) {
    const std::u16string& now = str();
    at = std::min(at, now.size());
    // `at` must be clamped first, since this subtraction is unsigned and would wrap for a position
    // past the end.
    removed = std::min(removed, now.size() - at);
    const std::size_t size = now.size() - removed + inserted.size();
    // A buffer no copy shares is seen by no one else: it is edited where it lies.
    if (text_ && text_.use_count() == 1 && size > 0) {
        text_->replace(at, removed, inserted);
        return;
    }
    // The result is built apart before the assignment, because `now` refers to the text being
    // replaced and other copies may still share that buffer. An edit that leaves nothing also
    // comes this way.
    std::u16string edited;
    edited.reserve(size);
    edited.append(now, 0, at).append(inserted).append(now, at + removed);
    *this = hstring(std::move(edited));
}
std::string to_string(std::u16string_view text) { return yat::platform::from_wide(text); }

namespace {
// Gives "hr=0x80004003" for E_POINTER, followed by a space and the message when there is one. The
// cast to unsigned matches the %X format, and ten characters and the terminator fit the buffer.
std::string describe(HRESULT code, const hstring& message) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    std::string text = std::string("hr=") + hex;
    if (!message.empty()) text += " " + to_string(message.str());
    return text;
}
}  // namespace

// `what_` is made from the members, not the parameters, as `message` has been moved from by then.
// The class must therefore keep `code_` and `message_` declared ahead of `what_`.
hresult_error::hresult_error(HRESULT code, hstring message)
    : code_(code), message_(std::move(message)), what_(describe(code_, message_)) {}

namespace impl {

namespace {
// What one thread has made. The pointers are weak, so being listed here keeps no object alive.
struct ThreadObjects {
    std::vector<std::weak_ptr<Node>> nodes;
    // The size at which `nodes` next drops the expired: what the last sweep left and
    // half as much again (a thousand at least), so a thread that makes many objects
    // that stay (a long list's items) sweeps a few times in all rather than once each
    // thousand objects made, and an expired object's block, which its weak pointer
    // keeps, waits for at most half as many as live.
    std::size_t sweep_at = 2048;
    // Run once by release_thread_objects and then dropped; at_release keeps them free of
    // duplicates.
    std::vector<void (*)()> forgets;
};
ThreadObjects& thread_objects() {
    static thread_local ThreadObjects objects;
    return objects;
}
}  // namespace

Node::Node(const ClassInfo& c) : cls(&c), thread(std::this_thread::get_id()) {}
Node::~Node() = default;

NodePtr make_node(const ClassInfo& cls) {
    auto node = std::make_shared<Node>(cls);
    // The node can learn its own owning pointer only after make_shared has returned; raise and
    // insert_child depend on `me` being set.
    node->me = node;
    auto& objects = thread_objects();
    if (objects.nodes.size() >= objects.sweep_at) {
        std::erase_if(objects.nodes, [](const std::weak_ptr<Node>& w) { return w.expired(); });
        // With 1500 left the next sweep comes at 1500 + 1024 = 2524 entries, with 4000 left at
        // 4000 + 2000 = 6000.
        objects.sweep_at = objects.nodes.size() + std::max<std::size_t>(1024, objects.nodes.size() / 2);
    }
    objects.nodes.push_back(node);
    return node;
}

void at_release(void (*forget)()) {
    auto& forgets = thread_objects().forgets;
    if (std::ranges::find(forgets, forget) == forgets.end()) forgets.push_back(forget);
}

void check_thread(const Node& node) {
    if (node.thread != std::this_thread::get_id()) throw hresult_error(RPC_E_WRONG_THREAD);
}

// The handle is tested before the thread, so an empty one gives E_POINTER on whichever thread it
// is used.
Node& self(const IInspectable& handle) {
    if (!handle) throw hresult_error(E_POINTER);
    check_thread(*handle.node());
    return *handle.node();
}

bool class_is(const Node& node, const ClassInfo& cls) { return is_a(node, cls); }

bool is_a(const Node& node, const ClassInfo& cls) {
    // Records are compared by address, which works because each class has a single static record.
    // The class itself counts as a match.
    for (const ClassInfo* c = node.cls; c; c = c->base)
        if (c == &cls) return true;
    return false;
}

IInspectable handle_of(const NodePtr& node) { return IInspectable(take_node, node); }

NodePtr parent_of(const Node& node) { return node.parent.lock(); }

// Boxes.
namespace {
// The address of this record is what marks a node as a box; unbox and boxed_of compare against it,
// not against the name.
const ClassInfo& box_class() {
    static const ClassInfo info{"PropertyValue", &IInspectable::class_info()};
    return info;
}
}  // namespace

// Only plain values get a box: an object passes through as itself and no value becomes a null
// handle. unbox reverses this, returning an object that is no box unchanged.
IInspectable box(const Value& value) {
    if (auto object = std::get_if<IInspectable>(&value)) return *object;
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
    NodePtr node = make_node(box_class());
    node->boxed = value;
    return handle_of(node);
}

Value unbox(const IInspectable& object) {
    if (!object) return std::monostate{};
    if (object.node()->cls == &box_class()) return object.node()->boxed;
    return object;
}

const Value* boxed_of(const IInspectable& object) {
    // The pointer leads into the node, so it is good only while something holds the object.
    return object && object.node()->cls == &box_class() ? &object.node()->boxed : nullptr;
}

std::optional<bool> unbox_bool(const IInspectable& b) {
    Value v = unbox(b);
    // No conversion is made: a boxed integer 1 gives nullopt, not true.
    if (auto x = std::get_if<bool>(&v)) return *x;
    return std::nullopt;
}
std::optional<std::int64_t> unbox_integer(const IInspectable& b) {
    Value v = unbox(b);
    if (auto x = std::get_if<std::int64_t>(&v)) return *x;
    return std::nullopt;
}
std::optional<double> unbox_double(const IInspectable& b) {
    Value v = unbox(b);
    if (auto x = std::get_if<double>(&v)) return *x;
    // Integers widen to double, so a boxed 3 reads as 3.0. The reverse does not hold:
    // unbox_integer gives nullopt for a boxed 3.0.
    if (auto x = std::get_if<std::int64_t>(&v)) return static_cast<double>(*x);
    return std::nullopt;
}
std::optional<hstring> unbox_string(const IInspectable& b) {
    Value v = unbox(b);
    if (auto x = std::get_if<hstring>(&v)) return *x;
    return std::nullopt;
}

// Events.
event_token add_handler(Node& node, const char* event,
                        std::function<void(const IInspectable&, const IInspectable&)> run, bool handled_too) {
    // An armed fault throws before anything is stored, so a failed registration leaves no handler
    // behind.
    take_member_fault(node, event);
    // Tokens count up from 1 across all nodes and events of the thread and are not reused after a
    // removal, so a stale token cannot match a newer handler.
    static thread_local std::int64_t next = 0;
    // The name is kept as a pointer, not copied, so it must outlive the handler; the event macros
    // pass literals.
    node.handlers.push_back({event, ++next, std::move(run), handled_too});
    return event_token{next};
}

void remove_handler(Node& node, const char* event, event_token token) {
    // Token and event must both match. A token of another event, or one already removed, removes
    // nothing.
    std::erase_if(node.handlers,
                  [&](const Handler& h) { return h.token == token.value && std::string_view(h.event) == event; });
}

void raise(Node& node, const char* event, const IInspectable& args, bool handled) {
    // The functions are copied before any runs, since a handler may add or remove handlers and so
    // move the list. One removed during the raise still runs this time; one added waits for the
    // next.
    std::vector<std::function<void(const IInspectable&, const IInspectable&)>> runs;
    for (const Handler& h : node.handlers)
        if (std::string_view(h.event) == event && (!handled || h.handled_too)) runs.push_back(h.run);
    if (runs.empty()) return;
    // The sender handle also keeps the node alive if a handler drops the last other reference to
    // it.
    IInspectable sender = handle_of(node.me.lock());
    for (auto& run : runs) run(sender, args);
}

NodePtr make_args(const ClassInfo& cls) { return make_node(cls); }

// Children.
void insert_child(Node& parent, std::size_t index, const NodePtr& child) {
    if (!child) throw hresult_error(E_INVALIDARG);
    check_thread(*child);
    // A child must be taken from its old parent first; it is never moved silently.
    if (child->parent.lock()) throw hresult_error(E_ELEMENT_HAS_PARENT);
    // The walk starts at the parent itself, so it refuses both a node placed in itself and one
    // placed below its own descendant. Either would make a cycle of owning child lists that could
    // never be freed.
    for (NodePtr a = parent.me.lock(); a; a = parent_of(*a))
        if (a == child) throw hresult_error(E_INVALIDARG);
    // The checks are all above this line, so a refused child leaves both nodes as they were.
    child->parent = parent.me;
    // What laid it out before is not its new parent.
    child->layout.measured_by_parent = child->layout.arranged_by_parent = true;
    child->layout.measure_run = child->layout.arrange_run = 0;
    // `index` may equal the number of children, which appends; it is not checked here and must not
    // be larger.
    parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(index), child);
    if (parent.live) set_live(child, parent.island.lock());
    // The child is drawn where its layout puts it, the siblings it moves
    // where they go; the parent's own look stays.
    if (child->live) note_picture_change_in(*child);
    invalidate_measure(parent);
}

void remove_child(Node& parent, std::size_t index) {
    // A copy of the pointer, not a reference: the child must outlive its erasure from the list,
    // which may have held its last owner. `index` must name an existing child.
    NodePtr child = parent.children[index];
    // Where the child was painted is known only while it is in the tree, and
    // only the child's part changes: a list's row taken out leaves the rest.
    if (child->live) note_child_leaving(parent, index, *child);
    parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
    child->parent.reset();
    // The child is already out of the list and has no parent here, so Unloaded handlers see the
    // tree as it is after the removal.
    if (child->live) set_dead(child);
    invalidate_measure(parent);
}

void set_single_child(Node& parent, const NodePtr& child) {
    // Setting the present child again is no change; without this the parent check below would
    // refuse it.
    if (!parent.children.empty() && parent.children[0] == child) return;
    // These checks come ahead of the removal so that a child of another thread, or one with a
    // parent, is refused while the old child is still in place. A null child skips them and just
    // empties the parent.
    if (child) {
        check_thread(*child);
        if (child->parent.lock()) throw hresult_error(E_ELEMENT_HAS_PARENT);
    }
    while (!parent.children.empty()) remove_child(parent, parent.children.size() - 1);
    if (child) insert_child(parent, 0, child);
}

NodePtr single_child(const Node& parent) { return parent.children.empty() ? nullptr : parent.children[0]; }

// Faults.
namespace {
std::mutex fault_lock;
// Lets the ordinary path skip the lock when nothing is armed. It is written only under
// `fault_lock`, together with the map.
std::atomic<bool> any_fault{false};
std::map<std::string, HRESULT, std::less<>>& faults() {
    static auto* armed = new std::map<std::string, HRESULT, std::less<>>();  // leaked: read by any thread until exit
    return *armed;
}
}  // namespace

void take_fault(std::string_view member) {
    if (!any_fault.load(std::memory_order_relaxed)) return;
    std::lock_guard guard(fault_lock);
    auto it = faults().find(member);
    if (it == faults().end()) return;
    HRESULT error = it->second;
    // A fault fires once: it is disarmed before the throw, so the next call of the same member
    // goes through.
    faults().erase(it);
    any_fault = !faults().empty();
    throw hresult_error(error, to_hstring(std::string(member) + " failed"));
}

void take_member_fault(const Node& node, std::string_view member) {
    if (!any_fault.load(std::memory_order_relaxed)) return;
    // The most derived name is tried first and the first armed one throws, leaving the others
    // armed. With "Button.Width" and "FrameworkElement.Width" both armed, a Button fails on two
    // calls in a row.
    for (const ClassInfo* c = node.cls; c; c = c->base) take_fault(std::string(c->name) + "." + std::string(member));
}

}  // namespace impl
}  // namespace xaml

namespace yat::platform::xaml::testing {

// Arming a member again overwrites its error rather than queueing a second failure. Faults are
// shared by all threads, so whichever thread reaches the member first takes it.
void fail_next(std::string_view member, HRESULT error) {
    std::lock_guard guard(::xaml::impl::fault_lock);
    ::xaml::impl::faults()[std::string(member)] = error;
    ::xaml::impl::any_fault = true;
}

void clear_faults() {
    std::lock_guard guard(::xaml::impl::fault_lock);
    ::xaml::impl::faults().clear();
    ::xaml::impl::any_fault = false;
}

void release_thread_objects() {
    auto& objects = ::xaml::impl::thread_objects();
    // The list is being walked here, so a function run from it must not register a new one.
    for (auto forget : objects.forgets) forget();
    objects.forgets.clear();
    // Every object is held while the contents are cleared, so that emptying one does not destroy
    // another halfway through the loop.
    std::vector<::xaml::impl::NodePtr> alive;
    for (auto& w : objects.nodes)
        if (auto n = w.lock()) alive.push_back(std::move(n));
    for (auto& n : alive) {
        // Handlers, child lists, values and records can hold handles to other objects or back to
        // their own. Emptying them breaks such cycles, which reference counts alone would never
        // free.
        n->handlers.clear();
        n->callbacks.clear();
        n->children.clear();
        n->local.clear();
        n->states.clear();
        n->boxed = std::monostate{};
        n->event = {};
    }
    // The strong pointers must go before the sweep, or nothing would have expired. Objects still
    // held from outside survive, emptied, and stay listed.
    alive.clear();
    std::erase_if(objects.nodes, [](const std::weak_ptr<::xaml::impl::Node>& w) { return w.expired(); });
}

// Counts this thread's objects only; entries that have expired but are not yet swept are left out.
std::size_t live_objects() {
    std::size_t n = 0;
    for (auto& w : ::xaml::impl::thread_objects().nodes) n += !w.expired();
    return n;
}

}  // namespace yat::platform::xaml::testing

namespace xaml::Windows::Foundation::detail {
// Another thread passes only while completing_for says it is completing work for the owner.
void check_owner_thread(std::thread::id owner) {
    if (owner != std::this_thread::get_id() && !::xaml::impl::completing_for(owner))
        throw hresult_error(RPC_E_WRONG_THREAD);
}
}  // namespace xaml::Windows::Foundation::detail
