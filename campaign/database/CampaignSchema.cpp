/*
 * Keeps the campaign tables as one static list of columns and indexes, and derives everything else
 * about them from it: the table names, the engine's table definitions, the length limits of text
 * columns and the creation of each table. A name is looked up in the list, its entry is turned
 * into a TableDef, and that is handed to the open database. The relations are a separate list that
 * repeats table and column names as text, so a rename has to be made in both places. The same
 * holds for the names passed by the creation functions at the end.
 */
#include "campaign/database/CampaignSchema.h"


#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace tide {

using platform::jet::Database;
using platform::jet::FieldDef;
using platform::jet::FieldType;
using platform::jet::IndexDef;
using platform::jet::IndexField;
using platform::jet::JetError;
using platform::jet::RelationDef;
using platform::jet::TableDef;

namespace {

// One column as written in the list below. The size counts for Text columns alone, where 0 stands
// for the engine's 255; the other types are written with 0.
struct SColumn {
  const char* name;
  FieldType type;
  int size;
  // Whether an empty string may be stored. Where it is false, an empty text has to be stored as
  // Null or not at all, as the engine tells the two apart.
  bool zeroLength;
};

// The order of the fields matters: an index on QuestionID, ModalityOrder serves a sort by question
// and then by order, but not a sort by order alone.
struct SIndex {
  const char* name;
  std::vector<const char*> fields;
  bool primary;
  bool unique;
};

struct STable {
  const char* name;
  std::vector<SColumn> columns;
  std::vector<SIndex> indexes;
};

// Short names keep a column of the list below on one line. D is taken by Double, so dates are T
// and text is X.
constexpr FieldType B = FieldType::Boolean;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType L = FieldType::Long;
constexpr FieldType D = FieldType::Double;
constexpr FieldType T = FieldType::Date;
constexpr FieldType X = FieldType::Text;
constexpr FieldType M = FieldType::Memo;

// Built on the first call and constant from then on, so references and pointers into it stay valid
// until the program ends. The order of the entries is the creation order given out by
// CampaignTableNames, and the order of the columns is the one in which they are added to a new
// table. Both matter to callers, so a new column has to be placed where the row structures expect
// it.
const std::vector<STable>& Tables() {
  static const std::vector<STable> tables = {
      {"Campaigns", {{"Name", X, 50, false}, {"Description", M, 0, false}, {"VersionNumber", X, 50, false}}, {}},
      {"Waves",
       {{"WaveID", L, 0, false}, {"WaveOrder", L, 0, false}, {"Name", X, 50, false}, {"Description", M, 0, false},
        {"WaveStart", T, 0, false}, {"WaveEnd", T, 0, false}, {"WaveMidpoint", T, 0, false}},
       {{"PrimaryKey", {"WaveID"}, true, true}, {"IndexWaveOrder", {"WaveOrder"}, false, true}}},
      {"Volumes",
       {{"VolumeID", L, 0, false},
        {"Name", X, 50, false},
        {"WaveID", L, 0, false},
        {"InheritsFromVolumeID", L, 0, false},
        {"SourceType", L, 0, false},
        {"MetaData", M, 0, false},
        {"CaseData", M, 0, false},
        {"IsMatchingStrict", B, 0, false},
        {"QuestionMatchingMethods", X, 0, false},
        {"ResponseMatchingMethods", X, 0, false},
        {"IsMainVolume", B, 0, false},
        {"InterviewMergeMethod", L, 0, false},
        {"MainVolumeLinkQuestionID", L, 0, false},
        {"ThisVolumeLinkQuestionID", X, 50, false},
        {"Status", L, 0, false},
        {"CaseSensitiveMatching", B, 0, false},
        {"MatchUsingAncestorValues", B, 0, false},
        {"AddNoNewQuestions", B, 0, false},
        {"ReconciliationSourceQuestionIDs", M, 0, false}},
       {{"PrimaryKey", {"VolumeID"}, true, true}, {"Index1", {"WaveID"}, false, false}}},
      {"Questions",
       {{"QuestionID", L, 0, false},
        {"IsDeleted", B, 0, false},
        {"Order", L, 0, false},
        {"Shortcut", X, 50, false},
        {"Indent", L, 0, false},
        {"ElementType", L, 0, false},
        {"QuestionType", L, 0, false},
        {"IsDontKnow", B, 0, false},
        {"IsSemiOpen", B, 0, false},
        {"IsScale", B, 0, false},
        {"IsMultiple", B, 0, false},
        {"IsRanked", B, 0, false},
        {"MaxResponseCount", L, 0, false},
        {"Decimals", L, 0, false},
        {"MinValue", D, 0, false},
        {"MaxValue", D, 0, false},
        {"IsLevelLink", B, 0, false},
        {"LinkQuestionID", L, 0, false},
        {"IsProbabilityQuestion", B, 0, false},
        {"DateType", L, 0, false},
        {"QuestionClassID", L, 0, false},
        {"Versions", M, 0, true},
        {"UserData", X, 50, false},
        {"IsDevelopLevels", B, 0, false},
        {"AppearanceVolumeID", L, 0, false},
        {"DeletionWaveID", L, 0, false},
        {"IsVisibleInAnalyse", B, 0, false}},
       {{"PrimaryKey", {"QuestionID"}, true, true},
        {"Index1", {"QuestionClassID"}, false, false},
        {"Index2", {"Order"}, false, false}}},
      {"QuestionMatchings",
       {{"QuestionID", L, 0, false}, {"VolumeID", L, 0, false}, {"SourceID", X, 50, false},
        {"StartVolumeID", L, 0, false}, {"EndVolumeID", L, 0, false}},
       {{"PrimaryKey", {"QuestionID", "VolumeID"}, true, true}}},
      {"QuestionClasses",
       {{"QuestionClassID", L, 0, false}, {"Caption", X, 255, false}},
       {{"PrimaryKey", {"QuestionClassID"}, true, true}}},
      {"QuestionCaptions",
       {{"QuestionID", L, 0, false}, {"LanguageID", L, 0, false}, {"LongCaption", M, 0, false},
        {"ShortCaption", X, 255, true}},
       {{"PrimaryKey", {"QuestionID", "LanguageID"}, true, true}, {"Index1", {"QuestionID"}, false, false}}},
      {"Modalities",
       {{"ModalityID", L, 0, false},
        {"QuestionID", L, 0, false},
        {"IsDeleted", B, 0, false},
        {"ModalityOrder", L, 0, false},
        {"Value", D, 0, false},
        {"EntryCode", X, 0, true},
        {"IsExclusive", B, 0, false},
        {"RotationBehaviour", L, 0, false},
        {"Versions", M, 0, true},
        {"UserData", X, 0, true},
        {"AppearanceVolumeID", L, 0, false},
        {"DeletionWaveID", L, 0, false},
        {"BaseType", I, 0, false}},
       {{"PrimaryKey", {"ModalityID"}, true, true}, {"Index1", {"QuestionID", "ModalityOrder"}, false, false}}},
      {"ModalityMatchings",
       {{"ModalityID", L, 0, false}, {"QuestionID", L, 0, false}, {"VolumeID", L, 0, false},
        {"ModalitySourceID", X, 50, false}, {"StartVolumeID", L, 0, false}, {"EndVolumeID", L, 0, false}},
       {{"PrimaryKey", {"ModalityID", "QuestionID", "VolumeID"}, true, true}}},
      {"ModalityCaptions",
       {{"ModalityID", L, 0, false}, {"QuestionID", L, 0, false}, {"LanguageID", L, 0, false},
        {"ShortCaption", M, 0, false}},
       {{"PrimaryKey", {"ModalityID", "LanguageID"}, true, true}, {"Index1", {"ModalityID"}, false, false}}},
      {"Languages",
       {{"LanguageID", L, 0, false}, {"IsDefault", B, 0, false}, {"LanguageName", X, 255, false}},
       {{"PrimaryKey", {"LanguageID"}, true, true}}},
      {"Versions",
       {{"VersionID", L, 0, false}, {"LongCaption", X, 255, false}, {"ShortCaption", X, 30, false}},
       {{"PrimaryKey", {"VersionID"}, true, true}}},
      {"ModalityMergings",
       {{"MasterModalityID", L, 0, false}, {"ChildModalityID", L, 0, false}, {"MergeVolumeID", L, 0, false}},
       {{"PrimaryKey", {"MasterModalityID", "ChildModalityID"}, true, true}}},
  };
  return tables;
}

// A linear search, which is enough for so short a list. Names are compared with the engine's own
// SameName, so that a table is found here by the same rule as in the database. An unknown name
// gives nullptr, which both callers check.
const STable* FindTable(std::string_view name) {
  for (const STable& t : Tables())
    if (platform::jet::SameName(t.name, std::string(name))) return &t;
  return nullptr;
}

// Reduces an engine failure to false; the error text is dropped here, so a caller that wants to
// report more than the failure has to get it elsewhere. Exceptions of other types, such as running
// out of memory, pass through.
bool CreateTable(Database& db, std::string_view name) {
  try {
    db.CreateTable(CampaignTableDef(name));
    return true;
  } catch (const JetError&) {
    return false;
  }
}

}  // namespace

