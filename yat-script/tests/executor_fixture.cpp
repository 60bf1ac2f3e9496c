/*
 * Runs single script steps against a test tree and turns the outcome into text that tests can
 * compare. A step travels from JSON text through the protocol decoder to the executor, and its
 * response is encoded again as a reply line. Meanwhile an observer installed by start() collects
 * the native events with their targets, and events() renders them through describe(). Frames and
 * names are kept in maps keyed by node bits: the frame hook answers from the first, and event
 * prefixes come from the second. start() has to run before elements are added or steps attempted.
 */
#include "executor_fixture.hpp"

#include <fmt/core.h>

#include "yat/base/float_text.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/script/executor/step_executor.hpp"
#include "yat/script_protocol/request/request.hpp"

namespace yat::script::testing {

namespace sp = yat::script_protocol;

namespace {

// Uses the shortest form, so expected texts can say 50 and 12.5 without trailing zeros.
std::string number(double value) { return shortest_text(value); }
std::string point(core::Point p) { return number(p.x) + "," + number(p.y); }

}  // namespace

// Expected event texts across the tests depend on these exact formats, so a change here changes
// what every table row has to say.
std::string describe(const core::NativeEvent& event) {
    // The visit works on the variant, while the fallback lambda at the end needs the whole event
    // to look up its name.
    const core::NativeEventVariant& kind = event;
    return std::visit(
        Overloaded{
            [](const core::ev::Tap& e) { return "Tap(" + point(e.point) + ")"; },
            [](const core::ev::Press& e) { return fmt::format("Press({} {})", point(e.point), e.pressed ? 1 : 0); },
            [](const core::ev::LongPress& e) { return "LongPress(" + point(e.point) + ")"; },
            [](const core::ev::DoubleTap& e) { return "DoubleTap(" + point(e.point) + ")"; },
            [](const core::ev::Hover& e) { return fmt::format("Hover({} {})", point(e.point), e.phase); },
            [](const core::ev::Drag& e) {
                // Location comes before translation here, whereas Pan below prints translation
                // first. Swapping either would go unnoticed wherever the two points are equal.
                return fmt::format("Drag({} {} {})", point(e.location), point(e.translation), e.phase);
            },
            [](const core::ev::Pan& e) {
                return fmt::format("Pan({} {} {})", point(e.translation), point(e.location), e.phase);
            },
            [](const core::ev::Pinch& e) {
                return fmt::format("Pinch({} {} {})", number(e.scale), point(e.location), e.phase);
            },
            [](const core::ev::Rotate& e) {
                return fmt::format("Rotate({} {} {})", number(e.angle), point(e.location), e.phase);
            },
            [](const core::ev::GestureVelocity& e) {
                return fmt::format("GestureVelocity({} {})", point(e.velocity), e.gesture);
            },
            [](const core::ev::Touches& e) {
                // Touches are written in order without separators: one at 5,6 with id 1, force 0.5
                // and zeros elsewhere gives "Touches([5,6 id1 p0.5 s0 k0])".
                std::string text = "Touches(";
                for (const core::Touch& t : e.touches)
                    text += fmt::format("[{} id{} p{} s{} k{}]", point({t.x, t.y}), t.id, number(t.force), t.phase,
                                        t.flag);
                return text + ")";
            },
            [](const core::ev::InputKindChanged& e) { return fmt::format("InputKindChanged({})", e.kind); },
            [](const core::ev::TextChanged& e) { return "TextChanged(" + e.text + ")"; },
            [](const core::ev::Custom& e) { return "Custom(" + e.name + " " + e.data + ")"; },
            [](const core::ev::Toggled& e) { return fmt::format("Toggled({})", e.on); },
            [](const core::ev::ValueChanged& e) { return "ValueChanged(" + number(e.value) + ")"; },
            [](const core::ev::ValueCommitted& e) { return "ValueCommitted(" + number(e.value) + ")"; },
            [](const core::ev::Selected& e) { return fmt::format("Selected({})", e.index); },
            [](const core::ev::Activated& e) { return fmt::format("Activated({})", e.row); },
            [](const core::ev::SearchChanged& e) { return "SearchChanged(" + e.text + ")"; },
            [](const core::ev::SearchSubmitted& e) { return "SearchSubmitted(" + e.text + ")"; },
            [](const core::ev::OutlineExpanded& e) { return fmt::format("OutlineExpanded({} {})", e.row, e.expanded); },
            [](const core::ev::Key& e) {
                // Present text is put in quotes, so an empty text shows as "" and stays distinct
                // from none. The character is printed as its code number, for example 97 for a.
                return fmt::format("Key(text={} kind={} char={} phase={} mods={})",
                                   e.text ? "\"" + *e.text + "\"" : std::string("none"),
                                   static_cast<int>(e.key.kind), static_cast<std::uint32_t>(e.key.character),
                                   static_cast<int>(e.phase), e.modifiers);
            },
            [&](const auto&) { return std::string(core::event_name(event)); },
        },
        kind);
}

void declare_test_element_ids() {
    // A function-local static is initialised once, so later calls return without registering the
    // table a second time.
    static const bool registered = [] {
        // Static as well, so that the declarations outlive the lambda and a table referring to
        // them stays valid.
        static const core::ElementIdDecl declared[] = {
            {.id = "test.button", .library = "yat-script-tests", .version = "1", .file = "", .line = 0,
             .keyed = false}};
        return core::register_element_id_tables({core::ElementIdTable(declared)});
    }();
    (void)registered;
}

std::string failure_line(std::string_view quoted_error, bool retryable) {
    // Doubled braces are how fmt writes a literal brace. The error text is inserted unchanged, so
    // the caller must escape quotes and backslashes as JSON does; an unescaped quote would give a
    // line that can never match.
    return fmt::format(R"({{"ok":false,"error":"{}","retryable":{},"screenshot_unsupported":false}})", quoted_error,
                       retryable);
}

void ExecutorTest::start() {
    declare_test_element_ids();
    make_tree(800, 600, true);
    // A node listed with an empty optional has no frame at all, while a node not listed falls
    // through to the wrapped host. Tests can change `frames` after start(), since the map is read
    // at every query.
    recording->answers.frame = [this](NodeId node) -> std::optional<core::Rect> {
        if (const auto it = frames.find(node.bits()); it != frames.end()) return it->second;
        return recording->inner()->frame(node);
    };
    // Events are appended in arrival order together with their target, and stay recorded until
    // clear_events().
    core::install_event_observer([this](std::uint64_t target, const core::NativeEvent& event) {
        observed_.emplace_back(target, event);
    });
}

NodeId ExecutorTest::element(std::string_view kind, std::string id, std::optional<core::Rect> frame,
                             core::PropsRef props) {
    const NodeId created = node(kind, props);
    tree->append_child(tree->main_root(), created);
    // Copied before the next line moves the id away.
    names_[created.bits()] = id;
    tree->set_element_id(created, std::move(id));
    // Stored even when empty, because an empty entry hides whatever frame the wrapped host would
    // report.
    frames[created.bits()] = frame;
    return created;
}

// Text that is not JSON, or not a valid step, throws instead of returning a response. A mistake in
// a test's step therefore cannot pass for a failure reported by the executor.
sp::Response ExecutorTest::attempt(std::string_view step_json, std::uint32_t sequence) {
    json::Reader reader(step_json);
    auto value = json::read_value(reader);
    if (!value) throw std::runtime_error("not JSON: " + std::string(step_json));
    auto step = sp::decode_step(std::move(*value));
    if (!step) throw std::runtime_error(step.error().message);
    return execute_step(std::move(*step), sequence);
}

std::string ExecutorTest::reply_line(std::string_view step_json) { return sp::encode_response(attempt(step_json)); }

std::vector<std::string> ExecutorTest::events(bool with_targets) const {
    std::vector<std::string> out;
    for (const auto& [target, event] : observed_) {
        std::string text = describe(event);
        if (with_targets) {
            const auto name = names_.find(target);
            // A target appears as "none" when the event has none, as its id when element() created
            // it, and otherwise as its number. A tap at the centre of a default 100 by 40 element
            // with id "button" reads "@button Tap(50,20)".
            text = "@" + (target == core::CoreEvent::untargeted ? std::string("none")
                          : name != names_.end()                ? name->second
                                                                : std::to_string(target)) +
                   " " + text;
        }
        out.push_back(std::move(text));
    }
    return out;
}

void expect_rows(ExecutorTest& self, std::initializer_list<StepRow> rows) {
    for (const StepRow& row : rows) {
        // Only the event record starts afresh. The tree, waiting dialogs and other state carry
        // over, so later rows may build on earlier ones.
        self.clear_events();
        EXPECT_EQ(self.reply_line(row.step), row.reply) << row.step;
        // Compares the complete list, so an unexpected extra event fails the row just as a missing
        // one does.
        EXPECT_EQ(self.events(true), row.events) << row.step;
    }
}

}  // namespace yat::script::testing
