// `NativeBackend`: the native toolkit under the tree.
//
// The `Tree` owns its backend and is its only user after launch: it creates native
// views for nodes, mirrors the tree's order into their native children and forwards
// every operation that needs the platform. A backend never calls into the core
// except through the event sink, which only queues; it may report events during any
// of its operations, and the core delivers them after the tree is released.
//
// Views are opaque 64-bit handles the backend issues. The operations come from one
// table, native_backend_ops.def; `BackendOp` numbers them in the same order. The
// test backend (`FakeBackend`, yat-core-testing) records every call from the same
// rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yat/core/tree/tree_host_macros.hpp"
#include "yat/core/tree/tree_types.hpp"

namespace yat::spec {
struct AppSpec;
}  // namespace yat::spec

namespace yat::core {

struct ListAdapter;          // built by the list module for each list
struct OutlineDriver;        // built by the outline module for each outline

// Called once when the main window exists: its content root view and content size.
using LaunchCallback = std::move_only_function<void(NativeHandle root, double width, double height)>;
// Where the backend hands every native node event, with the node's 64-bit id.
using EventSink = std::function<void(std::uint64_t node, NativeEvent event)>;
using PostedTask = std::move_only_function<void()>;

// What switching a label's selection or a field's secure entry answers: whether the
// control was replaced by one of another native class, and the handle to use now.
struct RebuiltView {
    bool rebuilt = false;
    NativeHandle handle = 0;
    friend bool operator==(const RebuiltView&, const RebuiltView&) = default;
};

// An image's pixel size as the platform takes it: whole pixels.
struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A reveal request for a native list: a visible position (none: the last row, at
// the bottom), an alignment byte and whether to animate.
struct ListRevealRequest {
    std::optional<std::uint64_t> position;
    std::uint8_t alignment = 0;
    bool animated = false;
    friend bool operator==(const ListRevealRequest&, const ListRevealRequest&) = default;
};

// What opening a native window gave: its content root view; kept (the platform
// keeps the request, no window exists yet); or failed.
struct NativeWindowOpening {
    enum class Kind : std::uint8_t { Opened, Kept, Failed };
    Kind kind = Kind::Failed;
    NativeHandle root_view = 0;
    friend bool operator==(const NativeWindowOpening&, const NativeWindowOpening&) = default;
};

enum class BackendOp : std::uint8_t {
#define YAT_NATIVE_OP(index, result, name, params) name = index,
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
};

inline constexpr std::size_t backend_op_count = 0
#define YAT_NATIVE_OP(index, result, name, params) +1
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
    ;

namespace detail {
constexpr bool backend_ops_in_order() {
    std::size_t expected = 0;
    bool ok = true;
#define YAT_NATIVE_OP(index, result, name, params) ok = ok && (index == expected++);
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
    return ok;
}
static_assert(backend_ops_in_order(), "native_backend_ops.def rows must be numbered in order");
}  // namespace detail

// "create_view", "insert_view", ...
std::string_view backend_op_name(BackendOp op) noexcept;

class NativeBackend {
public:
    virtual ~NativeBackend() = default;

#define YAT_NATIVE_OP(index, result, name, params) virtual result name(YAT_TREE_PARAMS(params)) = 0;
#include "yat/core/tree/native_backend_ops.def"
#undef YAT_NATIVE_OP
};

}  // namespace yat::core
