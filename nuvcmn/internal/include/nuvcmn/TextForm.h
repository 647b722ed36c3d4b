// Internal: the text forms of the settings objects (generation settings, web
// options, response-block definitions). A text form is a CPropertyList text
// whose first property is `Format=<n>`, then one property per visited field.
// Readers accept older formats (missing keys keep their defaults) and reject
// a newer format, an unknown key or an unreadable value with a clear error.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "nuvcmn/FieldVisitor.h"

namespace nuv::detail {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// Strict split of a property-list text; false with `error` on a malformed text.
bool ParsePropertyText(std::string_view text, TextPairs& out, std::string& error);
// The property-list text of the pairs (CPropertyList's escaping); the keys are distinct.
std::string MakePropertyText(const TextPairs& pairs);

// Collects the fields as texts.
class TextFieldWriter : public CFieldVisitor {
 public:
  TextPairs pairs;
  void Field(const char* n, bool& v) override;
  void Field(const char* n, std::uint8_t& v) override;
  void Field(const char* n, std::int16_t& v) override;
  void Field(const char* n, std::int32_t& v) override;
  void Field(const char* n, std::uint32_t& v) override;
  void Field(const char* n, double& v) override;
  void Field(const char* n, std::string& v) override;
  void Field(const char* n, CDWordArray& v) override;
  void Field(const char* n, std::vector<std::int32_t>& v) override;
  void Field(const char* n, CCaptionMap& v) override;
};

// Reads the fields from parsed pairs; counts every key it used and notes the
// first unreadable value.
class TextFieldReader : public CFieldVisitor {
 public:
  explicit TextFieldReader(const TextPairs& pairs) : m_pairs(pairs) {}
  void Field(const char* n, bool& v) override;
  void Field(const char* n, std::uint8_t& v) override;
  void Field(const char* n, std::int16_t& v) override;
  void Field(const char* n, std::int32_t& v) override;
  void Field(const char* n, std::uint32_t& v) override;
  void Field(const char* n, double& v) override;
  void Field(const char* n, std::string& v) override;
  void Field(const char* n, CDWordArray& v) override;
  void Field(const char* n, std::vector<std::int32_t>& v) override;
  void Field(const char* n, CCaptionMap& v) override;

  std::vector<bool> used;  // per pair
  std::string error;       // the first unreadable value

 private:
  const std::string* Find(const char* name);
  template <class T>
  void Whole(const char* n, T& v);
  const TextPairs& m_pairs;
  std::size_t m_next = 0;  // where the next field is likely to be
};

// The text form of `object` (its VisitFields) with format number `format`.
template <class T>
std::string FieldsToText(T& object, int format) {
  TextFieldWriter w;
  w.pairs.emplace_back("Format", std::to_string(format));
  object.VisitFields(w);
  return MakePropertyText(w.pairs);
}

// Checks the format key (1..`format`) and the rest; the object is changed
// only on success.
bool CheckTextFormat(const TextPairs& pairs, int format, const char* what, std::string& error);
bool FinishTextRead(const TextFieldReader& r, const TextPairs& pairs, const char* what, std::string& error);

template <class T>
bool FieldsFromText(std::string_view text, T& object, int format, const char* what, std::string& error) {
  TextPairs pairs;
  if (!ParsePropertyText(text, pairs, error)) {
    error = std::string(what) + ": " + error;
    return false;
  }
  if (!CheckTextFormat(pairs, format, what, error)) return false;
  T copy;
  TextFieldReader r(pairs);
  r.used.assign(pairs.size(), false);
  r.used[0] = true;
  copy.VisitFields(r);
  if (!FinishTextRead(r, pairs, what, error)) return false;
  object = std::move(copy);
  return true;
}

// A field of `v` kept as the text form of a sub-object: `get` gives the
// text, `set` takes a changed text back (a reader visited it) and, when it
// returns bool, false tells the visitor the text was damaged.
template <class Get, class Set>
void TextField(CFieldVisitor& v, const char* name, Get get, Set set) {
  if (!v.Has(name)) return;
  std::string text = get();
  std::string before = text;
  v.Field(name, text);
  if (text == before) return;
  if constexpr (std::is_same_v<decltype(set(text)), bool>) {
    if (!set(text)) v.Damaged(name);
  } else {
    set(text);
  }
}

// What a damaged text form still gives: the properties before the damage,
// each readable value; the other fields keep their current values.
template <class T>
void FieldsFromDamagedText(std::string_view text, T& object) {
  TextPairs pairs;
  std::string e;
  ParsePropertyText(text, pairs, e);
  TextFieldReader r(pairs);
  r.used.assign(pairs.size(), false);
  object.VisitFields(r);
}

}  // namespace nuv::detail
