/*
 * Answers the script languages' questions about variables by passing them on to the study. Names
 * are resolved to an index by FindQuestion, and the other methods take that index. Each read opens
 * its own response source, released on return, and delivers one row or value per top-level
 * interview.
 */
#include "analysis/variables/EtudeScriptStudy.h"

#include <memory>

#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"

namespace zizuzoz {

bool CEtudeScriptStudy::FindQuestion(std::string_view name, int& index) const {
  const CQuestionAna* q = m_etude.FindQuestionByName(std::string(name));
  return q && m_etude.FindQuestionIndex(q, index);
}

bool CEtudeScriptStudy::IsClosed(int index) const { return m_etude.IsVariableClosed(index); }

bool CEtudeScriptStudy::IsNumeric(int index) const {
  // Closed takes precedence, so a variable is never reported as both closed and numeric.
  return !IsClosed(index) && m_etude.IsVariableNumeric(index);
}

bool CEtudeScriptStudy::IsMultiple(int index) const {
  return IsClosed(index) && m_etude.GetQuestionAt(index)->EstMultiple();
}

int CEtudeScriptStudy::GetResponseCount(int index) const {
  return m_etude.GetVariableResponseCount(index);
}

SScriptType CEtudeScriptStudy::GetScriptType(int index) const {
  const CQuestionAna* q = m_etude.GetQuestionAt(index);
  // The order of the tests matters: dates and open questions are looked at only once closed and
  // numeric are ruled out.
  if (IsClosed(index)) return {kScriptNumber, IsMultiple(index)};
  if (IsNumeric(index)) return {kScriptNumber, false};
  if (q->EstDate()) return {kScriptDate, false};
  if (q->EstOuverte()) return {kScriptText, false};
  return {kScriptNoValue, false};
}

std::int32_t CEtudeScriptStudy::GetInterviewCount() const { return m_etude.GetInterviewCount(); }

bool CEtudeScriptStudy::ReadClosed(int index, CMatriceReponses& matrix, std::string& error) {
  std::unique_ptr<CSourceReponses> reader = m_etude.CreateResponseSource(true);
  const CQuestionAna& q = *m_etude.GetQuestionAt(index);
  // A question of the interviews' level is read as it stands.
  bool top = m_etude.GetQuestionLevelIndex(q) == 0;
  if (reader && (top ? reader->ReadClosed(q, matrix) : reader->ReadClosedAtLevel(q, 0, matrix)))
    return true;
  // The reader's own message is passed on; when no reader could be created the error text is
  // empty.
  error = reader ? reader->GetErrorText() : std::string();
  return false;
}

bool CEtudeScriptStudy::ReadNumeric(int index, CVecteur& values, std::string& error) {
  std::unique_ptr<CSourceReponses> reader = m_etude.CreateResponseSource(true);
  // Success leaves the error text untouched, so callers should look at it only after false.
  if (reader && reader->ReadNumericAtLevel(*m_etude.GetQuestionAt(index), 0, values)) return true;
  error = reader ? reader->GetErrorText() : std::string();
  return false;
}

}  // namespace zizuzoz
