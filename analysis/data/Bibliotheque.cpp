/*
 * Stores weightings, recodes and styles by name in tables of one library database, and reads the
 * tool words from a table of their own. Each save, list or read call clears m_error and makes sure
 * of its table; saves then find the row by name, and reads find it by the code that the matching
 * list call gave out. Exceptions of the database layer end inside each method and become the
 * message in m_error. A false with no message therefore means that nothing broke: the row or table
 * is absent, the kind is not one that can be built, or the replacement was declined. The tool word
 * functions share none of this state; they open the library for each call and answer 1 or 0.
 */
#include "analysis/data/Bibliotheque.h"
#include "analysis/data/DataErrors.h"

#include <exception>

#include "analysis/data/AnalysisTables.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Recodage.h"
#include "analysis/variables/Recodages.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

using platform::jet::Recordset;

namespace {

// Seeks the row of `name` on the name index; true when found.
bool SeekName(Recordset& rs, const char* index, const std::string& name) {
  // The seek runs on the current index, so the index has to be chosen before it.
  rs.SetIndex(index);
  return rs.SeekKeys("=", name);
}

// Appends to `list` without clearing it, in the order of the index given. With the default kind of
// -1 no row is filtered out.
void List(Recordset& rs, const char* index, const char* codeField, std::vector<CIdName>& list,
          int kind = -1) {
  rs.SetIndex(index);
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    // A row without a Type reads as -1, which equals no kind being filtered for, so it is left out
    // of filtered lists.
    if (kind >= 0 && rs.GetField("Type").ToLong(-1) != kind) continue;
    list.emplace_back(rs.GetField(codeField).ToLong(0), rs.GetField("Libelle").ToText());
  }
}

}  // namespace

bool CBibliotheque::Overwrite(const SMessage& question) const {
  // The first test keeps an empty std::function from being called, which would throw; no callback
  // thus counts as a No.
  return m_overwrite && m_overwrite(question);
}

bool CBibliotheque::Open(const std::string& path) {
  m_error = {};
  try {
    // If the open throws, the assignment does not happen and m_db stays what it was.
    m_db = platform::jet::Database::Open(path);
    return true;
  } catch (const std::exception& e) {
    m_error = StepFailure(e, path, 64453);
    return false;
  }
}

// Returns false so that a catch block can record the message and leave in one statement.
bool CBibliotheque::Report(const std::exception& e) {
  m_error = StepFailure(e, m_db.Path(), 64453);
  return false;
}

