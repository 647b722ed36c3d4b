/*
 * Lets the user pick a question and a sub-population, then produces the question's answers for the
 * members of that sub-population. The page keeps the two choices, filled either by LoadDefinition
 * or by the two picker buttons, and ShowNames mirrors them on screen. CheckDefinition tells
 * whether both are chosen, and ComputeData hands them to FilterQuestion, which reads the members
 * first, then the answers, and merges the two by interview row.
 */
#include "analysis/dialogs/FilteredQuestionPage.h"

#include <memory>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

enum : unsigned {
  kStrQuestionLabel = 63915,       // "Question:"
  kStrSubPopulationTitle = 63885,  // "Sub-population :"
  kStrSelectSubPopulation = 63850,
  kStrNotImplemented = 63851,
};

// Passed to the runModal callback with an untyped pointer, so each number must go with its own
// struct: 166 with SQuestionChoice, 171 with SChoiceRequest.
constexpr int kQuestionDialog = 166, kSubPopulationDialog = 171;
constexpr double kNotAsked = -888888.88;

platform::ui::CDialogTemplate FilteredTemplate() {
  using P = CCalFilteredQuestionPage;
  return {P::IDD, "", 261, 180, false, true,
          {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrQuestionLabel), 0, 2, 66, 9},
           {P::IDC_QUESTION, CtrlKind::Static, "", 68, 2, 156, 9},
           {P::IDC_CHOOSE_QUESTION, CtrlKind::Button, "...", 230, 0, 22, 12},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrSubPopulationTitle), 0, 20, 66, 9},
           {P::IDC_SUBPOPULATION, CtrlKind::Static, "", 68, 20, 156, 9},
           {P::IDC_CHOOSE_SUBPOPULATION, CtrlKind::Button, "...", 230, 18, 22, 12}}};
}

}  // namespace

bool FilterQuestion(CEtude& study, const CQuestionAna& source, std::int32_t subPopulation, SFilteredData& data,
                    std::string& error) {
  const bool closed = source.IsClosed();
  if (!closed && !source.EstNumerique() && !source.EstDate()) {
    error = DlgStr(kStrNotImplemented);
    return false;
  }
  CLecteurDonnees loader(study);
  CVecteurPoids* members = nullptr;
  if (SMessage failure; !loader.GetWeights(0, subPopulation, -1, members, failure) || !members) {
    error = failure.Empty() ? Tx(64407) : Tx(failure);
    return false;
  }
  // A row is a member when its weight is above zero. Rows past the end of the weight vector count
  // as outside, so a shorter vector is never read beyond its size.
  auto inside = [members](std::int32_t row) { return row < members->GetSize() && members->GetAt(row) > 0; };
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(true);
  bool read = false;
  // Reset only once the members are loaded: an earlier failure leaves the caller's data untouched,
  // a later one leaves it empty apart from the closed flag.
  data = SFilteredData{};
  data.closed = closed;
  if (closed) {
    CMatriceReponses answers;
    read = reader && reader->ReadClosedAtLevel(source, 0, answers);
    if (read) {
      // The width is at least 1, so a matrix without columns still gives one -2 per interview.
      // Cells lie row by row: with width 3, row 2, column 1 is at 2 * 3 + 1 = 7. Non-members and
      // empty cells keep the -2 of the fill.
      data.width = std::max<int>(1, answers.GetColumnCount());
      data.block.assign(static_cast<std::size_t>(answers.GetRowCount()) * static_cast<std::size_t>(data.width), -2);
      for (std::int32_t r = 0; r < answers.GetRowCount(); ++r) {
        if (!inside(r)) continue;
        for (std::int32_t c = 0; c < answers.GetColumnCount(); ++c)
          if (const std::int16_t p = answers.GetAt(r, c); p != kEmptyCell)
            data.block[static_cast<std::size_t>(r) * static_cast<std::size_t>(data.width) + static_cast<std::size_t>(c)] = p;
      }
    }
  } else {
    CVecteur values;
    read = reader && reader->ReadNumericAtLevel(source, 0, values);
    // Non-members get the marker instead of being skipped, so the index in values remains the
    // interview row.
    if (read)
      for (std::int32_t r = 0; r < values.GetSize(); ++r) data.values.push_back(inside(r) ? values.GetAt(r) : kNotAsked);
  }
  // Takes the same three keys as GetWeights. It must come after the loops, because the inside test
  // reads through members.
  loader.ReleaseWeights(0, subPopulation, -1, members);
  if (!read) error = reader ? reader->GetErrorText() : Tx(64263);
  return read;
}

