#include "mailer/editor/LinkAppearenceWindow.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "mailer/editor/MailWindow.h"
#include "mailer/editor/Preview.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/TopMost.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

namespace postrel {

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }
CLinkAppearenceWindow* g_link = nullptr;
}  // namespace

CLinkAppearenceWindow* CLinkAppearenceWindow::Current() { return g_link; }

CLinkAppearenceWindow* CLinkAppearenceWindow::Open(wxWindow* parent, CMailWindow* mail,
                                                   const std::string& bgColor) {
  if (g_link) {
    g_link->m_fMail = mail;
    g_link->m_bgColor = bgColor;
    g_link->Raise();
    return g_link;
  }
  g_link = new CLinkAppearenceWindow(parent, mail, bgColor);
  g_link->Show();
  return g_link;
}

CLinkAppearenceWindow::CLinkAppearenceWindow(wxWindow* parent, CMailWindow* mail,
                                             const std::string& bgColor)
    : wxFrame(parent, wxID_ANY, W(LoadResString(445)), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP | wxFRAME_FLOAT_ON_PARENT),
      m_fMail(mail),
      m_bgColor(bgColor) {
  SetName("frmLinkAppearence");
  auto* panel = new wxPanel(this);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* frame = new wxStaticBoxSizer(wxVERTICAL, panel, W(LoadResString(358)));
  wxWindow* box = frame->GetStaticBox();
  cmbLinkStatus = new wxChoice(box, wxID_ANY);
  for (unsigned id : {362u, 363u, 364u}) cmbLinkStatus->Append(W(LoadResString(id)));
  frame->Add(cmbLinkStatus, 0, wxALL, 4);
  auto* grid = new wxFlexGridSizer(2, 4, 4);
  cmbDeco = new wxChoice(box, wxID_ANY);
  for (unsigned id : {365u, 366u, 367u, 368u}) cmbDeco->Append(W(LoadResString(id)));
  cmbTransform = new wxChoice(box, wxID_ANY);
  for (unsigned id : {365u, 371u, 369u, 370u}) cmbTransform->Append(W(LoadResString(id)));
  auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
  txtColour = new wxTextCtrl(box, wxID_ANY, "", wxDefaultPosition, wxSize(120, -1));
  txtColour->SetName("txtColour");
  cmdChooseColor =
      new wxButton(box, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  cmdChooseColor->SetName("cmdChooseColor");
  colourRow->Add(txtColour);
  colourRow->Add(cmdChooseColor, 0, wxLEFT, 4);
  grid->Add(new wxStaticText(box, wxID_ANY, W(LoadResString(359))), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(cmbDeco);
  grid->Add(new wxStaticText(box, wxID_ANY, W(LoadResString(360))), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(cmbTransform);
  grid->Add(new wxStaticText(box, wxID_ANY, W(LoadResString(361))), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(colourRow);
  frame->Add(grid, 0, wxALL, 4);
  top->Add(frame, 0, wxEXPAND | wxALL, 4);
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    wbViewLink =
        wxWebView::New(panel, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxSize(-1, 90));
    top->Add(wbViewLink, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  cmdApply = new wxButton(panel, wxID_ANY, W(LoadResString(185)));
  cmdClose = new wxButton(panel, wxID_ANY, W(LoadResString(103)));
  buttons->Add(cmdApply);
  buttons->Add(cmdClose, 0, wxLEFT, 8);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
  panel->SetSizer(top);
  const wxSize need = panel->GetBestSize();
  SetMinClientSize(need);
  SetClientSize(wxSize(std::max(need.x, 420), need.y + 60));

  cmdChooseColor->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseColor(); });
  cmbLinkStatus->Bind(wxEVT_CHOICE,
                      [this](wxCommandEvent&) { ShowLinkState(cmbLinkStatus->GetSelection()); });
  for (wxChoice* c : {cmbDeco, cmbTransform})
    c->Bind(wxEVT_CHOICE,
            [this](wxCommandEvent&) { StoreLinkState(cmbLinkStatus->GetSelection()); });
  // the pending colour follows the box; a state keeps it only when a decoration or transform is
  // chosen
  txtColour->Bind(wxEVT_TEXT,
                  [this](wxCommandEvent&) { m_pendingColour = U(txtColour->GetValue()); });
  cmdApply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); });
  cmdClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });

  m_previewPath = ProgramFile("TempHtmFile") + "/Temp~ex.htm";
  if (CMailWindow* m = m_fMail.get())
    m_styles = StylesFromMembers(m->m_strStyleLinkColor, m->m_strStyleLinkDeco,
                                 m->m_strStyleLinkTransform);
  cmbLinkStatus->SetSelection(0);
  ShowLinkState(0);
}

