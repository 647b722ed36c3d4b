#include "mailer/editor/SendMailWindow.h"

#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/sending/Schedule.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Timers.h"
#include "platform/ui/forms/CommonDialog.h"
#include "platform/ui/forms/FormToolBar.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/generic/printps.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <dlfcn.h>

namespace postrel {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

// The report on the default printer: the title in bold, two blank lines, the lines.
class CReportPrintout : public wxPrintout {
 public:
  explicit CReportPrintout(std::vector<std::string> lines) : wxPrintout("Postrel"), m_lines(std::move(lines)) {}
  bool HasPage(int page) override { return page >= 1 && page <= Pages(); }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *from = 1;
    *maxPage = *to = Pages();
  }
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (!dc) return false;
    FitThisSizeToPageMargins(wxSize(800, 1100), *GetPageSetupData());
    const int line = 18;
    int y = 40;
    for (int i = (page - 1) * kPerPage; i < std::min<int>(m_lines.size(), page * kPerPage); ++i) {
      wxFont f(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, i < 3 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL,
               false, "Arial");
      dc->SetFont(f);
      dc->DrawText(W(m_lines[i]), 40, y);
      y += line;
    }
    return true;
  }

 private:
  static constexpr int kPerPage = 55;
  int Pages() const { return std::max<int>(1, (static_cast<int>(m_lines.size()) + kPerPage - 1) / kPerPage); }
  wxPageSetupDialogData* GetPageSetupData() {
    static wxPageSetupDialogData data;
    return &data;
  }
  std::vector<std::string> m_lines;
};

// The print system's printers, asked without waiting: the toolkit answers on
// the main loop as each backend lists its printers (none without backends).
struct SPrinterSearch {
  wxWeakRef<CSendMailWindow> window;
  unsigned serial = 0;
  bool found = false;
};
using PrinterFound = int (*)(void* printer, void* data);
using SearchEnd = void (*)(void* data);
using EnumeratePrinters = void (*)(PrinterFound, void*, SearchEnd, int wait);

int OnPrinterFound(void*, void* data) {
  auto* s = static_cast<SPrinterSearch*>(data);
  if (!s->found && s->window)
    s->window->CallAfter([w = s->window, serial = s->serial] {
      if (w) w->PrinterAnswer(serial, true);
    });
  s->found = true;
  return 1;  // one printer is enough
}

void OnSearchEnd(void* data) {
  auto* s = static_cast<SPrinterSearch*>(data);
  if (!s->found && s->window)
    s->window->CallAfter([w = s->window, serial = s->serial] {
      if (w) w->PrinterAnswer(serial, false);
    });
  delete s;
}

}  // namespace

std::function<bool(wxWindow*, const std::vector<std::string>&)> CSendMailWindow::ReportPrinter;

wxPrintData& CSendMailWindow::ReportPrintData() {
  static wxPrintData data;  // the printer and options last chosen in the dialog
  return data;
}

bool CSendMailWindow::PrintReportToFile(wxWindow* parent, const std::vector<std::string>& lines,
                                        const std::string& path) {
  wxPrintData data;
  data.SetPrintMode(wxPRINT_MODE_FILE);
  data.SetFilename(W(path));
  wxPrintDialogData dialogData(data);
  wxPostScriptPrinter printer(&dialogData);
  CReportPrintout out(lines);
  return printer.Print(parent, &out, false);
}

MailingRun::Sender CSendMailWindow::Sender;

