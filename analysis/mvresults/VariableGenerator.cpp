/*
 * Turns the answers computed by an analysis into a new question of the study and stores them
 * through CVariableStore. GeneratePartition and GenerateNumeric prepare a CQuestionCalculee and a
 * block with one entry per interview and, like GenerateVariable, hand over to Generate, which runs
 * the store's steps in a fixed order: fields, answers, definition, data file. A failing step puts
 * its message in error, and the first failure ends the sequence with a null result. The answers go
 * to the database at the response path, the definition to the one at the structure path.
 */
#include "analysis/mvresults/VariableGenerator.h"

#include <algorithm>
#include <cstdio>

#include "analysis/data/DBSources.h"
#include "analysis/data/DataErrors.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/data/TablesReponses.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Vecteur.h"
#include "platform/jet/Database.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Phrases naming the step that failed.
constexpr unsigned kStrSavingVariable = 64443, kStrDeletingVariable = 64444, kStrSavingRecode = 64446;

// The file's case (held, read-only ...) in the user's words, the layer's
// text only as the detail: the open of the file fails here too.
bool Fail(const std::exception& e, const std::string& file, unsigned what, SMessage& error) {
  error = StepFailure(e, file, what);
  return false;
}

std::string GroupCaption(int g) {
  char text[120];
  std::snprintf(text, sizeof text, platform::strings::LoadString(kStrGroupN).c_str(), g);
  return text;
}

// Stored steps first, the question last: a failure leaves the study unchanged.
std::unique_ptr<CQuestionAna> Generate(CEtude& study, CVariableStore& store, CQuestionCalculee& variable,
                                       std::span<const std::int16_t> closed, std::span<const double> numeric,
                                       SMessage& error) {
  int table = 0;
  // Closed fields for category positions, numbers otherwise.
  const int kind = variable.m_kind == 4 || !closed.empty() ? 4 : 5;
  // A closed variable holds up to its number of categories per interview.
  const int fields = kind == 4 ? std::max<int>(1, variable.m_maxResponses) : 1;
  // The fields are made under the negated code: a variable with code 12 creates them for question
  // -12.
  if (!store.CreateFields(-variable.m_code, fields, kind, table, error)) return nullptr;
  // CreateFields has just given the table; it is set before BuildQuestion and SaveDefinition so
  // that both work from a variable that knows it.
  variable.m_responseTable = table;
  std::unique_ptr<CQuestionAna> question = variable.BuildQuestion(study);
  if (!question) {
    error = {64265};
    return nullptr;
  }
  const bool written = kind == 4 ? store.WriteClosed(*question, closed, error)
                                 : store.WriteNumeric(*question, numeric, error);
  // The definition is saved only after the answers, so a block that could not be written never
  // gets a definition.
  if (!written || !store.SaveDefinition(variable, error)) return nullptr;
  // By now the definition is stored, so a data file failure has to delete it again. The deletion
  // reports into its own message, which leaves the data file's error for the user even if the
  // deletion fails as well.
  if (!store.WriteDataFile(*question, closed, numeric, error)) {
    SMessage ignored;
    store.DeleteDefinition(variable.m_code, ignored);
    return nullptr;
  }
  return question;
}

}  // namespace

std::unique_ptr<CQuestionAna> GenerateVariable(CEtude& study, CVariableStore& store, CQuestionCalculee& variable,
                                               std::span<const std::int16_t> closed, std::span<const double> numeric,
                                               SMessage& error) {
  return Generate(study, store, variable, closed, numeric, error);
}

CVariableStore::CVariableStore(CEtude& study) : m_study(study) {}
// Defined here because the header only forward-declares CDBReponses, and the unique_ptr needs the
// full type to delete it.
CVariableStore::~CVariableStore() = default;

// A reader of its own per write: its connection must see the fields just made.
bool CVariableStore::Reader(SMessage& error) {
  // The previous reader is replaced each time. After a failed open the message is copied out
  // before the reset, since it comes from the reader about to be destroyed, and m_reader is left
  // null.
  m_reader = std::make_unique<CDBReponses>(m_study, m_study.GetResponsePath(), false);
  if (m_reader->Open()) return true;
  error = m_reader->GetError();
  m_reader.reset();
  return false;
}

bool CVariableStore::CreateFields(std::int32_t question, int count, int kind, int& table, SMessage& error) {
  try {
    auto db = platform::jet::Database::Open(m_study.GetResponsePath(), false);
    CTablesReponses tables(db);
    if (tables.CreateResponseFields(question, count, kind, table)) return true;
    error = tables.GetError();
    return false;
  } catch (const std::exception& e) {
    return Fail(e, m_study.GetResponsePath(), kStrSavingVariable, error);
  }
}

bool CVariableStore::WriteClosed(const CQuestionAna& question, std::span<const std::int16_t> block,
                                 SMessage& error) {
  if (!Reader(error)) return false;
  if (m_reader->WriteClosedResponses(question, block)) return true;
  error = m_reader->GetError();
  return false;
}

