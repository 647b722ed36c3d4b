/*
 * Runs a database inversion behind a modal progress dialog, on the interface's own thread. Opening
 * the dialog starts a one-second timer, whose tick runs the whole job: the plan is built from the
 * survey, then InvertDatabase works through it and calls back between items to move the gauge,
 * reword the step line and let window messages through. Cancel reaches the run only through the
 * m_stop flag, and the caller reads the outcome from Succeeded, Stopped and Error, not from the
 * dialog's result.
 */
#include "analysis/app/InvertDlg.h"

#include <wx/app.h>
#include <wx/gauge.h>

#include "analysis/data/DBSources.h"
#include "analysis/data/DataFolder.h"
#include "analysis/data/Inversion.h"
#include "analysis/data/TablesReponses.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"
#include "platform/ui/Timers.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {
platform::ui::CDialogTemplate InvertTemplate() {
  using platform::ui::CtrlKind;
  return {CInvertDlg::IDD,
          Tx(64241),
          200,
          58,
          false,
          false,
          {{CInvertDlg::IDC_STEP, CtrlKind::Static, "", 7, 5, 186, 9},
           {CInvertDlg::IDC_PROGRESS, CtrlKind::Custom, "", 7, 16, 186, 12},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 75, 37, 50, 14}}};
}
}  // namespace

// Items count the levels first, then the questions. With 2 levels and 5 questions, done 1 gives
// level 2 of 2, done 2 gives question 1 of 5, and done 7, past the last item, is held at question
// 5. A plan without questions gives 0 of 0 with no name.
std::string CInvertDlg::StepText(const InvertPlan& plan, std::size_t done) {
  const std::size_t levels = plan.levels.size(), questions = plan.questions.size();
  if (done < levels)
    return Tx({kStrLevelStep, {std::to_string(done + 1), std::to_string(levels)}});
  const std::size_t question = std::min(done - levels + 1, questions);
  const std::string name = question > 0 && plan.questions[question - 1].question
                               ? plan.questions[question - 1].question->GetShortcut()
                               : std::string();
  return Tx({kStrQuestionStep, {std::to_string(question), std::to_string(questions), name}});
}

CInvertDlg::CInvertDlg(wxWindow* parent, CEtude& study)
    : CDialog(InvertTemplate(), parent), m_study(study) {}

// Defined here because the header only declares CWindowTimers, and the unique_ptr needs the whole
// type to delete it.
CInvertDlg::~CInvertDlg() = default;

wxWindow* CInvertDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                          wxWindow* parent) {
  if (control.id != IDC_PROGRESS) return CDialog::CreateCustomControl(control, parent);
  return new wxGauge(parent, WxIdOf(control.id), 100);
}

bool CInvertDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*GetSafeHwnd(), [this](unsigned id) {
    if (id != kStartTimer) return;
    // The timer goes before Run, which lets messages through, so that no further tick can start a
    // second run inside the first.
    m_timers->KillTimer(id);
    Run();
  });
  m_timers->SetTimer(kStartTimer, 1000);
  return true;
}

void CInvertDlg::OnCancel() {
  // Only asks the run to stop; the dialog closes when it has.
  m_stop = true;
  // During the first second the timer is still pending, so the dialog stays: Run then starts, sees
  // m_stop, skips the inversion and closes it.
  if (!m_running && !(m_timers && m_timers->IsRunning(kStartTimer))) CDialog::OnCancel();
}

void CInvertDlg::Run() {
  m_running = true;
  CDBReponses source(m_study, m_study.GetPath(), false);
  InvertPlan plan;
  std::unique_ptr<platform::jet::Database> db;
  // A survey that cannot be read fails the run; it is not the user's stop.
  const bool readable = source.Open() && source.BuildInvertPlan(plan);
  if (!readable) m_error = {64242};
  const std::string folder = datafolder::GetDataFolder(m_study.GetPath());
  platform::files::CreateFolders(folder);
  auto* gauge = Item<wxGauge>(IDC_PROGRESS);
  if (readable) SetDlgItemText(IDC_STEP, StepText(plan, 0));
  const std::size_t total = plan.levels.size() + plan.questions.size();
  if (gauge) gauge->SetRange(static_cast<int>(std::min<std::size_t>(total, 65535)) + 1);
  if (readable && !m_stop) {
    db = std::make_unique<platform::jet::Database>(
        platform::jet::Database::Open(m_study.GetPath(), true));
    CTablesReponses tables(*db);
    tables.m_onUnknownCodes = [this](const CQuestionAna& question,
                                     const std::vector<std::int32_t>& codes) {
      m_study.ReportUnknownCodes(question, codes);
    };
    // The levels the study holds loaded serve the run as they are (no second copy).
    m_study.CheckLoadedData();
    // One entry per level, in level order, null for a level not loaded, so positions match the
    // study's levels.
    std::vector<const KeyMap*> loaded;
    for (int l = 0; l < m_study.GetNiveauCount(); ++l)
      loaded.push_back(m_study.GetNiveau(l).IsLoaded() ? &m_study.GetNiveau(l).GetKeys() : nullptr);
    bool recompute = false;
    m_succeeded = InvertDatabase(
        tables, folder, plan, m_error,
        [&](std::size_t item) {
          if (gauge) gauge->SetValue(static_cast<int>(std::min<std::size_t>(item, 65535)));
          SetDlgItemText(IDC_STEP, StepText(plan, item + 1));
          // The window answers between the steps, Cancel included.
          return platform::ui::PumpPendingMessages() && !m_stop;
        },
        loaded, &recompute);
    if (m_succeeded && recompute)
      AfxMessageBox(Tx(kStrRecalculateVariables), MB_OK | MB_ICONINFORMATION);
  }
  m_running = false;
  EndDialog(IDCANCEL);
}

}  // namespace zizuzoz
