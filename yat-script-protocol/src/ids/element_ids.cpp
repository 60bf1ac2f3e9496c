/*
 * Checks element IDs against a catalogue, collects the IDs a step names, classes a step's evidence
 * and turns a catalogue into JSON. An ID passes when its name is declared, its keyed or static
 * shape agrees with the entry, and its key is in the one accepted percent-encoded spelling. Step
 * IDs are mostly looked up in the step's encoded form, so the member names written there decide
 * what is collected. Evidence classes come from a table expanded from steps.def and indexed by the
 * step's variant index.
 */
#include "yat/script_protocol/ids/element_ids.hpp"

#include <fmt/format.h>

#include "yat/base/utf8.hpp"
#include "yat/script_protocol/format/step_encoding.hpp"

namespace yat::script_protocol {

namespace {

// `key_fault` uses this set in both directions: such a byte may stand raw, and an escape that
// decodes to one is refused.
bool unreserved(unsigned char byte) noexcept {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Lower-case digits give none, so that an escaped byte has a single spelling: %2F is read, %2f is
// refused.
std::optional<unsigned> upper_hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// None when the key is canonical; else the first fault, reading from the start.
std::optional<std::string_view> key_fault(std::string_view key) {
    // The decoded bytes are gathered first because UTF-8 can only be judged across escapes: %C3%A9
    // is one valid character, while %C3 alone passes the checks in the loop and fails after it.
    std::string bytes;
    for (std::size_t i = 0; i < key.size();) {
        const auto byte = static_cast<unsigned char>(key[i]);
        if (unreserved(byte)) {
            bytes += key[i++];
            continue;
        }
        // An escape takes three bytes. In "a%4" only two are left at the percent sign, so this
        // returns before `key[i + 2]` is read.
        if (byte != '%' || key.size() - i < 3) return "noncanonical element key; use percent-encoded UTF-8";
        const auto high = upper_hex_digit(key[i + 1]);
        const auto low = upper_hex_digit(key[i + 2]);
        if (!high || !low) return "element key escapes require uppercase hexadecimal";
        // For %41 this gives 4 << 4 | 1 = 0x41, the letter A, which may stand raw and is therefore
        // refused as an escape.
        const auto decoded = static_cast<unsigned char>(*high << 4 | *low);
        if (unreserved(decoded)) return "unnecessary element key escape";
        bytes += static_cast<char>(decoded);
        i += 3;
    }
    if (!is_valid_utf8(bytes)) return "element key is not UTF-8";
    return std::nullopt;
}

}  // namespace

// The pointer returned points into `catalogue`, whose entries must outlive its use. When two
// entries share an ID, the first one decides.
std::expected<const core::ElementIdEntry*, std::string> check_element_id(
    std::span<const core::ElementIdEntry> catalogue, std::string_view id) {
    const auto parts = core::split_element_id(id);
    const core::ElementIdEntry* found = nullptr;
    for (const auto& entry : catalogue) {
        if (entry.id == parts.name) {
            found = &entry;
            break;
        }
    }
    if (!found) return std::unexpected(fmt::format("undeclared element ID {}", parts.name));
    // The shape is compared before the key's spelling, so a key given to a static element is
    // reported as a wrong shape even if it is also badly escaped.
    if (found->keyed != parts.keyed) return std::unexpected(fmt::format("element ID {} has wrong static/keyed shape", id));
    if (parts.keyed) {
        if (auto fault = key_fault(parts.key)) return std::unexpected(std::string(*fault));
    }
    return found;
}

// IDs come in the order of the list below, with a toolbar's item last. Absent members and members
// that are not strings are skipped, and repeated IDs are kept.
std::vector<std::string> step_element_ids(const Step& step) {
    const json::Object encoded = encode_step(step);
    std::vector<std::string> ids;
    for (const std::string_view member : {"id", "relative_to", "item_id"}) {
        const auto found = encoded.find(member);
        if (found != encoded.end() && found->second.is<std::string>())
            ids.push_back(std::get<std::string>(found->second.data));
    }
    if (const auto* toolbar = std::get_if<steps::Toolbar>(&step)) ids.push_back(toolbar->item);
    return ids;
}

namespace {

// `by_fields` marks a step whose class depends on its values. The enumerators must match the words
// in the evidence column of steps.def, as the macro pastes them in.
enum class EvidenceColumn : std::uint8_t { none, interaction, assertion, observed, negative, by_fields };

// The order of lines in steps.def becomes the order of this table, so it has to follow the order
// of the alternatives in `Step`. The assertion below compares only the counts.
#define YAT_STEP(index, wire, Alternative, evidence, fields) EvidenceColumn::evidence,
constexpr EvidenceColumn evidence_columns[] = {
#include "yat/script_protocol/step/steps.def"
};
#undef YAT_STEP
static_assert(std::size(evidence_columns) == step_count);

}  // namespace

std::optional<EvidenceClass> evidence_class(const Step& step) noexcept {
    switch (evidence_columns[step.index()]) {
        case EvidenceColumn::none: return std::nullopt;
        case EvidenceColumn::interaction: return EvidenceClass::Interaction;
        case EvidenceColumn::assertion: return EvidenceClass::Assertion;
        case EvidenceColumn::observed: return EvidenceClass::Observed;
        case EvidenceColumn::negative: return EvidenceClass::Negative;
        // A web evaluation that states `contains` or `text` counts as an assertion; without either
        // it is merely observed, as is any other step marked `by_fields`.
        case EvidenceColumn::by_fields: {
            const auto* eval = std::get_if<steps::WebEval>(&step);
            if (eval && (eval->contains || eval->text)) return EvidenceClass::Assertion;
            return EvidenceClass::Observed;
        }
    }
    return std::nullopt;
}

// Declarations keep the catalogue's order, and an empty catalogue still gives an empty
// "declarations" array beside the schema version.
json::Value declarations_value(std::span<const core::ElementIdEntry> catalogue) {
    json::Array declarations;
    declarations.reserve(catalogue.size());
    for (const auto& entry : catalogue) {
        json::Array locations;
        for (const auto& location : entry.locations) locations.emplace_back(location);
        declarations.emplace_back(json::Object{{"family", entry.id},
                                               {"keyed", entry.keyed},
                                               {"locations", std::move(locations)},
                                               {"package", entry.library},
                                               {"version", entry.version}});
    }
    return json::Object{{"declarations", std::move(declarations)}, {"schema_version", std::uint64_t{1}}};
}

}  // namespace yat::script_protocol
