// The input pieces' fixture: the pieces' fixture, also keeping, in the order they
// were handed over, the creation props and patches of the input kinds, every
// `set_secure` call, and what the event observer was shown. `RecordingBinding` is
// a binding over a signal that counts its reads and writes and can refuse writes.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/core/dispatch.hpp"
#include "yat/core/native_props.hpp"
#include "yat/core/tree_types.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/value_binding.hpp"
#include "pieces_fixture.hpp"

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
    void set(T value) const override {
        sets.push_back(value);
        if (!refuses) signal.set(std::move(value));
    }

    reactive::Signal<T> signal;
    mutable int gets = 0;
    mutable std::vector<T> sets;
    bool refuses = false;
};

// A binding cell over a fresh recording binding; the binding stays reachable.
template <class T>
std::pair<reactive::BindingCell<T>, std::shared_ptr<RecordingBinding<T>>> recorded_binding(T initial) {
    auto binding = std::make_shared<RecordingBinding<T>>(std::move(initial));
    return {reactive::make_binding_cell<T>(binding), binding};
}

class InputsTest : public PiecesTest {
public:
    void start_inputs() {
        start();
        auto& answers = recording->answers;
        answers.create_node = [this, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                                 std::shared_ptr<core::Layout> layout,
                                                                 core::LayoutParams params, bool native, bool boundary,
                                                                 ScopeKey owner) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            keep<core::ToggleProps, core::TextFieldProps, core::TextAreaProps, core::PickerProps, core::DateProps>(
                created_props, id, props);
            params_of.emplace_back(id, params);
            return id;
        };
        answers.update_props = [this, next = answers.update_props](NodeId node, core::BoxedProps props, bool relayout) {
            const std::size_t before = sent_patches.size();
            keep<core::TogglePatch, core::TextFieldPatch, core::TextAreaPatch, core::PickerPatch, spec::Date>(
                sent_patches, node, props.ref());
            if (sent_patches.size() > before) patch_relayouts.push_back(relayout);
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

    template <class T>
    std::optional<T> created(NodeId node) const {
        for (const auto& [target, value] : created_props)
            if (target == node)
                if (const T* props = std::any_cast<T>(&value)) return *props;
        return std::nullopt;
    }
    template <class T>
    std::vector<T> sent(NodeId node) const {
        std::vector<T> out;
        for (const auto& [target, value] : sent_patches)
            if (target == node)
                if (const T* patch = std::any_cast<T>(&value)) out.push_back(*patch);
        return out;
    }
    std::vector<bool> relayouts_of(NodeId node) const {
        std::vector<bool> out;
        for (std::size_t i = 0; i < sent_patches.size(); ++i)
            if (sent_patches[i].first == node) out.push_back(patch_relayouts[i]);
        return out;
    }
    void forget_sent() {
        sent_patches.clear();
        patch_relayouts.clear();
        traits_sent.clear();
    }

    std::vector<std::pair<NodeId, std::any>> created_props;
    std::vector<std::pair<NodeId, std::any>> sent_patches;
    std::vector<bool> patch_relayouts;  // one per entry of `sent_patches`
    std::vector<std::pair<NodeId, core::LayoutParams>> params_of;
    std::vector<std::pair<NodeId, core::TextInputTraits>> traits_sent;
    std::vector<std::string> observed;  // typed texts as the event observer saw them

private:
    template <class... T>
    static void keep(std::vector<std::pair<NodeId, std::any>>& into, NodeId id, const core::PropsRef& props) {
        (
            [&] {
                if (const auto* p = props.get<T>()) into.emplace_back(id, *p);
            }(),
            ...);
    }
};

}  // namespace yat::pieces::testing
