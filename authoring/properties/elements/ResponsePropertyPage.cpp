/*
 * Puts four controls over the elements of a shared edit set: a drop list for the drawing style and
 * three check boxes. The template lays the controls out; when the dialog opens, OnInitDialog fills
 * the list and binds each control to a getter and a setter on CElement. The page itself holds no
 * copy of the values.
 */
#include "authoring/properties/elements/ResponsePropertyPage.h"

#include <wx/choice.h>

#include <cstdint>
#include <string>

#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate PageTemplate() {
  using P = CResponsePropertyPage;
  // The last accent of "entrée" is cut from its "e" because a hex escape takes in each hex digit
  // after it: "\xA9e" would be one number.
  return {P::IDD,
          "R\xC3\xA9ponses",
          260,
          100,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Type de s\xC3\xA9lection :", 7, 9, 80, 8},
           {P::IDC_SELECTION_TYPE, CtrlKind::DropList, "", 90, 7, 150, 70},
           {P::IDC_PREFIX_CODE, CtrlKind::CheckBox, "Prefixer la r\xC3\xA9ponse avec le code de saisie", 7, 28, 240, 10,
            kCtrlThreeState},
           {P::IDC_SUFFIX_ORDER, CtrlKind::CheckBox, "Suffixer la r\xC3\xA9ponse avec l'ordre d'entr\xC3\xA9" "e", 7, 42,
            240, 10, kCtrlThreeState},
           {P::IDC_EXCLUSIVE, CtrlKind::CheckBox, "Rendre la r\xC3\xA9ponse exclusive", 7, 56, 240, 10,
            kCtrlThreeState}}};
}

}  // namespace

CResponsePropertyPage::CResponsePropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

bool CResponsePropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  if (auto* box = Item<wxChoice>(IDC_SELECTION_TYPE))
    for (const char* text : {"Bouton radio", "Case \xC3\xA0 cocher", "Encadrement", "Case \xC3\xA0 cocher pour Javascript"})
      box->Append(wxString::FromUTF8(text));
  // The list index is stored as the style itself, so "Encadrement" is stored as 2. Reordering the
  // entries above would change what existing elements mean.
  BindIndex(IDC_SELECTION_TYPE, [](const CElement& e) { return static_cast<int>(e.m_responseStyle); },
            [](CElement& e, int index) { e.m_responseStyle = static_cast<std::int16_t>(index); });
  BindFlag(IDC_PREFIX_CODE, [](const CElement& e) { return e.m_showEntryCode; },
           [](CElement& e, bool on) { e.m_showEntryCode = on; });
  BindFlag(IDC_SUFFIX_ORDER, [](const CElement& e) { return e.m_suffixEntryOrder; },
           [](CElement& e, bool on) { e.m_suffixEntryOrder = on; });
  // An exclusive response is an element of kind 2, the others of kind 3.
  BindFlag(IDC_EXCLUSIVE, [](const CElement& e) { return e.GetType() == kElemSingle; },
           [](CElement& e, bool on) { e.m_type = on ? kElemSingle : kElemMultiple; });
  return true;
}

}  // namespace duvodi
