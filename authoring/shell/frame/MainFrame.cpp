#include "authoring/shell/frame/MainFrame.h"

#include "authoring/views/PageWidth.h"

#include "authoring/propertybar/ResourceView.h"
#include "authoring/propertybar/SizingPropertyBar.h"

#include <wx/thread.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/combobox.h>
#include <wx/dnd.h>
#include <wx/fontenum.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <dlfcn.h>
#include <ifaddrs.h>
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <filesystem>

#include "authoring/shell/frame/CommandIcons.h"
#include "authoring/document/LeftPanes.h"
#include "authoring/document/FrameApplication.h"
#include "authoring/scripts/DebugDialogs.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/shell/tree/QuestionnaireView.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/testrun/htmledit/HtmlEditCtrl.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/strings/StringTable.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Panes.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"

namespace duvodi {

namespace {

// A dialog that a test run's script opens belongs above the window the user
// is answering in: given the main frame, a window manager may stack it under
// the run's screen, out of sight.
wxWindow* DialogParent(wxWindow& frame) {
  wxWindow* top = wxGetTopLevelParent(wxWindow::FindFocus());
  return top && top->IsShown() ? top : &frame;
}

namespace ui = platform::ui;

constexpr unsigned kIdsMainTitle = 128;
constexpr unsigned kIdsNamePane = 200;
constexpr unsigned kIdsLanguagePane = 60000;
constexpr unsigned kIdsTabQuestions = 63452;
constexpr unsigned kIdsTabScreens = 63447;
constexpr unsigned kIdsTabResources = 63449;
constexpr unsigned kIdsUnknownLanguage = 64191;
constexpr unsigned kIdsUnknownScenario = 64193;
constexpr unsigned kIdsRecursion = 64192;

// Commands of the frame and the menus.
constexpr unsigned kIdSaveAs = 32841;
constexpr unsigned kIdQuestionMode = 32837;
constexpr unsigned kIdRoutingMode = 32846;
constexpr unsigned kIdScreenMode = 32838;
constexpr unsigned kIdGridSettings = 32778;
constexpr unsigned kIdOpenScreen = 32943;
constexpr unsigned kIdTestInBrowser = 32811;
constexpr unsigned kIdTestQuestionnaire = 32809;
constexpr unsigned kIdTestZelphi = 33120;
constexpr unsigned kIdZelphiUrls = 33122;
constexpr unsigned kIdViewToolbar = 32869;
constexpr unsigned kIdFontName = 305;
constexpr unsigned kIdFontSize = 4446;
constexpr unsigned kIdTextColour = 33053;
constexpr unsigned kIdBackColour = 33054;

constexpr unsigned kMsgFirst = 1110;
constexpr unsigned kMsgLast = 1129;

wxString Wx(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
wxString Str(unsigned id) { return Wx(platform::strings::LoadString(id)); }

constexpr unsigned kMenuNoDocument = 128;
constexpr unsigned kMenuQuestionnaire = 140;
constexpr unsigned kAcceleratorTable = 128;
constexpr unsigned kStandardToolbar = 128;
constexpr unsigned kFormattingToolbar = 216;

// The application, when the frame runs inside the designer (not in tests).
CFrameApplication* App() { return GetFrameApplication(); }

// A text out of a message parameter: the sender's std::string, or empty.
std::string TextParam(std::intptr_t p) {
  const auto* text = ui::FromParam<const std::string>(p);
  return text ? *text : std::string();
}

std::string Fill(unsigned id, const std::string& value) {
  std::string text = platform::strings::LoadString(id);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// `window` is `outer` or lies inside it.
bool IsInside(const wxWindow* window, const wxWindow* outer) {
  if (!outer) return false;
  for (; window; window = window->GetParent())
    if (window == outer) return true;
  return false;
}

// The caption editor `window` lies in, or null.
htmledit::CHTMLEditCtrl* CaptionAround(wxWindow* window) {
  for (; window; window = window->GetParent())
    if (auto* caption = dynamic_cast<htmledit::CHTMLEditCtrl*>(window)) return caption;
  return nullptr;
}

// Drop target for files from the desktop.
class CFileDropTarget : public wxFileDropTarget {
 public:
  explicit CFileDropTarget(CMainFrame& frame) : m_frame(frame) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::string> paths;
    for (const wxString& name : names) paths.push_back(std::string(name.utf8_str()));
    m_frame.DropFiles(paths);
    return true;
  }

 private:
  CMainFrame& m_frame;
};

}  // namespace

CMainFrame::CMainFrame(CQuestionnaireDocument* document)
    : CRoutingFrame<wxFrame>(nullptr, wxID_ANY, Str(kIdsMainTitle), wxDefaultPosition, wxSize(1024, 720)),
      m_document(document),
      m_aui(std::make_unique<wxAuiManager>(this)),
      m_timers(std::make_unique<ui::CWindowTimers>(*this, [this](unsigned id) { OnTimer(static_cast<int>(id)); })) {
  // The document templates put their windows here.
  platform::ui::SetFrameHost(this);
  CreateMenuBar();
  CreateToolBars();
  CreateStatusPanes();
  CreatePanes();
  BindCommands();
  ui::BindMessageRange(*this, kMsgFirst, kMsgLast, [this](unsigned message, ui::WPARAM w, ui::LPARAM l) {
    return static_cast<ui::LRESULT>(OnPrivateMessage(message, w, l));
  });
  SetDropTarget(new CFileDropTarget(*this));
  // Accelerator table 128: keys that reach their command wherever the focus is.
  wxAcceleratorTable keys;
  if (ui::BuildAccelerators(platform::strings::CommandTable(), kAcceleratorTable, keys)) SetAcceleratorTable(keys);
  // The view holding the focus takes the commands first.
  Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
    event.Skip();
    // The event names a window around the focus; the focus itself is wanted.
    wxWindow* focused = wxWindow::FindFocus();
    if (!focused) focused = event.GetWindow();
    if (!IsInside(focused, m_formattingBar) && !IsInside(focused, m_standardBar)) m_editFocus = focused;
    for (wxWindow* w = event.GetWindow(); w && w != this; w = w->GetParent())
      if (IsView(w)) {
        Router().SetActiveView(w);
        break;
      }
  });
  m_aui->Update();
}

