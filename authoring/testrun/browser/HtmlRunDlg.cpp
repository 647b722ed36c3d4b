/*
 * Hosts a test interview in an embedded browser, in one of two modes chosen by NewInterview. With
 * a server, m_server is set, m_local is null and pages come from interview URLs; without one,
 * m_local runs the interview in process and its answers pass through Act, which turns them into
 * page loads, scripts, file dialogs or messages. m_currentInterview ties the two together: it
 * names the interview that the lists, dialogs and outside browser act on, and is -1 until a page
 * or the local run supplies it. A one-shot timer, rearmed by its own handler, keeps the interview
 * list and the detected capabilities up to date.
 */
#include "authoring/testrun/browser/HtmlRunDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <fstream>

#include "platform/files/Files.h"
#include "authoring/fastentry/MasqueGotoDlg.h"
#include "authoring/scripts/DebugDialogs.h"
#include "authoring/testrun/browser/BrowserRules.h"
#include "authoring/testrun/browser/HtmlEmulatorCtrl.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "authoring/testrun/engine/MasqueSaisieZelphi.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi::testrun {

namespace {

wxString Text(unsigned id) { return wxString::FromUTF8(platform::strings::LoadString(id)); }

// Fills the "%s" by hand with empty Javascript and Flash settings, so the fallback text gives
// Simuler HTML pur:Javascript:"",Flash:"". A loaded text without "%s" is returned as it stands.
std::string PureHtmlEntry() {
  std::string format = platform::strings::LoadString(64133);
  if (format.empty()) format = "Simuler HTML pur:%s";
  auto at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, "Javascript:\"\",Flash:\"\"");
  return format;
}

