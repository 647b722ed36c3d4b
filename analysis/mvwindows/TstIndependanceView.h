// CTstIndependanceView: the independence test window (form 251) of two
// closed questions: the chi-square, its degrees of freedom, the verdict in
// its colour, and the five tables of the cross in tabs; "&Lines" and
// "&Columns" restrict the responses through dialog 252 and test again.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/mvresults/IndependenceTest.h"
#include "analysis/mvwindows/ViewServices.h"
#include "analysis/study/ModaliteAna.h"

class wxNotebook;
class wxBookCtrlEvent;
class wxTextCtrl;
class wxStaticText;

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CTableauView;

class CTstIndependanceView : public wxPanel {
 public:
  enum : int { kChiSquare = 1005, kDegrees = 1077, kLines = 1151, kColumns = 1152, kTabs = 1168, kVerdictArea = 1170,
               kTableView = 100, kResponseDialog = 252 };

  CTstIndependanceView(wxWindow* parent, CEtude& study, CQuestionAna& lines, CQuestionAna& columns,
                       SViewServices services);
  ~CTstIndependanceView() override;

  const SIndependenceTest& Test() const { return m_test; }
  std::string VerdictText() const { return m_verdict; }
  CTableauView& TableView() { return *m_tableView; }
  int LineCount() const { return static_cast<int>(m_lineResponses.size()); }
  int ColumnCount() const { return static_cast<int>(m_columnResponses.size()); }
  // Shows tab t (0 counts ... 4 expected counts).
  void ShowTab(int t);
  // Reads the cross again and computes the test; the previous display stays on a failure.
  void ComputeTest();

 private:
  void BuildSide(CQuestionAna& question, int which, Responses& side);
  void OnSelect(bool lines);
  void OnTabChanged(wxBookCtrlEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void Layout2();

  CEtude& m_study;
  CQuestionAna& m_lineQuestion;
  CQuestionAna& m_columnQuestion;
  SViewServices m_services;
  Responses m_lineResponses, m_columnResponses;
  SIndependenceTest m_test;
  std::string m_verdict;
  wxTextCtrl* m_chiSquare = nullptr;
  wxTextCtrl* m_degrees = nullptr;
  wxNotebook* m_tabs = nullptr;
  wxStaticText* m_verdictArea = nullptr;
  CTableauView* m_tableView = nullptr;
};

}  // namespace zizuzoz