CSendMailWindow::CSendMailWindow(wxWindow* mainWindow, CMailWindow* mail, bool isTest, std::string testAddress)
    : wxFrame(nullptr, wxID_ANY, W(LoadResString(194)), wxDefaultPosition, wxSize(520, 440)),
      m_main(mainWindow),
      m_mail(mail) {
  SetName("frmSendMail");
  using platform::ui::forms::CFormToolBar;
  using platform::ui::forms::FormButton;
  TbCommand = new CFormToolBar(this, {{"cmdStartSend", false, "wxART_GO_FORWARD"},
                                      {"cmdPauseSend", false, "wxART_GO_DOWN"},
                                      {"cmdStopSend", false, "wxART_CROSS_MARK"},
                                      {"cmdSaveReport", false, "wxART_FILE_SAVE"},
                                      {"cmdPrintReport", false, "wxART_PRINT"}});
  SetToolBar(TbCommand);
  TbCommand->Realize();
  const unsigned kTips[] = {447, 448, 449, 450, 193};
  for (int i = 1; i <= TbCommand->ButtonCount(); ++i) {
    const std::string key = TbCommand->ButtonKey(i);
    TbCommand->SetButtonToolTip(i, LoadResString(kTips[i - 1]));
    Bind(wxEVT_TOOL, [this, key](wxCommandEvent&) { Command(key); }, TbCommand->ButtonId(i));
  }
  auto* panel = new wxPanel(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  lblSendMail = new wxStaticText(panel, wxID_ANY, W(LoadResString(191)));
  lblInfo = new wxStaticText(panel, wxID_ANY, W(LoadResString(192)));
  lblTime = new wxStaticText(panel, wxID_ANY, "00:00:00");
  lblMailsTreat = new wxStaticText(panel, wxID_ANY, "");
  sizer->Add(lblSendMail, 0, wxALL, 4);
  sizer->Add(lblInfo, 0, wxALL, 4);
  auto bar = [&](wxGauge*& gauge, wxStaticText*& label) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    gauge = new wxGauge(panel, wxID_ANY, 100, wxDefaultPosition, wxSize(360, 16));
    label = new wxStaticText(panel, wxID_ANY, "0%", wxDefaultPosition, wxSize(50, -1));
    row->Add(gauge, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
  };
  bar(picProgressCurrentMail, lblPercentCurrentMail);
  bar(picProgressGroupMail, lblPercentGroupMail);
  bar(picProgressTotalMail, lblPercentTotalMail);
  auto* counts = new wxBoxSizer(wxHORIZONTAL);
  counts->Add(lblMailsTreat, 1, wxALL, 4);
  counts->Add(lblTime, 0, wxALL, 4);
  sizer->Add(counts, 0, wxEXPAND);
  // a line wider than the list scrolls sideways to be read whole
  lstStatus = new wxListBox(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_HSCROLL);
  sizer->Add(lstStatus, 1, wxEXPAND | wxALL, 4);
  cmdClose = new wxButton(panel, wxID_CLOSE, W(LoadResString(103)));
  sizer->Add(cmdClose, 0, wxALIGN_RIGHT | wxALL, 4);
  panel->SetSizer(sizer);
  // The user may shrink the window, never below what shows every control.
  SetMinClientSize(sizer->GetMinSize());
  cmdClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseWindow(); });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    // only Close ends the window, and only once the run has ended
    // nor while the report prints: the printer's loop is still on the stack
    if (e.CanVeto() && (m_printing || (!m_closing && !(m_session && m_session->canClose)))) {
      e.Veto();
      return;
    }
    if (!m_closing) {
      m_closing = true;
      if (m_session) m_session->Close();
    }
    Destroy();
  });
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) { OnTimer(id); });

  SessionSettings settings;
  settings.server.host = g_sSMTP;
  settings.server.port = g_nSMTPPort;
  settings.server.user = g_sSMTPUserName;
  settings.server.password = g_sSMTPPassword;
  settings.server.plainLoginHost = g_sSMTPPlainLoginHost;
  settings.server.caFile = g_sSMTPCaFile;  // verification stays on either way
  settings.groupSize = std::max<int>(1, g_nMailInGroup);
  settings.minInterval = g_nMinInterval;
  settings.hourInterval = g_nHourInterval;
  settings.tracking = g_isUpdateDbDuringSending;
  settings.programFolder = ProgramFolder();
  SessionMail m;
  m.mail.fromAddress = U(mail->txtFromMail->GetValue());
  m.mail.fromName = U(mail->txtFromName->GetValue());
  m.mail.subject = U(mail->txtSubject->GetValue());
  m.mail.body = U(mail->txtMailBody->GetValue());
  m.mail.html = mail->m_isHtml;
  m.mail.priorityIndex = mail->cmbPriority->GetSelection();
  m.mail.receipt = mail->m_isReceipt;
  for (int i = 0; i < mail->nAttachment && i < mail->lstAttachment->GetItemCount(); ++i)
    m.mail.attachments.push_back({U(mail->lstAttachment->GetItemText(i, 1)),
                                  U(mail->lstAttachment->GetItemText(i, 2)) == "1",
                                  U(mail->lstAttachment->GetItemText(i, 3)) == "1"});
  m.databasePath = mail->m_strDatabasePath;
  m.table = mail->m_strDatabaseTable;
  m.emailColumn = mail->m_strDatabaseFields;
  m.cryptedCondition = mail->m_strCryptedCondition;
  m_session = std::make_unique<MailingSession>(
      settings, m, isTest, std::move(testAddress), Sender,
      [this](std::function<void()> f) { CallAfter([f = std::move(f)] { f(); }); },
      [](const std::string& text, const std::string& title, unsigned type) {
        platform::ui::Prompter().MessageBox(text, title, type);
      });
  m_session->changed = [this] { Refresh(); };
  if (isTest) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{picProgressGroupMail, lblPercentGroupMail,
                                                        picProgressTotalMail, lblPercentTotalMail})
      w->Hide();
  }
}

