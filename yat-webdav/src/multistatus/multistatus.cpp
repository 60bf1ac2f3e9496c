/*
 * Reads a WebDAV multistatus body into resources with absolute canonical hrefs, and answers simple
 * questions about their properties. The body passes size and UTF-8 checks, becomes a flat node
 * tree through xml::parse_tree, and is then walked by index. Parsing is all or nothing: one bad
 * response element discards the whole reply. Every href goes through resolve_href, so a resource
 * outside the endpoint fails the parse; whether it fits the request's depth is not checked here
 * but in check_membership.
 */
#include "yat/webdav/multistatus.hpp"

#include <climits>
#include <set>

#include "xml_tree.hpp"
#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"
#include "yat/webdav/endpoint.hpp"

namespace yat::webdav {

namespace {

using xml::no_node;
using xml::Node;
using xml::NodeKind;

// The tree's parser joins namespace and local name with \x01, so the element "href" in "DAV:" has
// the value "DAV:\x01href". This must match the separator given to the parser in parse_tree.
constexpr std::string_view dav_prefix = "DAV:\x01";

DavError xml_error() { return dav_error::Xml{}; }

bool is_dav(const Node& node, std::string_view local) {
    if (node.kind != NodeKind::Element) return false;
    const std::string_view name = node.value;
    return name.size() == dav_prefix.size() + local.size() && name.starts_with(dav_prefix) &&
           name.substr(dav_prefix.size()) == local;
}

PropertyName name_of(const Node& node) {
    const std::string_view name = node.value;
    // An element without a namespace has no separator and gets an empty namespace_uri, so is_named
    // does not take it for a DAV: name.
    const std::size_t split = name.rfind('\x01');
    if (split == std::string_view::npos) return {"", std::string(name)};
    return {std::string(name.substr(0, split)), std::string(name.substr(split + 1))};
}

bool is_named(const PropertyName& name, std::string_view local) {
    return name.namespace_uri == "DAV:" && name.local == local;
}

// A read-only view of the tree by node index. It holds a reference, and leading_text returns
// pointers into the nodes, so the tree must outlive it and stay unchanged.
class Walker {
public:
    explicit Walker(const xml::Tree& tree) : nodes_(tree.nodes) {}

