// The input pieces' fixture: the widgets' fixture, also keeping, in the order they
// were handed over, the creation props and patches of the input kinds with their
// relayout flags, every `set_secure` call, and what the event observer was shown. `RecordingBinding` is
// a binding over a signal that counts its reads and writes and can refuse or adjust writes.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "widgets_fixture.hpp"
#include "yat/core/dispatch/dispatch.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces::testing {

template <class T>
class RecordingBinding final : public reactive::ValueBinding<T> {
public:
    explicit RecordingBinding(T initial) : signal(reactive::create_signal(std::move(initial))) {}
    T get() const override {
        ++gets;
        return signal.get();
    }
    T get_untracked() const override {
        ++gets;
        return signal.get_untracked();
    }
    // As a binding over a larger store does, when `compares_in_place`.
    bool holds(const T& value) const override {
        if (!compares_in_place) return reactive::ValueBinding<T>::holds(value);
        ++compares;
        return signal.get() == value;
    }
    bool set(T value) const override {
        sets.push_back(value);
        if (refuses) return false;
        signal.set(keeps_as ? keeps_as(std::move(value)) : std::move(value));
        return true;
    }

    reactive::Signal<T> signal;
    mutable int gets = 0;
    bool compares_in_place = false;
    mutable int compares = 0;
    mutable std::vector<T> sets;
    bool refuses = false;
    // What a kept value is stored as (a clamp, a locked value); none: as written.
    std::function<T(T)> keeps_as;
};

// A binding cell over a fresh recording binding; the binding stays reachable.
template <class T>
std::pair<reactive::BindingCell<T>, std::shared_ptr<RecordingBinding<T>>> recorded_binding(T initial) {
    auto binding = std::make_shared<RecordingBinding<T>>(std::move(initial));
    return {reactive::make_binding_cell<T>(binding), binding};
}

class InputsTest : public WidgetsTest {
public:
    void start_inputs() {
        start_widgets();
        auto& answers = recording->answers;
        answers.create_node = [this, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                                 std::shared_ptr<core::Layout> layout,
                                                                 core::LayoutParams params, bool native, bool boundary,
                                                                 ScopeKey owner) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            keep_input<core::ToggleProps, core::SliderProps, core::TextFieldProps, core::TextAreaProps, core::PickerProps,
                       core::DateProps>(widget_props, id, props);
            return id;
        };
        answers.update_props = [this, next = answers.update_props](NodeId node, core::BoxedProps props, bool relayout) {
            if (keep_input<core::TogglePatch, core::SliderPatch, core::TextFieldPatch, core::TextAreaPatch, core::PickerPatch, spec::Date>(
                    widget_patches, node, props.ref()))
                input_relayouts.emplace_back(node, relayout);
            next(node, std::move(props), relayout);
        };
        answers.set_secure = [this](NodeId node, core::TextInputTraits traits) {
            traits_sent.emplace_back(node, traits);
            real->set_secure(node, traits);
        };
        core::install_event_observer([this](std::uint64_t, const core::NativeEvent& event) {
            if (const auto* text = std::get_if<core::ev::TextChanged>(&event)) observed.push_back(text->text);
        });
    }

    // The relayout flags of the input patches sent to `node`, in order.
    std::vector<bool> relayouts_of(NodeId node) const {
        std::vector<bool> out;
        for (const auto& [target, relayout] : input_relayouts)
            if (target == node) out.push_back(relayout);
        return out;
    }
    void forget_sent() {
        widget_patches.clear();
        input_relayouts.clear();
        traits_sent.clear();
    }

    std::vector<std::pair<NodeId, bool>> input_relayouts;
    std::vector<std::pair<NodeId, core::TextInputTraits>> traits_sent;
    std::vector<std::string> observed;  // typed texts as the event observer saw them

private:
    template <class... T>
    static bool keep_input(std::vector<std::pair<NodeId, std::any>>& into, NodeId id, const core::PropsRef& props) {
        bool kept = false;
        (
            [&] {
                if (const auto* p = props.get<T>()) {
                    into.emplace_back(id, *p);
                    kept = true;
                }
            }(),
            ...);
        return kept;
    }
};

}  // namespace yat::pieces::testing
