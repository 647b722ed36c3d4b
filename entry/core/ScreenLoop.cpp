#include "entry/core/ScreenLoop.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/screens/run/ScreenRun.h"
#include "authoring/screens/run/VorcallRun.h"
#include "entry/core/EntryStrings.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/ui/MessageBox.h"

namespace nuvraentry {

namespace {

// One slot's answer as the interview stood when its screens were opened.
struct SKeptAnswer {
  bool answered = false;
  std::vector<std::int32_t> codes;
  std::string text;
  std::int32_t duration = 0;
  bool operator==(const CReponse& r) const {
    return answered == r.EstTypeReponseLisible() && (!answered || (codes == r.GetCodes() && text == r.GetReponse()));
  }
};

std::vector<SKeptAnswer> KeepAnswers(const CMasqueSaisie& engine) {
  std::vector<SKeptAnswer> kept(static_cast<std::size_t>(engine.GetNbreReponse()));
  for (int s = 0; s < engine.GetNbreReponse(); ++s) {
    const CReponse& r = engine.GetReponse(s);
    kept[static_cast<std::size_t>(s)] = {r.EstTypeReponseLisible(), r.GetCodes(), r.GetReponse(), r.GetDuration()};
  }
  return kept;
}

}  // namespace

void FillEntryInfo(CNuvraEntryInfo& info, const CMasqueSaisie& engine) {
  duvodi::CScreenRun::PrepareGeoInfo(info, engine);
  info.m_lastGeographicData = std::max(0, info.m_lastGeographicData);
}

bool RunScreens(CMasqueSaisie& engine, bool& completed, const CScreenLoopHost& host) {
  std::unique_ptr<CEcran> first;
  if (!engine.AvancerEcran(first, nullptr, nullptr, true) || !first || !host.createWindow) {
    AfxMessageBox(IDS_CANNOT_CREATE, MB_OK);
    return false;
  }
  CNuvraEntryInfo info;
  FillEntryInfo(info, engine);
  auto start = host.startGeographic ? host.startGeographic : [](CMasqueSaisie& e, CNuvraEntryInfo& i, int p) {
    duvodi::CVorcallRun(&i, &e).StartIfNeeded(p);
  };
  auto finish = host.finishGeographic ? host.finishGeographic : [](CMasqueSaisie& e, CNuvraEntryInfo& i, int p) {
    duvodi::CVorcallRun(&i, &e).Finish(p);
  };
  // A screen's window stays up until the next one has been shown and
  // closed, so the main window never shows between two screens.
  std::shared_ptr<CEcran> screen = std::move(first);
  std::unique_ptr<IEntryScreenWindow> previous;
  std::shared_ptr<CEcran> previousScreen;
  bool result = false;
  // Passing screens stores their answers again, which flags the engine
  // modified: the interview is changed only when an answer differs from
  // what it held when its screens opened.
  const std::vector<SKeptAnswer> opened = KeepAnswers(engine);
  // Compared as it would be written: a fresh walk takes the later answers
  // kept ahead of the screen shown. A slot the walk does not reach yet (a
  // loop past the screen) keeps what it held: not a change of the clerk's.
  auto changed = [&] {
    if (!engine.IsModified()) return false;
    CMasqueSaisie written(engine);
    written.AvancerReponsesGardees();
    if (static_cast<int>(opened.size()) != written.GetNbreReponse()) return true;
    for (int s = 0; s < written.GetNbreReponse(); ++s)
      if (written.GetReponse(s).EstTypeReponseLisible() && !(opened[static_cast<std::size_t>(s)] == written.GetReponse(s)))
        return true;
    return false;
  };
  // Asks the engine for the screen after the one shown; false when none.
  auto advance = [&] {
    std::unique_ptr<CEcran> next;
    const bool more = engine.AvancerEcran(next, nullptr, nullptr, true) && next;
    if (more) screen = std::move(next);
    return more;
  };
  // Brings the engine back to where the shown screen began, after a move
  // that found no screen: the interview stays on that screen.
  auto stayAt = [&](int position) {
    if (engine.m_currentPosition < position)
      engine.Reposition(position);
    else if (engine.m_currentPosition > position)
      engine.ReculerUpTo(position);
  };
  // The host's save of the interview as it stands; true without one.
  auto save = [&](bool ranToEnd) {
    if (!host.save) return true;
    CMasqueSaisie written(engine);
    written.AvancerReponsesGardees();
    // The time on screen of an answer not changed stays as it was.
    if (static_cast<int>(opened.size()) == written.GetNbreReponse())
      for (int s = 0; s < written.GetNbreReponse(); ++s) {
        const SKeptAnswer& was = opened[static_cast<std::size_t>(s)];
        if (was.answered && was == written.GetReponse(s) && written.GetReponse(s).GetDuration() != was.duration)
          written.GetAdrReponse(s)->SetDuration(was.duration);
      }
    // An interview a routing ended as incomplete (a screen-out) is not complete.
    return host.save(written, ranToEnd && !written.IsIncomplete());
  };
  for (bool going = true; going;) {
    engine.PreparerEcran(*screen, false, false);
    const int shownAt = engine.m_currentPosition;
    auto window = host.createWindow(*screen, engine, info);
    const int code = window ? window->RunModal() : kEndFailed;
    const std::shared_ptr<CEcran> shown = screen;
    switch (code) {
      case kEndPrevious:
        // The engine's own way back from a screen: the answers are kept.
        engine.ReculerEcran(shown->GetFirstPositionSaisie());
        if (!advance()) stayAt(shownAt);
        break;
      case kEndNext:
        going = advance();
        if (!going) {
          if (save(true)) {
            completed = true;
            result = true;
          } else {
            // Not stored: the last screen again, its Next saves again.
            stayAt(shownAt);
            going = true;
          }
        } else if (info.m_hasGeographic && engine.m_currentPosition > info.m_lastGeographicData) {
          start(engine, info, engine.m_currentPosition);
        }
        break;
      case kEndStop:
        // Cancel at the save question goes back to the same screen.
        if (changed()) {
          const int answer = AfxMessageBox(IDS_SAVE_INTERVIEW, MB_YESNOCANCEL | MB_ICONQUESTION);
          // A save that failed keeps the screen too.
          if (answer == IDYES) result = save(completed);
          going = answer == IDCANCEL || (answer == IDYES && !result);
        } else {
          going = false;
        }
        break;
      case kEndGoTo:
        if (!advance()) stayAt(shownAt);
        break;
      case kEndFailed:
      case 0:
        // Shown again, a failing screen would fail again without end.
        AfxMessageBox(IDS_SCREEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
        going = false;
        // A save that failed is offered again.
        while (changed() && !result && AfxMessageBox(IDS_SAVE_INTERVIEW, MB_YESNO | MB_ICONQUESTION) == IDYES)
          result = save(completed);
        break;
      default:
        // The window's other actions keep the screen.
        break;
    }
    previous = std::move(window);
    previousScreen = shown;
  }
  if (result && !host.save) {
    // Written as a fresh walk with the answers given leaves it: after a look
    // back, the later answers the walk still reaches are taken again.
    engine.AvancerReponsesGardees();
    // An interview a routing ended as incomplete (a screen-out) is not complete.
    if (engine.IsIncomplete()) completed = false;
  }
  if (info.m_programStarted) finish(engine, info, engine.m_currentPosition);
  if (host.enableParent) host.enableParent();
  previous.reset();
  return result;
}

}  // namespace nuvraentry
