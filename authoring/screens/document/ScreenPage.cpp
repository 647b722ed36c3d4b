/*
 * Edits the properties of one or several screens on a single dialog page, working on copies it is
 * given. Filling the page takes the first copy as reference and records in a shared list which
 * controls hold a value common to all the copies; the others are shown blank or undetermined. Each
 * edit is written at once to every copy and marks the page modified, and applying passes the
 * copies to a callback only when that mark is set. The selection lists must be filled before the
 * values are shown, because a stored value is also a row number.
 */
#include "authoring/screens/document/ScreenPage.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "authoring/websettings/WebPages.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// The red component is in the low byte, then green, then blue: 0x000080FF gives red 255, green
// 128, blue 0.
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
std::string S(unsigned id) { return platform::strings::LoadString(id); }

// Controls with id 0 are texts and frames that no handler looks up. "D\xC3\xA9" "caler" is split
// in two literals because a hex escape takes every hex digit after it: joined, the "ca" would be
// read as part of \xA9.
CDialogTemplate PageTemplate() {
  using P = CScreenPage;
  return {P::IDD,
          "G\xC3\xA9n\xC3\xA9ral",
          260,
          206,
          false,
          true,
          {{0, CtrlKind::Static, "Titre :", 7, 9, 60, 8},
           {P::IDC_CAPTION, CtrlKind::Edit, "", 70, 7, 183, 12},
           {P::IDC_BACK, CtrlKind::Button, "Couleur d'arri\xC3\xA8re plan :", 7, 24, 100, 14},
           {P::IDC_BACK_SWATCH, CtrlKind::Custom, "", 112, 24, 30, 14},
           {P::IDC_FORE, CtrlKind::Button, "Couleur d'avant plan :", 7, 41, 100, 14},
           {P::IDC_FORE_SWATCH, CtrlKind::Custom, "", 112, 41, 30, 14},
           {0, CtrlKind::Static, "Bitmap :", 7, 62, 60, 8},
           {P::IDC_PICTURE, CtrlKind::DropList, "", 70, 60, 100, 80},
           {P::IDC_PICTURE_POSITION, CtrlKind::DropList, "", 175, 60, 78, 80},
           {0, CtrlKind::Static, "Sous-formulaire :", 7, 79, 60, 8},
           {P::IDC_SUBFORM, CtrlKind::DropList, "", 70, 77, 100, 60},
           {0, CtrlKind::Static, "Nbre max de sous-form :", 7, 96, 90, 8},
           {P::IDC_MAX_SUBFORMS, CtrlKind::Edit, "", 100, 94, 70, 12},
           {0, CtrlKind::Static, "Ordre de tabulation :", 7, 112, 80, 8},
           {P::IDC_TAB_COLUMNS, CtrlKind::RadioButton, "Colonnes", 100, 111, 60, 10, kCtrlGroup},
           {P::IDC_TAB_ROWS, CtrlKind::RadioButton, "Lignes", 165, 111, 60, 10},
           {P::IDC_SHIFT_UP, CtrlKind::CheckBox, "D\xC3\xA9" "caler les \xC3\xA9l\xC3\xA9ments vers le haut", 7, 126, 200, 10,
            kCtrlThreeState},
           {P::IDC_SHOW_DISABLED, CtrlKind::CheckBox, "Voir les \xC3\xA9l\xC3\xA9ments d\xC3\xA9sactiv\xC3\xA9s", 7, 139, 200,
            10, kCtrlThreeState},
           {0, CtrlKind::GroupBox, "Barre d'outils", 7, 152, 246, 50},
           {0, CtrlKind::Static, "Position :", 14, 165, 50, 8},
           {P::IDC_TOOLBAR_POSITION, CtrlKind::DropList, "", 65, 163, 80, 60},
           {P::IDC_TOOLBAR_COLOUR, CtrlKind::Button, "Couleur :", 150, 163, 60, 14},
           {P::IDC_TOOLBAR_SWATCH, CtrlKind::Custom, "", 214, 163, 30, 14},
           {0, CtrlKind::Static, "Bitmap :", 14, 183, 50, 8},
           {P::IDC_TOOLBAR_PICTURE, CtrlKind::DropList, "", 65, 181, 100, 80},
           {P::IDC_TOOLBAR_PICTURE_POSITION, CtrlKind::DropList, "", 170, 181, 78, 80}}};
}

