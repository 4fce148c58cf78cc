/*
 * Builds a node tree from HTML text in one forward scan and offers string helpers for pages built
 * on that tree. Parser::Run dispatches on each '<' to comments, declarations, end tags, start tags
 * or text. It keeps a stack of open elements, and new nodes become children of the top one. A
 * start tag may first pop elements it closes implicitly, void elements are attached but never
 * pushed, and script/style contents are skipped. FindFirst, FindAll and DocumentTitle walk the
 * finished tree depth first, while the remaining functions work on strings alone.
 */
#include "html.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace orvfb {
namespace {

// Elements of these tags never get children because StartTag leaves them off the stack, so text
// after <br> goes to the br's parent. A later </br> finds nothing on the stack and is dropped.
bool IsVoid(const std::string& tag) {
    static const char* const kVoid[] = {"br", "input", "meta", "img", "hr", "link", "col", "area", "base"};
    return std::any_of(std::begin(kVoid), std::end(kVoid), [&](const char* v) { return tag == v; });
}

// StartTag does not parse the contents of these elements; it skips them unparsed up to their end
// tag.
bool IsRawText(const std::string& tag) { return tag == "script" || tag == "style"; }

// The cast to unsigned char keeps UTF-8 bytes, which are negative as char, inside tolower's valid
// range; only ASCII letters change.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Encodes one code point as 1 to 4 bytes; zero, surrogates and values above 0x10FFFF become
// U+FFFD. Example: 0x2014 is below 0x10000, so it takes three bytes: 0xE0|0x2 = E2, 0x80|0x00 =
// 80, 0x80|0x14 = 94.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Elements a new start tag closes implicitly when open on top of the stack.
bool ClosesImplicitly(const std::string& open, const std::string& next) {
    if (open == "p")
        return next == "p" || next == "div" || next == "h1" || next == "h2" || next == "h3" ||
               next == "table" || next == "form";
    if (open == "option") return next == "option";
    // The while loop in StartTag applies this repeatedly. For "<tr><td>a<tr>", the second tr first
    // pops the td and then the first tr, so the two rows become siblings.
    if (open == "td") return next == "td" || next == "tr";
    if (open == "tr") return next == "tr";
    return false;
}

// Holds a reference to the input, so the input must outlive Run. m_stack[0] is always the root and
// is never popped: EndTag stops above index 0 and StartTag pops only while more than one entry
// remains. Run moves the root out, so it is meant to be called once.
class Parser {
public:
    explicit Parser(const std::string& s) : m_s(s), m_root(std::make_unique<Node>()) {
        m_root->tag = "#document";
        m_stack.push_back(m_root.get());
    }

    // Every branch advances m_pos by at least one character, so the loop ends on any input,
    // including a '<' as the last byte.
    std::unique_ptr<Node> Run() {
        while (m_pos < m_s.size()) {
            if (m_s[m_pos] == '<') {
                // A comment with no "-->" swallows the rest of the input.
                if (m_s.compare(m_pos, 4, "<!--") == 0) {
                    size_t end = m_s.find("-->", m_pos + 4);
                    m_pos = end == std::string::npos ? m_s.size() : end + 3;
                } else if (m_pos + 1 < m_s.size() && (m_s[m_pos + 1] == '!' || m_s[m_pos + 1] == '?')) {
                    // Doctype and processing instructions such as "<?xml ...?>" are dropped up to
                    // the next '>'.
                    SkipPast('>');
                } else if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '/') {
                    EndTag();
                } else if (m_pos + 1 < m_s.size() && std::isalpha(static_cast<unsigned char>(m_s[m_pos + 1]))) {
                    StartTag();
                } else {
                    // A '<' that cannot start a tag, as in "a < b", is kept as a one-character
                    // text. AddText merges it, so the whole run ends up as one node "a < b".
                    Text(m_pos + 1);
                }
            } else {
                Text(m_s.find('<', m_pos));
            }
        }
        return std::move(m_root);
    }

private:
    void SkipPast(char c) {
        size_t end = m_s.find(c, m_pos);
        m_pos = end == std::string::npos ? m_s.size() : end + 1;
    }

    void Text(size_t end) {
        if (end == std::string::npos) end = m_s.size();
        AddText(DecodeEntities(m_s.substr(m_pos, end - m_pos)));
        m_pos = end;
    }

    // Adjacent text is merged into the previous text child, so "a<!--x-->b" gives one node "ab"
    // rather than two.
    void AddText(const std::string& text) {
        if (text.empty()) return;
        Node* top = m_stack.back();
        if (!top->children.empty() && top->children.back()->IsText()) {
            top->children.back()->text += text;
            return;
        }
        auto node = std::make_unique<Node>();
        node->text = text;
        node->parent = top;
        top->children.push_back(std::move(node));
    }

