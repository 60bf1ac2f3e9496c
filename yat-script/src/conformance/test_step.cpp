#include "yat/script/conformance/test_step.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "conformance/test_report.hpp"
#include "yat/script_protocol/request/request.hpp"

namespace yat::script {

static_assert(std::variant_size_v<TestStep> == 59);

namespace conformance {
namespace {

namespace ts = test_steps;
using json::Value;

Value number(double value) { return std::isfinite(value) ? Value(value) : Value(nullptr); }
Value number(const std::optional<double>& value) { return value ? number(*value) : Value(nullptr); }
Value text(const std::optional<std::string>& value) { return value ? Value(*value) : Value(nullptr); }
Value flag(const std::optional<bool>& value) { return value ? Value(*value) : Value(nullptr); }
Value unsigned_number(const std::optional<std::uint64_t>& value) { return value ? Value(*value) : Value(nullptr); }
Value pair(const Pair& p) { return json::Array{number(p.x), number(p.y)}; }
Value pair(const std::optional<Pair>& p) { return p ? pair(*p) : Value(nullptr); }
Value pairs(const std::vector<Pair>& list) {
    json::Array array;
    for (const Pair& p : list) array.push_back(pair(p));
    return array;
}

std::uint8_t colour_byte(double component) {
    if (std::isnan(component)) return 0;
    const double scaled = std::round(std::clamp(component, 0.0, 1.0) * 255.0);  // halves away from zero
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}
Value colour(const std::optional<spec::Rgba>& c) {
    if (!c) return nullptr;
    return fmt::format("#{:02x}{:02x}{:02x}", colour_byte(c->red), colour_byte(c->green), colour_byte(c->blue));
}

// The members after `op`, one overload per variant; a variant with only an `id`
// takes the generic one.
template <class S>
json::Object members(const S& s) {
    if constexpr (requires { s.id; }) return {{"id", s.id}};
    else return {};
}
json::Object members(const ts::Input& s) { return {{"id", s.id}, {"text", s.text}}; }
json::Object members(const ts::Toggle& s) { return {{"id", s.id}, {"value", s.value}}; }
json::Object members(const ts::SetValue& s) { return {{"id", s.id}, {"value", number(s.value)}}; }
json::Object members(const ts::Select& s) { return {{"id", s.id}, {"index", s.index}}; }
json::Object members(const ts::Navigate& s) { return {{"route", s.route}}; }
json::Object members(const ts::Pause& s) { return {{"secs", number(s.secs)}}; }
json::Object members(const ts::Screenshot& s) { return {{"name", s.name}, {"in_process", true}}; }
json::Object members(const ts::AssertText& s) { return {{"id", s.id}, {"text", s.text}}; }
json::Object members(const ts::Hover& s) { return {{"id", s.id}, {"at", pair(s.at)}}; }
json::Object members(const ts::HoverLeave& s) { return {{"id", s.id}, {"leave", true}}; }
json::Object members(const ts::Pan& s) { return {{"id", s.id}, {"by", pair(s.by)}}; }
json::Object members(const ts::Pinch& s) { return {{"id", s.id}, {"scale", number(s.scale)}}; }
json::Object members(const ts::Rotate& s) { return {{"id", s.id}, {"rotation", number(s.rotation)}}; }
json::Object members(const ts::Drag& s) { return {{"id", s.id}, {"from", pair(s.from)}, {"to", pair(s.to)}}; }
json::Object members(const ts::TapAt& s) { return {{"id", s.id}, {"at", pair(s.at)}}; }
json::Object members(const ts::Key& s) { return {{"id", text(s.id)}, {"key", s.key}}; }
json::Object members(const ts::KeyPhase& s) { return {{"id", text(s.id)}, {"key", s.key}, {"phase", s.phase}}; }
json::Object members(const ts::Press& s) { return {{"id", s.id}, {"release", !s.hold}}; }
json::Object members(const ts::Touches& s) { return {{"id", s.id}, {"points", pairs(s.points)}, {"phase", s.phase}}; }
json::Object members(const ts::DragVelocity& s) {
    return {{"id", s.id}, {"from", pair(s.from)}, {"to", pair(s.to)}, {"velocity", pair(s.velocity)}};
}
json::Object members(const ts::Pointer& s) { return {{"kind", s.kind}}; }
json::Object members(const ts::DropText& s) { return {{"id", s.id}, {"text", s.text}, {"phase", s.phase}}; }
json::Object members(const ts::DropFiles& s) { return {{"id", s.id}, {"files", text_array(s.files)}}; }
json::Object members(const ts::AssertAnnounced& s) { return {{"text", s.text}}; }
json::Object members(const ts::AssertNumber& s) { return {{"id", s.id}, {"value", number(s.value)}}; }
json::Object members(const ts::AssertFlag& s) { return {{"id", s.id}, {"value", s.value}}; }
json::Object members(const ts::AssertFocused& s) { return {{"id", s.id}, {"focused", s.focused}}; }
json::Object members(const ts::AssertRoute& s) { return {{"route", s.route}}; }
json::Object members(const ts::A11yAudit& s) { return {{"id", text(s.id)}}; }
json::Object members(const ts::AssertNative& s) {
    return {{"id", s.id},           {"text", text(s.text)},       {"number", number(s.number)},
            {"checked", flag(s.checked)}, {"enabled", flag(s.enabled)}, {"visible", flag(s.visible)}};
}
json::Object members(const ts::AssertFrame& s) {
    return {{"id", s.id},         {"width", number(s.width)},          {"height", number(s.height)},
            {"x", number(s.x)},   {"y", number(s.y)},                  {"relative_to", text(s.relative_to)},
            {"tolerance", number(s.tolerance)}};
}
json::Object members(const ts::AssertDisplayed& s) {
    return {{"id", s.id},
            {"opacity", number(s.opacity)},
            {"tx", s.translate ? number(s.translate->x) : Value(nullptr)},
            {"ty", s.translate ? number(s.translate->y) : Value(nullptr)},
            {"width", number(s.width)},
            {"height", number(s.height)},
            {"background", colour(s.background)},
            {"tolerance", number(s.tolerance)}};
}
json::Object members(const ts::SamplePixel& s) {
    return {{"id", s.id}, {"x", number(s.x)}, {"y", number(s.y)}, {"color", s.color}};
}
json::Object members(const ts::AssertOpenedUrl& s) { return {{"url", s.url}}; }
json::Object members(const ts::Activate& s) { return {{"id", s.id}, {"index", s.index}}; }
json::Object members(const ts::Reorder& s) { return {{"id", s.id}, {"from", s.from}, {"to", s.to}}; }
json::Object members(const ts::DeleteRow& s) { return {{"id", s.id}, {"row", s.row}}; }
json::Object members(const ts::SwipeRow& s) {
    return {{"id", s.id},
            {"row", s.row},
            {"action", s.action},
            {"edge", s.edge == SwipeEdge::Leading ? "leading" : "trailing"}};
}
json::Object members(const ts::ScrollTo& s) {
    json::Object object{{"id", s.id}};
    if (!s.edge.empty()) object.emplace("edge", s.edge);  // an empty edge is no member at all
    return object;
}
json::Object members(const ts::Expand& s) { return {{"id", s.id}, {"row", s.row}, {"expanded", s.expanded}}; }
json::Object members(const ts::TreeMove& s) {
    return {{"id", s.id}, {"row", s.row}, {"parent", text(s.parent)}, {"index", unsigned_number(s.index)}};
}
json::Object members(const ts::ContextMenu& s) { return {{"id", s.id}, {"item", s.item}}; }
json::Object members(const ts::Toolbar& s) { return {{"item", s.item}}; }
json::Object members(const ts::ToolbarToggle& s) { return {{"item", s.item}, {"on", s.on}}; }
json::Object members(const ts::DialogMode& s) {
    return {{"mode", s.mode == script_protocol::DialogMode::Scripted ? "scripted" : "native"}};
}
json::Object members(const ts::AssertPresented& s) { return {{"title", text(s.title)}}; }
json::Object members(const ts::Respond& s) {
    if (s.button) return {{"button", *s.button}};
    return {{"dismiss", true}};
}
json::Object members(const ts::RespondText& s) { return {{"text", s.text}}; }

// What follows the op name in the display text; none: the op alone.
using Subject = std::optional<std::string>;
template <class S>
Subject display_subject(const S& s) {
    if constexpr (requires { s.id; }) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(s.id)>, std::string>) return s.id;
    }
    return std::nullopt;
}
Subject display_subject(const ts::Screenshot& s) { return s.name; }
Subject display_subject(const ts::Navigate& s) { return s.route; }
Subject display_subject(const ts::AssertRoute& s) { return s.route; }
Subject display_subject(const ts::Key& s) { return s.key; }
Subject display_subject(const ts::KeyPhase& s) { return s.key; }
Subject display_subject(const ts::Pointer& s) { return s.kind; }
Subject display_subject(const ts::AssertAnnounced& s) { return s.text; }
Subject display_subject(const ts::AssertOpenedUrl& s) { return s.url; }
Subject display_subject(const ts::Toolbar& s) { return s.item; }
Subject display_subject(const ts::ToolbarToggle& s) { return s.item; }
Subject display_subject(const ts::Expand& s) { return s.id + " " + s.row; }
Subject display_subject(const ts::TreeMove& s) { return s.id + " " + s.row; }
Subject display_subject(const ts::ContextMenu& s) { return s.id + " " + s.item; }

}  // namespace
}  // namespace conformance

json::Object test_step_object(const TestStep& step) {
    return std::visit(
        []<class S>(const S& s) {
            json::Object object = conformance::members(s);
            object.insert_or_assign("op", std::string(S::op));
            return object;
        },
        step);
}

std::expected<script_protocol::Step, std::string> to_step(const TestStep& step) {
    auto decoded = script_protocol::decode_step(test_step_object(step));
    if (!decoded) return std::unexpected(display_text(step) + ": " + decoded.error().text());
    return std::move(*decoded);
}

std::string display_text(const TestStep& step) {
    return std::visit(
        []<class S>(const S& s) {
            std::string line(S::op == "screenshot" ? std::string_view("shot") : S::op);
            if (const conformance::Subject subject = conformance::display_subject(s)) line += " " + *subject;
            return line;
        },
        step);
}

}  // namespace yat::script
