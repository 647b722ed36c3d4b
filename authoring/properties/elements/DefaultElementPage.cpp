#include "authoring/properties/elements/DefaultElementPage.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>

#include "authoring/properties/MaximizedEditDlg.h"
#include "authoring/properties/elements/DefaultRules.h"
#include "nuvcmn/GenerationSettings.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate ElementPageTemplate() {
  using P = CDefaultElementPage;
  using ui::CtrlKind;
  return {P::IDD,
          "",
          300,
          236,
          false,
          true,
          {{ui::IDC_STATIC, CtrlKind::Static, "P&olice :", 7, 9, 45, 8},
           {P::IDC_FONT_NAME, CtrlKind::Static, "", 55, 9, 90, 8},
           {P::IDC_FONT, CtrlKind::Button, "...", 148, 7, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Avant plan :", 7, 25, 45, 8},
           {P::IDC_FORE_SWATCH, CtrlKind::Custom, "", 55, 23, 30, 12},
           {P::IDC_FORE, CtrlKind::Button, "...", 88, 23, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Arri\xC3\xA8re plan :", 7, 41, 45, 8},
           {P::IDC_BACK_SWATCH, CtrlKind::Custom, "", 55, 39, 30, 12},
           {P::IDC_BACK, CtrlKind::Button, "...", 88, 39, 20, 13},
           {P::IDC_TRANSPARENT, CtrlKind::CheckBox, "Transparent", 110, 40, 60, 10},
           {ui::IDC_STATIC, CtrlKind::Static, "Bordures:", 7, 57, 45, 8},
           {P::IDC_BORDER, CtrlKind::DropList, "", 55, 55, 60, 60},
           {ui::IDC_STATIC, CtrlKind::Static, "&Largeur :", 175, 9, 40, 8},
           {P::IDC_WIDTH, CtrlKind::Edit, "", 218, 7, 40, 12},
           {ui::IDC_STATIC, CtrlKind::Static, "Hauteur:", 175, 25, 40, 8},
           {P::IDC_HEIGHT, CtrlKind::Edit, "", 218, 23, 40, 12},
           {P::IDC_AUTO_HEIGHT, CtrlKind::CheckBox, "Auto", 262, 24, 32, 10},
           {P::IDC_EDITS_GROUP, CtrlKind::GroupBox, "Edits", 175, 40, 118, 40},
           {P::IDC_LINES_LABEL, CtrlKind::Static, "Lignes:", 180, 52, 35, 8},
           {P::IDC_LINES, CtrlKind::Edit, "", 218, 50, 25, 12},
           {P::IDC_LINES_RANGE, CtrlKind::Static, "(1 - 20)", 247, 52, 40, 8},
           {P::IDC_COLUMNS_LABEL, CtrlKind::Static, "Colonnes:", 180, 66, 35, 8},
           {P::IDC_COLUMNS, CtrlKind::Edit, "", 218, 64, 25, 12},
           {P::IDC_COLUMNS_RANGE, CtrlKind::Static, "(1 - 140)", 247, 66, 40, 8},
           {ui::IDC_STATIC, CtrlKind::Static, "Code dans ligne (<TR>):", 7, 88, 90, 8},
           {P::IDC_LINE, CtrlKind::Edit, "", 100, 86, 172, 12},
           {P::IDC_LINE_EDIT, CtrlKind::Button, "...", 276, 86, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Code dans cellule (<TD>):", 7, 103, 90, 8},
           {P::IDC_CELL, CtrlKind::Edit, "", 100, 101, 172, 12},
           {P::IDC_CELL_EDIT, CtrlKind::Button, "...", 276, 101, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Code avant:", 7, 118, 90, 8},
           {P::IDC_BEFORE, CtrlKind::Edit, "", 100, 116, 172, 12},
           {P::IDC_BEFORE_EDIT, CtrlKind::Button, "...", 276, 116, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Code apr\xC3\xA8s: ", 7, 133, 90, 8},
           {P::IDC_AFTER, CtrlKind::Edit, "", 100, 131, 172, 12},
           {P::IDC_AFTER_EDIT, CtrlKind::Button, "...", 276, 131, 20, 13},
           {ui::IDC_STATIC, CtrlKind::Static, "Code contr\xC3\xB4le:", 7, 148, 90, 8},
           {P::IDC_CONTROL_CODE, CtrlKind::Edit, "", 100, 146, 80, 12},
           {ui::IDC_STATIC, CtrlKind::Static, "Input type:", 186, 148, 40, 8},
           {P::IDC_INPUT_TYPE, CtrlKind::Edit, "", 228, 146, 64, 12},
           {P::IDC_ERROR_CONTROL, CtrlKind::CheckBox, "Agit comme contr\xC3\xB4le d'erreur ", 7, 162, 140, 10},
           {P::IDC_HTML_FONT, CtrlKind::CheckBox, "G\xC3\xA9n\xC3\xA9rer code HTML pour police", 150, 162, 142, 10},
           {ui::IDC_STATIC, CtrlKind::Static, "Ressource:", 7, 178, 45, 8},
           {P::IDC_RESOURCE, CtrlKind::DropList, "", 55, 176, 90, 80},
           {ui::IDC_STATIC, CtrlKind::Static, "Code dynamique :", 7, 194, 60, 8},
           {P::IDC_DYNAMIC, CtrlKind::Edit, "", 70, 192, 75, 12},
           {P::IDC_PREVIEW, CtrlKind::GroupBox, "Aper\xC3\xA7u", 150, 176, 143, 54, ui::kCtrlHidden}}};
}

constexpr int kCodeFields[] = {CDefaultElementPage::IDC_LINE,    CDefaultElementPage::IDC_CELL,
                               CDefaultElementPage::IDC_BEFORE,  CDefaultElementPage::IDC_AFTER,
                               CDefaultElementPage::IDC_CONTROL_CODE, CDefaultElementPage::IDC_INPUT_TYPE};

}  // namespace

const char* CDefaultElementPage::KindName(int kind) {
  switch (kind) {
    case GenerationCaption: return "GenerationCaption";
    case GenerationChapter: return "GenerationChapter";
    case GenerationResponse: return "GenerationResponse";
    case GenerationRB: return "GenerationRB";
    case GenerationOpen: return "GenerationOpen";
    case GenerationNumerical: return "GenerationNumerical";
    case GenerationLabel: return "GenerationLabel";
    case GenerationListBox: return "GenerationListBox";
    case GenerationCombo: return "GenerationCombo";
    case GenerationLoopItem: return "GenerationLoopItem";
    case VorcallButton: return "VorcallButton";
    default: return "";
  }
}

CDefaultElementPage::CDefaultElementPage(int kind, CGenerationSettings* settings, CQuestionnaire* questionnaire,
                                         wxWindow* host)
    : CDefaultPage(ElementPageTemplate(), kind, settings, questionnaire, host),
      m_kindName(KindName(kind)),
      m_editSizes(kind == GenerationOpen || kind == GenerationNumerical || kind == GenerationCombo),
      m_htmlCode(kind != VorcallButton) {
  LoadSettings(settings, false);
  CreatePage(host);
}

void CDefaultElementPage::LoadSettings(const CGenerationSettings* settings, bool refresh) {
  const CGenerationSettings defaults;
  const CGenerationSettings& s = settings ? *settings : defaults;
  const int k = m_kind;
  m_police = s.GetPolice(k);
  m_fore = s.GetGenerationControlForeColour(k);
  m_back = s.GetGenerationControlBackColour(k);
  m_border = s.GetGenerationBorderStyle(k);
  m_storedWidth = s.GetGenerationControlWidth(k);
  m_storedHeight = s.GetGenerationControlHeight(k);
  m_width = m_storedWidth / 15;
  m_height = m_storedHeight / 15;
  m_transparent = s.IsGenerationControlTransparent(k);
  m_autoHeight = s.IsEditAutoHeight(k);
  m_line = s.GetGenerationHTMLLine(k);
  m_cell = s.GetGenerationHTMLCell(k);
  m_before = s.GetGenerationHTMLBefore(k);
  m_after = s.GetGenerationHTMLAfter(k);
  m_control = s.GetGenerationHTMLControl(k);
  m_inputType = s.GetGenerationHTMLInputType(k);
  m_errorControl = s.IsGenerationErrorControl(k);
  m_htmlFont = s.IsGenerationHTMLFont(k);
  m_lines = std::to_string(s.GetEditHeight(k));
  m_columns = std::to_string(s.GetEditWidth(k));
  LoadMedia(s);
  if (refresh && GetSafeHwnd()) {
    m_loading = true;
    UpdateData(false);
    PaintSwatch(IDC_FORE_SWATCH, m_fore);
    PaintSwatch(IDC_BACK_SWATCH, m_back);
    BuildResourceList();
    GetSafeHwnd()->Refresh();
    m_loading = false;
  }
  m_modified = false;
}

bool CDefaultElementPage::OnInitDialog() {
  m_loading = true;
  CDialog::OnInitDialog();
  if (auto* border = Item<wxChoice>(IDC_BORDER))
    for (const char* text : {"Aucun", "Plat", "3D"}) border->Append(text);
  BuildResourceList();
  for (int id : {IDC_EDITS_GROUP, IDC_LINES, IDC_COLUMNS, IDC_LINES_LABEL, IDC_LINES_RANGE, IDC_COLUMNS_LABEL,
                 IDC_COLUMNS_RANGE})
    if (wxWindow* control = GetDlgItem(id)) control->Show(m_editSizes);
  for (int id : kCodeFields) EnableItem(id, m_htmlCode);
  UpdateData(false);
  PaintSwatch(IDC_FORE_SWATCH, m_fore);
  PaintSwatch(IDC_BACK_SWATCH, m_back);
  m_loading = false;
  m_modified = false;

  MapCommand(IDC_FONT, [this] { ChooseFont(); });
  MapCommand(IDC_FORE, [this] {
    if (PickColour(m_fore)) PaintSwatch(IDC_FORE_SWATCH, m_fore);
  });
  MapCommand(IDC_BACK, [this] {
    if (PickColour(m_back)) PaintSwatch(IDC_BACK_SWATCH, m_back);
  });
  for (auto [button, edit] : {std::pair{IDC_LINE_EDIT, IDC_LINE}, {IDC_CELL_EDIT, IDC_CELL},
                              {IDC_BEFORE_EDIT, IDC_BEFORE}, {IDC_AFTER_EDIT, IDC_AFTER}})
    MapCommand(button, [this, edit = edit] { Enlarge(edit); });
  MapChange(IDC_LINES, [this] { CountChanged(IDC_LINES, 20); });
  MapChange(IDC_COLUMNS, [this] { CountChanged(IDC_COLUMNS, 140); });
  for (int id : std::initializer_list<int>{IDC_WIDTH, IDC_HEIGHT, IDC_LINE, IDC_CELL, IDC_BEFORE, IDC_AFTER, IDC_CONTROL_CODE, IDC_INPUT_TYPE,
                 IDC_DYNAMIC})
    MapChange(id, [this] { Edited(); });
  for (int id : {IDC_BORDER, IDC_TRANSPARENT, IDC_AUTO_HEIGHT, IDC_ERROR_CONTROL, IDC_HTML_FONT})
    MapCommand(id, [this] { Edited(); });
  MapCommand(IDC_RESOURCE, [this] { OnResourceChosen(); });
  return true;
}

void CDefaultElementPage::DoDataExchange(ui::CDataExchange& dx) {
  if (!dx.Saving()) SetDlgItemText(IDC_FONT_NAME, m_police.GetFaceName());
  ui::DDX_CBIndex(dx, IDC_BORDER, m_border);
  ui::DDX_Text(dx, IDC_WIDTH, m_width);
  ui::DDV_MinMaxInt(dx, m_width, 10, 15000);
  ui::DDX_Text(dx, IDC_HEIGHT, m_height);
  ui::DDV_MinMaxInt(dx, m_height, 10, 15000);
  ui::DDX_Check(dx, IDC_TRANSPARENT, m_transparent);
  ui::DDX_Check(dx, IDC_AUTO_HEIGHT, m_autoHeight);
  ui::DDX_Text(dx, IDC_LINE, m_line);
  ui::DDX_Text(dx, IDC_CELL, m_cell);
  ui::DDX_Text(dx, IDC_BEFORE, m_before);
  ui::DDX_Text(dx, IDC_AFTER, m_after);
  ui::DDX_Text(dx, IDC_CONTROL_CODE, m_control);
  ui::DDX_Text(dx, IDC_INPUT_TYPE, m_inputType);
  ui::DDX_Check(dx, IDC_ERROR_CONTROL, m_errorControl);
  ui::DDX_Check(dx, IDC_HTML_FONT, m_htmlFont);
  ui::DDX_Text(dx, IDC_DYNAMIC, m_dynamicCode);
  ui::DDX_Text(dx, IDC_LINES, m_lines);
  ui::DDX_Text(dx, IDC_COLUMNS, m_columns);
}

void CDefaultElementPage::ChooseFont() {
  const CLogFont shown = m_police.ToLogFont();
  ui::FontChoice initial;
  initial.faceName = shown.lfFaceName;
  initial.pointTenths = static_cast<int>(std::lround(m_police.GetSize() * 10));
  initial.weight = shown.lfWeight;
  initial.italic = shown.lfItalic != 0;
  initial.underline = shown.lfUnderline != 0;
  ui::CFontDialog dialog(initial, GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  const ui::FontChoice& chosen = dialog.Choice();
  CLogFont font = shown;
  font.lfFaceName = wxString::FromUTF8(chosen.faceName).Left(32).utf8_string();  // a face name holds 32 characters
  font.lfWeight = chosen.weight;
  font.lfItalic = chosen.italic ? 1 : 0;
  font.lfUnderline = chosen.underline ? 1 : 0;
  font.lfHeight = defaults::FontHeight(chosen.pointTenths);
  m_police.FromLogFont(font);
  SetDlgItemText(IDC_FONT_NAME, m_police.GetFaceName());
  m_modified = true;
}

void CDefaultElementPage::CountChanged(int id, int maximum) {
  if (m_loading) return;
  auto* edit = Item<wxTextCtrl>(id);
  if (!edit) return;
  std::string text = edit->GetValue().utf8_string();
  if (!defaults::CountTextAccepted(text, maximum)) {
    wxBell();
    text.pop_back();
    edit->ChangeValue(wxString::FromUTF8(text));
    edit->SetInsertionPointEnd();
  }
  (id == IDC_LINES ? m_lines : m_columns) = text;
  m_modified = true;
}

void CDefaultElementPage::Enlarge(int edit) {
  auto* target = Item<wxTextCtrl>(edit);
  if (!target) return;
  CMaximizedEditDlg editor(target, false, nullptr, false);
  editor.DoModal();
  if (editor.IsModified()) m_modified = true;
}

bool CDefaultElementPage::SaveSettings() {
  if (!m_modified || !m_settings) return false;
  if (GetSafeHwnd() && !UpdateData(true)) return false;
  CGenerationSettings& s = *m_settings;
  const int k = m_kind;
  s.SetPolice(k, m_police);
  s.SetGenerationControlForeColour(k, m_fore);
  s.SetGenerationControlBackColour(k, m_back);
  s.SetGenerationBorderStyle(k, static_cast<std::int16_t>(m_border < 0 ? 0 : m_border));
  // A size shown as stored keeps its exact value (3001 shows 200).
  s.SetGenerationControlWidth(k, m_width == m_storedWidth / 15 ? m_storedWidth : m_width * 15);
  s.SetGenerationControlHeight(k, m_height == m_storedHeight / 15 ? m_storedHeight : m_height * 15);
  s.SetGenerationControlTransparent(k, m_transparent != 0);
  s.SetEditAutoHeight(k, m_autoHeight != 0);
  s.SetGenerationHTMLLine(k, m_line);
  s.SetGenerationHTMLCell(k, m_cell);
  s.SetGenerationHTMLBefore(k, m_before);
  s.SetGenerationHTMLAfter(k, m_after);
  s.SetGenerationHTMLControl(k, m_control);
  s.SetGenerationHTMLInputType(k, m_inputType);
  s.SetGenerationErrorControl(k, m_errorControl != 0);
  s.SetGenerationHTMLFont(k, m_htmlFont != 0);
  s.SetEditHeight(k, static_cast<std::int16_t>(defaults::CountTextValue(m_lines)));
  s.SetEditWidth(k, static_cast<std::int16_t>(defaults::CountTextValue(m_columns)));
  SaveMedia(s);
  m_modified = false;
  return true;
}

}  // namespace duvodi
