// Field vocabulary, current values, local writes and the merge of two copies.
#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tavrin/model/document.hpp"
#include "tavrin/model/orders.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/text_case.hpp"
#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"
#include "yat/spec/date.hpp"
#include "yat/web/codecs.hpp"

namespace tavrin {

namespace {

constexpr std::array<std::string_view, 6> colour_names{"iris", "mint", "rose", "amber", "blue", "slate"};

}  // namespace

std::span<const std::string_view> colour_option_keys() noexcept { return colour_names; }

namespace {

bool is_flag(std::string_view v) noexcept { return v == "0" || v == "1"; }

bool is_task_or_note(Kind k) noexcept { return k == Kind::Task || k == Kind::Note; }

bool is_date_or_empty(std::string_view v) noexcept { return v.empty() || yat::spec::parse_date(v).has_value(); }

// Digits only, no leading zero unless exactly "0", within the unsigned 64-bit range.
bool is_canonical_u64(std::string_view v) noexcept {
    if (v.empty() || (v.size() > 1 && v[0] == '0')) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    std::uint64_t n;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return ec == std::errc{} && end == v.data() + v.size();
}

// A C0 or C1 control character, or U+007F; the text is valid UTF-8 here.
bool has_control(std::string_view t) noexcept {
    for (std::size_t i = 0; i < t.size(); ++i) {
        auto c = static_cast<unsigned char>(t[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) <= 0x9F) return true;
    }
    return false;
}

bool is_valid_tag_field(std::string_view field) {
    if (field.size() < 5 || field.size() > 84 || !field.starts_with("tag:")) return false;
    std::string_view tag = field.substr(4);
    if (!yat::is_valid_utf8(tag) || tag.find(',') != std::string_view::npos || has_control(tag)) return false;
    return normalize_tag(tag) == tag;
}

}  // namespace

std::string normalize_tag(std::string_view text) {
    std::string_view t = yat::trim_white_space(text);
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    return yat::lower_case(yat::trim_white_space(t));
}

bool field_value_valid(const Document& doc, std::string_view field, std::string_view value) {
    // Every stored text must read back: the JSON reader refuses bytes that are not UTF-8.
    if (!yat::is_valid_utf8(value)) return false;
    const Kind k = doc.kind;
    if (field == "title") return value.size() <= max_title_bytes;
    if (field == "body") return is_task_or_note(k) && value.size() <= max_body_bytes;
    if (field == "star") return is_task_or_note(k) && is_flag(value);
    if (field == "done") return (k == Kind::Task || k == Kind::Step) && is_flag(value);
    if (field == "trash") return is_flag(value);
    if (field == "color") return std::ranges::find(colour_names, value) != colour_names.end();
    if (field == "parent") return k != Kind::Group && (value.empty() || (is_item_id(value) && value != doc.id));
    if (field == "due" || field == "day") return is_task_or_note(k) && is_date_or_empty(value);
    if (field == "created") return k == Kind::Step && is_canonical_u64(value);
    if (field.starts_with("tag:")) return is_task_or_note(k) && is_flag(value) && is_valid_tag_field(field);
    return false;
}

Tip Register::winner(std::string_view field) const {
    if (tips.empty()) yat::panic("Register::winner of a register without tips");
    // The common case, read for every document by every view: nothing to rank.
    if (tips.size() == 1) return {tips.begin()->first, tips.begin()->second};
    const bool completion = field == "done" || field == "trash";
    // Rank: completion first (for "done" and "trash"), then having a seen entry, then
    // its counter, then the actor id.
    auto rank = [&](const std::string& actor, const std::string& value) {
        auto it = seen.find(actor);
        return std::tuple(completion && value == "1", it != seen.end(), it != seen.end() ? it->second : 0);
    };
    auto best = tips.begin();
    auto best_rank = rank(best->first, best->second);
    for (auto it = std::next(tips.begin()); it != tips.end(); ++it) {
        auto r = rank(it->first, it->second);
        // Visited in ascending actor order, so a tie goes to the later, greater actor.
        if (r >= best_rank) {
            best = it;
            best_rank = r;
        }
    }
    return {best->first, best->second};
}

std::uint64_t Register::highest_counter() const noexcept {
    std::uint64_t high = 0;
    for (const auto& [actor, counter] : seen) high = std::max(high, counter);
    return high;
}

std::string derived_actor(std::string_view actor, std::uint64_t counter, std::string_view value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, counter);
    const char zero = 0;
    const std::vector<std::uint8_t> digest = yat::web::Digester(yat::web::DigestKind::Sha256)
                                                 .update(actor)
                                                 .update(std::string_view(&zero, 1))
                                                 .update(std::string_view(digits, static_cast<std::size_t>(end - digits)))
                                                 .update(std::string_view(&zero, 1))
                                                 .update(value)
                                                 .finish();
    return yat::web::hex_lower(std::span(digest).first(16));
}

