/*
 * Turns an open question's postcode answers into class numbers, one for each interview. The chosen
 * level and the label length live in m_level and m_long, which UpdateData carries to and from the
 * controls; changing the level reloads m_labels from that level's file. A caller checks the page
 * with Validate, takes the form to store from GetDefinition and gets the data from Compute, which
 * classifies with the same m_labels. SetDefinition goes the other way and fills the page from a
 * stored level number.
 */
#include "analysis/dialogs/PostcodePage.h"

#include <wx/listctrl.h>

#include <functional>
#include <memory>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

enum : unsigned {
  kStrSelectQuestion = 63161,
  kStrNotOpen = 63461,
  kStrNotInterviews = 63462,
  kStrShort = 63463,
  kStrLong = 63464,
  kStrPostcodeLabel = 63534,
  kStrClassification = 63535,
  kStrCategory = 63536,
  kStrGroup = 63537,
  kStrType = 63538,
  kStrUseLong = 63539,
};

constexpr const char* kSection = "Postcodes";

// The three level buttons take consecutive ids from IDC_LEVEL and the first one opens the group;
// OnInitDialog and DDX_Radio count from that id, so they must stay together and in this order.
platform::ui::CDialogTemplate PostcodeTemplate() {
  using P = CCalPostcodePage;
  return {P::IDD, "", 261, 180, false, true,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrPostcodeLabel), 0, 2, 80, 9},
           {P::IDC_QUESTION, CtrlKind::Static, "", 82, 2, 140, 9},
           {P::IDC_CHOOSE, CtrlKind::Button, "...", 230, 0, 22, 12},
           {IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrClassification), 0, 16, 252, 28},
           {P::IDC_LEVEL, CtrlKind::RadioButton, DlgStr(kStrCategory), 7, 28, 70, 10, platform::ui::kCtrlGroup},
           {P::IDC_LEVEL + 1, CtrlKind::RadioButton, DlgStr(kStrGroup), 85, 28, 70, 10},
           {P::IDC_LEVEL + 2, CtrlKind::RadioButton, DlgStr(kStrType), 163, 28, 70, 10},
           {P::IDC_LONG, CtrlKind::CheckBox, DlgStr(kStrUseLong), 0, 50, 150, 10},
           {P::IDC_LABELS, CtrlKind::ListView, "", 0, 64, 252, 112}}};
}

}  // namespace

std::string CCalPostcodePage::PostcodePath() {
  return platform::profile::GetProfileString(kSection, "PostcodePath", std::string());
}

CCalPostcodePage::CCalPostcodePage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(PostcodeTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

bool CCalPostcodePage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  // m_level counts from 0 and the label files from 1: the second button gives m_level 1 and reads
  // LabelPath2.
  for (int i = 0; i < 3; ++i)
    MapCommand(IDC_LEVEL + i, [this, i] {
      m_level = i;
      LoadLabels(i + 1);
    });
  MapCommand(IDC_CHOOSE, [this] {
    SQuestionChoice choice;
    choice.mode = 6;
    choice.question = m_question;
    // The chooser starts from the current question and its answer is taken on OK alone, so
    // cancelling keeps the question.
    if (m_runModal && m_runModal(166, GetSafeHwnd(), &choice) == IDOK) SetQuestion(choice.question);
  });
  // Without a postcode path the list stays without columns and no label file is read, so opening
  // the page shows no error.
  if (PostcodePath().empty()) return true;
  if (auto* list = Item<wxListCtrl>(IDC_LABELS)) {
    list->AppendColumn(wxString::FromUTF8(DlgStr(kStrShort)), wxLIST_FORMAT_LEFT, 50);
    list->AppendColumn(wxString::FromUTF8(DlgStr(kStrLong)), wxLIST_FORMAT_LEFT, 320);
  }
  LoadLabels(m_level + 1);
  return true;
}

void CCalPostcodePage::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Radio(dx, IDC_LEVEL, m_level);
  platform::ui::DDX_Check(dx, IDC_LONG, m_long);
}

void CCalPostcodePage::SetQuestion(CQuestionAna* question) {
  m_question = question;
  SetDlgItemText(IDC_QUESTION, question ? question->GetShortcut() : std::string());
}

void CCalPostcodePage::LoadLabels(int levelNumber) {
  // Cleared before the read, so the labels of the previous level do not stay on when the new file
  // fails.
  m_labels = {};
  auto* list = Item<wxListCtrl>(IDC_LABELS);
  if (list) list->DeleteAllItems();
  const std::string path = platform::profile::GetProfileString(kSection, "LabelPath" + std::to_string(levelNumber),
                                                                 std::string());
  SMessage error;
  if (!ReadPostcodeLabelFile(path, m_labels, error)) {
    AfxMessageBox(Tx(error), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // longs is indexed by the positions of shorts, so it must be at least as long.
  for (std::size_t i = 0; list && i < m_labels.shorts.size(); ++i) {
    const long row = list->InsertItem(static_cast<long>(i), wxString::FromUTF8(m_labels.shorts[i]));
    list->SetItem(row, 1, wxString::FromUTF8(m_labels.longs[i]));
  }
}

bool CCalPostcodePage::Validate() {
  if (!UpdateData(true)) return false;
  unsigned message = 0;
  // The null test comes first because the two later ones use the question; one message is shown,
  // for the first test that fails.
  if (!m_question) message = kStrSelectQuestion;
  else if (!m_question->EstOuverte()) message = kStrNotOpen;
  else if (m_study.GetQuestionLevelIndex(*m_question) != 0) message = kStrNotInterviews;
  if (message) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
  return message == 0;
}

void CCalPostcodePage::GetDefinition(CQuestionAna*& question, std::string& themes, int& levelNumber) {
  UpdateData(true);
  question = m_question;
  themes = PostcodeResponsesText(m_labels, m_long != 0);
  levelNumber = PostcodeLevelNumber(m_level, m_long != 0);
}

void CCalPostcodePage::SetDefinition(CQuestionAna* question, const std::string& levelNumber) {
  int level = 0;
  bool longText = false;
  // A level number that cannot be read leaves the page as it was.
  if (!ReadPostcodeLevelNumber(levelNumber, level, longText)) return;
  SetQuestion(question);
  m_level = level;
  m_long = longText ? 1 : 0;
  UpdateData(false);
  LoadLabels(level + 1);
}

bool CCalPostcodePage::Compute(std::vector<std::int16_t>& block) {
  if (!m_question) return false;
  std::vector<std::string> answers;
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(true);
  if (!reader || !reader->ReadOpen(*m_question, answers)) {
    AfxMessageBox(reader ? reader->GetErrorText() : std::string(), MB_OK | MB_ICONERROR);
    return false;
  }
  SMessage error;
  // m_level runs from 0 to 2, and the classifier is given 1 to 3, as LoadLabels is.
  if (!ClassifyPostcodeFile(PostcodePath(), m_level + 1, m_labels, answers, block, error)) {
    AfxMessageBox(Tx(error), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

}  // namespace zizuzoz
