// CRevisionDlg: before a save, the author and the description of the newest
// revision of the questionnaire (the one of the editing period that ends).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CQuestionnaire;

namespace duvodi {

// A revision's date (a day count from 30 December 1899, UTC) as the user's
// locale writes a date and a time; empty for an invalid date.
std::string FormatRevisionDate(double date);

class CRevisionDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 215, IDC_NUMBER = 1194, IDC_NEW_REVISION = 1195, IDC_AUTHOR = 1103, IDC_DESCRIPTION = 1104 };

  CRevisionDlg(CQuestionnaire& questionnaire, wxWindow* parent = nullptr);

  std::string m_number;
  std::string m_description;
  std::string m_author;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CQuestionnaire& m_questionnaire;
  int m_revision = 0;  // the number of the revision described
};

// CRevisionHistoryDlg: the revisions that changed one question (kind 0),
// response (1) or routing (2), with their author, date and description.
class CRevisionHistoryDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 216, IDC_LIST = 1198 };
  enum Kind : int { kQuestion = 0, kResponse = 1, kRouting = 2 };

  CRevisionHistoryDlg(const CQuestionnaire& questionnaire, std::int32_t id, std::string name, int kind,
                      wxWindow* parent = nullptr);
  // The revisions listed, in the order shown.
  std::vector<int> ListedRevisions() const;
  // Sorts the rows by a column: 0 number, 1 author, 2 date, 3 description.
  void SortBy(int column);

 protected:
  bool OnInitDialog() override;

 private:
  void Fill();
  const CQuestionnaire& m_questionnaire;
  std::int32_t m_id;
  std::string m_name;
  int m_kind;
  int m_sortColumn = 0;
  std::vector<int> m_rows;  // revision index per row
};

}  // namespace duvodi
