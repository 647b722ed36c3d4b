/*
 * Converts the metadata document to and from XML and numbers its categories. Saving first gives
 * each unnumbered category a value, sets the version, builds the XML tree and writes the file.
 * Reading checks size, XML syntax and version, then descends through fields and categories with a
 * depth limit. The Write and Read functions mirror each other: what writing leaves out must be
 * what reading fills in by default, so change them in pairs. Failures return false with the reason
 * in error, and the document may then be partly filled.
 */
#include "tools/dimensions/MdmDocument.h"

#include <charconv>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "platform/files/Files.h"

namespace nuvratools::dimensions {
namespace {

// The text is taken by value, so a caller can build it from the old content of error, as in
// "cannot write ...: " + error, before error is overwritten.
bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// Every element of the document, lists' members included, in document order.
template <class Fn>
void ForEachElement(std::vector<SMdmElement>& elements, Fn&& fn) {
  for (SMdmElement& e : elements) {
    fn(e);
    ForEachElement(e.elements, fn);
  }
}
// A field's categories come first, then its extra ones, then those of nested fields. This order
// decides which category gets which number in AssignCategoryValues.
template <class Fn>
void ForEachElement(std::vector<SMdmField>& fields, Fn&& fn) {
  for (SMdmField& f : fields) {
    ForEachElement(f.elements, fn);
    ForEachElement(f.extraElements, fn);
    ForEachElement(f.fields, fn);
  }
}

// Independent of the locale. The longest 64-bit number takes 20 characters with its sign, so the
// buffer is large enough and the result of to_chars needs no check.
std::string Number(std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A missing attribute is no error and leaves v as it was, which is how the defaults of the structs
// survive. A present one must be a number to its last character and fit 32 bits: "12a", " 5", "+5"
// and an empty text all fail.
bool ReadInt(const pugi::xml_node& n, const char* name, std::int32_t& v, std::string& error) {
  pugi::xml_attribute a = n.attribute(name);
  if (!a) return true;
  std::string_view s = a.value();
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size())
    return Fail(error, std::string("the attribute ") + name + " of <" + n.name() + "> is not a whole number: " +
                           std::string(s.substr(0, 40)));
  return true;
}

// Keeps an absent attribute (no value) apart from a written 0, which ReadInt alone could not do.
bool ReadOptInt(const pugi::xml_node& n, const char* name, std::optional<std::int32_t>& v, std::string& error) {
  if (!n.attribute(name)) return true;
  std::int32_t x = 0;
  if (!ReadInt(n, name, x, error)) return false;
  v = x;
  return true;
}

// An empty context is not written; on reading, the missing attribute gives an empty string again,
// so the key comes back unchanged.
void WriteLabels(pugi::xml_node n, const CMdmLabels& labels) {
  for (const auto& [key, text] : labels) {
    pugi::xml_node l = n.append_child("label");
    if (!key.first.empty()) l.append_attribute("context") = key.first.c_str();
    l.append_attribute("language") = key.second.c_str();
    l.append_attribute("text") = text.c_str();
  }
}

// If a context and language pair occurs twice, the later text wins.
void ReadLabels(const pugi::xml_node& n, CMdmLabels& labels) {
  for (pugi::xml_node l : n.children("label"))
    labels[{l.attribute("context").value(), l.attribute("language").value()}] = l.attribute("text").value();
}

// Lists carry just a name, labels and members; the category attributes are skipped for them. An
// empty vector writes no tag at all, which reading takes as no elements.
void WriteElements(pugi::xml_node parent, const char* tag, const std::vector<SMdmElement>& elements) {
  if (elements.empty()) return;
  pugi::xml_node list = parent.append_child(tag);
  for (const SMdmElement& e : elements) {
    pugi::xml_node n = list.append_child(e.objectKind == kMdmObjectList ? "list" : "category");
    n.append_attribute("name") = e.name.c_str();
    if (e.objectKind != kMdmObjectList) {
      n.append_attribute("value") = Number(e.value).c_str();
      if (e.elementType != 0) n.append_attribute("type") = Number(e.elementType).c_str();
      if (e.factor) n.append_attribute("factor") = e.factor->c_str();
      if (e.qvAllIndex) n.append_attribute("qvAllIndex") = Number(*e.qvAllIndex).c_str();
      if (!e.entryCode.empty()) n.append_attribute("entrycode") = e.entryCode.c_str();
      if (e.other) n.append_attribute("other") = "1";
    }
    WriteLabels(n, e.labels);
    WriteElements(n, "elements", e.elements);
  }
}

bool ReadElements(const pugi::xml_node& list, std::vector<SMdmElement>& out, int depth, std::string& error) {
  if (depth > kMdmMaxDepth) return Fail(error, "the categories are nested too deeply");
  for (pugi::xml_node n : list.children()) {
    // Text between the elements is passed over, while an element with an unknown tag makes the
    // whole read fail.
    if (n.type() != pugi::node_element) continue;
    SMdmElement e;
    std::string_view tag = n.name();
    if (tag == "list") e.objectKind = kMdmObjectList;
    else if (tag != "category") return Fail(error, "unknown element <" + std::string(tag.substr(0, 40)) + ">");
    e.name = n.attribute("name").value();
    if (!ReadInt(n, "value", e.value, error) || !ReadInt(n, "type", e.elementType, error) ||
        !ReadOptInt(n, "qvAllIndex", e.qvAllIndex, error))
      return false;
    // Tested by presence, so an empty factor stays different from no factor. It is kept as text
    // and not checked to be a number here.
    if (n.attribute("factor")) e.factor = n.attribute("factor").value();
    e.entryCode = n.attribute("entrycode").value();
    e.other = std::string_view(n.attribute("other").value()) == "1";
    ReadLabels(n, e.labels);
    if (pugi::xml_node sub = n.child("elements"); sub && !ReadElements(sub, e.elements, depth + 1, error)) return false;
    out.push_back(std::move(e));
  }
  return true;
}

// The data type is written for variables only, and the loop attributes for loops only; other kinds
// come back with the struct's defaults in those members.
void WriteFields(pugi::xml_node parent, const std::vector<SMdmField>& fields) {
  if (fields.empty()) return;
  pugi::xml_node list = parent.append_child("fields");
  for (const SMdmField& f : fields) {
    pugi::xml_node n = list.append_child("field");
    n.append_attribute("name") = f.name.c_str();
    n.append_attribute("kind") = Number(f.kind).c_str();
    if (f.kind == kMdmVariable) {
      n.append_attribute("datatype") = Number(f.dataType).c_str();
      if (f.usage) n.append_attribute("usage") = Number(f.usage).c_str();
    }
    if (f.minValue) n.append_attribute("min") = Number(*f.minValue).c_str();
    if (f.maxValue) n.append_attribute("max") = Number(*f.maxValue).c_str();
    if (f.kind == kMdmLoop) {
      n.append_attribute("loopkind") = Number(f.loopKind).c_str();
      n.append_attribute("levelcode") = Number(f.levelCode).c_str();
    }
    if (f.entryCodes) n.append_attribute("entrycodes") = "1";
    WriteLabels(n, f.labels);
    WriteElements(n, "elements", f.elements);
    WriteElements(n, "extra", f.extraElements);
    WriteFields(n, f.fields);
  }
}

// Categories are read at depth + 1 from here, so fields and category lists count against one
// limit: the top field list is at 0, its categories at 1, a list inside them at 2. A depth of
// exactly kMdmMaxDepth is still accepted.
bool ReadFields(const pugi::xml_node& list, std::vector<SMdmField>& out, int depth, std::string& error) {
  if (depth > kMdmMaxDepth) return Fail(error, "the fields are nested too deeply");
  for (pugi::xml_node n : list.children()) {
    if (n.type() != pugi::node_element) continue;
    if (std::string_view(n.name()) != "field")
      return Fail(error, "unknown element <" + std::string(std::string_view(n.name()).substr(0, 40)) + ">");
    SMdmField f;
    f.name = n.attribute("name").value();
    // The name is the one attribute a field must have; missing numbers fall back to the defaults
    // of SMdmField.
    if (f.name.empty()) return Fail(error, "a field without a name");
    if (!ReadInt(n, "kind", f.kind, error) || !ReadInt(n, "datatype", f.dataType, error) ||
        !ReadInt(n, "usage", f.usage, error) || !ReadOptInt(n, "min", f.minValue, error) ||
        !ReadOptInt(n, "max", f.maxValue, error) || !ReadInt(n, "loopkind", f.loopKind, error) ||
        !ReadInt(n, "levelcode", f.levelCode, error))
      return false;
    f.entryCodes = std::string_view(n.attribute("entrycodes").value()) == "1";
    ReadLabels(n, f.labels);
    if (pugi::xml_node e = n.child("elements"); e && !ReadElements(e, f.elements, depth + 1, error)) return false;
    if (pugi::xml_node e = n.child("extra"); e && !ReadElements(e, f.extraElements, depth + 1, error)) return false;
    if (pugi::xml_node sub = n.child("fields"); sub && !ReadFields(sub, f.fields, depth + 1, error)) return false;
    out.push_back(std::move(f));
  }
  return true;
}

}  // namespace

// Looks the pair up exactly as given, without trying another context or language; callers do their
// own fallback. An absent label and an empty one both give an empty string.
std::string SMdmDocument::Label(const CMdmLabels& labels, const std::string& context, const std::string& language) {
  auto it = labels.find({context, language});
  return it == labels.end() ? std::string() : it->second;
}

// Works in two passes: the first collects the values already given, wherever they stand, so that
// the second cannot hand one of them to an earlier category. With 3 and 7 given and two categories
// open, the open ones get 8 and 9; the gap from 4 to 6 is not filled. Lists get no value. On
// failure, some categories may already have theirs.
bool AssignCategoryValues(SMdmDocument& doc, std::string& error) {
  std::set<std::int32_t> used;
  bool ok = true;
  ForEachElement(doc.fields, [&](SMdmElement& e) {
    // The walk cannot be stopped early, so once ok is false the remaining calls do nothing and the
    // first error text is kept.
    if (e.objectKind == kMdmObjectList || e.value == 0 || !ok) return;
    if (!used.insert(e.value).second) ok = Fail(error, "the category value " + Number(e.value) + " is given twice");
  });
  if (!ok) return false;
  // Starts above the largest given value, or at 1 when there is none or all are negative: going on
  // from -1 would hand out 0, which means not yet given.
  std::int32_t next = used.empty() || *used.rbegin() < 0 ? 1 : *used.rbegin() + 1;
  ForEachElement(doc.fields, [&](SMdmElement& e) {
    if (e.objectKind == kMdmObjectList || e.value != 0 || !ok) return;
    if (next == INT32_MAX) {
      ok = Fail(error, "no category value is left");
      return;
    }
    while (used.count(next)) ++next;
    e.value = next;
    used.insert(next++);
  });
  return ok;
}

// Writes the values as they stand, 0 included; numbering is done by SaveMdmDocument beforehand.
std::string WriteMdmDocument(const SMdmDocument& doc) {
  pugi::xml_document x;
  pugi::xml_node root = x.append_child("metadata");
  // pugixml copies the text it is given, so the temporary string may end with this statement.
  root.append_attribute("version") = Number(doc.version).c_str();
  pugi::xml_node langs = root.append_child("languages");
  langs.append_attribute("current") = doc.currentLanguage.c_str();
  for (const std::string& l : doc.languages) langs.append_child("language").append_attribute("name") = l.c_str();
  pugi::xml_node ctxs = root.append_child("contexts");
  ctxs.append_attribute("current") = doc.currentContext.c_str();
  for (const std::string& c : doc.contexts) ctxs.append_child("context").append_attribute("name") = c.c_str();
  WriteFields(root, doc.fields);
  std::ostringstream out;
  x.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// The new values and the version are set in the caller's document as well, and stay there even if
// writing the file fails.
bool SaveMdmDocument(SMdmDocument& doc, const std::string& path, std::string& error) {
  if (!AssignCategoryValues(doc, error)) return false;
  doc.version = kMdmVersion;
  if (!platform::files::WriteFileAtomic(path, WriteMdmDocument(doc), &error))
    return Fail(error, "cannot write " + path + ": " + error);
  return true;
}

bool ParseMdmDocument(std::string_view xml, SMdmDocument& doc, std::string& error) {
  doc = {};
  if (static_cast<std::int64_t>(xml.size()) > kMdmMaxFileBytes) return Fail(error, "the metadata file is too large");
  pugi::xml_document x;
  pugi::xml_parse_result r = x.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) return Fail(error, std::string("the metadata is not well-formed XML: ") + r.description());
  pugi::xml_node root = x.child("metadata");
  if (!root) return Fail(error, "not a metadata document");
  // A document without a version attribute keeps the default 1 and is accepted; 0 or anything
  // above kMdmVersion is refused below.
  if (!ReadInt(root, "version", doc.version, error)) return false;
  if (doc.version < 1 || doc.version > kMdmVersion)
    return Fail(error, "the metadata document's version " + Number(doc.version) + " is not read by this program");
  // When an element is missing, pugixml returns an empty node whose attributes and children are
  // empty too, so no test is needed and the lists simply stay empty.
  pugi::xml_node langs = root.child("languages");
  doc.currentLanguage = langs.attribute("current").value();
  for (pugi::xml_node l : langs.children("language")) doc.languages.push_back(l.attribute("name").value());
  pugi::xml_node ctxs = root.child("contexts");
  doc.currentContext = ctxs.attribute("current").value();
  for (pugi::xml_node c : ctxs.children("context")) doc.contexts.push_back(c.attribute("name").value());
  // No fields element is valid: that is how WriteFields stores a document without fields.
  if (pugi::xml_node f = root.child("fields"); f && !ReadFields(f, doc.fields, 0, error)) return false;
  return true;
}

bool ReadMdmDocument(const std::string& path, SMdmDocument& doc, std::string& error) {
  const std::int64_t size = platform::files::FileSize(path);
  if (size < 0) return Fail(error, "cannot open " + path);
  // Tested before the content is loaded, so an oversized file does not fill the memory;
  // ParseMdmDocument repeats the test for text from elsewhere.
  if (size > kMdmMaxFileBytes) return Fail(error, "the metadata file is too large: " + path);
  std::string content;
  if (!platform::files::ReadFile(path, content, &error)) return Fail(error, "cannot read " + path + ": " + error);
  if (!ParseMdmDocument(content, doc, error)) return Fail(error, path + ": " + error);
  return true;
}

}  // namespace nuvratools::dimensions