    // Reads up to white space, '>', '/' or '=' and lowercases the result. It returns an empty
    // string when it starts on one of those characters.
    std::string Name() {
        size_t start = m_pos;
        while (m_pos < m_s.size() && !std::isspace(static_cast<unsigned char>(m_s[m_pos])) &&
               m_s[m_pos] != '>' && m_s[m_pos] != '/' && m_s[m_pos] != '=')
            ++m_pos;
        return Lower(m_s.substr(start, m_pos - start));
    }

    void SkipSpace() {
        while (m_pos < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_pos]))) ++m_pos;
    }

    // Searches the stack from the top down to index 1. On a match, resize drops that element and
    // everything opened inside it. For [#document, div, span], "</div>" leaves [#document]. An end
    // tag matching no open element is ignored.
    void EndTag() {
        m_pos += 2;
        std::string name = Name();
        SkipPast('>');
        for (size_t i = m_stack.size(); i-- > 1;) {
            if (m_stack[i]->tag == name) {
                m_stack.resize(i);
                return;
            }
        }
    }

    // written keeps the tag's original case because Name lowercases it. A '/' is skipped so
    // "<br/>" parses. An attribute without '=' gets an empty value, and duplicate names are all
    // kept, with Attr returning the first.
    void StartTag() {
        ++m_pos;
        auto node = std::make_unique<Node>();
        const size_t nameStart = m_pos;
        node->tag = Name();
        node->written = m_s.substr(nameStart, m_pos - nameStart);
        for (;;) {
            SkipSpace();
            if (m_pos >= m_s.size()) break;
            if (m_s[m_pos] == '>') { ++m_pos; break; }
            if (m_s[m_pos] == '/') { ++m_pos; continue; }
            std::string name = Name();
            // A character that cannot start a name, such as a stray '=', is stepped over so the
            // loop always advances.
            if (name.empty()) { ++m_pos; continue; }
            SkipSpace();
            std::string value;
            if (m_pos < m_s.size() && m_s[m_pos] == '=') {
                ++m_pos;
                SkipSpace();
                value = AttrValue();
            }
            node->attrs.emplace_back(name, DecodeEntities(value));
        }
        while (m_stack.size() > 1 && ClosesImplicitly(m_stack.back()->tag, node->tag)) m_stack.pop_back();
        Node* top = m_stack.back();
        node->parent = top;
        Node* raw = node.get();
        top->children.push_back(std::move(node));
        // m_pos stops at "</tag", which Run then reads as an end tag. Because the raw-text element
        // was never pushed, that end tag changes nothing, and the contents never become text
        // nodes.
        if (IsRawText(raw->tag)) {
            size_t end = m_s.find("</" + raw->tag, m_pos);
            m_pos = end == std::string::npos ? m_s.size() : end;
            return;
        }
        if (!IsVoid(raw->tag)) m_stack.push_back(raw);
    }

    // A quoted value runs to the matching quote and may contain spaces and '>'. An unquoted value
    // stops at white space or '>', so href=x/> yields "x/".
    std::string AttrValue() {
        if (m_pos < m_s.size() && (m_s[m_pos] == '"' || m_s[m_pos] == '\'')) {
            char quote = m_s[m_pos++];
            size_t end = m_s.find(quote, m_pos);
            if (end == std::string::npos) end = m_s.size();
            std::string v = m_s.substr(m_pos, end - m_pos);
            // With no closing quote, end equals size, and min keeps m_pos from moving past the
            // input.
            m_pos = std::min(end + 1, m_s.size());
            return v;
        }
        size_t start = m_pos;
        while (m_pos < m_s.size() && !std::isspace(static_cast<unsigned char>(m_s[m_pos])) && m_s[m_pos] != '>')
            ++m_pos;
        return m_s.substr(start, m_pos - start);
    }

    const std::string& m_s;
    size_t m_pos = 0;
    std::unique_ptr<Node> m_root;
    // Raw pointers into the tree owned by m_root. The nodes never move because each one is held by
    // its own unique_ptr.
    std::vector<Node*> m_stack;
};

// Concatenates all text in document order, depth first, including the text of nested elements.
void CollectText(const Node& node, std::string& out) {
    if (node.IsText()) out += node.text;
    for (const auto& child : node.children) CollectText(*child, out);
}

void CollectAll(const Node& node, const std::string& tag, std::vector<const Node*>& out) {
    if (node.tag == tag) out.push_back(&node);
    for (const auto& child : node.children) CollectAll(*child, tag, out);
}

}  // namespace

// Returns the first attribute with that name, or null. The pointer stays valid as long as the node
// lives.
const std::string* Node::Attr(const std::string& name) const {
    for (const auto& a : attrs)
        if (a.first == name) return &a.second;
    return nullptr;
}

