#include "tools/interchange/XlsxSheet.h"

#include <filesystem>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>

#include "nuvcmn/Zip.h"
#include "platform/ui/FileCases.h"

namespace nuvratools {

using platform::jet::Value;

namespace {

// The reader's texts, in the program's language.
std::string Said(unsigned id, std::initializer_list<std::string_view> args = {}) {
  return platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), id, args);
}

}  // namespace

namespace {

// The sheet limits of the format: beyond them a file lies.
constexpr long kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// The small parts (workbook, relations, styles) are unpacked whole, at most this large.
constexpr std::size_t kMaxPart = 64u << 20;
// Bounds of one tag: its name and attributes, their count, the nesting.
constexpr std::size_t kMaxTag = 1u << 16;
constexpr std::size_t kMaxAttributes = 256;
constexpr std::size_t kMaxDepth = 256;

struct ZipCloser {
  HZIP zip = nullptr;
  ~ZipCloser() { if (zip) CloseZipU(zip); }
};

bool Part(HZIP zip, const std::string& name, std::string& out, bool required, std::string& error) {
  ZIPENTRY entry;
  if (FindZipItemW(zip, name, entry) != ZR_OK) {
    if (required) error = Said(66803, {name});
    return !required;
  }
  ZRESULT r = UnzipItem(zip, entry.index, out, kMaxPart);
  if (r == ZR_MORE) {
    error = Said(66804, {name});
    return false;
  }
  if (r != ZR_OK) {
    error = Said(66805, {name, "« " + FormatZipMessage(r) + " »"});
    return false;
  }
  return true;
}

bool Xml(pugi::xml_document& doc, const std::string& text, const std::string& name, std::string& error) {
  if (!doc.load_buffer(text.data(), text.size())) {
    error = Said(66806, {name});
    return false;
  }
  return true;
}

// "AB12" -> column 27 (0-based), row 11; false when it is not a reference.
bool CellReference(const char* ref, int& column, long& row) {
  column = 0;
  int letters = 0;
  const char* p = ref;
  for (; *p >= 'A' && *p <= 'Z'; ++p) {
    if (++letters > 3) return false;
    column = column * 26 + (*p - 'A' + 1);
  }
  if (letters == 0) return false;
  --column;
  const char* end = p + std::strlen(p);
  auto [at, ec] = std::from_chars(p, end, row);
  if (ec != std::errc() || at != end || row < 1 || row > kMaxRows || column >= kMaxColumns) return false;
  --row;
  return true;
}

// Whether a number format shows a date: the built-in date formats, or a
// format code with day, month, year or hour letters outside quotes,
// brackets and escapes.
bool IsDateFormat(int id, const std::string& code) {
  if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
  bool quoted = false, bracket = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '\\') { ++i; continue; }
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '[') bracket = true;
    else if (!quoted && c == ']') bracket = false;
    else if (!quoted && !bracket && std::strchr("dDmMyYhH", c)) return true;
  }
  return false;
}

// For each cell style (index of cellXfs) whether it shows a date.
std::vector<bool> DateStyles(const std::string& styles) {
  std::vector<bool> out;
  pugi::xml_document doc;
  if (styles.empty() || !doc.load_buffer(styles.data(), styles.size())) return out;
  std::map<int, std::string> codes;
  for (pugi::xml_node f : doc.child("styleSheet").child("numFmts").children("numFmt"))
    codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
  for (pugi::xml_node xf : doc.child("styleSheet").child("cellXfs").children("xf")) {
    int id = xf.attribute("numFmtId").as_int();
    auto it = codes.find(id);
    out.push_back(IsDateFormat(id, it == codes.end() ? std::string() : it->second));
  }
  return out;
}

