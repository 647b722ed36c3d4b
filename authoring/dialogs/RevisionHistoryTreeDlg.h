// CRevisionHistoryTreeDlg: every earlier revision of the questionnaire with
// its author, date and description, and below each the questions, responses
// and routings it changed (added the first time the revision is expanded).
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxImageList;
class wxTreeCtrl;
class wxTreeItemId;

namespace duvodi {

class CRevisionHistoryTreeDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 218, IDC_GROUP = 1200, IDC_NUMBER = 1204, IDC_AUTHOR = 1205, IDC_DATE = 1206, IDC_DESCRIPTION = 1245,
    IDC_TREE = 1207
  };
  // Images after the 26 question icons.
  enum : int { kRevisionImage = 26, kResponseImage = 27, kRoutingImage = 28 };

  explicit CRevisionHistoryTreeDlg(const CQuestionnaire& questionnaire, wxWindow* parent = nullptr);
  ~CRevisionHistoryTreeDlg() override;

  wxTreeCtrl* GetTree() const;
  // The revision an item stands for (its own or its revision's); 0 for none.
  int RevisionOf(const wxTreeItemId& item) const;

  std::string m_number;
  std::string m_author;
  std::string m_date;
  std::string m_description;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnSelectionChanged();
  void AddChanges(const wxTreeItemId& item, int number);
  const CQuestionnaire& m_questionnaire;
  std::unique_ptr<wxImageList> m_images;
  std::set<int> m_expanded;  // the revisions whose changes are listed
};

}  // namespace duvodi
