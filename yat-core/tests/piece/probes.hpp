// Probe pieces and callables for the piece-building tests: each writes what happens
// to it (built, called, released uncalled) into one shared log, so a test can
// compare whole orders of events.
#pragma once

#include <unordered_map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "yat/base/panic.hpp"
#include "yat/core/layout/box_layouts.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/testing/recording_tree_host.hpp"
#include "yat/core/tree_access/builders.hpp"

namespace yat::core::testing {

class ProbeLog {
public:
    void add(std::string entry) { entries.push_back(std::move(entry)); }
    // The name a node was created under, for readable logs.
    std::string name_of(NodeId node) const {
        auto found = names.find(node);
        return found == names.end() ? fmt::format("{}", node.bits()) : found->second;
    }
    std::vector<std::string> entries;
    std::unordered_map<NodeId, std::string> names;
};
using Log = std::shared_ptr<ProbeLog>;

// Logs "release <name>" when destroyed without having been used.
class Token {
public:
    Token(Log log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
    Token(Token&& other) noexcept
        : log_(std::move(other.log_)), name_(std::move(other.name_)), live_(std::exchange(other.live_, false)) {}
    Token& operator=(Token&& other) noexcept {
        if (this != &other) {
            Token previous(std::move(*this));
            log_ = std::move(other.log_);
            name_ = std::move(other.name_);
            live_ = std::exchange(other.live_, false);
        }
        return *this;
    }
    ~Token() {
        if (live_) log_->add("release " + name_);
    }
    // Marks it used and logs `what`.
    void use(const std::string& what) {
        live_ = false;
        log_->add(what);
    }
    const Log& log() const { return log_; }
    const std::string& name() const { return name_; }

private:
    Log log_;
    std::string name_;
    bool live_ = true;
};

// Creates a named node under `parent`, as a piece's builder does.
inline NodeId probe_node(const Log& log, const NodeId& parent, const std::string& name,
                         std::string_view kind = "yat.layout") {
    const NodeId node =
        append_child_with_handlers(parent, kind, PropsRef(), std::make_shared<FillLayout>(), LayoutParams{}, false);
    log->names[node] = name;
    return node;
}

// Props that build one "yat.label" node, or fail.
struct ProbeProps {
    Token token;
    bool fail = false;
    NodeId build(const NodeId& parent) && {
        if (fail) {
            token.use("fail " + token.name());
            panic("props failed");
        }
        const NodeId node = probe_node(token.log(), parent, token.name(), "yat.label");
        token.use("build " + token.name());
        return node;
    }
};

// An on-built callback or after-build hook that logs "<name>(<node>)", or fails.
inline OnBuilt probe_callback(const Log& log, std::string name, bool fail = false) {
    return [token = Token(log, name), fail](NodeId node) mutable {
        token.use(fmt::format("{}({})", token.name(), token.log()->name_of(node)));
        if (fail) panic("callback failed");
    };
}

// What a probe wrapper piece does when it is built.
enum class WrapMode {
    own_node,      // its node under the parent, the wrapped piece under it, answers its node
    pass_through,  // the wrapped piece under the parent, answers its node (toolbar)
    node_between,  // its node under the parent, answers the wrapped piece's node (context menu)
    drop_inner,    // releases the wrapped piece unbuilt, answers a node of its own
    fail_build,    // fails before building anything
};

class ProbeWrapperPiece final : public Piece {
public:
    ProbeWrapperPiece(Token token, WrapMode mode, BoxedPiece inner)
        : inner_(std::move(inner)), mode_(mode), token_(std::move(token)) {}

    NodeId build(const NodeId& parent) override {
        const Log log = token_.log();
        const std::string name = token_.name();
        token_.use("build " + name);
        switch (mode_) {
            case WrapMode::own_node: {
                const NodeId node = probe_node(log, parent, name);
                build_boxed_piece(std::move(inner_), node);
                return node;
            }
            case WrapMode::pass_through:
                return build_boxed_piece(std::move(inner_), parent);
            case WrapMode::node_between:
                return build_boxed_piece(std::move(inner_), probe_node(log, parent, name));
            case WrapMode::drop_inner:
                inner_.reset();
                return probe_node(log, parent, name);
            case WrapMode::fail_build:
                panic("wrapper piece failed");
        }
        return NodeId{};
    }

private:
    // Released last to first: its own parameters, then the wrapped piece.
    BoxedPiece inner_;
    WrapMode mode_;
    Token token_;
};

// A wrapper that logs its call "wrap <name>" and boxes a probe wrapper piece; or fails.
inline Wrapper probe_wrapper(const Log& log, std::string name, WrapMode mode = WrapMode::own_node,
                             bool fail = false) {
    return [token = Token(log, "wrapper " + name), name, mode, fail](BoxedPiece inner) mutable -> BoxedPiece {
        token.use("wrap " + name);
        if (fail) panic("wrapper failed");
        return std::make_unique<ProbeWrapperPiece>(Token(token.log(), name), mode, std::move(inner));
    };
}

}  // namespace yat::core::testing
