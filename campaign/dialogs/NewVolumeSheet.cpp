/*
 * Runs the new-volume wizard and turns its answers into a group of campaign commands.
 * RunAddNewVolume builds the sheet, gives the pages their waves and stored methods before DoModal,
 * and takes the answers through Results after Finish. The pages reach each other through the
 * sheet: the source page's path, type and questionnaire feed the lists of the later pages, and the
 * chosen ancestor steers the matching page. Pages copy their controls into members on Next or
 * Finish, and Results reads only those members. UpdateButtons on each page decides which wizard
 * buttons are offered and runs again whenever a control that matters changes.
 */
#include "campaign/dialogs/NewVolumeSheet.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/dialogs/DBConnectionDlg.h"
#include "campaign/dialogs/MatchingMethods.h"
#include "campaign/dialogs/ReportDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignPaths.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/WaveAppCore.h"
#include "nuvcmn/Question.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

// Of the shell's identifiers (TideGuid.h, whose open end the reconciliation
// headers declare as well).
bool CreateGuid(nuvra_wave::SGuid& guid);

namespace ui = platform::ui;
using ui::CtrlKind;

// The file dialog of a source type: default extension, then filter.
std::pair<const char*, const char*> SourceFileKind(int sourceType) {
  // A filter alternates description and pattern, split by bars. Types outside 1 to 3, 0 among
  // them, get the QES dialog.
  switch (sourceType) {
    case 1:
      return {"mdd", "SPSS meta-data document files (*.mdd)|*.mdd|"};
    case 2:
      return {"sss",
              "Triple-S files (*.sss)|*.sss|SPSS sav files (*.sav)|*.sav|All files (*.*)|*.*|"};
    case 3:
      return {"xls", "Excel files (*.xls)|*.xls|All files (*.*)|*.*|"};
    default:
      return {"qes", "QES Files (*.qes)|*.qes|All Files (*.*)|*.*||"};
  }
}

namespace {

constexpr unsigned IDS_NEW_VOLUME = 63344;

// The size test comes first because std::equal gets no end for the second string. The casts matter
// too: tolower is undefined for a negative char. Only the text is compared, so two spellings of
// one file, such as a relative and an absolute path, count as different.
bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A linkable question: a single or multiple choice.
bool IsLinkType(int type) { return type == 4 || type == 5; }

// The order of the buttons in a radio group is part of the logic. The page reads a group as an
// index (QES 0, Triple-S 1, Dimensions 2; Relative 0, Absolute 1, UNC 2) and maps it through small
// tables in Browse and OnWizardNext, so moving a button here changes what is stored. The interview
// group's index is also used directly as an InterviewSource value.
ui::CDialogTemplate SourceTemplate() {
  using P = CNewVolumeSourcePage;
  return {P::IDD,
          "New Volume Source",
          300,
          232,
          false,
          true,
          {{ui::IDC_STATIC, CtrlKind::Static, "Name:", 7, 9, 40, 8},
           {P::IDC_NAME, CtrlKind::Edit, "", 50, 7, 243, 14},
           {ui::IDC_STATIC, CtrlKind::GroupBox, "Question source", 7, 25, 286, 46},
           {P::IDC_QUESTION_PATH, CtrlKind::Edit, "", 14, 37, 220, 14},
           {P::IDC_QUESTION_BROWSE, CtrlKind::Button, "Browse...", 238, 37, 50, 14},
           {P::IDC_QUESTION_COPY, CtrlKind::CheckBox, "Create working copy of the source file", 14,
            55, 200, 10},
           {P::IDC_TYPE_QES, CtrlKind::RadioButton, "QES", 220, 55, 30, 10,
            ui::kCtrlGroup | ui::kCtrlHidden},
           {P::IDC_TYPE_SSS, CtrlKind::RadioButton, "Triple-S", 220, 55, 30, 10,
            ui::kCtrlHidden | ui::kCtrlDisabled},
           {P::IDC_TYPE_MDD, CtrlKind::RadioButton, "Dimensions", 220, 55, 30, 10,
            ui::kCtrlHidden | ui::kCtrlDisabled},
           {ui::IDC_STATIC, CtrlKind::GroupBox, "Paths", 7, 74, 286, 24},
           {P::IDC_RELATIVE, CtrlKind::RadioButton, "Relative", 14, 84, 60, 10, ui::kCtrlGroup},
           {P::IDC_ABSOLUTE, CtrlKind::RadioButton, "Absolute", 80, 84, 60, 10},
           {P::IDC_UNC, CtrlKind::RadioButton, "UNC", 146, 84, 60, 10},
           {ui::IDC_STATIC, CtrlKind::GroupBox, "Interview source", 7, 101, 286, 124},
           {P::IDC_SAME_FILE, CtrlKind::RadioButton, "Read interviews from the same source file",
            14, 112, 270, 10, ui::kCtrlGroup},
           {P::IDC_OTHER_FILE, CtrlKind::RadioButton, "Read interviews from a different file", 14,
            125, 270, 10},
           {P::IDC_DATABASE, CtrlKind::RadioButton,
            "Read interviews from an NuvraField SQL Server database", 14, 138, 270, 10},
           {P::IDC_INTERVIEW_PATH, CtrlKind::Edit, "", 24, 151, 210, 14},
           {P::IDC_INTERVIEW_BROWSE, CtrlKind::Button, "Browse...", 238, 151, 50, 14},
           {P::IDC_INTERVIEW_COPY, CtrlKind::CheckBox, "Create working copy of the source file", 24,
            168, 200, 10},
           {P::IDC_CONNECTION_LABEL, CtrlKind::Static, "Connection string:", 24, 184, 64, 8},
           {P::IDC_CONNECTION, CtrlKind::Edit, "", 90, 182, 144, 14},
           {P::IDC_CONNECT, CtrlKind::Button, "Connect...", 238, 182, 50, 14},
           {P::IDC_SURVEY_LABEL, CtrlKind::Static, "Survey ID:", 24, 202, 64, 8},
           {P::IDC_SURVEY, CtrlKind::Edit, "", 90, 200, 50, 14, ui::kCtrlNumber},
           {P::IDC_LEGACY, CtrlKind::CheckBox, "Interviews are stored using the Legacy Format", 24,
            214, 264, 10}}};
}

// The list has the Custom kind, so the page makes it itself in CreateCustomControl. The first two
// buttons give m_choice 0 and 1, and OnWizardNext takes an ancestor only for 1.
ui::CDialogTemplate InheritanceTemplate() {
  using P = CNewVolumeInheritsFromPage;
  return {
      P::IDD,
      "New Volume Inheritance",
      300,
      232,
      false,
      true,
      {{P::IDC_NONE, CtrlKind::RadioButton, "Not using inheritance", 7, 7, 200, 10, ui::kCtrlGroup},
       {P::IDC_INHERITS, CtrlKind::RadioButton, "Inherits from another volume", 7, 20, 200, 10},
       {P::IDC_LABEL, CtrlKind::Static, "Ancestor volumes", 7, 36, 200, 8},
       {P::IDC_LIST, CtrlKind::Custom, "", 7, 47, 286, 178}}};
}

// WidenMethodLists finds the captions "Response matching methods:" and "Source questions:" by
// their text in order to move them. Rewording one here without changing it there leaves that
// caption behind when its list moves.
ui::CDialogTemplate MatchingTemplate() {
  using P = CNewVolumeMatchingPage;
  return {P::IDD,
          "New Volume Matching",
          300,
          232,
          false,
          true,
          {{P::IDC_FIRST_SUCCESSFUL, CtrlKind::RadioButton,
            "Match using first successful matching method", 7, 7, 190, 10, ui::kCtrlGroup},
           {P::IDC_STRICT, CtrlKind::RadioButton, "Match strictly using all matching methods", 7,
            19, 190, 10},
           {P::IDC_CASE_SENSITIVE, CtrlKind::CheckBox, "Case-sensitive matching", 7, 33, 190, 10},
           {P::IDC_PARENT_VALUES, CtrlKind::CheckBox,
            "Match using parent volume question and response values", 7, 45, 200, 10},
           {P::IDC_NO_NEW_QUESTIONS, CtrlKind::CheckBox, "Do not add any new questions", 7, 57, 190,
            10},
           {P::IDC_SELECTIVE, CtrlKind::CheckBox, "Match only the selected source questions", 7, 69,
            190, 10},
           {ui::IDC_STATIC, CtrlKind::Static, "Question matching methods:", 7, 84, 100, 8},
           {P::IDC_QUESTION_METHODS, CtrlKind::Custom, "", 7, 94, 100, 131},
           {ui::IDC_STATIC, CtrlKind::Static, "Response matching methods:", 112, 84, 100, 8},
           {P::IDC_RESPONSE_METHODS, CtrlKind::Custom, "", 112, 94, 100, 131},
           {ui::IDC_STATIC, CtrlKind::Static, "Source questions:", 217, 84, 76, 8},
           {P::IDC_SELECTED, CtrlKind::Custom, "", 217, 94, 76, 131}}};
}

// By order is m_choice 0 and by question is 1; OnWizardFinish reads the two lists only for 1.
ui::CDialogTemplate AlignmentTemplate() {
  using P = CNewVolumeAlignmentPage;
  return {P::IDD,
          "New Volume Matching",
          300,
          232,
          false,
          true,
          {{P::IDC_GROUP, CtrlKind::GroupBox, "Interview alignment", 7, 7, 286, 218},
           {P::IDC_BY_ORDER, CtrlKind::RadioButton,
            "Align interviews in this volume to the main volume by interview order", 14, 19, 272,
            10, ui::kCtrlGroup},
           {P::IDC_BY_QUESTION, CtrlKind::RadioButton,
            "Align interviews in this volume to the main order using a common question", 14, 32,
            272, 10},
           {P::IDC_MAIN_LABEL, CtrlKind::Static, "Main volume questions", 14, 48, 130, 8},
           {P::IDC_MAIN_LIST, CtrlKind::ListBox, "", 14, 58, 130, 160},
           {P::IDC_THIS_LABEL, CtrlKind::Static, "This volume questions", 156, 48, 130, 8},
           {P::IDC_THIS_LIST, CtrlKind::ListBox, "", 156, 58, 130, 160}}};
}

// Reads a source on a worker thread behind the progress window.
bool ReadSourceBehindProgress(CQuestionnaire& questionnaire, const std::string& path,
                              int sourceType, std::uint16_t language, wxWindow* parent) {
  // May come back null, which the code below allows for: the read then runs without a progress
  // window.
  CProgressDlg* progress =
      ShowProgressDialog("Loading the Source File", "Reading the variables...", 100, parent);
  // Modal for the read: nothing else takes input until it ends (a second
  // Next would replace the questionnaire under the worker).
  wxWindowDisabler modal(progress ? progress->GetSafeHwnd() : nullptr);
  // The atomic flag is what the two threads share while both run. The plain bool beside it is read
  // only after join, which makes the worker's write visible here.
  std::atomic<bool> done{false};
  bool ok = false;
  // The lambda holds references to locals and parameters, so this function must not return before
  // the thread has been joined.
  std::thread worker([&] {
    ok = ReadQuestionnaireIfEmpty(questionnaire, path, sourceType, 3, language);
    done = true;
  });
  // The read happens elsewhere so that this thread can go on handling events and the progress
  // window repaints. The sleep keeps the wait from using a whole processor.
  while (!done) {
    wxYield();
    wxMilliSleep(10);
  }
  worker.join();
  // The window disabler is still in force here; it ends when the function returns, after the
  // progress window has been told to close.
  if (progress) {
    progress->m_progress->SetValue(100);
    progress->DestroyWindow();
  }
  return ok;
}

}  // namespace

