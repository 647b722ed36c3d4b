/*
 * Keeps each bound control in step with the sheet's copies of the selected elements. A Bind call
 * stores a binding, shows its value through Load, then hooks the control's events: Changed writes
 * the user's input into every copy through Edit, and Focus shows or hides the first element's
 * value while the copies differ. The binding's `loading` flag marks changes the page makes itself.
 * OnApply passes the edited copies on.
 */
#include "authoring/properties/elements/ElementPropertyPage.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

CElementPropertyPage::CElementPropertyPage(CDialogTemplate pageTemplate, std::shared_ptr<CElementEditSet> set)
    : CPropertyPage(std::move(pageTemplate)), m_edits(std::move(set)) {}

bool CElementPropertyPage::OnSetActive() {
  if (CPropertySheet* sheet = GetSheet()) LastElementPage() = sheet->GetPageIndex(this);
  return CPropertyPage::OnSetActive();
}

bool CElementPropertyPage::OnApply() {
  if (!m_edits.Apply()) return false;
  return CPropertyPage::OnApply();
}

void CElementPropertyPage::Edit(const std::function<void(CElement&)>& change) {
  m_edits.Edit(change);
  SetModified(true);
}

void CElementPropertyPage::Beep() {
  ++m_beeps;
  wxBell();
}

CElementPropertyPage::SBinding* CElementPropertyPage::Find(int id) {
  for (auto& b : m_bindings)
    if (b->id == id) return b.get();
  return nullptr;
}

bool CElementPropertyPage::IsAllEqual(int id) const {
  for (const auto& b : m_bindings)
    if (b->id == id) return b->allEqual;
  // An id with no binding counts as equal.
  return true;
}

void CElementPropertyPage::Load(SBinding& b) {
  if (m_edits.IsEmpty()) return;
  // While this is set, Changed ignores events the control sends because of the values set here;
  // otherwise showing a value could be recorded as an edit.
  b.loading = true;
  switch (b.kind) {
    case SBinding::Kind::Text: {
      const CMixed<std::string> value = MixedOf<std::string>(m_edits, b.getText);
      b.allEqual = value.allEqual;
      if (auto* edit = Item<wxTextCtrl>(b.id)) edit->ChangeValue(wxString::FromUTF8(value.Shown({})));
      break;
    }
    case SBinding::Kind::Index: {
      const CMixed<int> value = MixedOf<int>(m_edits, b.getIndex);
      b.allEqual = value.allEqual;
      const int shown = value.Shown(wxNOT_FOUND);
      // An index beyond the items, such as 5 in a list of three, shows no selection and leaves the
      // stored value alone.
      if (auto* choice = Item<wxChoice>(b.id))
        choice->SetSelection(shown >= 0 && shown < static_cast<int>(choice->GetCount()) ? shown : wxNOT_FOUND);
      else if (auto* combo = Item<wxComboBox>(b.id))
        combo->SetSelection(shown >= 0 && shown < static_cast<int>(combo->GetCount()) ? shown : wxNOT_FOUND);
      else if (auto* list = Item<wxListBox>(b.id))
        list->SetSelection(shown >= 0 && shown < static_cast<int>(list->GetCount()) ? shown : wxNOT_FOUND);
      break;
    }
    case SBinding::Kind::Flag: {
      const CMixed<bool> value = MixedOf<bool>(m_edits, b.getFlag);
      b.allEqual = value.allEqual;
      if (auto* box = Item<wxCheckBox>(b.id)) {
        // A two-state box cannot show the mixed case and falls back to the first element's value.
        if (!value.allEqual && box->Is3State())
          box->Set3StateValue(wxCHK_UNDETERMINED);
        else
          box->SetValue(value.first);
      }
      break;
    }
  }
  b.loading = false;
}

void CElementPropertyPage::LoadBoundFields() {
  for (auto& b : m_bindings) Load(*b);
}

void CElementPropertyPage::Focus(SBinding& b, bool gained) {
  // Only fields with differing values react. For widths 100 and 200 the field is blank, shows 100
  // on focus and is blank again on leaving; once 150 is typed, Changed sets `allEqual` and the
  // field keeps 150.
  if (b.allEqual || m_edits.IsEmpty()) return;
  b.loading = true;
  if (b.kind == SBinding::Kind::Text) {
    if (auto* edit = Item<wxTextCtrl>(b.id)) {
      if (gained) {
        edit->ChangeValue(wxString::FromUTF8(b.getText(m_edits.First())));
        if (b.selectAll) {
          edit->SelectAll();
          edit->ShowPosition(edit->GetLastPosition());
        }
      } else {
        edit->ChangeValue(wxString());
      }
    }
  } else if (b.kind == SBinding::Kind::Index) {
    const int index = gained ? b.getIndex(m_edits.First()) : wxNOT_FOUND;
    if (auto* choice = Item<wxChoice>(b.id))
      choice->SetSelection(index < static_cast<int>(choice->GetCount()) ? index : wxNOT_FOUND);
    else if (auto* combo = Item<wxComboBox>(b.id))
      combo->SetSelection(index < static_cast<int>(combo->GetCount()) ? index : wxNOT_FOUND);
  }
  b.loading = false;
}