void AppendUtf8(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A pull reader of one XML part unpacked piece by piece: start and end tags
// with their attributes; character data goes to the sink the caller sets.
// Well-formedness is checked as far as a sheet needs: tags nest and close,
// one root; a document type is refused (no entities of its own).
class CXmlPull {
 public:
  enum class Event { start, end, done, error };

  CXmlPull(HZIPITEM item, std::string part) : m_item(item), m_part(std::move(part)), m_buffer(1 << 16) {}
  ~CXmlPull() { CloseZipItem(m_item); }
  CXmlPull(const CXmlPull&) = delete;
  CXmlPull& operator=(const CXmlPull&) = delete;

  // Character data goes to `sink` (none: skipped), at most `cap` bytes.
  void SetSink(std::string* sink, std::size_t cap) {
    m_sink = sink;
    m_sinkCap = cap;
  }

  Event Next() {
    if (m_closing) {
      m_closing = false;
      m_name = Local(m_stack.back());
      m_stack.pop_back();
      return Event::end;
    }
    for (;;) {
      int c = Get();
      if (c < 0) {
        if (c == kFault) return Fail(66807);
        if (!m_stack.empty() || !m_rooted) return Fail(66806);
        return Event::done;
      }
      if (c != '<') {
        if (c == '&') {
          if (!Entity(m_sink)) return Event::error;
        } else if (!Keep(static_cast<char>(c))) {
          return Event::error;
        }
        continue;
      }
      c = Get();
      if (c == '?') {
        if (!SkipPast("?>")) return Fail(66806);
        continue;
      }
      if (c == '!') {
        if (Get() == '-' && Get() == '-') {
          if (!SkipPast("-->")) return Fail(66806);
          continue;
        }
        if (!Expect("CDATA[")) return Fail(66808);
        if (!CData()) return Event::error;
        continue;
      }
      if (c == '/') {
        std::string name;
        if (!ReadName(Get(), name)) return Fail(66806);
        c = SkipSpace(m_lookahead);
        if (c != '>' || m_stack.empty() || m_stack.back() != name) return Fail(66806);
        m_stack.pop_back();
        m_name = Local(name);
        return Event::end;
      }
      return StartTag(c);
    }
  }

  // The local name (without a prefix) of the last tag.
  std::string LocalName() const { return m_name; }
  // An attribute of the last start tag by its qualified name ("" when absent).
  const std::string& Attribute(const char* name) const {
    for (const auto& [n, v] : m_attributes)
      if (n == name) return v;
    static const std::string none;
    return none;
  }
  // The local name of the element `up` levels above the current one (0: the
  // element just started).
  std::string Enclosing(std::size_t up) const {
    return up < m_stack.size() ? Local(m_stack[m_stack.size() - 1 - up]) : std::string();
  }
  const std::string& Error() const { return m_error; }

 private:
  static constexpr int kEnd = -1, kFault = -2;

  static std::string Local(const std::string& name) {
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
  }

  Event Fail(unsigned id, const std::string& detail = {}) {
    if (m_error.empty()) m_error = Said(id, {m_part, detail});
    return Event::error;
  }

  int Get() {
    if (m_at == m_length) {
      if (m_ended) return m_faulty ? kFault : kEnd;
      const long long k = ReadZipItem(m_item, m_buffer.data(), m_buffer.size());
      if (k <= 0) {
        m_ended = true;
        m_faulty = k < 0;
        return m_faulty ? kFault : kEnd;
      }
      m_length = static_cast<std::size_t>(k);
      m_at = 0;
    }
    return static_cast<unsigned char>(m_buffer[m_at++]);
  }

  bool Keep(char c) {
    if (!m_sink) return true;
    if (m_sink->size() >= m_sinkCap) {
      Fail(66809, std::to_string(m_sinkCap >> 20));
      return false;
    }
    *m_sink += c;
    return true;
  }

  static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  int SkipSpace(int c) {
    while (IsSpace(c)) c = Get();
    return c;
  }

  bool Expect(const char* text) {
    for (; *text; ++text)
      if (Get() != static_cast<unsigned char>(*text)) return false;
    return true;
  }

  bool SkipPast(const char* end) {
    const std::size_t n = std::strlen(end);
    std::size_t matched = 0;
    for (;;) {
      const int c = Get();
      if (c < 0) return false;
      if (c == static_cast<unsigned char>(end[matched])) {
        if (++matched == n) return true;
      } else {
        matched = c == static_cast<unsigned char>(end[0]) ? 1 : 0;
      }
    }
  }

  bool CData() {
    // Up to "]]>": its bytes as they stand.
    std::string held;
    for (;;) {
      const int c = Get();
      if (c < 0) {
        Fail(66806);
        return false;
      }
      held += static_cast<char>(c);
      if (held.size() >= 3 && held.compare(held.size() - 3, 3, "]]>") == 0) {
        held.resize(held.size() - 3);
        for (char k : held)
          if (!Keep(k)) return false;
        return true;
      }
      if (held.size() > 3) {
        if (!Keep(held[0])) return false;
        held.erase(0, 1);
      }
    }
  }

  // After '&': the character it stands for, into `out` (none: dropped).
  bool Entity(std::string* out) {
    std::string name;
    for (int c = Get(); c != ';'; c = Get()) {
      if (c < 0 || name.size() > 12) {
        Fail(66806);
        return false;
      }
      name += static_cast<char>(c);
    }
    std::string text;
    if (name == "lt") text = "<";
    else if (name == "gt") text = ">";
    else if (name == "amp") text = "&";
    else if (name == "quot") text = "\"";
    else if (name == "apos") text = "'";
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const char* b = name.data() + (hex ? 2 : 1);
      const char* e = name.data() + name.size();
      unsigned long code = 0;
      auto [at, ec] = std::from_chars(b, e, code, hex ? 16 : 10);
      if (ec != std::errc() || at != e || b == e || code == 0 || code > 0x10FFFF) {
        Fail(66810);
        return false;
      }
      AppendUtf8(text, code);
    } else {
      Fail(66811, name);
      return false;
    }
    if (out == m_sink) {
      for (char k : text)
        if (!Keep(k)) return false;
    } else if (out) {
      *out += text;
    }
    return true;
  }

  bool ReadName(int c, std::string& name) {
    name.clear();
    while (c >= 0 && !IsSpace(c) && c != '>' && c != '/' && c != '=' && c != '<') {
      if (name.size() >= kMaxTag) return false;
      name += static_cast<char>(c);
      c = Get();
    }
    m_lookahead = c;
    return !name.empty();
  }

  Event StartTag(int c) {
    std::string name;
    if (!ReadName(c, name)) return Fail(66806);
    if (m_stack.empty() && m_rooted) return Fail(66812);
    m_attributes.clear();
    c = m_lookahead;
    for (;;) {
      c = SkipSpace(c);
      if (c == '>' || c == '/') break;
      std::string attribute, value;
      if (!ReadName(c, attribute)) return Fail(66806);
      c = SkipSpace(m_lookahead);
      if (c != '=') return Fail(66806);
      const int quote = SkipSpace(Get());
      if (quote != '"' && quote != '\'') return Fail(66806);
      for (c = Get(); c != quote; c = Get()) {
        if (c < 0 || c == '<' || value.size() >= kMaxTag) return Fail(66806);
        if (c == '&') {
          if (!Entity(&value)) return Event::error;
        } else {
          value += static_cast<char>(c);
        }
      }
      if (m_attributes.size() >= kMaxAttributes) return Fail(66813);
      m_attributes.emplace_back(std::move(attribute), std::move(value));
      c = Get();
      if (!IsSpace(c) && c != '>' && c != '/') return Fail(66806);
    }
    if (c == '/' && Get() != '>') return Fail(66806);
    if (m_stack.size() >= kMaxDepth) return Fail(66814);
    m_rooted = true;
    m_stack.push_back(name);
    m_closing = c == '/';
    m_name = Local(name);
    return Event::start;
  }

  HZIPITEM m_item;
  std::string m_part;
  std::vector<char> m_buffer;
  std::size_t m_at = 0, m_length = 0;
  bool m_ended = false, m_faulty = false;
  int m_lookahead = 0;
  std::vector<std::string> m_stack;
  std::vector<std::pair<std::string, std::string>> m_attributes;
  std::string m_name, m_error;
  std::string* m_sink = nullptr;
  std::size_t m_sinkCap = 0;
  bool m_closing = false, m_rooted = false;
};

}  // namespace

