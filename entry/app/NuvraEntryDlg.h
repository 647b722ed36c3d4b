// NuvraEntry's main dialog (template 102): the survey's path, the two
// buttons that open a questionnaire file or a field survey, and the Agents
// and Interviews pages over the open survey's agent registry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "entry/core/ScreenLoop.h"
#include "entry/core/Session.h"
#include "platform/ui/Dialog.h"

class wxListCtrl;
class wxNotebook;

namespace nuvraentry {

using platform::ui::CDataExchange;
using platform::ui::CDialog;
using platform::ui::CDialogControl;

class CNuvraEntryDlg;

// A screen's run window for screen-based entry; none installed: the
// questionnaire's screens are not offered.
using ScreenWindowFactory =
    std::function<std::unique_ptr<IEntryScreenWindow>(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info)>;

class CAgentPage : public CDialog {
 public:
  enum : int { IDD = 130, IDC_LIST = 1016, IDC_NEW = 1019 };
  explicit CAgentPage(CNuvraEntryDlg& main);
  void Refresh();
  void NewAgent();
  void EditAgent();
  wxListCtrl* GetList() const { return m_list; }
  // The agent id of a list row, 0 when none.
  std::int32_t AgentOfRow(long row) const;

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const CDialogControl& control, wxWindow* parent) override;

 private:
  void Select(long row);
  CNuvraEntryDlg& m_main;
  wxListCtrl* m_list = nullptr;
  bool m_refilling = false;
};

class CInterviewPage : public CDialog {
 public:
  enum : int {
    IDD = 173, IDC_FIRST = 1006, IDC_PREVIOUS = 1011, IDC_NEXT = 1012, IDC_LAST = 1013, IDC_POSITION = 1005,
    IDC_AGENT = 1009, IDC_NEW = 1007, IDC_MODIFY = 1008, IDC_DELETE = 1010, IDC_FASTENTRY = 1018, IDC_SCREENS = 1019
  };
  explicit CInterviewPage(CNuvraEntryDlg& main);
  void Refresh();
  void OnSurveyOpened();
  void OnNew();
  void OnModify();
  void GoToNumber();
  int GetCount() const { return m_count; }
  int GetPosition() const { return m_position; }
  int GetEntryMode() const { return m_entryMode; }
  const std::string& GetPositionText() const { return m_positionText; }
  // Runs the screens and stores the interview into `id` (0 for a new one)
  // when the clerk saves it; true once stored.
  bool RunScreens(CMasqueSaisie& engine, bool& completed, std::int32_t& id);
  ScreenWindowFactory m_screenWindows;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void Navigate(int id);
  // `seed`: the new interview's, drawn already (0: none drawn yet).
  void RunFastEntry(int position, std::int32_t seed = 0);
  void ShowPosition();
  CNuvraEntryDlg& m_main;
  int m_count = 0, m_position = 0, m_entryMode = -1;
  std::string m_positionText = "0 / 0", m_agentText;
};

class CNuvraEntryDlg : public CDialog {
 public:
  enum : int { IDD = 102, IDC_PATH = 1003, IDC_OPEN_FILE = 1001, IDC_OPEN_FIELD = 1037, IDC_TABS = 1015 };
  explicit CNuvraEntryDlg(std::string surveyPath = {});
  ~CNuvraEntryDlg() override;

  bool OpenSurvey(const std::string& path, bool showReadError);
  bool OpenFieldSurvey(const std::string& path, std::int32_t surveyId, const std::string& surveyConnection,
                       const std::string& fieldConnection, bool newFormat, bool showReadError);
  void SetCurrentAgent(std::int32_t id);
  // A new interview's seed from the survey file; 0 when the file could not
  // give one, said in a message (no interview starts then).
  std::int32_t NextSeed();
  // Button 1001 and button 1037, as their clicks run them.
  void OnOpenFile();
  void OnOpenField();
  // Tab selection as a click asks it; false when refused.
  bool SelectTab(int tab);
  // Leaving the Agents tab needs an agent (the administrator counts).
  bool CanLeaveTab(int tab);
  int GetSelectedTab() const;
  int GetTabCount() const;
  void ShowHelp();

  CEntrySession& Session() { return m_session; }
  CAgentPage& AgentPage() { return *m_agents; }
  CInterviewPage& InterviewPage() { return *m_interviews; }
  const std::string& GetSurveyPath() const { return m_path; }
  static std::string HelpFilePath();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const CDialogControl& control, wxWindow* parent) override;

 private:
  void ShowPath();
  CEntrySession m_session;
  std::string m_path;
  std::unique_ptr<CAgentPage> m_agents;
  std::unique_ptr<CInterviewPage> m_interviews;
  wxNotebook* m_tabs = nullptr;
};

}  // namespace nuvraentry
