// Document identity, well-formedness and the JSON text.
#include "tavrin/model/document.hpp"

#include <array>

#include "yat/base/json.hpp"

namespace tavrin {

namespace {

// Indexed by the numeric value of Kind, so the order here must follow the enum. The names are also
// what encode_document writes: renaming one makes documents already stored under the old name
// unreadable.
constexpr std::array<std::string_view, 5> kind_names{"task", "note", "list", "group", "step"};

}  // namespace

std::string_view kind_name(Kind kind) noexcept { return kind_names[static_cast<std::size_t>(kind)]; }

// The match is exact, so "Task" gives nullopt where "task" gives the first kind.
std::optional<Kind> kind_from_name(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kind_names.size(); ++i)
        if (kind_names[i] == name) return static_cast<Kind>(i);
    return std::nullopt;
}

// Exactly 32 hex digits in lower case. Refusing upper case gives each id a single spelling, so ids
// can be compared as plain text.
bool is_item_id(std::string_view text) noexcept {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Returns true for a bad document. Encoding and decoding both pass through here, so what one
// accepts the other accepts as well, and merge_documents applies the same test to its result.
bool Document::is_malformed(std::string_view expected_id) const {
    if (version != 1) return true;
    if (id != expected_id || !is_item_id(expected_id)) return true;
    if (!fields.contains("title")) return true;
    if (fields.size() > max_fields) return true;
    for (const auto& [name, reg] : fields) {
        // Register::winner panics on a register without tips, so such a register must not get in.
        if (reg.tips.empty()) return true;
        if (reg.seen.size() > max_seen) return true;
        for (const auto& [actor, counter] : reg.seen)
            if (!is_item_id(actor) || counter < 1 || counter > max_counter) return true;
        // Each tip needs a seen entry for its actor, since Register::merge gives up without one.
        // The reverse is allowed: an actor with a seen entry but no tip is one whose value a later
        // write replaced.
        for (const auto& [actor, value] : reg.tips)
            if (!reg.seen.contains(actor) || !field_value_valid(*this, name, value)) return true;
    }
    return false;
}

std::optional<std::string> encode_document(const Document& document) {
    // Passing the document's own id makes the equality test trivially true, so only the form of
    // the id and the remaining rules are checked.
    if (document.is_malformed(document.id)) return std::nullopt;
    yat::json::Writer w;
    w.begin_object();
    w.key("version").number(std::uint64_t{document.version});
    w.key("id").string(document.id);
    w.key("kind").string(kind_name(document.kind));
    w.key("fields").begin_object();
    for (const auto& [name, reg] : document.fields) {
        w.key(name).begin_object();
        w.key("seen").begin_object();
        for (const auto& [actor, counter] : reg.seen) w.key(actor).number(counter);
        w.end_object();
        w.key("tips").begin_object();
        for (const auto& [actor, value] : reg.tips) w.key(actor).string(value);
        w.end_object();
        w.end_object();
        // Testing after each field stops an oversized document early, before the rest of its
        // fields are written. The test after the loop is still needed for the closing braces.
        if (w.size() > max_document_bytes) return std::nullopt;
    }
    w.end_object();
    w.end_object();
    if (w.size() > max_document_bytes) return std::nullopt;
    return w.take();
}

namespace {

using yat::json::Token;

// Walks the fixed document shape on the pull reader; every method answers false
// at the first token that does not fit. Keys are placed with the map's end as the
// hint: the encoder writes them in order, so each goes in without a search.
class DocumentReader {
public:
    explicit DocumentReader(std::string_view text) : reader_(text) {}

    // Accepts two shapes. An object may hold its four members in any order, but each exactly once
    // and no others. An array holds the bare values in slot order: version, id, kind, fields. The
    // encoder writes only the object. The final End test refuses text that follows the document.
    bool read(Document& doc) {
        auto t = next();
        if (t == Token::BeginObject) {
            bool have[4] = {};
            for (;;) {
                t = next();
                if (t == Token::EndObject) break;
                if (t != Token::Key) return false;
                int slot = member_slot(reader_.text());
                if (slot < 0 || have[slot]) return false;
                have[slot] = true;
                if (!read_member(slot, doc)) return false;
            }
            if (!(have[0] && have[1] && have[2] && have[3])) return false;
        } else if (t == Token::BeginArray) {
            for (int slot = 0; slot < 4; ++slot)
                if (!read_member(slot, doc)) return false;
            if (next() != Token::EndArray) return false;
        } else {
            return false;
        }
        return next() == Token::End;
    }

private:
    // Turns a reader error into an empty optional, which equals no Token. Comparisons such as
    // next() != Token::Key therefore cover errors too, and callers need no separate test.
    std::optional<Token> next() {
        auto t = reader_.next();
        if (!t) return std::nullopt;
        return *t;
    }

    static int member_slot(std::string_view key) {
        if (key == "version") return 0;
        if (key == "id") return 1;
        if (key == "kind") return 2;
        if (key == "fields") return 3;
        return -1;
    }

    bool read_member(int slot, Document& doc) {
        switch (slot) {
            case 0: {
                if (next() != Token::Number) return false;
                auto v = yat::json::parse_unsigned(reader_.text());
                // Checked before the narrowing cast: 257 would otherwise become 1 and pass as the
                // supported version.
                if (!v || *v > 255) return false;
                doc.version = static_cast<std::uint8_t>(*v);
                return true;
            }
            case 1:
                if (next() != Token::String) return false;
                doc.id.assign(reader_.text());
                return true;
            case 2: return read_kind(doc.kind);
            default: return read_fields(doc.fields);
        }
    }

    // A kind name as a string, or an object whose one key is a kind name set to null.
    bool read_kind(Kind& kind) {
        auto t = next();
        if (t == Token::String) {
            auto k = kind_from_name(reader_.text());
            if (!k) return false;
            kind = *k;
            return true;
        }
        if (t != Token::BeginObject || next() != Token::Key) return false;
        auto k = kind_from_name(reader_.text());
        if (!k || next() != Token::Null || next() != Token::EndObject) return false;
        kind = *k;
        return true;
    }

    bool read_fields(TextMap<Register>& fields) {
        if (next() != Token::BeginObject) return false;
        for (;;) {
            auto t = next();
            if (t == Token::EndObject) return true;
            if (t != Token::Key) return false;
            // Copied now, because read_register moves the reader on to other tokens before the
            // name is used.
            std::string name(reader_.text());
            Register reg;
            if (!read_register(reg)) return false;
            fields.insert_or_assign(fields.end(), std::move(name), std::move(reg));  // a later entry replaces
        }
    }

    // Takes either an array of seen then tips, or an object with both members in either order. A
    // repeated, missing or unknown member fails the whole document.
    bool read_register(Register& reg) {
        auto t = next();
        if (t == Token::BeginArray) return read_seen(reg.seen) && read_tips(reg.tips) && next() == Token::EndArray;
        if (t != Token::BeginObject) return false;
        bool have_seen = false, have_tips = false;
        for (;;) {
            t = next();
            if (t == Token::EndObject) return have_seen && have_tips;
            if (t != Token::Key) return false;
            if (reader_.text() == "seen" && !have_seen) {
                have_seen = true;
                if (!read_seen(reg.seen)) return false;
            } else if (reader_.text() == "tips" && !have_tips) {
                have_tips = true;
                if (!read_tips(reg.tips)) return false;
            } else {
                return false;
            }
        }
    }

    bool read_seen(TextMap<std::uint64_t>& seen) {
        if (next() != Token::BeginObject) return false;
        for (;;) {
            auto t = next();
            if (t == Token::EndObject) return true;
            if (t != Token::Key) return false;
            std::string actor(reader_.text());
            if (next() != Token::Number) return false;
            // Only the number's form is settled here; a counter of 0 gets through and is refused
            // later by is_malformed.
            auto counter = yat::json::parse_unsigned(reader_.text());
            if (!counter) return false;
            seen.insert_or_assign(seen.end(), std::move(actor), *counter);
        }
    }

    bool read_tips(TextMap<std::string>& tips) {
        if (next() != Token::BeginObject) return false;
        for (;;) {
            auto t = next();
            if (t == Token::EndObject) return true;
            if (t != Token::Key) return false;
            std::string actor(reader_.text());
            if (next() != Token::String) return false;
            tips.insert_or_assign(tips.end(), std::move(actor), std::string(reader_.text()));
        }
    }

    yat::json::Reader reader_;
};

}  // namespace

// Works from the cheapest test to the dearest: size, then shape, then the field rules. A failed
// read may leave doc half filled, but it is local and is dropped. The caller gets nullopt without
// learning which test failed.
std::optional<Document> decode_document(std::string_view expected_id, std::string_view text) {
    if (text.size() > max_document_bytes) return std::nullopt;
    Document doc;
    if (!DocumentReader(text).read(doc)) return std::nullopt;
    if (doc.is_malformed(expected_id)) return std::nullopt;
    return doc;
}

// Adds a tighter bound on counters for copies from elsewhere. A merge keeps the higher counter and
// write_field refuses to write once it reaches max_counter, so one huge counter taken in could
// lock a field against further edits. A single counter over the bound rejects the whole document.
std::optional<Document> decode_remote_document(std::string_view expected_id, std::string_view text) {
    auto doc = decode_document(expected_id, text);
    if (!doc) return std::nullopt;
    for (const auto& [name, reg] : doc->fields)
        for (const auto& [actor, counter] : reg.seen)
            if (counter > max_remote_counter) return std::nullopt;
    return doc;
}

}  // namespace tavrin
