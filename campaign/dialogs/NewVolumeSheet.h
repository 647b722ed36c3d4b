// The new-volume wizard (campaign tree > wave > Add New Volume...): the
// volume's name and files, the earlier volume it inherits from, its matching
// methods and options, and how its interviews line up with the wave's main
// volume. The wizard changes nothing; `RunAddNewVolume` turns its results
// into the new-volume command group.
#pragma once

#include <utility>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "campaign/dialogs/NewVolume.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/PropertySheet.h"

class wxListBox;
class wxListView;

namespace nuvra_wave {
class CCampaign;
class CWave;
}  // namespace nuvra_wave

namespace platform::ui {
class CCheckListCtrl;
}

namespace tide {

class CNewVolumeSheet;
class CWaveAppCore;

// The file dialog of a source type: its default extension and filter.
std::pair<const char*, const char*> SourceFileKind(int sourceType);

class CNewVolumeSourcePage : public platform::ui::CPropertyPage {
 public:
  enum {
    IDD = 127,
    IDC_NAME = 1073,
    IDC_QUESTION_BROWSE = 1072,
    IDC_QUESTION_PATH = 1112,
    IDC_QUESTION_COPY = 1091,
    IDC_TYPE_QES = 1053,
    IDC_TYPE_SSS = 1054,
    IDC_TYPE_MDD = 1055,
    IDC_RELATIVE = 1137,
    IDC_ABSOLUTE = 1138,
    IDC_UNC = 1139,
    IDC_SAME_FILE = 1096,
    IDC_OTHER_FILE = 1097,
    IDC_DATABASE = 1098,
    IDC_INTERVIEW_PATH = 1099,
    IDC_INTERVIEW_BROWSE = 1077,
    IDC_INTERVIEW_COPY = 1103,
    IDC_CONNECTION_LABEL = 1042,
    IDC_CONNECTION = 1043,
    IDC_CONNECT = 1079,
    IDC_SURVEY_LABEL = 1262,
    IDC_SURVEY = 1263,
    IDC_LEGACY = 1257,
  };
  explicit CNewVolumeSourcePage(CNewVolumeSheet& sheet);

  std::string m_name, m_questionPath, m_interviewSource;
  int m_questionCopy = 0, m_interviewCopy = 0;
  int m_sourceType = 0, m_pathFormat = 1, m_questionSurveyId = 0;
  int m_interviewKind = 0, m_interviewSurveyId = 0, m_legacySql = 1;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  int OnWizardNext() override;
  bool OnWizardFinish() override;

 private:
  void UpdateButtons();
  void EnableInterviewControls();
  void Browse(int pathId, bool nameFromFile);
  void Connect();
  InterviewSource ChosenInterviews() const;

  CNewVolumeSheet& m_sheet;
  int m_typeRadio = 0, m_pathRadio = 0, m_interviewRadio = 0;
};

class CNewVolumeInheritsFromPage : public platform::ui::CPropertyPage {
 public:
  enum { IDD = 141, IDC_NONE = 1177, IDC_INHERITS = 1178, IDC_LABEL = 1167, IDC_LIST = 1168 };
  explicit CNewVolumeInheritsFromPage(CNewVolumeSheet& sheet);

  int m_choice = 1;  // 0 not using inheritance, 1 inherits
  const nuvra_wave::CWave* m_precedingWave = nullptr;
  std::int32_t m_ancestor = -1;
  wxListView* List() const { return m_list; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void BuildList();
  void UpdateButtons();

  CNewVolumeSheet& m_sheet;
  wxListView* m_list = nullptr;
  std::vector<bool> m_rowEnabled;
  std::string m_listedPath;
};

class CNewVolumeMatchingPage : public platform::ui::CPropertyPage {
 public:
  enum {
    IDD = 131,
    IDC_FIRST_SUCCESSFUL = 1147,
    IDC_STRICT = 1100,
    IDC_CASE_SENSITIVE = 1106,
    IDC_PARENT_VALUES = 1094,
    IDC_NO_NEW_QUESTIONS = 1255,
    IDC_SELECTIVE = 1254,
    IDC_QUESTION_METHODS = 1140,
    IDC_RESPONSE_METHODS = 1141,
    IDC_SELECTED = 1165,
  };
  explicit CNewVolumeMatchingPage(CNewVolumeSheet& sheet);

