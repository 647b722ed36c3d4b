// Internal: the field visitors that write and read a model object's fields
// as XML attributes (captions as child elements) and as archive values.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Markup.h"

namespace nuv::detail {

// Field texts in visiting order (captions excluded).
class FieldTextCollector : public CFieldVisitor {
 public:
  std::vector<std::string> texts;
  void Field(const char*, bool& v) override;
  void Field(const char*, std::uint8_t& v) override;
  void Field(const char*, std::int16_t& v) override;
  void Field(const char*, std::int32_t& v) override;
  void Field(const char*, std::uint32_t& v) override;
  void Field(const char*, double& v) override;
  void Field(const char*, std::string& v) override;
  void Field(const char*, CDWordArray& v) override;
  void Field(const char*, std::vector<std::int32_t>& v) override;
  void Field(const char*, CCaptionMap&) override {}
};

// The field texts of a default-constructed T, computed once.
template <class T>
const std::vector<std::string>& DefaultFieldTexts() {
  static const std::vector<std::string> texts = [] {
    T object;
    FieldTextCollector c;
    object.VisitFields(c);
    return c.texts;
  }();
  return texts;
}

// The default values of a type's fields in visiting order (captions
// excluded): the text of each, and the value itself for whole numbers and
// reals, so a writer can tell a default without formatting the field.
struct FieldDefaults {
  enum Kind : std::uint8_t { kWhole, kReal, kOther };
  std::vector<std::string> texts;
  std::vector<Kind> kinds;
  std::vector<long long> wholes;
  std::vector<double> reals;
};

class FieldDefaultsCollector : public CFieldVisitor {
 public:
  FieldDefaults defaults;
  void Field(const char*, bool& v) override { Whole(v ? 1 : 0); }
  void Field(const char*, std::uint8_t& v) override { Whole(v); }
  void Field(const char*, std::int16_t& v) override { Whole(v); }
  void Field(const char*, std::int32_t& v) override { Whole(v); }
  void Field(const char*, std::uint32_t& v) override { Whole(v); }
  void Field(const char*, double& v) override;
  void Field(const char*, std::string& v) override { Other(v); }
  void Field(const char*, CDWordArray& v) override;
  void Field(const char*, std::vector<std::int32_t>& v) override;
  void Field(const char*, CCaptionMap&) override {}

 private:
  void Whole(long long v);
  void Other(std::string text);
};

template <class T>
const FieldDefaults& DefaultFields() {
  static const FieldDefaults defaults = [] {
    T object;
    FieldDefaultsCollector c;
    object.VisitFields(c);
    return std::move(c.defaults);
  }();
  return defaults;
}

// Writes the fields on the main element of `xml`: attributes for the values
// that differ from `defaults` (all when null), child elements for captions.
class XmlFieldWriter : public CFieldVisitor {
 public:
  XmlFieldWriter(CMarkup& xml, const std::vector<std::string>* defaults) : m_xml(xml), m_defaults(defaults) {}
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

 private:
  void Put(const char* name, const std::string& text);
  CMarkup& m_xml;
  const std::vector<std::string>* m_defaults;
  std::size_t m_index = 0;
};

// The names of a type's fields in visiting order (captions included), each
// with the position of the first field of that name.
struct FieldNameTable {
  std::vector<const char*> names;
  std::vector<std::size_t> first;
  std::unordered_map<std::string_view, std::size_t> position;  // name -> first position
};

class FieldNameCollector : public CFieldVisitor {
 public:
  FieldNameTable table;
  void Field(const char* n, bool&) override { Add(n); }
  void Field(const char* n, std::uint8_t&) override { Add(n); }
  void Field(const char* n, std::int16_t&) override { Add(n); }
  void Field(const char* n, std::int32_t&) override { Add(n); }
  void Field(const char* n, std::uint32_t&) override { Add(n); }
  void Field(const char* n, double&) override { Add(n); }
  void Field(const char* n, std::string&) override { Add(n); }
  void Field(const char* n, CDWordArray&) override { Add(n); }
  void Field(const char* n, std::vector<std::int32_t>&) override { Add(n); }
  void Field(const char* n, CCaptionMap&) override { Add(n); }

