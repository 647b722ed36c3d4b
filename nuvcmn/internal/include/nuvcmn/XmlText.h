// Internal: the questionnaire XML written straight into a text, without a
// tree. XmlTextWriter lays the text out byte for byte as CMarkup::GetDoc lays
// out the tree the same calls would build (tab indents, " />" for empty
// elements, the same escapes), so a file saved through it is the one the tree
// gives. The part writers are templates over a sink: MarkupSink builds the
// tree (GetQuestionsAsXML, the store's parts), TextSink writes the text (the
// file savers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/ModelSerialize.h"

namespace nuv::detail {

class XmlTextWriter {
 public:
  // Appends to `out` (which may already hold a prefix such as a declaration).
  explicit XmlTextWriter(std::string& out);
  ~XmlTextWriter();
  XmlTextWriter(const XmlTextWriter&) = delete;
  XmlTextWriter& operator=(const XmlTextWriter&) = delete;

  // A child of the open element (the root when none is open).
  void Open(const char* name);
  // An attribute of the element just opened (before any child).
  void Attribute(const char* name, std::string_view value);
  // An attribute whose text needs no escape (numbers).
  void PlainAttribute(const char* name, std::string_view value);
  void Close();
  // <name attr="value">text</name>, or <name attr="value" /> for an empty text.
  void TextChild(const char* name, const char* attr, std::string_view value, std::string_view text);
  // A parsed element of outside markup, printed as the tree prints it;
  // nothing when it is not well-formed (as CMarkup::AddSubDoc).
  void Fragment(std::string_view markup);
  // The text so far; call once every element is closed.
  void Finish();

 private:
  void Reserve(std::size_t n);
  void Put(char c) {
    if (m_used == m_out.size()) Reserve(1);
    m_out[m_used++] = c;
  }
  void Put(std::string_view s) {
    if (m_out.size() - m_used < s.size()) Reserve(s.size());
    s.copy(m_out.data() + m_used, s.size());
    m_used += s.size();
  }
  void Indent(std::size_t depth);
  void CloseStartTag();
  void PutEscaped(std::string_view text, bool attribute);

  std::string& m_out;
  std::size_t m_used;
  std::vector<const char*> m_open;  // names of the open elements
  bool m_startTagOpen = false;      // "<name attrs" written, no ">" yet
};

// The field writer of the text: attributes as the fields come, captions
// (child elements) once every attribute is out, as XmlFieldWriter places them.
class XmlTextFieldWriter : public CFieldVisitor {
 public:
  XmlTextFieldWriter(XmlTextWriter& out, const FieldDefaults* defaults) : m_out(out), m_defaults(defaults) {}
  void Field(const char* name, bool& v) override;
  void Field(const char* name, std::uint8_t& v) override;
  void Field(const char* name, std::int16_t& v) override;
  void Field(const char* name, std::int32_t& v) override;
  void Field(const char* name, std::uint32_t& v) override;
  void Field(const char* name, double& v) override;
  void Field(const char* name, std::string& v) override;
  void Field(const char* name, CDWordArray& v) override;
  void Field(const char* name, std::vector<std::int32_t>& v) override;
  void Field(const char* name, CCaptionMap& v) override;
  // Writes the captions met; call after the visit.
  void Finish();

 private:
  void Whole(const char* name, long long v);
  void Text(const char* name, std::string_view text, bool plain);
  XmlTextWriter& m_out;
  const FieldDefaults* m_defaults;
  std::size_t m_index = 0;
  std::vector<std::pair<const char*, const CCaptionMap*>> m_captions;
};

// The two sinks of the part writers. Open/Close nest elements; Fields writes
// an object's fields on the element just opened (before any child).
class MarkupSink {
 public:
  // `depth` 0: the markup is positioned inside the root, main on the
  // previous part; 1: main is the list element that receives the children.
  explicit MarkupSink(CMarkup& xml, int depth = 0) : m_xml(xml), m_depth(depth) {}
  void Open(const char* name) {
    if (m_depth++ == 0) {
      m_xml.AddElem(name);
    } else {
      m_xml.AddChildElem(name);
      m_xml.IntoElem();
    }
  }
  void Close() {
    if (--m_depth > 0) m_xml.OutOfElem();
  }
  template <class T>
  void Fields(T& object) {
    XmlFieldWriter w(m_xml, &DefaultFieldTexts<T>());
    object.VisitFields(w);
  }
  void TextChild(const char* name, const char* attr, std::string_view value, std::string_view text) {
    m_xml.AddChildElem(name, text);
    m_xml.SetChildAttrib(attr, value);
  }

 private:
  CMarkup& m_xml;
  int m_depth;
};

class TextSink {
 public:
  explicit TextSink(XmlTextWriter& out) : m_out(out) {}
  void Open(const char* name) { m_out.Open(name); }
  void Close() { m_out.Close(); }
  template <class T>
  void Fields(T& object) {
    XmlTextFieldWriter w(m_out, &DefaultFields<T>());
    object.VisitFields(w);
    w.Finish();
  }
  void TextChild(const char* name, const char* attr, std::string_view value, std::string_view text) {
    m_out.TextChild(name, attr, value, text);
  }
  XmlTextWriter& Writer() { return m_out; }

 private:
  XmlTextWriter& m_out;
};

}  // namespace nuv::detail
