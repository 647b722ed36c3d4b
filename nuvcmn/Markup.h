// CMarkup: an XML document with a cursor (main position, child position), in
// the style the callers use: FindElem/FindChildElem walk siblings after the
// current position, IntoElem/OutOfElem move a level down or up, Add* append
// after the current position and move onto the new element.
// Texts are UTF-8. GetDoc gives the document without an XML declaration;
// SetDoc accepts one (its encoding is ignored: the text is UTF-8).
// Output is XML 1.0: CR is written as "&#13;"; the control characters XML
// cannot hold (below 32 but tab, LF, CR) are written as U+E000 + ('@' + code)
// and a literal U+E000 as two, which the getters undo ("&#01;" still reads).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

class CMarkup {
 public:
  CMarkup();
  explicit CMarkup(std::string_view doc);
  CMarkup(const CMarkup& other);  // copies the document; positions reset
  CMarkup& operator=(const CMarkup& other);
  CMarkup(CMarkup&&) noexcept;
  CMarkup& operator=(CMarkup&&) noexcept;
  ~CMarkup();

  // Replaces the document; false (and an empty document) when the text is not
  // well-formed. GetError then tells why.
  bool SetDoc(std::string_view doc);
  // The same, but a damaged text keeps the elements read before the damage
  // (for recovery); false when the text was not well-formed.
  bool SetDocLenient(std::string_view doc);
  // SetDocLenient on a text the markup keeps and parses in place, saving a
  // copy of a large document.
  bool TakeDocLenient(std::string&& doc);
  // The document as text: indented with tabs, "\n" line ends, no declaration.
  // `prefix` (say, a declaration) starts the text, saving a copy of a large one.
  std::string GetDoc(std::string_view prefix = {}) const;
  const std::string& GetError() const { return m_error; }
  // Why the last text was refused, in French or in English (what GetError says).
  std::string GetErrorText(bool french) const;
  bool IsWellFormed() const;  // true when the document has a root element

  // Navigation. An empty name matches any element.
  bool FindElem(std::string_view name = {});
  bool FindChildElem(std::string_view name = {});
  bool IntoElem();   // the child position (or none) becomes the main one
  bool OutOfElem();  // back to the parent level
  void ResetPos();       // to before the root
  void ResetMainPos();   // to before the first element of the current level
  void ResetChildPos();  // to before the first child of the main element

  std::string GetTagName() const;
  std::string GetChildTagName() const;
  // Absent attributes and elements read as "".
  std::string GetAttrib(std::string_view name) const;
  std::string GetChildAttrib(std::string_view name) const;
  bool HasAttrib(std::string_view name) const;
  // One lookup: false when absent.
  bool FindAttrib(const char* name, std::string& value) const;
  bool HasChildAttrib(std::string_view name) const;
  // The main element's attributes in document order, as raw texts (escapes
  // not undone); valid until the document changes. DecodeAttrib undoes them.
  void ListAttribs(std::vector<std::pair<const char*, const char*>>& out) const;
  static std::string DecodeAttrib(std::string_view raw);
  std::string GetData() const;       // text of the main element (text and CDATA children)
  std::string GetChildData() const;  // text of the child element
  // The child's content as markup (inner XML), for mixed content.
  std::string GetChildMixedContentData() const;
  // The main element and all inside it, as markup.
  std::string GetSubDoc() const;
  std::string GetChildSubDoc() const;

  // Writing. AddElem adds after the main position (the root when the document
  // is empty); AddChildElem adds after the child position inside the main element.
  bool AddElem(std::string_view name, std::string_view data = {});
  bool AddChildElem(std::string_view name, std::string_view data = {});
  // Adds a parsed fragment (one element) after the main / child position.
  bool AddSubDoc(std::string_view xml);
  bool AddChildSubDoc(std::string_view xml);
  bool AddAttrib(std::string_view name, std::string_view value) { return SetAttrib(name, value); }
  bool AddChildAttrib(std::string_view name, std::string_view value) { return SetChildAttrib(name, value); }
  bool SetAttrib(std::string_view name, std::string_view value);
  // Adds without looking for an existing attribute of that name (writers of new elements).
  bool AppendAttrib(const char* name, std::string_view value);
  bool SetChildAttrib(std::string_view name, std::string_view value);
  bool SetData(std::string_view data);
  bool SetChildData(std::string_view data);
  bool RemoveElem();       // removes the main element; the position goes to the previous one
  bool RemoveChildElem();

 private:
  friend struct CMarkupAccess;  // the library's field readers walk the tree directly
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::string m_error;
  int m_errorStatus = 0;  // the parser's status; -1 no root element
  long long m_errorOffset = 0;
};
