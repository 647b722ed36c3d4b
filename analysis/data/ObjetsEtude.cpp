/*
 * Stores the analysts' objects as rows of the survey database and reads them back, with one save,
 * list and delete function for each kind of object. A save first makes sure its table exists, then
 * finds or adds the row, fills its fields and commits it with Update; where the table numbers its
 * own rows, the new code goes back into the caller's object. A list appends to the caller's
 * container and leaves question references as stored codes and keys. Exceptions caught here go
 * through DbError, which turns them into a message and the false return. Numbers inside text
 * columns are written and parsed without regard to locale.
 */
#include "analysis/data/ObjetsEtude.h"

#include <charconv>
#include <exception>
#include <string_view>
#include <utility>

#include "analysis/data/AnalysisTables.h"
#include "analysis/data/DataErrors.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Recodage.h"
#include "analysis/variables/Recodages.h"
#include "platform/strings/StringTable.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

using platform::jet::Recordset;

namespace {

// Appends the node, then its children one level deeper, so a parent precedes its subtree. The
// depth field is what lets the flat text describe a tree: depths 0, 1, 2, 1 mean a root with two
// children, the first of which has one child.
void WriteNode(const CNoeudRedressement& node, int depth, std::string& out) {
  out += CompactReference(node.m_question) + "|" + std::to_string(depth) + "|" + std::to_string(node.m_kind) + "|" +
         stx::FormatTargets(node.m_targets) + "#";
  for (const auto& child : node.m_children) WriteNode(child, depth + 1, out);
}

// What each operation does, as the message names it.
unsigned WhatFailed(std::string_view where) {
  // The keys must equal the `where` texts passed to DbError in this file, which are not always the
  // function's own name: SaveRecode passes "SauverRecodage" and ReadRecodes passes "LoadRecodes".
  static const std::pair<std::string_view, unsigned> kPhrases[] = {
      {"ReadSubPopulationList", 64430}, {"SaveSubPopulation", 64431}, {"DeleteSubPopulation", 64432},
      {"GetWeightingList", 64433},      {"SaveWeighting", 64434},     {"DeleteWeighting", 64435},
      {"GetProfileList", 64436},        {"SaveProfile", 64437},       {"DeleteProfile", 64438},
      {"GetStyleList", 64439},          {"SaveStyle", 64440},         {"DeleteStyle", 64441},
      {"ReadComputedVariables", 64442}, {"SaveVariable", 64443},      {"DeleteVariable", 64444},
      {"LoadRecodes", 64445},           {"SauverRecodage", 64446},    {"DeleteRecode", 64447}};
  for (const auto& [name, id] : kPhrases)
    if (name == where) return id;
  // A name that is not in the table still gets a phrase, so a new operation without an entry
  // reports this general one.
  return 64448;
}

// Fills `error` from the exception, the database path and the operation's phrase. It returns false
// in every case so that a catch block can return its result directly.
bool DbError(const std::exception& e, const platform::jet::Database& db, const char* where, SMessage& error) {
  error = StepFailure(e, db.Path(), WhatFailed(where));
  return false;
}

// Seeks `code` on the primary key: edit when found, else add.
void EditOrAdd(Recordset& rs, std::int32_t code) {
  // The seek looks up the current index, so the index has to be chosen first.
  rs.SetIndex("PrimaryKey");
  // Either branch only opens an edit buffer: the caller must set the fields and then call Update,
  // or nothing is stored. The code itself is not written on the add branch, because the table's
  // counter supplies it.
  if (rs.SeekKeys("=", code))
    rs.Edit();
  else
    rs.AddNew();
}

// Commits the pending edit or addition and returns the row's code. After an addition the current
// record is not the new row, so the recordset moves to the last modified bookmark before the
// counter field is read.
std::int32_t UpdateAndCode(Recordset& rs, const char* codeField) {
  rs.Update();
  rs.SetBookmark(rs.LastModified());
  return rs.GetField(codeField).AsLong();
}

// Shared by the delete functions; `where` selects the phrase of the message if the database
// throws.
bool DeleteByCode(platform::jet::Database& db, const char* table, std::int32_t code, const char* where,
                  SMessage& error) {
  try {
    Recordset rs = db.OpenRecordset(table);
    rs.SetIndex("PrimaryKey");
    // A code with no row is not an error: nothing is deleted and the result is still true.
    if (rs.SeekKeys("=", code)) rs.Delete();
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, where, error);
  }
}

