#include "analysis/study/SourceReponses.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

bool CSourceReponses::Unsupported(const char* what) {
  m_errorText = FormatText(Tx(64395), {what});
  return false;
}

bool CSourceReponses::ReadClosed(const CQuestionAna&, CMatriceReponses&) { return Unsupported("closed answers"); }
bool CSourceReponses::ReadOpen(const CQuestionAna&, std::vector<std::string>&) { return Unsupported("open answers"); }
bool CSourceReponses::ReadClosedAtLevel(const CQuestionAna&, int, CMatriceReponses&) {
  return Unsupported("closed answers at another level");
}
bool CSourceReponses::ReadNumericAtLevel(const CQuestionAna&, int, CVecteur&) {
  return Unsupported("numeric answers at another level");
}

}  // namespace zizuzoz
