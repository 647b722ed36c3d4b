/*
 * Edits the value kind of a date question and its optional lower and upper limits, which are kept
 * as OLE day numbers or nuv::kNotSet. LoadQuestion copies the question into the controls while
 * m_loading is set. User events go the other way: OnMode and OnBound first refresh which pickers
 * are enabled, then compare with the stored value and call Edit only on a difference. The radio
 * index serves as the mode throughout: 0 both, 1 date only, 2 time only.
 */
#include "authoring/shell/frame/RightDatePage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dateevt.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/timectrl.h>

#include <cmath>

#include "authoring/shell/frame/RightQuestionPage.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Types.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

constexpr unsigned kImportInactive = 63589;
// Julian days start at noon, hence the half: 1 January 1900 at midnight is 2415020.5, which ToOle
// turns into 2.0.
constexpr double kOleEpochJdn = 2415018.5;  // 30 December 1899 at midnight

}  // namespace

double CRightDatePage::ToOle(const wxDateTime& moment) { return moment.GetJDN() - kOleEpochJdn; }

wxDateTime CRightDatePage::FromOle(double value) { return wxDateTime(value + kOleEpochJdn); }

// A picker needs both its part of the mode and its checkbox. Enabling(1, true, false) gives {true,
// false, false, false}: date only, with a minimum but no maximum.
std::array<bool, 4> CRightDatePage::Enabling(int mode, bool hasMin, bool hasMax) {
  const bool date = mode != 2, time = mode != 1;
  return {date && hasMin, time && hasMin, date && hasMax, time && hasMax};
}

CRightDatePage::CRightDatePage(wxWindow* parent, CRightQuestionPage& owner) : CQuestionSubPage(parent, owner) {
  const char* texts[3] = {"Date / heure", "Date seulement", "Heure seulement"};
  for (int i = 0; i < 3; ++i) {
    // Ids run on from IDC_BOTH, so the button's index, its id and the stored m_dateKind share one
    // order.
    m_modes[i] = new wxRadioButton(this, IDC_BOTH + i, wxString::FromUTF8(texts[i]), wxPoint(10 + 150 * i, 6),
                                   wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    m_modes[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnMode(); });
  }
  // The pickers start on today at midnight.
  const wxDateTime today = wxDateTime::Today();
  m_hasMin = new wxCheckBox(this, IDC_HAS_MIN, wxString::FromUTF8("Valeur minimale"), wxPoint(10, 40));
  m_minDate = new wxDatePickerCtrl(this, IDC_MIN_DATE, today, wxPoint(160, 36));
  m_minTime = new wxTimePickerCtrl(this, IDC_MIN_TIME, today, wxPoint(320, 36));
  m_hasMax = new wxCheckBox(this, IDC_HAS_MAX, wxString::FromUTF8("Valeur maximale"), wxPoint(10, 78));
  m_maxDate = new wxDatePickerCtrl(this, IDC_MAX_DATE, today, wxPoint(160, 74));
  m_maxTime = new wxTimePickerCtrl(this, IDC_MAX_TIME, today, wxPoint(320, 74));
  m_import = new wxButton(this, IDC_IMPORT, wxString::FromUTF8(platform::strings::LoadString(kImportInactive)),
                          wxPoint(10, 114));
  m_hasMin->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBound(false); });
  m_hasMax->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBound(true); });
  m_minDate->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { OnBound(false); });
  m_minTime->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { OnBound(false); });
  m_maxDate->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { OnBound(true); });
  m_maxTime->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { OnBound(true); });
  // The import may change what the button's label reports, so the label is refreshed once OnImport
  // returns.
  m_import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_owner.OnImport();
    UpdateImportButton();
  });
}

int CRightDatePage::Mode() const {
  for (int i = 0; i < 3; ++i)
    if (m_modes[i]->GetValue()) return i;
  return 0;
}

void CRightDatePage::UpdateEnabling() {
  const auto on = Enabling(Mode(), m_hasMin->GetValue(), m_hasMax->GetValue());
  m_minDate->Enable(on[0]);
  m_minTime->Enable(on[1]);
  m_maxDate->Enable(on[2]);
  m_maxTime->Enable(on[3]);
}

void CRightDatePage::LoadQuestion() {
  const CQuestion* question = Question();
  if (!question) return;
  m_loading = true;
  // A stored kind outside 0 to 2 shows as the nearest button instead of indexing past m_modes; 5
  // would tick the third.
  m_modes[std::clamp<int>(question->m_dateKind, 0, 2)]->SetValue(true);
  auto load = [](double value, wxCheckBox* box, wxDatePickerCtrl* date, wxTimePickerCtrl* time) {
    box->SetValue(value != nuv::kNotSet);
    // Without a bound the pickers keep what they showed; UpdateEnabling greys them out because the
    // box is unticked.
    if (value == nuv::kNotSet) return;
    const wxDateTime moment = FromOle(value);
    date->SetValue(moment);
    time->SetValue(moment);
  };
  load(question->m_minimum, m_hasMin, m_minDate, m_minTime);
  load(question->m_maximum, m_hasMax, m_maxDate, m_maxTime);
  UpdateEnabling();
  UpdateImportButton();
  m_loading = false;
}

void CRightDatePage::OnMode() {
  // Enabling runs before the guard, so the pickers match the radio even when nothing is stored.
  UpdateEnabling();
  if (m_loading || !Question()) return;
  const auto mode = static_cast<std::int16_t>(Mode());
  if (mode == Question()->m_dateKind) return;
  // The bounds stay as they are until a bound is touched.
  Edit(0, [mode](CQuestion& live) { live.m_dateKind = mode; });
}

void CRightDatePage::OnBound(bool max) {
  UpdateEnabling();
  if (m_loading || !Question()) return;
  wxCheckBox* box = max ? m_hasMax : m_hasMin;
  // An unticked box stores kNotSet, which is how a bound is removed.
  double value = nuv::kNotSet;
  if (box->GetValue()) {
    const wxDateTime date = (max ? m_maxDate : m_minDate)->GetValue();
    const wxDateTime time = (max ? m_maxTime : m_minTime)->GetValue();
    value = CQuestion::CombineDateTime(static_cast<std::int16_t>(Mode()), ToOle(date), ToOle(time));
  }
  // Ticking or changing a control without altering the resulting value records no edit.
  if (value == (max ? Question()->m_maximum : Question()->m_minimum)) return;
  Edit(max ? kDetailMax : kDetailMin, [&](CQuestion& live) { (max ? live.m_maximum : live.m_minimum) = value; });
}

}  // namespace duvodi
