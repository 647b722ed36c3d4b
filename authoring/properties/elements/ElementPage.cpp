/*
 * Builds the general page of the element sheet and ties its controls to the copies of the selected
 * elements. OnInitDialog fills the lists and registers a getter and a setter for each bound field;
 * the base class then moves values between control and copies. Colours and font come from dialogs
 * and go straight through Edit, after which the page refreshes what it shows. The position fields
 * convert between stored twips and whole pixels.
 */
#include "authoring/properties/elements/ElementPage.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/screens/images/ProgramIcons.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Police.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

using namespace platform::ui;

namespace {

// The position fields' tip.
constexpr unsigned kWholePixels = 67201;


using P = CElementPage;

// The drop lists are declared empty and get their items in OnInitDialog. CreateCustomControl makes
// the Custom entries. The number style of the position fields gives way later to a filter that
// beeps.
CDialogTemplate PageTemplate() {
  return {P::IDD,
          "Général",
          270,
          212,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Question :", 7, 9, 50, 8},
           {P::IDC_QUESTION, CtrlKind::Edit, "", 60, 7, 203, 12, kCtrlReadOnly},
           {P::IDC_FROM_QUESTIONNAIRE, CtrlKind::CheckBox, "Libellé lu à partir du questionnaire",
            7, 23, 160, 10},
           {P::IDC_DYNAMIC_CAPTION, CtrlKind::CheckBox, "Mise à jour du libellé en cours de saisie",
            7, 35, 180, 10},
           {IDC_STATIC, CtrlKind::Static, "Libellé :", 7, 49, 50, 8},
           {P::IDC_CAPTION, CtrlKind::Edit, "", 60, 48, 190, 30, kCtrlMultiLine},
           {P::IDC_ENLARGE, CtrlKind::Custom, "", 253, 48, 12, 12},
           {IDC_STATIC, CtrlKind::Static, "Arrière plan :", 7, 85, 50, 8},
           {P::IDC_BACK_SWATCH, CtrlKind::Custom, "", 60, 83, 30, 12},
           {P::IDC_BACK, CtrlKind::Button, "...", 93, 82, 20, 14},
           {IDC_STATIC, CtrlKind::Static, "Avant plan :", 140, 85, 50, 8},
           {P::IDC_FORE_SWATCH, CtrlKind::Custom, "", 194, 83, 30, 12},
           {P::IDC_FORE, CtrlKind::Button, "...", 227, 82, 20, 14},
           {IDC_STATIC, CtrlKind::Static, "Police :", 7, 102, 50, 8},
           {P::IDC_FONT_NAME, CtrlKind::Static, "", 60, 102, 120, 8},
           {P::IDC_FONT, CtrlKind::Button, "...", 183, 99, 20, 14},
           {P::IDC_TRANSPARENT, CtrlKind::CheckBox, "Transparent", 207, 101, 56, 10},
           {IDC_STATIC, CtrlKind::Static, "Alignement:", 7, 119, 50, 8},
           {P::IDC_ALIGNMENT, CtrlKind::DropList, "", 60, 117, 70, 60},
           {IDC_STATIC, CtrlKind::Static, "Format bordures :", 140, 119, 60, 8},
           {P::IDC_BORDER, CtrlKind::DropList, "", 203, 117, 60, 60},
           {IDC_STATIC, CtrlKind::Static, "Position sous-formulaire :", 7, 136, 90, 8},
           {P::IDC_SUBFORM, CtrlKind::DropList, "", 100, 134, 80, 60},
           {IDC_STATIC, CtrlKind::GroupBox, "Position", 7, 152, 256, 54},
           {IDC_STATIC, CtrlKind::Static, "Gauche :", 14, 166, 40, 8},
           {P::IDC_LEFT, CtrlKind::Edit, "", 56, 164, 40, 12, kCtrlNumber},
           {IDC_STATIC, CtrlKind::Static, "Haut :", 14, 186, 40, 8},
           {P::IDC_TOP, CtrlKind::Edit, "", 56, 184, 40, 12, kCtrlNumber},
           {IDC_STATIC, CtrlKind::Static, "Largeur :", 110, 166, 40, 8},
           {P::IDC_WIDTH, CtrlKind::Edit, "", 152, 164, 40, 12, kCtrlNumber},
           {IDC_STATIC, CtrlKind::Static, "Hauteur :", 110, 186, 40, 8},
           {P::IDC_HEIGHT, CtrlKind::Edit, "", 152, 184, 40, 12, kCtrlNumber},
           {P::IDC_AUTO, CtrlKind::CheckBox, "Auto", 200, 185, 40, 10}}};
}

