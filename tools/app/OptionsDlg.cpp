#include "tools/app/OptionsDlg.h"

#include "authoring/properties/PropertyItems.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "tools/app/ToolsDocument.h"
#include "tools/shell/IniFile.h"

namespace nuvratools {

namespace ui = platform::ui;
using namespace duvodi;

namespace {

// Each style's own defaults, before the settings.
duvodi::CRTFFont DefaultStyle(int k) {
  duvodi::CRTFFont s;
  s.m_font.SetFaceName("Times New Roman");
  switch (k) {
    case 0:
      s.m_font.SetSize(14), s.m_font.SetBold(true), s.m_frame = 1, s.m_backColor = 0x646464;
      break;
    case 1:
    case 2:
      s.m_font.SetSize(12), s.m_font.SetBold(false), s.m_frame = 0;
      break;
    case 3:
    case 4:
      s.m_font.SetSize(7), s.m_font.SetItalic(true);
      break;
    default:
      s.m_font.SetSize(12), s.m_font.SetItalic(false), s.m_frame = 1;
      break;
  }
  return s;
}

constexpr unsigned kTemplateCaptions[10] = {64190, 64191, 64193, 64194, 64195,
                                            64196, 64197, 64198, 64199, 64200};
constexpr unsigned kStyleNames[6] = {61866, 64178, 64040, 63663, 63664, 63666};

}  // namespace

CNuvraToolsOptions::CNuvraToolsOptions() {
  const CIniFile ini;
  for (int i = 0; i < 10; ++i)
    m_templates[static_cast<size_t>(i)] = ini.GetScriptGeneration(kTemplateKeys[i]);
  for (int k = 0; k < kStyleCount; ++k) {
    duvodi::CRTFFont style = DefaultStyle(k);
    ini.GetRTFFont(kRTFStyleSections[k], style);
    m_styles[static_cast<size_t>(k)] = style;
  }
}

void CNuvraToolsOptions::Save() const {
  const CIniFile ini;
  for (int i = 0; i < 10; ++i)
    ini.SetScriptGeneration(kTemplateKeys[i], m_templates[static_cast<size_t>(i)]);
  for (int k = 0; k < kStyleCount; ++k)
    ini.SetRTFFont(kRTFStyleSections[k], m_styles[static_cast<size_t>(k)]);
}

namespace {

ui::CDialogTemplate OptionsTemplate() {
  ui::CDialogTemplate t;
  t.id = COptionsDlg::IDD;
  t.caption = "Options";
  t.cx = 475;
  t.cy = 303;
  t.controls = {{COptionsDlg::IDC_GRID, ui::CtrlKind::Custom, "", 7, 7, 389, 289, 0},
                {IDOK, ui::CtrlKind::Button, "OK", 418, 7, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, ui::CtrlKind::Button, "Annuler", 418, 24, 50, 14, 0}};
  return t;
}

}  // namespace

COptionsDlg::COptionsDlg(wxWindow* parent)
    : CDialog(OptionsTemplate(), parent), m_manager(std::make_unique<CPropertyItemManager>()) {
  CPropertyItemCategory* scripts = m_manager->AddCategory(ToolsText(64189));
  for (int i = 0; i < 10; ++i)
    scripts->Add<CPropertyItemStringMultiLine>(ToolsText(kTemplateCaptions[i]))
        ->SetIdentifier(static_cast<std::int16_t>(i));
  for (int k = 0; k < 6; ++k) {
    CPropertyItemCategory* c =
        m_manager->AddCategory(ToolsText(64179, {ToolsText(kStyleNames[k])}));
    const auto id = [k](int n) { return static_cast<std::int16_t>(21 + 10 * k + n); };
    c->Add<CPropertyItemListYesNoKvc>(ToolsText(61461))->SetIdentifier(id(0));
    c->Add<CPropertyItemString>(ToolsText(64180))->SetIdentifier(id(1));
    c->Add<CPropertyItemDouble>(ToolsText(64181))->SetIdentifier(id(2));
    c->Add<CPropertyItemListYesNoKvc>(ToolsText(64182))->SetIdentifier(id(3));
    c->Add<CPropertyItemListYesNoKvc>(ToolsText(64183))->SetIdentifier(id(4));
    c->Add<CPropertyItemListYesNoKvc>(ToolsText(64184))->SetIdentifier(id(5));
    c->Add<CPropertyItemColor>(ToolsText(64185))->SetIdentifier(id(6));
    c->Add<CPropertyItemColor>(ToolsText(64186))->SetIdentifier(id(7));
    c->Add<CPropertyItemListYesNoKvc>(ToolsText(64187))->SetIdentifier(id(8));
  }
}

COptionsDlg::~COptionsDlg() = default;

wxWindow* COptionsDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_GRID) return CDialog::CreateCustomControl(control, parent);
  m_grid = new CPropertyListCtrl(parent, WxIdOf(IDC_GRID));
  return m_grid;
}

