// The planner's views over the real tree and the fake toolkit, on a scene over a
// real planner file whose writes a failing driver can refuse.
//
// The fixture keeps what each native control shows as the pieces told it (creation
// props, then patches) and as the user changed it: `type`, `flip` and `choose` put
// the user's value into the control before the event goes out, as a native control
// does, so a control that is never told otherwise keeps showing what was typed.
// Text patches marked as the field's own are echoes the native side ignores.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store_fixture.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/scene/scene.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/localization/localizer.hpp"
#include "yat/persistence/testing/test_model.hpp"
#include "yat/pieces/services.hpp"

namespace tavrin::testing {

using yat::NodeId;

// A new document, or the test fails loudly.
inline std::string new_document(const Scene& scene, Kind kind, std::string title, std::string_view parent = {}) {
    // `title` is moved into the call, so only the id comes back. A refusal throws instead of
    // returning an empty id, which a test could otherwise pass on as a valid parent.
    auto id = scene.create_item(kind, std::move(title), parent);
    if (!id) throw std::runtime_error("create_item refused");
    return *id;
}

// Writes one field through the scene itself, with no control or event involved, for setting up or
// changing data behind the views' backs. A refused edit throws, so a test cannot go on with a
// field it only believes is set.
inline void store_field(const Scene& scene, const std::string& id, std::string_view field, std::string value) {
    if (!scene.edit(id, field, std::move(value))) throw std::runtime_error("edit refused");
}

// What a native control shows now.
struct Shown {
    std::string text;                       // label, field, area or button title
    bool on = false;                        // toggle
    // An index into `options`, not an id of the chosen thing.
    std::uint64_t selected = 0;             // picker
    std::vector<std::string> options;       // picker labels
    std::optional<yat::spec::Date> date;    // date picker
};

// Call `start` first in each test: until then there is no tree, no fake toolkit and no failure
// plan, and the helpers below work through those. A piece built by `build` creates its nodes
// through the recording host, whose two answers fill `shown` and pass the call on to the real
// tree. The user helpers go the other way, from `shown` to an event on the fake toolkit.
class ViewTest : public yat::core::testing::TreeFixture {
public:
    PlannerFiles files;
    // Null until `start`. The plan is shared with the driver under the open store, so changing it
    // here affects writes the scene makes later.
    std::shared_ptr<yat::persistence::testing::FailingDriver::Plan> failures;
    // Keyed by the node's bits. Nothing here erases an entry, so what a control last showed can
    // still be read after its node has gone.
    std::map<std::uint64_t, Shown> shown;
    // Counts each props update a node gets, including echoes that leave `shown` as it was, so a
    // test can tell that a node was left alone.
    std::map<std::uint64_t, int> patch_counts;

    // The order matters: the tree has to exist before its answers can be replaced, and the answers
    // have to be in place before a piece is built, or the creation props would never reach
    // `shown`.
    Scene start() {
        register_element_ids();
        make_recorded_tree();
        yat::pieces::install_services();
        yat::localization::install_app_catalog(app_base_locale, app_catalog_locales());
        keep_what_controls_show();
        PlannerStore store = files.open();
        // Taken while `store` still owns the database here, because the next step moves the store
        // into the scene.
        failures = yat::persistence::testing::inject_failures(store.database());
        auto scene = build_scene(std::move(store));
        if (!scene) throw std::runtime_error(scene.error().display());
        // A fixed day keeps views such as "today" from depending on the clock of the machine.
        scene->today.set("2024-05-10");
        return *scene;
    }

    NodeId build(yat::core::BoxedPiece piece) { return yat::core::build_boxed_piece(std::move(piece), tree->main_root()); }

    // Every write refused from now on, or none.
    void refuse_writes(bool refuse) {
        // The two flags go opposite ways: refusing sets `fail_commit` true and `once` false, so
        // the first refused commit does not use up the refusal. It lasts until a call with false.
        failures->fail_commit = refuse;
        failures->once = !refuse;
    }

