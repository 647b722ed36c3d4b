// The main frame's restructuring commands: multiples reduced, the tree
// rearranged from a pair file or a questionnaire XML file.
#include <wx/utils.h>

#include <string>

#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "tools/app/ToolsDocument.h"
#include "tools/app/ToolsFrame.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/GaugeDlg.h"

namespace nuvratools {

void CMainFrame::AddRestructureCommands(CommandRows& rows) {
  using R = ECommandRule;
  const auto asking = [](CMergeSurveyTransform& engine) {
    engine.SetConfirm([](const std::string& text) {
      return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    engine.SetNotice([](const std::string& text) { AfxMessageBox(text, MB_OK); });
  };
  // The reduction changes a survey file's tables; the tree commands save
  // the questionnaire into the survey file, which a column-wise folder has too.
  rows.push_back({kReduceMultiples, R::kSurveyFile, [this] {
    CChildFrame* child = ActiveChild();
    if (!child) return;
    CMergeSurveyTransform engine;
    int removed = 0;
    bool ok = false;
    {
      CGaugeDlg gauge(this);
      engine.SetProgress(&gauge);
      ok = engine.ReduceMultiples(*child->Document().GetData(), removed);
    }
    if (!ok) {
      AfxMessageBox(engine.GetLastError(), MB_OK);
      return;
    }
    child->View().FillTree();
    AfxMessageBox("Réduction réussie... " + std::to_string(removed) + " champs ont été supprimés!",
                  MB_OK);
  }});
  rows.push_back({kReorderFromMatch, R::kSurveyFileOrInverted, [this, asking] {
    CChildFrame* child = ActiveChild();
    std::string path;
    if (!child || !AskFile(true, 61246, "txt", path)) return;
    CMergeSurveyTransform engine;
    asking(engine);
    if (engine.ReorderQuestionsFromMatchFile(*child->Document().GetData(), path))
      child->View().FillTree();
  }});
  rows.push_back({kRebuildFromMatch, R::kSurveyFileOrInverted, [this, asking] {
    CChildFrame* child = ActiveChild();
    std::string path;
    if (!child || !AskFile(true, 61870, "xml", path)) return;
    CMergeSurveyTransform engine;
    asking(engine);
    bool ok = false;
    {
      wxBusyCursor busy;
      ok = engine.RebuildTreeFromMatchFile(*child->Document().GetData(), path);
    }
    if (ok) child->View().FillTree();
  }});
}

}  // namespace nuvratools