// ---- source page ---------------------------------------------------------

CNewVolumeSourcePage::CNewVolumeSourcePage(CNewVolumeSheet& sheet)
    : CPropertyPage(SourceTemplate()), m_sheet(sheet) {
  // The survey, path and connection boxes need no copy here, since UpdateButtons reads the
  // controls themselves. Only the name is also kept in its member at each change.
  for (int id : {int(IDC_NAME), int(IDC_QUESTION_PATH), int(IDC_INTERVIEW_PATH),
                 int(IDC_CONNECTION), int(IDC_SURVEY)})
    MapChange(id, [this, id] {
      if (id == IDC_NAME) m_name = GetDlgItemText(IDC_NAME);
      UpdateButtons();
    });
  for (int id : {int(IDC_SAME_FILE), int(IDC_OTHER_FILE), int(IDC_DATABASE)})
    MapCommand(id, [this] {
      EnableInterviewControls();
      UpdateButtons();
    });
  for (int id : {int(IDC_TYPE_QES), int(IDC_TYPE_SSS), int(IDC_TYPE_MDD)})
    MapCommand(id, [this, id] {
      // Triple-S and Dimensions rule out the database as interview source. If the same file is not
      // chosen, the other file is ticked before the database button is cleared and disabled, so
      // the group keeps a choice.
      if (id != IDC_TYPE_QES) {
        auto* same = Item<wxRadioButton>(IDC_SAME_FILE);
        if (same && !same->GetValue()) Item<wxRadioButton>(IDC_OTHER_FILE)->SetValue(true);
        if (auto* database = Item<wxRadioButton>(IDC_DATABASE)) {
          database->SetValue(false);
          database->Enable(false);
        }
        // Called by hand because setting a wxRadioButton from code sends no event, so the handlers
        // mapped above do not run.
        EnableInterviewControls();
      }
      UpdateButtons();
    });
  MapCommand(IDC_QUESTION_BROWSE, [this] { Browse(IDC_QUESTION_PATH, true); });
  MapCommand(IDC_INTERVIEW_BROWSE, [this] { Browse(IDC_INTERVIEW_PATH, false); });
  MapCommand(IDC_CONNECT, [this] { Connect(); });
}

// One list serves both directions: UpdateData(true) copies controls into members and
// UpdateData(false) members into controls. The interview path, connection and survey ID are not in
// it; the page reads and writes those controls by their text.
void CNewVolumeSourcePage::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_NAME, m_name);
  ui::DDX_Text(dx, IDC_QUESTION_PATH, m_questionPath);
  ui::DDX_Check(dx, IDC_QUESTION_COPY, m_questionCopy);
  ui::DDX_Check(dx, IDC_INTERVIEW_COPY, m_interviewCopy);
  ui::DDX_Check(dx, IDC_LEGACY, m_legacySql);
  ui::DDX_Radio(dx, IDC_TYPE_QES, m_typeRadio);
  ui::DDX_Radio(dx, IDC_RELATIVE, m_pathRadio);
  ui::DDX_Radio(dx, IDC_SAME_FILE, m_interviewRadio);
}

bool CNewVolumeSourcePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Comes after the base call because it reads the radio buttons, which must show their starting
  // choice by then.
  EnableInterviewControls();
  return true;
}