// Walks the parent links starting at this node, so the node itself can be the match.
const Node* Node::Closest(const std::string& name) const {
    for (const Node* n = this; n; n = n->parent)
        if (n->tag == name) return n;
    return nullptr;
}

std::unique_ptr<Node> ParseHtml(const std::string& utf8) { return Parser(utf8).Run(); }

// CollapseSpaces leaves at most one blank at each end, so removing one from each side trims fully.
// Example: "  Hello\n  World " becomes " Hello World " and then "Hello World".
std::string DocumentTitle(const Node& root) {
    const Node* title = FindFirst(root, "title");
    if (!title) return {};
    std::string text;
    CollectText(*title, text);
    std::string collapsed = CollapseSpaces(text);
    if (!collapsed.empty() && collapsed.front() == ' ') collapsed.erase(0, 1);
    if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    return collapsed;
}

// Pre-order search that includes root itself, so the result is the first match in document order.
const Node* FindFirst(const Node& root, const std::string& tag) {
    if (root.tag == tag) return &root;
    for (const auto& child : root.children)
        if (const Node* found = FindFirst(*child, tag)) return found;
    return nullptr;
}

std::vector<const Node*> FindAll(const Node& root, const std::string& tag) {
    std::vector<const Node*> out;
    CollectAll(root, tag, out);
    return out;
}

// For each '&', a ';' must follow within 10 characters, or the '&' stays literal. Unknown names,
// such as "&foo;", are copied unchanged, because only the '&' is emitted and the scan then
// continues with the name.
std::string DecodeEntities(const std::string& text) {
    static const std::pair<const char*, uint32_t> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
        {"mdash", 0x2014}, {"ndash", 0x2013}, {"copy", 0xA9}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') { out += text[i]; continue; }
        size_t semi = text.find(';', i);
        if (semi == std::string::npos || semi - i > 10) { out += '&'; continue; }
        std::string name = text.substr(i + 1, semi - i - 1);
        bool done = false;
        // A name longer than one character is required, so "&#;" stays literal. Example: "&#x41;"
        // and "&#65;" both give "A".
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            char* end = nullptr;
            unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // strtoul must consume every digit, so "&#12a;" stays literal.
            if (!digits.empty() && end && *end == '\0') {
                // Large values are clamped to 0x110000, which AppendUtf8 replaces with U+FFFD.
                // Without the clamp, the cast to 32 bits could wrap a huge number into a valid
                // code point.
                AppendUtf8(out, static_cast<uint32_t>(std::min<unsigned long>(cp, 0x110000)));
                done = true;
            }
        } else {
            for (const auto& entity : kNamed) {
                if (name == entity.first) {
                    AppendUtf8(out, entity.second);
                    done = true;
                    break;
                }
            }
        }
        // Jumps to the ';', and the loop's ++i then moves past it.
        if (done) i = semi;
        else out += '&';
    }
    return out;
}

// Leading and trailing runs become one blank each rather than being removed: "\t a  b\n" gives " a
// b ".
std::string CollapseSpaces(const std::string& text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    if (space) out += ' ';
    return out;
}

// Works byte by byte, so a multi-byte character is escaped per byte: "é" (C3 A9) becomes "%C3%A9".
// Example: "a b&c" becomes "a+b%26c".
std::string FormEncode(const std::string& utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Any query or fragment in the action is dropped, and '?' is always added, even with no fields.
// Example: action "/s?q=1#top" with field (q, "a b") gives "/s?q=a+b".
std::string FormSubmitUrl(const std::string& action,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string url = action.substr(0, action.find_first_of("?#"));
    url += '?';
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) url += '&';
        url += FormEncode(fields[i].first) + '=' + FormEncode(fields[i].second);
    }
    return url;
}

std::string ResolveUrl(const std::string& base, const std::string& ref) {
    if (ref.find("://") != std::string::npos && ref.find("://") < ref.find_first_of("/?#"))
        return ref;
    size_t scheme = base.find("://");
    if (scheme == std::string::npos) return ref;
    size_t pathStart = base.find('/', scheme + 3);
    std::string origin = base.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    // This test must come before the ref[0] checks below. An empty ref yields the base without its
    // fragment.
    if (ref.empty()) return base.substr(0, base.find('#'));
    if (ref.compare(0, 2, "//") == 0) return base.substr(0, scheme + 1) + ref;
    if (ref[0] == '/') return origin + ref;
    // The query and fragment are cut first, so "c" against "/a/b?x/y" resolves to "/a/c" rather
    // than "/a/b?x/c".
    path = path.substr(0, path.find_first_of("?#"));
    if (ref[0] == '?') return origin + path + ref;
    if (ref[0] == '#') return base.substr(0, base.find('#')) + ref;
    return origin + path.substr(0, path.rfind('/') + 1) + ref;
}

}  // namespace orvfb
