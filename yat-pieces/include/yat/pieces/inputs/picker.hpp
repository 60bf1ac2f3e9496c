// `Picker<K>`: one choice among labelled options ("yat.picker"), shown as a menu
// (style 0), a row of segments (1) or a row of radio buttons (any other style),
// the chosen key bound two-way to an optional key.
//
// The options are a fixed list or a closure; their labels are text sources, so a
// localized label follows the locale. The picker is created showing the first
// option whose key equals the bound one (`==`; index 0 when none does), and
// disabled when it has no options. Afterwards:
// - new labels send `Options`, then `Selected` when the bound key is listed; the
//   same labels send nothing, though the keys behind them are replaced;
// - a bound key that becomes listed at another index sends `Selected`; one that
//   is not listed sends nothing (the picker keeps what it shows);
// - the enabled state follows the enabled source and is false without options,
//   but only a change of the source re-evaluates it, not a change of the options;
// - every choice the user makes is written, also the current one again; a choice
//   the binding refuses selects the bound key again (index 0 when not listed).
// A selection relayouts the window only for the menu; options always do.
//
//     Picker<std::string> colour(make_binding_cell(colour_signal), options);
//
// The one trap: the key list is read by the handler and the effects; a key type's
// `==` and copy must not reach back into the picker. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yat/base/guarded.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/value_binding.hpp"

namespace yat::pieces {

enum class PickerStyle : std::uint8_t { Menu = 0, Segmented = 1, Inline = 2 };

template <class K>
struct PickerOption {
    K key;
    TextSource label;
};

template <class K>
using OptionSource = ValueSource<std::vector<PickerOption<K>>>;

template <class K>
struct SplitOptions {
    std::vector<K> keys;
    std::vector<std::string> labels;
};

// The keys and the labels, in option order. A closure and every computed label
// run in the caller's reactive context: an effect calling this subscribes to them.
template <class K>
SplitOptions<K> split_picker_options(const OptionSource<K>& options) {
    SplitOptions<K> split;
    auto take = [&](const std::vector<PickerOption<K>>& list) {
        split.keys.reserve(list.size());
        split.labels.reserve(list.size());
        for (const PickerOption<K>& option : list) {
            split.keys.push_back(option.key);
            split.labels.push_back(read(option.label));
        }
    };
    if (const auto* fixed = std::get_if<std::vector<PickerOption<K>>>(&options))
        take(*fixed);
    else
        take((*std::get<Bound<std::vector<PickerOption<K>>>>(options))());
    return split;
}

namespace picker_detail {

// The node and its patches, shared by every key type.
NodeId create_picker_node(const NodeId& parent, std::vector<std::uint64_t> item_data, std::vector<std::string> labels,
                          std::uint64_t selected, bool enabled, std::uint8_t style);
void send_selected(NodeId node, std::uint64_t index, bool relayout);
void send_options(NodeId node, std::vector<std::string> labels);
void send_enabled(NodeId node, bool enabled);

template <class K>
std::optional<std::uint64_t> index_of(const std::optional<K>& key, const std::vector<K>& keys) {
    if (!key) return std::nullopt;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == *key) return i;
    return std::nullopt;
}

}  // namespace picker_detail

template <class K>
struct Picker final : core::Piece {
    Picker(reactive::BindingCell<std::optional<K>> value_, OptionSource<K> options_)
        : value(value_), options(std::move(options_)) {}

    std::vector<std::uint64_t> item_data{};  // handed to the node unchanged
    reactive::BindingCell<std::optional<K>> value;
    OptionSource<K> options;
    BoolSource enabled = true;
    std::uint8_t style = static_cast<std::uint8_t>(PickerStyle::Menu);

    // The enabled state computed by `closure`; the closure stored before goes.
    Picker enabled_by(std::function<bool()> closure) && {
        enabled = core::bound<bool>(std::move(closure));
        return std::move(*this);
    }

    NodeId build(const NodeId& parent) override;
};

