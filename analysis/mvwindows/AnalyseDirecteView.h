// CAnalyseDirecteView: the direct analysis of a computed table (form 243),
// kind 4 (principal components) or 6 (correspondence analysis): lines and
// columns through dialog 245, "&Recalculate" with the number of axes of
// dialog 207 into a tree of tables and maps.
#pragma once

#include <wx/panel.h>

#include <functional>

#include "analysis/mvresults/DirectRun.h"
#include "analysis/mvwindows/ViewServices.h"

class wxTreeCtrl;

namespace zizuzoz {

class CAnalyseDirecteView : public wxPanel {
 public:
  enum : int { kLines = 1151, kColumns = 1152, kRecalculate = 1084, kTree = 1036, kActiveLines = 1153,
               kIllustrativeLines = 1154, kActiveColumns = 1155, kIllustrativeColumns = 1156 };
  enum : int { kSelectionDialog = 245, kAxisDialog = 207 };
  using ShowMap = std::function<void(CMapping*)>;

  CAnalyseDirecteView(wxWindow* parent, const CTableau& table, int kind, const void* owner, SViewServices services,
                      ShowMap showMap);

  void Recalculate();
  void OpenResult(int index);
  CDirectRun& Run() { return m_run; }
  wxTreeCtrl& Tree() { return *m_tree; }

 private:
  void Select(bool lines);
  void ShowCounts();

  const void* m_owner;
  SViewServices m_services;
  ShowMap m_showMap;
  CDirectRun m_run;
  wxTreeCtrl* m_tree = nullptr;
};

}  // namespace zizuzoz
