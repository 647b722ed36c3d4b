/*
 * Opens a database table, an ODBC query or a workbook sheet and walks it with one cursor. The
 * constructors do the opening: m_open ends true, or stays false with the reason in m_lastError. An
 * .xlsx sheet is kept as m_stream and read row by row, while the other sources are loaded whole
 * into m_rows; the cursor methods choose their branch by whether m_stream is set. A loaded table
 * starts on its first row, but a stream starts at its end, so call MoveFirst before reading.
 */
#include <algorithm>
#include <cctype>
#include <exception>

#include "nuvcmn/StaticTools.h"
#include "oldtools/import/LectureExcel.h"
#include "platform/jet/Database.h"
#include "tools/interchange/DataImporter.h"
#include "tools/interchange/OdbcTable.h"
#include "tools/interchange/XlsxSheet.h"
#include "platform/files/Files.h"

namespace nuvratools {

using platform::jet::Value;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The size test keeps the subtraction from wrapping on short names. Case counts, so callers pass a
// lowered path and a lower-case tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Defined here and not in the header, where CXlsxSheetStream is only declared: the unique_ptr
// member needs the complete type to destroy it.
CTableImporter::CTableImporter() = default;
CTableImporter::~CTableImporter() = default;

std::string CTableImporter::GetColumnName(int column) {
  return column >= 0 && column < GetColumnCount() ? m_names[static_cast<std::size_t>(column)] : std::string();
}

int CTableImporter::GetRecordCount() { return m_stream ? m_streamRecords : static_cast<int>(m_rows.size()); }

bool CTableImporter::IsEOF() { return m_stream ? m_streamEnd : m_row >= m_rows.size(); }

// The end of the sheet and a read fault both end the pass; only the error text tells them apart.
// The first fault is kept, and MoveFirst doesn't clear it, so check GetReadError after a pass.
void CTableImporter::NextStreamRow() {
  std::string error;
  if (!m_stream->NextRow(m_current, error)) {
    m_streamEnd = true;
    m_current.clear();
    if (!error.empty() && m_readError.empty()) m_readError = error;
  }
}

void CTableImporter::MoveNext() {
  if (!m_stream) {
    ++m_row;
    return;
  }
  // At the end this does nothing, so the stream isn't read again after a fault.
  if (!m_streamEnd) NextStreamRow();
}

void CTableImporter::MoveFirst() {
  if (!m_stream) {
    m_row = 0;
    return;
  }
  std::string error;
  // Cleared before reading, since the reads below only ever set it. A sheet holding nothing but
  // its names is at the end again when this returns.
  m_streamEnd = false;
  // Past the row of the names.
  if (!m_stream->Rewind(error) || !m_stream->NextRow(m_current, error)) {
    m_streamEnd = true;
    m_current.clear();
    if (!error.empty() && m_readError.empty()) m_readError = error;
    return;
  }
  NextStreamRow();
}

// Rows may be shorter than the column count; a cell beyond the row's end, like any cell past the
// last row, reads as null.
Value CTableImporter::GetValue(int column) {
  if (m_stream) {
    if (m_streamEnd || column < 0 || static_cast<std::size_t>(column) >= m_current.size()) return Value();
    return m_current[static_cast<std::size_t>(column)];
  }
  if (m_row >= m_rows.size()) return Value();
  const auto& row = m_rows[m_row];
  return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)] : Value();
}

