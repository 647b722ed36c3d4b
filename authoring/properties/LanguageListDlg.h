// CLanguageListDlg: the questionnaire's languages, which is the default and
// which one is edited; CLanguageDlg picks a language the system knows.
#pragma once

#include <cstdint>
#include <memory>

#include "authoring/properties/LanguageList.h"
#include "platform/ui/Dialog.h"

class wxListCtrl;
class wxMenu;

namespace duvodi {

class CLanguageListDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 192, IDC_LIST = 1124 };
  enum : unsigned { ID_INSERT = 32843, ID_DELETE = 32844, ID_DEFAULT = 32845 };
  CLanguageListDlg(const CQuestionnaire& questionnaire, wxWindow* parent = nullptr);
  CLanguageList& List() { return m_list; }
  // After OK: the languages kept, in row order, and the edited one.
  std::vector<CLanguage> GetLanguages() const;
  std::uint32_t GetCurrentLanguage() const { return m_list.m_currentLanguage; }
  bool IsModified() const { return m_list.IsModified(); }
  void BuildPopup(wxMenu& menu);
  void OnCommand(unsigned id);
  int SelectedRow() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Fill(int select);
  CLanguageList m_list;
};

class CLanguageDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 219, IDC_LIST = 1144 };
  explicit CLanguageDlg(wxWindow* parent = nullptr);
  std::uint32_t GetLanguage() const { return m_language; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::uint32_t m_language = 0;
};

}  // namespace duvodi
