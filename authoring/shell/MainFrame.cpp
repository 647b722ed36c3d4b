#include "authoring/shell/MainFrame.h"

#include "platform/strings/StringTable.h"

#include <wx/menu.h>

namespace duvodi {

namespace {
constexpr unsigned kIdsMainTitle = 128;
}

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY,
              wxString::FromUTF8(platform::strings::LoadString(kIdsMainTitle).c_str()),
              wxDefaultPosition, wxSize(1024, 720)) {
  auto* fileMenu = new wxMenu;
  fileMenu->Append(wxID_EXIT);
  auto* bar = new wxMenuBar;
  bar->Append(fileMenu, wxString::FromUTF8("&Fichier"));
  SetMenuBar(bar);
  CreateStatusBar();
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
}

}  // namespace duvodi
