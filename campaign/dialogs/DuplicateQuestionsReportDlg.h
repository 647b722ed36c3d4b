// Duplicate Questions (dialog 155): before a save, the report of the
// campaign questions sharing a shortcut in a web view; Save Anyway (IDOK)
// goes on with the save, Cancel or the close box stops it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Dialog.h"

class wxWebView;

namespace tide {

class CDuplicateQuestionsReportDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 155, IDC_BROWSER = 1250, IDC_OPEN_IN_BROWSER = 1278 };

  CDuplicateQuestionsReportDlg(wxWindow* parent, const std::string& campaignName);
  void SetReportHtml(const std::string& html) { m_html = html; }
  const std::string& GetReportHtml() const { return m_html; }
  wxWebView* GetBrowser() const { return m_browser; }

  // Open in Browser: a new numbered report file, opened by `openFile`
  // (the user's browser unless replaced); the dialog stays.
  void OnOpenInBrowser();
  std::function<bool(std::string& error, const std::string& path)> openFile;
  const std::string& GetLastWrittenPath() const { return m_lastPath; }
  // The title the report files are named after.
  std::string ReportFileTitle() const;

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  std::string m_campaignName;
  std::string m_html;
  std::string m_lastPath;
  wxWebView* m_browser = nullptr;
};

}  // namespace tide