// Asks the buttons and not m_interviewRadio, which is current only after UpdateData(true). The
// click handlers can therefore use it at once.
InterviewSource CNewVolumeSourcePage::ChosenInterviews() const {
  for (auto [id, kind] : {std::pair{int(IDC_SAME_FILE), InterviewSource::SameFile},
                          std::pair{int(IDC_OTHER_FILE), InterviewSource::OtherFile},
                          std::pair{int(IDC_DATABASE), InterviewSource::Database}})
    if (auto* radio = Item<wxRadioButton>(id); radio && radio->GetValue()) return kind;
  return InterviewSource::None;
}

// At most one of the two groups is enabled, and with the same file chosen neither is. Disabling
// leaves the contents alone, so switching back brings the earlier entries into use again.
void CNewVolumeSourcePage::EnableInterviewControls() {
  const InterviewSource chosen = ChosenInterviews();
  const bool file = chosen == InterviewSource::OtherFile;
  const bool database = chosen == InterviewSource::Database;
  for (int id : {int(IDC_INTERVIEW_PATH), int(IDC_INTERVIEW_BROWSE), int(IDC_INTERVIEW_COPY)})
    EnableItem(id, file);
  for (int id : {int(IDC_CONNECTION_LABEL), int(IDC_CONNECTION), int(IDC_SURVEY_LABEL),
                 int(IDC_SURVEY), int(IDC_LEGACY)})
    EnableItem(id, database);
  EnableItem(IDC_CONNECT, database);
}

void CNewVolumeSourcePage::Connect() {
  CDBConnectionDlg dialog(GetSafeHwnd());
  dialog.m_fieldConnection = m_sheet.m_fieldConnection;
  dialog.m_surveysConnection = m_sheet.m_surveysConnection;
  // atoi gives 0 for an empty or non-numeric box, so the typed text is handed over as well.
  dialog.m_surveyId = std::atoi(GetDlgItemText(IDC_SURVEY).c_str());
  dialog.m_surveyIdText = GetDlgItemText(IDC_SURVEY);
  if (dialog.DoModal() == IDOK) {
    SetDlgItemText(IDC_CONNECTION, dialog.m_surveysConnection);
    // Going through the number tidies the text: "007" comes back as "7".
    m_interviewSurveyId = std::atoi(dialog.m_surveyIdText.c_str());
    SetDlgItemText(IDC_SURVEY, std::to_string(m_interviewSurveyId));
    // The sheet's copies change only on OK. RunAddNewVolume starts them from the settings and
    // writes them back there when the wizard closes.
    m_sheet.m_fieldConnection = dialog.m_fieldConnection;
    m_sheet.m_surveysConnection = dialog.m_surveysConnection;
    if (auto* legacy = Item<wxCheckBox>(IDC_LEGACY))
      legacy->SetValue(dialog.GetSelectedStorageKind() == CDBConnectionDlg::kStorageLegacySql);
  }
  // Brings the members into line with the controls just set, above all m_legacySql with its check
  // box.
  UpdateData(true);
  UpdateButtons();
}

void CNewVolumeSourcePage::UpdateButtons() {
  // Change handlers can run before the page has its sheet or its window; there are no buttons to
  // set then.
  if (!GetSheet() || !GetSafeHwnd()) return;
  SSourcePageState state;
  state.name = GetDlgItemText(IDC_NAME);
  state.questionPath = GetDlgItemText(IDC_QUESTION_PATH);
  state.interviews = ChosenInterviews();
  state.interviewPath = GetDlgItemText(IDC_INTERVIEW_PATH);
  state.connection = GetDlgItemText(IDC_CONNECTION);
  state.surveyId = GetDlgItemText(IDC_SURVEY);
  // This is the first page, so Back is not offered; 0 leaves Next disabled too.
  GetSheet()->SetWizardButtons(IsSourcePageValid(state) ? ui::PSWIZB_NEXT : 0);
}

void CNewVolumeSourcePage::Browse(int pathId, bool nameFromFile) {
  UpdateData(true);
  // Turns the button's place into a source type: QES 0 stays 0, Triple-S 1 becomes 2, Dimensions 2
  // becomes 1. The clamp keeps an index such as -1, no button chosen, inside the table and treats
  // it as QES.
  const int type = std::array{0, 2, 1}[static_cast<std::size_t>(std::clamp(m_typeRadio, 0, 2))];
  ui::FileDialogRequest request;
  request.defaultExtension = SourceFileKind(type).first;
  request.filter = SourceFileKind(type).second;
  std::vector<std::string> paths;
  // A cancelled dialog leaves the path, the name and the buttons as they were.
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  SetDlgItemText(pathId, paths.front());
  // Only the question file suggests a name, and only while the box is empty, so a name the user
  // typed is not replaced.
  if (nameFromFile && GetDlgItemText(IDC_NAME).empty()) {
    m_name = VolumeNameFromPath(paths.front());
    SetDlgItemText(IDC_NAME, m_name);
  }
  UpdateButtons();
}

bool CNewVolumeSourcePage::OnSetActive() {
  CPropertyPage::OnSetActive();
  GetSheet()->SetWindowText(GetCaption());
  GetSheet()->SetWizardButtons(0);
  UpdateButtons();
  return true;
}

// The upper limit of 50 is enforced here: IsSourcePageValid asks only that the name is not empty,
// so Next can be offered for a name that is too long. Returning false keeps the page open.
bool CNewVolumeSourcePage::OnKillActive() {
  const std::string error = VolumeNameLengthError(GetDlgItemText(IDC_NAME));
  if (error.empty()) return CPropertyPage::OnKillActive();
  AfxMessageBox(error, MB_ICONWARNING);
  return false;
}

// Returns 0 to go on and -1 to stay. On a stay the sheet's questionnaire has been dropped again.
int CNewVolumeSourcePage::OnWizardNext() {
  wxBusyCursor wait;
  UpdateData(true);
  m_sourceType = std::array{0, 2, 1}[static_cast<std::size_t>(std::clamp(m_typeRadio, 0, 2))];
  // Button places are not the stored codes: Relative 0 becomes 1, Absolute 1 becomes 0 and UNC
  // stays 2.
  m_pathFormat = std::array{1, 0, 2}[static_cast<std::size_t>(std::clamp(m_pathRadio, 0, 2))];
  // Kept as the raw index. Results casts it to InterviewSource, whose values 0, 1 and 2 follow the
  // order of the buttons.
  m_interviewKind = m_interviewRadio;
  // A typed name is taken from the current folder now: the campaign stores it
  // relative to its own file, which may lie anywhere.
  m_questionPath = nuvra_wave::AbsoluteFilePath(m_questionPath);
  if (m_interviewRadio == 0) {
    m_interviewSource = m_questionPath;
  } else if (m_interviewRadio == 1) {
    m_interviewSource = nuvra_wave::AbsoluteFilePath(GetDlgItemText(IDC_INTERVIEW_PATH));
  } else {
    // A connection string is no path, so it must not go through AbsoluteFilePath.
    m_interviewSource = GetDlgItemText(IDC_CONNECTION);
    m_interviewSurveyId = std::atoi(GetDlgItemText(IDC_SURVEY).c_str());
  }
  // Each Next starts from an empty questionnaire, so coming back and choosing another file leaves
  // no questions of the former one behind.
  m_sheet.SetSourceQuestionnaire(std::make_unique<CQuestionnaire>());
  // The sheet owns the object. The reference is void once SetSourceQuestionnaire is called again,
  // so the texts below are built before the questionnaire is dropped.
  CQuestionnaire& source = *m_sheet.SourceQuestionnaire();
  m_sheet.CountRead();
  const bool read = ReadSourceBehindProgress(source, m_questionPath, m_sourceType,
                                             m_sheet.Language(), m_sheet.GetSafeHwnd());
  // A file that cannot be read gives no volume; two items under one code
  // would both land on one campaign item: such sources are refused, not
  // warned about.
  if (const std::string refused = read ? RefusedSourceText(m_questionPath, source)
                                       : SourceUnreadableText(m_questionPath, source.GetLastError());
      !refused.empty()) {
    AfxMessageBox(refused, MB_ICONSTOP | MB_OK);
    m_sheet.SetSourceQuestionnaire(nullptr);
    return -1;
  }
  // Duplicates are only a warning: Yes keeps the questionnaire and goes on, No drops it and stays
  // on the page.
  const std::vector<std::string> duplicates = DuplicatedShortcuts(source);
  if (duplicates.empty()) return 0;
  const std::string warning = SourceWarningText(false, source.GetLastError(), duplicates);
  if (AfxMessageBox(warning, MB_ICONWARNING | MB_YESNO) == IDYES) return 0;
  m_sheet.SetSourceQuestionnaire(nullptr);
  return -1;
}