CLinkAppearenceWindow::~CLinkAppearenceWindow() {
  if (g_link == this) g_link = nullptr;
  ::unlink(m_previewPath.c_str());
}

void CLinkAppearenceWindow::ShowLinkState(int state) {
  if (state < 0 || state > 2) return;
  wxBusyCursor busy;
  m_showing = true;
  const size_t n = static_cast<size_t>(state);
  const int deco = m_styles.deco[n].size() == 1 ? m_styles.deco[n][0] - '0' : -1;
  const int transform = m_styles.transform[n].size() == 1 ? m_styles.transform[n][0] - '0' : -1;
  cmbDeco->SetSelection(deco >= 0 && deco <= 3 ? deco : wxNOT_FOUND);
  cmbTransform->SetSelection(transform >= 0 && transform <= 3 ? transform : wxNOT_FOUND);
  m_pendingColour = m_styles.colour[n];
  txtColour->ChangeValue(W(m_pendingColour));
  WriteLinkPreview();
  m_showing = false;
}

void CLinkAppearenceWindow::StoreLinkState(int state) {
  if (m_showing || state < 0 || state > 2) return;
  const size_t n = static_cast<size_t>(state);
  m_styles.deco[n] = std::to_string(std::max(0, cmbDeco->GetSelection()));
  m_styles.transform[n] = std::to_string(std::max(0, cmbTransform->GetSelection()));
  m_styles.colour[n] = m_pendingColour;
  ShowLinkState(cmbLinkStatus->GetSelection());
}

void CLinkAppearenceWindow::WriteLinkPreview() {
  std::string block = LinkStyleBlock(m_styles);
  m_previewSource =
      "<html>\r\n  <head>\r\n  <!-- Style of Link -->\r\n" + block +
      "\r\n  <!-- End of Link Style -->\r\n  </head>\r\n"
      "  <body bgcolor=\"" +
      m_bgColor +
      "\">\r\n"
      "  <table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
      "height=\"100%\">\r\n"
      "    <tr width=\"100%\" height=\"100%\">\r\n"
      "      <td widh=\"100%\" height=\"100%\" align=\"center\" valign=\"center\">\r\n"
      "        <a href=\"#self\">" +
      LoadResString(372) +
      "</a>\r\n      </td>\r\n    </tr>\r\n  </table>\r\n"
      "  </body>\r\n</html>\r\n";
  // the preview runs no script, as the mail's own does not
  platform::files::CreateFolders(ProgramFile("TempHtmFile"));
  platform::files::WriteFileAtomic(m_previewPath, m_previewSource);
  if (wbViewLink)
    wbViewLink->SetPage(W(PreviewPage(m_previewSource)), "file://" + W(m_previewPath));
}

void CLinkAppearenceWindow::ChooseColor() {
  MakeNotTopMost(this);
  try {
    objHexaColor.ShowColor("Hexa Color", this);
    // the picker stays loaded and hidden for this window's next choice
    if (!objHexaColor.isCancel()) txtColour->SetValue(W(objHexaColor.GetColorCode()));
  } catch (const std::exception& e) {
    platform::ui::Prompter().MessageBox(e.what(), platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
  }
  MakeTopMost(this);
}

void CLinkAppearenceWindow::Apply() {
  if (CMailWindow* mail = m_fMail.get()) {
    mail->txtMailBody->SetValue(
        W(ApplyLinkStyle(U(mail->txtMailBody->GetValue()), LinkStyleBlock(m_styles))));
    mail->m_strStyleLinkColor = JoinStates(m_styles.colour);
    mail->m_strStyleLinkDeco = JoinStates(m_styles.deco);
    mail->m_strStyleLinkTransform = JoinStates(m_styles.transform);
  }
  Close();
}

}  // namespace postrel
