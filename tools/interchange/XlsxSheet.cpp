#include "tools/interchange/XlsxSheet.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>

#include "nuvcmn/Zip.h"

namespace nuvratools {

using platform::jet::Value;

namespace {

// The sheet limits of the format: beyond them a file lies.
constexpr long kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Parts are unpacked at most this large.
constexpr std::size_t kMaxPart = 256u << 20;

struct ZipCloser {
  HZIP zip;
  ~ZipCloser() { if (zip) CloseZipU(zip); }
};

bool Part(HZIP zip, const std::string& name, std::string& out, bool required, std::string& error) {
  ZIPENTRY entry;
  if (FindZipItemW(zip, name, entry) != ZR_OK) {
    if (required) error = "workbook without " + name;
    return !required;
  }
  ZRESULT r = UnzipItem(zip, entry.index, out, kMaxPart);
  if (r == ZR_MORE) {
    error = name + " is too large";
    return false;
  }
  if (r != ZR_OK) {
    error = name + ": " + FormatZipMessage(r);
    return false;
  }
  return true;
}

bool Xml(pugi::xml_document& doc, const std::string& text, const std::string& name, std::string& error) {
  if (!doc.load_buffer(text.data(), text.size())) {
    error = name + " is not well-formed XML";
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

}  // namespace

bool ReadXlsxSheet(const std::string& bytes, const std::string& sheet, std::vector<std::vector<Value>>& rows,
                   std::vector<std::string>* sheetNames, std::string& error) {
  rows.clear();
  ZipCloser z{OpenZipU(std::string_view(bytes), true)};
  if (!z.zip) {
    error = "not an .xlsx workbook (no zip)";
    return false;
  }
  std::string workbook, relations, shared, sheetXml, styles;
  if (!Part(z.zip, "xl/workbook.xml", workbook, true, error) ||
      !Part(z.zip, "xl/_rels/workbook.xml.rels", relations, true, error) ||
      !Part(z.zip, "xl/sharedStrings.xml", shared, false, error) || !Part(z.zip, "xl/styles.xml", styles, false, error))
    return false;
  const std::vector<bool> dateStyles = DateStyles(styles);
  pugi::xml_document wb, rels, ss, ws;
  if (!Xml(wb, workbook, "xl/workbook.xml", error) || !Xml(rels, relations, "xl/_rels/workbook.xml.rels", error))
    return false;
  std::string relation;
  for (pugi::xml_node s : wb.child("workbook").child("sheets").children("sheet")) {
    std::string name = s.attribute("name").value();
    if (sheetNames) sheetNames->push_back(name);
    if (relation.empty() && (sheet.empty() || name == sheet)) relation = s.attribute("r:id").value();
  }
  if (relation.empty()) {
    error = sheet.empty() ? "workbook without sheets" : "no sheet named " + sheet;
    return false;
  }
  std::string target;
  for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
    if (relation == r.attribute("Id").value()) target = r.attribute("Target").value();
  if (target.empty() || target.find("..") != std::string::npos) {
    error = "sheet " + relation + " has no part";
    return false;
  }
  target = target[0] == '/' ? target.substr(1) : "xl/" + target;
  if (!Part(z.zip, target, sheetXml, true, error) || !Xml(ws, sheetXml, target, error)) return false;
  std::vector<std::string> strings;
  if (!shared.empty()) {
    if (!Xml(ss, shared, "xl/sharedStrings.xml", error)) return false;
    for (pugi::xml_node si : ss.child("sst").children("si")) {
      std::string text;
      if (pugi::xml_node t = si.child("t")) text = t.text().get();
      for (pugi::xml_node r : si.children("r")) text += r.child("t").text().get();
      strings.push_back(std::move(text));
    }
  }
  std::size_t width = 0;
  long nextRow = 0;
  for (pugi::xml_node row : ws.child("worksheet").child("sheetData").children("row")) {
    std::vector<Value> cells;
    long rowIndex = nextRow;
    if (const char* r = row.attribute("r").value(); *r) {
      long n = std::strtol(r, nullptr, 10);
      if (n < 1 || n > kMaxRows) {
        error = std::string("bad row number ") + r;
        return false;
      }
      rowIndex = n - 1;
    }
    if (rowIndex < nextRow) {
      error = "rows out of order in " + target;
      return false;
    }
    // Rows the sheet leaves out are empty rows.
    while (static_cast<long>(rows.size()) < rowIndex) rows.emplace_back();
    int nextColumn = 0;
    for (pugi::xml_node c : row.children("c")) {
      int column = nextColumn;
      long cellRow = rowIndex;
      if (const char* ref = c.attribute("r").value(); *ref && (!CellReference(ref, column, cellRow) || cellRow != rowIndex)) {
        error = std::string("bad cell reference ") + ref;
        return false;
      }
      if (column < nextColumn) {
        error = "cells out of order in " + target;
        return false;
      }
      nextColumn = column + 1;
      cells.resize(static_cast<std::size_t>(column) + 1);
      std::string type = c.attribute("t").value();
      const char* v = c.child("v").text().get();
      Value value;
      if (type == "s") {
        long k = std::strtol(v, nullptr, 10);
        if (*v && k >= 0 && static_cast<std::size_t>(k) < strings.size()) value = Value::Text(strings[static_cast<std::size_t>(k)]);
      } else if (type == "str") {
        value = Value::Text(v);
      } else if (type == "inlineStr") {
        std::string text = c.child("is").child("t").text().get();
        for (pugi::xml_node r : c.child("is").children("r")) text += r.child("t").text().get();
        value = Value::Text(text);
      } else if (type == "b") {
        value = Value::Bool(std::strcmp(v, "1") == 0);
      } else if (type.empty() || type == "n") {
        if (*v) {
          double d = 0;
          const char* end = v + std::strlen(v);
          auto [at, ec] = std::from_chars(v, end, d);
          if (ec == std::errc() && at == end) {
            long style = std::strtol(c.attribute("s").value(), nullptr, 10);
            // A number shown as a date is a date (the serial is the OLE day number).
            bool date = style >= 0 && static_cast<std::size_t>(style) < dateStyles.size() && dateStyles[static_cast<std::size_t>(style)];
            value = date ? Value::Date(platform::jet::OleDate{d}) : Value::Double(d);
          }
        }
      }
      cells[static_cast<std::size_t>(column)] = std::move(value);
    }
    width = std::max(width, cells.size());
    rows.push_back(std::move(cells));
    nextRow = rowIndex + 1;
  }
  for (auto& r : rows) r.resize(width);
  return true;
}

}  // namespace nuvratools
