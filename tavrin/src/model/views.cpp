// View membership and the item queries over the documents map.
#include "tavrin/model/views.hpp"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "yat/base/parts_in_turn.hpp"
#include "yat/base/text_case.hpp"
#include "yat/base/white_space.hpp"

namespace tavrin {

namespace {

bool is_task_or_note(const Document& d) { return d.kind == Kind::Task || d.kind == Kind::Note; }

// Whether a field is a tag the document carries: a "tag:" name set to "1".
bool carries_tag(std::string_view name, const Register& reg) {
    return name.starts_with("tag:") && !reg.tips.empty() && reg.winner(name).value == "1";
}

// What view membership reads of a document, read in one walk over its fields, so
// that one pass can test a document against several views without a search of
// its fields for each: the counts test every document against every smart view.
// Given `tags`, the walk also gathers the tags it carries (after "tag:"), which the
// start's one pass asks of every task and note beside their memberships.
struct MembershipFields {
    explicit MembershipFields(const Document& d, std::vector<std::string_view>* tags = nullptr)
        : listed(is_task_or_note(d)), document(&d) {
        if (!listed) return;
        for (const auto& [key, reg] : d.fields) {
            const std::string_view name = key;
            if (tags && carries_tag(name, reg)) {
                tags->push_back(name.substr(4));
                continue;
            }
            std::string_view* kept = nullptr;
            switch (name.size()) {
                case 3: kept = name == "day" ? &day : name == "due" ? &due : nullptr; break;
                case 4: kept = name == "done" ? &done_value : name == "star" ? &star : nullptr; break;
                case 5: kept = name == "trash" ? &trash_value : name == "title" ? &title : nullptr; break;
                case 6: kept = name == "parent" ? &parent : nullptr; break;
                default: break;
            }
            if (kept && !reg.tips.empty()) *kept = reg.winner(name).value;
        }
        trashed = trash_value == "1";
        done = !trashed && done_value == "1";
    }
    bool listed;
    const Document* document;
    std::string_view day, done_value, due, parent, star, title, trash_value;
    bool trashed = false;
    bool done = false;
};

// A view's key told apart once per pass rather than compared for each document.
struct ViewRule {
    enum class Shows : std::uint8_t { Trash, Completed, Planned, Starred, Inbox, Today, Notes, All, Tag, Children };

    explicit ViewRule(std::string_view view) : key(view), shows(shows_of(view)) {}

    static Shows shows_of(std::string_view view) {
        if (view == "trash") return Shows::Trash;
        if (view == "completed") return Shows::Completed;
        if (view == "planned") return Shows::Planned;
        if (view == "starred") return Shows::Starred;
        if (view == "inbox") return Shows::Inbox;
        if (view == "today") return Shows::Today;
        if (view == "notes") return Shows::Notes;
        if (view == "all") return Shows::All;
        if (view.starts_with("tag:")) return Shows::Tag;
        return Shows::Children;  // of the list or group the key names
    }

