// CQuestionsDlg (dialog 160, "Questions"): the questions of a volume's
// source questionnaire with a box each; after OK the IDs of the ticked ones.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace platform::ui {
class CCheckListCtrl;
}

namespace tide {

class CQuestionsDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 160, IDC_QUESTIONS = 1144 };

  explicit CQuestionsDlg(wxWindow* parent);
  // The source to list: its file, its type and the IDs ticked on entry.
  void SetSource(const std::string& path, std::int32_t sourceType,
                 const std::set<std::int32_t>& selected, std::uint16_t language);
  // The ticked questions' IDs after OK (the entry set until then).
  const std::set<std::int32_t>& GetSelected() const { return m_selected; }
  platform::ui::CCheckListCtrl* List() const { return m_list; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  std::string m_path;
  std::int32_t m_sourceType = 0;
  std::uint16_t m_language = 0;
  std::set<std::int32_t> m_selected;
  std::vector<std::int32_t> m_rowIDs;
  platform::ui::CCheckListCtrl* m_list = nullptr;
};

}  // namespace tide