  int m_matchingMode = 0, m_caseSensitive = 0, m_parentValues = 0, m_noNewQuestions = 0,
      m_selective = 0;
  std::int32_t m_defaultedAncestor = -1;  // the ancestor the parent-values box was last set for
  nuvra_wave::IdArray m_questionMethods, m_responseMethods;
  const nuvra_wave::CWave* m_wave = nullptr;
  std::set<std::int32_t> m_selectedSourceIds;
  platform::ui::CCheckListCtrl* QuestionList() const { return m_questions; }
  platform::ui::CCheckListCtrl* ResponseList() const { return m_responses; }
  platform::ui::CCheckListCtrl* SelectedList() const { return m_selected; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  int OnWizardNext() override;
  bool OnWizardFinish() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void Refresh();
  void UpdateButtons();
  bool IsValid() const;
  void Collect();
  bool HasAncestor() const;

  CNewVolumeSheet& m_sheet;
  platform::ui::CCheckListCtrl *m_questions = nullptr, *m_responses = nullptr,
                               *m_selected = nullptr;
  bool m_lastPage = false;
};

class CNewVolumeAlignmentPage : public platform::ui::CPropertyPage {
 public:
  enum {
    IDD = 159,
    IDC_GROUP = 1086,
    IDC_BY_ORDER = 1087,
    IDC_BY_QUESTION = 1089,
    IDC_MAIN_LABEL = 1120,
    IDC_THIS_LABEL = 1121,
    IDC_MAIN_LIST = 1122,
    IDC_THIS_LIST = 1123,
  };
  explicit CNewVolumeAlignmentPage(CNewVolumeSheet& sheet);

  int m_choice = 0;
  int m_alignByQuestion = 0;
  const nuvra_wave::CWave* m_wave = nullptr;
  std::int32_t m_mainLinkQuestion = 0;
  std::string m_thisLinkQuestion;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnWizardFinish() override;

 private:
  void BuildMainList();
  void BuildThisList();
  void EnableLists(bool enable);
  void UpdateButtons();
  bool HasVolumes() const;

  CNewVolumeSheet& m_sheet;
  CQuestionnaire m_source;
  std::string m_listedPath;
};

class CNewVolumeSheet : public platform::ui::CPropertySheet {
 public:
  CNewVolumeSheet(wxWindow* parent, const nuvra_wave::CCampaign& campaign, unsigned pageMask,
                  std::uint16_t language);
  ~CNewVolumeSheet() override;

  const nuvra_wave::CCampaign& Campaign() const { return m_campaign; }
  std::uint16_t Language() const { return m_language; }
  CNewVolumeSourcePage& Source() { return *m_source; }
  CNewVolumeInheritsFromPage* Inheritance() { return m_inheritance.get(); }
  CNewVolumeMatchingPage& Matching() { return *m_matching; }
  CNewVolumeAlignmentPage* Alignment() { return m_alignment.get(); }
  // The source read at the last Next on the source page (none after a refusal).
  CQuestionnaire* SourceQuestionnaire() { return m_questionnaire.get(); }
  void SetSourceQuestionnaire(std::unique_ptr<CQuestionnaire> source) {
    m_questionnaire = std::move(source);
  }
  // How often the source page read a source (a Back and Next reads again).
  int SourceReads() const { return m_reads; }
  void CountRead() { ++m_reads; }

  // The pages' results, for the new-volume command.
  SNewVolumeResults Results();

  // The application's remembered connection texts: "Connect..." starts from
  // them and stores the dialog's back for the next use.
  std::string m_fieldConnection, m_surveysConnection;

 private:
  const nuvra_wave::CCampaign& m_campaign;
  std::uint16_t m_language;
  std::unique_ptr<CNewVolumeSourcePage> m_source;
  std::unique_ptr<CNewVolumeInheritsFromPage> m_inheritance;
  std::unique_ptr<CNewVolumeMatchingPage> m_matching;
  std::unique_ptr<CNewVolumeAlignmentPage> m_alignment;
  std::unique_ptr<CQuestionnaire> m_questionnaire;
  int m_reads = 0;
};

// Add New Volume on wave `waveID`: the wizard, then on Finish the one
// undoable group (placeholder, new volume, its analysis, placeholder).
// `refresh` rebuilds the views after the group is done, undone or redone
// (with the new volume's id, -1 on undo). Gives the new VolumeID, else -1.
std::int32_t RunAddNewVolume(CWaveAppCore& core, std::int32_t waveID, wxWindow* parent,
                             std::function<void(std::int32_t volumeID)> refresh);

}  // namespace tide