bool CVariableStore::WriteNumeric(const CQuestionAna& question, std::span<const double> block, SMessage& error) {
  if (!Reader(error)) return false;
  if (m_reader->WriteNumericResponses(question, block)) return true;
  error = m_reader->GetError();
  return false;
}

bool CVariableStore::SaveDefinition(const CQuestionCalculee& variable, SMessage& error) {
  try {
    auto db = platform::jet::Database::Open(m_study.GetStructurePath(), false);
    return SaveVariable(db, m_study, variable, error);
  } catch (const std::exception& e) {
    return Fail(e, m_study.GetStructurePath(), kStrSavingVariable, error);
  }
}

bool CVariableStore::WriteDataFile(const CQuestionAna& question, std::span<const std::int16_t> closed,
                                   std::span<const double> numeric, SMessage& error) {
  const std::string folder = datafolder::GetDataFolder(m_study.GetResponsePath());
  std::int32_t count = 0;
  // When the stamp check says no, there is no data file to write, and that counts as success; a
  // false here would make Generate take the definition back.
  if (!datafolder::CheckStamp(folder, false, count)) return true;
  const std::string name = datafolder::GetDataFileName(folder, question);
  // The closed block decides the format when it has entries. Each entry becomes one row of a
  // one-column matrix, in the block's order.
  if (!closed.empty()) {
    CMatriceReponses m(1);
    m.SetRowCount(static_cast<std::int32_t>(closed.size()));
    for (std::size_t i = 0; i < closed.size(); ++i) m.SetAt(static_cast<std::int32_t>(i), 0, closed[i]);
    return datafolder::WriteClosedDataFile(name, m, error);
  }
  CVecteur v(static_cast<std::int32_t>(numeric.size()));
  for (std::size_t i = 0; i < numeric.size(); ++i) v.SetAt(static_cast<std::int32_t>(i), numeric[i]);
  return datafolder::WriteNumericDataFile(name, v, error);
}

bool CVariableStore::DeleteDefinition(std::int32_t code, SMessage& error) {
  try {
    auto db = platform::jet::Database::Open(m_study.GetStructurePath(), false);
    return DeleteVariable(db, code, error);
  } catch (const std::exception& e) {
    return Fail(e, m_study.GetStructurePath(), kStrDeletingVariable, error);
  }
}

bool CVariableStore::SaveRecodeRecord(CRecodage& recode, SMessage& error) {
  std::vector<std::int32_t> levelCodes;
  for (int i = 0; i < m_study.GetNiveauCount(); ++i) levelCodes.push_back(m_study.GetNiveau(i).GetCodeQuestion());
  try {
    auto db = platform::jet::Database::Open(m_study.GetStructurePath(), false);
    return SaveRecode(db, m_study.m_fileVersion, recode, levelCodes, error);
  } catch (const std::exception& e) {
    return Fail(e, m_study.GetStructurePath(), kStrSavingRecode, error);
  }
}

// Builds a closed variable with one response per group. For k = 3 the expression is 1|2|3| and the
// captions follow the same pattern, so response index g - 1 belongs to group g.
std::unique_ptr<CQuestionAna> GeneratePartition(CEtude& study, CVariableStore& store, const std::string& caption,
                                                int k, const std::vector<std::int32_t>& groups, SMessage& error) {
  CQuestionCalculee variable;
  variable.m_code = study.NewId();
  variable.m_caption = caption;
  variable.m_kind = 4;
  variable.m_maxResponses = 1;
  for (int g = 1; g <= k; ++g) {
    variable.m_themes += GroupCaption(g) + "|";
    variable.m_expression += std::to_string(g) + "|";
  }
  // One position per interview: the group's response index, -5 for none.
  std::vector<std::int16_t> block(groups.size(), -5);
  // Groups 2, 0, 3 with k = 3 become 1, -5, 2; a number above k is also stored as none, since it
  // has no response to point at.
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i] >= 1 && groups[i] <= k) block[i] = static_cast<std::int16_t>(groups[i] - 1);
  return Generate(study, store, variable, block, {}, error);
}

// The values are passed on as they are, and the empty closed block together with kind 5 sends
// Generate down the numeric path.
std::unique_ptr<CQuestionAna> GenerateNumeric(CEtude& study, CVariableStore& store, const std::string& caption,
                                              const std::vector<double>& values, SMessage& error) {
  CQuestionCalculee variable;
  variable.m_code = study.NewId();
  variable.m_caption = caption;
  variable.m_kind = 5;
  variable.m_maxResponses = 1;
  return Generate(study, store, variable, {}, values, error);
}

// Only the lower bound refuses: 1 gives the message, while 2 and 31 both give an empty text.
// CTypologyRun::Run takes the empty text as its go-ahead, so the result steers control as well as
// wording.
std::string CheckGroupCount(int k) {
  // Above the spin's range the engine itself answers (its seed message).
  if (k >= kMinGroups) return {};
  return RangeMessage(kMinGroups, kMaxGroups);
}

}  // namespace zizuzoz
