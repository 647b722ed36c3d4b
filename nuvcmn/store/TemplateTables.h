// The template tables of a question library: the screen-generation
// templates (CTblGenerationSettings) and the web-settings templates
// (CTblInternetSetting). Each row holds the texts other programs read, one
// column per text form, and the whole object in NuvDonnees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/InternetOptions.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

// What both template tables share: the database, the layout and the last error.
class CTemplateTable {
 public:
  CTemplateTable(int fileVersion, platform::jet::Database db, platform::jet::TableDef def);
  virtual ~CTemplateTable() = default;

  bool IsTableExisting() const;
  // Creates the table when it is missing; false with the error text.
  bool VerifyCreateTable();
  // Adds the columns a table made by an older version lacks.
  bool UpgradeTable();
  bool DeleteRow(std::int32_t id);
  const std::string& GetLastError() const { return m_lastError; }
  const platform::jet::TableDef& GetTableDef() const { return m_def; }
  int GetFileVersion() const { return m_fileVersion; }

 protected:
  // Runs `body`; a database error becomes the last error text and false.
  template <class F>
  bool Guard(const char* operation, F&& body);
  // Inserts (id 0 or without a row) or updates the row of `id`; the new
  // id is written back. `fill` sets the row's columns.
  template <class Fill>
  bool SaveRow(std::int32_t& id, Fill fill);
  const char* IdColumn() const { return m_def.fields.front().name.c_str(); }

  int m_fileVersion;
  platform::jet::Database m_db;
  platform::jet::TableDef m_def;
  std::string m_lastError;
};

class CTblGenerationSettings : public CTemplateTable {
 public:
  static constexpr const char* kTable = "GenerationSettings";
  CTblGenerationSettings(int fileVersion, platform::jet::Database db);

  // The library upgrade of the table (the current layout).
  bool MoveTo501() { return UpgradeTable(); }
  bool GetList(std::vector<CGenerationSettings>& out);
  // False when no row has `id`.
  bool Get(std::int32_t id, CGenerationSettings& out);
  bool Save(CGenerationSettings& settings);
  bool Delete(const CGenerationSettings& settings) { return DeleteRow(settings.GetID()); }
  // True when a row other than `id` has exactly this template name; `id`
  // takes that row's id.
  bool IsExisting(const std::string& name, std::int32_t& id);

  static void FromGenerationSettings(const CGenerationSettings& s, platform::jet::Recordset& rs);
  // False when a text of the row is damaged (what could be read is kept).
  static bool ToGenerationSettings(const platform::jet::Recordset& rs, CGenerationSettings& s);
};

class CTblInternetSetting : public CTemplateTable {
 public:
  static constexpr const char* kTable = "InternetSettings";
  CTblInternetSetting(int fileVersion, platform::jet::Database db);

  // The library upgrades of the table, each bringing it to the current layout.
  bool MoveTo501() { return UpgradeTable(); }
  bool MoveTo502() { return UpgradeTable(); }
  bool MoveTo503() { return UpgradeTable(); }
  bool MoveTo504() { return UpgradeTable(); }
  bool GetList(std::vector<CInternetOptions>& out);
  bool Get(std::int32_t id, CInternetOptions& out);
  // TemplateId 0, or an id without a row, adds a row and takes its id.
  bool Save(CInternetOptions& options);
  bool Delete(const CInternetOptions& options) { return DeleteRow(options.TemplateId); }

  static void FromInternetOptions(const CInternetOptions& o, platform::jet::Recordset& rs);
  static bool ToInternetOptions(const platform::jet::Recordset& rs, CInternetOptions& o);
};
