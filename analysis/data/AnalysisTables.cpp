/*
 * Creates the analysts' tables in a survey database, decides whether a file is such a database,
 * and stores numeric profiles and weighting targets. The creators describe a table with the small
 * field and index helpers and pass it to Ensure, which leaves an existing table alone. The profile
 * functions open one shared table, find a row through its primary index, and keep the reference
 * lists as delimited text. Exceptions from the database layer are caught here and turned into an
 * SMessage with a false result.
 */
#include "analysis/data/AnalysisTables.h"
#include "analysis/data/DataErrors.h"

#include <cerrno>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz::stx {

using platform::jet::Database;
using platform::jet::FieldType;
using platform::jet::IndexDef;
using platform::jet::TableDef;

namespace {

constexpr const char* kNumericProfiles = "STX ListeNumerique";

// The engine numbers such a field itself when a row is added, so code that adds rows reads the
// value back instead of setting it.
void Counter(TableDef& t, const char* name) {
  t.AddField(name, FieldType::Long, 4, platform::jet::dbAutoIncrField);
}
// Zero-length text is allowed so that an empty string can be stored in the field.
void Text(TableDef& t, const char* name, int size) {
  t.AddField(name, FieldType::Text, size).allowZeroLength = true;
}
void Memo(TableDef& t, const char* name) {
  t.AddField(name, FieldType::Memo).allowZeroLength = true;
}
// The index name matters: the profile functions select "PrimaryKey" by name before they seek.
void Primary(TableDef& t, const char* field) {
  t.indexes.push_back(IndexDef("PrimaryKey", {{field}}, true));
}
void Plain(TableDef& t, const char* name, std::vector<platform::jet::IndexField> fields) {
  t.indexes.push_back(IndexDef(name, std::move(fields)));
}

// Only the presence of the table is tested, not its columns, so a field added to a definition does
// not reach a table that already exists. CreateRecodeTable handles that case for its own late
// column.
bool Ensure(Database& db, const TableDef& t, SMessage& error) {
  try {
    if (!db.TableExists(t.name)) db.CreateTable(t);
    return true;
  } catch (const std::exception& e) {
    // The cast gives null for an exception that is not a JetError. Such an exception, like a
    // JetError of case kOther, gets the general message with the table name, the exception's text
    // and the path.
    const auto* jet = dynamic_cast<const platform::jet::JetError*>(&e);
    error = jet && jet->Case() != platform::jet::FailCase::kOther ? StepFailure(e, db.Path(), 0)
                                                                   : SMessage{64330, {t.name, e.what(), db.Path()}};
    return false;
  }
}

}  // namespace

// CodeVariable is a plain Long and not a counter, so whoever adds a row must supply a unique code.
bool CreateVariableTable(Database& db, SMessage& error) {
  TableDef t;
  t.name = "STX Variable";
  t.AddField("CodeVariable", FieldType::Long);
  Text(t, "Libelle", 50);
  t.AddField("TypeVariable", FieldType::Integer);
  for (const char* n : {"1", "2"}) {
    t.AddField(std::string("CodeQuestion") + n, FieldType::Long);
    Text(t, (std::string("ClesQuestion") + n).c_str(), 50);
    t.AddField(std::string("CodeRegroupement") + n, FieldType::Long);
  }
  Memo(t, "Themes");
  Memo(t, "Expression");
  t.AddField("NroTableReponse", FieldType::Integer);
  t.AddField("NbMaxReponse", FieldType::Integer);
  t.AddField("EstCumule", FieldType::Boolean);
  Primary(t, "CodeVariable");
  return Ensure(db, t, error);
}

bool CreateSubPopulationTable(Database& db, SMessage& error) {
  TableDef t;
  t.name = "STX ChampEtude";
  Counter(t, "CodeChamp");
  Text(t, "Libelle", 50);
  for (const char* n : {"Logique1", "Logique2", "Logique3"}) t.AddField(n, FieldType::Integer);
  Text(t, "Description", 255);
  Memo(t, "ConditionComplexe");
  // Four numbered groups of six columns, CodeQuestion1 to Bornes4, make 24 fields. The number is
  // part of the field name, so the loop bounds are part of the table's layout.
  for (int i = 1; i <= 4; ++i) {
    const std::string d = std::to_string(i);
    t.AddField("CodeQuestion" + d, FieldType::Long);
    Text(t, ("ClesQuestion" + d).c_str(), 50);
    t.AddField("CodeRegroupement" + d, FieldType::Long);
    t.AddField("TypeCondition" + d, FieldType::Integer);
    Text(t, ("Modalites" + d).c_str(), 255);
    Text(t, ("Bornes" + d).c_str(), 255);
  }
  Primary(t, "CodeChamp");
  Plain(t, "Libelle", {{"Libelle"}});
  return Ensure(db, t, error);
}

