// CCurrentLanguageDlg: the choice of the study's display language (dialog
// 192 "Languages"): the study's languages with their abbreviations, the
// current one selected; a double click chooses; OK without a row is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CCurrentLanguageDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 192, IDC_LANGUAGES = 1124 };
  struct SLanguage {
    std::uint32_t id;
    std::string name, abbreviation;
  };

  CCurrentLanguageDlg(wxWindow* parent, std::vector<SLanguage> languages, std::uint32_t current);
  std::uint32_t GetChosen() const { return m_chosen; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<SLanguage> m_languages;
  std::uint32_t m_chosen;
};

}  // namespace zizuzoz
