// The fake's native tree view: one per `configure_outline`, reached with
// `InMemoryBackend::outline(view)`.
//
// It drives the core's `OutlineDriver` as the native tree view does, from outside
// any tree access (as native callbacks run): `rows` walks the outline from the
// roots into the children of expanded rows only, showing a key met twice once, at
// its first place; `realize` binds rows into content hosts, one host per key kept
// for good (a host is a row container of the view); `impose_size`, `height` and
// `release` stand for the view sizing, measuring and recycling a host. The user's
// side: `toggle` and `select` post the expansion and selection events, `move` asks
// the core's move guard. Called inside a backend call (`InMemoryBackend::during_next`),
// the driver takes the paths a busy tree takes. The commands the tree sends (reload, expand, select,
// reveal) are recorded and applied: expanding changes what `rows` shows; a reload
// reads the expansion from the model again.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "yat/core/outline/outline_driver.hpp"

namespace yat::core::testing {

class InMemoryBackend;

class OutlineDriver {
public:
    OutlineDriver(InMemoryBackend& fake, NativeHandle view, std::uint64_t node, std::shared_ptr<core::OutlineDriver> ops)
        : fake_(fake), view_(view), node_(node), ops_(std::move(ops)) {}

    struct Row {
        std::uint64_t key = 0;
        std::size_t depth = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };
    std::vector<Row> rows() const;
    std::vector<std::uint64_t> keys() const;

    void realize(const std::vector<std::uint64_t>& keys, double width);
    void impose_size(std::uint64_t key, double width, double height);
    double height(std::uint64_t key) const;
    void release(std::uint64_t key);

    void toggle(std::uint64_t key, bool expanded);
    // Rows the model marks unselectable are never reported, as the view filters them.
    void select(std::vector<std::uint64_t> keys);
    [[nodiscard]] std::expected<void, std::string> move(const OutlineMoveRequest& request) const;

    // The key's content host; 0 before it was first realized.
    NativeHandle host(std::uint64_t key) const;
    // The key's host, made now when it has none, without binding anything.
    NativeHandle make_host(std::uint64_t key);
    const std::vector<OutlineCommand>& commands() const noexcept { return commands_; }
    const core::OutlineDriver& ops() const noexcept { return *ops_; }
    NativeHandle view() const noexcept { return view_; }

    // What the fake does with a command the tree sent the view.
    void apply(const OutlineCommand& command);

private:
    bool is_expanded(std::uint64_t key) const;

    InMemoryBackend& fake_;
    NativeHandle view_;
    std::uint64_t node_;
    std::shared_ptr<core::OutlineDriver> ops_;
    std::map<std::uint64_t, NativeHandle> hosts_;
    std::map<std::uint64_t, bool> expanded_;  // set by the user or the tree since the last reload
    std::vector<OutlineCommand> commands_;
};

}  // namespace yat::core::testing
