// Pieces: the framework's UI components, as values that build themselves once.
//
// A `Piece` builds its node (or nodes) under a parent in the thread's tree and
// answers the node that stands for it there. It is always held boxed
// (`BoxedPiece`); `build_boxed_piece` builds it and frees the box, also when the
// build fails. A piece that is never built is released by destroying it, which
// releases everything it owns and calls nothing it holds.
//
// `OnceList` is the ordered list of one-shot callables that descriptors carry
// (wrappers, on-built callbacks, after-build hooks): every entry runs at most once
// and its storage goes right after its call; entries never called are released in
// push order, whatever the way out (a plain vector promises no element order).
//
// UI thread only; nothing here is shared between threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "yat/base/keys.hpp"

namespace yat::core {

using yat::NodeId;

class Piece {
public:
    virtual ~Piece() = default;  // release: a piece dropped unbuilt
    // Builds under `parent`, which a piece hands on unchanged when it builds another
    // piece in its place. Called at most once; the piece is empty afterwards.
    virtual NodeId build(const NodeId& parent) = 0;
};

using BoxedPiece = std::unique_ptr<Piece>;

// Builds the piece under `parent` and frees its box, also when the build fails.
// It neither flushes nor lays out: the builders the piece calls do.
NodeId build_boxed_piece(BoxedPiece piece, const NodeId& parent);

template <class Sig>
class OnceList {
public:
    using Entry = std::move_only_function<Sig>;

    OnceList() noexcept = default;
    OnceList(OnceList&& other) noexcept : entries_(std::exchange(other.entries_, {})) {}
    OnceList& operator=(OnceList&& other) noexcept {
        if (this != &other) {
            release();
            entries_ = std::exchange(other.entries_, {});
        }
        return *this;
    }
    ~OnceList() { release(); }

    // Room for four at the first growth, then doubling.
    void push(Entry entry) {
        if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.empty() ? 4 : entries_.size() * 2);
        entries_.push_back(std::move(entry));
    }

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    // Calls the entries in push order, each freed right after its call, then frees
    // the list. When an entry fails, its storage is freed and the entries after it
    // are released uncalled, in order.
    template <class... A>
    void run_each(const A&... args) {
        ReleaseOnExit done{*this};
        for (Entry& slot : entries_) {
            Entry entry = take(slot);
            entry(args...);
        }
    }

    // Threads a value through the entries (the wrapper fold): each entry takes the
    // value made so far and answers the next one. Freed as `run_each` frees.
    template <class V>
    V fold(V value) {
        ReleaseOnExit done{*this};
        for (Entry& slot : entries_) {
            Entry entry = take(slot);
            value = entry(std::move(value));
        }
        return value;
    }

    // Releases every entry uncalled, in push order, then the storage.
    void release() noexcept {
        for (Entry& slot : entries_) slot = nullptr;
        std::vector<Entry>().swap(entries_);
    }

private:
    struct ReleaseOnExit {
        OnceList& list;
        ~ReleaseOnExit() { list.release(); }
    };
    static Entry take(Entry& slot) noexcept {
        Entry entry = std::move(slot);
        slot = nullptr;
        return entry;
    }
    std::vector<Entry> entries_;
};

// The three kinds of one-shot callables a descriptor queues.
using Wrapper = OnceList<BoxedPiece(BoxedPiece)>::Entry;   // the piece made so far -> the piece around it
using OnBuilt = OnceList<void(NodeId)>::Entry;             // with the inner node
using AfterBuild = OnceList<void(NodeId)>::Entry;          // with the outermost node

}  // namespace yat::core