std::optional<Register> Register::merge(const Register& local, const Register& remote, std::string_view local_actor) {
    Register out;
    out.seen = local.seen;
    for (const auto& [actor, counter] : remote.seen) {
        auto [it, inserted] = out.seen.try_emplace(actor, counter);
        if (!inserted) it->second = std::max(it->second, counter);
    }
    // A value written under `actor` at `counter` that another value of the same
    // actor would hide: kept under the derived actor, as every replica derives it.
    auto keep_as_twin = [&](const std::string& actor, std::uint64_t counter, const std::string& value) {
        std::string twin = derived_actor(actor, counter, value);
        auto [seen_it, inserted] = out.seen.try_emplace(twin, counter);
        if (!inserted) seen_it->second = std::max(seen_it->second, counter);
        out.tips.insert_or_assign(std::move(twin), value);
    };
    // Judges each tip of `side` against `other`; counters are the inputs', not the merged seen.
    auto judge = [&](const Register& side, const Register& other, bool side_is_local) -> bool {
        for (const auto& [actor, value] : side.tips) {
            auto own = side.seen.find(actor);
            if (own == side.seen.end()) return false;
            auto theirs = other.seen.find(actor);
            if (theirs == other.seen.end() || own->second > theirs->second) {
                out.tips.insert_or_assign(actor, value);
                continue;
            }
            auto other_tip = other.tips.find(actor);
            if (own->second < theirs->second) {
                // The other side has seen a later write by the actor. Under this
                // device's own actor that means its writes went on elsewhere (a
                // restored older copy of the database, or a copy sharing the actor),
                // so this value may be one the later write never saw: with another
                // value there, it stays as a version rather than vanish.
                if (side_is_local && !local_actor.empty() && actor == local_actor && other_tip != other.tips.end() &&
                    other_tip->second != value)
                    keep_as_twin(actor, own->second, value);
                continue;
            }
            if (other_tip == other.tips.end()) continue;  // the other side superseded it
            if (other_tip->second == value) {
                out.tips.insert_or_assign(actor, value);
                continue;
            }
            // One actor, one counter, two values: two devices share the actor.
            out.tips.insert_or_assign(actor, std::max(value, other_tip->second));
            keep_as_twin(actor, own->second, std::min(value, other_tip->second));
        }
        return true;
    };
    if (!judge(local, remote, true) || !judge(remote, local, false)) return std::nullopt;
    if (out.tips.empty()) return std::nullopt;
    return out;
}

std::string_view Document::value(std::string_view field) const {
    auto it = fields.find(field);
    if (it == fields.end() || it->second.tips.empty()) return {};
    return it->second.winner(field).value;
}

std::vector<std::string> Document::versions(std::string_view field) const {
    std::vector<std::string> out;
    auto it = fields.find(field);
    if (it == fields.end()) return out;
    for (const auto& [actor, value] : it->second.tips) out.push_back(value);
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool Document::has_versions(std::string_view field) const {
    auto it = fields.find(field);
    if (it == fields.end() || it->second.tips.empty()) return false;
    const auto& tips = it->second.tips;
    const std::string& first = tips.begin()->second;
    return std::any_of(std::next(tips.begin()), tips.end(), [&](const auto& tip) { return tip.second != first; });
}

namespace {

// A write of `value` (a view, copied once accepted, or a text taken) as `actor`:
// a refused or unchanged one copies nothing, which for a note is its whole text.
template <class Text>
bool write_field(Document& document, std::string_view actor, std::string_view field, Text&& value) {
    if (!is_item_id(actor) || !field_value_valid(document, field, value)) return true;
    auto it = document.fields.find(field);
    if (it != document.fields.end() && it->second.tips.size() == 1 && it->second.tips.begin()->second == value)
        return false;
    const std::uint64_t high = it == document.fields.end() ? 0 : it->second.highest_counter();
    // A counter past the stored bound could never be encoded again, on any device.
    if (high >= max_counter) return true;
    if (it == document.fields.end()) it = document.fields.emplace(std::string(field), Register{}).first;
    Register& reg = it->second;
    reg.seen.insert_or_assign(std::string(actor), high + 1);
    reg.tips.clear();
    reg.tips.emplace(std::string(actor), std::string(std::forward<Text>(value)));
    return false;
}

}  // namespace

bool Document::set_field(std::string_view actor, std::string_view field, std::string_view new_value) {
    return write_field(*this, actor, field, new_value);
}

bool Document::take_field(std::string_view actor, std::string_view field, std::string&& new_value) {
    return write_field(*this, actor, field, std::move(new_value));
}

std::optional<Document> merge_documents(const Document& local, const Document& remote, std::string_view local_actor) {
    if (local.id != remote.id || local.kind != remote.kind || local.version != remote.version) return std::nullopt;
    Document merged = local;
    for (const auto& [name, reg] : remote.fields) {
        auto it = merged.fields.find(name);
        if (it == merged.fields.end()) {
            merged.fields.emplace(name, reg);
            continue;
        }
        auto joined = Register::merge(it->second, reg, local_actor);
        if (!joined) return std::nullopt;
        it->second = std::move(*joined);
    }
    if (merged.is_malformed(local.id)) return std::nullopt;
    return merged;
}

}  // namespace tavrin
