/*
 * Builds the sub-pages of numeric and open questions and stores what is entered there in the shown
 * question. Loading copies the question into the controls with m_loading raised. After that, a
 * text or check box event runs a handler that reads its control, leaves if the value cannot be
 * read or equals the stored one, and otherwise hands a change to Edit. The spin buttons store
 * nothing themselves: they write into the field beside them, and that field's text event does the
 * storing. Import goes through the owning question page, after which the button here is updated.
 */
#include "authoring/shell/frame/RightNumericPage.h"

#include "authoring/shell/frame/StateButton.h"
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>

#include "authoring/properties/FastFinderDlg.h"
#include "authoring/shell/frame/RightQuestionPage.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

constexpr unsigned kImportInactive = 63589;

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

// A bound that is not set shows as an empty field. OnBound does the reverse and reads an empty
// field as kNotSet, so the two must keep the same convention.
wxString BoundText(double value) {
  if (value == nuv::kNotSet) return {};
  char buffer[64];
  // Sixteen significant digits keep binary rounding out of the field: 0.1 shows as 0.1, where
  // seventeen digits would give 0.10000000000000001.
  std::snprintf(buffer, sizeof buffer, "%.16g", value);
  return buffer;
}

// A label and its control on one line from `y`; the next line's y.
int Line(wxWindow* label, wxWindow* control, int y, int width = 120) {
  const int height = control->GetBestSize().y;
  // A label keeps its whole text; the control follows it.
  const int labelWidth = label ? std::max(186, label->GetBestSize().x) : 0;
  // Labels up to 186 pixels wide all put their control at x = 200 (14 + 186), which forms one
  // column. A label 230 wide moves only its own control, to 244. The 3 pixels bring the label's
  // text down towards the middle of the field.
  if (label) label->SetSize(10, y + 3, labelWidth, -1);
  // Without a label, `width` is ignored: the control starts at x = 10 and takes at least 300
  // pixels, or more if its own text needs it.
  const int controlWidth = label ? width : std::max(300, control->GetBestSize().x);
  control->SetSize(label ? 14 + labelWidth : 10, y, controlWidth, height);
  return y + height + 4;
}

}  // namespace

CRightNumericPage::CRightNumericPage(wxWindow* parent, CRightQuestionPage& owner) : CQuestionSubPage(parent, owner) {
  auto* minLabel = new wxStaticText(this, wxID_ANY, Utf8("Borne minimale :"));
  m_min = new wxTextCtrl(this, IDC_MIN);
  auto* maxLabel = new wxStaticText(this, wxID_ANY, Utf8("Borne maximale :"));
  m_max = new wxTextCtrl(this, IDC_MAX);
  auto* decimalsLabel = new wxStaticText(this, wxID_ANY, Utf8("Nombre de chiffres décimaux :"));
  m_decimals = new wxTextCtrl(this, IDC_DECIMALS);
  m_spin = new wxSpinButton(this, IDC_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  m_spin->SetRange(0, 15);
  auto* nrLabel = new wxStaticText(this, wxID_ANY, Utf8("Code de saisie 'Non-réponse':"));
  m_nrCode = new wxTextCtrl(this, IDC_NR_CODE);
  m_nrCode->SetMaxLength(kNrCodeMax);
  m_import = new wxButton(this, IDC_IMPORT, wxString::FromUTF8(platform::strings::LoadString(kImportInactive)));
  m_min->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnBound(false); });
  m_max->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnBound(true); });
  m_decimals->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnDecimals(); });
  // SetValue sends a text event, which ChangeValue would not. OnDecimals therefore stores the spin
  // position just as if it had been typed.
  m_spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_decimals->SetValue(wxString::Format("%d", e.GetPosition())); });
  m_nrCode->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNrCode(); });
  m_import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_owner.OnImport();
    UpdateImportButton();
  });
  int y = 6;
  y = Line(minLabel, m_min, y);
  y = Line(maxLabel, m_max, y);
  // Line moves y on to the next row, so this row's y is kept for the spin button. That button can
  // be placed only once the field beside it has its final rectangle.
  const int spinY = y;
  y = Line(decimalsLabel, m_decimals, y, 60);
  m_spin->SetSize(m_decimals->GetRect().GetRight() + 2, spinY, -1, m_decimals->GetBestSize().y);
  y = Line(nrLabel, m_nrCode, y);
  m_import->SetPosition(wxPoint(10, y + 4));
}

