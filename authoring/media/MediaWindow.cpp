#include "authoring/media/MediaWindow.h"

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/mediactrl.h>
#include <wx/mstream.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <memory>

#include "authoring/media/MediaScript.h"
#include "authoring/media/MediaDoc.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"

namespace duvodi::media {

namespace {

// The picture's bytes: the questionnaire's copy, else the file.
bool LoadPicture(const CMediaResource& resource, wxImage& image) {
  wxLogNull quiet;  // an undecodable picture shows the background only
  if (resource.HasMemory()) {
    wxMemoryInputStream in(resource.GetMemory().data(), resource.GetMemory().size());
    if (image.LoadFile(in)) return true;
  }
  return !resource.GetPath().empty() && wxFileExists(wxString::FromUTF8(resource.GetPath())) &&
         image.LoadFile(wxString::FromUTF8(resource.GetPath()));
}

std::string LineFeeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : LineFeeds(text)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

CMediaWindow::CMediaWindow(wxWindow* parent, CMediaDoc& document, CQuestionnaire& questionnaire,
                           int resource, std::function<bool()> appSave)
    : platform::ui::CChildFrame(parent),
      m_document(document),
      m_questionnaire(questionnaire),
      m_resource(resource),
      m_appSave(std::move(appSave)) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  m_compile = new wxButton(this, wxID_ANY, "Compiler");
  m_save = new wxButton(this, wxID_ANY, "Enregistrer");
  bar->Add(m_compile, 0, wxALL, 2);
  bar->Add(m_save, 0, wxALL, 2);
  sizer->Add(bar, 0);
  SetSizer(sizer);
  const CMediaResource* r = Resource();
  const int type = r ? r->GetType() : -1;
  if (type == CMediaResource::kPicture) BuildPicture();
  if (type == CMediaResource::kSound || type == CMediaResource::kVideo) BuildPlayer();
  if (type == CMediaResource::kKsx) BuildScript();
  // Checking and saving a script mean nothing for the other kinds.
  m_compile->Enable(m_editor != nullptr);
  m_save->Enable(m_editor != nullptr);
  m_compile->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CompileScript(true); });
  m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveCommand(); });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnSaveCommand(); }, wxID_SAVE);
  wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'S', wxID_SAVE}};
  SetAcceleratorTable(wxAcceleratorTable(1, keys));
  Layout();
}

CMediaWindow::~CMediaWindow() = default;

CMediaResource* CMediaWindow::Resource() const {
  return m_resource >= 0 && m_resource < m_questionnaire.GetResourceCount()
             ? m_questionnaire.GetAdrResource(m_resource)
             : nullptr;
}

void CMediaWindow::BuildPicture() {
  m_canvas = new wxScrolledWindow(this, wxID_ANY);
  m_canvas->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_canvas->SetVirtualSize(300, 30);
  m_canvas->SetScrollRate(10, 10);
  auto image = std::make_shared<wxImage>();
  if (LoadPicture(*Resource(), *image) && image->IsOk()) {
    m_pictureWidth = image->GetWidth();
    m_pictureHeight = image->GetHeight();
    m_canvas->SetVirtualSize(m_pictureWidth, m_pictureHeight);
    auto bitmap = std::make_shared<wxBitmap>(*image);
    m_canvas->Bind(wxEVT_PAINT, [this, bitmap](wxPaintEvent&) {
      wxPaintDC dc(m_canvas);
      m_canvas->DoPrepareDC(dc);
      dc.DrawBitmap(*bitmap, 0, 0);
    });
  }
  GetSizer()->Add(m_canvas, 1, wxEXPAND);
}

void CMediaWindow::BuildPlayer() {
  m_player = new wxMediaCtrl();
  if (!m_player->Create(this, 1001, wxEmptyString, wxPoint(10, 10), wxSize(290, 140))) {
    delete m_player;
    m_player = nullptr;
    AfxMessageBox(63497);
    return;
  }
  m_player->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT);
  const std::string& path = Resource()->GetPath();
  if (!path.empty()) m_player->Load(wxString::FromUTF8(path));
  GetSizer()->Add(m_player, 0, wxALL, 10);
}

void CMediaWindow::BuildScript() {
  std::string error;
  // A script whose file is missing opens empty; saving creates the file.
  ReadScriptFile(Resource()->GetPath(), m_savedScript, error);
  // The edit control holds LF line ends; the file keeps CR LF.
  m_editor = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(LineFeeds(m_savedScript)),
                            wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_RICH2 | wxTE_DONTWRAP | wxHSCROLL);
  m_editor->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
  m_editor->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnScriptChanged(); });
  GetSizer()->Add(m_editor, 1, wxEXPAND);
}

void CMediaWindow::OnScriptChanged() {
  const std::string text(m_editor->GetValue().utf8_str());
  m_document.SetScriptModified(!SameScript(text, m_savedScript));
}

bool CMediaWindow::CompileScript(bool showSuccess) {
  if (!m_editor) return true;
  m_questionnaire.PrepareExtensions();
  const std::string text(m_editor->GetValue().utf8_str());
  std::string error;
  int start = 0, length = 0;
  if (CheckResourceScript(m_questionnaire, text, error, start, length)) {
    if (showSuccess) AfxMessageBox("Le script est correct.", MB_ICONINFORMATION);
    return true;
  }
  // The faulty part, exactly, is selected (positions count characters).
  const long begin = static_cast<long>(
      wxString::FromUTF8(text.substr(0, static_cast<std::size_t>(start))).length());
  const long end = static_cast<long>(
      wxString::FromUTF8(text.substr(0, static_cast<std::size_t>(start + length))).length());
  m_editor->SetSelection(begin, end);
  AfxMessageBox(error, MB_ICONEXCLAMATION);
  return false;
}

bool CMediaWindow::SaveScripts() {
  if (!m_editor) return true;
  if (!CompileScript(false)) return false;
  const std::string text = CrLf(std::string(m_editor->GetValue().utf8_str()));
  std::string error;
  if (!WriteScriptFile(Resource()->GetPath(), text, error)) {
    // The change stays marked, so it is not lost on close.
    AfxMessageBox(error, MB_ICONEXCLAMATION);
    return false;
  }
  m_savedScript = text;
  m_questionnaire.PrepareExtensions();
  m_document.SetScriptModified(false);
  return true;
}

void CMediaWindow::OnSaveCommand() {
  if (SaveScripts() && m_appSave) m_appSave();
}

}  // namespace duvodi::media
