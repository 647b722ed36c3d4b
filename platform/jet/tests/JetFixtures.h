// Small fixture databases for the layer's tests, mirroring the tables the
// Parts rely on (Modalite, Filtre, Enqueteur, the campaign's Waves/Volumes/
// Questions, the library's Categories).
#pragma once

#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

namespace jettest {

using namespace platform::jet;

// Expects the statement to throw a JetError with that number.
#define EXPECT_JET_ERROR(stmt, number)                                                   \
  do {                                                                                   \
    try {                                                                                \
      stmt;                                                                              \
      ADD_FAILURE() << #stmt " did not throw (expected Jet error " << (number) << ")";  \
    } catch (const platform::jet::JetError& e_) {                                       \
      EXPECT_EQ(e_.Number(), (number)) << e_.Description();                              \
    }                                                                                    \
  } while (0)

// The older tools' survey tables (31.130, 31.163): plain, non-unique indexes.
inline void MakeSurveyTables(Database& db) {
  // The compaction test expects exactly four tables in a file built here, so adding or dropping
  // one changes that count too.
  TableDef q;
  q.name = "Questionnaire";
  q.AddField("CodeQuestion", FieldType::Long, 4);
  // AddField returns a reference to the field it has just added, so the flag lands in the
  // definition that CreateTable reads below.
  q.AddField("LibelleCourt", FieldType::Text, 50).allowZeroLength = true;
  q.AddField("LibelleLong", FieldType::Memo).allowZeroLength = true;
  q.AddField("TypeQuestion", FieldType::Integer, 2);
  q.indexes.push_back(IndexDef("Index1", {{"CodeQuestion"}}));
  db.CreateTable(q);

  TableDef m;
  m.name = "Modalite";
  // A counter the engine fills in, which is why AddModalite can leave this column out of its
  // INSERT.
  m.AddField("CodeModalite", FieldType::Long, 4, dbAutoIncrField);
  m.AddField("CodeQuestion", FieldType::Long, 4);
  m.AddField("OrdreModalite", FieldType::Integer, 2);
  m.AddField("LibelleModalite", FieldType::Text, 255).allowZeroLength = true;
  m.AddField("EstSupprime", FieldType::Boolean);
  // Key order matters: SeekKeys("=", 6, 6) in the file tests gives CodeQuestion first, then
  // OrdreModalite.
  m.indexes.push_back(IndexDef("Index1", {{"CodeQuestion"}, {"OrdreModalite"}}));
  m.indexes.push_back(IndexDef("PrimaryKey", {{"CodeModalite"}}, true));
  db.CreateTable(m);

  TableDef f;
  f.name = "Filtre";
  f.AddField("CodeFiltre", FieldType::Long, 4, dbAutoIncrField);
  f.AddField("CodeQuestionDepart", FieldType::Long, 4);
  f.AddField("TypeFiltre", FieldType::Integer, 2);
  f.AddField("SpecifierValeur", FieldType::Memo).allowZeroLength = true;
  // The true makes TypeFiltre descending. The compaction test reads it back as
  // indexes[0].fields[1].descending, so this index must stay first and this field second.
  f.indexes.push_back(IndexDef("Index1", {{"CodeQuestionDepart"}, {"TypeFiltre", true}}));
  db.CreateTable(f);

  TableDef e;
  e.name = "Enqueteur";
  e.AddField("CodeEnqueteur", FieldType::Long, 4, dbAutoIncrField);
  e.AddField("Nom", FieldType::Text, 50).allowZeroLength = true;
  e.AddField("Prenom", FieldType::Text, 50).allowZeroLength = true;
  e.indexes.push_back(IndexDef("Index1", {{"Nom"}, {"Prenom"}}));
  db.CreateTable(e);
}

// The values are bound in the order of the column list, so a quote in the label is stored as plain
// text. The question number is narrowed to int on the way and has to fit one.
inline void AddModalite(Database& db, long question, int order, const std::string& label, bool deleted = false) {
  db.Execute("INSERT INTO Modalite (CodeQuestion, OrdreModalite, LibelleModalite, EstSupprime) VALUES (?,?,?,?)", 0,
             {Value(static_cast<int>(question)), Value(order), Value(label), Value(deleted)});
}

// The campaign file's first tables and relations (3.120), cascades on delete.
inline void MakeCampaignTables(Database& db) {
  // None of the three campaign keys is a counter, so a test that inserts rows supplies WaveID,
  // VolumeID and QuestionID itself.
  TableDef w;
  w.name = "Waves";
  w.AddField("WaveID", FieldType::Long, 4);
  w.AddField("WaveOrder", FieldType::Long, 4);
  w.AddField("Name", FieldType::Text, 50);
  w.AddField("StartDate", FieldType::Date);
  w.indexes.push_back(IndexDef("PrimaryKey", {{"WaveID"}}, true));
  IndexDef wo("IndexWaveOrder", {{"WaveOrder"}}, false, true);
  // Set on a named variable before push_back, so that the index in the table definition already
  // carries it.
  wo.required = true;
  w.indexes.push_back(wo);
  db.CreateTable(w);

  TableDef v;
  v.name = "Volumes";
  v.AddField("VolumeID", FieldType::Long, 4);
  v.AddField("WaveID", FieldType::Long, 4);
  // Order is also an SQL keyword, so a handwritten statement has to put this column's name in
  // brackets.
  v.AddField("Order", FieldType::Long, 4);
  v.AddField("CaseData", FieldType::Text, 255).allowZeroLength = true;
  v.indexes.push_back(IndexDef("PrimaryKey", {{"VolumeID"}}, true));
  v.indexes.push_back(IndexDef("Index1", {{"WaveID"}, {"VolumeID"}}));
  db.CreateTable(v);

  TableDef q;
  q.name = "Questions";
  q.AddField("QuestionID", FieldType::Long, 4);
  q.AddField("VolumeID", FieldType::Long, 4);
  // A second link to Volumes beside VolumeID; the two may name different volumes.
  q.AddField("AppearanceVolumeID", FieldType::Long, 4);
  q.AddField("Name", FieldType::Text, 50);
  q.AddField("IsDeleted", FieldType::Boolean);
  q.indexes.push_back(IndexDef("PrimaryKey", {{"QuestionID"}}, true));
  db.CreateTable(q);

  // The relations are created last because each one names two tables that must exist. Deleting a
  // wave removes its volumes through this one, and the next two then remove the questions of those
  // volumes.
  RelationDef r1{"Waves_Volumes", "Waves", "Volumes", {{"WaveID", "WaveID"}}, dbRelationDeleteCascade};
  RelationDef r2{"Volumes_Questions", "Volumes", "Questions", {{"VolumeID", "VolumeID"}}, dbRelationDeleteCascade};
  // The pair joins differently named fields, the parent's first. A question with VolumeID 1 and
  // AppearanceVolumeID 2 therefore goes when either volume is deleted.
  RelationDef r3{"Volumes_QuestionsAppearance", "Volumes", "Questions", {{"VolumeID", "AppearanceVolumeID"}},
                 dbRelationDeleteCascade};
  db.CreateRelation(r1);
  db.CreateRelation(r2);
  db.CreateRelation(r3);
}

// Only builds the path and does not check that the file exists. No separator is added before jet/,
// so the shared folder's text has to end with one.
inline std::string JetFixture(const std::string& name) {
  return nuvtest::SharedFixtures() + "jet/" + name;
}

}  // namespace jettest