    std::optional<NodeId> find(const std::string& element_id) { return tree->find_by_element_id(element_id); }
    // For nodes a test relies on; use `find` where the absence of the node is itself the question.
    NodeId node(const std::string& element_id) {
        auto found = find(element_id);
        if (!found) throw std::runtime_error("no node with element id " + element_id);
        return *found;
    }
    // Returns the live entry, not a copy. Inserting into a map leaves references valid, so one
    // kept by a test shows later patches too. A node with no entry yet gets an empty one.
    const Shown& show(NodeId node) { return shown[node.bits()]; }
    const Shown& show(const std::string& element_id) { return show(node(element_id)); }

    // The user's changes: the control shows the value, then reports it.
    void type(NodeId field, std::string text) {
        // Set before the event goes out, so that a patch made while the event is handled lands on
        // top of the typed text. In the other order the typed text would hide a correction. The
        // text is copied here because the next line moves it.
        shown[field.bits()].text = text;
        fake->emit(field, yat::core::ev::TextChanged{std::move(text)});
    }
    void flip(NodeId toggle, bool on) {
        shown[toggle.bits()].on = on;
        fake->emit(toggle, yat::core::ev::Toggled{on});
    }
    void choose(NodeId picker, std::uint64_t index) {
        shown[picker.bits()].selected = index;
        fake->emit(picker, yat::core::ev::Selected{static_cast<std::int64_t>(index)});
    }
    // The event carries the date as text, while `shown` keeps the parsed value, the same form that
    // creation props and patches bring.
    void pick_date(NodeId picker, const std::string& text) {
        shown[picker.bits()].date = yat::spec::parse_date(text);
        fake->emit(picker, yat::core::ev::TextChanged{text});
    }
    // These three report an action without a new value, so they leave `shown` alone.
    void press(NodeId button) { fake->emit(button, yat::core::ev::Pressed{}); }
    void blur(NodeId field) { fake->emit(field, yat::core::ev::FocusChanged{false}); }
    void submit(NodeId field) { fake->emit(field, yat::core::ev::Submitted{}); }

    // The labels shown under `node`, in tree order.
    std::vector<std::string> labels_under(NodeId node) {
        std::vector<std::string> out;
        collect(node, "yat.label", out);
        return out;
    }
    // The first text field of the window showing `text`; none when no field does.
    NodeId field_showing(std::string_view text) {
        // Compares with what the control shows, so text the user typed counts even if the model
        // refused it.
        for (NodeId field : nodes_of_kind(tree->main_root(), "yat.text_field"))
            if (show(field).text == text) return field;
        return {};
    }
    std::vector<NodeId> nodes_of_kind(NodeId node, std::string_view kind) {
        std::vector<NodeId> out;
        walk(node, [&](NodeId n) {
            if (tree->kind(n) == kind) out.push_back(n);
        });
        return out;
    }

private:
    template <class F>
    void walk(NodeId node, const F& visit) {
        // The parent comes before its children, which gives the tree order the callers promise,
        // and the starting node is itself visited.
        visit(node);
        for (NodeId child : yat::core::TreeInspector::children(*structure, node)) walk(child, visit);
    }
    void collect(NodeId node, std::string_view kind, std::vector<std::string>& out) {
        walk(node, [&](NodeId n) {
            if (tree->kind(n) == kind) out.push_back(shown[n.bits()].text);
        });
    }

