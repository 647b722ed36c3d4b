#include "authoring/properties/elements/DefaultPage.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

std::string DefaultPageText(unsigned id, const char* fallback) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : std::string(fallback);
}

SDefaultPageHooks& DefaultPageHooks() {
  static SDefaultPageHooks hooks;
  return hooks;
}

// ---- CDefaultPage ----

CDefaultPage::CDefaultPage(ui::CDialogTemplate dialogTemplate, int kind, CGenerationSettings* settings,
                           CQuestionnaire* questionnaire, wxWindow* host)
    : CDialog(std::move(dialogTemplate), host), m_settings(settings), m_questionnaire(questionnaire), m_kind(kind) {}

CDefaultPage::~CDefaultPage() {
  // The panels' windows go with the page's; destroy the page's window first.
  m_picture.reset();
  m_media.reset();
}

void CDefaultPage::CreatePage(wxWindow* host) {
  if (host) Create(host);
}

void CDefaultPage::SetSettings(CGenerationSettings* settings) {
  m_settings = settings;
  LoadSettings(settings, true);
}

void CDefaultPage::SetModifiedFlag(bool modified) { m_modified = modified; }

void CDefaultPage::Edited() {
  if (!m_loading) m_modified = true;
}

wxWindow* CDefaultPage::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  // A colour swatch: a plain panel in the colour.
  const wxRect r = MapDialogRect({control.x, control.y, control.cx, control.cy});
  return new wxPanel(parent, WxIdOf(control.id), r.GetPosition(), r.GetSize(), wxBORDER_SIMPLE);
}

void CDefaultPage::PaintSwatch(int id, std::uint32_t colour) {
  if (wxWindow* swatch = GetDlgItem(id)) {
    swatch->SetBackgroundColour(FromRgb(colour));
    swatch->Refresh();
  }
}

bool CDefaultPage::PickColour(std::uint32_t& colour) {
  std::uint32_t chosen = colour;
  if (!ui::Prompter().ColourDialog(chosen)) return false;
  colour = chosen;
  m_modified = true;
  return true;
}

void CDefaultPage::LoadMedia(const CGenerationSettings& s) {
  m_resource = s.GetResource(m_kind);
  m_dynamicCode = s.GetDynamicCode(m_kind);
  m_positionBitmap = s.GetPositionBitmap(m_kind);
  m_stretch = s.IsStretch(m_kind);
  m_keepRatio = s.IsKeepRatio(m_kind);
  m_fullScreen = s.IsFullScreen(m_kind);
  m_startOnLoad = s.IsStartOnLoad(m_kind);
  m_playCount = s.GetPlayCount(m_kind);
}

void CDefaultPage::SaveMedia(CGenerationSettings& s) const {
  s.SetResource(m_kind, m_resource);
  s.SetDynamicCode(m_kind, m_dynamicCode);
  s.SetPositionBitmap(m_kind, m_positionBitmap);
  s.SetStretch(m_kind, m_stretch);
  s.SetKeepRatio(m_kind, m_keepRatio);
  s.SetFullScreen(m_kind, m_fullScreen);
  s.SetStartOnLoad(m_kind, m_startOnLoad);
  s.SetPlayCount(m_kind, m_playCount);
}

void CDefaultPage::BuildResourceList() {
  auto* list = Item<wxChoice>(IDC_RESOURCE);
  if (!list) return;
  list->Clear();
  m_resourceItems = {-1};
  list->Append(Wx(DefaultPageText(63456, "Aucun")));
  int chosen = 0;
  if (m_questionnaire)
    for (int i = 0; i < m_questionnaire->GetResourceCount(); ++i) {
      const CMediaResource& resource = m_questionnaire->GetResource(i);
      if (resource.IsDeleted()) continue;
      list->Append(Wx(resource.GetName()));
      m_resourceItems.push_back(i);
      if (!chosen && resource.GetPath() == m_resource) chosen = static_cast<int>(m_resourceItems.size()) - 1;
    }
  if (!m_picture || !m_picture->GetSafeHwnd()) {
    // The panels sit where the hidden preview group is.
    wxWindow* preview = GetDlgItem(IDC_PREVIEW);
    const wxRect at = preview ? preview->GetRect() : wxRect();
    m_picture = std::make_unique<CDefaultPicturePanel>(*this);
    m_picture->Create(GetSafeHwnd());
    m_media = std::make_unique<CDefaultMediaPanel>(*this);
    m_media->Create(GetSafeHwnd());
    for (wxWindow* panel : {m_picture->GetSafeHwnd(), m_media->GetSafeHwnd()})
      if (panel) panel->SetPosition(at.GetPosition());
  } else {
    m_picture->Load();
    m_media->Load();
  }
  list->SetSelection(chosen);
  ShowFittingPanel();
}

