// The campaign manager's small XML reader and writer for its settings files
// (the caption libraries, the difference options). It reads back what it
// writes: tags and text only, attributes kept as raw text, five entities.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nuvra_wave {

class CXmlElement {
 public:
  CXmlElement() = default;
  CXmlElement(const CXmlElement&) = delete;
  CXmlElement& operator=(const CXmlElement&) = delete;
  // Frees the subtree without recursion, so no depth can exhaust the stack.
  virtual ~CXmlElement();

  // Empties the element: name, attributes, text, children, cursor, parent.
  void Clear();

  std::string Name;
  std::string AttributeText;  // name="escaped value" pairs, single spaces between
  std::string Text;           // held escaped
  std::string SearchName;     // the name given to the last FindChild
  std::vector<std::unique_ptr<CXmlElement>> Children;
  int Cursor = -1;  // child reached by the last FindChild, FirstChild or NextChild
  CXmlElement* Parent = nullptr;
};

class CXmlParser {
 public:
  static constexpr int kEncodingAnsi = 1;     // Windows-1252 bytes
  static constexpr int kEncodingUnicode = 2;  // UTF-16 little-endian
  // Nesting deeper than this is not one of our files; the settings files
  // nest a handful of levels.
  static constexpr int kMaxDepth = 256;

  CXmlParser() = default;
  CXmlParser(const CXmlParser&) = delete;
  CXmlParser& operator=(const CXmlParser&) = delete;
  virtual ~CXmlParser() = default;

  // Reads a file: hint 1 ANSI, 2 UTF-16, else by its byte-order mark. False
  // (the tree unchanged) when it cannot be read or holds no text; false with
  // an empty tree when Parse refuses it.
  bool Load(const std::string& path, int encodingHint = 0);
  // Replaces the tree by the one read from the text. False, with an empty
  // tree, when elements nest deeper than kMaxDepth.
  bool Parse(const std::string& text);
  // Writes the document: encoding 1 ANSI, anything else UTF-16 with its mark.
  bool Save(const std::string& path, int encoding, std::string* error = nullptr);
  std::string GetDocumentText(bool wide);

  CXmlElement* GetRoot() { return &m_root; }
  CXmlElement* AddElement(CXmlElement* parent, const std::string& name,
                          const std::string* attributeText = nullptr,
                          const std::string* text = nullptr);
  CXmlElement* FindChild(CXmlElement* element, const std::string& name);
  CXmlElement* FirstChild(CXmlElement* element);
  CXmlElement* NextChild(CXmlElement* element);
  std::string GetText(const CXmlElement* element) const;
  // The attribute whose whole name is `name`; empty text when absent.
  std::string GetAttribute(const CXmlElement* element, const std::string& name) const;
  void SetAttribute(CXmlElement* element, const std::string& name, const std::string& value);

  static std::string Escape(const std::string& text);
  static std::string Unescape(const std::string& text);

 private:
  void WriteElement(std::string& out, const CXmlElement* element);
  void OpenTag(const std::string& tagText);

  int m_depth = -1;
  std::string m_documentText;
  CXmlElement m_root;
  CXmlElement* m_current = nullptr;
};

}  // namespace nuvra_wave
