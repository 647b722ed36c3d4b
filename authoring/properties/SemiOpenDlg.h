// CSemiOpenDlg: the semi-open answers of a question, added, renamed,
// deleted, validated or recoded; CSelResponseDlg picks the code an answer
// is recoded into.
#pragma once

#include <cstdint>

#include "authoring/properties/SemiOpenList.h"
#include "platform/ui/Dialog.h"

// Declares two dialogs over one question: the first keeps a code that its caller reads back with
// GetCode, the second edits the question's semi-open answers. The edits go to a CSemiOpenList of
// cloned answers, so the question keeps its own until the caller takes GetResult and stores it;
// IsChanged tells whether there is anything to store.
class CQuestionnaire;
class wxListCtrl;
class wxMenu;

namespace duvodi {

class CSelResponseDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 171, IDC_LIST = 1068 };
  CSelResponseDlg(std::int32_t code, const CQuestion& question, wxWindow* parent = nullptr);
  std::int32_t GetCode() const { return m_code; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::int32_t m_code;
  const CQuestion& m_question;
  std::vector<std::int32_t> m_codes;
};

class CSemiOpenDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 266, IDC_LIST = 1168, IDC_ADD = 1009, IDC_DELETE = 1010 };
  enum : unsigned { ID_VALIDATE = 32917, ID_RECODE = 32918 };
  CSemiOpenDlg(const CQuestionnaire& questionnaire, const CQuestion& question, wxWindow* parent = nullptr);
  CSemiOpenList& List() { return m_list; }
  bool IsChanged() const { return m_list.IsChanged(); }
  // Clones the remaining rows at each call, so later edits through List() do not reach an array
  // already returned.
  ObArray<CSemiOpen> GetResult() const { return m_list.Result(); }
  void BuildPopup(wxMenu& menu);
  void OnCommand(unsigned id);
  int SelectedRow() const;
  void SelectRow(int row);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Fill(int select);
  void OnAdd();
  void OnDelete();
  // Held by reference: the question must outlive the dialog.
  const CQuestion& m_question;
  CSemiOpenList m_list;
};

}  // namespace duvodi
