/*
 * Runs a test interview: prepares the questionnaire, restores a kept interview or creates a new
 * one, then shows screens until one ends the run. TestQuestionnaire is the entry that makes sure
 * screens exist first, and Run is the loop. The engine holds the current position and each window
 * result only decides how it moves, after which AvancerEcran supplies the next screen. Windows,
 * kept interview and geographic program come in through hooks, which must be set before Run.
 */
#include "authoring/screens/run/ScreenRun.h"

#include <algorithm>
#include <vector>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

CScreenRun::CScreenRun(CQuestionnaire* questionnaire, int screenGroup, int startQuestion)
    : m_pQuestionnaire(questionnaire), m_nScreenGroup(screenGroup), m_nStartQuestion(startQuestion) {}

CScreenRun::~CScreenRun() = default;

bool CScreenRun::RestoreInterview(CMasqueSaisie& engine, const std::string& bytes) {
  // Read into a copy: a stream that ends or breaks midway leaves `engine`
  // as it was instead of half restored.
  CMasqueSaisie restored(engine);
  CMemoryArchiveStream stream(bytes);
  try {
    CArchiveVersion archive(&stream, CArchiveVersion::load);
    restored.Serialize(archive);
  } catch (...) {
    // Any exception counts as unreadable, not only the archive's own.
    return false;
  }
  // Reached only after a complete read.
  engine = std::move(restored);
  return true;
}

// Takes the free numeric questions of kind 4, whose string property lists other questions by
// shortcut, separated by commas. "A, B, A" gives two data questions: names are trimmed, repeats
// are dropped and unknown shortcuts are skipped.
void CScreenRun::PrepareGeoInfo(CNuvraEntryInfo& info, const CMasqueSaisie& engine) {
  const CQuestionnaire* q = engine.GetQuestionnaire();
  if (!q) return;
  std::vector<int> data;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const CQuestion& question = q->GetQuestion(i);
    if (!question.EstNumeriqueLibre() || question.m_numericKind != 4) continue;
    std::vector<std::string> names;
    CStaticTools::LireChaineSeparateurString(question.m_stringProperty, ',', names);
    for (const std::string& name : names) {
      const int index = q->FindQuestionByShortcut(CStaticTools::Trim(name));
      if (index >= 0 && std::find(data.begin(), data.end(), index) == data.end())
        data.push_back(index);
    }
  }
  // Without data questions info keeps its values, so m_hasGeographic stays false and Run does not
  // start the program.
  if (data.empty()) return;
  info.m_hasGeographic = true;
  // Question indexes are turned into interview positions here, because Run compares the result
  // with the engine's current position.
  int highest = -1;
  for (int index : data)
    highest = std::max(highest, engine.TrouverCodeQuestion(q->GetQuestion(index).GetCodeQuestion(), 2, -1));
  info.m_lastGeographicData = highest;
}

int CScreenRun::FirstLiveScreenGroup(const CQuestionnaire& questionnaire) {
  for (int g = 0; g < questionnaire.GetScreenGroupCount(); ++g)
    if (!questionnaire.GetScreenGroup(g).IsDeleted()) return g;
  return -1;
}