struct CXlsxSheetStream::SImpl {
  ZipCloser zip;
  std::string bytes;  // OpenBytes: the workbook
  std::string target; // the sheet's part
  int sheetIndex = -1;
  std::vector<bool> dateStyles;
  std::vector<std::string> strings;
  std::unique_ptr<CXmlPull> xml;
  long nextRow = 0;       // the index the next row returned has
  long pendingIndex = -1; // a row read ahead of the empty rows before it
  std::vector<Value> pending;
  bool ended = false;

  bool SharedStrings(std::string& error) {
    strings.clear();
    ZIPENTRY entry;
    if (FindZipItemW(zip.zip, "xl/sharedStrings.xml", entry) != ZR_OK) return true;
    HZIPITEM item = OpenZipItem(zip.zip, entry.index);
    if (!item) {
      error = Said(66807, {"xl/sharedStrings.xml"});
      return false;
    }
    CXmlPull x(item, "xl/sharedStrings.xml");
    std::size_t total = 0;
    std::string text;
    bool inString = false;
    for (;;) {
      CXmlPull::Event e = x.Next();
      if (e == CXmlPull::Event::error) {
        error = x.Error();
        return false;
      }
      if (e == CXmlPull::Event::done) break;
      const std::string name = x.LocalName();
      if (e == CXmlPull::Event::start) {
        if (name == "si" && x.Enclosing(1) == "sst") {
          inString = true;
          text.clear();
        } else if (inString && name == "t" &&
                   (x.Enclosing(1) == "si" || (x.Enclosing(1) == "r" && x.Enclosing(2) == "si"))) {
          x.SetSink(&text, kMaxCellText);
        }
      } else {
        if (name == "t") x.SetSink(nullptr, 0);
        if (name == "si" && inString) {
          inString = false;
          total += text.size() + sizeof(std::string);
          if (total > kMaxSharedStrings) {
            error = Said(66815, {std::to_string(kMaxSharedStrings >> 20)});
            return false;
          }
          strings.push_back(std::move(text));
          text.clear();
        }
      }
    }
    return true;
  }

