// CValidateCampaignDlg (dialog 149, "Campaign Validation"): what the checks
// found in a campaign just opened, as a report page; Validate corrects what
// can be corrected as one undoable command run on the application's worker
// behind a progress window, and adds the outcome to the page. Nothing is
// saved here.
//
// CSkipValidationDlg: the progress window of that check, whose one button
// "Skip Validation" lets the campaign open unchecked.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "campaign/reconcile/Validation.h"
#include "platform/ui/Dialog.h"

class wxGauge;
class wxStaticText;
class wxWebView;

namespace tide {

class CWaveAppCore;

class CValidateCampaignDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 149,
    IDC_TEXT = 1201,
    IDC_BROWSER = 1200,
    IDC_SAVE = 1130,
    IDC_VALIDATE = 1128,
    IDC_OPEN_IN_BROWSER = 1279
  };
  static constexpr int kMinWidth = 600, kMinHeight = 300;

  CValidateCampaignDlg(wxWindow* parent, CWaveAppCore& core);
  void SetResults(const ValidationFindings& findings) { m_findings = findings; }
  // Something the worker can correct (loop mismatches cannot be).
  bool HasCorrections() const;
  // The page, set before DoModal; the outcome's sentence is added to it.
  std::string m_html;
  // What Validate ended with: -1 not run, 0 failed, 1 validated.
  int GetResult() const { return m_result; }
  wxWebView* GetBrowser() const { return m_browser; }

  void OnValidate();
  void OnSave();
  void OnOpenInBrowser();

 protected:
  bool OnInitDialog() override;
  void OnSize(int width, int height) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  int DefaultButtonId() const override { return IDC_VALIDATE; }

 private:
  void ShowPage();

  CWaveAppCore& m_core;
  ValidationFindings m_findings;
  wxWebView* m_browser = nullptr;
  wxSize m_lastClient;
  int m_result = -1;
};

class CSkipValidationDlg : public platform::ui::CDialog {
 public:
  // Not a resource of its own: a number no template uses.
  enum { IDD = 901, IDC_TEXT = 1182, IDC_PROGRESS = 1181 };
  explicit CSkipValidationDlg(wxWindow* parent);
  wxStaticText* Text() const;
  wxGauge* Gauge() const { return m_gauge; }
  bool Skipped() const { return m_skipped; }

 protected:
  void OnOK() override {}
  void OnCancel() override { m_skipped = true; }
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  wxGauge* m_gauge = nullptr;
  bool m_skipped = false;
};

// Runs the check behind a CSkipValidationDlg: `work` on its own thread, the
// bar following `counter`, the button setting `cancel`; the last text stays
// a second before the window goes.
void RunSkippableValidation(wxWindow* parent, int range, std::atomic<int>& counter,
                            std::atomic<bool>& cancel, const std::function<void()>& work,
                            int lingerMs = 1000);

}  // namespace tide
