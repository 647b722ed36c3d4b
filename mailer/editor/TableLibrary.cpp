#include "mailer/editor/TableLibrary.h"

#include <fstream>

#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace postrel {

namespace jet = platform::jet;

namespace {
const char* const kFieldNames[] = {
    "TableName",     "WidthOfTable", "HeightOfTable",   "Cellpadding",        "Cellspacing",
    "Border",        "BgColor",      "TableProperties", "HorizontalPosition", "VerticalPosition",
    "nRows",         "nCols",        "TRProperties",    "TDProperties",       "HorizontalAlign",
    "VerticalAlign", "Details"};
constexpr bool kIsText[] = {true,  false, false, false, false, false, true,  true, false,
                            false, false, false, true,  true,  false, false, true};

std::vector<std::string> Fields(const STableSetUp& s) {
  const STableSettings& t = s.settings;
  return {s.name,
          t.widthOfTable,
          t.heightOfTable,
          t.cellpadding,
          t.cellspacing,
          t.border,
          t.bgColor,
          t.tableProperties,
          std::to_string(t.horizontalPosition),
          std::to_string(t.verticalPosition),
          t.nRows,
          t.nCols,
          t.trProperties,
          t.tdProperties,
          std::to_string(t.horizontalAlign),
          std::to_string(t.verticalAlign),
          s.details};
}

// The number at the start of a field, 0 when there is none, as the reader stores it.
long FieldNumber(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

STableSetUp FromFields(const std::vector<std::string>& f) {
  STableSetUp s;
  s.name = f[0];
  STableSettings& t = s.settings;
  auto number = [&](int i) { return std::to_string(FieldNumber(f[static_cast<size_t>(i)])); };
  t.widthOfTable = number(1);
  t.heightOfTable = number(2);
  t.cellpadding = number(3);
  t.cellspacing = number(4);
  t.border = number(5);
  t.bgColor = f[6];
  t.tableProperties = f[7];
  t.horizontalPosition = static_cast<int>(FieldNumber(f[8]));
  t.verticalPosition = static_cast<int>(FieldNumber(f[9]));
  t.nRows = number(10);
  t.nCols = number(11);
  t.trProperties = f[12];
  t.tdProperties = f[13];
  t.horizontalAlign = static_cast<int>(FieldNumber(f[14]));
  t.verticalAlign = static_cast<int>(FieldNumber(f[15]));
  s.details = f[16];
  return s;
}

std::vector<std::string> SplitAt(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The database's own words follow the table's sentence.
std::string LibraryRefusal(const std::exception& e) {
  return LoadResString(1064) + " (" + e.what() + ")";
}

STableSetUp FromRecord(const jet::Recordset& rs) {
  std::vector<std::string> f;
  for (const char* name : kFieldNames) f.push_back(rs.GetText(name));
  return FromFields(f);
}
}  // namespace

bool TableSetUpNames(std::vector<std::string>& names, std::string* error) {
  names.clear();
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    jet::Recordset rs =
        db.OpenRecordset("Select TableName from LibTable order by TableName", jet::dbOpenSnapshot);
    for (; !rs.IsEOF(); rs.MoveNext()) names.push_back(rs.GetText("TableName"));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LibraryRefusal(e);
    return false;
  }
}

bool LoadTableSetUp(const std::string& name, STableSetUp& setUp, std::string* error) {
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    jet::Recordset rs =
        db.OpenRecordset("Select * from LibTable where TableName = ?", jet::dbOpenSnapshot, {name});
    if (rs.IsEOF()) {
      if (error) *error = name;
      return false;
    }
    setUp = FromRecord(rs);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LibraryRefusal(e);
    return false;
  }
}

bool StoreTableSetUp(const STableSetUp& setUp, std::string* error) {
  if (Characters(setUp.name) > kMaxTableName) {
    if (error) *error = LoadResString(1061, {std::to_string(kMaxTableName)});
    return false;
  }
  const std::vector<std::string> f = Fields(setUp);
  std::vector<jet::Value> values;
  for (size_t i = 0; i < f.size(); ++i)
    values.push_back(kIsText[i] ? jet::Value(f[i])
                                : jet::Value(static_cast<int>(FieldNumber(f[i]))));
  std::string columns, marks;
  for (size_t i = 0; i < f.size(); ++i) {
    columns += (i ? "," : "") + std::string(kFieldNames[i]);
    marks += i ? ",?" : "?";
  }
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    db.Execute("Insert into LibTable (" + columns + ") values (" + marks + ")", jet::dbFailOnError,
               values);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LibraryRefusal(e);
    return false;
  }
}