bool CMainFrame::IsView(const wxWindow* window) {
  return dynamic_cast<const CLeftView*>(window) || dynamic_cast<const CRightView*>(window) ||
         dynamic_cast<const CQuestionnaireView*>(window);
}

CMainFrame::~CMainFrame() {
  if (platform::ui::GetFrameHost() == this) platform::ui::SetFrameHost(nullptr);
  m_timers.reset();
  m_aui->UnInit();
}

CQuestionnaireDocument* CMainFrame::GetQuestionnaireDocument() const {
  if (m_document) return m_document;
  CFrameApplication* app = App();
  return app ? app->GetQuestionnaireDocument() : nullptr;
}

// ---- command bars ----

void CMainFrame::CreateMenuBar() { ShowMenuOf(kMenuNoDocument); }

// The frame shows menu 128 alone and the questionnaire's menu 140 while its
// window is active. The bar left goes at idle time: a command chosen in it
// may be what changed the window.
void CMainFrame::ShowMenuOf(unsigned menu) {
  if (menu == m_menuShown && GetMenuBar()) return;
  wxMenuBar* bar = ui::BuildMenuBar(platform::strings::CommandTable(), menu);
  if (!bar) return;
  m_menuShown = menu;
  wxMenuBar* old = GetMenuBar();
  SetMenuBar(bar);
  // A bar put up while the toolkit lays the window out (a window activated
  // in the middle of that pass) asks for its room too early and is left
  // without any: no title shows. The window asks for its layout again once
  // the pass is over.
  CallAfter([this] {
    using QueueResize = void (*)(void*);
    static const auto queueResize = reinterpret_cast<QueueResize>(::dlsym(RTLD_DEFAULT, "gtk_widget_queue_resize"));
    if (queueResize && GetHandle()) queueResize(GetHandle());
  });
  if (m_onMenuBarShown) m_onMenuBarShown(old, *bar);
  if (!old) return;
  if (wxTheApp)
    wxTheApp->ScheduleForDestruction(old);
  else
    delete old;
}

void CMainFrame::CreateToolBars() {
  const long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT;
  m_standardBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
  const auto& table = platform::strings::CommandTable();
  ui::BuildToolBar(*m_standardBar, table, kStandardToolbar, CommandIcon);

  m_formattingBar = new wxAuiToolBar(this, kIdFormattingBar, wxDefaultPosition, wxDefaultSize, style);
  // The font name and size are boxes in the bar; the colour buttons drop a popup.
  ui::BuildToolBar(*m_formattingBar, table, kFormattingToolbar, CommandIcon, [](wxAuiToolBar& bar, unsigned id) {
    if (id == kIdFontName) {
      auto* fontName = new wxComboBox(&bar, kIdFontName, wxString(), wxDefaultPosition, wxSize(150, -1), 0, nullptr, wxTE_PROCESS_ENTER);
      wxArrayString faces = wxFontEnumerator::GetFacenames();
      faces.Sort();
      fontName->Append(faces);
      bar.AddControl(fontName);
      return true;
    }
    if (id == kIdFontSize) {
      auto* fontSize = new wxComboBox(&bar, kIdFontSize, wxString(), wxDefaultPosition, wxSize(60, -1), 0, nullptr, wxTE_PROCESS_ENTER);
      for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) fontSize->Append(wxString::Format("%d", size));
      bar.AddControl(fontSize);
      return true;
    }
    if (id == kIdTextColour || id == kIdBackColour) {
      ui::AddCommandTool(bar, id, CommandIcon(id));
      bar.SetToolDropDown(ui::WxId(id), true);
      return true;
    }
    return false;
  });
  // The colour buttons open their popup: automatic colour, then more colours.
  // The bar sends this event at every press on any tool; only a colour tool's
  // arrow opens the popup, and every other press goes on to be a click.
  m_formattingBar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent& event) {
    const unsigned command = ui::CommandId(event.GetId());
    if (!event.IsDropDownClicked() || (command != kIdTextColour && command != kIdBackColour)) {
      event.Skip();
      return;
    }
    const bool text = command == kIdTextColour;
    wxMenu popup;
    popup.Append(ui::WxId(text ? 63949 : 63952), Str(text ? 63949 : 63952));
    popup.Append(ui::WxId(text ? 63950 : 63953), Str(text ? 63950 : 63953));
    m_formattingBar->PopupMenu(&popup, event.GetItemRect().GetBottomLeft());
  });
  // The popup's owner is the bar, so its items would be asked of the bar and
  // the frame only: while a caption is edited they are the caption's.
  auto toCaption = [this](wxEvent& event) {
    htmledit::CHTMLEditCtrl* caption = CaptionAround(m_editFocus.get());
    event.Skip();
    if (!caption) return;
    event.Skip(false);
    if (caption->GetEventHandler()->ProcessEventLocally(event) && !event.GetSkipped()) return;
    event.Skip();
  };
  for (unsigned id : {63949u, 63950u, 63952u, 63953u}) {
    m_formattingBar->Bind(wxEVT_UPDATE_UI, toCaption, ui::WxId(id));
    m_formattingBar->Bind(wxEVT_MENU, toCaption, ui::WxId(id));
  }

  // A font box's choice goes to the caption editor that had the focus before
  // the box, while it shows its page; else to the active document window
  // (the screen editor's).
  auto forward = [this](wxCommandEvent& event) {
    wxWindow* child = Router().GetActiveChildFrame();
    auto* box = dynamic_cast<wxComboBox*>(event.GetEventObject());
    if (!box) return;
    wxCommandEvent chosen(wxEVT_COMBOBOX, event.GetId());
    chosen.SetString(box->GetValue());
    chosen.SetEventObject(box);
    if (htmledit::CHTMLEditCtrl* caption = CaptionAround(m_editFocus.get())) {
      wxCommandEvent offered(chosen);
      offered.StopPropagation();  // the caption's own, not its page's
      if (caption->GetEventHandler()->ProcessEvent(offered)) return;
    }
    if (child) child->GetEventHandler()->ProcessEvent(chosen);
  };
  for (unsigned id : {kIdFontName, kIdFontSize}) {
    m_formattingBar->Bind(wxEVT_COMBOBOX, forward, ui::WxId(id));
    m_formattingBar->Bind(wxEVT_TEXT_ENTER, forward, ui::WxId(id));
  }
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    FitDockedPaneToPage();
  });
  // While a caption's page is edited the boxes show the caret's font and size.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    htmledit::CHTMLEditCtrl* caption = CaptionAround(m_editFocus.get());
    if (!caption || caption->GetMode() != htmledit::CHTMLEditCtrl::kPreview || !caption->IsDocumentValid()) return;
    auto show = [this](unsigned id, const wxString& text) {
      auto* box = dynamic_cast<wxComboBox*>(m_formattingBar->FindWindow(ui::WxId(id)));
      if (box && !box->HasFocus() && box->GetValue() != text) box->ChangeValue(text);
    };
    show(kIdFontName, Wx(caption->GetCaretFace()));
    show(kIdFontSize, caption->GetCaretPoints() > 0 ? wxString::Format("%d", caption->GetCaretPoints()) : wxString());
  });

  ui::CPaneOptions standard;
  standard.id = kIdStandardBar;
  standard.caption = "Standard";
  standard.side = ui::DockSide::Top;
  standard.toolbar = true;
  ui::AddPane(*m_aui, m_standardBar, standard);
  ui::CPaneOptions formatting = standard;
  formatting.id = kIdFormattingBar;
  formatting.caption = "Formating";
  ui::AddPane(*m_aui, m_formattingBar, formatting);
  DockBesideBar(m_formattingBar, m_standardBar);
}

