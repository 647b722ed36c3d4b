#include "analysis/study/SourceReponses.h"

namespace zizuzoz {

bool CSourceReponses::Unsupported(const char* what) {
  m_errorText = std::string("This response source cannot read ") + what;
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
