// `NavStack<Route>`: page-stack navigation, a root page and the pages pushed above
// it, each a "yat.nav_page" under one "yat.nav" node.
//
// One signal drives it: `path`, the routes pushed above the root. An effect keeps
// the pages in step with it (pages after the common prefix are popped last
// first, then the new ones pushed), the node hears `Push`, `Pop` and `SetTitle`,
// the core's routes reach it through a nav host (the empty segment returns to the
// root, any other is pushed), native back pops it, and with a `state_key` the
// path is saved and restored through the nav state store. Built while another
// navigation piece builds page content, the stack joins that piece's navigation
// node (nested) and removes its pages from it when its owner goes.
//
//     NavStack<SettingsRoute> stack(path, std::move(root));
//     stack.destination = nav_destination<SettingsRoute>([](const SettingsRoute& r) { return page_for(r); });
//
// A route is the caller's value: `segment()` (route text, saved state), `title()`,
// a static `parse(segment)` that may refuse, and `==` to diff paths.
//
// The one trap: the stack reads `path` untracked in its closures and only writes it
// whole; write a new vector to navigate. UI thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yat/core/piece/piece.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/pieces/toolbar/toolbar_items.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {

template <class R>
concept StackRoute = std::equality_comparable<R> && std::copy_constructible<R> &&
                     requires(const R& route, std::string_view segment) {
                         { route.segment() } -> std::convertible_to<std::string>;
                         { route.title() } -> std::convertible_to<std::string>;
                         { R::parse(segment) } -> std::same_as<std::optional<R>>;
                     };

// Removes the top route, when there is one.
using NavStackPop = std::shared_ptr<const std::function<void()>>;
// Handed the pop action on a back step; true when it took the step over (it may
// pop later, or never).
using NavStackBackHandler = std::shared_ptr<const std::function<bool(const NavStackPop& pop)>>;

namespace detail {

// A route of any type, shared while the stack holds it.
using AnyRoute = std::shared_ptr<const void>;

// The stack's view of its routes and its path, erased from the route type.
class StackRoutes {
public:
    virtual ~StackRoutes() = default;
    virtual std::vector<AnyRoute> path(bool tracked) const = 0;
    virtual void set_path(const std::vector<AnyRoute>& routes) const = 0;
    virtual std::optional<AnyRoute> parse(std::string_view segment) const = 0;
    virtual std::string segment(const AnyRoute& route) const = 0;
    virtual std::string title(const AnyRoute& route) const = 0;
    virtual bool equal(const AnyRoute& a, const AnyRoute& b) const = 0;
    virtual core::BoxedPiece destination(const AnyRoute& route) const = 0;
    virtual bool page_flag(const AnyRoute* route) const = 0;  // null: the root page
};

struct NavStackParts {
    std::vector<ToolbarItems> toolbars;
    TextSource title;
    std::optional<std::string> state_key;
    core::BoxedPiece root;
    NavStackBackHandler back_handler;
};

NodeId build_nav_stack(const NodeId& parent, NavStackParts parts, std::shared_ptr<const StackRoutes> routes);

}  // namespace detail

template <StackRoute Route>
class NavStack final : public core::Piece {
public:
    using Destination = std::shared_ptr<const std::function<core::BoxedPiece(const Route&)>>;
    using PageFlag = std::shared_ptr<const std::function<bool(const std::optional<Route>&)>>;

    // No toolbars, an empty title, no saved state, empty pages, no page flag and
    // no back handler.
    NavStack(reactive::Signal<std::vector<Route>> path_, core::BoxedPiece root_)
        : path(path_), root(std::move(root_)) {}

    std::vector<ToolbarItems> toolbars;
    TextSource title = std::string();  // the root page's
    std::optional<std::string> state_key;
    reactive::Signal<std::vector<Route>> path;
    core::BoxedPiece root;
    Destination destination;  // none: an empty page
    PageFlag page_flag;       // none: false; asked without a route for the root page
    NavStackBackHandler back_handler;

    NavStack with_title(TextSource text) && {
        title = std::move(text);
        return std::move(*this);
    }
    template <class F>
    NavStack with_destination(F&& build) && {
        destination = std::make_shared<const std::function<core::BoxedPiece(const Route&)>>(std::forward<F>(build));
        return std::move(*this);
    }

    NodeId build(const NodeId& parent) override {
        detail::NavStackParts parts{std::move(toolbars), std::move(title), std::move(state_key), std::move(root),
                                    std::move(back_handler)};
        return detail::build_nav_stack(parent, std::move(parts),
                                       std::make_shared<const Routes>(path, std::move(destination), std::move(page_flag)));
    }

private:
    class Routes final : public detail::StackRoutes {
    public:
        Routes(reactive::Signal<std::vector<Route>> path, Destination destination, PageFlag flag)
            : path_(path), destination_(std::move(destination)), flag_(std::move(flag)) {}

        std::vector<detail::AnyRoute> path(bool tracked) const override {
            std::vector<detail::AnyRoute> out;
            auto copy = [&](const std::vector<Route>& routes) {
                out.reserve(routes.size());
                for (const Route& route : routes) out.push_back(std::make_shared<const Route>(route));
            };
            if (tracked)
                path_.with(copy);
            else
                path_.with_untracked(copy);
            return out;
        }
        void set_path(const std::vector<detail::AnyRoute>& routes) const override {
            std::vector<Route> out;
            out.reserve(routes.size());
            for (const auto& route : routes) out.push_back(of(route));
            path_.set(std::move(out));
        }
        std::optional<detail::AnyRoute> parse(std::string_view segment) const override {
            std::optional<Route> route = Route::parse(segment);
            if (!route) return std::nullopt;
            return std::make_shared<const Route>(std::move(*route));
        }
        std::string segment(const detail::AnyRoute& route) const override { return of(route).segment(); }
        std::string title(const detail::AnyRoute& route) const override { return of(route).title(); }
        bool equal(const detail::AnyRoute& a, const detail::AnyRoute& b) const override { return of(a) == of(b); }
        core::BoxedPiece destination(const detail::AnyRoute& route) const override {
            return destination_ ? (*destination_)(of(route)) : nullptr;
        }
        bool page_flag(const detail::AnyRoute* route) const override {
            if (!flag_) return false;
            return (*flag_)(route ? std::optional<Route>(of(*route)) : std::nullopt);
        }

    private:
        static const Route& of(const detail::AnyRoute& route) { return *static_cast<const Route*>(route.get()); }
        reactive::Signal<std::vector<Route>> path_;
        Destination destination_;
        PageFlag flag_;
    };
};

}  // namespace yat::pieces
