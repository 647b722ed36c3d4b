// CScreenRunWnd: the run window, one screen of a live interview. The engine
// has prepared the screen (its elements carry their interview positions);
// the window shows the answers the engine holds, gives every change back to
// it at once and, when the screen is left, stores and checks the screen's
// answers in position order with the engine's messages. Programs derive
// their own window from it for their confirmations (new interview, go to,
// debug, save); the screen test driver builds one per screen:
//
//   run.m_runScreen = [&](CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info) {
//     CScreenRunWnd window(screen, engine, info);
//     return window.RunModal(parent);
//   };
//
// A screen that answers no position cannot be run: RunModal answers -1 and
// the driver ends the run. The constructor throws nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "authoring/screens/run/NuvraEntryInfo.h"
#include "authoring/screens/run/ScreenStore.h"
#include "authoring/screens/run/ScreenWnd.h"
#include "authoring/screens/run/VorcallRun.h"
#include "nuvcmn/Liste.h"

class CMasqueSaisie;

namespace duvodi {

class CScreenRunWnd : public CScreenWnd, public CVorcallRun, public IScreenAnswerSource {
 public:
  CScreenRunWnd(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info);
  ~CScreenRunWnd() override;

  // -1 at once for a screen without positions.
  int RunModal(wxWindow* parent) override;

  // The screen's interview positions, in order; the lowest first.
  const CListeTriee& GetPositions() const { return m_positions; }
  int GetFirstPosition() const { return m_firstPosition; }
  bool IsReporting() const { return m_reporting; }

  // Stores and checks the whole screen as leaving it does: `check` forward
  // (a refusal keeps the screen), unchecked backward and on stop.
  bool StoreScreen(bool check, bool report);

  // CScreenWnd
  bool StorePosition(int position, bool report) override;
  void OnComboSelected(CControlCombo& combo, std::int32_t data) override;
  void AddNewResponse(CControlList& list) override;
  void OnButtonClicked(wxWindow* button) override;
  void OnTextChanged(CControlOpen& entry) override;
  void FillCombo(CControlCombo& combo) override;
  void LoadAnswers() override;
  void FillList(CControlList& list, const CQuestion& question) override;
  void FillSemiOpenCombo(CControlCombo& combo) override;
  void PrepareResponseBlock(CElement& block) override;
  std::string TranslateText(const std::string& text) override;
  bool ConfirmPrevious() override;
  bool ConfirmNext() override;
  bool ConfirmStop() override;
  void BeforeLeaving() override;
  CMasqueSaisie* GetEngine() override { return &m_engine; }

  // IScreenAnswerSource
  bool CollectAnswerCodes(int position, std::vector<std::int32_t>& codes, bool report) override;
  bool GetNumericText(int position, std::string& text, bool report) override;
  bool GetOpenText(int position, std::string& text, bool report) override;
  std::string ReadDateTimeText(int position) override;
  bool IsInLookupList(int position, const std::string& text) override;
  void AfterStore(int position) override;

  // The geographic program's answer for a button (tests replace it): true
  // with the value once the program answered.
  std::function<bool(int position, long& value)> m_runGeographic;

 protected:
  bool CollectRankAnswers(int position, std::vector<std::int32_t>& codes, bool report);
  bool CheckSearchAnswer(int position, std::vector<std::int32_t>& codes, bool report);
  void ShowClosedAnswer(int position);
  void ShowNumericAnswer(int position);
  void ShowOpenAnswer(int position);
  void ShowDateAnswer(int position);
  void ShowNoAnswerButton(int position);
  void RefreshSkipped();
  void RefreshDynamicCaptions();
  void ShowAnswerAgain(int position);
  // The block's typical control type for a position: 2 responses, 7 combos, 9 ranks.
  int TypicalType(const CControlResponseBlock& block, int position) const;

  CMasqueSaisie& m_engine;
  CListeTriee m_positions;
  int m_firstPosition = -1;
  std::map<int, std::string> m_captionTemplates;  // by element index
  double m_screenStart = 0;  // when the answers were loaded (OLE date)
  bool m_reporting = true;
};

}  // namespace duvodi
