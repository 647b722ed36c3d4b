/*
 * Converts between lists of name and value pairs and "name=value;" text, and moves typed fields in
 * and out of those pairs. Writing passes the fields through TextFieldWriter, and MakePropertyText
 * then joins the pairs. Reading runs ParsePropertyText, CheckTextFormat on the first pair,
 * TextFieldReader for the fields and FinishTextRead last, once the fields have marked the pairs
 * they took. The reader stores its first error and goes on, so the outcome is known only after
 * FinishTextRead.
 */
#include "nuvcmn/TextForm.h"

#include <charconv>
#include <limits>

#include "nuvcmn/PropertyList.h"
#include "nuvcmn/StaticTools.h"

namespace nuv::detail {

// Collects the key up to an unescaped "=", then the value up to an unescaped ";". The text
// "a\=b=1;c=2" gives "a=b" with "1" and "c" with "2"; the last pair needs no ";". On failure `out`
// keeps the pairs completed before the error.
bool ParsePropertyText(std::string_view text, TextPairs& out, std::string& error) {
  out.clear();
  std::string key, value;
  bool sawEq = false;
  bool any = false;
  auto flush = [&]() -> bool {
    // Nothing since the last ";" is no error, so ";;" adds no pair.
    if (!any) return true;
    if (!sawEq) {
      error = "property \"" + key + "\" has no \"=\"";
      return false;
    }
    if (key.empty()) {
      error = "a property has no name";
      return false;
    }
    out.emplace_back(std::move(key), std::move(value));
    key.clear();
    value.clear();
    sawEq = any = false;
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    std::string& cur = sawEq ? value : key;
    if (c == '\\') {
      if (i + 1 == text.size()) {
        error = "the text ends inside an escape";
        return false;
      }
      char n = text[++i];
      // Only n and r have a special meaning after a backslash; any other character stands for
      // itself, as in "\;".
      cur += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
      any = true;
    } else if (c == '=') {
      if (sawEq) {
        error = "property \"" + key + "\" has a second \"=\"";
        return false;
      }
      sawEq = any = true;
    } else if (c == ';') {
      if (!flush()) return false;
    } else {
      cur += c;
      any = true;
    }
  }
  return flush();
}

std::string MakePropertyText(const TextPairs& pairs) {
  // The same text as a CPropertyList of the pairs: every caller's keys are
  // distinct (field names, map keys), so they go in as they come.
  std::string out;
  std::size_t size = 0;
  for (const auto& [k, v] : pairs) size += k.size() + v.size() + 2;
  out.reserve(size + size / 16);
  for (const auto& [key, value] : pairs) {
    CPropertyList::AppendEscaped(out, key);
    out += '=';
    CPropertyList::AppendEscaped(out, value);
    out += ';';
  }
  return out;
}

namespace {

template <class A>
std::string Join(const A& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  return out;
}

// Takes an optional minus and digits that fill all of `s`, so "", "+5" and "5x" fail. The value is
// read as long long and then held to the range of T: "300" fails for std::uint8_t, "-1" for an
// unsigned T. `out` changes only on success.
template <class T>
bool ParseWhole(std::string_view s, T& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  long long v = 0;
  auto r = std::from_chars(b, e, v);
  if (b == e || r.ec != std::errc() || r.ptr != e) return false;
  if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
      v > static_cast<long long>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(v);
  return true;
}

// Empty text is the empty list, as Join writes it. Otherwise every piece must be a number, so
// "1,,2" and "1," fail, and `out` then holds the numbers before the bad piece.
template <class A>
bool ParseWholeList(std::string_view s, A& out) {
  out.clear();
  if (s.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = s.find(',', start);
    typename A::value_type v{};
    if (!ParseWhole(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), v))
      return false;
    out.push_back(v);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

void TextFieldWriter::Field(const char* n, bool& v) { pairs.emplace_back(n, v ? "1" : "0"); }
void TextFieldWriter::Field(const char* n, std::uint8_t& v) { pairs.emplace_back(n, std::to_string(v)); }
void TextFieldWriter::Field(const char* n, std::int16_t& v) { pairs.emplace_back(n, std::to_string(v)); }
void TextFieldWriter::Field(const char* n, std::int32_t& v) { pairs.emplace_back(n, std::to_string(v)); }
void TextFieldWriter::Field(const char* n, std::uint32_t& v) { pairs.emplace_back(n, std::to_string(v)); }
void TextFieldWriter::Field(const char* n, double& v) { pairs.emplace_back(n, CStaticTools::ToString(v, true)); }
void TextFieldWriter::Field(const char* n, std::string& v) { pairs.emplace_back(n, v); }
void TextFieldWriter::Field(const char* n, CDWordArray& v) { pairs.emplace_back(n, Join(v)); }
void TextFieldWriter::Field(const char* n, std::vector<std::int32_t>& v) { pairs.emplace_back(n, Join(v)); }
// The captions become a property text of their own, held as a single value. It is escaped once
// more when the outer pairs are written, and reading takes one ParsePropertyText call per level.
void TextFieldWriter::Field(const char* n, CCaptionMap& v) {
  TextPairs inner;
  for (const auto& [lang, text] : v) inner.emplace_back(std::to_string(lang), text);
  pairs.emplace_back(n, MakePropertyText(inner));
}

const std::string* TextFieldReader::Find(const char* name) {
  // Texts list the fields in visiting order: look after the last one first.
  std::size_t n = m_pairs.size();
  // Wraps round from m_next, which may equal n after the last pair; the remainder then brings it
  // back to 0. With no pairs the loop never runs.
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = (m_next + k) % n;
    if (m_pairs[i].first == name) {
      // The first of that name wins, as a full scan would find it.
      if (i >= m_next)
        for (std::size_t j = 0; j < m_next; ++j)
          if (m_pairs[j].first == name) i = j, j = m_next;
      // A second pair of the same name stays unmarked, and FinishTextRead then reports it as
      // unknown.
      used[i] = true;
      m_next = i + 1;
      return &m_pairs[i].second;
    }
  }
  return nullptr;
}

// An absent field leaves `v` as it was, so the caller's value serves as the default.
template <class T>
void TextFieldReader::Whole(const char* n, T& v) {
  const std::string* t = Find(n);
  if (t && !ParseWhole(*t, v) && error.empty()) error = std::string(n) + "=\"" + *t + "\" is not a whole number";
}

void TextFieldReader::Field(const char* n, bool& v) {
  const std::string* t = Find(n);
  if (!t) return;
  if (*t == "1") v = true;
  else if (*t == "0") v = false;
  else if (error.empty()) error = std::string(n) + "=\"" + *t + "\" is not 0 or 1";
}
void TextFieldReader::Field(const char* n, std::uint8_t& v) { Whole(n, v); }
void TextFieldReader::Field(const char* n, std::int16_t& v) { Whole(n, v); }
void TextFieldReader::Field(const char* n, std::int32_t& v) { Whole(n, v); }
void TextFieldReader::Field(const char* n, std::uint32_t& v) { Whole(n, v); }
void TextFieldReader::Field(const char* n, double& v) {
  const std::string* t = Find(n);
  if (t && !CStaticTools::EstDouble(*t, v, true) && error.empty())
    error = std::string(n) + "=\"" + *t + "\" is not a number";
}
void TextFieldReader::Field(const char* n, std::string& v) {
  if (const std::string* t = Find(n)) v = *t;
}
void TextFieldReader::Field(const char* n, CDWordArray& v) {
  const std::string* t = Find(n);
  if (t && !ParseWholeList(*t, v) && error.empty()) error = std::string(n) + "=\"" + *t + "\" is not a list of numbers";
}
void TextFieldReader::Field(const char* n, std::vector<std::int32_t>& v) {
  const std::string* t = Find(n);
  if (t && !ParseWholeList(*t, v) && error.empty()) error = std::string(n) + "=\"" + *t + "\" is not a list of numbers";
}
void TextFieldReader::Field(const char* n, CCaptionMap& v) {
  const std::string* t = Find(n);
  if (!t) return;
  TextPairs inner;
  std::string e;
  v.clear();
  bool ok = ParsePropertyText(*t, inner, e);
  // Runs even after a parse error, so the captions that could be read are kept. A language given
  // twice keeps its last text.
  for (const auto& [k, text] : inner) {
    std::uint32_t lang = 0;
    if (!ParseWhole(k, lang)) ok = false;
    else v[lang] = text;
  }
  if (!ok && error.empty()) error = std::string(n) + " is not a list of captions";
}

// The format must be the first pair and lie from 1 to `format`: with `format` 3, Format=3 passes
// and Format=4 is refused.
bool CheckTextFormat(const TextPairs& pairs, int format, const char* what, std::string& error) {
  long f = 0;
  if (pairs.empty() || pairs[0].first != "Format" || !CStaticTools::EstLong(pairs[0].second, f) || f < 1) {
    error = std::string(what) + ": the text does not start with Format=<number>";
    return false;
  }
  if (f > format) {
    error = std::string(what) + ": format " + std::to_string(f) + " is newer than this program reads (" +
            std::to_string(format) + ")";
    return false;
  }
  return true;
}

// `pairs` must be the list the reader worked on, since `used` is matched by index. Pair 0 is
// checked too, so Format must be marked as used by then.
bool FinishTextRead(const TextFieldReader& r, const TextPairs& pairs, const char* what, std::string& error) {
  if (!r.error.empty()) {
    error = std::string(what) + ": " + r.error;
    return false;
  }
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (!r.used[i]) {
      error = std::string(what) + ": unknown property \"" + pairs[i].first + "\"";
      return false;
    }
  return true;
}

}  // namespace nuv::detail
