#include "xml_tree.hpp"

#include <expat.h>

#include <memory>

namespace yat::webdav::xml {

namespace {

struct Builder {
    XML_Parser parser = nullptr;
    Tree* tree = nullptr;
    std::uint32_t max_nodes = 0;
    std::uint32_t current = 0;  // the open element, or the document node
    bool refused = false;       // a document type declaration
    bool limit = false;

    // After a stop expat may still deliver an event it holds; none may build on.
    bool stopped() const noexcept { return refused || limit; }

    // The new node's index, or no_node when the limit stops the parse.
    std::uint32_t add(NodeKind kind) {
        auto& nodes = tree->nodes;
        if (nodes.size() >= max_nodes) {
            limit = true;
            XML_StopParser(parser, XML_FALSE);
            return no_node;
        }
        const auto index = static_cast<std::uint32_t>(nodes.size());
        Node node;
        node.kind = kind;
        node.parent = current;
        node.depth = nodes[current].depth + 1;
        nodes.push_back(std::move(node));
        Node& parent = nodes[current];
        if (parent.last_child == no_node)
            parent.first_child = index;
        else
            nodes[parent.last_child].next_sibling = index;
        parent.last_child = index;
        // Only nodes inside the root element count for depth; the root itself is
        // at depth 1, so comments beside it never exceed a limit of 1.
        if (nodes[index].depth > tree->max_depth_inside_root) tree->max_depth_inside_root = nodes[index].depth;
        return index;
    }
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char**) {
    auto* b = static_cast<Builder*>(data);
    if (b->stopped()) return;
    const std::size_t begin = static_cast<std::size_t>(XML_GetCurrentByteIndex(b->parser));
    const std::size_t tag_end = begin + static_cast<std::size_t>(XML_GetCurrentByteCount(b->parser));
    const std::uint32_t index = b->add(NodeKind::Element);
    if (index == no_node) return;
    Node& node = b->tree->nodes[index];
    node.value = name;
    node.begin = begin;
    node.end = tag_end;  // an empty-element tag ends here
    b->current = index;
}

void XMLCALL on_end(void* data, const XML_Char*) {
    auto* b = static_cast<Builder*>(data);
    if (b->stopped() || b->current == 0) return;
    Node& node = b->tree->nodes[b->current];
    const int count = XML_GetCurrentByteCount(b->parser);
    if (count > 0)
        node.end = static_cast<std::size_t>(XML_GetCurrentByteIndex(b->parser)) + static_cast<std::size_t>(count);
    b->current = node.parent;
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
    auto* b = static_cast<Builder*>(data);
    if (b->stopped()) return;
    auto& nodes = b->tree->nodes;
    const std::uint32_t last = nodes[b->current].last_child;
    if (last != no_node && nodes[last].kind == NodeKind::Text) {
        nodes[last].value.append(text, static_cast<std::size_t>(length));
        return;
    }
    const std::uint32_t index = b->add(NodeKind::Text);
    if (index != no_node) nodes[index].value.assign(text, static_cast<std::size_t>(length));
}

void XMLCALL on_comment(void* data, const XML_Char*) {
    auto* b = static_cast<Builder*>(data);
    if (!b->stopped()) b->add(NodeKind::Other);
}

void XMLCALL on_instruction(void* data, const XML_Char*, const XML_Char*) {
    auto* b = static_cast<Builder*>(data);
    if (!b->stopped()) b->add(NodeKind::Other);
}

// No document type at all: nothing can then declare or expand an entity.
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* b = static_cast<Builder*>(data);
    b->refused = true;
    XML_StopParser(b->parser, XML_FALSE);
}

struct ParserFree {
    void operator()(XML_Parser p) const noexcept { XML_ParserFree(p); }
};

}  // namespace

ParseResult parse_tree(std::string_view text, std::uint32_t max_nodes, Tree& tree) {
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS("UTF-8", '\x01'));
    if (!parser) return ParseResult::Malformed;
    tree.nodes.clear();
    tree.max_depth_inside_root = 0;
    tree.nodes.emplace_back();
    Builder b;
    b.parser = parser.get();
    b.tree = &tree;
    b.max_nodes = max_nodes;
    XML_SetUserData(b.parser, &b);
    XML_SetParamEntityParsing(b.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(b.parser, on_start, on_end);
    XML_SetCharacterDataHandler(b.parser, on_text);
    XML_SetCommentHandler(b.parser, on_comment);
    XML_SetProcessingInstructionHandler(b.parser, on_instruction);
    XML_SetStartDoctypeDeclHandler(b.parser, on_doctype);
    if (max_nodes == 0) return ParseResult::NodeLimit;  // not even the document node fits
    const XML_Status status = XML_Parse(b.parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    if (b.limit) return ParseResult::NodeLimit;
    if (b.refused || status != XML_STATUS_OK) return ParseResult::Malformed;
    return ParseResult::Ok;
}

}  // namespace yat::webdav::xml
