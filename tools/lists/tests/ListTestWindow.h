// The list's test window: a verification report's assert summary in a
// CListCtrlEx, as the verification-script dialog will hold it. Its layout
// is read from the profile when it opens and written when it closes.
#pragma once

#include <wx/frame.h>

#include <string>
#include <vector>

#include "tools/lists/ListCtrlEx.h"

namespace nuvtest {

class CListTestWindow : public wxFrame {
 public:
  static constexpr int kListId = 4701;
  CListTestWindow();
  ~CListTestWindow() override;

  nuvratools::CListCtrlEx& List() { return *m_list; }
  // What the window was told by its list.
  std::vector<std::string> edits;
  std::vector<int> clickedColumns;
  std::vector<long> checkedItems;
  bool refuseEdits = false;

 private:
  void SortNow();

  nuvratools::CListCtrlEx* m_list;
  std::vector<std::vector<std::string>> m_rows;
};

}  // namespace nuvtest
