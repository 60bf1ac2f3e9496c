// Storyboards and key-frame animations, stepped by the islands' frame ticks
// from the clock's time since Begin.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>

#include "animation/animated_values.hpp"
#include "hosting/island.hpp"
#include "model/properties.hpp"
#include "render/render.hpp"
#include "yat/platform/win32/messages.hpp"
#include "yat/platform/xaml/animation.hpp"

namespace xaml {

namespace anim = Microsoft::UI::Xaml::Media::Animation;
using Windows::Foundation::TimeSpan;
using namespace impl;

namespace impl {
namespace {

// Moves properties over time by recomputing each value from the clock on each frame, so a late or
// missed frame shifts nothing. Begin resolves the target path of each child into a binding, puts
// the storyboard on the thread's running list and applies it once; after that step_storyboards
// applies it per frame. Values go into a record on the element that owns the property, where
// animated_value finds them for property reads. A finished storyboard leaves the running list, and
// its fill behaviour decides whether its values are dropped or held until Stop or the next Begin.
// Times are doubles in ticks of 100 nanoseconds, with infinity for endless ones.
constexpr double kForever = std::numeric_limits<double>::infinity();

// One record serves storyboards and animations alike, since both are timelines with the same
// timing rules. The weak target keeps an animation from holding its element alive; Begin refuses a
// target that is gone. An empty begin counts as no delay.
struct TimelineData {
    mux::Duration duration;
    std::optional<TimeSpan> begin;
    bool auto_reverse = false;
    anim::RepeatBehavior repeat;
    anim::FillBehavior fill = anim::FillBehavior::HoldEnd;
    bool dependent = false;
    std::weak_ptr<Node> target;
    hstring path;
};
struct DoubleFrameData {
    TimeSpan time{};
    double value = 0;
};
struct ColorFrameData {
    TimeSpan time{};
    Windows::UI::Color value{};
};
// Double and colour animations both keep their frames here as untyped objects; typed_frames puts
// the typed view on top.
struct FramesData {
    Windows::Foundation::Collections::IVector<IInspectable> frames = single_threaded_vector<IInspectable>();
};

// A property a storyboard moves: where it lives and which animation moves it.
struct Binding {
    // The object that has the property at the end of the path, which can be a value inside the
    // target and not the target itself. Weak, so a running storyboard does not keep it alive.
    std::weak_ptr<Node> owner;
    const PropertyInfo* property = nullptr;
    // Strong, so an animation taken out of Children during a run still plays to its end.
    NodePtr animation;
};
struct StoryboardData {
    Windows::Foundation::Collections::IVector<mux::Media::Animation::Timeline> children =
        single_threaded_vector<mux::Media::Animation::Timeline>();
    std::vector<Binding> bindings;
    // In GetTickCount64 milliseconds, not ticks; apply_storyboard converts.
    ULONGLONG started = 0;
    anim::ClockState state = anim::ClockState::Stopped;
};

struct AnimatedEntry {
    Value value;
    // Compared only as an identity and not followed: it decides whose Stop may remove the value.
    const Node* storyboard = nullptr;  // the one that wrote it
};
// Values storyboards hold over all elements: with none, a property read looks for none.
std::atomic<std::size_t> animated_entries{0};
struct AnimatedValues {
    std::map<const PropertyInfo*, AnimatedEntry> values;
    // An element destroyed while animated gives its share of the count back. Otherwise the count
    // would never return to zero, and each property read would go on looking for a record.
    ~AnimatedValues() { animated_entries -= values.size(); }
};

// While set, animated_value answers null on this thread, which lets base_value look beneath the
// animation.
thread_local bool reading_base = false;
// The list holds strong references, so a storyboard plays on after the caller has let go of its
// handle. Each thread has its own list and steps only that one.
std::vector<NodePtr>& running_storyboards() {
    static thread_local std::vector<NodePtr> running;
    return running;
}
// Only empties the list; unlike stop_storyboard it leaves bindings and written values alone.
void forget_storyboards() { running_storyboards().clear(); }

const AnimatedValues* animated_record(const Node& node) { return find_state<AnimatedValues>(node); }

// The value the property would have with no storyboard on it.
Value base_value(const Node& node, const PropertyInfo& property) {
    // Without the flag the read would return the storyboard's own last output. A linear move from
    // 0 to 100 would then start each frame from the previous frame's value and run ahead of its
    // line.
    reading_base = true;
    Value v = effective(node, property);
    reading_base = false;
    return v;
}

// The last storyboard to write a property owns the entry, so of two running on the same property
// the later one in the running list shows.
void write_animated(Node& node, const PropertyInfo& property, const Node& storyboard, Value value) {
    auto& record = state_of<AnimatedValues>(node);
    auto it = record.values.find(&property);
    // An unchanged value only changes owner. No change callbacks or layout run, so a held or
    // discrete animation costs little per frame.
    if (it != record.values.end() && same_value(it->second.value, value)) {
        it->second.storyboard = &storyboard;
        return;
    }
    // Counted before the write: animated_value answers null while the count is zero, so change
    // callbacks run by change_animated would otherwise miss the very first animated value.
    if (it == record.values.end()) ++animated_entries;
    change_animated(node, property, [&] { record.values[&property] = {std::move(value), &storyboard}; });
}
// Does nothing unless this storyboard wrote the current value, so stopping one storyboard leaves a
// property alone that another has since taken over.
void drop_animated(Node& node, const PropertyInfo& property, const Node& storyboard) {
    auto* record = const_cast<AnimatedValues*>(animated_record(node));
    if (!record) return;
    auto it = record->values.find(&property);
    if (it == record->values.end() || it->second.storyboard != &storyboard) return;
    change_animated(node, property, [&] { record->values.erase(&property); });
    // Lowered after the change, since at zero animated_value ignores the records and the outgoing
    // value would already be hidden from a read made before the erase.
    --animated_entries;
}

double ticks(TimeSpan span) { return static_cast<double>(span.count()); }

bool is_key_frame_animation(const Node& node) {
    return class_is(node, anim::DoubleAnimationUsingKeyFrames::class_info()) ||
           class_is(node, anim::ColorAnimationUsingKeyFrames::class_info());
}
// Returns the frames ordered by key time, since they may be added in any order; the animation's
// own list is not reordered. The sort is stable: of two frames with equal times, the later in the
// list wins once that time is reached.
std::vector<NodePtr> frames_of(Node& animation) {
    std::vector<NodePtr> out;
    for (const IInspectable& f : state_of<FramesData>(animation).frames) out.push_back(f.node());
    std::ranges::stable_sort(out, [](const NodePtr& a, const NodePtr& b) {
        // Double and colour frames keep their time in different records, so the class has to be
        // asked before the state is read.
        TimeSpan ta = class_is(*a, anim::DoubleKeyFrame::class_info()) ? state_of<DoubleFrameData>(*a).time
                                                                      : state_of<ColorFrameData>(*a).time;
        TimeSpan tb = class_is(*b, anim::DoubleKeyFrame::class_info()) ? state_of<DoubleFrameData>(*b).time
                                                                      : state_of<ColorFrameData>(*b).time;
        return ta < tb;
    });
    return out;
}

// Declared ahead because active_length needs it for automatic durations, while it needs
// active_length for a storyboard's children.
double natural_length(Node& timeline);

// How long a timeline runs once begun, repetitions included (ticks; may be infinite).
double active_length(Node& timeline) {
    auto& t = state_of<TimelineData>(timeline);
    // An explicit duration wins over the key frames: a shorter one cuts them off, a longer one
    // holds the last value for the rest of the run.
    double once = t.duration.Type == mux::DurationType::TimeSpan ? ticks(t.duration.TimeSpan)
                  : t.duration.Type == mux::DurationType::Forever ? kForever
                                                                  : natural_length(timeline);
    // The way back belongs to the repetition. A 200 ms run with auto-reverse and a count of 3
    // lasts 3 * 400 = 1,200 ms.
    double iteration = t.auto_reverse ? 2 * once : once;
    switch (t.repeat.Type) {
        case anim::RepeatBehaviorType::Forever:
            return kForever;
        case anim::RepeatBehaviorType::Duration:
            // The given time is the total whatever one run takes, so it can end inside a run: 300
            // ms over a 200 ms run stops 100 ms into the second.
            return ticks(t.repeat.Duration);
        default:
            return iteration == 0 ? 0 : t.repeat.Count * iteration;
    }
}
double begin_of(Node& timeline) {
    auto& b = state_of<TimelineData>(timeline).begin;
    return b ? ticks(*b) : 0;
}
// Automatic length: a key-frame animation's last key time, a storyboard's last child's end.
double natural_length(Node& timeline) {
    double length = 0;
    if (is_key_frame_animation(timeline)) {
        for (const NodePtr& f : frames_of(timeline))
            length = std::max(length, ticks(class_is(*f, anim::DoubleKeyFrame::class_info())
                                                ? state_of<DoubleFrameData>(*f).time
                                                : state_of<ColorFrameData>(*f).time));
    } else if (class_is(timeline, anim::Storyboard::class_info())) {
        // The child that ends last sets the length: one that begins at 100 ms and runs 300 ms
        // gives 400 ms. A child that repeats forever makes the length infinite.
        for (const auto& child : state_of<StoryboardData>(timeline).children)
            length = std::max(length, begin_of(*child.node()) + active_length(*child.node()));
    }
    return length;
}

// The default means not begun yet. An ended timeline is also started, and its position is where it
// came to rest.
struct Position {
    bool started = false;
    bool ended = false;
    double at = 0;  // within one simple run
};
// Where a timeline stands `elapsed` ticks after its parent began.
Position position_of(Node& timeline, double elapsed) {
    auto& t = state_of<TimelineData>(timeline);
    Position p;
    double local = elapsed - begin_of(timeline);
    if (local < 0) return p;
    p.started = true;
    double total = active_length(timeline);
    double once = t.duration.Type == mux::DurationType::TimeSpan ? ticks(t.duration.TimeSpan)
                  : t.duration.Type == mux::DurationType::Forever ? kForever
                                                                  : natural_length(timeline);
    double iteration = t.auto_reverse ? 2 * once : once;
    // Time past the end is pinned to the total, so an ended timeline gives the same position on
    // each later frame. An infinite total is never reached.
    if (local >= total) {
        p.ended = true;
        local = total;
    }
    // A zero-length run has nothing to take a remainder by, and an endless one never wraps, so its
    // position is simply the time since it began.
    if (iteration <= 0 || std::isinf(once)) {
        p.at = std::isinf(once) ? local : 0;
        return p;
    }
    // Folds the time into one run. With a 200-tick run and auto-reverse, iteration is 400: at 500
    // the remainder is 100, on the way out; at 700 it is 300, which folds to 400 - 300 = 100, on
    // the way back.
    double r = std::fmod(local, iteration);
    // Two runs of 200 end at 400, where the remainder is 0; r becomes 200, so the end value is
    // held. With auto-reverse, a single iteration of 400 ends with r = 400, which folds to 0, the
    // starting point.
    if (p.ended && r == 0 && local > 0) r = iteration;  // an end falls at the close of a run, not the start of the next
    p.at = t.auto_reverse && r > once ? 2 * once - r : r;
    return p;
}

double lerp(double a, double b, double f) { return a + (b - a) * f; }
// Rounds to the nearest step, so halfway from 0 to 255 is 127.5 and gives 128. The clamp keeps the
// cast within a byte.
std::uint8_t channel(std::uint8_t a, std::uint8_t b, double f) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(lerp(a, b, f)), 0L, 255L));
}