// The controls whose value may differ between the screens.
constexpr int kMixable[] = {CScreenPage::IDC_SUBFORM,          CScreenPage::IDC_TOOLBAR_POSITION,
                            CScreenPage::IDC_PICTURE,          CScreenPage::IDC_PICTURE_POSITION,
                            CScreenPage::IDC_TOOLBAR_PICTURE,  CScreenPage::IDC_TOOLBAR_PICTURE_POSITION,
                            CScreenPage::IDC_MAX_SUBFORMS,     CScreenPage::IDC_SHIFT_UP,
                            CScreenPage::IDC_SHOW_DISABLED,    CScreenPage::IDC_TAB_COLUMNS};

}  // namespace

// The questionnaire is held by reference and the copies by pointer, so both must stay valid for as
// long as the page is in use.
CScreenPage::CScreenPage(CQuestionnaire& questionnaire, std::vector<CEcran*> copies, Apply apply)
    : CPropertyPage(PageTemplate()), m_questionnaire(questionnaire), m_copies(std::move(copies)), m_apply(std::move(apply)) {}

// Edits add to m_known without looking for an earlier entry, so an id may be there several times;
// only its presence counts.
bool CScreenPage::IsKnown(int control) const {
  return std::find(m_known.begin(), m_known.end(), control) != m_known.end();
}

wxWindow* CScreenPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  // A swatch: a plain panel in the colour, repainted when it changes.
  auto* swatch = new wxPanel(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
  // The parent window destroys the panel with its other children, so no pointer is kept; later
  // code finds it again by its id.
  return swatch;
}

wxChoice* CScreenPage::Combo(int id) const { return Item<wxChoice>(id); }

// The order matters: the lists and m_pictures are built first, Fill then selects rows in them, and
// the handlers are attached last.
bool CScreenPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  auto add = [this](int id, std::initializer_list<unsigned> strings) {
    // A control missing from the page is skipped rather than treated as an error, as in the rest
    // of this class.
    if (wxChoice* box = Combo(id))
      for (unsigned s : strings) box->Append(wxString::FromUTF8(S(s)));
  };
  // The order of the strings is part of the stored data: ComboChanged saves the row number itself,
  // 0 to 6 here, so moving or inserting a string would change what existing screens mean.
  add(IDC_PICTURE_POSITION, {63507, 63508, 63509, 63510, 63511, 63512, 63513});
  add(IDC_TOOLBAR_PICTURE_POSITION, {63507, 63508, 63509, 63510, 63511, 63512, 63513});
  add(IDC_SUBFORM, {63539, 63540, 63541});
  if (wxChoice* box = Combo(IDC_TOOLBAR_POSITION))
    for (const char* text : {"Haut", "Bas", "Gauche", "Droite", "Non visible (Face)"}) box->Append(wxString::FromUTF8(text));
  // m_pictures runs parallel to the rows of both picture lists, with -1 for "no picture" in row 0.
  // If only resources 1 and 3 are usable pictures, it holds {-1, 1, 3}, and choosing row 2 stores
  // resource 3.
  m_pictures = {-1};
  for (int i = 0; i < m_questionnaire.GetResourceCount(); ++i) {
    const CMediaResource& resource = m_questionnaire.GetResource(i);
    if (!resource.IsDeleted() && (resource.GetType() == CMediaResource::kPicture || resource.GetType() == CMediaResource::kKvp))
      m_pictures.push_back(i);
  }
  for (int id : {IDC_PICTURE, IDC_TOOLBAR_PICTURE})
    if (wxChoice* box = Combo(id))
      for (int resource : m_pictures)
        box->Append(wxString::FromUTF8(resource < 0 ? S(63456) : m_questionnaire.GetResource(resource).GetName()));
  Fill();

  MapChange(IDC_CAPTION, [this] {
    const std::string text = GetDlgItemText(IDC_CAPTION);
    Changed([&](CEcran& s) { s.SetCaption(text, true); });
  });
  MapChange(IDC_MAX_SUBFORMS, [this] {
    const std::string text = GetDlgItemText(IDC_MAX_SUBFORMS);
    Changed([&](CEcran& s) { s.SetMaxSubForms(text); });
    // After typing, all the copies hold the same text, so the field counts as known and MixedFocus
    // no longer blanks it when the focus leaves.
    m_known.push_back(IDC_MAX_SUBFORMS);
  });
  for (int id : {IDC_BACK, IDC_FORE, IDC_TOOLBAR_COLOUR}) MapCommand(id, [this, id] { PickColour(id); });
  for (int id : {IDC_PICTURE, IDC_PICTURE_POSITION, IDC_TOOLBAR_PICTURE, IDC_TOOLBAR_PICTURE_POSITION, IDC_SUBFORM,
                 IDC_TOOLBAR_POSITION}) {
    MapCommand(id, [this, id] { ComboChanged(id); });
    if (wxWindow* box = GetDlgItem(id)) {
      // Skip lets the control's own focus handling run as well.
      box->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& event) { MixedFocus(id, true); event.Skip(); });
      box->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& event) { MixedFocus(id, false); event.Skip(); });
    }
  }
  if (wxWindow* edit = GetDlgItem(IDC_MAX_SUBFORMS)) {
    edit->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) { MixedFocus(IDC_MAX_SUBFORMS, true); event.Skip(); });
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) { MixedFocus(IDC_MAX_SUBFORMS, false); event.Skip(); });
  }
  for (int id : {IDC_SHIFT_UP, IDC_SHOW_DISABLED}) MapCommand(id, [this, id] { CheckClicked(id); });
  for (int id : {IDC_TAB_COLUMNS, IDC_TAB_ROWS})
    MapCommand(id, [this, id] {
      // 1 is by columns and 0 by rows. Both buttons are recorded under IDC_TAB_COLUMNS, which
      // stands for the pair in m_known.
      const std::int16_t order = id == IDC_TAB_COLUMNS ? 1 : 0;
      Changed([&](CEcran& s) { s.m_tabOrder = order; });
      m_known.push_back(IDC_TAB_COLUMNS);
    });
  return true;
}

