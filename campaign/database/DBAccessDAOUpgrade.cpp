// Bringing an older campaign file to the current schema, one step per
// threshold, each step all or nothing.
#include <vector>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/Campaign.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace tide {

using platform::jet::Database;
using platform::jet::FieldDef;
using platform::jet::FieldType;
using platform::jet::JetError;

namespace {

// Adds the column unless the table has one of that name; true when added.
bool AddColumn(Database& db, const char* table, const char* column, FieldType type,
               const char* defaultValue = "") {
  // An existing column keeps its type and values; false tells the caller not to fill it, so data
  // already there isn't overwritten.
  if (db.GetTableDef(table).FindField(column)) return false;
  FieldDef field(column, type, 0);
  field.allowZeroLength = type == FieldType::Text || type == FieldType::Memo;
  // The default serves rows added later; rows already in the table get their value from
  // CompleteRows.
  field.defaultValue = defaultValue;
  db.AddField(table, field);
  return true;
}

// "UPDATE t SET  a = v" for the pairs given (names and values are ours).
void CompleteRows(Database& db, const char* table,
                  const std::vector<std::pair<const char*, const char*>>& values) {
  // There is no WHERE, so every row is updated. The list needs at least one pair, and values go in
  // as raw SQL: a text literal brings its own quotes, as '' does for an empty text.
  std::string sql = std::string("UPDATE ") + table + " SET ";
  const char* separator = "";
  for (const auto& [column, value] : values) {
    sql += std::string(separator) + " " + column + " = " + value;
    separator = ",";
  }
  // With dbFailOnError a row that can't be updated raises an error, which makes RunUpgradeStep
  // roll the step back.
  db.Execute(sql, platform::jet::dbFailOnError);
}

// A missing column throws ItemNotFound and so fails the whole step. A column that already allows
// empty text is left alone, which lets several thresholds repeat the same call.
void AllowZeroLength(Database& db, const char* table, const char* column) {
  const platform::jet::TableDef def = db.GetTableDef(table);  // kept: the field points into it
  const FieldDef* field = def.FindField(column);
  if (!field) throw JetError(platform::jet::err::ItemNotFound, platform::jet::JetText(platform::jet::err::ItemNotFound));
  if (!field->allowZeroLength) db.SetAllowZeroLength(table, column, true);
}

void AllowZeroLengthVersions(Database& db) {
  AllowZeroLength(db, "Questions", "Versions");
  AllowZeroLength(db, "Modalities", "Versions");
}

}  // namespace

// Runs one step in its own transaction. A step fails by returning false with a text in its
// argument, or by throwing; both ways end in the rollback below and a false result.
bool CDBAccessDAO::RunUpgradeStep(const char* threshold, const std::function<bool(std::string&)>& step) {
  std::string stepError;
  bool began = false;
  try {
    m_database->BeginTrans();
    // Set only after BeginTrans succeeds, so a failed start doesn't roll back a transaction this
    // method never opened.
    began = true;
    if (step(stepError)) {
      // Called before the commit, so an exception from it undoes the step too.
      OnStepWritten(threshold);
      m_database->CommitTrans();
      return true;
    }
  } catch (const JetError& e) {
    stepError = "Dao error description " + e.Description() + "\n";
  } catch (const std::exception& e) {
    stepError = e.what();
  }
  if (began) {
    try {
      // A failing rollback is swallowed so that the step's own error is the one reported.
      m_database->Rollback();
    } catch (const JetError&) {
    }
  }
  // The caller shows the last error text: it must name this failure.
  m_lastError = std::string("Error CDBAccessDAO::UpgradeDatabase: the step to ") + threshold + " failed. " +
                stepError;
  return false;
}

bool CDBAccessDAO::UpgradeDatabase(nuvra_wave::CCampaign& campaign) {
  if (!IsOpen()) return Fail("CDBAccessDAO::UpgradeDatabase", "the campaign file is not open");
  // A copy taken once: each threshold is compared with the version the file had at the start,
  // whatever the steps change.
  const std::string version = campaign.VersionNumber;
  Database& db = *m_database;
  struct SStep {
    const char* threshold;
    std::function<void()> run;
  };
  // Steps run in this order, lowest threshold first. Those that add columns or the index check for
  // them first, so they can meet a file that already has them.
  const SStep steps[] = {
      {kVersion5_1_6_15,
       [&] {
         if (AddColumn(db, "Volumes", "MatchUsingAncestorValues", FieldType::Boolean))
           CompleteRows(db, "Volumes", {{"MatchUsingAncestorValues", "0"}});
       }},
      {kVersion5_2_0_0,
       [&] {
         if (AddColumn(db, "Volumes", "CaseSensitiveMatching", FieldType::Boolean))
           CompleteRows(db, "Volumes", {{"CaseSensitiveMatching", "0"}});
       }},
      {kVersion5_2_1_1,
       [&] {
         // -1 is how Jet stores True, so existing questions get the flag switched on.
         if (AddColumn(db, "Questions", "IsDevelopLevels", FieldType::Boolean))
           CompleteRows(db, "Questions", {{"IsDevelopLevels", "-1"}});
       }},
      {kVersion5_2_3_5, [&] { AllowZeroLengthVersions(db); }},
      {kVersion5_3_0_0,
       [&] {
         if (AddColumn(db, "Volumes", "AddNoNewQuestions", FieldType::Boolean) &&
             AddColumn(db, "Volumes", "ReconciliationSourceQuestionIDs", FieldType::Memo)) {
           CompleteRows(db, "Volumes", {{"AddNoNewQuestions", "0"}});
           CompleteRows(db, "Volumes", {{"ReconciliationSourceQuestionIDs", "''"}});
         }
       }},
      {kVersion5_3_0_1,
       [&] {
         // Only an index of exactly that name counts.
         for (const auto& index : db.GetTableDef("Waves").indexes)
           if (index.name == "IndexWaveOrder") return;
         // Reached only when the index is absent; the return above leaves just this lambda, and
         // the step still commits.
         platform::jet::IndexDef index("IndexWaveOrder", {{"WaveOrder", false}}, false, false);
         index.required = true;
         db.CreateIndex("Waves", index);
       }},
      {kVersion5_3_1_0,
       [&] {
         if (AddColumn(db, "Questions", "IsVisibleInAnalyse", FieldType::Boolean, "-1"))
           CompleteRows(db, "Questions", {{"IsVisibleInAnalyse", "1"}});
       }},
      {kVersion5_3_2_3,
       [&] {
         db.Execute("Alter Table Volumes Alter Column CaseData Memo", platform::jet::dbFailOnError);
         db.Execute("Alter Table Volumes Alter Column MetaData Memo", platform::jet::dbFailOnError);
       }},
      {kVersion5_3_3_0,
       [&] {
         if (AddColumn(db, "Modalities", "BaseType", FieldType::Integer))
           CompleteRows(db, "Modalities", {{"BaseType", "0"}});
       }},
      {kVersion5_3_4_6, [&] { AllowZeroLengthVersions(db); }},
      {kVersion5_3_5_1, [&] { AllowZeroLengthVersions(db); }},
  };
  for (const SStep& step : steps) {
    if (!CompareVersionStrings(version, step.threshold)) continue;
    // These steps report failure only by throwing. The first failure stops the loop, but steps
    // committed before it stay in the file.
    if (!RunUpgradeStep(step.threshold, [&](std::string&) {
          step.run();
          return true;
        }))
      return false;
  }
  return true;
}

}  // namespace tide