bool CreateProfileTable(Database& db, SMessage& error) {
  TableDef t;
  t.name = "STX ListeVariable";
  Counter(t, "NroListe");
  Text(t, "Libelle", 50);
  Memo(t, "ModalitesActives");
  Memo(t, "ModalitesIllustratives");
  Primary(t, "NroListe");
  Plain(t, "Index1", {{"Libelle"}});
  return Ensure(db, t, error);
}

bool CreateNumericProfileTable(Database& db, SMessage& error) {
  TableDef t;
  t.name = kNumericProfiles;
  Counter(t, "NroListe");
  Text(t, "Libelle", 50);
  Memo(t, "QuestionsActives");
  Memo(t, "QuestionsIllustratives");
  Primary(t, "NroListe");
  // GetNumericProfileList walks this index to return the profiles by name.
  Plain(t, "Index1", {{"Libelle"}});
  return Ensure(db, t, error);
}

bool CreateRecodeTable(Database& db, SMessage& error) {
  TableDef t;
  t.name = "STX Recode";
  Counter(t, "CodeRecodage");
  t.AddField("CodeQuestion", FieldType::Long);
  t.AddField("CodeRecodageQuestion", FieldType::Long);
  t.AddField("Type", FieldType::Integer);
  t.AddField("SousType", FieldType::Integer);
  Text(t, "Libelle", 50);
  Memo(t, "Regroupement");
  t.AddField("EstCumule", FieldType::Boolean);
  t.AddField("CodeNiveauDepart", FieldType::Long);
  t.AddField("CodeNiveauArrivee", FieldType::Long);
  Text(t, "Unite", 50);
  t.AddField("EstMoins", FieldType::Boolean);
  t.AddField("EstPlus", FieldType::Boolean);
  t.AddField("EstEntier", FieldType::Boolean);
  t.AddField("DateType", FieldType::Integer);
  Primary(t, "CodeRecodage");
  Plain(t, "Index1", {{"CodeQuestion"}, {"CodeRecodageQuestion"}});
  Plain(t, "Libelle", {{"Libelle"}});
  if (!Ensure(db, t, error)) return false;
  try {
    // Ensure does not alter an existing table, so the real columns are read back. A table just
    // created already has DateType and skips the change.
    const TableDef have = db.GetTableDef(t.name);
    bool hasDateType = false;
    for (const auto& f : have.fields) hasDateType |= f.name == "DateType";
    if (!hasDateType) {
      db.AddField(t.name, platform::jet::FieldDef("DateType", FieldType::Integer));
      // Existing rows get -1 so that they do not keep an empty value in the new column.
      db.Execute("UPDATE [STX Recode] SET [DateType] = -1");
    }
    return true;
  } catch (const std::exception& e) {
    error = {64331, {"DateType", e.what(), db.Path()}};
    return false;
  }
}

bool CreateWeightingTable(Database& db, SMessage& error) {
  TableDef t;
  t.name = "STX Redressement";
  Counter(t, "CodeRedressement");
  Text(t, "Libelle", 50);
  Text(t, "Description", 255);
  Memo(t, "Valeurs");
  t.AddField("NTotal", FieldType::Double);
  Primary(t, "CodeRedressement");
  Plain(t, "Libelle", {{"Libelle"}});
  return Ensure(db, t, error);
}

bool CreateStyleTable(Database& db, SMessage& error) {
  TableDef t;
  t.name = "STX Style";
  Counter(t, "CodeStyle");
  Text(t, "Libelle", 50);
  Memo(t, "Calculs");
  Primary(t, "CodeStyle");
  Plain(t, "Index1", {{"Libelle"}});
  return Ensure(db, t, error);
}

