// The report window (an HTML page in a web view, saved as UTF-8 or opened
// in the browser) and the modeless progress window of long operations.
#pragma once

#include <wx/dialog.h>

#include <memory>
#include <string>

#include "campaign/shell/WaveAppCore.h"

class wxButton;
class wxGauge;
class wxStaticText;
class wxWebView;

namespace tide {

class CReportDlg : public wxDialog {
 public:
  static constexpr int IDC_SAVE = 1157;
  static constexpr int IDC_OPEN_IN_BROWSER = 1276;

  // Modeless; it deletes itself when closed.
  explicit CReportDlg(wxWindow* parent);
  void SetReportHtml(const std::string& html);
  const std::string& GetReportHtml() const { return m_html; }
  wxWebView* GetBrowser() const { return m_browser; }

  // The buttons' work (also reached by tests).
  void OnSave();
  void OnOpenInBrowser();

 private:
  void OnSize(wxSizeEvent& event);
  void OnCharHook(wxKeyEvent& event);

  wxWebView* m_browser = nullptr;
  wxButton* m_save = nullptr;
  wxButton* m_openInBrowser = nullptr;
  wxButton* m_close = nullptr;
  wxSize m_lastClient;
  std::string m_html;
};

// Opens a report window centred on `parent` with the title and page.
CReportDlg* ShowReportDialog(wxWindow* parent, const std::string& title, const std::string& html);

class CProgressDlg : public wxDialog {
 public:
  explicit CProgressDlg(wxWindow* parent);
  wxStaticText* m_text = nullptr;
  wxGauge* m_progress = nullptr;
};

// Shows the progress window centred on the main window with its range,
// which travels as a 16-bit value (a larger one wraps).
CProgressDlg* ShowProgressDialog(const std::string& title, const std::string& text, int range,
                                 wxWindow* parent);

// The core's progress sink over a progress window.
std::unique_ptr<CProgressSink> MakeProgressSink(const std::string& title, const std::string& text,
                                                int range, wxWindow* parent);

// Dispatches the pending window events, then idle processing; false once
// the application is leaving.
bool PumpPendingMessages();

}  // namespace tide