CCalFilteredQuestionPage::CCalFilteredQuestionPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal)
    : CDialog(FilteredTemplate()), m_study(study), m_runModal(std::move(runModal)) {}

bool CCalFilteredQuestionPage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  MapCommand(IDC_CHOOSE_QUESTION, [this] {
    SQuestionChoice choice;
    choice.mode = 5;  // every question, no chapter
    choice.question = m_question;
    if (m_runModal && m_runModal(kQuestionDialog, GetSafeHwnd(), &choice) == IDOK && choice.question) {
      m_question = choice.question;
      ShowNames();
    }
  });
  MapCommand(IDC_CHOOSE_SUBPOPULATION, [this] {
    SChoiceRequest choice;
    choice.id = m_subPopulation;
    choice.name = m_subPopulationName;
    if (m_runModal && m_runModal(kSubPopulationDialog, GetSafeHwnd(), &choice) == IDOK) {
      m_subPopulation = choice.id;
      m_subPopulationName = choice.name;
      ShowNames();
    }
  });
  EnableItem(IDC_CHOOSE_QUESTION, static_cast<bool>(m_runModal));
  EnableItem(IDC_CHOOSE_SUBPOPULATION, static_cast<bool>(m_runModal));
  ShowNames();
  return true;
}

// Does nothing while there is no window, so LoadDefinition may run before the page is created;
// OnInitDialog calls it again to show what was loaded.
void CCalFilteredQuestionPage::ShowNames() {
  if (!GetSafeHwnd()) return;
  SetDlgItemText(IDC_QUESTION, m_question ? m_question->GetShortcut() : std::string());
  SetDlgItemText(IDC_SUBPOPULATION, m_subPopulation < 0 ? DlgStr(kStrAllInterviews) : m_subPopulationName);
}

// Reverses the id text written by ComputeData: "12" selects sub-population 12 if the study still
// has it. Text that is not a number, or an unknown id, gives -1 and an empty name.
void CCalFilteredQuestionPage::LoadDefinition(CQuestionAna* question, const std::string& idText) {
  m_question = question;
  long id = -1;
  CChampEtude found;
  if (CStaticTools::EstLong(idText, id) && m_study.FindSubPopulation(static_cast<std::int32_t>(id), found)) {
    m_subPopulation = static_cast<std::int32_t>(id);
    m_subPopulationName = found.m_name;
  } else {
    m_subPopulation = -1;
    m_subPopulationName.clear();
  }
  ShowNames();
}

// Stops at the first missing choice, so one message is shown at a time. The "all interviews"
// state, -1, is refused here.
bool CCalFilteredQuestionPage::CheckDefinition() {
  if (!m_question) {
    AfxMessageBox(DlgStr(kStrSelectAQuestion), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (m_subPopulation < 0) {
    AfxMessageBox(DlgStr(kStrSelectSubPopulation), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

// The question and id text are assigned before filtering, so they are set even when false is
// returned.
bool CCalFilteredQuestionPage::ComputeData(CQuestionAna*& question, std::string& idText, SFilteredData& data) {
  question = m_question;
  idText = std::to_string(m_subPopulation);
  std::string error;
  if (m_question && FilterQuestion(m_study, *m_question, m_subPopulation, data, error)) return true;
  AfxMessageBox(error, MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace zizuzoz