bool SaveTableSetUp(const STableSetUp& setUp, std::string* error) {
  if (Characters(setUp.name) > kMaxTableName) {
    if (error) *error = LoadResString(1061, {std::to_string(kMaxTableName)});
    return false;
  }
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    jet::Recordset rs = db.OpenRecordset("Select TableName from LibTable where TableName = ?", jet::dbOpenSnapshot,
                                         {setUp.name});
    const bool exists = !rs.IsEOF();
    rs.Close();
    if (!exists) return StoreTableSetUp(setUp, error);
    const std::vector<std::string> f = Fields(setUp);
    std::string assignments;
    std::vector<jet::Value> values;
    for (size_t i = 1; i < f.size(); ++i) {
      assignments += (i > 1 ? "," : "") + std::string(kFieldNames[i]) + "=?";
      values.push_back(kIsText[i] ? jet::Value(f[i]) : jet::Value(static_cast<int>(FieldNumber(f[i]))));
    }
    values.push_back(setUp.name);
    db.Execute("Update LibTable set " + assignments + " where TableName = ?", jet::dbFailOnError, values);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LibraryRefusal(e);
    return false;
  }
}

bool DeleteTableSetUp(const std::string& name, std::string* error) {
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    db.Execute("Delete from LibTable where TableName = ?", jet::dbFailOnError, {name});
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LibraryRefusal(e);
    return false;
  }
}

bool WriteTableLibFile(const std::string& path, const STableSetUp& setUp, std::string* error) {
  std::vector<std::string> f = Fields(setUp);
  f[0] = Trim(f[0]);
  std::string record;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i].find_first_of("|]\r\n") != std::string::npos) {
      if (error) *error = LoadResString(1062, {kFieldNames[i]});
      return false;
    }
    std::string field = f[i];
    if (i == 6)  // the colour's apostrophes are doubled, as the file has always held them
      for (size_t at = field.find('\''); at != std::string::npos; at = field.find('\'', at + 2))
        field.insert(at, 1, '\'');
    record += (i ? "|" : "") + field;
  }
  std::string ansi;
  if (!platform::encoding::Utf8ToAnsi(
          "[Postrel V" + std::string(kVersion) + "]\r\n[CrLb Table]\r\n" + record + "\r\n", ansi)) {
    if (error) *error = LoadResString(1063);
    return false;
  }
  std::string why;
  if (platform::files::WriteFileAtomic(path, ansi, &why)) return true;
  if (error) *error = LoadResString(1065) + " (" + why + ")";
  return false;
}

bool ReadTableLibFile(const std::string& path, STableSetUp& setUp) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(kMaxLibraryFile + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return ParseTableLibFile(bytes, setUp);
}

bool ParseTableLibFile(const std::string& bytes, STableSetUp& setUp) {
  if (bytes.empty() || bytes.size() > kMaxLibraryFile) return false;
  // the lines joined by one blank each, as they were read
  std::string text;
  bool first = true;
  for (std::string line : SplitAt(bytes, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += (first ? "" : " ") + line;
    first = false;
  }
  if (bytes.back() == '\n') text.pop_back();  // no line after the last line break
  text = platform::encoding::AnsiToUtf8(text);
  const std::vector<std::string> parts = SplitAt(text, ']');
  if (parts.size() < 3 || Trim(parts[1]) != "[CrLb Table") return false;
  const std::string header = Trim(parts[0]);
  if (header != "[Postrel V4.1" && header != "[Postrel V4.4.1" &&
      header != "[Postrel V" + std::string(kVersion))
    return false;
  std::vector<std::string> fields = SplitAt(parts[2], '|');
  if (fields.size() < 17) return false;
  fields.resize(17);
  STableSetUp read = FromFields(fields);
  // counts that no table can have, and a grid longer than the grid
  const long rows = FieldNumber(fields[10]), cols = FieldNumber(fields[11]);
  if (rows < 1 || rows > kGridSize || cols < 1 || cols > kGridSize) return false;
  size_t entries = read.details.empty() ? 0 : 1;
  for (size_t at = read.details.find("µ"); at != std::string::npos;
       at = read.details.find("µ", at + 1))
    ++entries;
  if (entries > kMaxDetailsEntries) return false;
  setUp = std::move(read);
  return true;
}

std::string ImportTableLibFile(const std::string& path, std::string* error) {
  STableSetUp setUp;
  if (!ReadTableLibFile(path, setUp)) {
    if (error) *error = LoadResString(391);
    return "";
  }
  if (!StoreTableSetUp(setUp, error)) return "";
  return setUp.name;
}

}  // namespace postrel