// The exchange puts the question path back as typed, over the absolute one that OnWizardNext had
// stored.
bool CNewVolumeSourcePage::OnWizardFinish() {
  UpdateData(true);
  return true;
}

// ---- inheritance page ------------------------------------------------------

CNewVolumeInheritsFromPage::CNewVolumeInheritsFromPage(CNewVolumeSheet& sheet)
    : CPropertyPage(InheritanceTemplate()), m_sheet(sheet) {
  // The selected row survives being disabled. OnWizardNext ignores it while this button is chosen.
  MapCommand(IDC_NONE, [this] {
    EnableItem(IDC_LABEL, false);
    EnableItem(IDC_LIST, false);
    UpdateButtons();
  });
  MapCommand(IDC_INHERITS, [this] {
    EnableItem(IDC_LABEL, true);
    EnableItem(IDC_LIST, true);
    UpdateButtons();
  });
}

wxWindow* CNewVolumeInheritsFromPage::CreateCustomControl(const ui::CDialogControl& control,
                                                          wxWindow* parent) {
  // Every other control is left to the base class.
  if (control.id != IDC_LIST) return CPropertyPage::CreateCustomControl(control, parent);
  auto* list = new wxListView(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  // The row number is an index into m_rowEnabled, which BuildList fills in row order. Rows are
  // inserted before their flag is added, so the size is tested first.
  list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
    const long row = event.GetIndex();
    // A volume that already has an inheritor cannot be chosen.
    if (row >= 0 && row < static_cast<long>(m_rowEnabled.size()) && !m_rowEnabled[row])
      m_list->Select(row, false);
    UpdateButtons();
  });
  list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
  return list;
}

void CNewVolumeInheritsFromPage::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Radio(dx, IDC_NONE, m_choice);
}

bool CNewVolumeInheritsFromPage::OnInitDialog() {
  // Set before the base call so that the member is ready for whatever that call sets off.
  // UpdateButtons returns early while it is null.
  m_list = Item<wxListView>(IDC_LIST);
  CPropertyPage::OnInitDialog();
  // The last column takes what the integer divisions leave. At 400 pixels the columns are 178, 80
  // and 138 wide, 4 less than the client area.
  const int width = m_list->GetClientSize().x;
  m_list->AppendColumn("Volume name", wxLIST_FORMAT_LEFT, width * 45 / 100 - 2);
  m_list->AppendColumn("Relative size", wxLIST_FORMAT_LEFT, width * 20 / 100);
  m_list->AppendColumn("Inheritance compatibility", wxLIST_FORMAT_LEFT,
                       width - width * 45 / 100 - width * 20 / 100 - 2);
  return true;
}

// Needs m_precedingWave, which OnSetActive tests before calling. Rows, item data and m_rowEnabled
// are renewed together and must stay in step.
void CNewVolumeInheritsFromPage::BuildList() {
  m_list->DeleteAllItems();
  m_rowEnabled.clear();
  const CNewVolumeSourcePage& source = m_sheet.Source();
  // A local questionnaire takes this reading, so the one the sheet keeps for the matching page is
  // untouched.
  CQuestionnaire questionnaire;
  const bool read = ReadQuestionnaireIfEmpty(questionnaire, source.m_questionPath,
                                             source.m_sourceType, 1, m_sheet.Language());
  for (const auto& volume : m_precedingWave->Volumes) {
    // If the file cannot be read, both stay 0 and the volumes are still listed, with "0.00%" and
    // "0.00% (poor)".
    float size = 0, similarity = 0;
    if (read) MeasureSourceLikeness(m_sheet.Campaign(), *volume, questionnaire, size, similarity);
    const long row = m_list->InsertItem(
        m_list->GetItemCount(), wxString::FromUTF8(m_precedingWave->Name + " - " + volume->Name));
    m_list->SetItem(row, 1, wxString::FromUTF8(RelativeSizeText(size)));
    m_list->SetItem(row, 2, wxString::FromUTF8(CompatibilityText(similarity)));
    // OnWizardNext takes the ancestor's ID from here, so a row need not be traced back to its
    // volume.
    m_list->SetItemData(row, volume->VolumeID);
    // A volume with inheritors stays visible but grey. The colour alone blocks nothing; the flag
    // stored below is what the selection handler goes by.
    const bool enabled = volume->Inheritors.empty();
    if (!enabled)
      m_list->SetItemTextColour(row, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    m_rowEnabled.push_back(enabled);
  }
  // The only volume that can be inherited from is chosen already.
  if (m_list->GetItemCount() == 1 && m_rowEnabled.front()) m_list->Select(0);
}

bool CNewVolumeInheritsFromPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  GetSheet()->SetWindowText(GetCaption());
  if (m_precedingWave) {
    const std::string& path = m_sheet.Source().m_questionPath;
    // Reading the file and measuring each volume is repeated only for another source path or an
    // empty list. Otherwise the list stays, and with it the user's selection.
    if (!SamePathIgnoringCase(path, m_listedPath) || m_list->GetItemCount() == 0) {
      BuildList();
      m_listedPath = path;
    }
    const bool inherits = Item<wxRadioButton>(IDC_INHERITS)->GetValue();
    EnableItem(IDC_LABEL, inherits);
    EnableItem(IDC_LIST, inherits);
  } else {
    // Without a preceding wave there is nothing to inherit from. The choice is forced to none in
    // the member first, then pushed to the buttons.
    m_choice = 0;
    UpdateData(false);
    EnableItem(IDC_INHERITS, false);
    EnableItem(IDC_LABEL, false);
    EnableItem(IDC_LIST, false);
  }
  UpdateButtons();
  return true;
}

void CNewVolumeInheritsFromPage::UpdateButtons() {
  if (!GetSheet() || !m_list) return;
  const bool none = Item<wxRadioButton>(IDC_NONE)->GetValue();
  const bool inherits = Item<wxRadioButton>(IDC_INHERITS)->GetValue();
  // Inheriting needs one selected row; a disabled row is deselected by its handler and so does not
  // count.
  const bool can = none || (inherits && m_list->GetSelectedItemCount() == 1);
  GetSheet()->SetWizardButtons(ui::PSWIZB_BACK | (can ? ui::PSWIZB_NEXT : 0));
}

int CNewVolumeInheritsFromPage::OnWizardNext() {
  UpdateData(true);
  // Reset first, so that going back and choosing no inheritance removes an ancestor taken on an
  // earlier pass.
  m_ancestor = -1;
  if (m_choice == 1 && m_list->GetFirstSelected() >= 0)
    m_ancestor = static_cast<std::int32_t>(m_list->GetItemData(m_list->GetFirstSelected()));
  return 0;
}

