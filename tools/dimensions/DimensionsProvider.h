// The case-data provider of a Dimensions data source of our own: a SQLite
// file at the connection's "Location" (by default the ".ddf" beside the
// metadata named by "Initial Catalog"), one table per level. It answers the
// statements of DimensionsSql.h: vdata shows one row per case with loop
// iterations flattened into "L[{name}].Q" columns, hdata[.L1.L2] the level
// rows with "^." reaching the parent rows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/dimensions/DimensionsSql.h"
#include "tools/dimensions/MdmDocument.h"

struct sqlite3;

namespace nuvratools::dimensions {

// A value of a recordset.
struct SProviderValue {
  enum class Kind { Null, Integer, Double, Date, Text };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double number = 0;  // Double; Date: days since 30 December 1899
  std::string text;   // Text; a categorical value is "{v1,v2}"
};

struct SProviderError {
  std::string source = "Nuvra.Dimensions.Provider";
  std::string description;
  // -2: the data-source component named by the connection cannot be created.
  std::int32_t code = 0;
};

// The only data-source component registered here: our own data file.
inline constexpr const char* kDataFileComponent = "mrDataFileDsc";

// The connection string the batch verb importpkd builds around its data file.
std::string PkdConnectionString(const std::string& dataFile);

struct SRecordset {
  std::vector<std::string> names;
  std::vector<std::vector<SProviderValue>> rows;
};

class CDimensionsProvider {
 public:
  CDimensionsProvider();
  ~CDimensionsProvider();
  CDimensionsProvider(const CDimensionsProvider&) = delete;
  CDimensionsProvider& operator=(const CDimensionsProvider&) = delete;

  bool Open(const std::string& connectionString, SProviderError& error);
  void Close();
  // Runs one statement; SELECTs fill `out`.
  bool Execute(const std::string& sql, SRecordset& out, SProviderError& error);

  // The name of the column holding a case's serial number in vdata.
  static constexpr const char* kSerialColumn = "RespondentSerial";

 private:
  struct SVariable {
    std::string name;      // relative to its level, blocks dotted
    std::int32_t dataType = kMdmLong;
    std::map<std::string, std::int32_t> categoryValues;
  };
  struct SLevel {
    std::string name;  // the loop's name; "" at the top
    int parent = -1;
    bool counter = false;
    std::map<std::string, std::int32_t> iterations;  // category name -> level id
    std::vector<SVariable> variables;
    std::map<std::string, int> children;  // loop name -> level
    std::string table;                    // "L<n>"
  };

  void AddLevelFields(int level, const std::vector<SMdmField>& fields, const std::string& prefix);
  bool Sync(SProviderError& error);
  bool Insert(const SSqlStatement& st, SProviderError& error);
  bool SelectLevel(const SSqlStatement& st, SRecordset& out, SProviderError& error);
  bool SelectFlat(const SSqlStatement& st, SRecordset& out, SProviderError& error);
  // A flattened vdata name to its level path (level ids) and variable.
  bool ResolveFlat(const std::string& name, std::vector<std::pair<int, std::int32_t>>& path, int& level,
                   int& variable, SProviderError& error) const;
  int FindVariable(int level, const std::string& name) const;
  bool Fail(SProviderError& error, std::string text) const;
  bool Sql(const std::string& sql, SProviderError& error);

  SMdmDocument m_doc;
  std::vector<SLevel> m_levels;
  sqlite3* m_db = nullptr;
};

// "%m/%d/%Y %H:%M:%S" to days since 30 December 1899; false when it does not read.
bool ParseExportDate(const std::string& text, double& days);

}  // namespace nuvratools::dimensions
