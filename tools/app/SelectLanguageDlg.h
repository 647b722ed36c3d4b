// The choice of the current language among a questionnaire's languages
// (dialog 192 "Langues"): the current one selected, a double click
// chooses, OK without a row is refused with 61852; Cancel keeps the
// language it was given.
#pragma once

#include <cstdint>

#include "platform/ui/Dialog.h"

class CQuestionnaire;

namespace nuvratools {

class CSelectLanguageDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 192, IDC_LANGUAGES = 1124 };
  CSelectLanguageDlg(const CQuestionnaire& q, std::uint32_t current, wxWindow* parent);
  std::uint32_t GetLanguage() const { return m_language; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const CQuestionnaire& m_questionnaire;
  std::uint32_t m_language;
};

}  // namespace nuvratools