// ---- matching page -----------------------------------------------------------

CNewVolumeMatchingPage::CNewVolumeMatchingPage(CNewVolumeSheet& sheet)
    : CPropertyPage(MatchingTemplate()), m_sheet(sheet) {
  MapCommand(IDC_SELECTIVE, [this] {
    // IsValid looks at m_selective and not at the check box, so the member must be refreshed
    // before UpdateButtons runs.
    UpdateData(true);
    EnableItem(IDC_SELECTED, m_selective != 0);
    UpdateButtons();
  });
}

wxWindow* CNewVolumeMatchingPage::CreateCustomControl(const ui::CDialogControl& control,
                                                      wxWindow* parent) {
  if (control.id != IDC_QUESTION_METHODS && control.id != IDC_RESPONSE_METHODS &&
      control.id != IDC_SELECTED)
    return CPropertyPage::CreateCustomControl(control, parent);
  auto* list = new ui::CCheckListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                      wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  // Only the method lists may be reordered, as Collect saves their codes in row order. In the
  // source list the row number is the question's index, so moving a row would tick the wrong
  // question.
  if (control.id != IDC_SELECTED) list->AllowDragReorder(true);
  list->Bind(ui::EVT_CHECKLIST_CHECKED, [this](wxCommandEvent&) { UpdateButtons(); });
  // The header carries a check box for the column. Skip lets the list handle the click itself, and
  // CallAfter puts the button update off until that is done; updating at once would judge the old
  // ticks.
  list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
    event.Skip();
    GetSafeHwnd()->CallAfter([this] { UpdateButtons(); });
  });
  return list;
}

// The three lists are not exchanged here. Collect reads them, so UpdateData(true) alone leaves the
// method codes as they were.
void CNewVolumeMatchingPage::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Radio(dx, IDC_FIRST_SUCCESSFUL, m_matchingMode);
  ui::DDX_Check(dx, IDC_CASE_SENSITIVE, m_caseSensitive);
  ui::DDX_Check(dx, IDC_PARENT_VALUES, m_parentValues);
  ui::DDX_Check(dx, IDC_NO_NEW_QUESTIONS, m_noNewQuestions);
  ui::DDX_Check(dx, IDC_SELECTIVE, m_selective);
}

// False when the sheet has no inheritance page, and also until that page's OnWizardNext has stored
// an ancestor.
bool CNewVolumeMatchingPage::HasAncestor() const {
  CNewVolumeInheritsFromPage* inheritance = m_sheet.Inheritance();
  return inheritance && inheritance->m_ancestor != -1;
}

namespace {

// A header text's width as the list's header draws it, margins included.
int MatchingHeaderWidth(wxListCtrl& list, const wxString& text) {
  wxWindow* header = &list;
  // Where the list draws its header in a child window, that window's font is the one that counts.
  // Without such a child the list itself is measured.
  for (wxWindow* child : list.GetChildren())
    if (wxString(child->GetClassInfo()->GetClassName()) == "wxListHeaderWindow") header = child;
  return header->GetTextExtent(text).GetWidth() +
         2 * wxRendererNative::Get().GetHeaderButtonMargin(header) + 4;
}

// A fifth of the width, but no less than the word plus 40 pixels. With a 45 pixel word, a width of
// 300 gives 85 (58 would be too little) and a width of 600 gives 118.
int EnableColumnWidth(wxListCtrl& list, int width) {
  return std::max(width * 20 / 100 - 2, list.GetTextExtent("Enable").GetWidth() + 40);
}

// The method lists as wide as their two headers need, in this toolkit's
// header font, the room taken from the source questions' list beside them
// (the page's layout in dialog units leaves them too narrow for it).
void WidenMethodLists(wxWindow& page, wxListCtrl& questions, wxListCtrl& responses,
                      wxListCtrl& selected) {
  const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &questions);
  const int method = MatchingHeaderWidth(questions, "Matching method");
  const int border = questions.GetSize().x - questions.GetClientSize().x;
  // Found by steps of two pixels because the "Enable" column takes a share of the width and so may
  // grow along with it.
  int width = questions.GetSize().x;
  while (width < EnableColumnWidth(questions, width - border) + method + bar + border + 4) width += 2;
  // What the source list can give up while its own header still fits. It may be negative, which
  // counts as 0 below.
  const int spare = selected.GetSize().x -
                    (MatchingHeaderWidth(selected, "Shortcut") + 40 + bar + border);
  // Both method lists grow by the same amount, so the source list pays twice and only half the
  // spare room may be used. With 50 wanted and 60 spare, each list grows by 30 and the source list
  // shrinks by 60.
  const int grow = std::min(width - questions.GetSize().x, std::max(0, spare / 2));
  if (grow <= 0) return;
  // A caption that is not found gives null and is simply not moved.
  const auto label = [&page](const char* text) -> wxWindow* {
    for (wxWindow* child : page.GetChildren())
      if (child->GetLabel() == text) return child;
    return nullptr;
  };
  questions.SetSize(questions.GetSize() + wxSize(grow, 0));
  if (wxWindow* l = label("Response matching methods:")) l->Move(l->GetPosition() + wxPoint(grow, 0));
  // Both rectangles are taken before either list moves. The response list shifts once and widens
  // once; the source list shifts twice and loses as much, so its right edge stays where it was.
  const wxRect r = responses.GetRect(), q = selected.GetRect();
  responses.SetSize(r.x + grow, r.y, r.width + grow, r.height);
  if (wxWindow* l = label("Source questions:")) l->Move(l->GetPosition() + wxPoint(2 * grow, 0));
  selected.SetSize(q.x + 2 * grow, q.y, q.width - 2 * grow, q.height);
}

}  // namespace

bool CNewVolumeMatchingPage::OnInitDialog() {
  m_questions = Item<ui::CCheckListCtrl>(IDC_QUESTION_METHODS);
  m_responses = Item<ui::CCheckListCtrl>(IDC_RESPONSE_METHODS);
  m_selected = Item<ui::CCheckListCtrl>(IDC_SELECTED);
  CPropertyPage::OnInitDialog();
  EnableItem(IDC_PARENT_VALUES, HasAncestor());
  // Must come before the columns are added, since their widths are worked out from the lists'
  // client sizes.
  WidenMethodLists(*GetSafeHwnd(), *m_questions, *m_responses, *m_selected);
  const auto fill = [](ui::CCheckListCtrl& list, MatchingKind kind,
                       const nuvra_wave::IdArray& stored, std::uint32_t emptyDefault) {
    const int w = list.GetClientSize().x;
    // The header's check box and its whole word, however narrow the list.
    const int first = EnableColumnWidth(list, w);
    list.AppendColumn("Enable", wxLIST_FORMAT_CENTRE, first);
    // The header reads whole, however narrow the list: the list scrolls.
    const int header = MatchingHeaderWidth(list, "Matching method");
    list.AppendColumn("Matching method", wxLIST_FORMAT_LEFT, std::max(w - first - 4, header));
    list.ShowHeaderCheck(true);
    for (const SMatchingMethodRow& row : BuildMatchingMethodTable(kind, stored, emptyDefault)) {
      const long item = list.AppendRow({"", wxString::FromUTF8(row.name)}, row.enabled);
      // The code travels as item data because the rows can be dragged: Collect asks a row for its
      // code and does not work it out from the position.
      list.SetItemData(item, row.code);
      list.SetCellToolTip(item, 0, "Enable/disable this matching method");
      list.SetCellToolTip(item, 1, wxString::FromUTF8(row.tooltip));
    }
  };
  // At this point the members hold the methods of the reference volume, if RunAddNewVolume found
  // one. Collect later replaces them with the ticked codes.
  fill(*m_questions, MatchingKind::Questions, m_questionMethods, kPageQuestionEmptyDefault);
  fill(*m_responses, MatchingKind::Responses, m_responseMethods, kPageResponseEmptyDefault);
  m_selected->AppendColumn("Shortcut", wxLIST_FORMAT_LEFT, m_selected->GetClientSize().x - 2);
  return true;
}

