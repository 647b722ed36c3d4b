#include "analysis/data/Export.h"

#include <exception>
#include <unordered_set>

#include "analysis/study/Vecteur.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zizuzoz {

bool ExportSubPopulation(const std::string& databasePath, const std::string& target, const KeyMap& interviews,
                         const CVecteur& filter, std::string& error,
                         const std::function<void(int table)>& afterTable) {
  std::unordered_set<std::int32_t> kept;
  for (const auto& [key, row] : interviews)
    if (key.GetSize() > 0 && row >= 0 && row < filter.GetSize() && filter.GetAt(row) != 0) kept.insert(key.GetAt(0));
  const std::string partial = target + ".part";
  platform::files::RemoveFile(partial);
  try {
    platform::jet::Database::CopyFile(databasePath, partial);
  } catch (const std::exception& e) {
    error = std::string("Impossible to copy file: ") + e.what();
    platform::files::RemoveFile(partial);
    return false;
  }
  try {
    platform::jet::Database db = platform::jet::Database::Open(partial);
    CTablesReponses tables(db);
    const int count = tables.CountResponseTables();
    db.BeginTrans();
    for (int t = 1; t <= count; ++t) {
      platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(t));
      rs.SetIndex("PrimaryKey");
      rs.MoveFirst();
      while (!rs.IsEOF()) {
        if (!kept.count(rs.GetField("Cle1").ToLong(0)))
          rs.Delete();  // no current row afterwards: step on
        rs.MoveNext();
      }
      if (afterTable) afterTable(t);
    }
    db.CommitTrans();
    db.Close();
  } catch (const std::exception& e) {
    error = std::string("Database error '") + e.what() + "' in ExportSubPopulation";
    platform::files::RemoveFile(partial);
    return false;
  }
  if (!platform::files::ReplaceFile(partial, target, &error)) {
    platform::files::RemoveFile(partial);
    return false;
  }
  return true;
}

}  // namespace zizuzoz