bool CBibliotheque::SaveWeighting(const std::string& name, const std::string& description, const std::string& tree) {
  m_error = {};
  if (!stx::CreateWeightingTable(m_db, m_error)) return false;
  try {
    Recordset rs = m_db.OpenRecordset("STX Redressement");
    // A successful seek leaves the recordset on the row found, and Edit then works on that row.
    // CodeRedressement is not among the fields set, so a replaced weighting keeps its code.
    if (SeekName(rs, "Libelle", name)) {
      if (!Overwrite({64359})) return false;
      rs.Edit();
    } else {
      rs.AddNew();
    }
    rs.SetField("Libelle", name);
    rs.SetField("Description", description);
    rs.SetField("Valeurs", tree);
    rs.Update();
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

bool CBibliotheque::GetWeightingList(std::vector<CIdName>& list) {
  m_error = {};
  if (!stx::CreateWeightingTable(m_db, m_error)) return false;
  try {
    Recordset rs = m_db.OpenRecordset("STX Redressement");
    List(rs, "Libelle", "CodeRedressement", list);
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

bool CBibliotheque::ReadWeighting(std::int32_t code, std::string& name, std::string& description, std::string& tree) {
  m_error = {};
  if (!stx::CreateWeightingTable(m_db, m_error)) return false;
  try {
    Recordset rs = m_db.OpenRecordset("STX Redressement");
    rs.SetIndex("PrimaryKey");
    // An unknown code gives false with no message and leaves the three output strings as they
    // were.
    if (!rs.SeekKeys("=", code)) return false;
    name = rs.GetField("Libelle").ToText();
    description = rs.GetField("Description").ToText();
    tree = rs.GetField("Valeurs").ToText();
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

bool CBibliotheque::SaveRecode(const CRecodage& recode, const CQuestionAna& source) {
  m_error = {};
  if (!stx::CreateRecodeTable(m_db, m_error)) return false;
  try {
    Recordset rs = m_db.OpenRecordset("STX Recode");
    if (SeekName(rs, "Libelle", recode.m_label)) {
      if (!Overwrite({64360})) return false;
      rs.Edit();
    } else {
      rs.AddNew();
    }
    rs.SetField("Libelle", recode.m_label);
    rs.SetField("Type", static_cast<std::int32_t>(recode.GetKind()));
    rs.SetField("SousType", static_cast<std::int32_t>(recode.GetSubType()));
    rs.SetField("EstCumule", recode.IsCumulative());
    // The grouping is written in terms of positions in `source`. ReadRecode turns it back against
    // the question it is given, which may belong to another survey.
    rs.SetField("Regroupement", recode.GetTextByPosition(source));
    rs.SetField("Unite", recode.GetUnit());
    rs.SetField("EstMoins", recode.HasLowerClass());
    rs.SetField("EstPlus", recode.HasUpperClass());
    rs.SetField("EstEntier", recode.IsInteger());
    rs.Update();
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

// A negative kind switches off the filter in List, so recodes of every kind are listed.
bool CBibliotheque::GetRecodeList(std::int16_t kind, std::vector<CIdName>& list) {
  m_error = {};
  if (!stx::CreateRecodeTable(m_db, m_error)) return false;
  try {
    Recordset rs = m_db.OpenRecordset("STX Recode");
    List(rs, "Index1", "CodeRecodage", list, kind);
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

// The recode is built in a local and handed over only after the last field is read, so a failure
// or exception midway leaves `recode` untouched.
bool CBibliotheque::ReadRecode(std::int32_t code, CEtude* study, const CQuestionAna& source,
                               std::unique_ptr<CRecodage>& recode) {
  m_error = {};
  try {
    // Unlike the save and list calls, this one does not create a missing table; it answers false
    // with no message.
    if (!m_db.TableExists("STX Recode")) return false;
    Recordset rs = m_db.OpenRecordset("STX Recode");
    rs.SetIndex("PrimaryKey");
    if (!rs.SeekKeys("=", code)) return false;
    // The stored Type decides which class is built, so it is read before the other fields, which
    // are set on that object.
    auto r = CreateRecodage(static_cast<std::int16_t>(rs.GetField("Type").ToLong(-1)), study);
    if (!r) return false;
    r->m_id = code;
    r->m_label = rs.GetField("Libelle").ToText();
    r->SetSubType(static_cast<std::int16_t>(rs.GetField("SousType").ToLong(0)));
    // Jet stores True as -1, hence the comparison with 0 rather than with 1.
    r->SetCumulative(rs.GetField("EstCumule").ToLong(0) != 0);
    r->SetTextByPosition(source, rs.GetField("Regroupement").ToText());
    r->SetUnit(rs.GetField("Unite").ToText());
    r->SetLowerClass(rs.GetField("EstMoins").ToLong(0) != 0);
    r->SetUpperClass(rs.GetField("EstPlus").ToLong(0) != 0);
    r->SetInteger(rs.GetField("EstEntier").ToLong(0) != 0);
    recode = std::move(r);
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

bool CBibliotheque::SaveStyle(const std::string& name, const std::string& calculations) {
  m_error = {};
  if (!stx::CreateStyleTable(m_db, m_error)) return false;
  try {
    Recordset rs = m_db.OpenRecordset("STX Style");
    // The name index of this table is called Index1, not Libelle as in the weighting table.
    if (SeekName(rs, "Index1", name))
      rs.Edit();
    else
      rs.AddNew();
    rs.SetField("Libelle", name);
    rs.SetField("Calculs", calculations);
    rs.Update();
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

bool CBibliotheque::GetStyleList(std::vector<CIdName>& list) {
  m_error = {};
  if (!stx::CreateStyleTable(m_db, m_error)) return false;
  try {
    Recordset rs = m_db.OpenRecordset("STX Style");
    List(rs, "Index1", "CodeStyle", list);
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

bool CBibliotheque::ReadStyle(std::int32_t code, std::string& name, std::string& calculations) {
  m_error = {};
  try {
    if (!m_db.TableExists("STX Style")) return false;
    Recordset rs = m_db.OpenRecordset("STX Style");
    rs.SetIndex("PrimaryKey");
    if (!rs.SeekKeys("=", code)) return false;
    name = rs.GetField("Libelle").ToText();
    calculations = rs.GetField("Calculs").ToText();
    return true;
  } catch (const std::exception& e) {
    return Report(e);
  }
}

namespace {

// Opens the library, puts the recordset on its primary key and runs `f` on it. Any exception, from
// the open or from `f`, becomes 0. No transaction is opened here, so a new `f` should not count on
// its earlier changes being undone.
template <typename F>
int WithToolWords(const std::string& path, F f) {
  try {
    platform::jet::Database db = platform::jet::Database::Open(path);
    Recordset rs = db.OpenRecordset("MotVide");
    rs.SetIndex("PrimaryKey");
    f(rs);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Needs the recordset on the index of the words, which WithToolWords sets. A word already held is
// left alone, so adding it twice does no harm.
void AddWord(Recordset& rs, const std::string& word) {
  if (rs.SeekKeys("=", word)) return;
  rs.AddNew();
  rs.SetField("Libelle", word);
  rs.Update();
}

}  // namespace

int AddToolWord(const std::string& libraryPath, const std::string& word) {
  return WithToolWords(libraryPath, [&](Recordset& rs) { AddWord(rs, word); });
}

int ReadToolWords(const std::string& libraryPath, std::vector<std::string>& words) {
  // Cleared before the open, so that after a failure no words of an earlier call remain in the
  // list.
  words.clear();
  return WithToolWords(libraryPath, [&](Recordset& rs) {
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) words.push_back(rs.GetField("Libelle").ToText());
  });
}

int UpdateToolWords(const std::string& libraryPath, const std::vector<std::string>& added,
                    const std::vector<std::string>& removed) {
  return WithToolWords(libraryPath, [&](Recordset& rs) {
    // Delete acts on the row the seek has just found; a word that is not in the table is passed
    // over.
    for (const auto& w : removed)
      if (rs.SeekKeys("=", w)) rs.Delete();
    for (const auto& w : added) AddWord(rs, w);
  });
}

}  // namespace zizuzoz