// Cuts the text at each separator. A final separator adds no empty piece, while one in the middle
// does: "3;7;" gives "3" and "7", "1;;2" gives "1", "" and "2", and an empty text gives no pieces.
std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Writes a number with at most 15 significant digits and a point as decimal sign, whatever the
// locale: 18.5 gives "18.5" and 0.1 + 0.2 gives "0.3". The longest such text, with sign and
// exponent, fits well within the 32 characters.
std::string Bound(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  // to_chars writes no terminating zero, so the length comes from the returned end pointer.
  return std::string(buf, r.ptr);
}

// Takes its text by value because it changes commas into points, so "2,5" and "2.5" both give 2.5.
double ReadNumber(std::string s) {
  for (char& c : s)
    if (c == ',') c = '.';
  double v = 0;
  // Parsing stops at the first character that does not belong to a number. With an empty or
  // unreadable text `v` keeps its 0.
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

}  // namespace

// Joins the three parts that EncodeQuestionKeys fills in: code 12, keys "3" and regrouping 0 give
// "12@3@0". The save functions below store the same three parts in separate columns instead.
std::string CompactReference(const CQuestionAna* question) {
  std::int32_t code = 0, regrouping = 0;
  std::string keys;
  CEtude::EncodeQuestionKeys(question, code, keys, regrouping);
  return std::to_string(code) + "@" + keys + "@" + std::to_string(regrouping);
}

// The root is written at depth 0. As each node ends with "#", the text after "~" also ends with
// one.
std::string WeightingDefinition(const CRedressement& weighting) {
  std::string out = CompactReference(weighting.m_question) + "~";
  WriteNode(weighting.m_root, 0, out);
  return out;
}

bool SaveWeighting(platform::jet::Database& db, CRedressement& weighting, SMessage& error) {
  // Table creation stays outside the try block: it fills `error` itself, and its message must not
  // be replaced by the one for a failed save.
  if (!stx::CreateWeightingTable(db, error)) return false;
  try {
    Recordset rs = db.OpenRecordset("STX Redressement");
    EditOrAdd(rs, weighting.m_code);
    // The definition is rebuilt from the tree at each save, so a text already held in the object
    // is overwritten, even if the update then fails.
    weighting.m_definition = WeightingDefinition(weighting);
    rs.SetField("Libelle", weighting.m_name);
    rs.SetField("Description", weighting.m_description);
    rs.SetField("NTotal", weighting.m_total);
    rs.SetField("Valeurs", weighting.m_definition);
    // The object takes its code only after the update succeeded; with that code, the next save
    // finds this row and edits it.
    weighting.m_code = UpdateAndCode(rs, "CodeRedressement");
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "SaveWeighting", error);
  }
}

bool GetWeightingList(platform::jet::Database& db, ObArray<CRedressement>& list, SMessage& error) {
  // The fixed entry is added before the database is touched, so it is in the list even when the
  // table is absent or the read fails.
  auto none = std::make_unique<CRedressement>();
  none->m_code = -1;
  // The program's own text (string 63112), English where no table is registered.
  if (!platform::strings::LoadString(63112, none->m_name)) none->m_name = "No Weighting";
  list.push_back(std::move(none));
  try {
    // The table is created by the first save, so its absence means that nothing is stored yet and
    // counts as success.
    if (!db.TableExists("STX Redressement")) return true;
    Recordset rs = db.OpenRecordset("STX Redressement");
    rs.SetIndex("Libelle");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      auto w = std::make_unique<CRedressement>();
      w->m_code = rs.GetField("CodeRedressement").ToLong(0);
      w->m_name = rs.GetField("Libelle").ToText();
      w->m_description = rs.GetField("Description").ToText();
      w->m_total = rs.GetField("NTotal").ToDouble(0);
      // Only the definition's text is loaded; the tree under m_root is not built here.
      w->m_definition = rs.GetField("Valeurs").ToText();
      list.push_back(std::move(w));
    }
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "GetWeightingList", error);
  }
}

bool DeleteWeighting(platform::jet::Database& db, std::int32_t code, SMessage& error) {
  return DeleteByCode(db, "STX Redressement", code, "DeleteWeighting", error);
}