// The value of a key-frame animation at `at` within its run, starting from `base`.
Value key_frame_value(Node& animation, double at, const Value& base) {
    bool colour = class_is(animation, anim::ColorAnimationUsingKeyFrames::class_info());
    double prev_time = 0;
    // The stretch before the first key runs from the base value: from base 0 to a linear key of
    // 100 at 200 ms, the value at 50 ms is 25.
    Value prev = base;
    for (const NodePtr& f : frames_of(animation)) {
        double time = colour ? ticks(state_of<ColorFrameData>(*f).time) : ticks(state_of<DoubleFrameData>(*f).time);
        Value value = colour ? Value(state_of<ColorFrameData>(*f).value) : Value(state_of<DoubleFrameData>(*f).value);
        // Strictly less, so a frame's own value holds from its key time on. It also keeps the
        // divisor below positive: the previous key time is at or before the position, and this one
        // is after it.
        if (at < time) {
            bool linear = class_is(*f, anim::LinearDoubleKeyFrame::class_info()) ||
                          class_is(*f, anim::LinearColorKeyFrame::class_info());
            // A frame that is not linear jumps: the previous value stands until the key time.
            if (!linear) return prev;
            double fraction = (at - prev_time) / (time - prev_time);
            if (colour) {
                // A base value that is not a colour, such as an unset one, counts as a
                // default-constructed Color; a double animation falls back to 0 in the same way.
                auto a = std::get_if<Windows::UI::Color>(&prev);
                Windows::UI::Color from = a ? *a : Windows::UI::Color{};
                auto to = std::get<Windows::UI::Color>(value);
                return Windows::UI::Color{channel(from.A, to.A, fraction), channel(from.R, to.R, fraction),
                                          channel(from.G, to.G, fraction), channel(from.B, to.B, fraction)};
            }
            auto a = std::get_if<double>(&prev);
            return lerp(a ? *a : 0.0, std::get<double>(value), fraction);
        }
        prev_time = time;
        prev = value;
    }
    // Past the last key its value stays. With no frames at all this is the base value.
    return prev;
}

