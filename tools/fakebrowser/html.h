// The little HTML the engine understands: a node tree from a tolerant
// parser, form encoding and address resolution. No Windows API here.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvfb {

struct Node {
    std::string tag;   // lower case; empty for a text node
    std::string written;  // the tag name as the page wrote it
    std::string text;  // text nodes: UTF-8, entities decoded, spaces kept
    std::vector<std::pair<std::string, std::string>> attrs;  // names lower case
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    bool IsText() const { return tag.empty(); }
    const std::string* Attr(const std::string& name) const;
    // The nearest node (this one included) with the tag, or null.
    const Node* Closest(const std::string& name) const;
};

// Always returns a root with tag "#document"; never fails.
std::unique_ptr<Node> ParseHtml(const std::string& utf8);

// Text of the first <title>, whitespace collapsed.
std::string DocumentTitle(const Node& root);
const Node* FindFirst(const Node& root, const std::string& tag);
// All nodes with the tag in document order.
std::vector<const Node*> FindAll(const Node& root, const std::string& tag);

std::string DecodeEntities(const std::string& text);
// Collapses runs of white space into one blank.
std::string CollapseSpaces(const std::string& text);

// application/x-www-form-urlencoded form of one UTF-8 name or value.
std::string FormEncode(const std::string& utf8);
// A GET submission: the action without its query, then "?" and the pairs.
std::string FormSubmitUrl(const std::string& action,
                          const std::vector<std::pair<std::string, std::string>>& fields);

// Resolves a link against the page address (absolute, root-relative,
// query-only and path-relative links).
std::string ResolveUrl(const std::string& base, const std::string& ref);

}  // namespace orvfb