// Writes one row holding the texts, three logical operators and four conditions, the latter in
// columns numbered from 1. ReadSubPopulationList relies on the same column names and text formats,
// so the two must change together.
bool SaveSubPopulation(platform::jet::Database& db, CChampEtude& s, SMessage& error) {
  if (!stx::CreateSubPopulationTable(db, error)) return false;
  try {
    Recordset rs = db.OpenRecordset("STX ChampEtude");
    EditOrAdd(rs, s.m_code);
    rs.SetField("Libelle", s.m_name);
    rs.SetField("Description", s.m_description);
    // There is no column for the flag: the reader takes any non-empty text as a complex condition.
    // The text is therefore blanked when the flag is off, or the object would come back as
    // complex.
    rs.SetField("ConditionComplexe", s.m_complex ? s.m_complexText : std::string());
    for (int i = 0; i < 3; ++i)
      rs.SetField("Logique" + std::to_string(i + 1), static_cast<std::int32_t>(s.m_operators[static_cast<std::size_t>(i)]));
    for (int i = 0; i < 4; ++i) {
      const CChampCondition& c = s.m_conditions[static_cast<std::size_t>(i)];
      const std::string d = std::to_string(i + 1);
      // The stored keys are the starting values and a resolved question replaces them. A condition
      // whose question was never resolved thus keeps its reference when it is saved again.
      std::int32_t code = c.m_keys.m_code, regrouping = c.m_keys.m_regroupingCode;
      std::string keys = c.m_keys.m_keys;
      if (c.m_question) CEtude::EncodeQuestionKeys(c.m_question, code, keys, regrouping);
      rs.SetField("CodeQuestion" + d, code);
      rs.SetField("ClesQuestion" + d, keys);
      rs.SetField("CodeRegroupement" + d, regrouping);
      rs.SetField("TypeCondition" + d, static_cast<std::int32_t>(c.m_kind));
      std::string responses;
      // Each code is followed by ";", the last one too: responses 3 and 7 give "3;7;", and no
      // responses give an empty text.
      for (std::int32_t r : c.m_responses) responses += std::to_string(r) + ";";
      rs.SetField("Modalites" + d, responses);
      // Both bounds share one column, lower first: 18 and 24.5 give "18;24.5".
      rs.SetField("Bornes" + d, Bound(c.m_lower) + ";" + Bound(c.m_upper));
    }
    s.m_code = UpdateAndCode(rs, "CodeChamp");
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "SaveSubPopulation", error);
  }
}

bool ReadSubPopulationList(platform::jet::Database& db, ObArray<CChampEtude>& list, SMessage& error) {
  // As with weightings, the fixed entry goes in first and does not depend on the table.
  auto all = std::make_unique<CChampEtude>();
  all->m_code = -1;
  if (!platform::strings::LoadString(63111, all->m_name)) all->m_name = "All interviews";
  list.push_back(std::move(all));
  try {
    if (!db.TableExists("STX ChampEtude")) return true;
    Recordset rs = db.OpenRecordset("STX ChampEtude");
    rs.SetIndex("Libelle");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      auto s = std::make_unique<CChampEtude>();
      s->m_code = rs.GetField("CodeChamp").ToLong(0);
      s->m_name = rs.GetField("Libelle").ToText();
      s->m_description = rs.GetField("Description").ToText();
      s->m_complexText = rs.GetField("ConditionComplexe").ToText();
      // The flag is derived from the text, the counterpart of the blanking done in
      // SaveSubPopulation.
      s->m_complex = !s->m_complexText.empty();
      for (int i = 0; i < 3; ++i)
        s->m_operators[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(rs.GetField("Logique" + std::to_string(i + 1)).ToLong(0));
      for (int i = 0; i < 4; ++i) {
        CChampCondition& c = s->m_conditions[static_cast<std::size_t>(i)];
        const std::string d = std::to_string(i + 1);
        // The reference is kept as keys; c.m_question is not set by this function.
        c.m_keys.m_code = rs.GetField("CodeQuestion" + d).ToLong(0);
        c.m_keys.m_keys = rs.GetField("ClesQuestion" + d).ToText();
        c.m_keys.m_regroupingCode = rs.GetField("CodeRegroupement" + d).ToLong(0);
        c.m_kind = static_cast<std::int16_t>(rs.GetField("TypeCondition" + d).ToLong(0));
        for (const auto& r : SplitText(rs.GetField("Modalites" + d).ToText(), ';'))
          c.m_responses.push_back(static_cast<std::int32_t>(ReadNumber(r)));
        // Anything other than exactly two pieces, such as an empty column, gives 0 for both bounds
        // rather than half of a range.
        const auto bounds = SplitText(rs.GetField("Bornes" + d).ToText(), ';');
        c.m_lower = bounds.size() == 2 ? ReadNumber(bounds[0]) : 0;
        c.m_upper = bounds.size() == 2 ? ReadNumber(bounds[1]) : 0;
      }
      list.push_back(std::move(s));
    }
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "ReadSubPopulationList", error);
  }
}

