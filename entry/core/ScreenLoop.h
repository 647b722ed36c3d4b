// Screen-based entry of one interview: the loop that shows the screens the
// engine asks for, one run window each, and follows how each window ends.
// The windows come from the caller through IEntryScreenWindow, so the loop
// runs against the real screen run window or a stand-in.
#pragma once

#include <functional>
#include <memory>

#include "authoring/screens/run/NuvraEntryInfo.h"

class CEcran;
class CMasqueSaisie;

namespace nuvraentry {

using duvodi::CNuvraEntryInfo;

// One screen's window. Destroying the object destroys the window.
class IEntryScreenWindow {
 public:
  virtual ~IEntryScreenWindow() = default;
  // Shows the screen modally over the main window and returns its end code:
  // 100 previous, 101 next, 102 stop, 106 go to (the engine already moved),
  // -1 when the window failed or ended on an error.
  virtual int RunModal() = 0;
};

struct CScreenLoopHost {
  std::function<std::unique_ptr<IEntryScreenWindow>(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info)> createWindow;
  // The main window, disabled by the windows, enabled again after the last.
  std::function<void()> enableParent;
  // The geographic program's two exchanges; by default the Vorcall exchange
  // of the installed services.
  std::function<void(CMasqueSaisie&, CNuvraEntryInfo&, int position)> startGeographic;
  std::function<void(CMasqueSaisie&, CNuvraEntryInfo&, int position)> finishGeographic;
  // Stores the interview when the clerk ends it with a save: `written` as a
  // fresh walk with the answers given leaves it, `completed` whether it ran
  // to its end. False (the store's message shown) keeps the interview on its
  // screen, so the save can be asked again. Without it the caller writes the
  // engine after the loop.
  std::function<bool(CMasqueSaisie& written, bool completed)> save;
};

enum : int { kEndPrevious = 100, kEndNext = 101, kEndStop = 102, kEndGoTo = 106, kEndFailed = -1 };

// The geographic questions' data questions of the engine's questionnaire.
void FillEntryInfo(CNuvraEntryInfo& info, const CMasqueSaisie& engine);

// True when the interview is to be written (with `host.save`: was written);
// `completed` becomes true when the interview ran to its end.
bool RunScreens(CMasqueSaisie& engine, bool& completed, const CScreenLoopHost& host);

}  // namespace nuvraentry
