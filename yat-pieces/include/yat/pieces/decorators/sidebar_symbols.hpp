// The settings window's sidebar symbols: a decorator that hands the symbol icons
// of its rows to the native navigation list the wrapped piece built, through the
// sink the toolkit's start-up sets (the WinUI backend sets the XAML shim's
// function). Without a sink nothing is sent; the node is still marked tweaked.
// The sink is one per process: a toolkit that never sets it gets no call with a
// view handle of another toolkit.
//
// `symbols` is the SVG path data of each row's symbol, in row order, joined by the
// byte 0x1F (empty for a row without one). The wrapped piece's node is answered;
// no node is added. A node without a native view passes nothing on, and a text
// holding a NUL byte is passed on as the empty text (the native call takes a
// NUL-terminated text, which would cut it silently). Either way the node is marked
// tweaked, so a later rebuild of its view as another class is reported.
//
//     box_piece(add_sidebar_symbols_wrapper(decorate(std::move(list)), paths));
//
// UI thread only.
#pragma once

#include <string>
#include <utility>

#include "yat/core/piece/descriptor.hpp"

namespace yat::pieces {

// Takes the native view and the NUL-terminated text; keeps no pointer to either.
using SidebarSymbolsSink = void (*)(void* view, const char* symbols);
// Null removes the sink.
void set_sidebar_symbols_sink(SidebarSymbolsSink sink) noexcept;

core::Wrapper sidebar_symbols(std::string symbols);

template <class P>
core::PieceDescriptor<P> add_sidebar_symbols_wrapper(core::PieceDescriptor<P> descriptor, std::string symbols) {
    return std::move(descriptor).push_wrapper(sidebar_symbols(std::move(symbols)));
}

}  // namespace yat::pieces