bool DeleteSubPopulation(platform::jet::Database& db, std::int32_t code, SMessage& error) {
  return DeleteByCode(db, "STX ChampEtude", code, "DeleteSubPopulation", error);
}

namespace {

// Gives the stored code for a level index, falling back to the first level when the index is
// negative or too large, and to 0 when there are no levels. With codes 10, 20, 30, index 1 gives
// 20 and index 5 gives 10.
std::int32_t LevelCode(const std::vector<std::int32_t>& codes, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < codes.size() ? codes[static_cast<std::size_t>(index)]
                                                                      : (codes.empty() ? 0 : codes[0]);
}

// The reverse of LevelCode, by linear search; the first match wins. With codes 10, 20, 30, code 20
// gives 1 and an unknown 99 gives 0, the first level.
std::int32_t LevelIndex(const std::vector<std::int32_t>& codes, std::int32_t code) {
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return static_cast<std::int32_t>(i);
  return 0;
}

}  // namespace

// Stores level codes rather than indexes, so a row still points to the same level if the order of
// the study's levels changes. `levelCodes` must be in the order that the recode's level indexes
// refer to.
bool SaveRecode(platform::jet::Database& db, std::int32_t fileVersion, CRecodage& recode,
                const std::vector<std::int32_t>& levelCodes, SMessage& error) {
  // A table that could not be made is that step's failure, not a table
  // the next step cannot find.
  if (!stx::CreateRecodeTable(db, error)) return false;
  try {
    Recordset rs = db.OpenRecordset("STX Recode");
    EditOrAdd(rs, recode.m_id);
    rs.SetField("Libelle", recode.m_label);
    rs.SetField("CodeQuestion", recode.m_questionCode);
    rs.SetField("CodeRecodageQuestion", recode.m_sourceId);
    rs.SetField("Type", static_cast<std::int32_t>(recode.GetKind()));
    rs.SetField("SousType", static_cast<std::int32_t>(recode.GetSubType()));
    rs.SetField("EstCumule", recode.IsCumulative());
    rs.SetField("Regroupement", recode.GetText());
    rs.SetField("CodeNiveauDepart", LevelCode(levelCodes, recode.GetSourceLevel()));
    rs.SetField("CodeNiveauArrivee", LevelCode(levelCodes, recode.GetTargetLevel()));
    rs.SetField("Unite", recode.GetUnit());
    rs.SetField("EstMoins", recode.HasLowerClass());
    rs.SetField("EstPlus", recode.HasUpperClass());
    rs.SetField("EstEntier", recode.IsInteger());
    // Files up to version 402 have no such column, so the field must not be touched there;
    // ReadRecodes makes the same test.
    if (fileVersion > 402) rs.SetField("DateType", static_cast<std::int32_t>(recode.GetDateType()));
    recode.m_id = UpdateAndCode(rs, "CodeRecodage");
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "SauverRecodage", error);
  }
}