void CMainFrame::DockBesideBar(wxWindow* bar, wxWindow* beside) {
  wxAuiPaneInfo& moved = m_aui->GetPane(bar);
  const wxAuiPaneInfo& next = m_aui->GetPane(beside);
  if (!moved.IsOk() || !next.IsOk()) return;
  m_aui->Update();
  // Beside a bar docked on a side means below it; elsewhere, to its right.
  const wxRect rect = beside->GetRect();
  const bool vertical = next.IsFloating() || next.dock_direction == wxAUI_DOCK_LEFT ||
                        next.dock_direction == wxAUI_DOCK_RIGHT;
  const wxPoint at = vertical ? rect.GetBottomLeft() + wxPoint(0, 1) : rect.GetTopRight() + wxPoint(1, 0);
  moved.Dock()
      .Direction(next.dock_direction)
      .Layer(next.dock_layer)
      .Row(next.dock_row)
      .Position(next.dock_pos + 1);
  // A frame not shown yet has no place on the screen to ask (the toolkit
  // answers wrongly and says so on the terminal).
  if (IsShown()) moved.FloatingPosition(ClientToScreen(at));
  m_aui->Update();
}

void CMainFrame::SetWebExtensionProperty(const std::string& name, const std::string& defaultValue,
                                         const std::string& value) {
  CQuestionnaireDocument* document = GetQuestionnaireDocument();
  CQuestionnaire* q = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!q) return;
  CInternetOptions& web = q->GetInternetOptions();
  document->AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kWebSettings, std::make_unique<CInternetOptions>(web)));
  if (value != defaultValue)
    web.SetKvpProperty(name, value);
  else
    web.RemoveKvpProperty(name);
  if (CFrameApplication* app = App()) app->UpdateScreenDocuments();
}

void CMainFrame::SetThemeProperty(std::int16_t id, const std::string& value) {
  CQuestionnaireDocument* document = GetQuestionnaireDocument();
  CQuestionnaire* q = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!q) return;
  CInternetOptions& web = q->GetInternetOptions();
  auto copy = std::make_unique<CInternetOptions>(web);
  if (CInternetTheme::IsPropertyColor(id))
    web.Theme.SetPropertyColor(id, static_cast<std::uint32_t>(CStaticTools::ToLong(value)));
  else
    web.Theme.SetPropertyString(id, value);
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kWebSettings, std::move(copy)));
}

wxString CMainFrame::CurrentLanguageName() {
  CQuestionnaireDocument* document = GetQuestionnaireDocument();
  CQuestionnaire* main = document && document->IsOpen() ? document->GetMainQuestionnaire() : nullptr;
  if (!main) return Str(kIdsLanguagePane);
  const int index = main->FindLanguage(main->GetCurrentLanguage());
  return index < 0 ? wxString() : Wx(main->GetLanguage(index).GetName());
}

// Pane 200 is sized by its string, a run of blanks; the language pane by the
// name it shows, so "English (United States)" is not cut.
void CMainFrame::SizeStatusPanes() {
  wxStatusBar* bar = GetStatusBar();
  if (!bar) return;
  const int nameWidth = std::max(bar->GetTextExtent(Str(kIdsNamePane)).x, 120);
  const int languageWidth = std::max(bar->GetTextExtent(bar->GetStatusText(kPaneLanguage)).x + 16, 60);
  const int widths[kPaneCount] = {-1, nameWidth, languageWidth, 45, 45, 50};
  bar->SetStatusWidths(kPaneCount, widths);
}