// The property a path names on `target`: "Name", "(Owner.Name)", and steps
// through object values joined by dots.
std::pair<NodePtr, const PropertyInfo*> resolve_path(const NodePtr& target, std::string_view path) {
    auto bad = [&] { return hresult_error(E_INVALIDARG, to_hstring("cannot animate \"" + std::string(path) + "\"")); };
    std::vector<std::string_view> steps;
    std::size_t start = 0;
    int depth = 0;
    // Splits at dots outside parentheses: "(A.B).C" gives "(A.B)" and "C". The loop runs one past
    // the end so that the last step is pushed by the same branch, and the size test comes first to
    // guard the index.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '.' && depth == 0)) {
            steps.push_back(path.substr(start, i - start));
            start = i + 1;
        } else if (path[i] == '(') {
            ++depth;
        } else if (path[i] == ')') {
            --depth;
        }
    }
    NodePtr node = target;
    const PropertyInfo* property = nullptr;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The step before did not lead to an object, so there is nothing to look up the next name
        // on.
        if (!node) throw bad();
        std::string_view step = steps[i];
        property = nullptr;
        if (step.size() > 2 && step.front() == '(' && step.back() == ')') {
            step = step.substr(1, step.size() - 2);
            // The last dot divides owner from name, so an owner may contain dots itself.
            auto dot = step.rfind('.');
            if (dot == std::string_view::npos) throw bad();
            std::string_view owner = step.substr(0, dot), name = step.substr(dot + 1);
            property = find_attached_property(owner, name);
            bool owned = false;  // the owner named is the target's class or one of its bases
            for (const ClassInfo* c = node->cls; c && !owned; c = c->base) owned = owner == c->name;
            // An ordinary property is accepted in parentheses only if the owner named is in the
            // node's base chain. A wrong owner is refused even where the class has a property of
            // that name.
            if (!property && owned) property = find_property(*node->cls, name);
        } else {
            property = find_property(*node->cls, step);
        }
        if (!property) throw bad();
        // The last step is not followed: its node and property are the answer. Earlier objects are
        // read once, at Begin, so if the element is later given another object there, the
        // animation still moves the first one.
        if (i + 1 < steps.size()) {
            Value step_value = effective(*node, *property);
            auto object = std::get_if<IInspectable>(&step_value);
            node = object ? object->node() : nullptr;
        }
    }
    return {node, property};
}

