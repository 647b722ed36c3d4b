#include "authoring/properties/elements/BitmapPropertyPage.h"

#include <wx/checkbox.h>
#include <wx/choice.h>

#include "authoring/properties/elements/ElementEdits.h"
#include "nuvcmn/Element.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr int kWidth = 250;

// A defaults page has no HTML settings to hold: its sub-page is the top part alone.
CDialogTemplate BitmapTemplate(bool html) {
  using P = CBitmapPropertyPage;
  CDialogTemplate t{
      P::IDD,
      "",
      html ? kWidth : CMediaSubPage::kDefaultsWidth,
      html ? 150 : CMediaSubPage::kDefaultsHeight,
      false,
      true,
      {{P::IDC_STRETCH, CtrlKind::CheckBox, "Etendre", 7, 7, 100, 10, kCtrlThreeState},
       {P::IDC_KEEP_RATIO, CtrlKind::CheckBox, "Maintenir ratio largeur/hauteur", 7, 20, 160, 10,
        kCtrlThreeState},
       {IDC_STATIC, CtrlKind::Static, "Justification :", 7, 37, 60, 8},
       {P::IDC_JUSTIFICATION, CtrlKind::DropList, "", 70, 35, 80, 60}}};
  if (html)
    for (CDialogControl& c : CMediaSubPage::HtmlGroup(52, kWidth)) t.controls.push_back(std::move(c));
  return t;
}

bool Stretch(const CElement& e) { return e.m_stretch; }
bool KeepRatio(const CElement& e) { return e.m_keepRatio; }

}  // namespace

CBitmapPropertyPage::CBitmapPropertyPage(std::vector<CElement*> copies, wxWindow* parent)
    : CMediaSubPage(BitmapTemplate(true), std::move(copies), parent) {
  Create(parent);
}

CBitmapPropertyPage::CBitmapPropertyPage(SMediaDefaults defaults, wxWindow* parent)
    : CMediaSubPage(BitmapTemplate(false), std::move(defaults), parent) {
  Create(parent);
}

bool CBitmapPropertyPage::OnInitDialog() {
  CMediaSubPage::OnInitDialog();
  auto* justification = Item<wxChoice>(IDC_JUSTIFICATION);
  // Index = stored value, labelled as the designer draws it.
  if (justification)
    for (const char* label : {"Centr\xC3\xA9", "Gauche", "Droite"})
      justification->Append(wxString::FromUTF8(label));
  auto* stretch = Item<wxCheckBox>(IDC_STRETCH);
  auto* ratio = Item<wxCheckBox>(IDC_KEEP_RATIO);
  auto show = [](wxCheckBox* box, int state) {
    if (box)
      box->Set3StateValue(state == 2 ? wxCHK_UNDETERMINED
                          : state    ? wxCHK_CHECKED
                                     : wxCHK_UNCHECKED);
  };
  int shown = wxNOT_FOUND;
  if (m_elementMode) {
    show(stretch, FlagState(Stretch));
    show(ratio, FlagState(KeepRatio));
    if (!m_copies.empty()) {
      shown = m_copies.front()->m_justification;
      for (const CElement* e : m_copies)
        if (e->m_justification != shown) shown = wxNOT_FOUND;
    }
  } else {
    if (m_defaults.stretch) show(stretch, *m_defaults.stretch);
    if (m_defaults.keepRatio) show(ratio, *m_defaults.keepRatio);
    if (m_defaults.justification) shown = *m_defaults.justification;
  }
  if (justification) justification->SetSelection(shown >= 0 && shown < 3 ? shown : wxNOT_FOUND);
  MapCommand(IDC_STRETCH, [this] { Clicked(IDC_STRETCH); });
  MapCommand(IDC_KEEP_RATIO, [this] { Clicked(IDC_KEEP_RATIO); });
  MapCommand(IDC_JUSTIFICATION, [this] { JustificationChosen(); });
  return false;
}

void CBitmapPropertyPage::Clicked(int id) {
  auto* box = Item<wxCheckBox>(id);
  if (!box) return;
  const int state = CheckStateAfterClick(static_cast<int>(box->Get3StateValue()));
  if (box->Get3StateValue() == wxCHK_UNDETERMINED) box->Set3StateValue(wxCHK_UNCHECKED);
  const bool on = state == 1;
  if (m_elementMode) {
    EditCopies([&](CElement& e) { (id == IDC_STRETCH ? e.m_stretch : e.m_keepRatio) = on; });
  } else if (bool* value = id == IDC_STRETCH ? m_defaults.stretch : m_defaults.keepRatio) {
    *value = on;
    DefaultChanged();
  }
}

void CBitmapPropertyPage::JustificationChosen() {
  auto* justification = Item<wxChoice>(IDC_JUSTIFICATION);
  if (!justification || justification->GetSelection() == wxNOT_FOUND) return;
  const int value = justification->GetSelection();
  if (m_elementMode) {
    EditCopies([&](CElement& e) { e.m_justification = static_cast<std::int16_t>(value); });
  } else if (m_defaults.justification) {
    *m_defaults.justification = value;
    DefaultChanged();
  }
}

}  // namespace duvodi