// Red sits in the low byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::string Pixels(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A position field's number: a decimal number, cut to whole pixels.
bool ParsePixels(const std::string& text, double& pixels) {
  double value = 0;
  // On text that does not read, `pixels` keeps what it held, so callers must test the result
  // first.
  if (!CStaticTools::EstDouble(text, value, false)) return false;
  // Cuts toward zero: 12.9 becomes 12 and -3.7 becomes -3.
  pixels = std::trunc(value);
  return true;
}

}  // namespace

CElementPage::CElementPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

std::string CElementPage::QuestionText(const CQuestionnaire* questionnaire,
                                       const CElement& element) {
  const CQuestion* question = nullptr;
  if (!questionnaire || !questionnaire->FindQuestionById(element.GetCodeQuestion(), question) ||
      !question)
    return {};
  std::string text = question->GetShortcut();
  const std::int32_t code = element.GetCodeModalite();
  // Code 0 adds no response. Codes -3 and -1 get fixed words before the lookup; a code the
  // question does not hold still gives a visible text, such as "Q1::{Inconnu}" for the shortcut
  // Q1.
  if (code == 0) return text;
  text += "::";
  if (code == -3) return text + "Autre(s) (spécifier)";
  if (code == -1) return text + "Non-Réponse";
  const CModalite* response = nullptr;
  if (question->FindModaliteById(code, response) && response)
    return text + response->GetShortCaption();
  return text + "{Inconnu}";
}