CSendMailWindow::~CSendMailWindow() {
  m_session.reset();  // joins the worker before the window goes
  m_timers.reset();
}

void CSendMailWindow::Load() {
  m_session->Init();
  Refresh();
}

void CSendMailWindow::OnTimer(unsigned id) {
  if (!m_session) return;
  if (id == kTimerConnect) m_session->OnConnectTick();
  else if (id == kTimerClock) m_session->OnClockTick();
  else if (id == kTimerWait) m_session->OnWaitTick();
  else if (id == kTimerPrinter) PrinterAnswer(m_printerSearch, false);
  else if (id == kTimerPaint) {
    if (m_session->TakeProgress()) Paint();
    return;
  }
  Refresh();
}

void CSendMailWindow::Refresh() {
  if (!m_session || !m_timers) return;
  MailingSession& s = *m_session;
  const std::pair<unsigned, bool> timers[] = {
      {kTimerConnect, s.connectTimer}, {kTimerClock, s.clockTimer}, {kTimerWait, s.waitTimer}};
  for (auto [id, on] : timers) {
    if (on && !m_timers->IsRunning(id)) m_timers->SetTimer(id, 1000);
    else if (!on && m_timers->IsRunning(id)) m_timers->KillTimer(id);
  }
  if (!s.IsEnded() && !m_timers->IsRunning(kTimerPaint)) m_timers->SetTimer(kTimerPaint, kPaintMs);
  else if (s.IsEnded() && m_timers->IsRunning(kTimerPaint)) m_timers->KillTimer(kTimerPaint);
  const std::pair<const char*, bool> buttons[] = {{"cmdStartSend", s.canStart}, {"cmdPauseSend", s.canPause},
                                                  {"cmdStopSend", s.canStop},   {"cmdSaveReport", s.canSave},
                                                  {"cmdPrintReport", s.canPrint}};
  for (auto [key, on] : buttons) {
    const int id = TbCommand->ButtonId(TbCommand->IndexOfKey(key));
    if (TbCommand->GetToolEnabled(id) != on) TbCommand->EnableTool(id, on);
  }
  if (cmdClose->IsEnabled() != (s.canClose && !m_printing)) cmdClose->Enable(s.canClose && !m_printing);
  EnableCloseButton(!m_printing);
  if (lblInfo->IsShown() != s.infoShown) lblInfo->Show(s.infoShown);
  if (!s.headline.empty() && lblSendMail->GetLabel() != W(s.headline)) {
    // a long outcome (a refusal's reason) wraps to the window's width
    lblSendMail->SetLabel(W(s.headline));
    lblSendMail->Wrap(std::max(200, lstStatus->GetClientSize().x));
    lblSendMail->GetParent()->Layout();
  }
  s.TakeProgress();
  Paint();
}

void CSendMailWindow::Paint() {
  if (!m_session) return;
  MailingSession& s = *m_session;
  ++m_paints;
  auto label = [](wxStaticText* l, const std::string& text) {
    const wxString t = W(text);
    if (l->GetLabel() != t) l->SetLabel(t);
  };
  label(lblTime, s.timeText);
  label(lblMailsTreat, s.processedText);
  const std::tuple<wxGauge*, wxStaticText*, int> bars[] = {
      {picProgressCurrentMail, lblPercentCurrentMail, s.currentPercent},
      {picProgressGroupMail, lblPercentGroupMail, s.groupPercent},
      {picProgressTotalMail, lblPercentTotalMail, s.totalPercent}};
  for (auto [gauge, percentLabel, percent] : bars) {
    const int value = std::clamp(percent, 0, 100);
    if (gauge->GetValue() != value) gauge->SetValue(value);
    label(percentLabel, std::to_string(percent) + "%");
  }
  wxArrayString lines;
  for (const std::string& l : s.status) lines.Add(W(l));
  const bool newLines = lstStatus->GetStrings() != lines;
  if (newLines) lstStatus->Set(lines);
  const wxColour colours[] = {*wxBLACK, *wxBLUE, *wxRED};
  const wxColour colour = colours[static_cast<int>(s.statusColour)];
  if (lstStatus->GetForegroundColour() != colour) lstStatus->SetForegroundColour(colour);
  wxFont f = lstStatus->GetFont();
  const wxFontWeight weight = s.statusBold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
  if (f.GetWeight() != weight) {
    f.SetWeight(weight);
    lstStatus->SetFont(f);
  }
  if (newLines && !lines.empty()) lstStatus->EnsureVisible(static_cast<int>(lines.size()) - 1);
}

