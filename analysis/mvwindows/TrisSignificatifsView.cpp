/*
 * Collects the settings of a cross-tab screening in m_run, runs it and lists the tables it
 * returns. The settings start from the study's and are changed only in m_run, through dialogs that
 * work on copies. Recalculate refills m_results, whose order then stays fixed; sorting rearranges
 * only m_order, a list of indexes into m_results, and Fill redraws the rows from it. Everything
 * that opens a table therefore has to turn a row into a result index first.
 */
#include "analysis/mvwindows/TrisSignificatifsView.h"
#include "analysis/study/WindowTexts.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <charconv>
#include <cstdio>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

// Loads a string of the table as UTF-8 and converts it for the controls.
wxString Str(unsigned id) { return wxString::FromUTF8(platform::strings::LoadString(id)); }

}  // namespace

CTrisSignificatifsView::CTrisSignificatifsView(wxWindow* parent, CEtude& study, const void* owner,
                                               SViewServices services)
    : wxPanel(parent, wxID_ANY), m_study(study), m_owner(owner), m_services(std::move(services)), m_run(study) {
  SetName("CTrisSignificatifsView");
  m_run.m_level = m_study.m_currentLevel;
  m_run.m_subPopulation = m_study.m_subPopulation;
  // A negative id means that no sub-population is chosen, and a text from the string table stands
  // in for the name. The weighting below follows the same rule.
  m_run.m_subPopulationName = m_study.m_subPopulation < 0 ? platform::strings::LoadString(63111) : m_study.m_subPopulationName;
  m_run.m_weighting = m_study.m_weighting;
  m_run.m_weightingName = m_study.m_weighting < 0 ? platform::strings::LoadString(63112) : m_study.m_weightingName;

  new wxStaticText(this, wxID_ANY, WindowText(63703), wxPoint(10, 12));
  m_subPopulationText = new wxStaticText(this, kSubPopulationText, wxString::FromUTF8(m_run.m_subPopulationName),
                                         wxPoint(120, 12), wxSize(220, -1));
  new wxButton(this, kSubPopulation, "...", wxPoint(345, 6), wxSize(44, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63730), wxPoint(10, 42));
  m_weightingText = new wxStaticText(this, kWeightingText, wxString::FromUTF8(m_run.m_weightingName),
                                     wxPoint(120, 42), wxSize(220, -1));
  new wxButton(this, kWeighting, "...", wxPoint(345, 36), wxSize(44, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63709), wxPoint(400, 12));
  m_lineCount = new wxStaticText(this, kLineCount, "0", wxPoint(470, 12), wxSize(40, -1));
  new wxButton(this, kLineProfile, "...", wxPoint(520, 6), wxSize(44, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63727), wxPoint(400, 42));
  m_columnCount = new wxStaticText(this, kColumnCount, "0", wxPoint(470, 42), wxSize(40, -1));
  new wxButton(this, kColumnProfile, "...", wxPoint(520, 36), wxSize(44, -1));
  new wxStaticText(this, wxID_ANY, WindowText(63717), wxPoint(10, 76));
  // One spin control over 0 to 100: a threshold typed beyond is held at the edge.
  m_threshold = new wxSpinCtrl(this, kThreshold, wxEmptyString, wxPoint(120, 68), wxDefaultSize, wxSP_ARROW_KEYS, 0,
                               100, 10);
  new wxButton(this, kRecalculate, WindowText(63700), wxPoint(400, 70));
  m_list = new wxListCtrl(this, kList, wxPoint(10, 110), wxSize(560, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
  m_list->InsertColumn(0, Str(kStrCrossTabColumn), wxLIST_FORMAT_LEFT, 300);
  m_list->InsertColumn(1, Str(kStrProbabilityColumn), wxLIST_FORMAT_LEFT, 70);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChoice(true); }, kSubPopulation);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChoice(false); }, kWeighting);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnProfile(true); }, kLineProfile);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnProfile(false); }, kColumnProfile);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Recalculate(); }, kRecalculate);
  // Both profile buttons lead to the same dialog, so its id appears twice.
  GreyUnbuiltButtons(*this, m_services,
                     {{kSubPopulation, kSubPopulationDialog}, {kWeighting, kWeightingDialog},
                      {kLineProfile, kProfileDialog}, {kColumnProfile, kProfileDialog}});
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
    // The row is translated through m_order: after a sort, row 0 may well be result 4. The range
    // check keeps a row without an entry from reading past the end.
    if (e.GetIndex() >= 0 && e.GetIndex() < static_cast<long>(m_order.size()))
      OpenResult(m_order[static_cast<std::size_t>(e.GetIndex())]);
  });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    const wxSize client = GetClientSize();
    // Keeps margins around the list: a client area of 590 by 420 gives 570 by 300, and the size
    // never falls below 100 by 60.
    m_list->SetSize(10, 110, std::max(client.x - 20, 100), std::max(client.y - 120, 60));
    e.Skip();
  });
}

// Its document closes the result windows when it closes.
CTrisSignificatifsView::~CTrisSignificatifsView() = default;

