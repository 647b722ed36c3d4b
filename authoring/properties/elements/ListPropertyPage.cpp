/*
 * Edits how list elements sort, how many items they show and how they display hierarchies. The
 * sort box and the hierarchy list use the base class's bindings, while the item count has its own
 * path through an edit and a pair of arrows. An arrow writes a new number into the edit, the
 * edit's change handler stores it in the copies, and the handler then moves the arrows to match.
 * m_ready holds that handler back until the page is filled.
 */
#include "authoring/properties/elements/ListPropertyPage.h"

#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "authoring/properties/elements/ElementFieldRules.h"
#include "authoring/properties/elements/ElementUpDown.h"
#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate PageTemplate() {
  using P = CListPropertyPage;
  return {P::IDD,
          "Listes",
          220,
          80,
          false,
          true,
          {{P::IDC_SORT, CtrlKind::CheckBox, "Trier les items", 7, 8, 120, 10, kCtrlThreeState},
           {IDC_STATIC, CtrlKind::Static, "Nombre d'items visibles:", 7, 28, 95, 8},
           {P::IDC_VISIBLE, CtrlKind::Edit, "", 105, 26, 40, 12},
           {P::IDC_VISIBLE_SPIN, CtrlKind::Custom, "", 149, 24, 36, 16},
           {IDC_STATIC, CtrlKind::Static, "Hierarchical items:", 7, 48, 95, 8},
           {P::IDC_HIERARCHY, CtrlKind::DropList, "", 105, 46, 108, 60}}};
}

}  // namespace

CListPropertyPage::CListPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

// Has the signature of an ElementPageFactory, so the sheet can register its address directly.
std::unique_ptr<CElementPropertyPage> CListPropertyPage::Make(
    std::shared_ptr<CElementEditSet> set) {
  return std::make_unique<CListPropertyPage>(std::move(set));
}

wxWindow* CListPropertyPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  // The arrows start from the first element's count, so without an element there is no position to
  // give them and the base class handles the control.
  if (control.id != IDC_VISIBLE_SPIN || Edits().IsEmpty())
    return CElementPropertyPage::CreateCustomControl(control, parent);
  return MakeElementUpDown(*this, parent, control.id, IDC_VISIBLE, kVisibleItemsMin,
                           kVisibleItemsMax, Edits().First().m_lines);
}

bool CListPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  if (Edits().IsEmpty()) return true;
  // The order of the items matters: the selected index is what m_hierarchicalDisplay stores, so 0
  // is the default, 1 the last level and 2 all levels. The first literal is split after \xA9
  // because a hex escape takes in every hex digit that follows, and the "fa" of "faut" would
  // become part of it.
  if (auto* hierarchy = Item<wxChoice>(IDC_HIERARCHY))
    for (const char* item : {" D\xC3\xA9"
                             "faut",
                             "Afficher le dernier niveau", "Afficher tous les niveaux"})
      hierarchy->Append(wxString::FromUTF8(item));
  BindFlag(
      IDC_SORT, [](const CElement& e) { return e.m_sortItems; },
      [](CElement& e, bool on) { e.m_sortItems = on; });
  BindIndex(
      IDC_HIERARCHY, [](const CElement& e) { return static_cast<int>(e.m_hierarchicalDisplay); },
      [](CElement& e, int index) { e.m_hierarchicalDisplay = static_cast<std::int16_t>(index); });
  // The number of items is the first element's, whatever the others hold.
  if (auto* visible = Item<wxTextCtrl>(IDC_VISIBLE))
    visible->ChangeValue(wxString::FromUTF8(VisibleItemsText(Edits().First().m_lines)));
  // ChangeValue above raises no text event, so showing the first element's count does not write it
  // to the others. Once the user changes the number, all the copies get the same count.
  MapChange(IDC_VISIBLE, [this] {
    if (!m_ready) return;
    const std::int16_t lines = VisibleItemsOf(GetDlgItemText(IDC_VISIBLE));
    Edit([lines](CElement& e) { e.m_lines = lines; });
    // The edit can be changed by typing as well as by the arrows, so the arrows are brought to the
    // stored number, held within their own range.
    if (auto* spin = Item<wxSpinButton>(IDC_VISIBLE_SPIN))
      spin->SetValue(std::clamp<int>(lines, kVisibleItemsMin, kVisibleItemsMax));
  });
  m_ready = true;
  return true;
}

}  // namespace duvodi