// Can be run again: it rebuilds m_known from the copies and ends with the page unmodified. With no
// copies it leaves the controls as they are.
void CScreenPage::Fill() {
  if (m_copies.empty()) return;
  const CEcran& e = *m_copies.front();
  // Compares one field of every copy with that of the first; with a single copy the answer is
  // always true, so nothing is shown as mixed.
  auto same = [&](auto field) {
    return std::all_of(m_copies.begin(), m_copies.end(), [&](const CEcran* s) { return field(*s) == field(e); });
  };
  m_known.clear();
  // Shown without any change being recorded.
  const bool several = m_copies.size() > 1;
  if (auto* caption = Item<wxTextCtrl>(IDC_CAPTION)) {
    // Several screens have no one caption (the copies' default would name none of them).
    caption->ChangeValue(several ? wxString() : wxString::FromUTF8(e.GetCaption(m_questionnaire)));
    caption->Enable(!several);
  }
  // Colours have no mixed state: the swatches show those of the first copy even when the other
  // screens differ.
  m_back = e.m_backColour;
  m_fore = e.m_foreColour;
  m_toolbar = e.m_toolbarColour;
  auto pictureItem = [this](int resource) {
    // A picture that is not in the list, for example one whose resource is deleted, is shown as
    // row 0. The copy keeps its stored number until the user picks a row.
    auto at = std::find(m_pictures.begin(), m_pictures.end(), resource);
    return at == m_pictures.end() ? 0 : static_cast<int>(at - m_pictures.begin());
  };
  auto setCombo = [&](int id, bool known, int index) {
    if (known) m_known.push_back(id);
    if (wxChoice* box = Combo(id)) box->SetSelection(known ? index : wxNOT_FOUND);
  };
  setCombo(IDC_SUBFORM, same([](const CEcran& s) { return s.m_subFormMode; }), e.m_subFormMode);
  setCombo(IDC_TOOLBAR_POSITION, same([](const CEcran& s) { return s.m_toolbarPosition; }), e.m_toolbarPosition);
  setCombo(IDC_PICTURE, same([](const CEcran& s) { return s.m_backgroundPicture; }), pictureItem(e.m_backgroundPicture));
  setCombo(IDC_PICTURE_POSITION, same([](const CEcran& s) { return s.m_backgroundPlacement; }), e.m_backgroundPlacement);
  setCombo(IDC_TOOLBAR_PICTURE, same([](const CEcran& s) { return s.m_toolbarPicture; }), pictureItem(e.m_toolbarPicture));
  setCombo(IDC_TOOLBAR_PICTURE_POSITION, same([](const CEcran& s) { return s.m_toolbarPicturePosition; }),
           e.m_toolbarPicturePosition);
  const bool maxKnown = same([](const CEcran& s) { return s.m_maxSubForms; });
  if (maxKnown) m_known.push_back(IDC_MAX_SUBFORMS);
  if (auto* edit = Item<wxTextCtrl>(IDC_MAX_SUBFORMS)) edit->ChangeValue(maxKnown ? wxString::FromUTF8(e.m_maxSubForms) : wxString());
  auto setCheck = [&](int id, bool known, bool value) {
    if (known) m_known.push_back(id);
    if (auto* box = Item<wxCheckBox>(id)) box->Set3StateValue(!known ? wxCHK_UNDETERMINED : value ? wxCHK_CHECKED : wxCHK_UNCHECKED);
  };
  setCheck(IDC_SHIFT_UP, same([](const CEcran& s) { return s.m_shiftElementsUp; }), e.m_shiftElementsUp);
  setCheck(IDC_SHOW_DISABLED, same([](const CEcran& s) { return s.m_showDisabledElements; }), e.m_showDisabledElements);
  // The comparison is on "equals 1", not on the raw value, so orders 0 and 2 would count as the
  // same and both show as rows. When the screens differ, neither button is set.
  const bool tabKnown = same([](const CEcran& s) { return s.m_tabOrder == 1; });
  if (tabKnown) m_known.push_back(IDC_TAB_COLUMNS);
  if (auto* columns = Item<wxRadioButton>(IDC_TAB_COLUMNS)) columns->SetValue(tabKnown && e.m_tabOrder == 1);
  if (auto* rows = Item<wxRadioButton>(IDC_TAB_ROWS)) rows->SetValue(tabKnown && e.m_tabOrder != 1);
  for (auto [id, colour] : {std::pair{IDC_BACK_SWATCH, m_back}, {IDC_FORE_SWATCH, m_fore}, {IDC_TOOLBAR_SWATCH, m_toolbar}})
    if (wxWindow* swatch = GetDlgItem(id)) {
      swatch->SetBackgroundColour(FromRgb(colour));
      swatch->Refresh();
    }
  m_modified = false;
}