 private:
  void Add(const char* n) {
    auto [it, added] = table.position.emplace(n, table.names.size());
    table.first.push_back(it->second);
    table.names.push_back(n);
  }
};

template <class T>
const FieldNameTable& FieldNames() {
  static const FieldNameTable table = [] {
    T object;
    FieldNameCollector c;
    object.VisitFields(c);
    return std::move(c.table);
  }();
  return table;
}

// Reads the fields from the main element (the one current at the first
// field); absent attributes leave the value as it is; unreadable values count
// in `warnings`.
class XmlFieldReader : public CFieldVisitor {
 public:
  // With `names`, the attributes are placed by field position once; a visit
  // that strays from the table falls back to the search by name.
  XmlFieldReader(CMarkup& xml, int& warnings, const FieldNameTable* names = nullptr);
  ~XmlFieldReader() override;
  XmlFieldReader(const XmlFieldReader&) = delete;
  XmlFieldReader& operator=(const XmlFieldReader&) = delete;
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
  void Damaged(const char* name) override;
  bool Has(const char* name) override;
  // A real the reader cannot read becomes NaN (and still counts in the
  // warnings) in place of keeping its default: for an object whose reals
  // are coordinates its caller checks, so a damaged value is seen as such.
  void SetUnreadableRealsDamaged() { m_unreadableRealsDamaged = true; }

  // The lists a reader fills per element, kept per thread and nesting
  // depth so that reading an element allocates nothing.
  struct Scratch {
    std::vector<std::pair<const char*, const char*>> attribs;
    std::vector<std::uint64_t> hashes;
    std::vector<const char*> slots;  // per field position: the first attribute of its name
    std::string decoded;
  };

 private:
  // The value of the field as text (escapes undone), false when absent.
  bool Get(const char* name, std::string_view& text);
  const char* Lookup(const char* name);
  const char* Placed(const char* name, bool advance, bool& known);
  void List();
  template <class T>
  void Whole(const char* name, T& v);
  CMarkup& m_xml;
  int& m_warnings;
  Scratch* m_scratch;
  // The element's attributes, listed once: the writer puts them in visiting
  // order, so the next one is usually the one asked for.
  std::size_t m_next = 0;
  bool m_listed = false;
  bool m_distinct = false;  // no name twice: a match found anywhere is the first
  const FieldNameTable* m_names;
  std::size_t m_field = 0;  // the position of the next field
  bool m_unreadableRealsDamaged = false;
};

// Writes or reads the fields in visiting order; fields after Since(v) are
// left out when the archive's version is older than v.
class ArchiveFieldVisitor : public CFieldVisitor {
 public:
  explicit ArchiveFieldVisitor(CArchiveVersion& ar) : m_ar(ar) {}
  void Since(int fileVersion) override { m_skip = m_ar.m_version < fileVersion; }
  void Field(const char*, bool& v) override;
  void Field(const char*, std::uint8_t& v) override;
  void Field(const char*, std::int16_t& v) override;
  void Field(const char*, std::int32_t& v) override;
  void Field(const char*, std::uint32_t& v) override;
  void Field(const char*, double& v) override;
  void Field(const char*, std::string& v) override;
  void Field(const char*, CDWordArray& v) override;
  void Field(const char*, std::vector<std::int32_t>& v) override;
  void Field(const char*, CCaptionMap& v) override;

 private:
  template <class T>
  void Scalar(T& v) {
    if (m_skip) return;
    if (m_ar.IsStoring()) m_ar << v; else m_ar >> v;
  }
  CArchiveVersion& m_ar;
  bool m_skip = false;
};

template <class T>
void WriteFields(CMarkup& xml, T& object) {
  XmlFieldWriter w(xml, &DefaultFieldTexts<T>());
  object.VisitFields(w);
}

template <class T>
void ReadFields(CMarkup& xml, T& object, int& warnings) {
  XmlFieldReader r(xml, warnings, &FieldNames<T>());
  object.VisitFields(r);
}

template <class T>
void SerializeFields(CArchiveVersion& ar, T& object) {
  ArchiveFieldVisitor v(ar);
  object.VisitFields(v);
}

// The damaged sub-object texts the XML readers of this thread met since the
// last clear, as "<element>.<field>" (the questionnaire reader names them).
std::vector<std::string>& DamagedTexts();

}  // namespace nuv::detail
