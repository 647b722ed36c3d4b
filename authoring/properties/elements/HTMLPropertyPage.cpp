/*
 * Edits the HTML fragments of the selected elements, with one edit and one enlarge button for each
 * text and two check boxes for flags. Fields() ties each edit to its button, its size class and
 * its element accessors, and OnInitDialog walks that table to bind the fields. A field whose text
 * is too long in some element is left unbound and read-only, so the page cannot write a cut text
 * back. Enlarge opens the larger editor on the same edit control, and NotifyChange lets Enter run
 * the normal text-change path.
 */
#include "authoring/properties/elements/HTMLPropertyPage.h"

#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

namespace {

using P = CHTMLPropertyPage;

// The enlarge buttons are the only Custom controls here, which is why CreateCustomControl can make
// the same button without testing the id.
CDialogTemplate PageTemplate() {
  return {P::IDD,
          "HTML",
          270,
          212,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Code dans ligne (<TR>):", 7, 7, 120, 8},
           {P::IDC_LINE, CtrlKind::Edit, "", 7, 17, 243, 26, kCtrlMultiLine},
           {P::IDC_ENLARGE_LINE, CtrlKind::Custom, "", 253, 17, 12, 12},
           {IDC_STATIC, CtrlKind::Static, "Code dans cellule (<TD>):", 7, 46, 120, 8},
           {P::IDC_CELL, CtrlKind::Edit, "", 7, 56, 243, 26, kCtrlMultiLine},
           {P::IDC_ENLARGE_CELL, CtrlKind::Custom, "", 253, 56, 12, 12},
           {IDC_STATIC, CtrlKind::Static, "Code avant:", 7, 85, 120, 8},
           {P::IDC_BEFORE, CtrlKind::Edit, "", 7, 95, 243, 26, kCtrlMultiLine},
           {P::IDC_ENLARGE_BEFORE, CtrlKind::Custom, "", 253, 95, 12, 12},
           {IDC_STATIC, CtrlKind::Static, "Code après:", 7, 124, 120, 8},
           {P::IDC_AFTER, CtrlKind::Edit, "", 7, 134, 243, 26, kCtrlMultiLine},
           {P::IDC_ENLARGE_AFTER, CtrlKind::Custom, "", 253, 134, 12, 12},
           {IDC_STATIC, CtrlKind::Static, "Code dans contrôle:", 7, 166, 70, 8},
           {P::IDC_CONTROL, CtrlKind::Edit, "", 80, 164, 171, 12},
           {P::IDC_ENLARGE_CONTROL, CtrlKind::Custom, "", 253, 165, 12, 12},
           {IDC_STATIC, CtrlKind::Static, "Input type:", 7, 181, 70, 8},
           {P::IDC_INPUT_TYPE, CtrlKind::Edit, "", 80, 179, 171, 12},
           {P::IDC_ENLARGE_INPUT_TYPE, CtrlKind::Custom, "", 253, 180, 12, 12},
           {P::IDC_ERROR_CONTROL, CtrlKind::CheckBox, "Agit comme contrôle d'erreur ", 7, 196, 120,
            10, kCtrlThreeState},
           {P::IDC_FONT_CODE, CtrlKind::CheckBox, "Générer le code HTML pour la police", 130, 196,
            133, 10, kCtrlThreeState}}};
}

// One text field of the page: its edit, its enlarge button, which byte limit applies, and how to
// read and write the text in an element.
struct SField {
  int id;
  int enlarge;
  bool multiLine;
  std::function<const std::string&(const CElement&)> get;
  std::function<void(CElement&, const std::string&)> set;
};

// The getters spell out their reference return type on purpose. A plain lambda would return a
// string copy, and the reference handed back by the std::function would then refer to a destroyed
// temporary.
const std::vector<SField>& Fields() {
  static const std::vector<SField> fields = {
      {P::IDC_LINE, P::IDC_ENLARGE_LINE, true,
       [](const CElement& e) -> const std::string& { return e.m_htmlLine; },
       [](CElement& e, const std::string& t) { e.SetHTMLLine(t); }},
      {P::IDC_CELL, P::IDC_ENLARGE_CELL, true,
       [](const CElement& e) -> const std::string& { return e.m_htmlCell; },
       [](CElement& e, const std::string& t) { e.SetHTMLCell(t); }},
      {P::IDC_BEFORE, P::IDC_ENLARGE_BEFORE, true,
       [](const CElement& e) -> const std::string& { return e.m_htmlBefore; },
       [](CElement& e, const std::string& t) { e.SetHTMLBefore(t); }},
      {P::IDC_AFTER, P::IDC_ENLARGE_AFTER, true,
       [](const CElement& e) -> const std::string& { return e.m_htmlAfter; },
       [](CElement& e, const std::string& t) { e.SetHTMLAfter(t); }},
      {P::IDC_CONTROL, P::IDC_ENLARGE_CONTROL, false,
       [](const CElement& e) -> const std::string& { return e.m_htmlControl; },
       [](CElement& e, const std::string& t) { e.SetHTMLControl(t); }},
      {P::IDC_INPUT_TYPE, P::IDC_ENLARGE_INPUT_TYPE, false,
       [](const CElement& e) -> const std::string& { return e.m_htmlInputType; },
       [](CElement& e, const std::string& t) { e.SetHTMLInputType(t); }},
  };
  return fields;
}