// The one path by which the controls' handlers alter the screens. It writes to all the copies, so
// an edit to a mixed field makes them agree.
void CScreenPage::Changed(const std::function<void(CEcran&)>& change) {
  for (CEcran* copy : m_copies) change(*copy);
  m_modified = true;
  SetModified(true);
}

void CScreenPage::PickColour(int button) {
  std::uint32_t& colour = button == IDC_BACK ? m_back : button == IDC_FORE ? m_fore : m_toolbar;
  // The dialog works on a local value, so cancelling leaves the member, the copies and the swatch
  // untouched.
  std::uint32_t chosen = colour;
  if (!Prompter().ColourDialog(chosen)) return;
  colour = chosen;
  Changed([&](CEcran& s) {
    (button == IDC_BACK ? s.m_backColour : button == IDC_FORE ? s.m_foreColour : s.m_toolbarColour) = chosen;
  });
  const int swatch = button == IDC_BACK ? IDC_BACK_SWATCH : button == IDC_FORE ? IDC_FORE_SWATCH : IDC_TOOLBAR_SWATCH;
  if (wxWindow* panel = GetDlgItem(swatch)) {
    panel->SetBackgroundColour(FromRgb(chosen));
    panel->Refresh();
  }
}

void CScreenPage::ComboChanged(int id) {
  wxChoice* box = Combo(id);
  if (!box || box->GetSelection() == wxNOT_FOUND) return;
  const int index = box->GetSelection();
  // For the picture lists the row must be translated to a resource number, row 0 giving -1; for
  // the other lists the row itself is the value.
  const int resource = (id == IDC_PICTURE || id == IDC_TOOLBAR_PICTURE) ? m_pictures.at(static_cast<std::size_t>(index)) : -1;
  const auto value = static_cast<std::int16_t>(index);
  Changed([&](CEcran& s) {
    switch (id) {
      case IDC_PICTURE: s.m_backgroundPicture = resource; break;
      case IDC_TOOLBAR_PICTURE: s.m_toolbarPicture = resource; break;
      case IDC_PICTURE_POSITION: s.m_backgroundPlacement = value; break;
      case IDC_TOOLBAR_PICTURE_POSITION: s.m_toolbarPicturePosition = value; break;
      case IDC_SUBFORM: s.m_subFormMode = value; break;
      case IDC_TOOLBAR_POSITION: s.m_toolbarPosition = value; break;
      default: break;
    }
  });
  // The copies now agree on this field, so losing the focus must not clear the selection.
  m_known.push_back(id);
}