// One handler serves both choices; the flag picks the fields, the dialog and the label together.
// The id and the name travel as a pair and are stored only after OK, so the label cannot disagree
// with m_run.
void CTrisSignificatifsView::OnChoice(bool subPopulation) {
  SChoiceRequest choice;
  choice.id = subPopulation ? m_run.m_subPopulation : m_run.m_weighting;
  choice.name = subPopulation ? m_run.m_subPopulationName : m_run.m_weightingName;
  const int dialog = subPopulation ? kSubPopulationDialog : kWeightingDialog;
  if (!m_services.runModal || m_services.runModal(dialog, this, &choice) != IDOK) return;
  if (subPopulation) {
    m_run.m_subPopulation = choice.id;
    m_run.m_subPopulationName = choice.name;
    m_subPopulationText->SetLabel(wxString::FromUTF8(choice.name));
  } else {
    m_run.m_weighting = choice.id;
    m_run.m_weightingName = choice.name;
    m_weightingText->SetLabel(wxString::FromUTF8(choice.name));
  }
}

// Edits a copy of the line or column profile and assigns it back only after OK. The list keeps the
// old results until the next Recalculate.
void CTrisSignificatifsView::OnProfile(bool lines) {
  CProfil edited(lines ? m_run.m_lines : m_run.m_columns);
  SProfileRequest request;
  request.profile = &edited;
  request.level = m_run.m_level;
  if (!m_services.runModal || m_services.runModal(kProfileDialog, this, &request) != IDOK) return;
  (lines ? m_run.m_lines : m_run.m_columns) = edited;
  ShowCounts();
}

void CTrisSignificatifsView::ShowCounts() {
  m_lineCount->SetLabel(wxString::Format("%d", m_run.m_lines.GetCount()));
  m_columnCount->SetLabel(wxString::Format("%d", m_run.m_columns.GetCount()));
}

// Checks the profiles first, lines before columns, so a refused run leaves the results, their
// windows and the list untouched. The threshold is taken from the control only here; moving the
// spin control has no effect before that.
void CTrisSignificatifsView::Recalculate() {
  m_run.m_threshold = m_threshold->GetValue();
  if (m_run.m_lines.GetCount() == 0) {
    AfxMessageBox(kStrSelectLines, MB_OK);
    return;
  }
  if (m_run.m_columns.GetCount() == 0) {
    AfxMessageBox(kStrSelectColumns, MB_OK);
    return;
  }
  wxBusyCursor wait;
  // Windows showing the old results go before the results do.
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(m_owner);
  // The rows refer to results by index, so the list is emptied along with them.
  m_results.clear();
  m_list->DeleteAllItems();
  CLecteurDonnees loader(m_study);
  std::string error;
  // A reading failure shows its text but does not return: the order and the list are still rebuilt
  // from whatever m_results holds, so that the three stay in step.
  if (m_run.Run(loader, m_results, error) == ECrossTabsRun::kReadFailed) AfxMessageBox(error, MB_OK);
  m_order.clear();
  // Starts again in the order of the results, so three results give 0, 1, 2 and an earlier sort is
  // forgotten.
  for (std::size_t i = 0; i < m_results.size(); ++i) m_order.push_back(static_cast<int>(i));
  Fill();
}

// Rebuilds the whole list from m_order. Each index in it must be valid for m_results, because the
// lookup is not checked.
void CTrisSignificatifsView::Fill() {
  m_list->DeleteAllItems();
  for (std::size_t row = 0; row < m_order.size(); ++row) {
    const SCrossTabResult& r = m_results[static_cast<std::size_t>(m_order[row])];
    const long item = m_list->InsertItem(static_cast<long>(row), wxString::FromUTF8(r.table->m_title));
    char text[40];
    // Shows three decimals, so 0.0456 reads 0.046 and 0.0004 reads 0.000. Sorting compares the
    // full values, and rows that look equal may still have a definite order.
    std::snprintf(text, sizeof text, "%0.3lf", r.probability);
    m_list->SetItem(item, 1, text);
    // Stores the result index with the row, which is what ListOrder reads back.
    m_list->SetItemData(item, m_order[row]);
  }
}

std::vector<int> CTrisSignificatifsView::ListOrder() const {
  std::vector<int> order;
  for (long i = 0; i < m_list->GetItemCount(); ++i) order.push_back(static_cast<int>(m_list->GetItemData(i)));
  return order;
}

void CTrisSignificatifsView::SortBy(int column) {
  // Sorts in ascending order; a second click on the same header does not reverse it. Ties keep
  // their former order: probabilities 0.04, 0.01, 0.04 give 1, 0, 2, and sorting by title and then
  // by probability leaves equal probabilities in title order.
  std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
    const SCrossTabResult& x = m_results[static_cast<std::size_t>(a)];
    const SCrossTabResult& y = m_results[static_cast<std::size_t>(b)];
    return column == 0 ? x.table->m_title < y.table->m_title : x.probability < y.probability;
  });
  Fill();
}

// Takes an index into m_results, not a row of the list. An index out of range, or a missing
// showTableau, makes the call do nothing.
void CTrisSignificatifsView::OpenResult(int index) {
  if (index < 0 || index >= static_cast<int>(m_results.size()) || !m_services.showTableau) return;
  wxBusyCursor wait;
  // The window shows a copy that belongs to this view's document, so the view can close it.
  auto table = std::make_unique<CTableau>(*m_results[static_cast<std::size_t>(index)].table);
  table->m_ownedByWindow = 0;
  table->m_owner = const_cast<void*>(m_owner);
  m_services.showTableau(std::move(table));
}

}  // namespace zizuzoz
