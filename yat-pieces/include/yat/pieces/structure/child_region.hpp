// `ChildRegion`: a region whose single child is built by one of two builders as a
// condition says, and rebuilt from scratch whenever the condition flips.
//
// It is a two-key `Switch`: each child lives in its own scope under the owner
// current at build time, so a flip disposes everything the old child made before
// its nodes go; a condition read again with the same value rebuilds nothing,
// whatever was written in between. Without `when_false` a false condition leaves
// the region empty (0 by 0). The region measures as its child and places it at
// its origin.
//
//     auto region = ChildRegion::make([=] { return open.get(); }, [] { return make_details(); })
//                       .with_when_false([] { return make_summary(); });
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "yat/core/piece/piece.hpp"

namespace yat::pieces {

class ChildRegion final : public core::Piece {
public:
    using Condition = std::shared_ptr<const std::function<bool()>>;
    using Builder = std::shared_ptr<const std::function<core::BoxedPiece()>>;

    ChildRegion(Condition condition, Builder when_true)
        : condition_(std::move(condition)), when_true_(std::move(when_true)) {}

    template <class C, class B>
    static ChildRegion make(C&& condition, B&& when_true) {
        return ChildRegion(std::make_shared<const std::function<bool()>>(std::forward<C>(condition)),
                           std::make_shared<const std::function<core::BoxedPiece()>>(std::forward<B>(when_true)));
    }

    // The builder of the false branch; replaces one given before.
    template <class B>
    ChildRegion with_when_false(B&& when_false) && {
        when_false_ = std::make_shared<const std::function<core::BoxedPiece()>>(std::forward<B>(when_false));
        return std::move(*this);
    }

    NodeId build(const NodeId& parent) override;

private:
    Condition condition_;
    Builder when_true_;
    Builder when_false_;
};

// What a content region's closures share: the caller's content and callback.
template <class Content, class Callback>
struct RegionContent {
    Content content;
    std::optional<Callback> callback;
};

// A boxed child region over a content record: `test` (tracked) decides whether it
// shows the piece `build` makes, both given the shared record. Dropped unbuilt, it
// releases both closures and, with them, the record and the callback.
template <class Content, class Callback, class Test, class Build>
core::BoxedPiece content_region(Content content, std::optional<Callback> callback, Test test, Build build) {
    auto record = std::make_shared<const RegionContent<Content, Callback>>(
        RegionContent<Content, Callback>{std::move(content), std::move(callback)});
    return std::make_unique<ChildRegion>(
        ChildRegion::make([record, test = std::move(test)] { return static_cast<bool>(test(*record)); },
                          [record, build = std::move(build)] { return core::BoxedPiece(build(*record)); }));
}

}  // namespace yat::pieces
