// The question-library database (.bib): what the designer needs of it at
// start-up and the web-settings templates. Other operations come with the
// library windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/InternetOptions.h"
#include "platform/jet/Database.h"

class CDBLibrary {
 public:
  explicit CDBLibrary(std::string path);
  virtual ~CDBLibrary();
  CDBLibrary(const CDBLibrary&) = delete;
  CDBLibrary& operator=(const CDBLibrary&) = delete;

  // Opens the file shared; false with the engine's text as the last error.
  bool Open(bool readOnly);
  // A new library file at the path, left open and writable, with its
  // Categories table; false with the last error.
  bool Create();
  void Close();
  bool IsOpen() const { return m_open; }
  bool IsReadOnly() const { return m_readOnly; }
  const std::string& GetPath() const { return m_path; }
  const std::string& GetLastError() const { return m_lastError; }
  platform::jet::Database& GetDatabase() { return m_db; }

  bool HasCategoryTable() const;
  // The Categories table; false with the last error.
  bool CreateCategoryTable();

  // The web-settings templates. Each answers false with the last error on a
  // database error (a missing table, a read-only or damaged file), so a
  // template that was never stored is never taken as saved.
  // Appends one template per row; a row whose settings do not read is left
  // out and named in the last error once the others are read.
  bool GetInternetTemplateList(std::vector<CInternetOptions>& out);
  // False when no row has `id` (the last error stays empty then).
  bool GetInternetTemplate(std::int32_t id, CInternetOptions& out);
  // Creates the table when missing; TemplateId 0, or an id without a row,
  // adds a row whose id goes back into TemplateId.
  bool SaveInternetTemplate(CInternetOptions& options);
  // Deletes the row of TemplateId; none is not an error.
  bool DeleteInternetTemplate(const CInternetOptions& options);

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
  // Runs `body` on the open database; an engine error becomes the last
  // error under `label`, and false.
  template <class F>
  bool Guarded(const char* label, bool writes, F&& body);

  int m_fileVersion;
  platform::jet::Database m_db;
};

// The start-up check of one library; an empty path does nothing.
void CheckLibraryDatabase(const std::string& path);