void CMainFrame::CreateStatusPanes() {
  wxStatusBar* bar = CreateStatusBar(kPaneCount, wxSTB_DEFAULT_STYLE);
  SizeStatusPanes();
  bar->SetStatusText(Str(kIdsLanguagePane), kPaneLanguage);
  bar->SetStatusText(Str(59137), kPaneCaps);
  bar->SetStatusText(Str(59138), kPaneNum);
  bar->SetStatusText(Str(59139), kPaneScroll);
  // The name pane follows the questionnaire whenever the frame idles.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    wxString name;
    if (CQuestionnaireDocument* document = GetQuestionnaireDocument(); document && document->IsOpen())
      name = Wx(document->GetFileName());
    if (GetStatusBar() && GetStatusBar()->GetStatusText(kPaneName) != name) GetStatusBar()->SetStatusText(name, kPaneName);
    // The language pane names the language captions are typed in; Langues...,
    // a find hit, undo and redo can all change it.
    const wxString language = CurrentLanguageName();
    if (GetStatusBar() && GetStatusBar()->GetStatusText(kPaneLanguage) != language) {
      GetStatusBar()->SetStatusText(language, kPaneLanguage);
      SizeStatusPanes();
    }
    // The lock-key panes show their name while the lock is on.
    const std::pair<StatusPane, std::pair<wxKeyCode, unsigned>> locks[] = {
        {kPaneCaps, {WXK_CAPITAL, ui::ID_INDICATOR_CAPS}},
        {kPaneNum, {WXK_NUMLOCK, ui::ID_INDICATOR_NUM}},
        {kPaneScroll, {WXK_SCROLL, ui::ID_INDICATOR_SCRL}}};
    for (const auto& [pane, lock] : locks) {
      const wxString text = m_lockState && m_lockState(lock.first) ? Str(lock.second) : wxString();
      if (GetStatusBar() && GetStatusBar()->GetStatusText(pane) != text) GetStatusBar()->SetStatusText(text, pane);
    }
  });
}

void CMainFrame::CreatePanes() {
  m_mdiClient = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
  m_aui->AddPane(m_mdiClient, wxAuiPaneInfo().Name("MDIClient").CenterPane().PaneBorder(false));
  m_mdiClient->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CMainFrame::OnMdiPageChanged, this);
  m_mdiClient->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &CMainFrame::OnMdiPageClose, this);

  m_leftPaneBar = new wxAuiNotebook(this, kIdLeftPaneBar, wxDefaultPosition, wxSize(280, 100), wxAUI_NB_TOP);
  m_questionsView = new CQuestionnaireView(m_leftPaneBar, [this]() -> CQuestionnaire* {
    CQuestionnaireDocument* document = GetQuestionnaireDocument();
    return document ? document->GetCurrentQuestionnaire() : nullptr;
  });
  m_questionsView->m_openScreenOfQuestion = [](int question) {
    if (CFrameApplication* app = App()) app->OpenScreenOfQuestion(question);
  };
  ui::AddTab(*m_leftPaneBar, m_questionsView, kIdsTabQuestions);
  // The screens list and the resources pane come with the screen editor and
  // the resources pane; their tabs are empty until then.
  ui::AddTab(*m_leftPaneBar, new wxPanel(m_leftPaneBar), kIdsTabScreens);
  ui::AddTab(*m_leftPaneBar, new wxPanel(m_leftPaneBar), kIdsTabResources);
  ui::CPaneOptions left;
  left.id = kIdLeftPaneBar;
  left.side = ui::DockSide::Left;
  left.width = 280;
  left.height = 100;
  ui::AddPane(*m_aui, m_leftPaneBar, left);

  SPropertyBarHost host;
  host.questionnaire = [this]() -> CQuestionnaire* {
    CQuestionnaireDocument* document = GetQuestionnaireDocument();
    return document ? document->GetCurrentQuestionnaire() : nullptr;
  };
  host.setThemeProperty = [this](std::int16_t id, const std::string& value) { SetThemeProperty(id, value); };
  host.setWebExtensionProperty = [this](const std::string& name, const std::string& defaultValue,
                                        const std::string& value) {
    SetWebExtensionProperty(name, defaultValue, value);
  };
  host.addUndoAction = [this](std::unique_ptr<CScreenAction> record) {
    if (CQuestionnaireDocument* document = GetQuestionnaireDocument()) document->AddUndoAction(std::move(record));
  };
  host.updateScreenDocuments = [] { if (CFrameApplication* app = App()) app->UpdateScreenDocuments(); };
  m_propertyBar = new CSizingPropertyBar(this, kIdPropertyBar, std::move(host));
  ui::CPaneOptions properties;
  properties.id = kIdPropertyBar;
  properties.side = ui::DockSide::Right;
  properties.width = 250;
  properties.height = 100;
  ui::AddPane(*m_aui, m_propertyBar, properties);
}