void CScreenPage::CheckClicked(int id) {
  auto* box = Item<wxCheckBox>(id);
  if (!box) return;
  // A click never leaves the box mixed.
  if (box->Get3StateValue() == wxCHK_UNDETERMINED) box->Set3StateValue(wxCHK_UNCHECKED);
  const bool on = box->Get3StateValue() == wxCHK_CHECKED;
  // A box that was still undetermined has just been turned off, so every copy gets false, even
  // those that had the option on.
  Changed([&](CEcran& s) { (id == IDC_SHIFT_UP ? s.m_shiftElementsUp : s.m_showDisabledElements) = on; });
  m_known.push_back(id);
}

// Lends a mixed field the first screen's value while it has the focus, without changing any copy.
// With maxima "3" and "5", entering the field shows 3 and leaving it untouched blanks it again;
// typing 4 gives both screens 4, and the field then keeps its text.
void CScreenPage::MixedFocus(int id, bool gained) {
  if (IsKnown(id) || m_copies.empty()) return;
  const CEcran& e = *m_copies.front();
  if (id == IDC_MAX_SUBFORMS) {
    // ChangeValue, unlike SetValue, sends no text event. With an event, merely entering the field
    // would write the first screen's value to all the others.
    if (auto* edit = Item<wxTextCtrl>(id)) edit->ChangeValue(gained ? wxString::FromUTF8(e.m_maxSubForms) : wxString());
    return;
  }
  wxChoice* box = Combo(id);
  if (!box) return;
  if (!gained) {
    box->SetSelection(wxNOT_FOUND);
    return;
  }
  auto pictureItem = [this](int resource) {
    auto at = std::find(m_pictures.begin(), m_pictures.end(), resource);
    return at == m_pictures.end() ? 0 : static_cast<int>(at - m_pictures.begin());
  };
  int shown = 0;
  switch (id) {
    case IDC_PICTURE: shown = pictureItem(e.m_backgroundPicture); break;
    case IDC_TOOLBAR_PICTURE: shown = pictureItem(e.m_toolbarPicture); break;
    case IDC_PICTURE_POSITION: shown = e.m_backgroundPlacement; break;
    case IDC_TOOLBAR_PICTURE_POSITION: shown = e.m_toolbarPicturePosition; break;
    case IDC_SUBFORM: shown = e.m_subFormMode; break;
    case IDC_TOOLBAR_POSITION: shown = e.m_toolbarPosition; break;
    default: break;
  }
  // Selecting a row from code sends no choice event, so ComboChanged does not run and the screens
  // keep their different values.
  box->SetSelection(shown);
}

bool CScreenPage::OnSetActive() {
  // The next screen properties sheet opens here.
  if (GetSheet()) websettings::SetLastSheetPage(GetSheet()->GetActiveIndex());
  return CPropertyPage::OnSetActive();
}

bool CScreenPage::OnApply() {
  if (m_copies.size() == 1) {
    CEcran& only = *m_copies.front();
    // An emptied caption falls back to the screen's default one, with false where typed text
    // passes true. The window test comes first because a page that has no window would read as an
    // empty caption. Several screens are left out, as their caption field is blank on purpose.
    if (GetSafeHwnd() && GetDlgItemText(IDC_CAPTION).empty()) only.SetCaption(only.GetDefaultCaption(m_questionnaire), false);
  }
  // Clearing the mark afterwards means that applying twice without an edit in between calls the
  // callback once.
  if (m_modified && m_apply) m_apply(m_copies);
  m_modified = false;
  return CPropertyPage::OnApply();
}

}  // namespace duvodi