  bool Start(std::string& error) {
    HZIPITEM item = OpenZipItem(zip.zip, sheetIndex);
    if (!item) {
      error = Said(66807, {target});
      return false;
    }
    xml = std::make_unique<CXmlPull>(item, target);
    nextRow = 0;
    pendingIndex = -1;
    pending.clear();
    ended = false;
    return true;
  }

  // The next row as the sheet holds it, with its index.
  bool ReadRow(std::vector<Value>& cells, long& rowIndex, std::string& error) {
    cells.clear();
    bool inRow = false, inCell = false;
    int nextColumn = 0, column = 0;
    std::string type, style, value, inlineText;
    for (;;) {
      CXmlPull::Event e = xml->Next();
      if (e == CXmlPull::Event::error) {
        error = xml->Error();
        return false;
      }
      if (e == CXmlPull::Event::done) {
        ended = true;
        return false;
      }
      const std::string name = xml->LocalName();
      if (e == CXmlPull::Event::start) {
        if (!inRow && name == "row" && xml->Enclosing(1) == "sheetData" && xml->Enclosing(2) == "worksheet") {
          inRow = true;
          rowIndex = nextRow;
          if (const std::string& r = xml->Attribute("r"); !r.empty()) {
            long n = std::strtol(r.c_str(), nullptr, 10);
            if (n < 1 || n > kMaxRows) {
              error = Said(66816, {r, target});
              return false;
            }
            rowIndex = n - 1;
          }
          if (rowIndex < nextRow) {
            error = Said(66817, {target});
            return false;
          }
        } else if (inRow && !inCell && name == "c" && xml->Enclosing(1) == "row") {
          inCell = true;
          column = nextColumn;
          long cellRow = rowIndex;
          if (const std::string& ref = xml->Attribute("r");
              !ref.empty() && (!CellReference(ref.c_str(), column, cellRow) || cellRow != rowIndex)) {
            error = Said(66818, {ref, target});
            return false;
          }
          if (column < nextColumn) {
            error = Said(66819, {target});
            return false;
          }
          type = xml->Attribute("t");
          style = xml->Attribute("s");
          value.clear();
          inlineText.clear();
        } else if (inCell && name == "v" && xml->Enclosing(1) == "c") {
          xml->SetSink(&value, kMaxCellText);
        } else if (inCell && name == "t" &&
                   (xml->Enclosing(1) == "is" || (xml->Enclosing(1) == "r" && xml->Enclosing(2) == "is"))) {
          xml->SetSink(&inlineText, kMaxCellText);
        }
        continue;
      }
      // An end tag.
      if (name == "v" || name == "t") {
        xml->SetSink(nullptr, 0);
      } else if (inCell && name == "c") {
        inCell = false;
        nextColumn = column + 1;
        cells.resize(static_cast<std::size_t>(column) + 1);
        cells[static_cast<std::size_t>(column)] = CellValue(type, style, value, inlineText);
      } else if (inRow && name == "row") {
        nextRow = rowIndex + 1;
        return true;
      }
    }
  }