    template <class F>
    void each_child(std::uint32_t parent, F&& f) const {
        for (std::uint32_t c = nodes_[parent].first_child; c != no_node; c = nodes_[c].next_sibling) f(c);
    }
    std::vector<std::uint32_t> dav_children(std::uint32_t parent, std::string_view local) const {
        std::vector<std::uint32_t> out;
        each_child(parent, [&](std::uint32_t c) {
            if (is_dav(nodes_[c], local)) out.push_back(c);
        });
        return out;
    }
    // Returns null unless the very first child is text: for an empty element, but also when a
    // comment or child element comes first. Text after such a node is not read.
    const std::string* leading_text(std::uint32_t element) const {
        const std::uint32_t first = nodes_[element].first_child;
        if (first == no_node || nodes_[first].kind != NodeKind::Text) return nullptr;
        return &nodes_[first].value;
    }
    // All text below `element`, in document order: the subtree is contiguous in
    // the node vector, since nodes are appended as the parser meets them.
    std::string subtree_text(std::uint32_t element) const {
        std::string out;
        const std::uint64_t depth = nodes_[element].depth;
        // The first node at the element's own depth or above ends the subtree, so siblings that
        // follow are left out.
        for (std::size_t i = element + 1; i < nodes_.size() && nodes_[i].depth > depth; ++i)
            if (nodes_[i].kind == NodeKind::Text) out += nodes_[i].value;
        return out;
    }
    const Node& operator[](std::uint32_t i) const { return nodes_[i]; }

private:
    const std::vector<Node>& nodes_;
};

// body must be the very text the tree was parsed from, because begin and end are byte offsets into
// it.
Property build_property(const Walker& w, std::uint32_t element, std::string_view body) {
    Property p;
    p.name = name_of(w[element]);
    p.text = w.subtree_text(element);
    w.each_child(element, [&](std::uint32_t c) {
        if (w[c].kind == NodeKind::Element) p.children.push_back(name_of(w[c]));
    });
    // This is raw source from the start tag to the end tag. A namespace prefix declared on an
    // outer element is used here without its declaration.
    p.xml = std::string(body.substr(w[element].begin, w[element].end - w[element].begin));
    return p;
}

// Missing text becomes an empty line, which parse_status_line refuses as malformed.
std::expected<std::uint16_t, DavError> status_of(const Walker& w, std::uint32_t element) {
    const std::string* text = w.leading_text(element);
    return parse_status_line(text ? std::string_view(*text) : std::string_view());
}

}  // namespace

// Reads the version and code and ignores the reason phrase, which may be absent: "HTTP/1.1 207
// Multi-Status" and "HTTP/1.1 207" both give 207.
std::expected<std::uint16_t, DavError> parse_status_line(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (i < text.size() && tokens.size() < 2) {
        while (i < text.size() && space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !space(text[i])) ++i;
        // Trailing white space leaves an empty run at the end of the text, which must not count as
        // a token.
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    if (tokens.empty()) return std::unexpected(xml_error());
    const std::string_view version = tokens[0];
    if (version != "HTTP/1.0" && version != "HTTP/1.1" && version != "HTTP/2" && version != "HTTP/2.0")
        return std::unexpected(xml_error());
    // Exactly three digits are required, so the sum below cannot overflow: "404" goes 4, 40, 404.
    if (tokens.size() < 2 || tokens[1].size() != 3) return std::unexpected(xml_error());
    unsigned code = 0;
    for (const char c : tokens[1]) {
        if (c < '0' || c > '9') return std::unexpected(xml_error());
        code = code * 10 + static_cast<unsigned>(c - '0');
    }
    if (code < 100 || code > 599) return std::unexpected(xml_error());
    return static_cast<std::uint16_t>(code);
}

std::expected<MultiStatus, DavError> parse_multistatus(std::span<const std::uint8_t> body, const Endpoint& base,
                                                       std::string_view request_url,
                                                       const MultiStatusLimits& limits) {
    // parse_tree hands the length to expat as an int, so a larger body would be cut or turn
    // negative there, whatever the configured limit is.
    if (body.size() > limits.max_body_bytes || body.size() > static_cast<std::size_t>(INT_MAX))
        return std::unexpected(dav_error::Limit{});
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (!is_valid_utf8(text)) return std::unexpected(xml_error());

    xml::Tree tree;
    switch (xml::parse_tree(text, limits.max_nodes, tree)) {
        case xml::ParseResult::Ok: break;
        case xml::ParseResult::NodeLimit: return std::unexpected(dav_error::Limit{});
        case xml::ParseResult::Malformed: return std::unexpected(xml_error());
    }
    const Walker w(tree);
    std::uint32_t root = no_node;
    // Node 0 is the document node. Comments and processing instructions may stand beside the root,
    // so the element is picked by kind.
    w.each_child(0, [&](std::uint32_t c) {
        if (w[c].kind == NodeKind::Element) root = c;
    });
    if (root == no_node || !is_dav(w[root], "multistatus")) return std::unexpected(xml_error());
    // Text nodes count as a level too: multistatus is 1, response 2, href 3 and the text inside it
    // 4.
    if (tree.max_depth_inside_root > limits.max_depth) return std::unexpected(dav_error::Limit{});

    MultiStatus out;
    std::set<std::string> seen;
    std::optional<DavError> failure;
    // each_child cannot be left early, so the first failure is kept and the remaining children are
    // skipped by the test on it. Children with other names are ignored.
    w.each_child(root, [&](std::uint32_t response) {
        if (failure || !is_dav(w[response], "response")) return;
        const auto fail = [&](DavError e) { failure = std::move(e); };
        // Tested before adding: with a limit of 2, the third response fails.
        if (out.resources.size() >= limits.max_responses) return fail(dav_error::Limit{});
        const auto hrefs = w.dav_children(response, "href");
        if (hrefs.size() != 1) return fail(xml_error());
        const std::string* href_text = w.leading_text(hrefs[0]);
        if (!href_text) return fail(xml_error());
        auto href = resolve_href(base, request_url, trim_white_space(*href_text));
        if (!href) return fail(href.error());
        // Compares canonical hrefs, so "/dav/%41" and "/dav/A" are duplicates, while "/dav/a" and
        // "/dav/a/" are not. insert copies the string, which leaves it free to be moved below.
        if (!seen.insert(*href).second) return fail(xml_error());

        Resource resource;
        resource.href = std::move(*href);
        const auto statuses = w.dav_children(response, "status");
        if (statuses.size() > 1) return fail(xml_error());
        if (statuses.size() == 1) {
            auto code = status_of(w, statuses[0]);
            if (!code) return fail(code.error());
            resource.status = *code;
        }
        for (const std::uint32_t propstat : w.dav_children(response, "propstat")) {
            const auto status = w.dav_children(propstat, "status");
            if (status.size() != 1 || !w.leading_text(status[0])) return fail(xml_error());
            auto code = status_of(w, status[0]);
            if (!code) return fail(code.error());
            const auto prop = w.dav_children(propstat, "prop");
            if (prop.size() != 1) return fail(xml_error());
            // The group is stored even when prop is empty, so an empty prop still counts as a
            // propstat in the check below.
            PropertyStatus group{*code, {}};
            w.each_child(prop[0], [&](std::uint32_t c) {
                if (w[c].kind == NodeKind::Element) group.properties.push_back(build_property(w, c, text));
            });
            resource.properties.push_back(std::move(group));
        }
        // A response must carry either its own status or propstats. With both, the two sides are
        // true and true; with neither, false and false; either way they are equal and the reply is
        // refused.
        if (resource.status.has_value() == !resource.properties.empty()) return fail(xml_error());
        out.resources.push_back(std::move(resource));
    });
    if (failure) return std::unexpected(std::move(*failure));

    const auto tokens = w.dav_children(root, "sync-token");
    // Only the first token is read, and it is kept exactly as written, without the trimming that
    // hrefs get. An empty element leaves sync_token untouched.
    if (!tokens.empty())
        if (const std::string* token = w.leading_text(tokens[0])) out.sync_token = *token;
    return out;
}

// The first resourcetype in a 2xx group decides, and later ones are not looked at. Other groups
// are skipped, since a 404 group names a property without giving its value. A resource with only a
// status gives false.
bool Resource::is_collection() const {
    for (const PropertyStatus& group : properties) {
        if (group.status < 200 || group.status > 299) continue;
        for (const Property& p : group.properties) {
            if (!is_named(p.name, "resourcetype")) continue;
            for (const PropertyName& child : p.children)
                if (is_named(child, "collection")) return true;
            return false;
        }
    }
    return false;
}

// Returns the tag as sent, with quotes and any weak prefix, not parsed. An empty getetag in a 2xx
// group gives an empty string, while nullopt means that no such group has the property.
std::optional<std::string> Resource::etag() const {
    for (const PropertyStatus& group : properties) {
        if (group.status < 200 || group.status > 299) continue;
        for (const Property& p : group.properties)
            if (is_named(p.name, "getetag")) return std::string(trim_white_space(p.text));
    }
    return std::nullopt;
}

}  // namespace yat::webdav