// Appends one object per row whose kind the factory knows. Rows read before an exception stay in
// `recodes`, although the result is then false.
bool ReadRecodes(platform::jet::Database& db, std::int32_t fileVersion, CEtude* study,
                 const std::vector<std::int32_t>& levelCodes, std::vector<std::unique_ptr<CRecodage>>& recodes,
                 SMessage& error) {
  try {
    if (!db.TableExists("STX Recode")) return true;
    Recordset rs = db.OpenRecordset("STX Recode");
    rs.SetIndex("Index1");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      auto r = CreateRecodage(static_cast<std::int16_t>(rs.GetField("Type").ToLong(-1)), study);
      // The row is passed over without a message and stays in the table.
      if (!r) continue;
      r->m_id = rs.GetField("CodeRecodage").ToLong(0);
      r->m_label = rs.GetField("Libelle").ToText();
      r->m_questionCode = rs.GetField("CodeQuestion").ToLong(0);
      r->m_sourceId = rs.GetField("CodeRecodageQuestion").ToLong(0);
      r->SetSubType(static_cast<std::int16_t>(rs.GetField("SousType").ToLong(0)));
      r->SetCumulative(rs.GetField("EstCumule").ToLong(0) != 0);
      r->SetText(rs.GetField("Regroupement").ToText());
      r->SetUnit(rs.GetField("Unite").ToText());
      r->SetLowerClass(rs.GetField("EstMoins").ToLong(0) != 0);
      r->SetUpperClass(rs.GetField("EstPlus").ToLong(0) != 0);
      r->SetInteger(rs.GetField("EstEntier").ToLong(0) != 0);
      // For older files the date type stays as the factory made it.
      if (fileVersion > 402) r->SetDateType(static_cast<std::int16_t>(rs.GetField("DateType").ToLong(-1)));
      r->SetSourceLevel(LevelIndex(levelCodes, rs.GetField("CodeNiveauDepart").ToLong(0)));
      r->SetTargetLevel(LevelIndex(levelCodes, rs.GetField("CodeNiveauArrivee").ToLong(0)));
      // Called once all the stored fields are set, and before the recode is handed to the caller,
      // so it can work from the complete row.
      r->CompleteAfterLoad();
      recodes.push_back(std::move(r));
    }
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "LoadRecodes", error);
  }
}

bool DeleteRecode(platform::jet::Database& db, std::int32_t code, SMessage& error) {
  return DeleteByCode(db, "STX Recode", code, "DeleteRecode", error);
}

// The two texts are stored as they are, without parsing: `first` holds the active part and
// `second` the illustrative part.
bool SaveProfile(platform::jet::Database& db, StoredTexts& profile, SMessage& error) {
  if (!stx::CreateProfileTable(db, error)) return false;
  try {
    Recordset rs = db.OpenRecordset("STX ListeVariable");
    EditOrAdd(rs, profile.code);
    rs.SetField("Libelle", profile.name);
    rs.SetField("ModalitesActives", profile.first);
    rs.SetField("ModalitesIllustratives", profile.second);
    profile.code = UpdateAndCode(rs, "NroListe");
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "SaveProfile", error);
  }
}

bool GetProfileList(platform::jet::Database& db, std::vector<StoredTexts>& list, SMessage& error) {
  // Added before the table is looked for, so the list has this entry whatever the database holds.
  list.push_back({-1, "{None}", {}, {}});
  try {
    if (!db.TableExists("STX ListeVariable")) return true;
    Recordset rs = db.OpenRecordset("STX ListeVariable");
    rs.SetIndex("Index1");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
      list.push_back({rs.GetField("NroListe").ToLong(0), rs.GetField("Libelle").ToText(),
                      rs.GetField("ModalitesActives").ToText(), rs.GetField("ModalitesIllustratives").ToText()});
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "GetProfileList", error);
  }
}

bool DeleteProfile(platform::jet::Database& db, std::int32_t code, SMessage& error) {
  return DeleteByCode(db, "STX ListeVariable", code, "DeleteProfile", error);
}

bool SaveStyle(platform::jet::Database& db, StoredTexts& style, SMessage& error) {
  if (!stx::CreateStyleTable(db, error)) return false;
  try {
    Recordset rs = db.OpenRecordset("STX Style");
    EditOrAdd(rs, style.code);
    rs.SetField("Libelle", style.name);
    // `second` has no column in this table, so a text set there is not saved; GetStyleList returns
    // it empty.
    rs.SetField("Calculs", style.first);
    style.code = UpdateAndCode(rs, "CodeStyle");
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "SaveStyle", error);
  }
}

// Without a table the list is left unchanged and the result is true, as there is no fixed entry to
// add.
bool GetStyleList(platform::jet::Database& db, std::vector<StoredTexts>& list, SMessage& error) {
  try {
    if (!db.TableExists("STX Style")) return true;
    Recordset rs = db.OpenRecordset("STX Style");
    rs.SetIndex("Index1");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
      list.push_back({rs.GetField("CodeStyle").ToLong(0), rs.GetField("Libelle").ToText(),
                      rs.GetField("Calculs").ToText(), {}});
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "GetStyleList", error);
  }
}

