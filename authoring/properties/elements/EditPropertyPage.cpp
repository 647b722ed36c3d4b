/*
 * Edits two numbers, columns and lines, over all the selected elements at once. Each is described
 * by an SField holding its control ids, its range and the element member it writes, so the same
 * methods serve both. Open shows the value and connects the events, Take stores a valid number in
 * the copies, and Focus decides what a field shows as the focus comes and goes. A field whose
 * values differ stays blank until a valid number is taken.
 */
#include "authoring/properties/elements/EditPropertyPage.h"

#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "authoring/properties/elements/ElementFieldRules.h"
#include "authoring/properties/elements/ElementUpDown.h"
#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate PageTemplate() {
  using P = CEditPropertyPage;
  return {P::IDD,
          "Edition",
          200,
          60,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Nombre de colonnes :", 7, 10, 90, 8},
           {P::IDC_COLUMNS, CtrlKind::Edit, "", 100, 8, 40, 12, kCtrlNumber},
           {P::IDC_COLUMNS_SPIN, CtrlKind::Custom, "", 144, 6, 36, 16},
           {IDC_STATIC, CtrlKind::Static, "Nombre de lignes :", 7, 28, 90, 8},
           {P::IDC_LINES, CtrlKind::Edit, "", 100, 26, 40, 12, kCtrlNumber},
           {P::IDC_LINES_SPIN, CtrlKind::Custom, "", 144, 24, 36, 16}}};
}

}  // namespace

CEditPropertyPage::CEditPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {
  // Both fields are filled in before the controls are made, since CreateCustomControl reads their
  // ids and limits. The event handlers later keep references to them, which holds because they are
  // members of the page.
  m_columns = {IDC_COLUMNS, IDC_COLUMNS_SPIN, kEntryColumnsMin, kEntryColumnsMax,
               &CElement::m_columns};
  m_lines = {IDC_LINES, IDC_LINES_SPIN, kEntryLinesMin, kEntryLinesMax, &CElement::m_lines};
}

std::unique_ptr<CElementPropertyPage> CEditPropertyPage::Make(
    std::shared_ptr<CElementEditSet> set) {
  return std::make_unique<CEditPropertyPage>(std::move(set));
}

wxWindow* CEditPropertyPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  SField* field = control.id == IDC_COLUMNS_SPIN ? &m_columns
                  : control.id == IDC_LINES_SPIN ? &m_lines
                                                 : nullptr;
  // An empty selection has no first element to start the arrows from, so it goes to the base class
  // like any other control.
  if (!field || Edits().IsEmpty())
    return CElementPropertyPage::CreateCustomControl(control, parent);
  const int first = Edits().First().*(field->member);
  return MakeElementUpDown(*this, parent, control.id, field->id, field->low, field->high, first);
}

bool CEditPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  for (SField* field : {&m_columns, &m_lines}) Open(*field);
  // Set only once both fields are open; until then a change notice does not reach Take, so showing
  // a value never counts as editing it.
  m_ready = true;
  return true;
}

void CEditPropertyPage::Open(SField& field) {
  if (Edits().IsEmpty()) return;
  auto value = [&field](const CElement& e) { return e.*(field.member); };
  const CMixed<int> shown = MixedOf<int>(Edits(), value);
  field.allEqual = shown.allEqual;
  if (auto* edit = Item<wxTextCtrl>(field.id)) {
    edit->ChangeValue(field.allEqual ? std::to_string(shown.first) : std::string());
    edit->Bind(wxEVT_SET_FOCUS, [this, &field](wxFocusEvent& event) {
      Focus(field, true);
      // Skip lets the text control do its own focus handling as well.
      event.Skip();
    });
    edit->Bind(wxEVT_KILL_FOCUS, [this, &field](wxFocusEvent& event) {
      Focus(field, false);
      event.Skip();
    });
  }
  // Runs on each change of the text, so a valid number is stored while typing, without waiting for
  // Enter or for the focus to leave.
  MapChange(field.id, [this, &field] {
    if (m_ready) Take(field);
  });
  MapEnter(field.id, [this, &field] {
    if (!Take(field)) Beep();
    return true;
  });
}

bool CEditPropertyPage::Take(SField& field) {
  const std::optional<std::int16_t> number =
      TakenNumber(GetDlgItemText(field.id), field.low, field.high);
  // A rejected text leaves the copies, the arrows and allEqual as they were.
  if (!number) return false;
  Edit([&](CElement& e) { e.*(field.member) = *number; });
  // Every copy now holds the same number, so the field no longer goes blank when left.
  field.allEqual = true;
  // The arrows go on from the number typed.
  if (auto* spin = Item<wxSpinButton>(field.spin)) spin->SetValue(*number);
  return true;
}

// A field whose values differ shows the first element's value while it has
// the focus, selected so that typing replaces it, and nothing once left. A
// field left with a number it does not take (typing 141 stored 14 on the
// way) shows again what the elements hold.
void CEditPropertyPage::Focus(SField& field, bool gained) {
  auto* edit = Item<wxTextCtrl>(field.id);
  if (!edit || Edits().IsEmpty()) return;
  // The first copy speaks for all of them once allEqual is set; before that it is only the
  // proposal shown during the focus.
  const std::string held = std::to_string(Edits().First().*(field.member));
  if (!gained) {
    if (!field.allEqual)
      edit->ChangeValue(wxString());
    else if (!TakenNumber(GetDlgItemText(field.id), field.low, field.high))
      edit->ChangeValue(held);
    return;
  }
  if (field.allEqual) return;
  // Sends no change event, so passing through a field edits nothing. With values 10 and 20 it
  // shows "10" on entry and goes blank on leaving, and the copies keep 10 and 20.
  edit->ChangeValue(held);
  // After the click that gave the focus has placed the caret.
  edit->CallAfter([edit] {
    edit->SelectAll();
    edit->ShowPosition(edit->GetLastPosition());
  });
}

}  // namespace duvodi
