/*
 * Reads and writes the answers of an open question and their codes in a Jet survey file. The codes
 * belong to a second question placed right after the open one, and the same keys find an answer's
 * row in the response tables of both. MakeCodedQuestion creates that second question,
 * LoadPostCodeAnswers collects texts and codes, and SavePostCodeAnswer writes back one edited
 * answer. The questionnaire in memory and the file must agree on the number of code fields, so a
 * save updates both.
 */
#include "tools/edits/PostCode.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"
#include "platform/jet/Value.h"

namespace nuvratools {

namespace jet = platform::jet;

namespace {

// Marks a code field that holds no code. Saving writes it into the fields left over, and loading
// skips it.
constexpr std::int32_t kNoCode = -2;

std::string TableOf(const CQuestion& question) {
  return CDBStructureVirtual::GetQESResponseTableName(question.m_responseTable);
}

// The key of a response row is the interview id plus one key per enclosing loop, so a question
// inside two loops has 3 keys.
int KeyCount(const CQuestionnaire& q, int open) {
  CListe loops;
  q.IsQuestionInLoop(open, loops);
  return loops.GetSize() + 1;
}

// For Jet errors the engine's own description is preferred to the general exception text.
std::string Failure(const std::exception& e) {
  if (const auto* jetError = dynamic_cast<const jet::JetError*>(&e)) return jetError->Description();
  return e.what();
}

}  // namespace

// The keys must be in index order, interview id first, and the caller must already have selected
// the "PrimaryKey" index.
bool CPostCodeValue::SeekRow(jet::Recordset& rs) const {
  std::vector<jet::Value> values(keys.begin(), keys.end());
  return rs.Seek("=", values) && !rs.NoMatch();
}

// Key fields are numbered from 1, so keys[0] goes into key field 1. The row is left pending: the
// caller sets the remaining fields and calls Update.
void CPostCodeValue::AddRow(jet::Recordset& rs) const {
  rs.AddNew();
  for (std::size_t k = 0; k < keys.size(); ++k)
    rs.SetField(CDBStructureVirtual::GetQESKeyName(static_cast<int>(k) + 1), keys[k]);
}

// With the open question at 4 on level 2, question 5 is its coded question only if it is on level
// 3. An index out of range, or an open question that is the last one, gives -1.
int CodedQuestionOf(const CQuestionnaire& q, int open) {
  if (open < 0 || open + 1 >= q.GetNbreQuestion()) return -1;
  return q.GetQuestion(open + 1).GetLevel() == q.GetQuestion(open).GetLevel() + 1 ? open + 1 : -1;
}

bool MakeCodedQuestion(const std::string& path, CQuestionnaire& q, int open, const std::string& shortcut,
                       std::string& error) {
  const std::int32_t id = q.NewQuestionId();
  if (id == 0) {
    error = q.GetLastError();
    return false;
  }
  const CQuestion& source = q.GetQuestion(open);
  std::unique_ptr<CQuestion> coded = source.Clone();
  // The clone brings the open question's responses and identity with it, so the responses are
  // removed and a new id and shortcut set before it is inserted.
  coded->DetruireModalites();
  coded->SetCodeQuestion(id);
  coded->SetShortcut(shortcut);
  // The codes are the responses of a closed question.
  coded->SetTypeQuestion(1);
  coded->m_maxResponses = 1;
  coded->SetLevel(static_cast<std::int16_t>(source.GetLevel() + 1));
  q.InsertQuestion(open + 1, std::move(coded));
  CDBStructure store(path);
  // The order counts: the questionnaire is saved before the response structure is checked against
  // it, and the first step to fail skips the rest.
  if (!store.Open(false) || !store.DoSaveQuestionnaire(q) || !store.VerifyResponseStructure(q)) {
    error = store.GetLastError();
    return false;
  }
  return true;
}

bool LoadPostCodeAnswers(const std::string& path, const CQuestionnaire& q, int open,
                         std::vector<CPostCodeValue>& answers, std::string& error) {
  answers.clear();
  CDBStructure store(path);
  std::vector<std::int32_t> ids;
  if (!store.Open(true) || !store.GetInterviewIds(ids)) {
    error = store.GetLastError();
    return false;
  }
  store.Close();
  // Maps an interview id to its place in the list: with ids 40, 12 the id 12 gives position 1.
  std::unordered_map<std::int32_t, std::int32_t> positions;
  for (std::size_t i = 0; i < ids.size(); ++i) positions.emplace(ids[i], static_cast<std::int32_t>(i));
  const CQuestion& question = q.GetQuestion(open);
  const int coded = CodedQuestionOf(q, open);
  const int keyCount = KeyCount(q, open);
  const std::string textField = CDBStructureVirtual::GetQESFieldName(question.GetCodeQuestion(), 1);
  try {
    jet::Database db = jet::Database::Open(path, true);
    jet::Recordset rs = db.OpenRecordset(TableOf(question), jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      CPostCodeValue value;
      value.text = CDBStructure::GetFieldValueString(rs, textField, "");
      const std::int32_t id = CDBStructure::GetFieldValueLong(rs, CDBStructureVirtual::GetQESKeyName(1), 0);
      const auto at = positions.find(id);
      // Rows without text, or whose interview is not in the list, are left out before their keys
      // are read.
      if (value.text.empty() || at == positions.end()) continue;
      value.position = at->second;
      for (int k = 1; k <= keyCount; ++k)
        value.keys.push_back(CDBStructure::GetFieldValueLong(rs, CDBStructureVirtual::GetQESKeyName(k), 0));
      answers.push_back(std::move(value));
    }
    // Without a coded question there are no codes to read; the answers are complete with empty
    // code lists.
    if (coded < 0) return true;
    const CQuestion& target = q.GetQuestion(coded);
    jet::Recordset codes = db.OpenRecordset(TableOf(target), jet::dbOpenTable);
    codes.SetIndex("PrimaryKey");
    for (CPostCodeValue& answer : answers) {
      // An answer that was never coded has no row in the coded table and simply keeps an empty
      // list.
      if (!answer.SeekRow(codes)) continue;
      for (int n = 1; n <= target.GetNbMaxReponse(); ++n) {
        const std::int32_t code = CDBStructure::GetFieldValueLong(
            codes, CDBStructureVirtual::GetQESFieldName(target.GetCodeQuestion(), n), kNoCode);
        if (code != kNoCode) answer.codes.push_back(code);
      }
    }
  } catch (const std::exception& e) {
    error = Failure(e);
    return false;
  }
  return true;
}

bool SavePostCodeAnswer(const std::string& path, CQuestionnaire& q, int open, CPostCodeValue& answer,
                        const CPostCodeEdit& edit, std::string& error, const std::function<void()>& beforeCommit) {
  if (!edit.textChanged && !edit.codesChanged) return true;
  const int coded = CodedQuestionOf(q, open);
  if (edit.codesChanged && coded < 0) {
    error = "The open question has no coded question.";
    return false;
  }
  const CQuestion& question = q.GetQuestion(open);
  // When codesChanged is set, target is not null, thanks to the check above. The code below relies
  // on this and uses target only under that flag.
  CQuestion* target = coded >= 0 ? q.GetAdrQuestion(coded) : nullptr;
  const int count = static_cast<int>(edit.codes.size());
  // The larger of the present field count and the number of codes, so the count grows when needed
  // and never shrinks.
  const int max = target ? std::max<int>(target->GetNbMaxReponse(), count) : 0;
  try {
    jet::Database db = jet::Database::Open(path, false);
    // Fields are made outside the transaction: an unused empty field is harmless.
    if (edit.codesChanged)
      for (int n = target->GetNbMaxReponse(); n <= count; ++n)
        if (n > 0 && !CDBStructure::VerifyCreateField(db, TableOf(*target),
                                                      CDBStructureVirtual::GetQESFieldName(target->GetCodeQuestion(), n),
                                                      jet::FieldType::Long, 4)) {
          error = "The field " + std::to_string(n) + " of the coded question cannot be made.";
          return false;
        }
    db.BeginTrans();
    try {
      // The stored maximum is raised in the same transaction as the codes. With a maximum of 1 and
      // three codes, NbMaxReponse becomes 3.
      if (edit.codesChanged && max > target->GetNbMaxReponse()) {
        jet::Recordset rs = db.OpenRecordset("Questionnaire", jet::dbOpenTable);
        rs.SetIndex("PrimaryKey");
        if (rs.SeekKeys("=", target->GetCodeQuestion()) && !rs.NoMatch()) {
          rs.Edit();
          rs.SetField("NbMaxReponse", max);
          rs.Update();
        }
      }
      if (edit.textChanged) {
        jet::Recordset rs = db.OpenRecordset(TableOf(question), jet::dbOpenTable);
        rs.SetIndex("PrimaryKey");
        // Throwing, rather than returning, sends this case through the rollback below.
        if (!answer.SeekRow(rs)) throw std::runtime_error("The answer's row is no longer in the survey file.");
        rs.Edit();
        rs.SetField(CDBStructureVirtual::GetQESFieldName(question.GetCodeQuestion(), 1), edit.text);
        rs.Update();
      }
      if (edit.codesChanged) {
        jet::Recordset rs = db.OpenRecordset(TableOf(*target), jet::dbOpenTable);
        rs.SetIndex("PrimaryKey");
        if (answer.SeekRow(rs))
          rs.Edit();
        else
          answer.AddRow(rs);
        // All fields are written, not just the ticked ones, so that old codes do not survive. With
        // max 3 and codes 7, 4 the fields become 7, 4, -2.
        for (int n = 1; n <= max; ++n)
          rs.SetField(CDBStructureVirtual::GetQESFieldName(target->GetCodeQuestion(), n),
                      n <= count ? edit.codes[n - 1] : kNoCode);
        rs.Update();
      }
      // Runs last before the commit, so an exception from it undoes the text and the codes too.
      if (beforeCommit) beforeCommit();
      db.CommitTrans();
    } catch (...) {
      // Rolls back whatever was thrown, then rethrows so that the outer handler can fill in the
      // error text.
      db.Rollback();
      throw;
    }
  } catch (const std::exception& e) {
    error = Failure(e);
    return false;
  }
  // Memory is changed only after the commit, so a failed save leaves the answer and the question's
  // maximum as they were.
  if (edit.codesChanged) {
    if (max > target->GetNbMaxReponse()) target->m_maxResponses = static_cast<std::int16_t>(max);
    answer.codes = edit.codes;
  }
  if (edit.textChanged) answer.text = edit.text;
  return true;
}

}  // namespace nuvratools