    std::string_view key;
    Shows shows;
};

std::vector<ViewRule> view_rules(std::span<const std::string_view> views) {
    std::vector<ViewRule> rules;
    rules.reserve(views.size());
    for (std::string_view view : views) rules.emplace_back(view);
    return rules;
}

bool member_of(const MembershipFields& m, const ViewRule& view, const Documents& documents, std::string_view today) {
    using Shows = ViewRule::Shows;
    if (!m.listed) return false;
    if (view.shows == Shows::Trash) return m.trashed;
    if (m.trashed) return false;
    if (view.shows == Shows::Completed) return m.done;
    if (m.done) return false;
    const Document& d = *m.document;
    switch (view.shows) {
        case Shows::Planned: return !m.due.empty();
        case Shows::Starred: return m.star == "1";
        case Shows::Inbox: {
            if (m.parent.empty()) return true;  // no lookup of "" among every id
            auto parent = documents.find(m.parent);
            if (parent == documents.end() || parent->second.kind != Kind::List) return true;
            return in_trash(parent->second);
        }
        case Shows::Today:
            if (m.day == today) return true;
            return !m.due.empty() && m.due <= today;
        case Shows::Notes: return d.kind == Kind::Note;
        case Shows::All: return true;
        case Shows::Tag: return d.value(view.key) == "1";
        case Shows::Children: return m.parent == view.key;
        case Shows::Trash:
        case Shows::Completed: break;
    }
    return false;
}

// Calls `visit` with each tag the document carries (its field name after "tag:"),
// in byte order; the names live as long as the document.
template <class Visit>
void visit_tags(const Document& document, Visit&& visit) {
    // Field names starting with "tag:" form one contiguous run in byte order.
    for (auto it = document.fields.lower_bound(std::string_view("tag:"));
         it != document.fields.end() && it->first.starts_with("tag:"); ++it)
        if (carries_tag(it->first, it->second)) visit(std::string_view(it->first).substr(4));
}

// Puts the tags the document carries into `carried`; answers whether it is in the
// trash. Both are read in one walk from its first tag: "trash" sorts after every
// "tag:" name, with only a few fields between, where a search for each cost two
// descents of every document's fields.
bool read_tags_and_trash(const Document& document, std::vector<std::string_view>& carried) {
    for (auto it = document.fields.lower_bound(std::string_view("tag:")); it != document.fields.end(); ++it) {
        const std::string_view name = it->first;
        if (name.starts_with("tag:")) {
            if (carries_tag(name, it->second)) carried.push_back(name.substr(4));
            continue;
        }
        if (name < "trash") continue;
        return name == "trash" && !it->second.tips.empty() && it->second.winner(name).value == "1";
    }
    return false;
}

// The distinct tags met, as views into the documents until all are known: one text
// made per tag in use, not one per document that carries it. Each name is kept
// once as it is met: most documents carry one of a few tags, and sorting a view
// per carrier would cost more than the pass.
class TagNames {
public:
    void add(std::span<const std::string_view> carried) {
        for (std::string_view tag : carried)
            if (seen_.insert(tag).second) names_.push_back(tag);
    }
    // The names met, in the order first met.
    std::span<const std::string_view> met() const { return names_; }
    std::vector<std::string> sorted() {
        std::ranges::sort(names_);
        return {names_.begin(), names_.end()};
    }

private:
    std::unordered_set<std::string_view> seen_;
    std::vector<std::string_view> names_;
};

void count_memberships(const MembershipFields& fields, std::span<const ViewRule> views,
                       const Documents& documents, std::string_view today, std::vector<std::size_t>& counts) {
    if (!fields.listed) return;
    for (std::size_t i = 0; i < views.size(); ++i)
        if (member_of(fields, views[i], documents, today)) ++counts[i];
}

}  // namespace

bool in_trash(const Document& document) { return document.value("trash") == "1"; }

std::vector<std::string> Document::tags() const {
    std::vector<std::string> out;
    visit_tags(*this, [&](std::string_view tag) { out.emplace_back(tag); });
    return out;
}

bool Document::in_view(std::string_view view, const Documents& documents, std::string_view today) const {
    return member_of(MembershipFields(*this), ViewRule(view), documents, today);
}

std::uint32_t view_memberships(const Document& document, std::span<const std::string_view> views,
                               const Documents& documents, std::string_view today) {
    const MembershipFields fields(document);
    std::uint32_t bits = 0;
    if (!fields.listed) return bits;
    for (std::size_t i = 0; i < views.size() && i < 32; ++i)
        if (member_of(fields, ViewRule(views[i]), documents, today)) bits |= std::uint32_t{1} << i;
    return bits;
}

std::vector<std::size_t> view_counts(const Documents& documents, std::span<const std::string_view> views,
                                     std::string_view today) {
    std::vector<std::size_t> counts(views.size(), 0);
    const std::vector<ViewRule> rules = view_rules(views);
    for (const auto& [id, doc] : documents) count_memberships(MembershipFields(doc), rules, documents, today, counts);
    return counts;
}

std::vector<std::string> tag_names(const Documents& documents) {
    TagNames names;
    std::vector<std::string_view> carried;
    for (const auto& [id, doc] : documents) {
        carried.clear();
        if (!read_tags_and_trash(doc, carried)) names.add(carried);
    }
    return names.sorted();
}

std::vector<std::string> tags_in_use(const Document& document) {
    if (in_trash(document)) return {};
    return document.tags();
}

std::string search_needle(std::string_view search) { return yat::lower_case(yat::trim_white_space(search)); }

bool matches_search(const Document& document, std::string_view needle) {
    if (needle.empty()) return true;
    if (yat::lower_case(document.value("title")).find(needle) != std::string::npos) return true;
    if (yat::lower_case(document.value("body")).find(needle) != std::string::npos) return true;
    for (const auto& tag : document.tags())
        if (tag.find(needle) != std::string::npos) return true;
    return false;
}

std::optional<ItemSortKey> item_list_key(const Document& document, const Documents& documents,
                                         std::string_view view, std::string_view today, std::string_view needle,
                                         SortOrder order, const UntitledTitles& untitled) {
    if (!document.in_view(view, documents, today) || !matches_search(document, needle)) return std::nullopt;
    return item_sort_key(document, order, untitled);
}

std::vector<ItemSortKey> item_list_keys(const Documents& documents, std::string_view view, std::string_view today,
                                        std::string_view needle, SortOrder order, const UntitledTitles& untitled) {
    std::vector<ItemSortKey> keys;
    for (const auto& [id, doc] : documents)
        if (auto key = item_list_key(doc, documents, view, today, needle, order, untitled)) keys.push_back(std::move(*key));
    // The keys end with the unique id: a total order, so any sort gives one result.
    std::ranges::sort(keys, item_key_order);
    return keys;
}

namespace {

// `ItemSortKey` with its due date and id read in place: the documents outlive the
// sort, and only the lower-cased title is a text of its own.
struct ListedKey {
    bool not_starred = false;
    bool no_due = false;
    std::string_view due;
    std::string title;
    std::string_view id;
    std::uint32_t due_slot = 0;  // of the due date among the distinct ones listed
};

bool listed_key_order(const ListedKey& a, const ListedKey& b) noexcept {
    return std::tie(a.not_starred, a.no_due, a.due, a.title, a.id) <
           std::tie(b.not_starred, b.no_due, b.due, b.title, b.id);
}

// Eight bytes of a text from `at` as a big-endian number, zeros past its end: two
// such numbers that differ order as the texts do, since std::string compares bytes
// as unsigned and a text before any longer one it begins.
std::uint64_t big_endian_at(std::string_view text, std::size_t at) noexcept {
    std::uint64_t value = 0;
    for (std::size_t i = at; i < at + 8; ++i)
        value = value << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return value;
}

// A listed key as numbers that order as the key does wherever they differ: the
// star and due flags with the due date's rank among the listed dates, then the
// title's first sixteen bytes. A sort of these moves 32 bytes a row and compares
// texts only where two titles begin alike, where the key's whole texts decide.
struct SortPlace {
    std::uint64_t head = 0;
    std::uint64_t title_head = 0;
    std::uint64_t title_next = 0;
    std::uint32_t key = 0;
};

// Places in the order of their keys; `key_at` finds the key of a place's number,
// read only where two places' numbers are equal.
template <class KeyAt>
auto place_order(const KeyAt& key_at) {
    return [&key_at](const SortPlace& a, const SortPlace& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.title_head != b.title_head) return a.title_head < b.title_head;
        if (a.title_next != b.title_next) return a.title_next < b.title_next;
        return listed_key_order(key_at(a.key), key_at(b.key));
    };
}

// Gives each key the slot of its due date among the distinct dates of `keys`, and
// answers those dates by slot. Most documents share a few due dates, so each
// distinct date is ranked once rather than compared per pair.
std::vector<std::string_view> number_dues(std::vector<ListedKey>& keys) {
    std::unordered_map<std::string_view, std::uint32_t> slots;
    std::vector<std::string_view> dues;
    for (ListedKey& key : keys) {
        auto [it, added] = slots.try_emplace(key.due, static_cast<std::uint32_t>(dues.size()));
        if (added) dues.push_back(key.due);
        key.due_slot = it->second;
    }
    return dues;
}

// The rank of each date among `dues` (distinct), by its place in `dues`.
std::vector<std::uint32_t> due_ranks(std::span<const std::string_view> dues) {
    std::vector<std::uint32_t> by_rank(dues.size());
    for (std::uint32_t slot = 0; slot < by_rank.size(); ++slot) by_rank[slot] = slot;
    std::ranges::sort(by_rank, [&](std::uint32_t a, std::uint32_t b) { return dues[a] < dues[b]; });
    std::vector<std::uint32_t> rank(dues.size());
    for (std::uint32_t r = 0; r < by_rank.size(); ++r) rank[by_rank[r]] = r;
    return rank;
}

// The places of `keys`, numbered from `first`, sorted in `listed_key_order`;
// `rank` ranks the keys' due slots, and `key_at` finds the key of a number.
template <class KeyAt>
std::vector<SortPlace> sorted_places(const std::vector<ListedKey>& keys, std::span<const std::uint32_t> rank,
                                     std::uint32_t first, const KeyAt& key_at) {
    std::vector<SortPlace> places;
    places.reserve(keys.size());
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        const ListedKey& key = keys[i];
        places.push_back({std::uint64_t{key.not_starred} << 63 | std::uint64_t{key.no_due} << 62 | rank[key.due_slot],
                          big_endian_at(key.title, 0), big_endian_at(key.title, 8), first + i});
    }
    std::ranges::sort(places, place_order(key_at));
    return places;
}