void CMainFrame::BindCommands() {
  ui::BindCommand(*this, ui::ID_APP_EXIT, [this] { Close(); });
  ui::BindCommand(*this, ui::ID_FILE_NEW, [] { if (CFrameApplication* app = App()) app->OnFileNew(); });
  ui::BindCommand(*this, ui::ID_FILE_OPEN, [] { if (CFrameApplication* app = App()) app->OnOpen(); });
  ui::BindCommand(*this, ui::ID_FILE_SAVE, [] { if (CFrameApplication* app = App()) app->OnSave(); });
  ui::BindCommand(*this, kIdSaveAs, [] { if (CFrameApplication* app = App()) app->OnSaveAs(); });
  ui::BindCommand(*this, ui::ID_EDIT_UNDO, [] { if (CFrameApplication* app = App()) app->OnUndo(); });
  ui::BindCommand(*this, ui::ID_EDIT_REDO, [] { if (CFrameApplication* app = App()) app->OnRedo(); });
  auto hasMain = [this](ui::CCmdUI& cmd) {
    CQuestionnaireDocument* document = GetQuestionnaireDocument();
    cmd.Enable(document && document->GetMainQuestionnaire());
  };
  ui::BindUpdate(*this, ui::ID_FILE_SAVE, hasMain);
  ui::BindUpdate(*this, kIdSaveAs, hasMain);
  ui::BindUpdate(*this, ui::ID_EDIT_UNDO, [this](ui::CCmdUI& cmd) {
    CQuestionnaireDocument* document = GetQuestionnaireDocument();
    cmd.Enable(document && document->UndoList().CanUndo());
  });
  ui::BindUpdate(*this, ui::ID_EDIT_REDO, [this](ui::CCmdUI& cmd) {
    CQuestionnaireDocument* document = GetQuestionnaireDocument();
    cmd.Enable(document && document->UndoList().CanRedo());
  });

  // The editing modes, ticked in their mode.
  const std::pair<unsigned, int> modes[] = {{kIdQuestionMode, 0}, {kIdRoutingMode, 1}, {kIdScreenMode, 2}};
  for (const auto& [id, mode] : modes) {
    ui::BindCommand(*this, id, [mode = mode] {
      if (CFrameApplication* app = App()) {
        if (mode == 0) app->SetQuestionMode(true);
        else if (mode == 1) app->SetRoutingMode(true);
        else app->SetScreenMode(true);
      }
    });
    ui::BindUpdate(*this, id, [this, mode = mode](ui::CCmdUI& cmd) {
      CQuestionnaireDocument* document = GetQuestionnaireDocument();
      cmd.SetCheck(document && document->GetMainQuestionnaire() && document->GetMode() == mode ? 1 : 0);
    });
  }

  // The frame's own commands.
  ui::BindCommand(*this, kIdViewToolbar, [this] {
    ui::ShowPane(*m_aui, kIdStandardBar, !ui::IsPaneShown(*m_aui, kIdStandardBar));
    m_aui->Update();
  });
  ui::BindUpdate(*this, kIdViewToolbar,
                 [this](ui::CCmdUI& cmd) { cmd.SetCheck(ui::IsPaneShown(*m_aui, kIdStandardBar) ? 1 : 0); });
  // Opening a screen is the questions view's (its caret question); the frame
  // passes it on in screen mode only.
  auto inScreenMode = [this] {
    CQuestionnaireDocument* document = GetQuestionnaireDocument();
    return document && document->GetMainQuestionnaire() && document->GetMode() == 2;
  };
  ui::BindCommand(*this, kIdOpenScreen, [this, inScreenMode] {
    if (inScreenMode()) ui::SendCommand(*m_questionsView, kIdOpenScreen);
  });
  ui::BindUpdate(*this, kIdOpenScreen, [inScreenMode](ui::CCmdUI& cmd) { cmd.Enable(inScreenMode()); });
  for (unsigned id : {32965u, 32966u, 32973u, 32974u, 32975u}) {
    ui::BindCommand(*this, id, [id] { if (CFrameApplication* app = App()) app->OnScreenCommand(id); });
    ui::BindUpdate(*this, id, [id](ui::CCmdUI& cmd) {
      CFrameApplication* app = App();
      cmd.Enable(app && app->CanScreenCommand(id));
    });
  }
  ui::BindCommand(*this, kIdTestInBrowser, [] { if (CFrameApplication* app = App()) app->OnTestInBrowser(); });
  ui::BindCommand(*this, kIdTestQuestionnaire, [] { if (CFrameApplication* app = App()) app->OnTestQuestionnaire(); });
  ui::BindCommand(*this, kIdTestZelphi, [] { if (CFrameApplication* app = App()) app->OnTestInBrowser(); });
  ui::BindCommand(*this, kIdZelphiUrls, [] { if (CFrameApplication* app = App()) app->OnShowZelphiUrls(); });
}

// ---- panes ----

// The screens list and the resources list join the rebuild once they exist.
void CMainFrame::RebuildPanes(int question, const std::set<std::int32_t>& collapsed) {
  m_questionsView->FillTree(question, collapsed);
}

CScreenListPane* CMainFrame::GetScreenListPane() const {
  return dynamic_cast<CScreenListPane*>(m_leftPaneBar->GetPage(kTabScreens));
}

CResourcesPane* CMainFrame::GetResourcesPane() const {
  return dynamic_cast<CResourcesPane*>(m_leftPaneBar->GetPage(kTabResources));
}

void CMainFrame::SetTabPage(int tab, wxWindow* page) {
  if (tab < 0 || static_cast<size_t>(tab) >= m_leftPaneBar->GetPageCount() || !page) return;
  const wxString title = m_leftPaneBar->GetPageText(static_cast<size_t>(tab));
  if (page->GetParent() != m_leftPaneBar) page->Reparent(m_leftPaneBar);
  const bool shown = m_leftPaneBar->GetSelection() == tab;
  m_leftPaneBar->InsertPage(static_cast<size_t>(tab), page, title, shown);
  m_leftPaneBar->DeletePage(static_cast<size_t>(tab) + 1);
}

void CMainFrame::ClearPanes() { m_questionsView->DeleteAllItems(); }

void CMainFrame::SaveQuestionTreeState(int& question, std::set<std::int32_t>& collapsed) const {
  m_questionsView->SaveTreeState(question, collapsed);
}