bool CTableImporter::OpenSheetStream(const std::string& workbook, const std::string& sheet) {
  // Held locally until the whole sheet has been read without a fault; on failure m_stream stays
  // unset and the importer is an empty table.
  auto stream = std::make_unique<CXlsxSheetStream>();
  if (!stream->OpenFile(workbook, sheet, nullptr, m_lastError)) return false;
  std::vector<Value> cells;
  std::string error;
  std::size_t width = 0;
  long rows = 0;
  bool first = true;
  // The first pass: the names, the widest row and the count; a fault
  // anywhere in the sheet stops the import before anything is built.
  while (stream->NextRow(cells, error)) {
    width = std::max(width, cells.size());
    if (first) {
      for (const Value& v : cells) {
        double d = 0;
        std::string text;
        KindOf(v, d, text);
        m_names.push_back(text);
      }
      first = false;
    } else {
      // The row of names is left out of the count: a sheet of 101 rows has 100 records.
      ++rows;
    }
  }
  if (!error.empty()) {
    m_lastError = error;
    m_names.clear();
    return false;
  }
  // Columns without a heading get an empty name. With 3 names and a data row of 5 cells, m_names
  // grows to 5 so that all the cells can be reached.
  m_names.resize(width);
  m_streamRecords = static_cast<int>(rows);
  m_stream = std::move(stream);
  // The counting pass has used up the stream; MoveFirst rewinds it.
  m_streamEnd = true;
  return true;
}

// Text without '=' is taken as a path itself. Keys are searched in a lowered copy, but the value
// is cut from the original at the same offsets, so "Driver=X;DBQ=C:\Data\A.mdb;Uid=" gives
// "C:\Data\A.mdb". "dbq=" wins over "data source=" wherever each stands.
std::string CDatabaseImporter::FileOfConnection(const std::string& connection) {
  if (connection.find('=') == std::string::npos) return connection;
  const std::string lower = Lower(connection);
  for (const char* key : {"dbq=", "data source="}) {
    std::size_t at = lower.find(key);
    if (at == std::string::npos) continue;
    at += std::string(key).size();
    std::size_t end = connection.find(';', at);
    return connection.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return {};
}

bool CDatabaseImporter::ConnectionForFile(const std::string& path, std::string& connection) {
  const std::string lower = Lower(path);
  if (EndsWith(lower, ".xls")) connection = "Driver={Microsoft Excel Driver (*.xls)};DriverId=790;dbq=" + path;
  else if (EndsWith(lower, ".xlsx"))
    connection = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path + ";Extended Properties=\"Excel 12.0 Xml;HDR=YES\"";
  else if (EndsWith(lower, ".mdb")) connection = "Driver={Microsoft Access Driver (*.mdb)};dbq=" + path + ";Uid=;Pwd=";
  else if (EndsWith(lower, ".accdb"))
    connection = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path + ";Persist Security Info=False;";
  else return false;
  return true;
}

bool CDatabaseImporter::ListTables(const std::string& connection, std::vector<std::string>& tables,
                                   std::string& error) {
  tables.clear();
  const std::string file = Lower(FileOfConnection(connection));
  // A workbook's tables are its sheets, read as the import reads them.
  if (EndsWith(file, ".xlsx")) {
    CXlsxSheetStream workbook;
    if (workbook.OpenFile(FileOfConnection(connection), "", &tables, error)) return true;
    error = DatabaseErrorText("Excel", error);
    return false;
  }
  // The file's extension decides, not the driver named: a connection string for an .mdb is read by
  // platform::jet, without ODBC. A path without '=' also goes there, whatever its extension.
  const bool jetFile = EndsWith(file, ".mdb") || EndsWith(file, ".accdb") || EndsWith(file, ".qes");
  if (!jetFile && connection.find('=') != std::string::npos) {
    if (ListOdbcTables(connection, tables, error)) return true;
    // The driver's own words, as it gives them.
    error = DatabaseErrorText("ODBC", "« " + error + " »");
    return false;
  }
  try {
    platform::jet::Database db = platform::jet::Database::Open(FileOfConnection(connection), true);
    tables = db.TableNames();
    return true;
  } catch (const std::exception& e) {
    error = DatabaseErrorText("NuvraTools", e.what());
    return false;
  }
}

CDatabaseImporter::CDatabaseImporter(const std::string& connection, const std::string& source) {
  const std::string file = FileOfConnection(connection);
  if (EndsWith(Lower(file), ".xls") || EndsWith(Lower(file), ".xlsx")) {
    // A workbook named by a connection string: the sheet named, also as
    // the table list's pick writes it, else its first sheet.
    std::string named = source;
    // Undoes the statement the table list writes: from "SELECT * FROM [Feuil1]", 22 characters,
    // the 15 of the prefix and the final bracket are dropped, leaving "Feuil1". Any other text is
    // taken as the sheet name itself.
    const std::string pick = "select * from [";
    if (Lower(named).rfind(pick, 0) == 0 && named.size() > pick.size() && named.back() == ']')
      named = named.substr(pick.size(), named.size() - pick.size() - 1);
    // A temporary importer opens the workbook and its contents are moved here. The cursor fields
    // needn't be copied: their defaults, row 0 and stream at its end, match a freshly opened
    // sheet.
    CExcelImporter sheet(file, named);
    m_names = std::move(sheet.m_names);
    m_rows = std::move(sheet.m_rows);
    m_stream = std::move(sheet.m_stream);
    m_streamRecords = sheet.m_streamRecords;
    m_open = sheet.m_open;
    m_lastError = sheet.GetLastError();
    return;
  }
  const std::string lower = Lower(file);
  const bool jetFile = EndsWith(lower, ".mdb") || EndsWith(lower, ".accdb") || EndsWith(lower, ".qes");
  if (!jetFile && connection.find('=') != std::string::npos) {
    // Any other connection string is an ODBC data source.
    m_open = ReadOdbcTable(connection, source, m_names, m_rows, m_lastError);
    return;
  }
  // Reached only for an empty connection text, as one with '=' but no file has gone to ODBC above.
  if (file.empty()) {
    m_lastError = "la chaîne de connexion ne nomme aucun fichier de base de données";
    return;
  }
  try {
    platform::jet::Database db = platform::jet::Database::Open(file, true);
    platform::jet::Recordset rs = db.OpenRecordset(source);
    const int fields = rs.FieldCount();
    for (int i = 0; i < fields; ++i) m_names.push_back(rs.FieldName(i));
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::vector<Value> row;
      row.reserve(static_cast<std::size_t>(fields));
      for (int i = 0; i < fields; ++i) row.push_back(rs.GetField(i));
      m_rows.push_back(std::move(row));
    }
    // Set last: a source that throws halfway may leave names and rows behind, but IsOpen stays
    // false.
    m_open = true;
  } catch (const std::exception& e) {
    m_lastError = e.what();
  }
}

