// Which parts of the questionnaire differ from its file; a .qes save writes
// only the flagged parts.
#pragma once

namespace duvodi {

struct CModifiedFlags {
  bool m_screens = false;
  bool m_routings = false;
  bool m_questionnaire = false;
  bool m_semiOpens = false;
  bool m_webSettings = false;
  bool m_errorMessages = false;
  bool m_changedSinceAutoSave = false;
  bool m_screensVerified = false;

  void SetAllParts() { m_screens = m_routings = m_questionnaire = m_semiOpens = m_webSettings = m_errorMessages = true; }
  void ClearParts() { m_screens = m_routings = m_questionnaire = m_semiOpens = m_webSettings = m_errorMessages = false; }
  bool AnyPart() const {
    return m_screens || m_routings || m_questionnaire || m_semiOpens || m_webSettings || m_errorMessages;
  }
};

}  // namespace duvodi
