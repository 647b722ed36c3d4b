// frmSendMail: the window in which a test or a mailing of one mail window is
// sent. It shows the session's state (status list, bars, time, count), runs
// its three timers through platform/ui and dispatches its tool bar.
#pragma once

#include "mailer/sending/MailingSession.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>

class wxStaticText;
class wxGauge;
class wxListBox;
class wxButton;
class wxPrintData;

namespace platform::ui {
class CWindowTimers;
}
namespace platform::ui::forms {
class CFormToolBar;
}

namespace postrel {

class CMailWindow;

class CSendMailWindow : public wxFrame {
 public:
  enum : unsigned { kTimerConnect = 1, kTimerClock = 2, kTimerWait = 3, kTimerPrinter = 4, kTimerPaint = 5 };
  // How often the counts and bars are painted while rows go: a fixed pace,
  // so drawing costs the same for ten rows as for a hundred thousand.
  static constexpr int kPaintMs = 250;
  // How long the print system has to name a printer before the user is told there is none.
  static constexpr int kPrinterWaitMs = 5000;

  // Reads the mail, its recipients and the settings from `mail`; `Load` starts.
  CSendMailWindow(wxWindow* mainWindow, CMailWindow* mail, bool isTest, std::string testAddress);
  ~CSendMailWindow() override;
  void Load();

  // The tool bar's buttons by key, as a click on them.
  void Command(const std::string& key);
  void ConfirmStop();
  void SaveReport();
  void PrintReport();
  void CloseWindow();
  bool IsPrinting() const { return m_printing; }
  bool IsLookingForPrinter() const { return m_printerSearch != 0; }
  // The print system's answer to a search: the dialog, or the message that no printer answered.
  void PrinterAnswer(unsigned serial, bool found);

  MailingSession& Session() { return *m_session; }
  // How many times the counts and bars were painted.
  int Paints() const { return m_paints; }
  platform::ui::CWindowTimers& Timers() { return *m_timers; }

  // Empty: the report goes through the print dialog. Tests that print
  // straight to a file set it; it then prints the lines (title first).
  static std::function<bool(wxWindow*, const std::vector<std::string>&)> ReportPrinter;
  // What the print dialog opens with and keeps from the last printout.
  static wxPrintData& ReportPrintData();
  // The same report as a PostScript file, without a dialog.
  static bool PrintReportToFile(wxWindow* parent, const std::vector<std::string>& lines, const std::string& path);
  // What sends each mail; empty: the settings' SMTP server.
  static MailingRun::Sender Sender;

  wxStaticText *lblSendMail = nullptr, *lblInfo = nullptr, *lblTime = nullptr, *lblMailsTreat = nullptr;
  wxGauge *picProgressCurrentMail = nullptr, *picProgressGroupMail = nullptr, *picProgressTotalMail = nullptr;
  wxStaticText *lblPercentCurrentMail = nullptr, *lblPercentGroupMail = nullptr, *lblPercentTotalMail = nullptr;
  wxListBox* lstStatus = nullptr;
  platform::ui::forms::CFormToolBar* TbCommand = nullptr;
  wxButton* cmdClose = nullptr;

 private:
  void Refresh();
  // The counts, bars and status lines, each control touched only when what
  // it shows changes.
  void Paint();
  void OnTimer(unsigned id);
  std::vector<std::string> ReportLines() const;

  wxWeakRef<wxWindow> m_main;
  wxWeakRef<CMailWindow> m_mail;
  std::unique_ptr<MailingSession> m_session;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
  bool m_closing = false;
  bool m_printing = false;  // the report's printer loop is running
  unsigned m_printerSearch = 0, m_searchSerial = 0;  // the print system asked, not yet answered
  int m_paints = 0;
};

}  // namespace postrel