// Copied once from the list by the lambda, so a table added to the list shows up here without
// further work. Callers share the one vector.
const std::vector<std::string>& CampaignTableNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const STable& t : Tables()) out.emplace_back(t.name);
    return out;
  }();
  return names;
}

TableDef CampaignTableDef(std::string_view table) {
  TableDef def;
  const STable* t = FindTable(table);
  // The definition is still blank at this point, so its empty name is the sign of an unknown
  // table. Check the name before using the result.
  if (!t) return def;
  def.name = t->name;
  for (const SColumn& c : t->columns) {
    // AddField returns a reference to the field it has added, so the zero-length flag set on the
    // next line lands in the definition itself and not in a copy.
    FieldDef& f = def.AddField(c.name, c.type, c.size);
    f.allowZeroLength = c.zeroLength;
  }
  for (const SIndex& x : t->indexes) {
    std::vector<IndexField> fields;
    for (const char* f : x.fields) fields.push_back({f, false});
    IndexDef index(x.name, std::move(fields), x.primary, x.unique);
    // Set on every index, not just the primary keys. In Jet a required index refuses Null in its
    // columns: because of Index1 on WaveID, for example, a Volumes row must name its wave.
    index.required = true;
    def.indexes.push_back(std::move(index));
  }
  return def;
}