bool CNewVolumeMatchingPage::OnSetActive() {
  // Without an alignment page this one ends the wizard, and UpdateButtons offers Finish in place
  // of Next.
  m_lastPage = m_sheet.Alignment() == nullptr;
  CPropertyPage::OnSetActive();
  // Matching with the ancestor's own source texts is what keeps the hand
  // matchings of the wave before when the source renames an item again, so
  // an inheriting volume starts with it; a box the user set stays as set
  // while the ancestor stays the same.
  CNewVolumeInheritsFromPage* inheritance = m_sheet.Inheritance();
  const std::int32_t ancestor = inheritance ? inheritance->m_ancestor : -1;
  if (ancestor != m_defaultedAncestor) {
    // Remembering the ancestor makes this happen once per change. Going from none to volume 12
    // ticks the box; if the user clears it, goes back and returns with 12, it stays clear; with
    // volume 15 it is ticked again, and with none it is cleared.
    m_defaultedAncestor = ancestor;
    m_parentValues = ancestor != -1;
    UpdateData(false);
  }
  GetSheet()->SetWindowText(GetCaption());
  Refresh();
  return true;
}

// Filled anew at each visit because the source page may have read another file. Rows follow the
// questionnaire's order without gaps, which Collect relies on. Without a questionnaire the list
// stays empty.
void CNewVolumeMatchingPage::Refresh() {
  wxBusyCursor wait;
  m_selected->DeleteAllRows();
  if (const CQuestionnaire* source = m_sheet.SourceQuestionnaire())
    for (int i = 0; i < source->GetNbreQuestion(); ++i)
      m_selected->AppendRow({wxString::FromUTF8(source->GetQuestion(i).GetShortcut())});
  EnableItem(IDC_SELECTED, m_selective != 0);
  EnableItem(IDC_PARENT_VALUES, HasAncestor());
  UpdateButtons();
}

// Each method list needs a tick. The source list counts only in selective mode, where it needs at
// least one ticked question.
bool CNewVolumeMatchingPage::IsValid() const {
  if (!m_questions->AnyEnabledChecked() || !m_responses->AnyEnabledChecked()) return false;
  if (!m_selective) return true;
  for (long row = 0; row < m_selected->GetRowCount(); ++row)
    if (m_selected->IsChecked(row)) return true;
  return false;
}

void CNewVolumeMatchingPage::UpdateButtons() {
  // The list pointers are null until OnInitDialog, and IsValid would use them.
  if (!GetSheet() || !m_questions) return;
  const bool valid = IsValid();
  unsigned buttons = ui::PSWIZB_BACK;
  // As the last page it shows Finish in either state, disabled while the choices are incomplete.
  // Before an alignment page, Next is simply not offered until they are complete.
  if (m_lastPage)
    buttons |= valid ? ui::PSWIZB_FINISH : ui::PSWIZB_DISABLEDFINISH;
  else if (valid)
    buttons |= ui::PSWIZB_NEXT;
  GetSheet()->SetWizardButtons(buttons);
}

void CNewVolumeMatchingPage::Collect() {
  UpdateData(true);
  // Codes are gathered from top to bottom, so the order the user dragged the methods into is the
  // order that is stored.
  const auto ticked = [](const ui::CCheckListCtrl& list) {
    nuvra_wave::IdArray codes;
    for (long row = 0; row < list.GetRowCount(); ++row)
      if (list.IsChecked(row)) codes.push_back(static_cast<std::uint32_t>(list.GetItemData(row)));
    return codes;
  };
  m_questionMethods = ticked(*m_questions);
  m_responseMethods = ticked(*m_responses);
  if (m_selective) {
    // Emptied first, so a second pass through the page does not add to the questions of the first.
    m_selectedSourceIds.clear();
    const CQuestionnaire* source = m_sheet.SourceQuestionnaire();
    // The bounds guard against a missing questionnaire and against rows beyond its questions. What
    // is stored is the question's code, not its row.
    for (long row = 0; source && row < m_selected->GetRowCount(); ++row)
      if (m_selected->IsChecked(row) && row < source->GetNbreQuestion())
        m_selectedSourceIds.insert(source->GetQuestion(static_cast<int>(row)).GetCodeQuestion());
  }
}

// Next and Finish both have to collect: the alignment page and Results read the members, not the
// lists.
int CNewVolumeMatchingPage::OnWizardNext() {
  Collect();
  return 0;
}

bool CNewVolumeMatchingPage::OnWizardFinish() {
  Collect();
  return true;
}

// ---- alignment page ------------------------------------------------------------

CNewVolumeAlignmentPage::CNewVolumeAlignmentPage(CNewVolumeSheet& sheet)
    : CPropertyPage(AlignmentTemplate()), m_sheet(sheet) {
  MapCommand(IDC_BY_ORDER, [this] {
    EnableLists(false);
    UpdateButtons();
  });
  MapCommand(IDC_BY_QUESTION, [this] {
    EnableLists(true);
    UpdateButtons();
  });
  // A selection in either list may be the one that completes the pair.
  MapCommand(IDC_MAIN_LIST, [this] { UpdateButtons(); });
  MapCommand(IDC_THIS_LIST, [this] { UpdateButtons(); });
}

void CNewVolumeAlignmentPage::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Radio(dx, IDC_BY_ORDER, m_choice);
}

// Without a volume in the wave there is nothing to align with, and UpdateButtons then allows
// Finish at once.
bool CNewVolumeAlignmentPage::HasVolumes() const { return m_wave && !m_wave->Volumes.empty(); }

void CNewVolumeAlignmentPage::EnableLists(bool enable) {
  for (int id : {int(IDC_MAIN_LABEL), int(IDC_THIS_LABEL), int(IDC_MAIN_LIST), int(IDC_THIS_LIST)})
    EnableItem(id, enable);
}