void CDefaultPage::ShowFittingPanel() {
  auto* list = Item<wxChoice>(IDC_RESOURCE);
  const int item = list ? list->GetSelection() : wxNOT_FOUND;
  const int resource = item >= 0 && item < static_cast<int>(m_resourceItems.size()) ? m_resourceItems[item] : -1;
  int type = -1;
  if (resource >= 0 && m_questionnaire) type = m_questionnaire->GetResource(resource).GetType();
  const bool picture = type == CMediaResource::kPicture;
  const bool media = type == CMediaResource::kSound || type == CMediaResource::kVideo;
  if (m_picture && m_picture->GetSafeHwnd()) m_picture->GetSafeHwnd()->Show(picture);
  if (m_media && m_media->GetSafeHwnd()) m_media->GetSafeHwnd()->Show(media);
}

void CDefaultPage::OnResourceChosen() {
  auto* list = Item<wxChoice>(IDC_RESOURCE);
  const int item = list ? list->GetSelection() : wxNOT_FOUND;
  const int resource = item >= 0 && item < static_cast<int>(m_resourceItems.size()) ? m_resourceItems[item] : -1;
  m_resource = resource >= 0 && m_questionnaire ? m_questionnaire->GetResource(resource).GetPath() : std::string();
  ShowFittingPanel();
  Edited();
}

// ---- The media panels ----

namespace {

ui::CDialogTemplate PictureTemplate() {
  using P = CDefaultPicturePanel;
  return {0,
          "",
          150,
          48,
          false,
          true,
          {{P::IDC_STRETCH, ui::CtrlKind::CheckBox, "Etendre", 0, 2, 140, 10},
           {P::IDC_KEEP_RATIO, ui::CtrlKind::CheckBox, "Maintenir ratio largeur/hauteur", 0, 15, 148, 10},
           {ui::IDC_STATIC, ui::CtrlKind::Static, "Justification :", 0, 31, 50, 8},
           {P::IDC_JUSTIFY, ui::CtrlKind::DropList, "", 52, 29, 80, 60}}};
}

ui::CDialogTemplate MediaTemplate() {
  using P = CDefaultMediaPanel;
  return {0,
          "",
          150,
          48,
          false,
          true,
          {{P::IDC_START, ui::CtrlKind::CheckBox, "D\xC3\xA9marrer lors du chargement", 0, 2, 148, 10},
           {P::IDC_FULL_SCREEN, ui::CtrlKind::CheckBox, "Plein \xC3\xA9" "cran", 0, 15, 140, 10},
           {ui::IDC_STATIC, ui::CtrlKind::Static, "R\xC3\xA9p\xC3\xA8ter :", 0, 31, 40, 8},
           {P::IDC_REPEAT, ui::CtrlKind::Edit, "", 42, 29, 40, 12, ui::kCtrlNumber}}};
}

}  // namespace

CDefaultPicturePanel::CDefaultPicturePanel(CDefaultPage& page) : CDialog(PictureTemplate()), m_page(page) {}

bool CDefaultPicturePanel::OnInitDialog() {
  CDialog::OnInitDialog();
  // The values in the order the designer draws them: 0 centred, 1 left, 2 right.
  if (auto* justify = Item<wxChoice>(IDC_JUSTIFY))
    for (const char* text : {"Centr\xC3\xA9", "Gauche", "Droite"}) justify->Append(wxString::FromUTF8(text));
  Load();
  MapCommand(IDC_STRETCH, [this] {
    m_page.SetStretch(Item<wxCheckBox>(IDC_STRETCH)->GetValue());
    m_page.SetModifiedFlag();
  });
  MapCommand(IDC_KEEP_RATIO, [this] {
    m_page.SetKeepRatio(Item<wxCheckBox>(IDC_KEEP_RATIO)->GetValue());
    m_page.SetModifiedFlag();
  });
  MapCommand(IDC_JUSTIFY, [this] {
    const int item = Item<wxChoice>(IDC_JUSTIFY)->GetSelection();
    if (item < 0) return;
    m_page.SetPositionBitmap(item);
    m_page.SetModifiedFlag();
  });
  return false;
}

void CDefaultPicturePanel::Load() {
  if (!GetSafeHwnd()) return;
  Item<wxCheckBox>(IDC_STRETCH)->SetValue(m_page.IsStretch());
  Item<wxCheckBox>(IDC_KEEP_RATIO)->SetValue(m_page.IsKeepRatio());
  const int position = m_page.GetPositionBitmap();
  Item<wxChoice>(IDC_JUSTIFY)->SetSelection(position >= 0 && position <= 2 ? position : wxNOT_FOUND);
}

CDefaultMediaPanel::CDefaultMediaPanel(CDefaultPage& page) : CDialog(MediaTemplate()), m_page(page) {}