CExcelImporter::CExcelImporter(const std::string& workbook, const std::string& sheet) {
  if (EndsWith(Lower(workbook), ".xlsx")) {
    m_open = OpenSheetStream(workbook, sheet);
    return;
  }
  zuzevi::CLecteurExcel reader;
  std::string error;
  if (!reader.Ouvrir(workbook, error)) {
    m_lastError = error;
    return;
  }
  std::vector<std::string> cells;
  std::uint32_t line = 0;
  bool first = true;
  while (reader.LireLigne(cells, line)) {
    if (first) {
      m_names = cells;
      first = false;
      continue;
    }
    std::vector<Value> row;
    for (const std::string& cell : cells) {
      double number = 0;
      // An empty cell becomes a null, not an empty text. The reader delivers strings only, so
      // numbers are recognised here, cell by cell.
      if (cell.empty()) row.emplace_back();
      else if (CStaticTools::EstDouble(cell, number, true)) row.push_back(Value::Double(number));
      else row.push_back(Value::Text(cell));
    }
    m_rows.push_back(std::move(row));
  }
  // LireLigne returns false at the end and on a fault alike, so the error is examined after the
  // loop, before the table counts as open.
  if (!reader.Erreur().empty()) {
    m_lastError = reader.Erreur();
    return;
  }
  // Only ever widens the names, so that cells to the right of the last heading still have a
  // column.
  if (m_names.size() < reader.NbColonnes()) m_names.resize(reader.NbColonnes());
  m_open = true;
}

}  // namespace nuvratools