  Value CellValue(const std::string& type, const std::string& style, const std::string& v,
                  const std::string& inlineText) const {
    if (type == "s") {
      long k = std::strtol(v.c_str(), nullptr, 10);
      if (!v.empty() && k >= 0 && static_cast<std::size_t>(k) < strings.size())
        return Value::Text(strings[static_cast<std::size_t>(k)]);
      return Value();
    }
    if (type == "str") return Value::Text(v);
    if (type == "inlineStr") return Value::Text(inlineText);
    if (type == "b") return Value::Bool(v == "1");
    if ((type.empty() || type == "n") && !v.empty()) {
      double d = 0;
      const char* end = v.data() + v.size();
      auto [at, ec] = std::from_chars(v.data(), end, d);
      if (ec == std::errc() && at == end) {
        long s = std::strtol(style.c_str(), nullptr, 10);
        // A number shown as a date is a date (the serial is the OLE day number).
        bool date = s >= 0 && static_cast<std::size_t>(s) < dateStyles.size() && dateStyles[static_cast<std::size_t>(s)];
        return date ? Value::Date(platform::jet::OleDate{d}) : Value::Double(d);
      }
    }
    return Value();
  }
};

CXlsxSheetStream::CXlsxSheetStream() : m(std::make_unique<SImpl>()) {}
CXlsxSheetStream::~CXlsxSheetStream() = default;

bool CXlsxSheetStream::OpenFile(const std::string& path, const std::string& sheet,
                                std::vector<std::string>* sheetNames, std::string& error) {
  m = std::make_unique<SImpl>();
  m->zip.zip = OpenZipU(path);
  if (!m->zip.zip) {
    std::error_code ec;
    // A name that leads nowhere is told apart from a file that is no workbook.
    error = std::filesystem::exists(path, ec) ? Said(66801, {path}) : Said(66800, {path});
    return false;
  }
  return Open(sheet, sheetNames, error);
}

