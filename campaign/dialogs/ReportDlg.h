// The report window (an HTML page in a web view, saved as UTF-8 or opened
// in the browser) and the modeless progress window of long operations.
#pragma once

#include <memory>
#include <string>

#include "campaign/shell/WaveAppCore.h"
#include "platform/ui/Dialog.h"

class wxStaticText;
class wxWebView;

namespace tide {

// Dialog 137: the page in a web view (in place of the placeholder 1156), Save...,
// Open in Browser and Close. Modeless; the object deletes itself once its
// window is gone.
class CReportDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 137, IDC_BROWSER = 1156, IDC_SAVE = 1157, IDC_OPEN_IN_BROWSER = 1276 };
  static constexpr int kMinWidth = 600, kMinHeight = 300;

  explicit CReportDlg(wxWindow* parent = nullptr);
  void SetReportHtml(const std::string& html);
  const std::string& GetReportHtml() const { return m_html; }
  wxWebView* GetBrowser() const { return m_browser; }

  // The buttons' work.
  void OnSave();
  void OnOpenInBrowser();

 protected:
  bool OnInitDialog() override;
  // Close, Enter and Escape destroy the window.
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }
  void OnSize(int width, int height) override;
  void PostNcDestroy() override { delete this; }
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void Close();

  wxWebView* m_browser = nullptr;
  wxSize m_lastClient;
  std::string m_html;
};

// Opens a report window centred on `parent` with the title and page.
CReportDlg* ShowReportDialog(wxWindow* parent, const std::string& title, const std::string& html);

// Dialog 142: a step text (1182) and a progress bar (1181), no button; the
// operation it follows closes it. The object deletes itself with its window.
// A progress bar drawn with the theme's renderer at each repaint. GTK's own
// bar, in these windows, keeps drawing the fill it laid out first when only
// its value changes.
class CProgressBar : public wxWindow {
 public:
  CProgressBar(wxWindow* parent, wxWindowID id, int range);
  void SetRange(int range);
  int GetRange() const { return m_range; }
  void SetValue(int value);
  int GetValue() const { return m_value; }

 private:
  int m_range, m_value = 0;
};

class CProgressDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 142, IDC_PROGRESS = 1181, IDC_TEXT = 1182 };
  explicit CProgressDlg(wxWindow* parent);
  wxStaticText* m_text = nullptr;
  CProgressBar* m_progress = nullptr;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void PostNcDestroy() override { delete this; }
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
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