void CRightNumericPage::LoadQuestion() {
  const CQuestion* question = Question();
  if (!question) return;
  m_loading = true;
  // ChangeValue sends no text event, and m_loading stops the handlers in case a control still
  // reports a change during the load.
  m_min->ChangeValue(BoundText(question->m_minimum));
  m_max->ChangeValue(BoundText(question->m_maximum));
  m_decimals->ChangeValue(wxString::Format("%d", question->m_length));
  // The spin button holds 0 to 15 only, while the field shows the stored number. A length of 20
  // reads 20 in the field with the spin button at 15.
  m_spin->SetValue(std::clamp<int>(question->m_length, 0, 15));
  m_nrCode->ChangeValue(wxString::FromUTF8(question->m_nrEntry));
  UpdateImportButton();
  m_loading = false;
}

void CRightNumericPage::OnBound(bool max) {
  if (m_loading || !Question()) return;
  const std::string text = (max ? m_max : m_min)->GetValue().utf8_string();
  // An empty field keeps this value and so removes the bound. Text that EstDouble refuses, such as
  // a number still half typed, leaves the stored bound alone.
  double value = nuv::kNotSet;
  if (!text.empty() && !CStaticTools::EstDouble(text, value, false)) return;
  // The numbers are compared, not their text, so another spelling of the same bound records no
  // step.
  if (value == (max ? Question()->m_maximum : Question()->m_minimum)) return;
  // The minimum and the maximum have their own detail codes, which keeps typing in one field apart
  // from typing in the other.
  Edit(max ? kDetailMax : kDetailMin, [&](CQuestion& live) { (max ? live.m_maximum : live.m_minimum) = value; });
}

void CRightNumericPage::OnDecimals() {
  if (m_loading || !Question()) return;
  long value = 0;
  // Only the spin button is limited: a typed value is taken as it is.
  if (!CStaticTools::EstLong(m_decimals->GetValue().utf8_string(), value)) return;
  const auto length = static_cast<std::int16_t>(value);
  if (length == Question()->m_length) return;
  Edit(kDetailLength, [&](CQuestion& live) { live.m_length = length; });
}

void CRightNumericPage::OnNrCode() {
  if (m_loading || !Question()) return;
  const std::string text = m_nrCode->GetValue().utf8_string();
  if (text == Question()->m_nrEntry) return;
  Edit(kDetailNrCode, [&](CQuestion& live) { live.SetNREntry(text); });
}

CRightOpenPage::CRightOpenPage(wxWindow* parent, CRightQuestionPage& owner) : CQuestionSubPage(parent, owner) {
  m_upper = new wxCheckBox(this, IDC_UPPER, Utf8("Majuscules"));
  m_table = new wxCheckBox(this, IDC_TABLE, Utf8("Utiliser en tant que tableau"));
  m_save = new wxCheckBox(this, IDC_SAVE, Utf8("Enregistrer la réponse"));
  auto* sizeLabel = new wxStaticText(this, wxID_ANY, Utf8("Taille :"));
  m_size = new wxTextCtrl(this, IDC_SIZE);
  m_spin = new wxSpinButton(this, IDC_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  m_spin->SetRange(0, 2048);
  m_import = new wxButton(this, IDC_IMPORT, wxString::FromUTF8(platform::strings::LoadString(kImportInactive)));
  m_fastFinder = new wxButton(this, IDC_FAST_FINDER, Utf8("Fast Finder (inactif)..."));
  // The three boxes share one handler, which tells them apart by window id. The pointer is
  // captured by value because the loop variable changes.
  for (wxCheckBox* box : {m_upper, m_table, m_save})
    box->Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) { OnFlag(box->GetId()); });
  m_size->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnSize(); });
  // As on the numeric page, the position goes through the text field so that OnSize does the
  // storing.
  m_spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_size->SetValue(wxString::Format("%d", e.GetPosition())); });
  m_import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_owner.OnImport();
    UpdateImportButton();
  });
  m_fastFinder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFastFinder(); });
  int y = 6;
  for (wxCheckBox* box : {m_upper, m_table, m_save}) y = Line(nullptr, box, y);
  const int spinY = y;
  y = Line(sizeLabel, m_size, y, 60);
  m_spin->SetSize(m_size->GetRect().GetRight() + 2, spinY, -1, m_size->GetBestSize().y);
  m_import->SetPosition(wxPoint(10, y + 4));
  m_fastFinder->SetPosition(wxPoint(20 + m_import->GetBestSize().x + 60, y + 4));
}

