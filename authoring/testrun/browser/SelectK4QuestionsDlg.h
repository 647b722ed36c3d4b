// CSelectK4QuestionsDlg: the question service's selection page in the
// browser; OK asks the page for its selection, which comes back as page
// messages (whole or in chunks) and is imported into a questionnaire the
// dialog owns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "authoring/testrun/browser/BrowserRules.h"
#include "platform/ui/Dialog.h"

class CQuestionnaire;

namespace duvodi::testrun {

class CHtmlEmulatorCtrl;

class CSelectK4QuestionsDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 362, IDC_BROWSER = 101 };
  CSelectK4QuestionsDlg(int languageId, wxWindow* parent);
  ~CSelectK4QuestionsDlg() override;

  // The imported questions after IDOK; null before a selection arrives.
  std::unique_ptr<CQuestionnaire> m_result;
  // For each imported question in order: its id at the service and its
  // service code ("I", "R" or another text), as the page sent them.
  struct SServiceQuestion {
    long id = 0;
    std::string code;
  };
  std::vector<SServiceQuestion> m_service;

  // A navigation of the page: true when it was a message of the page
  // (the navigation is then cancelled).
  bool OnPageMessage(const std::string& address);
  CHtmlEmulatorCtrl* GetBrowser() const { return m_browser; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void LayoutControls(int width, int height);
  // False (the dialog stays open, the reason shown) when the text holds no
  // questions that can be read.
  bool ImportSelection(const std::string& escaped);

  int m_languageId;
  CHtmlEmulatorCtrl* m_browser = nullptr;
  std::string m_serviceAddress;
  CSelectionReader m_reader;
};

}  // namespace duvodi::testrun