// The wave's first volume is the main one. Once it is reconciled, its matched campaign questions
// are offered; before that, the questions are read from its source file.
void CNewVolumeAlignmentPage::BuildMainList() {
  wxListBox* list = Item<wxListBox>(IDC_MAIN_LIST);
  list->Clear();
  if (!HasVolumes()) return;
  const nuvra_wave::CVolume& main = *m_wave->Volumes.front();
  if (main.Status != nuvra_wave::CVolume::kStatusUnreconciled) {
    // The set lists each ID once and in ascending order, which becomes the order of the rows.
    std::set<std::int32_t> ids;
    main.GetMatchedQuestionIDsAt(main.VolumeID, ids);
    for (std::int32_t id : ids) {
      const nuvra_wave::CQuestion* question = m_sheet.Campaign().FindQuestion(id);
      if (!question || question->QuestionID == 1 || !IsLinkType(question->QuestionType)) continue;
      const int row = list->Append(wxString::FromUTF8(question->Shortcut));
      // The client data pointer carries the number itself. It points to nothing and must not be
      // dereferenced or freed.
      list->SetClientData(row, reinterpret_cast<void*>(static_cast<std::intptr_t>(id)));
    }
    return;
  }
  CQuestionnaire source;
  // On failure the list stays empty, and OnInitDialog then disables the alignment choice.
  if (!ReadQuestionnaireIfEmpty(source, main.MetaData.SourceString, main.SourceType, 1,
                                m_sheet.Language()))
    return;
  for (int i = 0; i < source.GetNbreQuestion(); ++i) {
    // The leading :: picks the questionnaire's question class; the campaign has its own CQuestion
    // in nuvra_wave.
    const ::CQuestion& question = source.GetQuestion(i);
    if (!IsLinkType(question.GetTypeQuestion())) continue;
    // An empty set means no restriction; otherwise only the questions named in it can be linked.
    if (!main.ReconciliationSourceQuestionIDs.empty() &&
        !main.ReconciliationSourceQuestionIDs.count(question.GetCodeQuestion()))
      continue;
    const int row = list->Append(wxString::FromUTF8(question.GetShortcut()));
    // The minus sign keeps source codes apart from the campaign IDs of the other branch: source
    // question 12 is stored as -12, campaign question 12 as 12.
    list->SetClientData(
        row, reinterpret_cast<void*>(static_cast<std::intptr_t>(-question.GetCodeQuestion())));
  }
}

void CNewVolumeAlignmentPage::BuildThisList() {
  wxListBox* list = Item<wxListBox>(IDC_THIS_LIST);
  list->Clear();
  const CNewVolumeSourcePage& page = m_sheet.Source();
  // Kept as a member because the rows hold indexes into it, and OnWizardFinish looks the chosen
  // one up there. List and questionnaire must therefore be renewed together.
  m_source = CQuestionnaire();
  if (!ReadQuestionnaireIfEmpty(m_source, page.m_questionPath, page.m_sourceType, 1,
                                m_sheet.Language()))
    return;
  // Questions left out on the matching page cannot serve as a link. An empty set lets them all
  // through.
  const std::set<std::int32_t>& selected = m_sheet.Matching().m_selectedSourceIds;
  for (int i = 0; i < m_source.GetNbreQuestion(); ++i) {
    const ::CQuestion& question = m_source.GetQuestion(i);
    if (!IsLinkType(question.GetTypeQuestion())) continue;
    if (!selected.empty() && !selected.count(question.GetCodeQuestion())) continue;
    const int row = list->Append(wxString::FromUTF8(question.GetShortcut()));
    list->SetClientData(row, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
  }
}

bool CNewVolumeAlignmentPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  BuildMainList();
  BuildThisList();
  m_listedPath = m_sheet.Source().m_questionPath;
  // A common question needs a candidate on both sides. If either list is empty, the whole choice
  // is disabled and not just the second button.
  const bool possible = HasVolumes() && !Item<wxListBox>(IDC_MAIN_LIST)->IsEmpty() &&
                        !Item<wxListBox>(IDC_THIS_LIST)->IsEmpty();
  for (int id : {int(IDC_GROUP), int(IDC_BY_ORDER), int(IDC_BY_QUESTION)}) EnableItem(id, possible);
  // The lists start disabled and are enabled by a click on the by-question button.
  EnableLists(false);
  return true;
}

bool CNewVolumeAlignmentPage::OnSetActive() {
  CPropertyPage::OnSetActive();
  GetSheet()->SetWindowText(GetCaption());
  // The main list comes from the wave, not from the new source file, so only the other list is
  // built again.
  if (HasVolumes() && !SamePathIgnoringCase(m_sheet.Source().m_questionPath, m_listedPath)) {
    BuildThisList();
    m_listedPath = m_sheet.Source().m_questionPath;
  }
  UpdateButtons();
  return true;
}

void CNewVolumeAlignmentPage::UpdateButtons() {
  if (!GetSheet()) return;
  // Aligning by order needs nothing more, while a common question needs a selection in both lists.
  const bool valid = !HasVolumes() || Item<wxRadioButton>(IDC_BY_ORDER)->GetValue() ||
                     (Item<wxListBox>(IDC_MAIN_LIST)->GetSelection() != wxNOT_FOUND &&
                      Item<wxListBox>(IDC_THIS_LIST)->GetSelection() != wxNOT_FOUND);
  GetSheet()->SetWizardButtons(ui::PSWIZB_BACK |
                               (valid ? ui::PSWIZB_FINISH : ui::PSWIZB_DISABLEDFINISH));
}

bool CNewVolumeAlignmentPage::OnWizardFinish() {
  UpdateData(true);
  // Cleared first, so that an earlier choice of a common question does not outlast a change to
  // interview order.
  m_alignByQuestion = 0;
  if (m_choice == 1) {
    wxListBox* main = Item<wxListBox>(IDC_MAIN_LIST);
    wxListBox* own = Item<wxListBox>(IDC_THIS_LIST);
    // Returning false keeps the wizard open; past this point both selections are valid list
    // positions.
    if (main->GetSelection() == wxNOT_FOUND || own->GetSelection() == wxNOT_FOUND) return false;
    // The cast goes through intptr_t, which can hold a pointer, before narrowing. A negative
    // number, standing for a source question, comes through intact.
    m_mainLinkQuestion = static_cast<std::int32_t>(
        reinterpret_cast<std::intptr_t>(main->GetClientData(main->GetSelection())));
    const int index =
        static_cast<int>(reinterpret_cast<std::intptr_t>(own->GetClientData(own->GetSelection())));
    // This list holds indexes and not IDs, so the index is first turned into the question's code.
    // It is stored as text, unlike the main link.
    m_thisLinkQuestion = std::to_string(m_source.GetQuestion(index).GetCodeQuestion());
    m_alignByQuestion = 1;
  }
  return true;
}

// ---- sheet -----------------------------------------------------------------------

CNewVolumeSheet::CNewVolumeSheet(wxWindow* parent, const nuvra_wave::CCampaign& campaign,
                                 unsigned pageMask, std::uint16_t language)
    : CPropertySheet("Sheet", parent), m_campaign(campaign), m_language(language) {
  // The sheet's smart pointers own the pages, and AddPage gets plain pointers. The order of the
  // calls is the order of the wizard's steps. An optional page left out of the mask stays null, so
  // users of Inheritance() and Alignment() must test for that.
  m_source = std::make_unique<CNewVolumeSourcePage>(*this);
  AddPage(m_source.get());
  if (pageMask & kNewVolumeInheritancePage) {
    m_inheritance = std::make_unique<CNewVolumeInheritsFromPage>(*this);
    AddPage(m_inheritance.get());
  }
  m_matching = std::make_unique<CNewVolumeMatchingPage>(*this);
  AddPage(m_matching.get());
  if (pageMask & kNewVolumeAlignmentPage) {
    m_alignment = std::make_unique<CNewVolumeAlignmentPage>(*this);
    AddPage(m_alignment.get());
  }
  SetApplyButton(false);
}

CNewVolumeSheet::~CNewVolumeSheet() = default;

