/*
 * Lays out a small about box in code, then fills its version, description and label texts once the
 * dialog initialises. The icon and the two links are custom controls, which CreateCustomControl
 * turns into wxWidgets children. A click on a link goes to the callback given to the constructor.
 */
#include "mailer/editor/AboutWindow.h"

#include <wx/artprov.h>
#include <wx/hyperlink.h>
#include <wx/statbmp.h>
#include <wx/toplevel.h>

#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"

namespace postrel {

using namespace platform::ui;

namespace {
CDialogTemplate Template() {
  using A = CAboutWindow;
  CDialogTemplate t;
  t.id = A::IDD;
  t.caption = "About ...";
  t.cx = 240;
  t.cy = 150;
  // Entries with empty text, except the icon, get their words in OnInitDialog, matched by id.
  t.controls = {
      {A::kIcon, CtrlKind::Custom, "", 8, 8, 24, 24},
      {A::kTitle, CtrlKind::Static, "Postrel", 40, 8, 190, 10},
      {A::kVersion, CtrlKind::Static, "", 40, 20, 190, 9},
      {A::kDescription, CtrlKind::Static, "", 40, 32, 190, 20},
      {A::kLabel1, CtrlKind::Static, "", 8, 58,
       224, 9},
      {A::kWebSite, CtrlKind::Static, "Site :", 8, 74, 60, 9},
      {A::kWebSiteLink, CtrlKind::Custom, A::kSiteAddress, 72, 74, 160, 10},
      {A::kHotline, CtrlKind::Static, "", 8, 88, 60, 9},
      {A::kHotlineLink, CtrlKind::Custom, A::kHotlineAddress, 72, 88, 160, 10},
      {A::kCopyright, CtrlKind::Static, "", 8, 106, 224,
       9},
      {IDOK, CtrlKind::Button, "OK", 182, 128, 50, 14, kCtrlDefault},
  };
  return t;
}
}  // namespace

// The callback is kept and runs on later clicks, so whatever it captures must outlive the dialog.
CAboutWindow::CAboutWindow(wxWindow* parent, std::function<bool(const std::string&)> open)
    : CDialog(Template(), parent), m_open(std::move(open)) {}

bool CAboutWindow::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(StripAccessKeys(LoadResString(139)));
  SetDlgItemText(kVersion, "v. " + g_strVersion);
  SetDlgItemText(kDescription, LoadResString(217));
  SetDlgItemText(kHotline, LoadResString(218));
  SetDlgItemText(kLabel1, LoadResString(1081));
  SetDlgItemText(kCopyright, LoadResString(1082));
  return true;
}

wxWindow* CAboutWindow::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == kIcon) {
    // Null when there is no top-level parent; the stock information image then stands in, as it
    // does for a parent without an icon.
    auto* frame = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(GetParentWindow()));
    wxBitmap bitmap = frame && frame->GetIcon().IsOk()
                          ? wxBitmap(frame->GetIcon())
                          : wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX);
    // The parent window deletes its children, so this raw pointer needs no delete here.
    return new wxStaticBitmap(parent, WxIdOf(control.id), bitmap);
  }
  if (control.id == kWebSiteLink || control.id == kHotlineLink) {
    // Only the hotline target gets the mailto scheme; its visible text stays the bare address.
    const std::string address = control.id == kWebSiteLink
                                    ? std::string(kSiteAddress)
                                    : "mailto:" + std::string(kHotlineAddress);
    auto* link = new wxHyperlinkCtrl(parent, WxIdOf(control.id), wxString::FromUTF8(control.text),
                                     wxString::FromUTF8(address), wxDefaultPosition, wxDefaultSize,
                                     wxHL_CONTEXTMENU | wxNO_BORDER | wxHL_ALIGN_LEFT);
    // a failure to open is ignored: nothing is shown and the box stays
    link->Bind(wxEVT_HYPERLINK, [this, address](wxHyperlinkEvent&) {
      // The event is not skipped, so wxWidgets does not open the address itself; with an empty
      // callback a click does nothing.
      if (m_open) m_open(address);
    });
    return link;
  }
  return CDialog::CreateCustomControl(control, parent);
}

}  // namespace postrel