void CElementPropertyPage::Changed(SBinding& b) {
  if (b.loading) return;
  switch (b.kind) {
    case SBinding::Kind::Text: {
      const std::string text = GetDlgItemText(b.id);
      // Rejected text leaves `allEqual` as it was, so a field with differing values goes blank
      // again when it loses the focus.
      if (b.accepts && !b.accepts(text)) return;
      Edit([&](CElement& e) { b.setText(e, text); });
      break;
    }
    case SBinding::Kind::Index: {
      int index = wxNOT_FOUND;
      if (auto* choice = Item<wxChoice>(b.id))
        index = choice->GetSelection();
      else if (auto* combo = Item<wxComboBox>(b.id))
        index = combo->GetSelection();
      else if (auto* list = Item<wxListBox>(b.id))
        index = list->GetSelection();
      if (index == wxNOT_FOUND) return;
      Edit([&](CElement& e) { b.setIndex(e, index); });
      break;
    }
    case SBinding::Kind::Flag: {
      auto* box = Item<wxCheckBox>(b.id);
      if (!box) return;
      int state = box->Is3State() ? static_cast<int>(box->Get3StateValue()) : (box->GetValue() ? 1 : 0);
      state = CheckStateAfterClick(state);
      // A click does not leave the third state showing, since every copy gets one value below.
      // `state` was read before this.
      if (box->Is3State() && box->Get3StateValue() == wxCHK_UNDETERMINED) box->Set3StateValue(wxCHK_UNCHECKED);
      const bool ticked = state == 1;
      Edit([&](CElement& e) { b.setFlag(e, ticked); });
      break;
    }
  }
  // Reached only after a write to every copy; the early returns above skip it, so a mixed field
  // stays mixed.
  b.allEqual = true;
}

void CElementPropertyPage::BindText(int id, TextGetter get, TextSetter set, bool selectAll, TextCheck accepts) {
  auto b = std::make_unique<SBinding>();
  b->accepts = std::move(accepts);
  b->id = id;
  b->kind = SBinding::Kind::Text;
  b->getText = std::move(get);
  b->setText = std::move(set);
  b->selectAll = selectAll;
  // The handlers keep this pointer. The binding lives on the heap, so it stays valid when the
  // vector grows, as long as the entry is not removed.
  SBinding* raw = b.get();
  m_bindings.push_back(std::move(b));
  Load(*raw);
  // Hooked after Load, so the first display cannot arrive here as a change.
  MapChange(id, [this, raw] { Changed(*raw); });
  if (wxWindow* w = GetDlgItem(id)) {
    w->Bind(wxEVT_SET_FOCUS, [this, raw](wxFocusEvent& event) { Focus(*raw, true); event.Skip(); });
    w->Bind(wxEVT_KILL_FOCUS, [this, raw](wxFocusEvent& event) { Focus(*raw, false); event.Skip(); });
  }
}

void CElementPropertyPage::BindIndex(int id, IndexGetter get, IndexSetter set) {
  auto b = std::make_unique<SBinding>();
  b->id = id;
  b->kind = SBinding::Kind::Index;
  b->getIndex = std::move(get);
  b->setIndex = std::move(set);
  SBinding* raw = b.get();
  m_bindings.push_back(std::move(b));
  // The list must already have its items, or Load finds the index past the count.
  Load(*raw);
  MapCommand(id, [this, raw] { Changed(*raw); });
  if (wxWindow* w = GetDlgItem(id)) {
    w->Bind(wxEVT_SET_FOCUS, [this, raw](wxFocusEvent& event) { Focus(*raw, true); event.Skip(); });
    w->Bind(wxEVT_KILL_FOCUS, [this, raw](wxFocusEvent& event) { Focus(*raw, false); event.Skip(); });
  }
}

void CElementPropertyPage::BindFlag(int id, FlagGetter get, FlagSetter set) {
  auto b = std::make_unique<SBinding>();
  b->id = id;
  b->kind = SBinding::Kind::Flag;
  b->getFlag = std::move(get);
  b->setFlag = std::move(set);
  SBinding* raw = b.get();
  m_bindings.push_back(std::move(b));
  Load(*raw);
  // No focus handlers here: differing flags are shown by the third state, not by a borrowed value.
  MapCommand(id, [this, raw] { Changed(*raw); });
}

void CElementPropertyPage::MapEnter(int id, std::function<bool()> handler) {
  wxWindow* w = GetDlgItem(id);
  if (!w) return;
  // The control sees the key before the sheet does.
  w->Bind(wxEVT_CHAR_HOOK, [handler = std::move(handler)](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // The handler runs only for a plain Enter; Shift+Enter goes on untouched. Returning without
    // Skip is what stops the key, so a handler answering false still lets it through.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && handler()) return;
    event.Skip();
  });
}

}  // namespace duvodi