// Must run before the new-volume command: waveHeldVolume looks at the wave's live volume list,
// which is no longer empty once the new volume is in it.
SNewVolumeResults CNewVolumeSheet::Results() {
  SNewVolumeResults r;
  const CNewVolumeSourcePage& s = *m_source;
  r.name = s.m_name;
  // The page's fields are read again on Finish: a typed name is taken from
  // the current folder here too.
  r.questionPath = nuvra_wave::AbsoluteFilePath(s.m_questionPath);
  r.sourceType = s.m_sourceType;
  r.pathFormat = s.m_pathFormat;
  r.questionSurveyId = s.m_questionSurveyId;
  r.interviews = static_cast<InterviewSource>(s.m_interviewKind);
  // Only file sources are made absolute; for a database this field holds the connection string.
  r.interviewSource = r.interviews == InterviewSource::Database ? s.m_interviewSource
                                                                 : nuvra_wave::AbsoluteFilePath(s.m_interviewSource);
  r.interviewSurveyId = s.m_interviewSurveyId;
  r.legacySql = s.m_legacySql;
  r.ancestorId = m_inheritance ? m_inheritance->m_ancestor : -1;
  const CNewVolumeMatchingPage& m = *m_matching;
  r.matchingMode = m.m_matchingMode;
  r.questionMethods = m.m_questionMethods;
  r.responseMethods = m.m_responseMethods;
  r.caseSensitive = m.m_caseSensitive;
  r.parentValues = m.m_parentValues;
  r.noNewQuestions = m.m_noNewQuestions;
  r.selective = m.m_selective;
  r.selectedSourceIds = m.m_selectedSourceIds;
  r.waveHeldVolume = m_alignment && m_alignment->m_wave && !m_alignment->m_wave->Volumes.empty();
  // Without the alignment page the defaults remain, and MakeNewVolumeValues then chooses interview
  // order.
  if (m_alignment) {
    r.alignByQuestion = m_alignment->m_alignByQuestion;
    r.mainLinkQuestion = m_alignment->m_mainLinkQuestion;
    r.thisLinkQuestion = m_alignment->m_thisLinkQuestion;
  }
  return r;
}

// ---- the command ---------------------------------------------------------------------

std::int32_t RunAddNewVolume(CWaveAppCore& core, std::int32_t waveID, wxWindow* parent,
                             std::function<void(std::int32_t)> refresh) {
  nuvra_wave::CCampaign* campaign = core.GetCampaign();
  // -1 is the answer for each way of ending without a volume: no campaign, a busy core, an unknown
  // wave, a cancelled wizard or a failed command.
  if (!campaign || core.IsBusy()) return -1;
  nuvra_wave::CWave* wave = campaign->FindWave(waveID);
  if (!wave) return -1;
  // Found by its order number and not by its place in the list. Wave 4 looks for order 3; if the
  // numbers have a gap there, no wave precedes it and the inheritance page is left out.
  const nuvra_wave::CWave* preceding = nullptr;
  for (const auto& other : campaign->Waves)
    if (other->WaveOrder == wave->WaveOrder - 1) preceding = other.get();
  // The newest volume nearby lends its matching settings: the last of this wave, or of the
  // preceding wave when this one is empty. With neither, the matching page keeps its own defaults.
  const nuvra_wave::CVolume* reference = nullptr;
  if (campaign->GetVolumeCount() > 0) {
    if (!wave->Volumes.empty())
      reference = wave->Volumes.back().get();
    else if (preceding && !preceding->Volumes.empty())
      reference = preceding->Volumes.back().get();
  }
  const bool held = !wave->Volumes.empty();
  CNewVolumeSheet sheet(parent, *campaign, NewVolumePageMask(preceding != nullptr, held),
                        static_cast<std::uint16_t>(core.GetProgramLanguage()));
  // The assignments from here to DoModal must come first, because the pages fill their lists from
  // these members when they open.
  if (sheet.Inheritance()) sheet.Inheritance()->m_precedingWave = preceding;
  sheet.Matching().m_wave = wave;
  if (reference) {
    sheet.Matching().m_questionMethods = reference->QuestionMatchingMethods;
    sheet.Matching().m_responseMethods = reference->ResponseMatchingMethods;
    sheet.Matching().m_caseSensitive = reference->CaseSensitiveMatching;
  }
  if (sheet.Alignment()) sheet.Alignment()->m_wave = wave;
  sheet.m_fieldConnection = core.Settings().rwtDBConnectionString;
  sheet.m_surveysConnection = core.Settings().surveysDBConnectionString;
  sheet.SetWizardMode();
  core.EnterModalState();
  const int result = sheet.DoModal();
  core.LeaveModalState();
  // Written back even after a cancelled wizard, so a connection confirmed in the connection dialog
  // is not lost.
  core.Settings().rwtDBConnectionString = sheet.m_fieldConnection;
  core.Settings().surveysDBConnectionString = sheet.m_surveysConnection;
  if (result != ui::ID_WIZFINISH) return -1;

  wxBusyCursor wait;
  const SNewVolumeResults results = sheet.Results();
  // The four commands below carry this one ID, which marks them as a single group.
  nuvra_wave::SGuid group;
  CreateGuid(group);
  // ExecuteCommand takes named pointers. Passing them by value here lets the calls below hand over
  // temporaries, null delegates included.
  const auto run = [&core](std::unique_ptr<CCmdVirtual> command,
                           std::unique_ptr<CPostExecuteDelegatesBase> delegates) {
    return core.ExecuteCommand(command, delegates);
  };
  const auto none = [](CallBackInfoPtr) {};
  auto first = std::make_unique<CCmdNewVolumePlaceHolder>(IDS_NEW_VOLUME, group, -1);
  // Noted before the move, because the volume's ID is known only after the second command has run.
  // The placeholder must still exist when it is filled in below.
  CCmdNewVolumePlaceHolder* firstPlaceholder = first.get();
  // The opening placeholder calls refresh with -1 from its second delegate only; the closing one
  // calls it with the new ID from its first and third. The function is captured by copy, so the
  // delegates do not depend on this call's parameters.
  if (!run(std::move(first), std::make_unique<CPostExecuteDelegates>(
                                 none,
                                 [refresh](CallBackInfoPtr) {
                                   if (refresh) refresh(-1);
                                 },
                                 none)))
    return -1;
  auto newVolume = std::make_unique<CCmdNewVolume>(campaign, wave, MakeNewVolumeValues(results));
  newVolume->groupGuid = group;
  if (!run(std::move(newVolume), nullptr)) return -1;
  // The new volume is looked for at the end of the wave's list. If the list is empty, the command
  // is undone.
  nuvra_wave::CVolume* volume = wave->Volumes.empty() ? nullptr : wave->Volumes.back().get();
  if (!volume) {
    core.Undo();
    return -1;
  }
  // The delegates below keep this ID and not the pointer, so they do not rely on the volume object
  // still being there when they run.
  const std::int32_t volumeID = volume->VolumeID;
  firstPlaceholder->volumeId = volumeID;
  auto analysis =
      std::make_unique<CCmdAddVolAnalyseMatching>(campaign, volume, core.GetProgramLanguage());
  analysis->groupGuid = group;
  // A volume without its analysis is not left behind: it is undone and the caller gets -1.
  if (!run(std::move(analysis), nullptr)) {
    core.Undo();
    return -1;
  }
  const auto shown = [refresh, volumeID](CallBackInfoPtr) {
    if (refresh) refresh(volumeID);
  };
  // The result is not tested: the volume and its analysis are in place by now, and this step
  // closes the group and shows the volume.
  run(std::make_unique<CCmdNewVolumePlaceHolder>(IDS_NEW_VOLUME, group, volumeID),
      std::make_unique<CPostExecuteDelegates>(shown, none, shown));
  if (sheet.Source().m_questionCopy) core.AddSourceWorkingCopy(volumeID);
  // A database has no file to copy, so a ticked box counts only for interviews that come from a
  // file.
  if (sheet.Source().m_interviewCopy && results.interviews != InterviewSource::Database)
    core.AddInterviewWorkingCopy(volumeID);
  return volumeID;
}

}  // namespace tide
