// CScreenRun: a test interview of the questionnaire being designed, shown
// screen by screen. The driver decides where the interview starts, has one
// run window per screen and follows the navigation each window ends with.
// The windows themselves come from the caller (`m_runScreen`), so the
// driver stays free of any toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "authoring/screens/run/NuvraEntryInfo.h"

class CEcran;
class CMasqueSaisie;
class CQuestionnaire;

namespace duvodi {

class CScreenRun {
 public:
  // How a run window ends its screen; a window that could not be built
  // answers kNotBuilt (-1) or 0.
  enum : int {
    kNotBuilt = -1,
    kPrevious = 100,
    kNext = 101,
    kStop = 102,
    kGoTo = 103,  // the window has moved the engine itself
    kNewInterview = 104
  };
  enum : unsigned {
    kIdsNoScreens = 63500,
    kIdsCannotCreate = 63501,
    kIdsNoScreen = 63502
  };

  // `startQuestion` -1: from the beginning of the interview.
  CScreenRun(CQuestionnaire* questionnaire, int screenGroup, int startQuestion);
  virtual ~CScreenRun();
  CScreenRun(const CScreenRun&) = delete;
  CScreenRun& operator=(const CScreenRun&) = delete;

  // True when the run took place (whatever the user did there); false when
  // the engine could not start or no screen could be shown. New interviews
  // increment `*interviewNumber`.
  bool Run(int* interviewNumber);

  // Shows one prepared screen of the live interview modally; its result.
  std::function<int(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info)> m_runScreen;
  // The interview kept in memory by a run window (the engine's archive), or
  // null; the run starts from it when it can be read whole.
  std::function<const std::string*()> m_keptInterview;
  // The geographic program, started once the interview is past its data
  // questions and finished at the end of the run.
  std::function<void(CMasqueSaisie&, CNuvraEntryInfo&, int position)> m_startGeographic;
  std::function<void(CMasqueSaisie&, CNuvraEntryInfo&, int position)> m_finishGeographic;
  // Called with the engine once it is built, before the first screen (the
  // application binds its image cache and debug window there).
  std::function<void(CMasqueSaisie&)> m_engineReady;

  // What the last run did, for the callers' status and the tests.
  int GetScreensShown() const { return m_screensShown; }
  bool WasRestored() const { return m_restored; }

  // Whether a kept interview's bytes restore `engine` completely; `engine`
  // then holds it, otherwise it is left as it was.
  static bool RestoreInterview(CMasqueSaisie& engine, const std::string& bytes);
  // The geographic questions' data questions: flag and highest position.
  static void PrepareGeoInfo(CNuvraEntryInfo& info, const CMasqueSaisie& engine);
  // The first screen group not deleted, -1 when none.
  static int FirstLiveScreenGroup(const CQuestionnaire& questionnaire);
  // "Tester le questionnaire": without screens asks 63500 and generates them
  // on Yes; then runs from the first live screen group, the interview
  // numbered by `*counter` once raised. `configure` gives the run its window
  // and services. False when nothing ran.
  static bool TestQuestionnaire(CQuestionnaire* questionnaire, int* counter,
                                const std::function<void()>& generateAll,
                                const std::function<void(CScreenRun&)>& configure);
  // A screen that answers no position of the interview cannot be run.
  static bool HasPositions(const CEcran& screen, const CMasqueSaisie& engine);

 private:
  CQuestionnaire* m_pQuestionnaire;
  int m_nScreenGroup;
  int m_nStartQuestion;
  int m_screensShown = 0;
  bool m_restored = false;
};

}  // namespace duvodi