void COptionsDlg::SetData() {
  auto& m = *m_manager;
  for (int i = 0; i < 10; ++i)
    if (auto* item = m.FindPropertyItem(static_cast<std::int16_t>(i)))
      item->SetValueText(m_options.m_templates[static_cast<size_t>(i)]);
  for (int k = 0; k < 6; ++k) {
    const duvodi::CRTFFont& s = m_options.m_styles[static_cast<size_t>(k)];
    const auto find = [&](int n) {
      return m.FindPropertyItem(static_cast<std::int16_t>(21 + 10 * k + n));
    };
    const auto yesNo = [&](int n, bool v) {
      if (auto* item = dynamic_cast<CPropertyItemList*>(find(n))) {
        item->SetSelectedIndex(v ? 1 : 0);
        item->SetValueText(item->GetChoiceText(v ? 1 : 0));
      }
    };
    yesNo(0, s.m_isExported != 0);
    if (auto* item = find(1)) item->SetValueText(s.m_font.GetFaceName());
    if (auto* item = dynamic_cast<CPropertyItemDouble*>(find(2))) {
      item->SetValue(s.m_font.GetSize());
      item->SetValueText(CPropertyItemDouble::Format(s.m_font.GetSize()));
    }
    yesNo(3, s.m_font.IsBold());
    yesNo(4, s.m_font.IsItalic());
    yesNo(5, s.m_font.IsUnderline());
    if (auto* item = dynamic_cast<CPropertyItemColor*>(find(6))) item->SetColour(s.m_textColor);
    if (auto* item = dynamic_cast<CPropertyItemColor*>(find(7))) item->SetColour(s.m_backColor);
    yesNo(8, s.m_frame != 0);
  }
}

void COptionsDlg::GetData() {
  auto& m = *m_manager;
  for (int i = 0; i < 10; ++i)
    if (auto* item = m.FindPropertyItem(static_cast<std::int16_t>(i)))
      m_options.m_templates[static_cast<size_t>(i)] = item->GetValueText();
  for (int k = 0; k < 6; ++k) {
    duvodi::CRTFFont& s = m_options.m_styles[static_cast<size_t>(k)];
    const auto find = [&](int n) {
      return m.FindPropertyItem(static_cast<std::int16_t>(21 + 10 * k + n));
    };
    const auto yesNo = [&](int n, bool was) {
      auto* item = dynamic_cast<CPropertyItemList*>(find(n));
      return item ? item->GetSelectedIndex() != 0 : was;
    };
    s.m_isExported = yesNo(0, s.m_isExported != 0) ? 1 : 0;
    if (auto* item = find(1)) s.m_font.SetFaceName(item->GetValueText());
    if (auto* item = dynamic_cast<CPropertyItemDouble*>(find(2)))
      s.m_font.SetSize(item->GetValue());
    s.m_font.SetBold(yesNo(3, s.m_font.IsBold()));
    s.m_font.SetItalic(yesNo(4, s.m_font.IsItalic()));
    s.m_font.SetUnderline(yesNo(5, s.m_font.IsUnderline()));
    if (auto* item = dynamic_cast<CPropertyItemColor*>(find(6))) s.m_textColor = item->GetColour();
    if (auto* item = dynamic_cast<CPropertyItemColor*>(find(7))) s.m_backColor = item->GetColour();
    s.m_frame = yesNo(8, s.m_frame != 0) ? 1 : 0;
  }
}

bool COptionsDlg::OnInitDialog() {
  const bool ok = CDialog::OnInitDialog();
  SetData();
  if (m_grid) m_grid->SetPropertyItemManager(m_manager.get());
  return ok;
}

void COptionsDlg::OnOK() {
  GetData();
  m_options.Save();
  EndDialog(IDOK);
}

}  // namespace nuvratools