// What the item list of one view is asked for.
struct ListQuery {
    ViewRule view;
    std::string_view today, needle;
    SortOrder order;
    const UntitledTitles& untitled;
};

// Adds the document's key to `keys` when the list shows it.
void list_document(const MembershipFields& fields, std::string_view id, const Documents& documents,
                   const ListQuery& query, std::vector<ListedKey>& keys) {
    const Document& doc = *fields.document;
    if (!member_of(fields, query.view, documents, query.today) || !matches_search(doc, query.needle)) return;
    ListedKey& key = keys.emplace_back();
    if (query.order == SortOrder::Focus) key.not_starred = fields.star != "1";
    if (query.order != SortOrder::Title) {
        key.due = fields.due;
        key.no_due = key.due.empty();
    }
    key.title = yat::lower_case(display_title(fields.title, doc.kind, query.untitled));
    key.id = id;
}

std::vector<std::string_view> listed_ids(std::vector<ListedKey>& keys) {
    const std::vector<std::string_view> dues = number_dues(keys);
    auto key_at = [&keys](std::uint32_t key) -> const ListedKey& { return keys[key]; };
    std::vector<std::string_view> ids;
    ids.reserve(keys.size());
    for (const SortPlace& place : sorted_places(keys, due_ranks(dues), 0, key_at)) ids.push_back(keys[place.key].id);
    return ids;
}

}  // namespace