// The properties return to their usual values at once and Completed is not raised. With no
// bindings, as before the first Begin, it changes no property.
void stop_storyboard(Node& storyboard) {
    auto& s = state_of<StoryboardData>(storyboard);
    for (Binding& b : s.bindings)
        if (NodePtr owner = b.owner.lock()) drop_animated(*owner, *b.property, storyboard);
    // Cleared only after the drops, because the bindings are the only record of which properties
    // this storyboard wrote.
    s.bindings.clear();
    s.state = anim::ClockState::Stopped;
    std::erase_if(running_storyboards(), [&](const NodePtr& n) { return n.get() == &storyboard; });
}

// Writes every bound property for the storyboard's time now; true once it has run its course.
bool apply_storyboard(Node& storyboard) {
    auto& s = state_of<StoryboardData>(storyboard);
    // One millisecond is 10,000 ticks: 250 ms becomes 2,500,000.
    double elapsed = static_cast<double>(GetTickCount64() - s.started) * 10'000.0;
    Position whole = position_of(storyboard, elapsed);
    // The storyboard's own begin time has not come. Nothing is written, but false keeps it on the
    // running list.
    if (!whole.started) return false;
    for (Binding& b : s.bindings) {
        NodePtr owner = b.owner.lock();
        if (!owner) continue;
        // Children are placed by the storyboard's folded position, not by raw elapsed time, so its
        // repeats and auto-reverse replay them. In a repeated 400 ms storyboard, at 500 ms the
        // children stand at 100 ms, and one that begins at 200 ms is again not started.
        Position p = position_of(*b.animation, whole.at);
        bool stopped = p.ended && state_of<TimelineData>(*b.animation).fill == anim::FillBehavior::Stop;
        // Before its begin time, or after an end with fill Stop, a child has no say and the
        // property shows its usual value.
        if (!p.started || stopped) {
            drop_animated(*owner, *b.property, storyboard);
            continue;
        }
        // The base is read anew on each frame, so a local value set during the run moves the
        // starting point of the first stretch.
        write_animated(*owner, *b.property, storyboard,
                       key_frame_value(*b.animation, p.at, base_value(*owner, *b.property)));
    }
    return whole.ended;
}

}  // namespace

