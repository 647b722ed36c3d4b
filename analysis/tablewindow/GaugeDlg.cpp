/*
 * Shows the progress of long work in a small window that appears as soon as it is constructed. The
 * caller sets the bounds, then moves the bar and changes the text as the work goes on; both are
 * repainted at once.
 */
#include "analysis/tablewindow/GaugeDlg.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace zizuzoz {

CGaugeDlg::CGaugeDlg(wxWindow* parent)
    : wxDialog(parent, IDD, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE) {
  SetName("CGaugeDlg");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_text = new wxStaticText(this, IDC_TEXT, wxString(), wxDefaultPosition, wxSize(400, -1),
                            wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
  m_gauge = new wxGauge(this, IDC_GAUGE, kRange, wxDefaultPosition, wxSize(400, 16));
  sizer->Add(m_text, 0, wxALL | wxEXPAND, 6);
  sizer->Add(m_gauge, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 6);
  SetSizerAndFit(sizer);
  // The user cannot close it: the close message, Escape and Cancel are swallowed.
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) {
    if (e.CanVeto()) e.Veto();
  });
  // Other keys are passed on with Skip; Escape stops here.
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_ESCAPE) e.Skip();
  });
  Bind(
      wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_CANCEL);
  CentreOnParent();
  Show();
  // Paints now, without waiting for the event loop, which long work may hold up.
  Update();
}

void CGaugeDlg::SetRange(double lower, double upper) {
  m_lower = lower;
  m_upper = upper;
}

void CGaugeDlg::SetPos(double value) {
  // Equal bounds would divide by zero; both start at 0, so SetPos has no effect before SetRange.
  if (m_upper == m_lower) return;
  double share = (value - m_lower) / (m_upper - m_lower);
  // Values outside the bounds stop at the bar's ends. With bounds 0 and 200, value 50 gives 0.25
  // and position 8191.
  share = share < 0 ? 0 : share > 1 ? 1 : share;
  m_gauge->SetValue(static_cast<int>(share * kRange));
  m_gauge->Update();
}

void CGaugeDlg::SetText(const std::string& text) {
  m_text->SetLabel(wxString::FromUTF8(text));
  m_text->Update();
}

int CGaugeDlg::GetBarPosition() const { return m_gauge->GetValue(); }

}  // namespace zizuzoz