    // Replaces the recording host's answers for creating and updating nodes. Both must still call
    // the real tree, or no structure would exist to walk.
    void keep_what_controls_show() {
        namespace core = yat::core;
        auto& answers = recording->answers;
        answers.create_node = [this](std::string_view kind, core::PropsRef props, std::shared_ptr<core::Layout> layout,
                                     core::LayoutParams params, bool native, bool boundary, yat::ScopeKey owner) {
            // Created first, since the id it returns is the key for `shown`.
            const NodeId id = structure_host().create_node(kind, props, std::move(layout), params, native, boundary, owner);
            Shown& s = shown[id.bits()];
            // `get` gives null when the props are of another type, so each node takes only the
            // line for its own kind and the rest keep their defaults.
            if (const auto* p = props.get<core::LabelProps>()) s.text = p->text;
            if (const auto* p = props.get<core::TextFieldProps>()) s.text = p->text;
            if (const auto* p = props.get<core::TextAreaProps>()) s.text = p->text;
            if (const auto* p = props.get<core::ButtonProps>()) s.text = p->title;
            if (const auto* p = props.get<core::ToggleProps>()) s.on = p->on;
            if (const auto* p = props.get<core::PickerProps>()) s.selected = p->selected, s.options = p->labels;
            if (const auto* p = props.get<core::DateProps>()) s.date = p->value;
            return id;
        };
        answers.update_props = [this](NodeId node, core::BoxedProps props, bool relayout) {
            Shown& s = shown[node.bits()];
            ++patch_counts[node.bits()];
            if (const auto* p = props.get<core::LabelPatch>()) {
                if (const auto* t = std::get_if<core::label_patch::Text>(p)) s.text = t->text;
                if (const auto* t = std::get_if<core::label_patch::StyledText>(p)) s.text = t->text;
            }
            if (const auto* p = props.get<core::TextFieldPatch>())
                if (const auto* t = std::get_if<core::text_field_patch::Text>(p); t && !t->from_native) s.text = t->text;
            if (const auto* p = props.get<core::TextAreaPatch>())
                if (const auto* t = std::get_if<core::text_area_patch::Text>(p)) s.text = t->text;
            if (const auto* p = props.get<core::ButtonPatch>()) {
                if (const auto* t = std::get_if<core::button_patch::Title>(p)) s.text = t->title;
                if (const auto* t = std::get_if<core::button_patch::TitleImage>(p)) s.text = t->title;
            }
            if (const auto* p = props.get<core::TogglePatch>())
                if (const auto* t = std::get_if<core::toggle_patch::On>(p)) s.on = t->on;
            if (const auto* p = props.get<core::PickerPatch>()) {
                if (const auto* t = std::get_if<core::picker_patch::Selected>(p)) s.selected = t->index;
                if (const auto* t = std::get_if<core::picker_patch::Options>(p)) s.options = t->labels;
            }
            // A date picker's patch is the bare date, with no patch type around it.
            if (const auto* p = props.get<yat::spec::Date>()) s.date = *p;
            // Last, because the props are moved away here and the pointers read above point into
            // them.
            structure_host().update_props(node, std::move(props), relayout);
        };
    }
    yat::core::TreeHost& structure_host() { return *real_; }

    // Stacks three layers, each owning the one inside it: the recording host holds the real tree,
    // which holds the fake toolkit. Raw pointers to them are taken before each move, as the owning
    // pointer is empty afterwards.
    void make_recorded_tree() {
        namespace core = yat::core;
        core::set_backend_name("mock");
        auto backend = std::make_unique<core::testing::FakeBackend>();
        fake = backend.get();
        const core::NativeHandle root = fake->main_root_view();
        // Sends what `fake->emit` reports into the core's event entry, so a test's events take the
        // route of native ones.
        fake->set_event_sink(
            [](std::uint64_t node, core::NativeEvent event) { core::native_event_in(node, std::move(event)); });
        std::unique_ptr<core::TreeHost> host = core::tree_new(std::move(backend), root, 800, 600);
        real_ = host.get();
        structure = core::as_tree(*host);
        auto wrapper = std::make_unique<core::testing::RecordingTreeHost>(std::move(host));
        recording = wrapper.get();
        tree = wrapper.get();
        // Ownership passes to the installed tree here; `tree`, `recording`, `real_` and `fake`
        // only point into it.
        core::install_tree(std::move(wrapper));
    }
    yat::core::TreeHost* real_ = nullptr;
};

}  // namespace tavrin::testing