// The count is tested first, so with nothing animated a property read costs one atomic load and no
// lookup. The pointer goes into the record and is good only until the entry is erased; a later
// write changes the value behind it.
const Value* animated_value(const Node& node, const PropertyInfo& property) {
    if (reading_base || animated_entries.load(std::memory_order_relaxed) == 0) return nullptr;
    const AnimatedValues* record = animated_record(node);
    if (!record) return nullptr;
    auto it = record->values.find(&property);
    return it == record->values.end() ? nullptr : &it->second.value;
}

// A filling storyboard is off the list, so frames may cease while its held values stay in effect.
bool storyboards_running() { return !running_storyboards().empty(); }

void step_storyboards() {
    std::vector<NodePtr> finished;
    // Works on a copy, because writing values runs change callbacks, and these may call Begin or
    // Stop and alter the running list. The copy also keeps each storyboard alive through its turn.
    for (const NodePtr& storyboard : std::vector<NodePtr>(running_storyboards()))
        if (apply_storyboard(*storyboard)) finished.push_back(storyboard);
    for (const NodePtr& storyboard : finished) {
        auto& s = state_of<StoryboardData>(*storyboard);
        std::erase_if(running_storyboards(), [&](const NodePtr& n) { return n == storyboard; });
        if (state_of<TimelineData>(*storyboard).fill == anim::FillBehavior::Stop) {
            stop_storyboard(*storyboard);
        } else {
            // The bindings stay, so a later Stop or Begin can still find and drop the held values.
            s.state = anim::ClockState::Filling;
        }
    }
    // Raised only once all finished storyboards are off the list with their final state. A handler
    // can thus call Begin again without the loop above undoing it.
    for (const NodePtr& storyboard : finished) raise(*storyboard, "Completed", nullptr);
}

}  // namespace impl

