// CErrorMessageDlg: the interview's error texts of the questionnaire, one
// row per error kind and one column per language, in a grid. OK with a
// change hands back every customised text; the caller applies them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "authoring/dialogs/ErrorMessages.h"
#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxGrid;

namespace duvodi {

class CErrorMessageDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 214, IDC_GRID = 100 };

  // `uiLanguage`: the language of the standard texts in the first column.
  CErrorMessageDlg(const CQuestionnaire& questionnaire, std::uint32_t uiLanguage, wxWindow* parent = nullptr);
  ~CErrorMessageDlg() override;

  const std::map<std::int32_t, std::string>& GetCustomMessages() const { return m_custom; }
  wxGrid* Grid() const { return m_grid; }
  CErrorMessageTable& Table() { return m_table; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int width, int height) override;

 private:
  void ShowCell(int row, int column);
  void Layout();

  const CQuestionnaire& m_questionnaire;
  std::uint32_t m_uiLanguage;
  CErrorMessageTable m_table;
  wxGrid* m_grid = nullptr;
  std::map<std::int32_t, std::string> m_custom;
};

}  // namespace duvodi