void CMainFrame::SelectQuestion(int question) {
  if (question >= 0) m_questionsView->SelectQuestion(question);
}

void CMainFrame::ShowProperties(wxWindow* source, const std::vector<CObjet*>& selection) {
  m_propertySource = source;
  m_propertySelection = selection;
  // Screens and elements join once the screen list and the screen views
  // hand over their selections; until then the bar shows the questionnaire.
  if (auto* bar = dynamic_cast<CSizingPropertyBar*>(m_propertyBar)) bar->ShowQuestionnaire();
}

void CMainFrame::RefreshProperties() {
  ++m_propertyRefreshes;
  if (auto* bar = dynamic_cast<CSizingPropertyBar*>(m_propertyBar)) bar->Refresh();
}

void CMainFrame::RequestPropertyRefresh() { SetTimer(kTimerProperties, 100); }

void CMainFrame::ShowPaneBar(bool show) {
  ui::ShowPane(*m_aui, kIdLeftPaneBar, show);
  m_aui->Update();
}

bool CMainFrame::IsPaneBarShown() const { return ui::IsPaneShown(*m_aui, kIdLeftPaneBar); }

void CMainFrame::SetActiveTab(int tab) {
  if (tab >= 0 && tab < static_cast<int>(m_leftPaneBar->GetPageCount())) m_leftPaneBar->SetSelection(static_cast<size_t>(tab));
}

int CMainFrame::GetActiveTab() const { return m_leftPaneBar->GetSelection(); }

wxWindow* CMainFrame::GetChildFrameParent() { return m_mdiClient; }

void CMainFrame::AddChildFrame(wxWindow* frame, const wxString& title, int menuId) {
  if (frame->GetParent() != m_mdiClient) frame->Reparent(m_mdiClient);
  // A template without a menu of its own shows the frame's.
  m_pageMenus[frame] = menuId > 0 ? static_cast<unsigned>(menuId) : kMenuNoDocument;
  m_mdiClient->AddPage(frame, title.empty() ? Str(kIdsMainTitle) : title, true);
  ShowMenuOf(m_pageMenus[frame]);
  m_aui->Update();
}

void CMainFrame::ActivateChildFrame(wxWindow* frame) {
  const int page = m_mdiClient->GetPageIndex(frame);
  if (page != wxNOT_FOUND && m_mdiClient->GetSelection() != page) m_mdiClient->SetSelection(static_cast<size_t>(page));
}

void CMainFrame::OnChildFrameActivated(wxWindow*) { RequestPropertyRefresh(); }

void CMainFrame::RenameChildFrame(wxWindow* frame, const wxString& title) {
  const int page = m_mdiClient->GetPageIndex(frame);
  if (page != wxNOT_FOUND) m_mdiClient->SetPageText(static_cast<size_t>(page), title);
}

void CMainFrame::RemoveChildFrame(wxWindow* frame) {
  const int page = m_mdiClient->GetPageIndex(frame);
  if (page != wxNOT_FOUND) m_mdiClient->RemovePage(static_cast<size_t>(page));
  if (Router().GetActiveChildFrame() == frame) Router().SetActiveChildFrame(nullptr);
  m_pageMenus.erase(frame);
  frame->Destroy();
  ShowMenuOfActiveChild();
}

wxWindow* CMainFrame::GetActiveChildFrame() const {
  const int page = m_mdiClient->GetSelection();
  return page == wxNOT_FOUND ? nullptr : m_mdiClient->GetPage(static_cast<size_t>(page));
}

namespace {

// The largest shortfall among the shown pages under `window`; none: nullopt.
void WidestShortfall(wxWindow& window, std::optional<int>& widest) {
  for (wxWindow* child : window.GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    if (auto* page = dynamic_cast<CPageWidth*>(child); page && child->IsShownOnScreen()) {
      widest = std::max(widest.value_or(INT_MIN), page->GetWidthShortfall());
      continue;
    }
    WidestShortfall(*child, widest);
  }
}

}  // namespace

// The docked pane yields first: a page that does not fit narrows it, down to
// kNarrowestDockedPane, before the page scrolls sideways; room to spare gives
// the pane its width back.
void CMainFrame::FitDockedPaneToPage() {
  if (!m_propertyBar || !IsShownOnScreen()) return;
  const int width = ui::GetDockedExtent(*m_aui, kIdPropertyBar);
  if (width <= 0) return;
  // A width this code did not set is the user's (or the default): the one
  // to come back to.
  if (width != m_dockedPaneSet) m_dockedPaneWidth = width;
  std::optional<int> shortfall;
  if (wxWindow* child = GetActiveChildFrame()) WidestShortfall(*child, shortfall);
  if (!shortfall) return;
  int wanted = width;
  if (*shortfall > 0)
    wanted = std::max(std::min(width, kNarrowestDockedPane), width - *shortfall);
  else if (*shortfall < 0 && width < m_dockedPaneWidth)
    wanted = std::min(m_dockedPaneWidth, width - *shortfall);
  if (wanted == width) return;
  m_dockedPaneSet = wanted;
  ui::SetDockedExtent(*m_aui, kIdPropertyBar, wanted);
}

void CMainFrame::RecalcLayout() {
  m_aui->Update();
  Layout();
}

// The menu of the active document window's template; menu 128 without one.
void CMainFrame::ShowMenuOfActiveChild() {
  const auto it = m_pageMenus.find(GetActiveChildFrame());
  ShowMenuOf(it != m_pageMenus.end() ? it->second : kMenuNoDocument);
}

