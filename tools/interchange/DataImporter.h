// CDataImporter: the base of the importers that read a rectangular source
// (one row per interview, one column per question) through a cursor, and
// the import of such a source into a new survey, either through the
// interview engine into the .qes or column-wise into its inverted store.
// The tables it reads: CDatabaseImporter (an Access file, one of our
// database files or another SQLite file) and CExcelImporter (.xls).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/Value.h"

class CQuestionnaire;

namespace nuvratools {

class CInvertedDB;

// What an import tells its window (the dialog, or nothing in a batch run).
class IImportUi {
 public:
  virtual ~IImportUi() = default;
  // A stage starts: its range and its text; then the positions in it.
  virtual void SetStage(int range, const std::string& text) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // After a failed interview write: 0 stop, 1 show the next errors, 2 go on silently.
  virtual int AskShowNextErrors() = 0;
  // Asked at every row: true stops the import there, its work file removed.
  virtual bool IsCancelRequested() { return false; }
};

class CDataImporter {
 public:
  virtual ~CDataImporter() = default;
  virtual int GetRecordCount() = 0;
  virtual int GetColumnCount() = 0;
  virtual std::string GetColumnName(int column) = 0;
  virtual bool IsEOF() = 0;
  virtual void MoveNext() = 0;
  virtual void MoveFirst() = 0;
  virtual platform::jet::Value GetValue(int column) = 0;
  // Why a pass over the source stopped short ("" when none did).
  virtual std::string GetReadError() const { return {}; }

  // The new survey is built beside `target` and moved over it at the end,
  // so a failed import leaves a file of that name whole. `ui` may be null.
  bool ImportIntoNewSurvey(const std::string& target, bool inverted, int maxResponses, int maxNumeric,
                           IImportUi* ui);
  const std::string& GetLastError() const { return m_lastError; }
  // Whether the last import stopped on the window's Annuler.
  bool WasCancelled() const { return m_cancelled; }

  // Value kinds of a cell.
  enum class Kind { none, number, date, text };
  static Kind KindOf(const platform::jet::Value& v, double& number, std::string& text);

 protected:
  bool Fail(std::string text);
  std::string m_lastError;
  bool m_cancelled = false;

 private:
  struct SColumn;
  bool Cancelled(IImportUi* ui);
  bool BuildQuestionnaire(CQuestionnaire& q, std::vector<SColumn>& columns, int maxResponses, int maxNumeric,
                          IImportUi* ui);
  bool WriteInterviews(CQuestionnaire& q, std::vector<SColumn>& columns, const std::string& path, IImportUi* ui);
  bool WriteInvertedStore(CQuestionnaire& q, std::vector<SColumn>& columns, CInvertedDB& db, IImportUi* ui);
};

class CXlsxSheetStream;

// The common cursor of the table importers: a table read whole into memory,
// or a workbook's sheet read as a stream, one row held at a time, every
// pass reading the sheet again.
class CTableImporter : public CDataImporter {
 public:
  CTableImporter();
  ~CTableImporter() override;
  int GetRecordCount() override;
  int GetColumnCount() override { return static_cast<int>(m_names.size()); }
  std::string GetColumnName(int column) override;
  bool IsEOF() override;
  void MoveNext() override;
  void MoveFirst() override;
  platform::jet::Value GetValue(int column) override;
  std::string GetReadError() const override { return m_readError; }
  // Whether the source opened; the reason in GetLastError otherwise.
  bool IsOpen() const { return m_open; }

 protected:
  friend class CDatabaseImporter;
  // Opens the sheet stream: row 1 gives the names, a first pass the width and the count.
  bool OpenSheetStream(const std::string& workbook, const std::string& sheet);
  void NextStreamRow();
  std::vector<std::string> m_names;
  std::vector<std::vector<platform::jet::Value>> m_rows;
  std::size_t m_row = 0;
  bool m_open = false;
  std::unique_ptr<CXlsxSheetStream> m_stream;
  std::vector<platform::jet::Value> m_current;
  int m_streamRecords = 0;
  bool m_streamEnd = true;
  std::string m_readError;
};

// A table or query of an Access file (.mdb, .accdb) or an SQLite database,
// named by a connection string (Driver=...;dbq=<path>, Data Source=<path>)
// or a path. `source`: a table name or a SELECT.
class CDatabaseImporter : public CTableImporter {
 public:
  CDatabaseImporter(const std::string& connection, const std::string& source);
  // The file a connection string names ("" when none).
  static std::string FileOfConnection(const std::string& connection);
  // The connection string for a chosen file, by its extension; false
  // (nothing changed) for another extension.
  static bool ConnectionForFile(const std::string& path, std::string& connection);
  // The tables of the database a connection names.
  static bool ListTables(const std::string& connection, std::vector<std::string>& tables, std::string& error);
};

// The first sheet of an .xls workbook; row 1 holds the column names.
class CExcelImporter : public CTableImporter {
 public:
  CExcelImporter(const std::string& workbook, const std::string& sheet);
};

// "Erreur de base de données %s : %s".
std::string DatabaseErrorText(const std::string& source, const std::string& description);

}  // namespace nuvratools