bool CheckSurveyDatabase(const std::string& path, SMessage* reason) {
  // Callers may pass no reason, so the message is stored only when there is a place for it. The
  // constant false lets each check refuse in a single statement.
  auto refuse = [&](SMessage why) {
    if (reason) *reason = std::move(why);
    return false;
  };
  // Only an existing database file is opened: nothing is created, nothing written before it is
  // known.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Missing, or there and refused: each worded as what it is.
    std::error_code ec;
    // The overload with an error code reports a failure through ec instead of throwing, which
    // matters because this part lies outside the try block below.
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return refuse({64493});
    if (errno == EACCES) return refuse({64492});
    return refuse({64332});
  }
  char header[16] = {};
  in.read(header, sizeof header);
  // A file shorter than 16 bytes, an empty one included, fails on the byte count. The explicit
  // length of 16 keeps the closing zero byte of the signature in the comparison; without it the
  // view would end at 15.
  if (in.gcount() != sizeof header ||
      std::string_view(header, sizeof header) != std::string_view("SQLite format 3\0", 16))
    return refuse({64333});
  in.close();
  try {
    bool hasLevelLink = false;
    {
      // This handle lives only inside the inner block, so it is closed before the file is opened a
      // second time for the change.
      Database db = Database::Open(path, true);
      for (const char* table : {"Questionnaire", "Modalite", "Propriete"})
        if (!db.TableExists(table))
          return refuse({64334, {table}});
      bool hasCode = false, hasIndent = false;
      for (const auto& f : db.GetTableDef("Questionnaire").fields) {
        // A missing IsLevelLink is noted but does not refuse the file, unlike a missing
        // CodeQuestion or Indent.
        hasLevelLink = hasLevelLink || f.name == "IsLevelLink";
        hasCode = hasCode || f.name == "CodeQuestion";
        hasIndent = hasIndent || f.name == "Indent";
      }
      if (!hasCode || !hasIndent) return refuse({64335, {"Questionnaire"}});
    }
    // With the field present the file is accepted without being opened for writing.
    if (hasLevelLink) return true;
    Database db = Database::Open(path);
    if (db.IsReadOnly()) return true;
    db.AddField("Questionnaire", platform::jet::FieldDef("IsLevelLink", FieldType::Boolean, 2));
    return true;
  } catch (const std::exception& e) {
    // This also covers the second opening and the adding of the field: a file that has the
    // survey's tables is still refused if that step throws.
    return refuse(LayerFailure(e));
  } catch (...) {
    return refuse({64337});
  }
}

std::vector<std::string> RecodeColumns(std::int32_t fileVersion) {
  // The order differs from that of the table definition, where SousType follows Type. Positions in
  // this list are therefore not field positions in the table.
  std::vector<std::string> columns = {"CodeRecodage", "CodeQuestion",     "CodeRecodageQuestion",
                                      "Type",         "Libelle",          "Regroupement",
                                      "EstCumule",    "CodeNiveauDepart", "CodeNiveauArrivee",
                                      "Unite",        "EstMoins",         "EstPlus",
                                      "EstEntier",    "SousType"};
  // Version 402 gives 14 names and version 403 gives 15.
  if (fileVersion > 402) columns.push_back("DateType");
  return columns;
}

std::string JoinReferences(const std::vector<std::string>& references) {
  std::string text;
  // The bar closes each entry instead of separating entries: "12", "" and "7" become "12|0|7|". An
  // empty list gives an empty text. A reference must not contain a bar itself, as nothing escapes
  // it.
  for (const auto& r : references) text += (r.empty() ? "0" : r) + "|";
  return text;
}