// Returns the lines as UTF-8 without their line ends, and an empty list when the file cannot be
// opened. Blank lines inside the text are kept: "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) return lines;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  // The casts matter where char is signed: there the byte 0xFF reads as -1 and would not equal
  // 0xFF.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // UTF-16 little-endian, as the window writes the file.
    wxString w(reinterpret_cast<const char*>(bytes.data() + 2), wxMBConvUTF16LE(),
               bytes.size() - 2);
    text = std::string(w.utf8_str());
  } else {
    // Without a UTF-16 mark the bytes are taken as UTF-8, less a three-byte mark if there is one,
    // which would otherwise stick to the first entry.
    text = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty piece after the last newline is not a line: "a\n" gives one entry, not two.
    if (end != std::string::npos || !line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Builds the controls first, then binds the events, and starts the first interview last, because
// NewInterview hides or shows m_interviews and navigates m_emulator. The first interview does not
// ask for a version.
CHtmlRunDlg::CHtmlRunDlg(wxWindow* parent, ITestRunHost& host)
    : wxDialog(parent, wxID_ANY,
               wxString::FromUTF8(platform::strings::LoadString(63851).empty()
                                      ? "Tester le questionnaire Web"
                                      : platform::strings::LoadString(63851)),
               wxDefaultPosition, wxSize(1000, 700), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_host(host),
      m_timer(this, 105) {
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  // One row of the toolbar table: tip is a string table id, and tipText is used when that string
  // is empty.
  struct B {
    int id;
    const char* label;
    unsigned tip;
    const char* tipText;
    wxArtID art;
  } buttons[] = {
      {kNewInterview, "Nouvelle", 63852, "Nouvelle interview", wxART_NEW},
      {kPrevious, "<<", 63853, "Ecran pr\xC3\xA9" "c\xC3\xA8" "dent", wxART_GO_BACK},
      {kNext, ">>", 63854, "Ecran suivant", wxART_GO_FORWARD},
      {kGoTo, "Aller \xC3\xA0", 63855, "Se placer o\xC3\xB9 vous le souhaitez dans le questionnaire", wxART_GOTO_LAST},
      {kDebug, "Debug", 63856, "Debugger une condition complexe, un script ou un libell\xC3\xA9 dynamique", wxART_FIND},
      {wxID_CANCEL, "Fermer", 63858, "Fermer cette fen\xC3\xAAtre", wxART_CLOSE}};
  for (const auto& b : buttons) {
    // Icon buttons where the theme has the picture; the text otherwise.
    const wxBitmap picture = wxArtProvider::GetBitmap(b.art, wxART_BUTTON);
    wxButton* button = picture.IsOk() ? new wxBitmapButton(this, b.id, picture)
                                      : new wxButton(this, b.id, wxString::FromUTF8(b.label));
    const wxString tip = Text(b.tip);
    button->SetToolTip(tip.empty() ? wxString::FromUTF8(b.tipText) : tip);
    bar->Add(button, 0, wxALL, 3);
  }
  // wxTE_PROCESS_ENTER is needed for the box to send wxEVT_TEXT_ENTER, which is how a typed size
  // is applied.
  m_resolution = new wxComboBox(this, kResolution, "", wxDefaultPosition, wxSize(220, -1), 0,
                                nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  bar->Add(m_resolution, 0, wxALL, 3);
  bar->Add(new wxButton(this, kEditResolutions, "...", wxDefaultPosition, wxSize(40, -1)), 0, wxALL,
           3);
  m_browsers = new wxChoice(this, kBrowserList);
  bar->Add(m_browsers, 0, wxALL, 3);
  bar->Add(new wxButton(this, kOpenBrowser, "Ouvrir", wxDefaultPosition, wxSize(-1, -1)), 0, wxALL,
           3);
  m_interviews = new wxChoice(this, kInterviews, wxDefaultPosition, wxSize(200, -1));
  bar->Add(m_interviews, 1, wxALL, 3);
  m_emulator = new CHtmlEmulatorCtrl(this, kHost, wxDefaultPosition, wxDefaultSize);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(bar, 0, wxEXPAND);
  sizer->Add(m_emulator, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizer(sizer);

  // External browsers: "name,command".
  for (const std::string& entry : m_host.GetExternalBrowsers()) {
    // Splits at the first comma, so a command may hold commas itself. Entries without one are
    // skipped before either list grows, which keeps index i of m_browsers and of m_browserCommands
    // on the same browser.
    auto comma = entry.find(',');
    if (comma == std::string::npos) continue;
    m_browsers->Append(wxString::FromUTF8(entry.substr(0, comma)));
    m_browserCommands.push_back(entry.substr(comma + 1));
  }
  if (!m_browserCommands.empty()) m_browsers->SetSelection(0);

  // Placement: the chosen monitor's work area, else the primary one's.
  int monitor = m_host.GetMonitor();
  unsigned count = wxDisplay::GetCount();
  // Monitors are numbered from 1 in the host and from 0 in wxDisplay. With two displays, 2 selects
  // index 1, while 0, a negative number or 3 falls back to index 0.
  wxDisplay display(monitor > 0 && static_cast<unsigned>(monitor) <= count
                        ? static_cast<unsigned>(monitor - 1)
                        : 0u);
  SetSize(display.GetClientArea());

  m_emulator->GetView()->m_onLoaded = [this](const std::string& address) { OnPageLoaded(address); };
  m_emulator->GetView()->m_onPageMessage = [this](const std::string& text) { OnPageMessage(text); };
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { AskVersionAndNewInterview(); }, kNewInterview);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { PreviousScreen(); }, kPrevious);
  // Next is left to the page's own button, so the page posts its answers as it would for a
  // respondent.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { m_emulator->PressButton(0); }, kNext);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { GoTo(); }, kGoTo);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Debug(); }, kDebug);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWindow(); }, wxID_CANCEL);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { EditResolutions(); }, kEditResolutions);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OpenExternalBrowser(); }, kOpenBrowser);
  Bind(
      wxEVT_CHOICE, [this](wxCommandEvent&) { OpenExternalBrowser(); }, kBrowserList);
  Bind(
      wxEVT_COMBOBOX,
      [this](wxCommandEvent&) {
        // The list shows ResolutionDisplay's text, which can differ from the entry, so the full
        // entry is looked up by index in m_resolutions. The box's text serves when nothing valid
        // is selected.
        int i = m_resolution->GetSelection();
        ChooseResolution(i >= 0 && i < static_cast<int>(m_resolutions.size())
                             ? m_resolutions[i]
                             : std::string(m_resolution->GetValue().utf8_str()));
      },
      kResolution);
  Bind(
      wxEVT_TEXT_ENTER,
      [this](wxCommandEvent&) {
        ChooseResolution(std::string(m_resolution->GetValue().utf8_str()));
      },
      kResolution);
  Bind(
      wxEVT_CHOICE,
      [this](wxCommandEvent&) {
        int i = m_interviews->GetSelection();
        if (i < 0 || i >= static_cast<int>(m_interviewIds.size()) || !m_server) return;
        // Picking the interview already shown does nothing, so its page is not reloaded.
        if (m_interviewIds[i] != m_currentInterview) {
          m_currentInterview = m_interviewIds[i];
          // The server is told which interview is shown before the browser asks for its page.
          m_server->SetShownInterview(m_currentInterview);
          m_emulator->Navigate(m_server->GetInterviewUrl(m_currentInterview));
        }
      },
      kInterviews);
  // The id must match the one given to m_timer in the constructor, or the ticks would not reach
  // OnTimer.
  Bind(wxEVT_TIMER, &CHtmlRunDlg::OnTimer, this, 105);
  // The event is not skipped, so the title bar's close goes through CloseWindow and the question
  // to select is recorded there too.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { CloseWindow(); });

  ReloadResolutions();
  NewInterview();
}

CHtmlRunDlg::~CHtmlRunDlg() { m_timer.Stop(); }

void CHtmlRunDlg::AskVersionAndNewInterview() {
  m_host.ChooseTestVersion(this);
  NewInterview();
}

// Asks the host for the server each time, so the mode can change between two interviews. On return
// one of m_server and m_local is set and the other is null, which the other methods rely on when
// they test m_local first.
void CHtmlRunDlg::NewInterview() {
  m_server = m_host.StartTestServer();
  if (!m_server) {
    // Without a server the window runs the interview in process over page files.
    m_interviews->Hide();
    Layout();
    m_currentInterview = -1;
    // The local run is created once and kept for later interviews; the two callbacks let it fetch
    // a questionnaire and a number when it needs them.
    if (!m_local)
      m_local = std::make_unique<CLocalInterviewRun>(
          [this] { return m_host.MakeTestQuestionnaire(); },
          [this] { return m_host.GetNextTestInterviewNumber(); }, m_host.GetLocalRunSettings());
    // Capabilities learned from an earlier server interview are handed over before the identity
    // page is written.
    m_local->SetDetectedCapabilities(m_detectedCapabilities);
    const std::string path = m_local->WriteIdentityPage();
    if (!path.empty()) m_emulator->Navigate(platform::files::FileUrl(path));
    return;
  }
  // Ends any local run, since a leftover one would keep taking the page messages and the go-to and
  // debug commands.
  m_local.reset();
  m_interviews->Show();
  // The interview is known once its own pages name it.
  m_currentInterview = -1;
  m_emulator->Navigate(m_server->GetWindowStartUrl());
  // The first tick comes after one second, when the new interview may have registered; OnTimer
  // then goes on every ten seconds.
  m_timer.StartOnce(1000);
  RefreshInterviewList();
}

// Page messages matter to the local run alone; with a server m_local is null and they are dropped.
void CHtmlRunDlg::OnPageMessage(const std::string& text) {
  if (m_local) Act(m_local->OnPageMessage(text));
}

// Carries out what the local run answered to a form, a step back or a move. It is the one place
// where such an answer reaches the browser or the user.
void CHtmlRunDlg::Act(const SLocalAnswer& answer) {
  switch (answer.m_kind) {
    case SLocalAnswer::Kind::Nothing:
      return;
    case SLocalAnswer::Kind::Navigate:
      // In the local run the interview's seed serves as its number.
      if (m_local && m_local->GetInterview())
        m_currentInterview = m_local->GetInterview()->GetSeed();
      m_emulator->Navigate(platform::files::FileUrl(answer.m_text));
      return;
    case SLocalAnswer::Kind::Script:
      m_emulator->ExecScript(answer.m_text);
      return;
    case SLocalAnswer::Kind::FileError:
      AfxMessageBox(63488, MB_OK | MB_ICONEXCLAMATION);
      return;
    case SLocalAnswer::Kind::Completed:
      if (!answer.m_page.empty()) m_emulator->Navigate(platform::files::FileUrl(answer.m_page));
      // Asked after the navigation event that brought the last page has ended.
      CallAfter([this, text = answer.m_text] {
        // The text was captured by copy, because the answer passed by reference may be gone when
        // this runs.
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES) AskVersionAndNewInterview();
      });
      return;
    case SLocalAnswer::Kind::SelectFile: {
      platform::ui::FileDialogRequest request;
      // The answer's mode picks the string holding the file filter: 0, 1 and 2 have one each, and
      // another mode leaves the request's filter unset.
      const unsigned filter = answer.m_mode == 0   ? 63496
                              : answer.m_mode == 1 ? 63499
                              : answer.m_mode == 2 ? 63498
                                                   : 0;
      if (filter) request.filter = platform::strings::LoadString(filter);
      std::vector<std::string> paths;
      // Cancelling leaves the interview and its page as they were.
      if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
      if (answer.m_position >= 0 && !m_local->StoreSelectedFile(answer.m_position, paths.front()))
        AfxMessageBox("Impossible de lire le fichier " + paths.front(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
}

// PressButton returns false when the page has no such button. StepBack is then tried in the local
// run; with a server nothing more happens.
void CHtmlRunDlg::PreviousScreen() {
  // A page without a Previous button: the window steps back itself.
  if (!m_emulator->PressButton(1) && m_local) Act(m_local->StepBack());
}

// Opens the script debugger at the interview's current position. In the local run it works on the
// interview itself; with a server, changes made there stay in the copy.
void CHtmlRunDlg::Debug() {
  CMasqueSaisie* local = m_local ? m_local->GetInterview() : nullptr;
  // As for the go-to dialog, a server interview is debugged on a copy.
  std::unique_ptr<CMasqueSaisie> copy;
  if (!local && m_server)
    m_server->WithInterview(m_currentInterview, [&](CMasqueSaisie& m) { copy = std::make_unique<CMasqueSaisie>(m); });
  CMasqueSaisie* shown = local ? local : copy.get();
  // Neither mode has an interview yet, for instance while the identity page is still showing.
  if (!shown) return;
  duvodi::scripts::CMasqueDebugDlg dialog(*shown, nullptr, 0, shown->m_currentPosition, this);
  dialog.DoModal();
}

// Lets the user pick a position, then moves the real interview there, which takes a second
// WithInterview call in server mode because the dialog saw a copy.
void CHtmlRunDlg::GoTo() {
  CMasqueSaisie* local = m_local ? m_local->GetInterview() : nullptr;
  // A server interview is read through a copy: the server's lock is not held
  // while the dialog runs its own event loop.
  std::unique_ptr<CMasqueSaisie> copy;
  if (!local && m_server)
    m_server->WithInterview(m_currentInterview, [&](CMasqueSaisie& m) {
      copy = std::make_unique<CMasqueSaisie>(m);
    });
  CMasqueSaisie* shown = local ? local : copy.get();
  if (!shown) return;
  duvodi::CMasqueGotoDlg dialog(shown, true, this);
  dialog.m_freeJump = true;
  // A negative position means that nothing was picked, even if the dialog was accepted.
  if (dialog.DoModal() != IDOK || dialog.m_position < 0) return;
  wxBusyCursor wait;
  const int target = dialog.m_position;
  if (local) {
    Act(m_local->MoveTo(target));
    return;
  }
  const bool moved = m_server->WithInterview(m_currentInterview, [&](CMasqueSaisie& m) {
    // The server's interview may have changed while the dialog was open, so the target is checked
    // against its present number of answers.
    if (target >= m.GetNbreReponse()) return;
    // The direction decides the call: from position 3, target 7 goes forward with Reposition,
    // while target 1, or 3 itself, goes through ReculerUpTo.
    if (m.m_currentPosition < target)
      m.Reposition(target);
    else
      m.ReculerUpTo(target);
  });
  if (moved) m_emulator->Navigate(m_server->GetInterviewUrl(m_currentInterview));
}

// Learns the current interview from the address of the loaded page. Addresses without a number,
// numbers the server does not know and the interview already current change nothing.
void CHtmlRunDlg::OnPageLoaded(const std::string& address) {
  long number = InterviewOfAddress(address);
  if (number > 0 && m_server && m_server->HasInterview(number) && number != m_currentInterview) {
    m_currentInterview = number;
    m_server->SetShownInterview(number);
    RefreshInterviewList();
  }
}

void CHtmlRunDlg::OnTimer(wxTimerEvent&) {
  // The timer is one-shot, so it is armed again here; without this the list would stop following
  // the server after the first tick.
  m_timer.StartOnce(10000);
  RefreshInterviewList();
}

// Rebuilds the items when the number of interviews has changed, but updates the selection and the
// detected capabilities on each call. Without a server it does nothing, so a tick left from an
// earlier server run is harmless.
void CHtmlRunDlg::RefreshInterviewList() {
  if (!m_server) return;
  auto list = m_server->ListInterviews();
  bool sameCount = list.size() == m_interviewIds.size();
  if (!sameCount) {
    m_interviews->Clear();
    m_interviewIds.clear();
    // The text is used as a format string, so a translation must keep one %ld and two %s in this
    // order: number, start time, browser.
    std::string format = platform::strings::LoadString(64274);
    if (format.empty()) format = "Interview #%ld - commenc\xC3\xA9 %s en %s";
    // Walks the server's list backwards, so its last interview comes first. Ids are pushed in the
    // same order as the items, because the selection handler finds the id by item index.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      // An OLE date counts days from midnight on 30 December 1899, which is Julian day 2415018.5.
      // For example 25569 becomes 2440587.5, the start of 1 January 1970.
      wxDateTime start = wxDateTime(it->m_startTime + 2415018.5);  // OLE date to Julian day number
      wxString item = wxString::Format(wxString::FromUTF8(format), it->m_number,
                                       start.IsValid() ? start.FormatTime() : wxString(),
                                       wxString::FromUTF8(it->m_browser));
      m_interviews->Append(item);
      m_interviewIds.push_back(it->m_number);
    }
  }
  for (std::size_t i = 0; i < m_interviewIds.size(); ++i)
    if (m_interviewIds[i] == m_currentInterview) m_interviews->SetSelection(static_cast<int>(i));
  // Remembered here for ChooseResolution, which puts these capabilities back, and for a later
  // local run.
  for (const auto& s : list)
    if (s.m_number == m_currentInterview) m_detectedCapabilities = s.m_capabilities;
}

std::string CHtmlRunDlg::ResolutionsPath() const {
  return m_host.GetScriptPath() + "Resolutions.txt";
}

// Rereads the file and keeps the choice by its text, since an edit can move an entry to another
// index. m_resolutions and the box are filled in step, because the selection handler uses the same
// index for both.
void CHtmlRunDlg::ReloadResolutions() {
  std::string remembered;
  int selected = m_resolution->GetSelection();
  if (selected >= 0 && selected < static_cast<int>(m_resolutions.size()))
    remembered = m_resolutions[selected];
  std::vector<std::string> entries =
      ResolutionEntries(ReadLines(ResolutionsPath()), PureHtmlEntry());
  m_resolution->Clear();
  m_resolutions.clear();
  std::string full = platform::strings::LoadString(63512);
  if (full.empty())
    full =
        "Plein \xC3\xA9"
        "cran";
  // Full screen is always entry 0, and so the default when the remembered entry is gone.
  m_resolutions.push_back(full);
  m_resolution->Append(wxString::FromUTF8(full));
  for (const auto& e : entries) {
    // A blank line is skipped in both lists, so their indexes stay equal.
    if (e.empty()) continue;
    m_resolutions.push_back(e);
    m_resolution->Append(wxString::FromUTF8(ResolutionDisplay(e)));
  }
  int select = 0;
  for (std::size_t i = 0; i < m_resolutions.size(); ++i)
    if (m_resolutions[i] == remembered) select = static_cast<int>(i);
  // SetSelection sends no event, so reloading the list does not apply a resolution by itself.
  m_resolution->SetSelection(select);
}

// Resizes the simulated screen, then gives the interview the same size so that its pages are built
// for it. Text that does not parse counts as 0 by 0.
void CHtmlRunDlg::ChooseResolution(const std::string& text) {
  int width = 0, height = 0;
  std::string capabilities;
  if (!ParseResolutionEntry(text, width, height, capabilities)) width = height = 0;
  m_emulator->SetSize(width, height, false);
  // One lambda serves both modes: called directly on the local interview, or by the server through
  // WithInterview. It captures by reference, so it must not outlive this call.
  auto apply = [&](CMasqueSaisie& m) {
    m.SetWebResolution(width, height);
    if (capabilities.empty()) {
      CPropertyList list;
      list.SetStringFromCSV(m_detectedCapabilities);
      m.SetWebCapabilities(list.GetStringAsCSV());
    }
    m.EvaluateScreenGroup(0, nullptr);
  };
  if (m_local && m_local->GetInterview()) {
    apply(*m_local->GetInterview());
  } else {
    // With no known interview the view keeps its new size and there is nothing to show again.
    if (!m_server || m_currentInterview < 0) return;
    m_server->WithInterview(m_currentInterview, apply);
  }
  // The page is shown again with the new settings.
  m_emulator->PressButton(2);
}

// Creates the file with the built-in entries if it cannot be opened, then has the host open it for
// editing. Returns false when the file cannot be written, and no editor opens then.
bool CHtmlRunDlg::EditResolutions() {
  const std::string path = ResolutionsPath();
  std::ifstream probe(path);
  if (!probe) {
    std::wstring text = L"\xFEFF";
    std::string utf8;
    for (const auto& e : ResolutionEntries({}, PureHtmlEntry())) utf8 += e + "\r\n";
    wxString w = wxString::FromUTF8(utf8);
    wxCharBuffer bytes = w.mb_str(wxMBConvUTF16LE());
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // wxMBConvUTF16LE writes no byte order mark, so it is added by hand; ReadLines needs these two
    // bytes to recognise UTF-16.
    out.write("\xFF\xFE", 2);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.length()));
    // Flushing here brings out a write error, such as a full disk, before the editor opens. The
    // stream then closes at the end of this block.
    if (!out.flush()) {
      AfxMessageBox(
          "Erreur d'\xC3\xA9"
          "criture du fichier " +
              path,
          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  m_host.EditFileAndNotify(path, [this] { ReloadResolutions(); });
  return true;
}

// Does nothing without a server, since the outside browser needs an address to fetch the interview
// from.
void CHtmlRunDlg::OpenExternalBrowser() {
  int i = m_browsers->GetSelection();
  if (i < 0 || i >= static_cast<int>(m_browserCommands.size()) || !m_server ||
      m_currentInterview < 0)
    return;
  std::string program = ExternalBrowserProgram(m_browserCommands[i]);
  m_emulator->PressButton(2);
  // The program gets the address as its one argument; no shell reads it.
  std::string url = m_server->GetInterviewUrl(m_currentInterview);
  // The array points into program and url, so both strings must live until wxExecute returns. The
  // null pointer ends the list.
  const char* argv[] = {program.c_str(), url.c_str(), nullptr};
  wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC);
}

// Records the question the interview stood at before the dialog goes away. The earlier value stays
// when the position is 0 or outside the answers, or when the answer there has question index -1.
void CHtmlRunDlg::CloseWindow() {
  m_timer.Stop();
  if (m_local && m_local->GetInterview()) {
    const CMasqueSaisie& m = *m_local->GetInterview();
    int p = m.m_currentPosition;
    if (p > 0 && p < m.GetNbreReponse() && m.GetReponse(p).GetQuestionIndex() != -1)
      m_questionToSelect = m.GetReponse(p).GetQuestionIndex();
  }
  if (m_server && m_currentInterview >= 0) {
    m_server->WithInterview(m_currentInterview, [&](CMasqueSaisie& m) {
      int p = m.m_currentPosition;
      if (p > 0 && p < m.GetNbreReponse() && m.GetReponse(p).GetQuestionIndex() != -1)
        m_questionToSelect = m.GetReponse(p).GetQuestionIndex();
    });
  }
  // EndModal is valid only for a dialog shown modally; a modeless one is hidden and the object
  // lives on.
  if (IsModal())
    EndModal(wxID_CANCEL);
  else
    Hide();
}

}  // namespace duvodi::testrun
