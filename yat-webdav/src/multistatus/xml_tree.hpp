// The XML facility under the multistatus reader: expat, read into a flat tree.
//
// Nodes live in one vector, linked by index (parent, first child, next sibling),
// so nothing recurses over the document, however deep it is. Each element keeps
// its resolved name ("uri\x01local", or "local" in no namespace) and its byte
// range in the source; adjacent character data, CDATA and references make one
// text node. Document type declarations stop the parse, and the node count stops
// it at the limit with a result of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace yat::webdav::xml {

inline constexpr std::uint32_t no_node = UINT32_MAX;

enum class NodeKind : std::uint8_t { Document, Element, Text, Other };

struct Node {
    NodeKind kind = NodeKind::Document;
    std::uint32_t parent = no_node;
    std::uint32_t first_child = no_node;
    std::uint32_t last_child = no_node;
    std::uint32_t next_sibling = no_node;
    std::uint64_t depth = 0;  // the document node is at 0
    std::string value;        // an element's resolved name, a text node's text
    std::size_t begin = 0;    // an element's source range
    std::size_t end = 0;
};

enum class ParseResult : std::uint8_t { Ok, Malformed, NodeLimit };

struct Tree {
    std::vector<Node> nodes;  // nodes[0] is the document node
    std::uint64_t max_depth_inside_root = 0;
};

// `text` must be valid UTF-8.
ParseResult parse_tree(std::string_view text, std::uint32_t max_nodes, Tree& tree);

}  // namespace yat::webdav::xml
