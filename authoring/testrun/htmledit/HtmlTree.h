// The caption editor's own document tree: what the embedded browser holds
// while a caption is edited, kept headless so the cleaning, caption and
// table rules run and are tested without a window. Tag names of known
// elements are upper case, as the browser reports them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duvodi::htmledit {

class CHtmlNode;
using HtmlNodePtr = std::shared_ptr<CHtmlNode>;

class CHtmlNode : public std::enable_shared_from_this<CHtmlNode> {
 public:
  enum class Kind { Element, Text };

  static HtmlNodePtr MakeElement(std::string tag);
  static HtmlNodePtr MakeText(std::string text);
  ~CHtmlNode();
  CHtmlNode(const CHtmlNode&) = delete;
  CHtmlNode& operator=(const CHtmlNode&) = delete;

  Kind GetKind() const { return m_kind; }
  bool IsElement() const { return m_kind == Kind::Element; }
  const std::string& GetTagName() const { return m_tag; }
  // Decoded text of a text node.
  const std::string& GetText() const { return m_text; }
  CHtmlNode* GetParent() const { return m_parent; }
  const std::vector<HtmlNodePtr>& GetChildren() const { return m_children; }
  // The element children (the browser's children collection).
  std::vector<HtmlNodePtr> GetChildElements() const;

  // Attributes keep their order; names compare without regard to case, and
  // "className" names the class attribute, as the browser's DOM has it.
  std::string GetAttribute(std::string_view name) const;
  bool HasAttribute(std::string_view name) const;
  void SetAttribute(std::string_view name, std::string_view value);
  bool RemoveAttribute(std::string_view name);
  const std::vector<std::pair<std::string, std::string>>& GetAttributes() const {
    return m_attributes;
  }

  // Removes the node with its content / the node alone, its children taking
  // its place. False for a node without a parent.
  bool Remove();
  bool RemoveTag();
  void AppendChild(HtmlNodePtr child);
  void InsertChild(std::size_t position, HtmlNodePtr child);
  int IndexInParent() const;

  std::string GetInnerHTML() const;
  std::string GetOuterHTML() const;
  std::string GetInnerText() const;
  void SetInnerHTML(std::string_view html);
  // At "beforeBegin", "afterBegin", "beforeEnd" or "afterEnd"; false for an
  // outside place of a node without a parent.
  bool InsertAdjacentHTML(std::string_view where, std::string_view html);
  // The inner HTML trimmed of "\r\n \t" is empty.
  bool IsEmpty() const;
  // This element or its nearest ancestor of that tag name (case-sensitive).
  CHtmlNode* FindParent(std::string_view tag);
  // Elements of that tag name in the subtree, document order, this included.
  std::vector<HtmlNodePtr> FindAll(std::string_view tag);

  // Set when the source closed the element with its end tag; the browser
  // writes the end tag of a paragraph only then.
  bool m_closedExplicitly = false;

 private:
  explicit CHtmlNode(Kind kind) : m_kind(kind) {}
  void WriteOuter(std::string& out) const;
  void WriteInner(std::string& out) const;

  Kind m_kind;
  std::string m_tag;
  std::string m_text;
  std::vector<std::pair<std::string, std::string>> m_attributes;
  std::vector<HtmlNodePtr> m_children;
  CHtmlNode* m_parent = nullptr;
};

// Parses a fragment into new nodes, as the browser does for inner HTML:
// unknown end tags are dropped, void elements take no content, a new cell,
// row, list item or paragraph closes the open one. Comments are dropped.
// Input of any size ends: each character is looked at a bounded number of
// times and nesting is capped (deeper elements become siblings).
std::vector<HtmlNodePtr> ParseFragment(std::string_view html);

// How deep parsed elements nest: deeper ones are kept empty, beside each
// other, so recursion over a parsed tree stays bounded. A tree an edit made
// deeper than this does not read back as it was written.
inline constexpr std::size_t kMaxParsedDepth = 255;

// The tag name as the browser reports it: upper case for known names.
std::string BrowserTagName(std::string_view name);

// Text and attribute escaping as the browser writes it.
std::string EscapeText(std::string_view text);

}  // namespace duvodi::htmledit