bool CDefaultMediaPanel::OnInitDialog() {
  CDialog::OnInitDialog();
  Load();
  MapCommand(IDC_START, [this] {
    m_page.SetStartOnLoad(Item<wxCheckBox>(IDC_START)->GetValue());
    m_page.SetModifiedFlag();
  });
  MapCommand(IDC_FULL_SCREEN, [this] {
    m_page.SetFullScreen(Item<wxCheckBox>(IDC_FULL_SCREEN)->GetValue());
    m_page.SetModifiedFlag();
  });
  MapChange(IDC_REPEAT, [this] {
    if (m_loading) return;
    long count = 0;
    const std::string text = GetDlgItemText(IDC_REPEAT);
    // A count that does not read keeps the last one.
    if (!CStaticTools::EstLong(text, count) || count < 0 || count > 32767) return;
    m_page.SetPlayCount(static_cast<std::int32_t>(count));
    m_page.SetModifiedFlag();
  });
  return false;
}

void CDefaultMediaPanel::Load() {
  if (!GetSafeHwnd()) return;
  m_loading = true;
  Item<wxCheckBox>(IDC_START)->SetValue(m_page.IsStartOnLoad());
  Item<wxCheckBox>(IDC_FULL_SCREEN)->SetValue(m_page.IsFullScreen());
  SetDlgItemText(IDC_REPEAT, std::to_string(m_page.GetPlayCount()));
  m_loading = false;
}

// ---- CDefaultFontDlg ----

namespace {

ui::CDialogTemplate FontTemplate() {
  using F = CDefaultFontDlg;
  return {F::IDD,
          "Police",
          220,
          96,
          false,
          false,
          {{ui::IDC_STATIC, ui::CtrlKind::Static, "Police :", 7, 9, 40, 8},
           {F::IDC_FACE, ui::CtrlKind::ComboBox, "", 50, 7, 163, 13, ui::kCtrlSort},
           {ui::IDC_STATIC, ui::CtrlKind::Static, "Taille :", 7, 27, 40, 8},
           {F::IDC_SIZE, ui::CtrlKind::Edit, "", 50, 25, 40, 12},
           {F::IDC_BOLD, ui::CtrlKind::CheckBox, "Gras", 7, 44, 60, 10},
           {F::IDC_ITALIC, ui::CtrlKind::CheckBox, "Italique", 70, 44, 60, 10},
           {F::IDC_UNDERLINE, ui::CtrlKind::CheckBox, "Soulign\xC3\xA9", 140, 44, 70, 10},
           {IDOK, ui::CtrlKind::Button, "OK", 107, 74, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, ui::CtrlKind::Button, "Annuler", 163, 74, 50, 14}}};
}

std::string SizeText(int tenths) {
  return tenths % 10 ? std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) : std::to_string(tenths / 10);
}

}  // namespace

CDefaultFontDlg::CDefaultFontDlg(std::string face, int tenths, bool bold, bool italic, bool underline, wxWindow* parent)
    : CDialog(FontTemplate(), parent),
      m_face(std::move(face)),
      m_tenths(tenths),
      m_bold(bold),
      m_italic(italic),
      m_underline(underline) {}

bool CDefaultFontDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* faces = Item<wxComboBox>(IDC_FACE)) {
    wxArrayString names = wxFontEnumerator::GetFacenames();
    names.Sort();
    faces->Append(names);
    faces->ChangeValue(Wx(m_face));
  }
  SetDlgItemText(IDC_SIZE, SizeText(m_tenths));
  Item<wxCheckBox>(IDC_BOLD)->SetValue(m_bold);
  Item<wxCheckBox>(IDC_ITALIC)->SetValue(m_italic);
  Item<wxCheckBox>(IDC_UNDERLINE)->SetValue(m_underline);
  return true;
}

void CDefaultFontDlg::OnOK() {
  double size = 0;
  std::string text = GetDlgItemText(IDC_SIZE);
  std::replace(text.begin(), text.end(), ',', '.');
  const std::string face = GetDlgItemText(IDC_FACE);
  if (!CStaticTools::EstDouble(text, size, true) || size < 1 || size > 1638 || face.empty()) {
    ui::Prompter().MessageBox("Choisissez une police et une taille de 1 \xC3\xA0 1638 points.", Title(),
                              MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(face.empty() ? IDC_FACE : IDC_SIZE);
    return;
  }
  m_face = face.substr(0, 32);
  m_tenths = static_cast<int>(std::lround(size * 10));
  m_bold = Item<wxCheckBox>(IDC_BOLD)->GetValue();
  m_italic = Item<wxCheckBox>(IDC_ITALIC)->GetValue();
  m_underline = Item<wxCheckBox>(IDC_UNDERLINE)->GetValue();
  EndDialog(IDOK);
}

}  // namespace duvodi