bool DeleteStyle(platform::jet::Database& db, std::int32_t code, SMessage& error) {
  return DeleteByCode(db, "STX Style", code, "DeleteStyle", error);
}

// ReadComputedVariables opens the table without testing for it, so ask here first when the
// database may have no computed variables.
bool HasComputedVariables(platform::jet::Database& db) { return db.TableExists("STX Variable"); }

// The variable is const because nothing comes back from the table: its code is chosen by the
// caller and not by a counter.
bool SaveVariable(platform::jet::Database& db, const CEtude& study, const CQuestionCalculee& v,
                  SMessage& error) {
  if (!stx::CreateVariableTable(db, error)) return false;
  try {
    Recordset rs = db.OpenRecordset("STX Variable");
    rs.SetIndex("PrimaryKey");
    // EditOrAdd does not serve here, since a new row must also receive the caller's code. On an
    // existing row the code already matches and is left alone.
    if (rs.SeekKeys("=", v.m_code)) {
      rs.Edit();
    } else {
      rs.AddNew();
      rs.SetField("CodeVariable", v.m_code);
    }
    rs.SetField("Libelle", v.m_caption);
    rs.SetField("TypeVariable", static_cast<std::int32_t>(v.m_kind));
    rs.SetField("NroTableReponse", v.m_responseTable);
    rs.SetField("NbMaxReponse", v.m_maxResponses);
    rs.SetField("Expression", v.GetDefinitionText(study));
    rs.SetField("Themes", v.m_themes);
    // Parallel arrays let one loop write both question references; index 0 goes to the columns
    // ending in 1 and index 1 to those ending in 2.
    const CQuestionAna* questions[] = {v.m_question1, v.m_question2};
    const CQuestionKeys* keys[] = {&v.m_keys1, &v.m_keys2};
    for (int i = 0; i < 2; ++i) {
      const std::string d = std::to_string(i + 1);
      std::int32_t code = keys[i]->m_code, regrouping = keys[i]->m_regroupingCode;
      std::string values = keys[i]->m_keys;
      // A resolved question takes precedence over the stored keys, as in SaveSubPopulation;
      // without one, the keys are written back unchanged.
      if (questions[i]) CEtude::EncodeQuestionKeys(questions[i], code, values, regrouping);
      rs.SetField("CodeQuestion" + d, code);
      rs.SetField("ClesQuestion" + d, values);
      rs.SetField("CodeRegroupement" + d, regrouping);
    }
    rs.Update();
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "SaveVariable", error);
  }
}

bool ReadComputedVariables(platform::jet::Database& db, std::vector<std::unique_ptr<CQuestionCalculee>>& list,
                           SMessage& error) {
  try {
    Recordset rs = db.OpenRecordset("STX Variable");
    // This index gives the rows in code order.
    rs.SetIndex("PrimaryKey");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      auto v = std::make_unique<CQuestionCalculee>();
      v->m_code = rs.GetField("CodeVariable").ToLong(0);
      v->m_caption = rs.GetField("Libelle").ToText();
      v->m_kind = static_cast<std::int16_t>(rs.GetField("TypeVariable").ToLong(0));
      v->m_responseTable = rs.GetField("NroTableReponse").ToLong(0);
      v->m_maxResponses = rs.GetField("NbMaxReponse").ToLong(0);
      // The definition's text is taken over as it stands, for every kind of variable; it is not
      // interpreted here.
      v->m_expression = rs.GetField("Expression").ToText();
      v->m_themes = rs.GetField("Themes").ToText();
      // Only the keys are filled; the question pointers are left for a later resolving step.
      CQuestionKeys* keys[] = {&v->m_keys1, &v->m_keys2};
      for (int i = 0; i < 2; ++i) {
        const std::string d = std::to_string(i + 1);
        keys[i]->m_code = rs.GetField("CodeQuestion" + d).ToLong(0);
        keys[i]->m_keys = rs.GetField("ClesQuestion" + d).ToText();
        keys[i]->m_regroupingCode = rs.GetField("CodeRegroupement" + d).ToLong(0);
      }
      list.push_back(std::move(v));
    }
    return true;
  } catch (const std::exception& e) {
    return DbError(e, db, "ReadComputedVariables", error);
  }
}

bool DeleteVariable(platform::jet::Database& db, std::int32_t code, SMessage& error) {
  return DeleteByCode(db, "STX Variable", code, "DeleteVariable", error);
}

}  // namespace zizuzoz