void CMainFrame::OnMdiPageChanged(wxAuiNotebookEvent& event) {
  event.Skip();
  ShowMenuOfActiveChild();
  wxWindow* active = GetActiveChildFrame();
  Router().SetActiveChildFrame(active);
  if (auto* child = dynamic_cast<platform::ui::CChildFrame*>(active)) child->OnActivate(true);
}

// Document windows close with their documents, not by their tabs.
void CMainFrame::OnMdiPageClose(wxAuiNotebookEvent& event) { event.Veto(); }

// ---- timers ----

void CMainFrame::SetTimer(int id, int milliseconds) {
  m_timers->SetTimer(static_cast<unsigned>(id), static_cast<unsigned>(milliseconds));
}
void CMainFrame::KillTimer(int id) { m_timers->KillTimer(static_cast<unsigned>(id)); }
bool CMainFrame::IsTimerRunning(int id) const { return m_timers->IsRunning(static_cast<unsigned>(id)); }

void CMainFrame::OnTimer(int id) {
  switch (id) {
    case kTimerShort: KillTimer(kTimerShort); break;
    case kTimerProperties:
      KillTimer(kTimerProperties);
      OnRefreshPropertiesTimer();
      break;
    default: break;
  }
}

IScreenSelectionView* CMainFrame::ActiveScreenView() const {
  std::vector<wxWindow*> pending;
  if (wxWindow* active = GetActiveChildFrame()) pending.push_back(active);
  while (!pending.empty()) {
    wxWindow* w = pending.back();
    pending.pop_back();
    if (auto* view = dynamic_cast<IScreenSelectionView*>(w)) return view;
    for (wxWindow* child : w->GetChildren()) pending.insert(pending.begin(), child);
  }
  return nullptr;
}

void CMainFrame::OnRefreshPropertiesTimer() {
  // A frame on its way out may have outlived its document.
  if (wxTheApp && wxTheApp->IsScheduledForDestruction(this)) return;
  // Screens chosen in the screen list show their own rows; anything else
  // shows the questionnaire's.
  auto* bar = dynamic_cast<CSizingPropertyBar*>(m_propertyBar);
  CScreenListPane* list = GetScreenListPane();
  // The screens chosen in the list while it has the focus; else the screen
  // editor of the active document window, with its selected elements.
  IScreenSelectionView* view = ActiveScreenView();
  auto* listWindow = dynamic_cast<wxWindow*>(list);
  bool listFocused = false;
  for (wxWindow* w = wxWindow::FindFocus(); w && listWindow && !listFocused; w = w->GetParent())
    listFocused = w == listWindow;
  // A focused list without chosen screens leaves the editor's selection shown.
  if (bar && view && !(listFocused && !list->GetSelectedScreens().empty())) {
    m_propertySource = view->SelectionWindow();
    m_propertySelection.clear();
    ++m_propertyRefreshes;
    bar->ShowSelection(view);
    return;
  }
  if (bar && list && GetActiveTab() == kTabScreens) {
    const std::vector<int> screens = list->GetSelectedScreens();
    if (!screens.empty()) {
      m_propertySource = nullptr;
      m_propertySelection.clear();
      ++m_propertyRefreshes;
      bar->ShowScreens(screens);
      return;
    }
  }
  ShowProperties(nullptr, {});
  RefreshProperties();
}

// ---- messages ----

long CMainFrame::OnPrivateMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  auto show = [this](int kind, const std::string& text, bool& flag) {
    if (!flag) return;
    if (m_showRunTimeError) {
      m_showRunTimeError(kind, text, flag);
      return;
    }
    // The texts come formatted: the dialog shows them as they are.
    duvodi::scripts::CMasqueRuntimeErrorDlg dialog(&flag, 3, text, DialogParent(*this));
    dialog.DoModal();
  };
  switch (message) {
    case kUnknownLanguageOrText: {
      const std::string text = TextParam(lParam);
      show(3, wParam == 0 ? Fill(kIdsUnknownLanguage, text) : wParam == 1 ? Fill(kIdsUnknownScenario, text) : text,
           m_reportScriptMessages);
      break;
    }
    case kInfiniteRecursion: show(3, Fill(kIdsRecursion, TextParam(lParam)), m_reportScriptMessages); break;
    case kReportAllErrors: m_reportOdbcErrors = m_reportScriptMessages = m_reportRunTimeMessages = true; break;
    case kUnknownShortcutInCaption:
      show(2, MessageText(kUnknownShortcutInCaption, TextParam(lParam)), m_reportRunTimeMessages);
      break;
    case kUnknownShortcutInScript:
      show(1, MessageText(kUnknownShortcutInScript, TextParam(lParam)), m_reportRunTimeMessages);
      break;
    case kScriptRunTimeError: {
      // The record is the frame's whatever the flag says.
      std::unique_ptr<SScriptError> record(ui::FromParam<SScriptError>(lParam));
      if (!record || !m_reportScriptMessages) break;
      if (m_showRunTimeError) {
        show(0, record->script, m_reportScriptMessages);
        break;
      }
      CQuestionnaireDocument* document = GetQuestionnaireDocument();
      duvodi::scripts::CMasqueRuntimeErrorDlg dialog(&m_reportScriptMessages, record->script, record->code,
                                                    record->position, record->length,
                                                    document ? document->GetCurrentQuestionnaire() : nullptr,
                                                    DialogParent(*this));
      dialog.DoModal();
      break;
    }
    case kOdbcImportError:
    case kOdbcQueryError:
      show(3, MessageText(static_cast<int>(message), TextParam(lParam), TextParam(static_cast<std::intptr_t>(wParam))),
           m_reportOdbcErrors);
      break;
    case 1124: {
      auto* text = ui::FromParam<std::string>(static_cast<std::intptr_t>(wParam));
      CQuestionnaireDocument* document = GetQuestionnaireDocument();
      if (text && document) ScriptFolderForPath(*text, document->GetFilePath());
      break;
    }
    case 1128: SetTimer(kTimerShort, 500); break;
    case 1129:
      if (CFrameApplication* app = App()) app->OnTestServerRequest(static_cast<long>(wParam), static_cast<long>(lParam));
      break;
    case 1127:
      if (CFrameApplication* app = App()) app->ShowRoutingOfList(static_cast<int>(wParam));
      break;
    // 1110, 1117 posted from another thread carry no interview to debug.
    default: break;
  }
  return 0;
}