wxWindow* CElementPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_ENLARGE) {
    wxBitmap icon = LoadPngBitmap(327);
    // If the icon cannot be loaded, an empty 9 by 9 bitmap takes its place, so the button still
    // exists.
    return new wxBitmapButton(parent, WxIdOf(control.id), icon.IsOk() ? icon : wxBitmap(9, 9),
                              wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  }
  // A colour swatch: a plain panel in the colour.
  return new wxPanel(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
}

bool CElementPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  // With an empty selection there is no first element to read, so the page stays unbound.
  if (Edits().IsEmpty()) return true;
  auto fill = [this](int id, std::initializer_list<const char*> items) {
    if (auto* box = Item<wxChoice>(id))
      for (const char* item : items) box->Append(wxString::FromUTF8(item));
  };
  // Item order is the stored value, 0 to 2, so reordering a list changes what existing elements
  // mean. The items must be in place before BindIndex, because Load compares the value with the
  // item count and would otherwise select nothing.
  fill(IDC_ALIGNMENT, {"Gauche", "Centré", "Droite"});
  fill(IDC_BORDER, {"Aucun", "Plat", "3D"});
  fill(IDC_SUBFORM, {"En-tête", "Corps", "Pied de page"});

  const CElement& first = Edits().First();
  if (auto* question = Item<wxTextCtrl>(IDC_QUESTION)) {
    IElementSheetHost* host = Edits().Host();
    const std::string text =
        Edits().IsSeveral() ? std::string()
                            : QuestionText(host ? host->GetEditedQuestionnaire() : nullptr, first);
    question->ChangeValue(wxString::FromUTF8(text));
  }
  BindFlag(
      IDC_FROM_QUESTIONNAIRE, [](const CElement& e) { return e.m_captionFromQuestionnaire; },
      [this](CElement& e, bool on) {
        e.m_captionFromQuestionnaire = on;
        EnableCaption(on);
      });
  // Binding only loads the box and does not call the setter, so the starting state of the caption
  // is set here, from the first element.
  EnableCaption(first.m_captionFromQuestionnaire);
  BindFlag(
      IDC_DYNAMIC_CAPTION, [](const CElement& e) { return e.m_dynamicCaption; },
      [](CElement& e, bool on) { e.m_dynamicCaption = on; });
  BindText(
      IDC_CAPTION, [](const CElement& e) { return e.GetLibelle(); },
      [](CElement& e, const std::string& text) { e.SetLibelle(text); });
  MapCommand(IDC_ENLARGE, [this] { Enlarge(); });
  MapCommand(IDC_BACK, [this] { PickColour(IDC_BACK); });
  MapCommand(IDC_FORE, [this] { PickColour(IDC_FORE); });
  MapCommand(IDC_FONT, [this] { PickFont(); });
  // The face name is not a bound field: it shows the first element's font even when the others
  // differ.
  SetDlgItemText(IDC_FONT_NAME, first.m_police.ToLogFont().lfFaceName);
  ShowColours();
  BindFlag(
      IDC_TRANSPARENT, [](const CElement& e) { return e.m_transparent != 0; },
      [](CElement& e, bool on) { e.m_transparent = on ? 1 : 0; });
  BindIndex(
      IDC_ALIGNMENT, [](const CElement& e) { return int(e.m_alignment); },
      [](CElement& e, int index) { e.m_alignment = static_cast<std::int16_t>(index); });
  // A border of -1 is drawn three-dimensional and stays -1 until one is chosen.
  BindIndex(
      IDC_BORDER, [](const CElement& e) { return e.m_border == -1 ? 2 : int(e.m_border); },
      [](CElement& e, int index) { e.m_border = static_cast<std::int16_t>(index); });
  BindIndex(
      IDC_SUBFORM, [](const CElement& e) { return int(e.m_subFormPosition); },
      [](CElement& e, int index) { e.m_subFormPosition = static_cast<std::int16_t>(index); });
  for (int id : {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT}) BindPosition(id);
  // A position is a whole number of pixels: a character the field would
  // drop ("250,5" read as 2505) is refused out loud, with the bell, the
  // field's tip telling why, in place of the digits filter that dropped it
  // without a word. The digits typed straight after a refused character are
  // the rest of what the user meant ("250,5" is 250 and a half, not 2505), so
  // they are refused too, each with the bell, until the caret is moved, a
  // character deleted, or the field left: the field keeps 250.
  std::string tip = platform::strings::LoadString(kWholePixels);
  if (tip.empty()) tip = "Nombre entier de pixels";
  for (int id : {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT}) {
    auto* edit = Item<wxTextCtrl>(id);
    if (!edit) continue;
    edit->SetValidator(wxDefaultValidator);
    edit->SetToolTip(wxString::FromUTF8(tip));
    // Skip lets the key reach the field; returning without it swallows the key. For "250,5" the
    // digits 2, 5 and 0 pass, the comma stores this field's id and beeps, and the last 5 then
    // fails the `m_refusingIn != id` test.
    edit->Bind(wxEVT_CHAR, [this, id](wxKeyEvent& event) {
      const int c = event.GetUnicodeKey();
      // Arrows, Backspace, Tab and shortcuts such as Ctrl+V are not typed characters: they end the
      // refusal and go on to the field. Pasted text is checked by ParsePixels alone.
      if (c == WXK_NONE || c < ' ' || c == WXK_DELETE || event.ControlDown() || event.AltDown()) {
        m_refusingIn = 0;
        event.Skip();
        return;
      }
      if (c >= '0' && c <= '9' && m_refusingIn != id) {
        event.Skip();
        return;
      }
      // The id is kept instead of a plain flag, so a refusal in one field leaves digits in the
      // others alone. A minus sign ends up here too.
      m_refusingIn = id;
      Beep();
    });
    // Handlers bound later run first in wxWidgets, so these run before the focus handlers BindText
    // added. Without Skip those would not run, and a field with differing values would not show or
    // clear the first element's number.
    auto release = [this](wxEvent& event) {
      m_refusingIn = 0;
      event.Skip();
    };
    edit->Bind(wxEVT_LEFT_DOWN, release);
    edit->Bind(wxEVT_SET_FOCUS, release);
    edit->Bind(wxEVT_KILL_FOCUS, release);
  }
  BindFlag(
      IDC_AUTO, [](const CElement& e) { return e.m_auto; },
      [](CElement& e, bool on) { e.m_auto = on; });

  // Enter applies the field: the caption then takes its normal course, a
  // number that does not read beeps, a list applies its selection.
  MapEnter(IDC_CAPTION, [this] {
    NotifyChange(IDC_CAPTION);
    return false;
  });
  for (int id : {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT})
    MapEnter(id, [this, id] {
      double pixels = 0;
      // Enter is taken in both cases, even when nothing was typed. With widths 100 and 200
      // selected, the focused field shows 100, and Enter writes 100 into both elements.
      if (!ParsePixels(GetDlgItemText(id), pixels))
        Beep();
      else
        NotifyChange(id);
      return true;
    });
  for (int id : {IDC_ALIGNMENT, IDC_BORDER, IDC_SUBFORM})
    MapEnter(id, [this, id] {
      // Sends the list's own command again, so the item shown is written into every copy even if
      // the selection did not move.
      SendCommand(id);
      return true;
    });
  return true;
}

