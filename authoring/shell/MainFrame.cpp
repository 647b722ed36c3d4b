/*
 * Builds the authoring window with its title, menus and status bar, and forwards the menu commands
 * to the application object through WithApp. When the running application is not a CDesignApp the
 * forwarding does nothing, so the window still opens and closes. Closing goes through one handler,
 * which asks SaveAllModified before it lets the window go.
 */
#include "authoring/shell/MainFrame.h"

#include "authoring/shell/DesignApp.h"
#include "platform/strings/StringTable.h"

#include <wx/menu.h>

namespace duvodi {

namespace {
constexpr unsigned kIdsMainTitle = 128;

// The frame also runs without the designer's application object (tests).
template <class F>
void WithApp(F&& f) {
  if (auto* app = dynamic_cast<CDesignApp*>(wxTheApp)) f(*app);
}
}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY,
              wxString::FromUTF8(platform::strings::LoadString(kIdsMainTitle).c_str()),
              wxDefaultPosition, wxSize(1024, 720)) {
  auto* fileMenu = new wxMenu;
  fileMenu->Append(wxID_OPEN, wxString::FromUTF8("&Ouvrir...\tCtrl+O"));
  fileMenu->Append(wxID_SAVE, wxString::FromUTF8("&Enregistrer\tCtrl+S"));
  fileMenu->Append(wxID_SAVEAS, wxString::FromUTF8("Enregistrer &sous..."));
  fileMenu->AppendSeparator();
  fileMenu->Append(wxID_EXIT);
  auto* editMenu = new wxMenu;
  editMenu->Append(wxID_UNDO, wxString::FromUTF8("&Annuler\tCtrl+Z"));
  editMenu->Append(wxID_REDO, wxString::FromUTF8("&Rétablir\tCtrl+Y"));
  auto* helpMenu = new wxMenu;
  helpMenu->Append(wxID_HELP, wxString::FromUTF8("&Aide\tF1"));
  auto* bar = new wxMenuBar;
  bar->Append(fileMenu, wxString::FromUTF8("&Fichier"));
  bar->Append(editMenu, wxString::FromUTF8("&Edition"));
  bar->Append(helpMenu, wxString::FromUTF8("&?"));
  SetMenuBar(bar);
  CreateStatusBar();
  // Close() sends the close event handled below, so Quit asks about unsaved work just as the close
  // box does.
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { WithApp([](CDesignApp& a) { a.OnOpen(); }); }, wxID_OPEN);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { WithApp([](CDesignApp& a) { a.OnSave(); }); }, wxID_SAVE);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { WithApp([](CDesignApp& a) { a.OnSaveAs(); }); }, wxID_SAVEAS);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { WithApp([](CDesignApp& a) { a.OnUndo(); }); }, wxID_UNDO);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { WithApp([](CDesignApp& a) { a.OnRedo(); }); }, wxID_REDO);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { WithApp([](CDesignApp& a) { a.ShowHelp(); }); }, wxID_HELP);
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
    // Stays false without a designer application, so such a frame closes without a question.
    bool cancelled = false;
    WithApp([&](CDesignApp& a) { cancelled = !a.SaveAllModified(); });
    if (event.CanVeto() && cancelled) {
      event.Veto();
      return;
    }
    // Hands the event on to the toolkit's own handling, which destroys the window; without it the
    // frame would stay open.
    event.Skip();
  });
}

}  // namespace duvodi