// Reverses JoinReferences, except that an empty position comes back as "0". The closing bar adds
// no extra entry, because the loop ends when start reaches the end of the text.
std::vector<std::string> SplitReferences(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('|', start);
    // A text without the closing bar is accepted, and its last entry runs to the end.
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The table is created first when needed, so a profile can be saved in a database that has none
// yet. On success profile.code holds the number of the stored row.
bool SaveNumericProfile(Database& db, NumericProfile& profile, SMessage& error) {
  if (!CreateNumericProfileTable(db, error)) return false;
  try {
    platform::jet::Recordset rs = db.OpenRecordset(kNumericProfiles);
    rs.SetIndex("PrimaryKey");
    // The seek decides between change and addition. A code that matches no row leads to a new row
    // with a number from the counter, and the code passed in is not kept.
    if (rs.SeekKeys("=", profile.code))
      rs.Edit();
    else
      rs.AddNew();
    rs.SetField("Libelle", profile.name);
    rs.SetField("QuestionsActives", JoinReferences(profile.active));
    rs.SetField("QuestionsIllustratives", JoinReferences(profile.illustrative));
    rs.Update();
    // After Update the current row need not be the one just written, so the bookmark moves there
    // before the counter is read.
    rs.SetBookmark(rs.LastModified());
    profile.code = rs.GetField("NroListe").AsLong();
    return true;
  } catch (const platform::jet::JetError& e) {
    error = StepFailure(e, db.Path(), 64455);
  } catch (const std::exception&) {
    error = UnknownError(db.Path(), 64455);
  }
  return false;
}

bool ReadNumericProfile(Database& db, std::int32_t code, NumericProfile& profile,
                        SMessage& error) {
  try {
    platform::jet::Recordset rs = db.OpenRecordset(kNumericProfiles);
    rs.SetIndex("PrimaryKey");
    // An unknown code returns false with error and profile unchanged, so a caller can tell it from
    // a failed read, which sets error.
    if (!rs.SeekKeys("=", code)) return false;
    profile.code = code;
    profile.name = rs.GetField("Libelle").ToText();
    profile.active = SplitReferences(rs.GetField("QuestionsActives").ToText());
    profile.illustrative = SplitReferences(rs.GetField("QuestionsIllustratives").ToText());
    return true;
  } catch (const platform::jet::JetError& e) {
    error = StepFailure(e, db.Path(), 64454);
  } catch (const std::exception&) {
    error = UnknownError(db.Path(), 64454);
  }
  return false;
}

bool GetNumericProfileList(Database& db, std::vector<NumericProfile>& list, SMessage& error) {
  try {
    // A database without the table is a normal state and gives success with nothing added.
    if (!db.TableExists(kNumericProfiles)) return true;
    platform::jet::Recordset rs = db.OpenRecordset(kNumericProfiles);
    rs.SetIndex("Index1");
    // Entries are appended and the list is not emptied first. If reading fails midway, the
    // profiles already read stay in it.
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
      list.push_back({rs.GetField("NroListe").ToLong(0), rs.GetField("Libelle").ToText(),
                      SplitReferences(rs.GetField("QuestionsActives").ToText()),
                      SplitReferences(rs.GetField("QuestionsIllustratives").ToText())});
    return true;
  } catch (const platform::jet::JetError& e) {
    error = StepFailure(e, db.Path(), 64454);
  } catch (const std::exception&) {
    error = UnknownError(db.Path(), 64454);
  }
  return false;
}

bool DeleteNumericProfile(Database& db, std::int32_t code, SMessage& error) {
  try {
    platform::jet::Recordset rs = db.OpenRecordset(kNumericProfiles);
    rs.SetIndex("PrimaryKey");
    // A code that is not stored is no error; the function still returns true.
    if (rs.SeekKeys("=", code)) rs.Delete();
    return true;
  } catch (const platform::jet::JetError& e) {
    error = StepFailure(e, db.Path(), 64456);
  } catch (const std::exception&) {
    error = UnknownError(db.Path(), 64456);
  }
  return false;
}

std::string FormatTargets(const std::vector<double>& targets) {
  std::string text;
  char buf[32];
  for (double v : targets) {
    // This form of to_chars writes the shortest text that reads back to the same double, with a
    // point whatever the locale, and 32 characters are enough for it. No closing zero is written,
    // so the length comes from r.ptr. The values 1.5 and 20 become "1.5@20@".
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    text.append(buf, r.ptr);
    text += '@';
  }
  return text;
}

std::vector<double> ParseTargets(const std::string& text) {
  std::vector<double> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('@', start);
    if (end == std::string::npos) end = text.size();
    std::string value = text.substr(start, end - start);
    // from_chars accepts only the point, so "12,5" becomes "12.5" first.
    for (char& c : value)
      if (c == ',') c = '.';
    // from_chars leaves v alone when it cannot read a number, so an empty or unreadable piece
    // counts as 0 and later targets keep their positions: "1@@2" gives 1, 0 and 2.
    double v = 0;
    const char* b = value.data();
    // from_chars does not accept a leading plus sign, so it is stepped over and "+3" reads as 3.
    if (!value.empty() && value[0] == '+') ++b;
    std::from_chars(b, value.data() + value.size(), v);
    out.push_back(v);
    start = end + 1;
  }
  return out;
}

}  // namespace zizuzoz::stx