std::vector<std::string_view> item_list_ids(const Documents& documents, std::string_view view, std::string_view today,
                                            std::string_view needle, SortOrder order, const UntitledTitles& untitled) {
    const ListQuery query{ViewRule(view), today, needle, order, untitled};
    std::vector<ListedKey> keys;
    // Room for every document: what a view leaves unlisted is never touched.
    keys.reserve(documents.size());
    for (const auto& [id, doc] : documents) list_document(MembershipFields(doc), id, documents, query, keys);
    return listed_ids(keys);
}

namespace {

// Past this many documents a start's pass walks the map in parts on a few
// threads: the pass is most of what a start does between its load and its first
// frame, and each document's share of it is its own.
constexpr std::size_t start_documents_per_thread = 8192;
constexpr std::size_t most_start_threads = 4;
constexpr std::size_t start_documents_per_part = 2048;

// What the start's pass gathers from one part of the map, on the thread that
// walked it; its keys' places are sorted there too.
struct StartPart {
    Documents::const_iterator first, last;
    std::vector<std::size_t> counts;
    TagNames tags;
    std::vector<ListedKey> keys;
    std::vector<std::string_view> dues;  // by slot
    std::vector<SortPlace> places;
    std::vector<const Documents::value_type*> lists_groups_steps;
    std::uint32_t first_key = 0;  // the number of its first key among every part's
};

// The map cut into `count` parts at ids spread evenly over the ids' 32 hex
// digits: random ids give parts of about one size, each found by a search rather
// than by stepping through the map, a miss of the cache per document. A part
// holds the documents from its cut to the next, so an id of another form still
// falls in exactly one.
std::vector<StartPart> start_parts(const Documents& documents, std::size_t count) {
    std::vector<StartPart> parts(count);
    auto at = documents.begin();
    for (std::size_t part = 0; part < count; ++part) {
        parts[part].first = at;
        if (part + 1 == count) {
            at = documents.end();
        } else {
            // The cut's first sixteen digits; the ones after them are zeros.
            const auto cut = static_cast<std::uint64_t>((static_cast<unsigned __int128>(part + 1) << 64) / count);
            static constexpr char digits[] = "0123456789abcdef";
            std::string id(32, '0');
            for (std::size_t digit = 0; digit < 16; ++digit) id[digit] = digits[cut >> (60 - 4 * digit) & 0xf];
            // Cuts grow as their digits do, so each search lands at or after the last.
            at = documents.lower_bound(id);
        }
        parts[part].last = at;
    }
    return parts;
}

void walk_start_part(StartPart& part, std::span<const ViewRule> rules, const Documents& documents,
                     const ListQuery& query) {
    part.counts.assign(rules.size(), 0);
    std::vector<std::string_view> carried;
    for (auto it = part.first; it != part.last; ++it) {
        const auto& [id, doc] = *it;
        carried.clear();
        const MembershipFields fields(doc, &carried);
        // The walk over a task's or a note's fields gathered its tags; the other
        // kinds' are read from their first tag, as `tag_names` reads them.
        const bool trashed = fields.listed ? fields.trashed : read_tags_and_trash(doc, carried);
        if (!trashed) part.tags.add(carried);
        count_memberships(fields, rules, documents, query.today, part.counts);
        list_document(fields, id, documents, query, part.keys);
        if (doc.kind == Kind::List || doc.kind == Kind::Group || doc.kind == Kind::Step)
            part.lists_groups_steps.push_back(&*it);
    }
    part.dues = number_dues(part.keys);
}

// The ranks of every part's due slots among the due dates of all of them.
std::vector<std::vector<std::uint32_t>> part_due_ranks(std::span<const StartPart> parts) {
    std::unordered_map<std::string_view, std::uint32_t> slots;
    std::vector<std::string_view> dues;
    for (const StartPart& part : parts)
        for (std::string_view due : part.dues)
            if (slots.try_emplace(due, static_cast<std::uint32_t>(dues.size())).second) dues.push_back(due);
    const std::vector<std::uint32_t> rank = due_ranks(dues);
    std::vector<std::vector<std::uint32_t>> ranks(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (std::string_view due : parts[p].dues) ranks[p].push_back(rank[slots.at(due)]);
    return ranks;
}

}  // namespace

StartViews start_views(const Documents& documents, std::span<const std::string_view> views, std::string_view today,
                       std::string_view view, std::string_view needle, SortOrder order,
                       const UntitledTitles& untitled) {
    const ListQuery query{ViewRule(view), today, needle, order, untitled};
    const std::vector<ViewRule> rules = view_rules(views);
    const std::size_t threads = yat::threads_for(documents.size(), start_documents_per_thread, most_start_threads);
    std::vector<StartPart> parts =
        start_parts(documents, threads == 1 ? 1 : documents.size() / start_documents_per_part + 1);
    yat::run_parts_in_turn(parts.size(), threads, [&](std::size_t part) {
        walk_start_part(parts[part], rules, documents, query);
        return true;
    });

    StartViews out;
    out.counts.assign(views.size(), 0);
    TagNames tags;
    std::uint32_t keys = 0;
    for (StartPart& part : parts) {
        for (std::size_t i = 0; i < views.size(); ++i) out.counts[i] += part.counts[i];
        tags.add(part.tags.met());
        out.lists_groups_steps.insert(out.lists_groups_steps.end(), part.lists_groups_steps.begin(),
                                      part.lists_groups_steps.end());
        part.first_key = keys;
        keys += static_cast<std::uint32_t>(part.keys.size());
    }
    out.tags = tags.sorted();

    // Each part's places sorted on its own, then the sorted runs merged in pairs.
    auto key_at = [&parts](std::uint32_t key) -> const ListedKey& {
        const auto part = std::ranges::upper_bound(parts, key, {}, &StartPart::first_key) - 1;
        return part->keys[key - part->first_key];
    };
    const std::vector<std::vector<std::uint32_t>> ranks = part_due_ranks(parts);
    yat::run_parts_in_turn(parts.size(), threads, [&](std::size_t part) {
        parts[part].places = sorted_places(parts[part].keys, ranks[part], parts[part].first_key, key_at);
        return true;
    });
    std::vector<SortPlace> places;
    places.reserve(keys);
    std::vector<std::size_t> bounds{0};
    for (StartPart& part : parts) {
        places.insert(places.end(), part.places.begin(), part.places.end());
        bounds.push_back(places.size());
    }
    while (bounds.size() > 2) {
        yat::run_parts_in_turn((bounds.size() - 1) / 2, threads, [&](std::size_t pair) {
            const auto at = [&](std::size_t bound) { return places.begin() + static_cast<std::ptrdiff_t>(bounds[bound]); };
            std::inplace_merge(at(2 * pair), at(2 * pair + 1), at(2 * pair + 2), place_order(key_at));
            return true;
        });
        std::vector<std::size_t> merged;
        for (std::size_t bound = 0; bound < bounds.size(); bound += 2) merged.push_back(bounds[bound]);
        if (merged.back() != bounds.back()) merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
    out.ids.reserve(places.size());
    for (const SortPlace& place : places) out.ids.push_back(key_at(place.key).id);
    return out;
}

std::vector<std::string> item_list(const Documents& documents, std::string_view view, std::string_view today,
                                   std::string_view search, SortOrder order, const UntitledTitles& untitled) {
    std::vector<ItemSortKey> keys = item_list_keys(documents, view, today, search_needle(search), order, untitled);
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (ItemSortKey& key : keys) out.push_back(std::move(key.id));
    return out;
}

}  // namespace tavrin