template <class K>
NodeId Picker<K>::build(const NodeId& parent) {
    using Keys = std::shared_ptr<Guarded<std::vector<K>>>;
    SplitOptions<K> split = reactive::untrack([&] { return split_picker_options(options); });
    const Keys keys = std::make_shared<Guarded<std::vector<K>>>(std::move(split.keys));
    const std::uint64_t selected =
        picker_detail::index_of(reactive::binding_value_untracked(value), *keys->read()).value_or(0);
    const bool enabled_now = read_untracked(enabled) && !split.labels.empty();
    const NodeId node = picker_detail::create_picker_node(parent, std::move(item_data), split.labels, selected,
                                                          enabled_now, style);
    const bool selection_relayout = style == static_cast<std::uint8_t>(PickerStyle::Menu);

    // Seeded with the built flag, and the key list read untracked: options that
    // arrive later do not enable a picker whose source never changes.
    reactive::create_binding_effect(
        [source = enabled, keys] { return read(source) && !keys->read()->empty(); },
        [node](bool flag) { picker_detail::send_enabled(node, flag); }, std::optional(enabled_now));

    reactive::create_binding_effect(
        [source = options, keys] {
            SplitOptions<K> next = split_picker_options(source);
            *keys->write() = std::move(next.keys);
            return std::move(next.labels);
        },
        [node, keys, cell = value, selection_relayout](const std::vector<std::string>& labels) {
            picker_detail::send_options(node, labels);
            const std::optional<K> current = reactive::binding_value(cell);
            const std::optional<std::uint64_t> index = [&] {
                auto listed = keys->read();
                return picker_detail::index_of(current, *listed);
            }();
            if (index) picker_detail::send_selected(node, *index, selection_relayout);
        },
        std::optional(std::move(split.labels)));

    // The state starts as found at the built index, also when nothing matched:
    // a bound key that is not listed then sends nothing until it is. An index the
    // user chose is shown already and not sent.
    const auto shown = core::make_value_slot<std::uint64_t>();
    reactive::create_binding_effect(
        [cell = value, keys] {
            const std::optional<K> current = reactive::binding_value(cell);
            auto listed = keys->read();
            return picker_detail::index_of(current, *listed);
        },
        [node, selection_relayout, shown](const std::optional<std::uint64_t>& index) {
            if (index && !core::shows_already(shown, *index))
                picker_detail::send_selected(node, *index, selection_relayout);
        },
        std::optional(std::optional<std::uint64_t>(selected)));

    core::attach_event_handler(
        node, core::picker_handler<K>(
                  [keys](std::uint64_t index) -> std::optional<K> {
                      auto listed = keys->read();
                      if (index >= listed->size()) return std::nullopt;
                      return (*listed)[index];
                  },
                  [cell = value](K key) { return reactive::binding_write(cell, std::optional<K>(std::move(key))); },
                  // A refused choice: the picker shows the bound key again, or the
                  // first option when it is not listed, as at the build.
                  [node, keys, cell = value, selection_relayout] {
                      const std::optional<K> current = reactive::binding_value_untracked(cell);
                      const std::uint64_t index = [&] {
                          auto listed = keys->read();
                          return picker_detail::index_of(current, *listed).value_or(0);
                      }();
                      picker_detail::send_selected(node, index, selection_relayout);
                  },
                  shown));
    return node;
}

// A binding of an optional key over a signal that always holds one: a picker over
// a plain selection signal. Reading a disposed signal without tracking gives
// none (the picker then starts at index 0); writing none changes nothing.
template <class K>
class PresentSignalBinding final : public reactive::ValueBinding<std::optional<K>> {
public:
    explicit PresentSignalBinding(reactive::Signal<K> signal) : signal_(signal) {}
    std::optional<K> get() const override { return signal_.get(); }
    std::optional<K> get_untracked() const override {
        return reactive::untrack([&] { return signal_.try_get(); });
    }
    bool set(std::optional<K> key) const override {
        if (!key) return false;
        signal_.set(std::move(*key));
        return true;
    }

private:
    reactive::Signal<K> signal_;
};

template <class K>
reactive::BindingCell<std::optional<K>> optional_key_binding(reactive::Signal<K> signal) {
    return reactive::make_binding_cell<std::optional<K>>(std::make_shared<PresentSignalBinding<K>>(signal));
}

extern template struct Picker<std::string>;
extern template struct Picker<std::uint64_t>;

}  // namespace yat::pieces
