// The question-library database (.bib): what the designer needs of it at
// start-up. Other operations come with the library windows.
#pragma once

#include <string>

#include "platform/jet/Database.h"

class CDBLibrary {
 public:
  explicit CDBLibrary(std::string path);
  virtual ~CDBLibrary();
  CDBLibrary(const CDBLibrary&) = delete;
  CDBLibrary& operator=(const CDBLibrary&) = delete;

  // Opens the file shared; false with the engine's text as the last error.
  bool Open(bool readOnly);
  void Close();
  bool IsOpen() const { return m_open; }
  bool IsReadOnly() const { return m_readOnly; }
  const std::string& GetPath() const { return m_path; }
  const std::string& GetLastError() const { return m_lastError; }
  platform::jet::Database& GetDatabase() { return m_db; }

  bool HasCategoryTable() const;
  // The Categories table; false with the last error.
  bool CreateCategoryTable();

  // Brings the library at `path` up to date: the category table when it is
  // missing, the template tables to the current layout. Each failing step is
  // shown and the next one still runs. With `reportOpenError` a file that
  // cannot be opened is shown too, else it is passed over silently. An empty
  // path does nothing.
  static bool UpgradeLibrary(const std::string& path, bool reportOpenError);

 private:
  bool m_readOnly = false;
  bool m_open = false;
  std::string m_path;
  std::string m_lastError;
  int m_fileVersion;
  platform::jet::Database m_db;
};

// The start-up check of one library; an empty path does nothing.
void CheckLibraryDatabase(const std::string& path);