void CRightOpenPage::LoadQuestion() {
  const CQuestion* question = Question();
  if (!question) return;
  m_loading = true;
  m_upper->SetValue(question->m_upperCase);
  m_table->SetValue(question->m_useAsTable);
  m_save->SetValue(question->m_saveAnswer);
  m_size->ChangeValue(wxString::Format("%d", question->m_length));
  // Only the spin position is limited to 2048; the field above shows the stored size unchanged.
  m_spin->SetValue(std::clamp<int>(question->m_length, 0, 2048));
  UpdateImportButton();
  UpdateFastFinderButton();
  m_loading = false;
}

void CRightOpenPage::OnFlag(int id) {
  if (m_loading || !Question()) return;
  auto* box = wxDynamicCast(FindWindow(id), wxCheckBox);
  if (!box) return;
  const bool value = box->GetValue();
  const CQuestion& question = *Question();
  // An id that is neither IDC_UPPER nor IDC_TABLE stands for the save flag. The change below picks
  // its member by the same test, and the two must stay alike or one flag would be compared and
  // another written.
  const bool current = id == IDC_UPPER ? question.m_upperCase : id == IDC_TABLE ? question.m_useAsTable : question.m_saveAnswer;
  if (value == current) return;
  Edit(0, [&](CQuestion& live) {
    (id == IDC_UPPER ? live.m_upperCase : id == IDC_TABLE ? live.m_useAsTable : live.m_saveAnswer) = value;
  });
}

void CRightOpenPage::OnSize() {
  if (m_loading || !Question()) return;
  long value = 0;
  if (!CStaticTools::EstLong(m_size->GetValue().utf8_string(), value)) return;
  // The size goes into m_length, the same member the numeric page uses for its number of decimals.
  const auto length = static_cast<std::int16_t>(value);
  if (length == Question()->m_length) return;
  Edit(kDetailLength, [&](CQuestion& live) { live.m_length = length; });
}

void CRightOpenPage::UpdateFastFinderButton() {
  const CQuestion* question = Question();
  if (!question) return;
  // The base alone decides the state; a query or the must-exist flag without a base still shows as
  // inactive.
  const bool active = !question->m_fastFinderBase.empty();
  ShowFeatureState(*m_fastFinder, active, "Fast Finder (actif)...", "Fast Finder (inactif)...");
}

void CRightOpenPage::OnFastFinder() {
  const CQuestion* question = Question();
  if (!question) return;
  CFastFinderDlg dialog(question, this);
  if (dialog.DoModal() != IDOK) return;
  // Closing with OK but with the three values unchanged records no step.
  if (dialog.m_base == question->m_fastFinderBase && dialog.m_query == question->m_fastFinderQuery &&
      dialog.m_mustExist == question->m_fastFinderMustExist)
    return;
  // The three values change inside one Edit, so they form a single step. The button is updated
  // afterwards because it reads the stored base.
  Edit(0, [&](CQuestion& live) {
    live.SetFastFinderBase(dialog.m_base);
    live.SetFastFinderQuery(dialog.m_query);
    live.m_fastFinderMustExist = dialog.m_mustExist;
  });
  UpdateFastFinderButton();
}

}  // namespace duvodi