bool CXlsxSheetStream::OpenBytes(const std::string& bytes, const std::string& sheet,
                                 std::vector<std::string>* sheetNames, std::string& error) {
  m = std::make_unique<SImpl>();
  m->zip.zip = OpenZipU(std::string_view(bytes), true);
  if (!m->zip.zip) {
    error = Said(66802);
    return false;
  }
  return Open(sheet, sheetNames, error);
}

bool CXlsxSheetStream::Open(const std::string& sheet, std::vector<std::string>* sheetNames, std::string& error) {
  std::string workbook, relations, styles;
  if (!Part(m->zip.zip, "xl/workbook.xml", workbook, true, error) ||
      !Part(m->zip.zip, "xl/_rels/workbook.xml.rels", relations, true, error) ||
      !Part(m->zip.zip, "xl/styles.xml", styles, false, error))
    return false;
  m->dateStyles = DateStyles(styles);
  pugi::xml_document wb, rels;
  if (!Xml(wb, workbook, "xl/workbook.xml", error) || !Xml(rels, relations, "xl/_rels/workbook.xml.rels", error))
    return false;
  std::string relation;
  for (pugi::xml_node s : wb.child("workbook").child("sheets").children("sheet")) {
    std::string name = s.attribute("name").value();
    if (sheetNames) sheetNames->push_back(name);
    if (relation.empty() && (sheet.empty() || name == sheet)) relation = s.attribute("r:id").value();
  }
  if (relation.empty()) {
    error = sheet.empty() ? Said(66820) : Said(66821, {sheet});
    return false;
  }
  std::string target;
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
    if (relation == r.attribute("Id").value()) target = r.attribute("Target").value();
  if (target.empty() || target.find("..") != std::string::npos) {
    error = Said(66822, {relation});
    return false;
  }
  m->target = target[0] == '/' ? target.substr(1) : "xl/" + target;
  ZIPENTRY entry;
  if (FindZipItemW(m->zip.zip, m->target, entry) != ZR_OK) {
    error = Said(66803, {m->target});
    return false;
  }
  m->sheetIndex = entry.index;
  if (!m->SharedStrings(error)) return false;
  return m->Start(error);
}

bool CXlsxSheetStream::Rewind(std::string& error) {
  if (m->sheetIndex < 0) {
    error = Said(66823);
    return false;
  }
  return m->Start(error);
}

bool CXlsxSheetStream::NextRow(std::vector<Value>& cells, std::string& error) {
  error.clear();
  if (!m->xml) return false;
  if (m->pendingIndex >= 0) {
    // The empty rows the sheet left out before the one read ahead.
    if (m->nextRow < m->pendingIndex) {
      cells.clear();
      ++m->nextRow;
      return true;
    }
    cells = std::move(m->pending);
    m->pending.clear();
    m->nextRow = m->pendingIndex + 1;
    m->pendingIndex = -1;
    return true;
  }
  if (m->ended) return false;
  long index = 0;
  const long expected = m->nextRow;
  if (!m->ReadRow(cells, index, error)) {
    cells.clear();
    return false;
  }
  if (index > expected) {
    m->pending = std::move(cells);
    m->pendingIndex = index;
    m->nextRow = expected + 1;
    cells.clear();
  }
  return true;
}

bool ReadXlsxSheet(const std::string& bytes, const std::string& sheet, std::vector<std::vector<Value>>& rows,
                   std::vector<std::string>* sheetNames, std::string& error) {
  rows.clear();
  CXlsxSheetStream stream;
  if (!stream.OpenBytes(bytes, sheet, sheetNames, error)) return false;
  std::size_t width = 0;
  std::vector<Value> cells;
  while (stream.NextRow(cells, error)) {
    width = std::max(width, cells.size());
    rows.push_back(std::move(cells));
  }
  if (!error.empty()) {
    rows.clear();
    return false;
  }
  for (auto& r : rows) r.resize(width);
  return true;
}

}  // namespace nuvratools
