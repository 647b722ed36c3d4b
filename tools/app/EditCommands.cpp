// The main frame's commands that open the editing dialogs of tools/edits:
// blanking chosen questions, the incomplete-interview analysis, the SQL
// statement per interview, the question information windows and the edits
// on the first N interviews.
#include <wx/utils.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "tools/app/ToolsFrame.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/EditTexts.h"
#include "tools/edits/BlankDataDlg.h"
#include "tools/edits/DeleteSelectionDlg.h"
#include "tools/edits/EnterDialogs.h"
#include "tools/edits/ExecuteQueryDlg.h"
#include "tools/edits/FastEditsDlg.h"
#include "tools/edits/IncompleteAnalysisDlg.h"
#include "tools/edits/InvertLoopDlg.h"
#include "tools/edits/PostCode.h"
#include "tools/edits/PostCodeDlg.h"
#include "tools/edits/QuestionPickers.h"

namespace nuvratools {

namespace {

// The information windows open, one per question.
std::vector<CQuestionInfoDlg*>& InfoWindows() {
  static std::vector<CQuestionInfoDlg*> open;
  return open;
}

// Makes the coded question of the open question at `open` when it is missing:
// a copy of it one level below, without responses, under a shortcut the user
// gives; the survey file takes it at once. False when the user cancels or
// the save fails (said).
bool AskCodedQuestion(CToolsData& data, int open, wxWindow* parent) {
  CQuestionnaire& q = *data.GetQuestionnaire();
  if (CodedQuestionOf(q, open) >= 0) return true;
  const CQuestion& source = q.GetQuestion(open);
  CEnterTextDlg prompt(EditText(61509) + ":", EditText(61509), parent);
  prompt.m_text = EditText(61508, {source.GetShortcut()});
  prompt.m_limit = 50;
  if (prompt.DoModal() != IDOK) return false;
  std::string error;
  if (!nuvratools::MakeCodedQuestion(data.GetSurveyPath(), q, open, prompt.m_text, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

}  // namespace

void CMainFrame::AddEditingCommands(CommandRows& rows) {
  using R = ECommandRule;
  const auto add = [&rows](unsigned id, R rule, std::function<void()> run) {
    rows.push_back({id, rule, std::move(run)});
  };
  add(kBlankQuestions, R::kNotWebInterview, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CBlankDataDlg dlg(*child->Document().GetData(), &child->View());
      dlg.DoModal();
    }
  });
  // The selection dialog in its three modes; the survey's copies follow.
  const std::pair<unsigned, int> modes[] = {
      {kDeleteSelection, nuvratools::kDeleteSelection},
      {kMarkIncomplete, nuvratools::kMarkIncomplete},
      {kMarkComplete, nuvratools::kMarkComplete}};
  for (const auto& [id, mode] : modes)
    add(id, R::kSurvey, [this, mode = mode] {
      if (CChildFrame* child = ActiveChild()) {
        CDeleteSelectionDlg dlg(*child->Document().GetData(), mode);
        dlg.DoModal();
      }
    });
  for (const auto& [id, kind] : {std::pair{kFastEdits, 0}, std::pair{kVerificationEdits, 1}})
    add(id, R::kNotWebInterview, [this, kind = kind] {
      if (CChildFrame* child = ActiveChild()) {
        CFastEditsDlg dlg(*child->Document().GetData(), kind, &child->View());
        dlg.DoModal();
      }
    });
  // The questions picked first, then made into a loop or a multiple.
  for (const unsigned id : {kMakeLoop, kMakeMultipleYesNo, kMakeMultipleNoYes})
    add(id, R::kSurvey, [this, id] {
      CChildFrame* child = ActiveChild();
      if (!child) return;
      CToolsData& data = *child->Document().GetData();
      CSelQuestionsDlg picker(data, &child->View(), EditText(id == kMakeLoop ? 64283 : 64284));
      if (picker.DoModal() != IDOK) return;
      CMergeSurveyTransform engine;
      engine.SetNotice([](const std::string& text) { AfxMessageBox(text, MB_OK); });
      bool ok = false;
      {
        wxBusyCursor busy;
        ok = id == kMakeLoop ? engine.TransformIntoLoop(data, picker.m_chosen, false, "", "", "", false)
                             : engine.TransformIntoMultiple(data, picker.m_chosen, false, "", "", "", false,
                                                            id == kMakeMultipleYesNo);
      }
      // A refusal was said by the engine; the tree shows a change made.
      if (ok) child->View().FillTree();
    });
  add(kInvertLoop, R::kSurvey, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    CInvertLoopDlg dlg(*child->Document().GetData(), &child->View());
    // The inverted questions join the tree.
    if (dlg.DoModal() == IDOK) child->View().FillTree();
  });
  // Post-coding the open question selected in the tree into the question after it.
  add(kPostCode, R::kOpenQuestionSelected, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    CToolsData& data = *child->Document().GetData();
    if (data.GetSourceType() != CToolsData::questionnaireFile) {
      AfxMessageBox(EditText(61860), MB_OK);
      return;
    }
    const int open = child->View().SelectedQuestion();
    CQuestionnaire* q = data.GetQuestionnaire();
    if (!q || open < 0 || !q->GetQuestion(open).EstOuverte()) return;
    const bool made = CodedQuestionOf(*q, open) < 0;
    if (!AskCodedQuestion(data, open, &child->View())) return;
    if (made) {
      child->View().FillTree();
      data.ResetInvertedDB();
    }
    CPostCodeDlg dlg(data.GetSurveyPath(), *q, open, data.GetCurrentLanguage(), &child->View());
    dlg.m_beforeCommit = [&data] { data.ResetInvertedDB(); };
    dlg.DoModal();
  });
  add(kIncompleteAnalysis, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CIncompleteAnalysisDlg dlg(*child->Document().GetData());
      dlg.DoModal();
    }
  });
  add(kExecuteQuery, R::kSurvey, [this] {
    if (CChildFrame* child = ActiveChild()) {
      CExecuteQueryDlg dlg(*child->Document().GetData(), &child->View());
      dlg.DoModal();
    }
  });
  add(kQuestionInfo, R::kQuestionSelected, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    const int index = child->View().SelectedQuestion();
    const CQuestionnaire* q = child->Document().GetQuestionnaire();
    if (index < 0 || !q) return;
    const CQuestion& question = q->GetQuestion(index);
    // A question shows in one window: the open one comes to the front.
    for (CQuestionInfoDlg* open : InfoWindows())
      if (&open->Question() == &question) {
        open->GetSafeHwnd()->Raise();
        open->GetSafeHwnd()->SetFocus();
        return;
      }
    auto* window = new CQuestionInfoDlg(question, child->Document().GetData()->GetCurrentLanguage(),
                                        &child->View(), [](CQuestionInfoDlg* gone) {
                                          auto& list = InfoWindows();
                                          list.erase(std::remove(list.begin(), list.end(), gone), list.end());
                                        });
    InfoWindows().push_back(window);
  });
  add(kRunEditsFirst, R::kNotWebInterview, [this] {
    if (!ActiveChild()) return;
    CEnterNumberDlg prompt("Sur les N premiers interviews", "Nombre d'interviews :", this);
    prompt.m_minimum = 1;
    prompt.m_value = 1;
    if (prompt.DoModal() == IDOK) OnRunEdits(prompt.m_value);
  });
}

}  // namespace nuvratools