void CSendMailWindow::Command(const std::string& key) {
  if (!m_session) return;
  int index = TbCommand->IndexOfKey(key);
  if (index == 0 || !TbCommand->GetToolEnabled(TbCommand->ButtonId(index))) return;
  if (key == "cmdStartSend") m_session->Resume();
  else if (key == "cmdPauseSend") m_session->Pause();
  else if (key == "cmdStopSend") ConfirmStop();
  else if (key == "cmdSaveReport") SaveReport();
  else if (key == "cmdPrintReport") PrintReport();
  Refresh();
}

void CSendMailWindow::ConfirmStop() {
  if (platform::ui::Prompter().MessageBox(LoadResString(215), LoadResString(216), MB_YESNO | MB_ICONQUESTION) ==
      IDYES)
    m_session->RequestStop();
}

void CSendMailWindow::SaveReport() {
  platform::ui::forms::CCommonDialog dlg;
  dlg.Filter = "*.txt|*.txt";
  dlg.DefaultExt = "txt";
  if (!dlg.ShowSave()) return;
  std::string error;
  if (!platform::files::WriteFileAtomic(dlg.FileName, m_session->ReportText(CurrentMoment()), &error))
    platform::ui::Prompter().MessageBox(error, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

std::vector<std::string> CSendMailWindow::ReportLines() const {
  std::vector<std::string> lines = {MailingSession::ReportTitle(CurrentMoment()), " ", " "};
  lines.insert(lines.end(), m_session->status.begin(), m_session->status.end());
  return lines;
}

void CSendMailWindow::PrintReport() {
  if (m_printing || m_printerSearch) return;
  if (ReportPrinter) {
    // the printer runs its own loop; closing from inside it would free this
    // window under the caller, so Close and the close box wait for it
    m_printing = true;
    Refresh();
    const bool printed = ReportPrinter(this, ReportLines());
    m_printing = false;
    Refresh();
    if (!printed)
      platform::ui::Prompter().MessageBox(LoadResString(212), LoadResString(213), MB_OK | MB_ICONSTOP);
    return;
  }
  // A print system without printers would keep a print call waiting for
  // ever: the dialog opens only once one answers, and the window stays usable.
  auto enumerate = reinterpret_cast<EnumeratePrinters>(dlsym(RTLD_DEFAULT, "gtk_enumerate_printers"));
  m_printerSearch = ++m_searchSerial;
  if (!enumerate) {
    PrinterAnswer(m_printerSearch, true);
    return;
  }
  m_timers->SetTimer(kTimerPrinter, kPrinterWaitMs);
  enumerate(&OnPrinterFound, new SPrinterSearch{this, m_printerSearch}, &OnSearchEnd, 0);
}

void CSendMailWindow::PrinterAnswer(unsigned serial, bool found) {
  if (serial == 0 || serial != m_printerSearch) return;
  m_printerSearch = 0;
  if (m_timers->IsRunning(kTimerPrinter)) m_timers->KillTimer(kTimerPrinter);
  if (m_closing) return;
  if (!found) {
    platform::ui::Prompter().MessageBox(LoadResString(1019), LoadResString(213), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The toolkit's dialog, the window's child: the user picks a printer or a
  // file, or cancels. Fermer is greyed while it is up.
  wxPrintDialogData dialogData(ReportPrintData());
  wxPrinter printer(&dialogData);
  CReportPrintout out(ReportLines());
  m_printing = true;
  Refresh();
  const bool printed = printer.Print(this, &out, true);
  m_printing = false;
  Refresh();
  if (printed) ReportPrintData() = printer.GetPrintDialogData().GetPrintData();
  else if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
    platform::ui::Prompter().MessageBox(LoadResString(212), LoadResString(213), MB_OK | MB_ICONSTOP);
}

void CSendMailWindow::CloseWindow() {
  if (!m_session || !m_session->canClose || m_closing || m_printing) return;
  m_closing = true;
  m_session->Close();
  if (CMailWindow* mail = m_mail.get(); mail && mail->m_isSendAutomatic) mail->Disarm();
  if (wxWindow* main = m_main.get()) main->Show();
  Destroy();
}

}  // namespace postrel