namespace Microsoft::UI::Xaml::Media::Animation {

YAT_XAML_CLASS_RECORD(Timeline, DependencyObject, "Timeline")
YAT_XAML_CLASS_RECORD(Storyboard, Timeline, "Storyboard")
YAT_XAML_CLASS_RECORD(DoubleKeyFrame, DependencyObject, "DoubleKeyFrame")
YAT_XAML_CLASS_RECORD(LinearDoubleKeyFrame, DoubleKeyFrame, "LinearDoubleKeyFrame")
YAT_XAML_CLASS_RECORD(DiscreteDoubleKeyFrame, DoubleKeyFrame, "DiscreteDoubleKeyFrame")
YAT_XAML_CLASS_RECORD(DoubleAnimationUsingKeyFrames, Timeline, "DoubleAnimationUsingKeyFrames")
YAT_XAML_CLASS_RECORD(ColorKeyFrame, DependencyObject, "ColorKeyFrame")
YAT_XAML_CLASS_RECORD(LinearColorKeyFrame, ColorKeyFrame, "LinearColorKeyFrame")
YAT_XAML_CLASS_RECORD(DiscreteColorKeyFrame, ColorKeyFrame, "DiscreteColorKeyFrame")
YAT_XAML_CLASS_RECORD(ColorAnimationUsingKeyFrames, Timeline, "ColorAnimationUsingKeyFrames")

RepeatBehavior RepeatBehaviorHelper::FromCount(double count) {
    // Written as a negated comparison so that NaN is refused too. Fractions are allowed: a count
    // of 1.5 on a 200 ms run ends at 300 ms, halfway through the second run.
    if (!(count >= 0) || std::isinf(count)) throw hresult_error(E_INVALIDARG);
    return {count, {}, RepeatBehaviorType::Count};
}
RepeatBehavior RepeatBehaviorHelper::FromDuration(TimeSpan duration) {
    if (duration.count() < 0) throw hresult_error(E_INVALIDARG);
    return {0, duration, RepeatBehaviorType::Duration};
}
KeyTime KeyTimeHelper::FromTimeSpan(TimeSpan span) {
    if (span.count() < 0) throw hresult_error(E_INVALIDARG);
    return {span};
}

Xaml::Duration Timeline::Duration() const { return state_of<TimelineData>(self(*this)).duration; }
void Timeline::Duration(const Xaml::Duration& value) const {
    // The span counts only for the TimeSpan kind, so the other kinds are not checked.
    if (value.Type == DurationType::TimeSpan && value.TimeSpan.count() < 0) throw hresult_error(E_INVALIDARG);
    state_of<TimelineData>(self(*this)).duration = value;
}
Windows::Foundation::IReference<TimeSpan> Timeline::BeginTime() const {
    auto& b = state_of<TimelineData>(self(*this)).begin;
    return b ? Windows::Foundation::IReference<TimeSpan>(*b) : nullptr;
}
// Null clears the begin time, which then counts as zero. A negative one is accepted: with -100 ms,
// position_of starts the timeline 100 ms into its course.
void Timeline::BeginTime(const Windows::Foundation::IReference<TimeSpan>& value) const {
    auto& b = state_of<TimelineData>(self(*this)).begin;
    if (value)
        b = value.Value();
    else
        b.reset();
}
bool Timeline::AutoReverse() const { return state_of<TimelineData>(self(*this)).auto_reverse; }
void Timeline::AutoReverse(bool value) const { state_of<TimelineData>(self(*this)).auto_reverse = value; }
Animation::RepeatBehavior Timeline::RepeatBehavior() const { return state_of<TimelineData>(self(*this)).repeat; }
void Timeline::RepeatBehavior(const Animation::RepeatBehavior& value) const {
    // Repeats the test of FromCount, because a caller can also fill in the struct's fields
    // directly.
    if (value.Type == RepeatBehaviorType::Count && (!(value.Count >= 0) || std::isinf(value.Count)))
        throw hresult_error(E_INVALIDARG);
    state_of<TimelineData>(self(*this)).repeat = value;
}
Animation::FillBehavior Timeline::FillBehavior() const { return state_of<TimelineData>(self(*this)).fill; }
void Timeline::FillBehavior(Animation::FillBehavior value) const { state_of<TimelineData>(self(*this)).fill = value; }
YAT_XAML_EVENT_IMPL(Timeline, CompletedHandler, IInspectable, Completed)

Storyboard::Storyboard() : Timeline(take_node, make_node(class_info())) {}
Windows::Foundation::Collections::IVector<Timeline> Storyboard::Children() const {
    return state_of<StoryboardData>(self(*this)).children;
}
void Storyboard::Begin() const {
    take_fault("Storyboard.Begin");
    Node& n = self(*this);
    auto& s = state_of<StoryboardData>(n);
    // Resolve every target first: a bad one leaves the storyboard as it was.
    std::vector<Binding> bindings;
    for (const Timeline& child : s.children) {
        Node& c = *child.node();
        auto& t = state_of<TimelineData>(c);
        // Held strongly while the path is resolved. The target is required on the animation
        // itself; one set on the storyboard is not consulted.
        NodePtr target = t.target.lock();
        if (!target) throw hresult_error(E_INVALIDARG, u"a storyboard's animation has no target");
        auto [owner, property] = resolve_path(target, to_string(t.path));
        bool colour = class_is(c, ColorAnimationUsingKeyFrames::class_info());
        // The property's kind must match the animation's, so key_frame_value produces the type the
        // property stores.
        if (property->type->kind != (colour ? Kind::Color : Kind::Double) || (property->flags & READ_ONLY))
            throw hresult_error(E_INVALIDARG, to_hstring("cannot animate \"" + to_string(t.path) + "\""));
        bindings.push_back({owner, property, child.node()});
    }
    // Runs for active and filling storyboards alike, and before the new bindings replace the old:
    // a property no longer targeted would otherwise keep its animated value with nothing left to
    // drop it.
    if (s.state != ClockState::Stopped) stop_storyboard(n);
    s.bindings = std::move(bindings);
    s.started = GetTickCount64();
    s.state = ClockState::Active;
    running_storyboards().push_back(n.me.lock());
    at_release(&forget_storyboards);
    note_picture_change();  // frames step it from now on, whatever its first values are
    // The result is ignored on purpose of order: even a zero-length storyboard is finished by the
    // next step_storyboards, so Completed is never raised from inside Begin.
    apply_storyboard(n);    // the values at time 0 show at once, not a frame late
}
void Storyboard::Stop() const { stop_storyboard(self(*this)); }
ClockState Storyboard::GetCurrentState() const { return state_of<StoryboardData>(self(*this)).state; }
// A null target clears the setting. Target and path are only stored here and resolved at Begin, so
// they can be set in either order, and a change during a run waits for the next Begin.
void Storyboard::SetTarget(const Timeline& timeline, const DependencyObject& target) {
    state_of<TimelineData>(self(timeline)).target = target ? target.node() : nullptr;
}
void Storyboard::SetTargetProperty(const Timeline& timeline, const hstring& path) {
    state_of<TimelineData>(self(timeline)).path = path;
}
hstring Storyboard::GetTargetProperty(const Timeline& timeline) { return state_of<TimelineData>(self(timeline)).path; }

KeyTime DoubleKeyFrame::KeyTime() const { return {state_of<DoubleFrameData>(self(*this)).time}; }
void DoubleKeyFrame::KeyTime(const Animation::KeyTime& value) const {
    // Key times count from the start of the run, so key_frame_value can take 0 as the time before
    // the first frame.
    if (value.TimeSpan.count() < 0) throw hresult_error(E_INVALIDARG);
    state_of<DoubleFrameData>(self(*this)).time = value.TimeSpan;
}
double DoubleKeyFrame::Value() const { return state_of<DoubleFrameData>(self(*this)).value; }
void DoubleKeyFrame::Value(double value) const { state_of<DoubleFrameData>(self(*this)).value = value; }
LinearDoubleKeyFrame::LinearDoubleKeyFrame() : DoubleKeyFrame(take_node, make_node(class_info())) {}
DiscreteDoubleKeyFrame::DiscreteDoubleKeyFrame() : DoubleKeyFrame(take_node, make_node(class_info())) {}

KeyTime ColorKeyFrame::KeyTime() const { return {state_of<ColorFrameData>(self(*this)).time}; }
void ColorKeyFrame::KeyTime(const Animation::KeyTime& value) const {
    if (value.TimeSpan.count() < 0) throw hresult_error(E_INVALIDARG);
    state_of<ColorFrameData>(self(*this)).time = value.TimeSpan;
}
Windows::UI::Color ColorKeyFrame::Value() const { return state_of<ColorFrameData>(self(*this)).value; }
void ColorKeyFrame::Value(const Windows::UI::Color& value) const {
    state_of<ColorFrameData>(self(*this)).value = value;
}
LinearColorKeyFrame::LinearColorKeyFrame() : ColorKeyFrame(take_node, make_node(class_info())) {}
DiscreteColorKeyFrame::DiscreteColorKeyFrame() : ColorKeyFrame(take_node, make_node(class_info())) {}

namespace {
// A view of the animation's frame list typed as its frames.
template <class Frame>
Windows::Foundation::Collections::IVector<Frame> typed_frames(Node& animation) {
    // Holds no frames itself: reads and writes go through to the animation's untyped list. Each
    // KeyFrames call makes a new view onto that list.
    struct Store final : Windows::Foundation::Collections::VectorStore<Frame> {
        Windows::Foundation::Collections::IVector<IInspectable> items{nullptr};
        std::uint32_t size() const override { return items.Size(); }
        Frame get(std::uint32_t i) const override { return items.GetAt(i).template as<Frame>(); }
        void insert(std::uint32_t i, const Frame& f) override { items.InsertAt(i, need(f)); }
        void set(std::uint32_t i, const Frame& f) override { items.SetAt(i, need(f)); }
        void remove(std::uint32_t i) override { items.RemoveAt(i); }
        // Null is stopped on the way in, because frames_of takes the node of each entry and uses
        // it without a test.
        static IInspectable need(const Frame& f) {
            if (!f) throw hresult_error(E_POINTER);
            return f;
        }
    };
    auto store = std::make_shared<Store>();
    store->items = state_of<FramesData>(animation).frames;
    return Windows::Foundation::Collections::IVector<Frame>(store);
}
}  // namespace

DoubleAnimationUsingKeyFrames::DoubleAnimationUsingKeyFrames() : Timeline(take_node, make_node(class_info())) {}
Windows::Foundation::Collections::IVector<DoubleKeyFrame> DoubleAnimationUsingKeyFrames::KeyFrames() const {
    return typed_frames<DoubleKeyFrame>(self(*this));
}
bool DoubleAnimationUsingKeyFrames::EnableDependentAnimation() const {
    return state_of<TimelineData>(self(*this)).dependent;
}
void DoubleAnimationUsingKeyFrames::EnableDependentAnimation(bool value) const {
    state_of<TimelineData>(self(*this)).dependent = value;
}

ColorAnimationUsingKeyFrames::ColorAnimationUsingKeyFrames() : Timeline(take_node, make_node(class_info())) {}
Windows::Foundation::Collections::IVector<ColorKeyFrame> ColorAnimationUsingKeyFrames::KeyFrames() const {
    return typed_frames<ColorKeyFrame>(self(*this));
}
bool ColorAnimationUsingKeyFrames::EnableDependentAnimation() const {
    return state_of<TimelineData>(self(*this)).dependent;
}
void ColorAnimationUsingKeyFrames::EnableDependentAnimation(bool value) const {
    state_of<TimelineData>(self(*this)).dependent = value;
}

}  // namespace Microsoft::UI::Xaml::Media::Animation
}  // namespace xaml