bool CScreenRun::TestQuestionnaire(CQuestionnaire* questionnaire, int* counter,
                                   const std::function<void()>& generateAll,
                                   const std::function<void(CScreenRun&)>& configure) {
  if (!questionnaire) return false;
  if (questionnaire->GetScreensCount() == 0) {
    if (AfxMessageBox(kIdsNoScreens, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    if (generateAll) generateAll();
  }
  // Looked up after the generation, which may have created the first group. The screen count is
  // tested again because the generation can be absent or yield nothing.
  const int group = FirstLiveScreenGroup(*questionnaire);
  if (group < 0 || questionnaire->GetScreensCount() == 0) return false;
  CScreenRun run(questionnaire, group, -1);
  if (configure) configure(run);
  // Raised only once a run is certain to be tried: a counter of 4 makes this interview number 5.
  if (counter) ++*counter;
  return run.Run(counter);
}

bool CScreenRun::HasPositions(const CEcran& screen, const CMasqueSaisie& engine) {
  CListeTriee positions;
  screen.FindEntryPositions(positions, &engine);
  return !positions.empty();
}

bool CScreenRun::Run(int* interviewNumber) {
  m_screensShown = 0;
  m_restored = false;
  if (!m_pQuestionnaire) return false;
  // Done before the engine is built from the questionnaire.
  m_pQuestionnaire->PreparerSaisie();
  CMasqueSaisie engine(m_pQuestionnaire);
  const std::string* kept = m_keptInterview ? m_keptInterview() : nullptr;
  // A kept interview that cannot be read whole is not run half read: the run
  // starts a new interview, as when none is kept.
  m_restored = kept && RestoreInterview(engine, *kept);
  // A restored interview skips Creer and keeps its own content. Without a counter the number is 1.
  if (!m_restored && !engine.Creer(interviewNumber ? *interviewNumber : 1, 0, true)) {
    AfxMessageBox(kIdsCannotCreate, MB_OK);
    return false;
  }
  if (m_nStartQuestion >= 0) {
    // If the start question has no place in the interview, the start is one past the last answer.
    // The first match wins when a question occurs several times. This also applies to a restored
    // interview.
    int start = engine.GetNbreReponse();
    for (int i = 0; i < engine.GetNbreReponse(); ++i)
      if (engine.GetReponse(i).GetQuestionIndex() == m_nStartQuestion) {
        start = i;
        break;
      }
    engine.m_currentPosition = start;
  }
  // Set after the restore, so the group asked for replaces whatever the kept interview held.
  engine.m_screenGroup = m_nScreenGroup;
  if (m_engineReady) m_engineReady(engine);
  std::unique_ptr<CEcran> screen;
  if (!engine.AvancerEcran(screen, nullptr, nullptr, true) || !screen) {
    AfxMessageBox(kIdsNoScreen, MB_OK);
    return false;
  }
  CNuvraEntryInfo info;
  PrepareGeoInfo(info, engine);
  bool shownAll = true;
  for (bool going = true; going;) {
    // Repeated on each turn, also when the window's own action keeps the same screen.
    engine.PreparerEcran(*screen, true, false);
    // A screen without positions is never shown; it counts as not built, as does a missing
    // m_runScreen hook.
    const int result = HasPositions(*screen, engine) && m_runScreen ? m_runScreen(*screen, engine, info) : kNotBuilt;
    // Counts windows, not distinct screens: one reopened after its own action counts again.
    if (result != kNotBuilt && result != 0) ++m_screensShown;
    switch (result) {
      case kPrevious:
        // The engine's own "back from this screen" (answers kept).
        engine.ReculerEcran(screen->GetFirstPositionSaisie());
        going = engine.AvancerEcran(screen, nullptr, nullptr, true) && screen;
        break;
      case kNext:
        // No further screen is the normal end of the interview: going turns false and shownAll
        // stays true.
        going = engine.AvancerEcran(screen, nullptr, nullptr, true) && screen;
        // Tested after the move, so the position is that of the screen about to be shown. With
        // data questions up to position 12, the hook is called from 13 on. It is called on each
        // such Next, and info lets it tell whether the program already runs.
        if (going && info.m_hasGeographic && engine.m_currentPosition > info.m_lastGeographicData &&
            m_startGeographic)
          m_startGeographic(engine, info, engine.m_currentPosition);
        break;
      case kStop:
        going = false;
        break;
      case kGoTo:
        going = engine.AvancerEcran(screen, nullptr, nullptr, true) && screen;
        break;
      case kNewInterview:
        // Raised before the interview is created, so the new one gets the new number.
        if (interviewNumber) ++*interviewNumber;
        going = engine.CreateNew(interviewNumber ? *interviewNumber : 1, 0, true) &&
                engine.AvancerEcran(screen, nullptr, nullptr, true) && screen;
        break;
      case kNotBuilt:
      case 0:
        // Reopening the same screen would fail again without end.
        AfxMessageBox(kIdsNoScreen, MB_OK);
        going = false;
        shownAll = false;
        break;
      default:
        // The window's own actions (debug, keep in memory) keep the screen.
        break;
    }
  }
  // The driver never sets this flag itself; it relies on the hooks or the window to do so.
  if (info.m_programStarted && m_finishGeographic)
    m_finishGeographic(engine, info, engine.m_currentPosition);
  // False here only when a screen could not be shown; stopping early still counts as a run.
  return shownAll;
}

}  // namespace duvodi