long CMainFrame::PostDebugMessage(int message, long wparam, const std::string& text) {
  CallAfter([this, message, wparam, text] {
    OnPrivateMessage(static_cast<unsigned>(message), static_cast<std::uintptr_t>(wparam), ui::ToLParam(&text));
  });
  return 0;
}

long CMainFrame::PostRoutingScriptDebug(CMasqueSaisie& interview, int routing, const std::string& script) {
  CQuestionnaire* q = interview.GetQuestionnaire();
  if (!wxIsMainThread() || !q || routing < 0 || routing >= q->GetNbreFiltre())
    return IMasqueDebugWindow::PostRoutingScriptDebug(interview, routing, script);
  CFiltre* f = q->GetAdrFiltre(routing);
  // The script kind whose debug flag is set and whose text is running.
  const int kind = f->m_debugCondition && script == f->GetCondition()       ? 0
                   : f->m_debugValueIfTrue && script == f->GetValueIfTrue()  ? 1
                   : f->m_debugValueIfFalse && script == f->GetValueIfFalse() ? 2
                                                                             : -1;
  if (kind < 0) return 0;
  // The copy lets the debugger run the script without touching the interview.
  CMasqueSaisie copy(interview);
  duvodi::scripts::CMasqueDebugDlg dialog(copy, f, kind, interview.m_currentPosition, DialogParent(*this));
  dialog.DoModal();
  return 0;
}

long CMainFrame::PostInLineScriptDebug(const SInLineScriptDebug& record) {
  if (!wxIsMainThread() || !record.interview) return IMasqueDebugWindow::PostInLineScriptDebug(record);
  CMasqueSaisie copy(*record.interview);
  duvodi::scripts::CMasqueDebugDlg dialog(copy, record.script, record.position, DialogParent(*this));
  dialog.DoModal();
  return 0;
}

long CMainFrame::PostScriptError(const SScriptError& error) {
  // The post holds a copy, freed with it should the frame go first; the
  // handler takes the record it is handed.
  CallAfter([this, record = error] {
    OnPrivateMessage(kScriptRunTimeError, 0, ui::ToLParam(new SScriptError(record)));
  });
  return 0;
}

void CMainFrame::ScriptFolderForPath(std::string& text, const std::string& questionnairePath) {
  if (!text.empty() || questionnairePath.empty()) return;
  std::string folder = questionnairePath;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  const auto slash = folder.find_last_of('/');
  text = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// ---- dropped files ----

int CMainFrame::DroppedFileKind(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const auto dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  // Questionnaires only in lower case, as the shell gave them.
  if (extension == ".qes" || extension == ".qex" || extension == ".vad") return kDropQuestionnaire;
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::pair<const char*, int> kinds[] = {
      {".bmp", 0}, {".jpg", 0}, {".gif", 0}, {".png", 0}, {".wav", 1}, {".mid", 1}, {".mp3", 1}, {".wma", 1},
      {".avi", 2}, {".mov", 2}, {".wmv", 2}, {".swf", 3}, {".css", 4}, {".js", 4},  {".kvc", 5}, {".kvp", 6},
      {".ksx", 7}};
  for (const auto& [known, kind] : kinds)
    if (lower == known) return kind;
  return kDropOther;
}

std::string CMainFrame::DroppedResourceName(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  if (name.size() > 50) name.resize(50);
  return name;
}

void CMainFrame::DropFiles(const std::vector<std::string>& paths) {
  // A questionnaire among the files opens, and the others go with the one closed.
  for (const std::string& path : paths) {
    if (path.empty() || DroppedFileKind(path) != kDropQuestionnaire) continue;
    if (CFrameApplication* app = App())
      app->OpenQuestionnaire(path, false, true);
    else if (CQuestionnaireDocument* document = GetQuestionnaireDocument())
      document->OpenQuestionnaire(path, false);
    return;
  }
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    const int kind = DroppedFileKind(path);
    const std::string name = std::filesystem::path(path).filename().string();
    if (kind == kDropOther) {
      AfxMessageBox("\"" + name + "\" n'est ni un questionnaire ni un fichier que le questionnaire "
                    "peut prendre pour ressource : il n'est pas ajouté.",
                    MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    // A media file becomes a resource of the open questionnaire, as the
    // resources pane's insert commands make one.
    CQuestionnaireDocument* document = GetQuestionnaireDocument();
    auto* resources = dynamic_cast<CResourceView*>(GetResourcesPane());
    if (!document || !document->IsOpen() || !resources) {
      AfxMessageBox("Ouvrez un questionnaire pour y ajouter \"" + name + "\" comme ressource.",
                    MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    resources->AddFileResource(path, static_cast<std::int16_t>(kind), DroppedResourceName(path));
  }
}

std::vector<std::string> CMainFrame::ListLocalAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (entry->ifa_flags & IFF_LOOPBACK) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) addresses.emplace_back(text);
  }
  freeifaddrs(list);
  return addresses;
}

CMainFrame* GetMainWindow() {
  if (!wxTheApp) return nullptr;
  if (auto* main = dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow())) return main;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* main = dynamic_cast<CMainFrame*>(window); main && !main->IsBeingDeleted()) return main;
  return nullptr;
}

}  // namespace duvodi