// The first `limit` bytes of `text`, cut before a character, not inside one.
std::string Cut(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

CHTMLPropertyPage::CHTMLPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

wxWindow* CHTMLPropertyPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  wxBitmap icon = LoadPngBitmap(327);
  // When the icon cannot be loaded, a 9 by 9 bitmap takes its place so that the button still
  // exists and works.
  return new wxBitmapButton(parent, WxIdOf(control.id), icon.IsOk() ? icon : wxBitmap(9, 9),
                            wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}

bool CHTMLPropertyPage::IsFieldEditable(int id) const {
  auto* edit = Item<wxTextCtrl>(id);
  return edit && edit->IsEditable();
}

bool CHTMLPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  // The code below calls Edits().First(), which needs at least one copy.
  if (Edits().IsEmpty()) return true;
  for (const SField& field : Fields()) {
    const std::size_t limit = field.multiLine ? kMaxMultiLineText : kMaxLineText;
    std::size_t longest = 0;
    // The longest text of the selection decides, so one oversized element locks the field for all
    // of them. The sizes are bytes, not characters, and a text exactly at the limit stays
    // editable.
    for (const CElement* e : Edits().Copies()) longest = std::max(longest, field.get(*e).size());
    if (longest > limit) {
      // Too long to edit here: shown cut, and kept whole in the element.
      auto* edit = Item<wxTextCtrl>(field.id);
      if (edit) {
        // Elements that differ show an empty field; only a text common to the whole selection is
        // shown cut.
        const bool same = Edits().AllEqual(field.get);
        edit->ChangeValue(
            wxString::FromUTF8(same ? Cut(field.get(Edits().First()), limit) : std::string()));
        edit->SetEditable(false);
        edit->SetToolTip(
            wxString::FromUTF8("Texte de " + std::to_string(longest) +
                               " octets : affiché en partie, il n'est pas modifiable ici."));
      }
      // The enlarged editor works on this same edit, so it would open on the cut text.
      EnableItem(field.enlarge, false);
      // Skipping the bindings is what protects the stored text: without BindText, no change of
      // this edit is tied to the element's setter.
      continue;
    }
    // The getter is wrapped so that BindText receives a string by value; the stored getter returns
    // a reference into the element.
    BindText(
        field.id, [get = field.get](const CElement& e) { return get(e); }, field.set);
    // The enlarged editor opens multi-line, for the one-line fields too.
    MapCommand(field.enlarge, [this, id = field.id] { Enlarge(id, true); });
    // Enter applies the text and goes no further, but in "Input type:".
    if (field.id != IDC_INPUT_TYPE)
      MapEnter(field.id, [this, id = field.id] {
        // Pressing Enter here changes no text and so raises no text event of its own; the change
        // is announced by hand.
        NotifyChange(id);
        return true;
      });
  }
  BindFlag(
      IDC_ERROR_CONTROL, [](const CElement& e) { return e.m_errorControl; },
      [](CElement& e, bool on) { e.m_errorControl = on; });
  BindFlag(
      IDC_FONT_CODE, [](const CElement& e) { return e.m_htmlFont; },
      [](CElement& e, bool on) { e.m_htmlFont = on; });
  return true;
}

// The dialog is handed the page's own edit control rather than a copy of its text, and runs
// modally.
void CHTMLPropertyPage::Enlarge(int edit, bool multiLine) {
  CMaximizedEditDlg dialog(Item<wxTextCtrl>(edit), multiLine, GetSafeHwnd(), false, edit);
  dialog.DoModal();
}

// Sends the page a text event that carries the edit's id and object, as typing would, so handlers
// bound to that edit run even though its text is the same. Without the control or the page window
// it does nothing.
void CHTMLPropertyPage::NotifyChange(int id) {
  wxWindow* control = GetDlgItem(id);
  if (!control || !GetSafeHwnd()) return;
  wxCommandEvent changed(wxEVT_TEXT, WxIdOf(id));
  changed.SetEventObject(control);
  GetSafeHwnd()->ProcessWindowEvent(changed);
}

}  // namespace duvodi
