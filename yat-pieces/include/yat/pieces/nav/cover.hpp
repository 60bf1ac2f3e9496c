// `Cover`: a full-window layer over the current window, shown while `presented`
// holds an id, with content built for that id in a scope of its own.
//
// Writing an id presents (a new serial each time); another id clears the old
// content, its scope disposed, before the new one is built; writing none hides,
// and the content stays until the native layer confirms with its dismissed event.
// A close request (Escape) hides unless a shield is up. With `sheet` on a backend
// without native cover sheets the content sits in the core's centred card unless
// the window is compact in height. A routable cover is a navigation host whose
// one segment is the presented id.
//
//     Cover cover;
//     cover.presented = menu_open;   // a Signal<std::optional<std::string>>
//     cover.content = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(build_menu);
//
// The one trap: the content's scope is a child of the owner current at build, so
// disposing that owner ends the content too. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "yat/base/guarded.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/spec/color.hpp"

namespace yat::pieces {

using CoverBackdrop = std::shared_ptr<const std::function<std::optional<spec::Color>(const std::string& id)>>;
using CoverContent = std::shared_ptr<const std::function<core::BoxedPiece(const std::string& id)>>;

struct Cover final : core::Piece {
    CoverBackdrop backdrop;  // none, or no colour: no backdrop
    reactive::Signal<std::optional<std::string>> presented;
    CoverContent content;
    bool sheet = false;
    bool full_screen = false;  // keeps the layer full-window even with `sheet`
    bool large = false;
    bool routable = false;

    NodeId build(const NodeId& parent) override;
};

// What a presented cover provides to its content's scope: its presentation serial
// and the content's depth among covers.
struct CoverContext {
    std::shared_ptr<Guarded<std::uint64_t>> serial;
    std::uint64_t depth = 0;
};

}  // namespace yat::pieces