// Each entry reads: name, parent table, child table, pair of parent and child column, flags. The
// parent column is in each case the whole primary key of its table, as a relation needs a unique
// column to point to. Deletions run down the chain: deleting a wave deletes its volumes, then the
// questions and modalities whose AppearanceVolumeID is one of those volumes, then their captions.
// Modalities are not tied to Questions, so deleting a single question takes its captions along but
// leaves its modalities to the caller.
std::vector<RelationDef> CampaignRelations() {
  constexpr int kCascade = platform::jet::dbRelationDeleteCascade;
  return {
      {"Waves_Volumes", "Waves", "Volumes", {{"WaveID", "WaveID"}}, kCascade},
      {"Volumes_Questions", "Volumes", "Questions", {{"VolumeID", "AppearanceVolumeID"}}, kCascade},
      {"Questions_Question_Captions", "Questions", "QuestionCaptions", {{"QuestionID", "QuestionID"}}, kCascade},
      {"Volumes_Modalities", "Volumes", "Modalities", {{"VolumeID", "AppearanceVolumeID"}}, kCascade},
      {"Modalities_Modality_Captions", "Modalities", "ModalityCaptions", {{"ModalityID", "ModalityID"}}, kCascade},
      {"Volumes_Modality_Matchings", "Volumes", "ModalityMatchings", {{"VolumeID", "VolumeID"}}, kCascade},
      {"Volumes_Question_Matchings", "Volumes", "QuestionMatchings", {{"VolumeID", "VolumeID"}}, kCascade},
      {"Modalities_ModalityMergingsMaster", "Modalities", "ModalityMergings",
       {{"ModalityID", "MasterModalityID"}}, kCascade},
      {"Modalities_ModalityMergingsChild", "Modalities", "ModalityMergings",
       {{"ModalityID", "ChildModalityID"}}, kCascade},
      {"Volumes_ModalityMergings", "Volumes", "ModalityMergings", {{"VolumeID", "MergeVolumeID"}}, kCascade},
  };
}

// For example, Name of Volumes gives 50, QuestionMatchingMethods is declared with size 0 and gives
// 255, and MetaData is a memo and gives 0. A result of 0 means that no limit is known, so it must
// not be used as a length to cut a text to.
int CampaignColumnSize(std::string_view table, std::string_view column) {
  const STable* t = FindTable(table);
  if (!t) return 0;
  for (const SColumn& c : t->columns)
    if (platform::jet::SameName(c.name, std::string(column)))
      return c.type == FieldType::Text ? (c.size == 0 ? 255 : c.size) : 0;
  return 0;
}

// Each of these creates one table without its relations. Those link two tables, so they can be
// added only when both exist.
bool CreateCampaignsTable(Database& db) { return CreateTable(db, "Campaigns"); }
bool CreateWavesTable(Database& db) { return CreateTable(db, "Waves"); }
bool CreateVolumesTable(Database& db) { return CreateTable(db, "Volumes"); }
bool CreateQuestionsTable(Database& db) { return CreateTable(db, "Questions"); }
bool CreateQuestionMatchingsTable(Database& db) { return CreateTable(db, "QuestionMatchings"); }
bool CreateQuestionClassesTable(Database& db) { return CreateTable(db, "QuestionClasses"); }
bool CreateQuestionCaptionsTable(Database& db) { return CreateTable(db, "QuestionCaptions"); }
bool CreateModalitiesTable(Database& db) { return CreateTable(db, "Modalities"); }
bool CreateModalityMatchingsTable(Database& db) { return CreateTable(db, "ModalityMatchings"); }
bool CreateModalityCaptionsTable(Database& db) { return CreateTable(db, "ModalityCaptions"); }
bool CreateLanguagesTable(Database& db) { return CreateTable(db, "Languages"); }
bool CreateVersionsTable(Database& db) { return CreateTable(db, "Versions"); }
bool CreateModalityMergingsTable(Database& db) { return CreateTable(db, "ModalityMergings"); }

}  // namespace tide
