/*
 * Provides what the pages of generation defaults share: colour swatches, the media values of one
 * element kind, the resource list and the modified flag. A derived page loads its members first
 * and then calls CreatePage. BuildResourceList fills the list and creates two sub-pages, one for
 * pictures and one for sound and video, which work directly on this page's members;
 * ShowFittingSubPage shows the one that suits the chosen resource. Changes stay in the members
 * until the derived SaveSettings copies them to the settings.
 */
#include "authoring/properties/elements/DefaultPage.h"

#include <wx/choice.h>
#include <wx/panel.h>

#include "authoring/properties/elements/BitmapPropertyPage.h"
#include "authoring/properties/elements/MediaSubPage.h"
#include "authoring/properties/elements/OtherMMPropertyPage.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

// Red is in the lowest byte, then green, then blue: 0x0000FF gives (255, 0, 0), and 0xFF0000 gives
// (0, 0, 255).
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

// Returns the text from the string table, or `fallback` when the id cannot be loaded, so a label
// is never left without a text.
std::string DefaultPageText(unsigned id, const char* fallback) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : std::string(fallback);
}

// One set of hooks serves every page. It is created on first use and returned by reference so that
// the program can fill it in.
SDefaultPageHooks& DefaultPageHooks() {
  static SDefaultPageHooks hooks;
  return hooks;
}

// ---- CDefaultPage ----

CDefaultPage::CDefaultPage(ui::CDialogTemplate dialogTemplate, int kind, CGenerationSettings* settings,
                           CQuestionnaire* questionnaire, wxWindow* host)
    : CDialog(std::move(dialogTemplate), host), m_settings(settings), m_questionnaire(questionnaire), m_kind(kind) {}

CDefaultPage::~CDefaultPage() {
  // The sub-pages' windows are the page's children: they go first.
  m_media.reset();
  m_picture.reset();
}

void CDefaultPage::CreatePage(wxWindow* host) {
  if (host) Create(host);
}

// LoadSettings overwrites the page's values, so edits that are to be kept must be saved before
// switching.
void CDefaultPage::SetSettings(CGenerationSettings* settings) {
  m_settings = settings;
  LoadSettings(settings, true);
}

void CDefaultPage::SetModifiedFlag(bool modified) { m_modified = modified; }

// For handlers that controls may also trigger while they are being filled; m_loading keeps those
// calls from counting as edits.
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

// The dialog changes a local copy, so `colour` keeps its value on cancel. True tells the caller to
// repaint the swatch.
bool CDefaultPage::PickColour(std::uint32_t& colour) {
  std::uint32_t chosen = colour;
  if (!ui::Prompter().ColourDialog(chosen)) return false;
  colour = chosen;
  m_modified = true;
  return true;
}

// The settings keep these values per element kind, and m_kind selects the set. SaveMedia must
// cover the same values, or an edit would be lost on saving.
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
  // Maps list entries to resource indexes, with -1 for "Aucun". Deleted resources are skipped, so
  // the two numberings drift apart: if resource 1 of three is deleted, this holds {-1, 0, 2} and
  // entry 2 is resource 2.
  m_resourceItems = {-1};
  list->Append(Wx(DefaultPageText(63456, "Aucun")));
  int chosen = 0;
  if (m_questionnaire)
    for (int i = 0; i < m_questionnaire->GetResourceCount(); ++i) {
      const CMediaResource& resource = m_questionnaire->GetResource(i);
      if (resource.IsDeleted()) continue;
      list->Append(Wx(resource.GetName()));
      m_resourceItems.push_back(i);
      // The resource is recognised by its path, and the first match is taken. If none matches,
      // "Aucun" is selected while m_resource keeps the stored path.
      if (!chosen && resource.GetPath() == m_resource) chosen = static_cast<int>(m_resourceItems.size()) - 1;
    }
  // The sub-pages show the values they open on; they sit where the hidden preview group is.
  m_media.reset();
  m_picture.reset();
  // The sub-pages get pointers to this page's members and a callback that marks it as modified.
  // They therefore must not outlive the page.
  const SMediaDefaults defaults{m_kind == GenerationScreen ? 1 : 2, &m_positionBitmap, &m_stretch, &m_keepRatio,
                                &m_fullScreen, &m_startOnLoad, &m_playCount, [this] { SetModifiedFlag(); }};
  m_picture = std::make_unique<CBitmapPropertyPage>(defaults, GetSafeHwnd());
  m_media = std::make_unique<COtherMMPropertyPage>(defaults, GetSafeHwnd());
  const wxWindow* preview = GetDlgItem(IDC_PREVIEW);
  for (ui::CDialog* page : {static_cast<ui::CDialog*>(m_picture.get()), static_cast<ui::CDialog*>(m_media.get())})
    if (wxWindow* window = page->GetSafeHwnd()) {
      if (preview) window->SetPosition(preview->GetPosition());
      window->Hide();
    }
  // Selecting from code sends no event in wxWidgets, so the fitting sub-page has to be shown
  // explicitly.
  list->SetSelection(chosen);
  ShowFittingSubPage();
}

void CDefaultPage::ShowFittingSubPage() {
  auto* list = Item<wxChoice>(IDC_RESOURCE);
  const int item = list ? list->GetSelection() : wxNOT_FOUND;
  const int resource = item >= 0 && item < static_cast<int>(m_resourceItems.size()) ? m_resourceItems[item] : -1;
  // The type stays -1 for "Aucun" or no selection. It then matches neither test, and both
  // sub-pages are hidden.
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
  // The path is stored, not the index, which is what BuildResourceList looks for later. "Aucun"
  // stores an empty path.
  m_resource = resource >= 0 && m_questionnaire ? m_questionnaire->GetResource(resource).GetPath() : std::string();
  ShowFittingSubPage();
  Edited();
}

}  // namespace duvodi