// One getter and one setter serve the four fields; `id` selects the rectangle member, and an id
// not named in the selections below would act on the height.
void CElementPage::BindPosition(int id) {
  // The first element's value comes from its rectangle in pixels; another
  // element counts as equal when its own value in whole pixels is the same.
  auto pixels = [this, id](const CElement& e) -> double {
    const CRectDouble& r = e.m_rect;
    // The first element is recognised by its address, so the getter must receive the copy itself
    // and not a temporary.
    if (&e == &Edits().First()) {
      const CRectPixels p = r.ToRect();
      switch (id) {
        case IDC_LEFT:
          return p.left;
        case IDC_TOP:
          return p.top;
        case IDC_WIDTH:
          return p.Width();
        default:
          return p.Height();
      }
    }
    const double stored = id == IDC_LEFT    ? r.m_x
                          : id == IDC_TOP   ? r.m_y
                          : id == IDC_WIDTH ? r.m_width
                                            : r.m_height;
    // The fraction is cut before comparing: with a factor of 15, for example, 3750 and 3757 twips
    // both count as 250 pixels.
    return std::trunc(stored / CRectDouble::kTwipsPerPixel);
  };
  BindText(
      id, [pixels](const CElement& e) { return Pixels(pixels(e)); },
      [id](CElement& e, const std::string& text) {
        double value = 0;
        if (!ParsePixels(text, value)) return;
        // Stores a whole number of pixels in twips, so a part of a pixel the element held before
        // is lost once the field is edited.
        const double twips = value * CRectDouble::kTwipsPerPixel;
        CRectDouble& r = e.m_rect;
        (id == IDC_LEFT    ? r.m_x
         : id == IDC_TOP   ? r.m_y
         : id == IDC_WIDTH ? r.m_width
                           : r.m_height) = twips;
      },
      true,
      [](const std::string& text) {
        // Text that does not read is ignored while typing, without a beep, and the copies keep
        // their last value; the beep comes on Enter.
        double value = 0;
        return ParsePixels(text, value);
      });
}

void CElementPage::EnableCaption(bool fromQuestionnaire) {
  // The button follows the edit, so the caption cannot be changed through the larger dialog while
  // it comes from the questionnaire.
  EnableItem(IDC_CAPTION, !fromQuestionnaire);
  EnableItem(IDC_ENLARGE, !fromQuestionnaire);
}

void CElementPage::ShowColours() {
  const CElement& first = Edits().First();
  for (auto [id, colour] : {std::pair{int(IDC_BACK_SWATCH), first.m_backColour},
                            {int(IDC_FORE_SWATCH), first.m_textColour}})
    if (wxWindow* swatch = GetDlgItem(id)) {
      swatch->SetBackgroundColour(FromRgb(colour));
      swatch->Refresh();
    }
}

void CElementPage::PickColour(int button) {
  const bool back = button == IDC_BACK;
  std::uint32_t colour = back ? Edits().First().m_backColour : Edits().First().m_textColour;
  // `colour` goes in as the first element's colour and comes back as the choice; a cancelled
  // dialog leaves every copy as it was.
  if (!Prompter().ColourDialog(colour)) return;
  Edit([&](CElement& e) { (back ? e.m_backColour : e.m_textColour) = colour; });
  ShowColours();
}

void CElementPage::PickFont() {
  const CPolice& current = Edits().First().m_police;
  const CLogFont shown = current.ToLogFont();
  FontChoice initial;
  initial.faceName = shown.lfFaceName;
  initial.pointTenths = static_cast<int>(std::lround(current.GetSize() * 10.0));
  initial.weight = shown.lfWeight;
  initial.italic = shown.lfItalic != 0;
  initial.underline = shown.lfUnderline != 0;
  CFontDialog dialog(initial, GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  const FontChoice& chosen = dialog.Choice();
  // The first element's description with the chosen face, weight and
  // style; the rest of it (the character set) stays. The size is kept in
  // whole points: going through a pixel height would turn 14 points into
  // 14.3 (19 pixels at 96 dots per inch).
  CLogFont font = shown;
  font.lfFaceName = chosen.faceName;
  font.lfWeight = chosen.weight;
  font.lfItalic = chosen.italic ? 1 : 0;
  font.lfUnderline = chosen.underline ? 1 : 0;
  CPolice police = current;
  police.FromLogFont(font);
  // Must follow FromLogFont, so that this size is the one that stays. The integer division drops
  // tenths: 145 becomes 14.
  police.SetSize(chosen.pointTenths / 10);
  // The whole description is copied, so every element also takes the first one's character set,
  // even where it had another.
  Edit([&](CElement& e) { e.m_police = police; });
  SetDlgItemText(IDC_FONT_NAME, chosen.faceName);
}

void CElementPage::Enlarge() {
  CMaximizedEditDlg dialog(Item<wxTextCtrl>(IDC_CAPTION), true, GetSafeHwnd(), false, IDC_CAPTION);
  dialog.DoModal();
}

void CElementPage::NotifyChange(int id) {
  wxWindow* control = GetDlgItem(id);
  if (!control || !GetSafeHwnd()) return;
  // The event is handled at once and not queued, so an accepted text is already in the copies when
  // this returns. The text itself is not touched.
  wxCommandEvent changed(wxEVT_TEXT, WxIdOf(id));
  changed.SetEventObject(control);
  GetSafeHwnd()->ProcessWindowEvent(changed);
}

}  // namespace duvodi
