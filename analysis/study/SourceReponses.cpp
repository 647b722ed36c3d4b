/*
 * Gives the four optional reads a default that fails: a source that does not override one returns
 * false, leaves the caller's answers as they were and names the refused operation in m_error.
 */
#include "analysis/study/SourceReponses.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

bool CSourceReponses::Unsupported(unsigned what) {
  // No plain arguments come first, so the inner phrase fills %1 of sentence 64395.
  m_error = {64395, {}, {SMessage{what, {}, {}}}};
  return false;
}

bool CSourceReponses::ReadClosed(const CQuestionAna&, CMatriceReponses&) { return Unsupported(64458); }
bool CSourceReponses::ReadOpen(const CQuestionAna&, std::vector<std::string>&) { return Unsupported(64459); }
bool CSourceReponses::ReadClosedAtLevel(const CQuestionAna&, int, CMatriceReponses&) {
  return Unsupported(64460);
}
bool CSourceReponses::ReadNumericAtLevel(const CQuestionAna&, int, CVecteur&) {
  return Unsupported(64461);
}

}  // namespace zizuzoz
