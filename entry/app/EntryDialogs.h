// NuvraEntry's small dialogs: the agent's names, a whole number in a range,
// the field-survey choice and the three interview filters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/store/FieldSurveys.h"
#include "platform/ui/Dialog.h"

class CQuestion;
class CQuestionnaire;
class wxListBox;

namespace nuvraentry {

using platform::ui::CDataExchange;
using platform::ui::CDialog;
using platform::ui::CDialogControl;

// "New agent" (template 144): OK needs a surname and remembers both names.
class CAgentDlg : public CDialog {
 public:
  enum : int { IDD = 144, IDC_SURNAME = 1020, IDC_FIRSTNAME = 1021 };
  explicit CAgentDlg(wxWindow* parent = nullptr);
  std::string m_surname, m_firstName;

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
};

// A whole number within minimum..maximum (template 145).
class CEnterIntegerDlg : public CDialog {
 public:
  enum : int { IDD = 145, IDC_VALUE = 1021, IDC_LABEL = 1022 };
  CEnterIntegerDlg(std::string caption, std::string label, int value, int minimum, int maximum, wxWindow* parent = nullptr);
  int m_value;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  std::string m_caption, m_label;
  int m_minimum, m_maximum;
};

// "nuvraField tasks" (template 238): where a field survey's questionnaire
// and interviews are, and the two connections.
class CSelectFieldTaskDlg : public CDialog {
 public:
  enum : int {
    IDD = 238,
    IDC_FIELDDB = 1001,
    IDC_QES = 1003,
    IDC_BROWSE = 1004,
    IDC_SURVEYDB = 1005,
    IDC_SURVEYID = 1006,
    IDC_STORAGE = 1007,
    IDC_SURVEYS = 1290
  };
  enum Storage : int { kFromQes = 0, kLegacy = 1, kSingle = 2 };
  explicit CSelectFieldTaskDlg(wxWindow* parent = nullptr);
  int m_storage = kFromQes;
  std::string m_qesPath, m_surveyConnection, m_fieldConnection;
  int m_surveyId = 0;
  const std::vector<CFieldSurvey>& GetSurveys() const { return m_surveys; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  // The field database's surveys into m_surveys; a database that cannot be
  // read is reported and leaves the list as it was.
  bool LoadFieldSurveys();
  void FillSurveyList();
  void OnSurveyChosen();
  void OnFieldConnectionLeft();
  std::vector<CFieldSurvey> m_surveys;
  std::string m_loadedFrom;
};

// The version a new interview of `questionnaire` is keyed in: the clerk's
// choice when the survey has versions and no routing chooses one, else 0.
// `surveyFile`: the file the interview goes to, when it cannot keep versions
// (said before the question).
std::int32_t AskNewInterviewVersion(const CQuestionnaire& questionnaire, wxWindow* parent,
                                    const std::string& surveyFile = {});

// While it lives, the title of `window` (a form or the main window) says that
// the program is waiting for the survey file, and the pointer is busy: a
// save waits for another program's write to the file before it fails.
class CWaitingForFile {
 public:
  explicit CWaitingForFile(wxWindow* window);
  ~CWaitingForFile();
  CWaitingForFile(const CWaitingForFile&) = delete;
  CWaitingForFile& operator=(const CWaitingForFile&) = delete;

 private:
  wxWindow* m_window;
  std::string m_title;
};

// The filter on a closed question's answers (template 175).
class CFastEntryFilterClosedDlg : public CDialog {
 public:
  enum : int { IDD = 175, IDC_RESPONSES = 1000, IDC_MODE = 1048 };
  CFastEntryFilterClosedDlg(const CQuestion& question, std::uint32_t language, wxWindow* parent = nullptr);
  int m_mode = 0;
  std::vector<std::int32_t> m_codes;  // the selected entries' values, in list order
  wxListBox* GetList() const { return m_list; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const CDialogControl& control, wxWindow* parent) override;

 private:
  const CQuestion& m_question;
  std::uint32_t m_language;
  std::vector<std::int32_t> m_values;
  wxListBox* m_list = nullptr;
};

// The filter on a number (template 174).
class CFastEntryFilterNumericDlg : public CDialog {
 public:
  enum : int { IDD = 174, IDC_OPERATOR = 1038, IDC_A = 1053, IDC_B = 1006 };
  CFastEntryFilterNumericDlg(const CQuestion& question, wxWindow* parent = nullptr);
  int m_operator = 2;
  std::string m_a, m_b;
  double m_valueA = 0, m_valueB = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void EnableEdits();
  const CQuestion& m_question;
};

// The filter on an open text (template 272).
class CFastEntryFilterOpenDlg : public CDialog {
 public:
  enum : int { IDD = 272, IDC_TEXT = 1029, IDC_WHOLE = 1030, IDC_CASE = 1031 };
  CFastEntryFilterOpenDlg(const CQuestion& question, wxWindow* parent = nullptr);
  std::string m_text;
  int m_wholeField = 0, m_caseSensitive = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  const CQuestion& m_question;
};

}  // namespace nuvraentry
