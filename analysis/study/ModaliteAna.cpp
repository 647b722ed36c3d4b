/*
 * Implements the analysis response: copying with or without the study binding, and captions that
 * follow the study's languages. The study pointer decides which language a caption is read from or
 * written to.
 */
#include "analysis/study/ModaliteAna.h"

#include "analysis/study/Etude.h"

namespace zizuzoz {

std::unique_ptr<CModaliteAna> CModaliteAna::FromModalite(CEtude* study, const CModalite& response) {
  auto r = std::make_unique<CModaliteAna>(study);
  // The cast selects the base class assignment, so the study and the fresh analysis fields set by
  // the constructor stay as they are.
  static_cast<CModalite&>(*r) = response;
  return r;
}

CModaliteAna& CModaliteAna::operator=(const CModaliteAna& other) {
  if (this == &other) return *this;
  CModalite::operator=(other);
  // m_etude is left out on purpose, unlike in the copy constructor. A new analysis field must be
  // added to this list by hand.
  m_count = other.m_count;
  m_ticked = other.m_ticked;
  m_bold = other.m_bold;
  m_italic = other.m_italic;
  m_underline = other.m_underline;
  m_shaded = other.m_shaded;
  m_calculation = other.m_calculation;
  m_semiOpenCodes = other.m_semiOpenCodes;
  return *this;
}

void CModaliteAna::CopyAnalysisAttributes(const CModaliteAna& other) {
  m_count = other.m_count;
  m_ticked = other.m_ticked;
  m_bold = other.m_bold;
  m_italic = other.m_italic;
  m_underline = other.m_underline;
  m_shaded = other.m_shaded;
  // m_calculation isn't carried over here, though operator= does copy it.
  m_semiOpenCodes = other.m_semiOpenCodes;
}

std::string CModaliteAna::GetCaption() const {
  // Without a study, language 0 is used for reading and, in the two setters, for writing.
  if (!m_etude) return GetLocalisedShortCaption(0);
  const std::string& shown = GetLocalisedShortCaption(static_cast<std::uint32_t>(m_etude->GetCurrentLanguage()));
  if (!shown.empty()) return shown;
  return GetLocalisedShortCaption(static_cast<std::uint32_t>(m_etude->GetQuestionnaireLanguage()));
}

void CModaliteAna::SetCaption(const std::string& text) {
  SetLocalisedShortCaption(m_etude ? static_cast<std::uint32_t>(m_etude->GetCurrentLanguage()) : 0, text);
}

void CModaliteAna::SetBaseCaption(const std::string& text) {
  SetLocalisedShortCaption(m_etude ? static_cast<std::uint32_t>(m_etude->GetQuestionnaireLanguage()) : 0, text);
}

void CopyResponseArray(std::vector<std::unique_ptr<CModaliteAna>>& destination,
                       const std::vector<std::unique_ptr<CModaliteAna>>& source) {
  // The two arrays must be different ones: clearing first would empty the source as well.
  destination.clear();
  for (const auto& r : source) destination.push_back(std::make_unique<CModaliteAna>(*r));
}

}  // namespace zizuzoz
