// CScreenWnd: one screen shown as the respondent sees it, every element a
// live control on a scroll view (CScreenScrollWnd) beside the navigation
// toolbar. It keeps what the controls show per interview position and ties
// the controls of one question together; what leaving a screen does with the
// answers belongs to the derived windows: CScreenRunWnd (with the interview
// engine) and CScreenTestWnd (without).
//
// The object is not a window: RunModal creates the dialog, runs it through
// the prompter (tests drive it there, as template 149) and returns the code
// it ended with; the dialog stays until Close or the object goes.
#pragma once

#include <wx/bitmap.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/screens/controls/ScreenAnswers.h"
#include "authoring/screens/widgets/ToolbarWnd.h"
#include "platform/ui/Prompter.h"

class CElement;
class CEcran;
class CMasqueSaisie;
class CQuestion;
class CQuestionnaire;
class wxDialog;
class wxKeyEvent;

namespace platform::ui {
class CWindowTimers;
}

namespace duvodi {

class CControlCombo;
class CControlList;
class CControlOpen;
class CControlResponse;
class CControlResponseBlock;
class CScreenScrollWnd;
class CScreenWnd;

// What the screen windows read of the program that shows them.
struct CScreenWindowServices {
  // Settings/IsFullScreen: the whole primary display, else its work area.
  std::function<bool()> isFullScreen;
  // The picture of a questionnaire resource (the program's image cache);
  // an invalid bitmap when there is none.
  std::function<wxBitmap(int resourceIndex)> picture;
  // Plays a media file in the window's player; false when no player can be
  // made. The default is the test run's media window.
  std::function<bool(wxWindow* parent, const std::string& path, bool fullScreen)> play;
  std::function<void()> stopPlaying;
  std::function<bool()> isPlaying;
};
void InstallScreenWindowServices(CScreenWindowServices services);
const CScreenWindowServices& ScreenWindowServices();

// One live control of the screen.
struct SScreenControl {
  int m_element = -1;
  std::int16_t m_kind = 0;
  int m_position = -1;
  wxWindow* m_window = nullptr;
};

class CScreenWnd : public platform::ui::CModalWindow {
 public:
  enum : int { kTemplate = 149 };
  // Result codes with which a screen ends; -1 when it could not be run.
  enum : int {
    kFailed = -1,
    kPrevious = 100,
    kNext = 101,
    kStop = 102,
    kGoTo = 103,
    kNewInterview = 104,
    kDebug = 106,
    kAction8 = 108,
    kSave = 109
  };
  enum : int { kClearAnswers = 32835, kScreenMenu = 165, kCloseTimer = 101 };

  // The screen is not copied: it must outlive the window.
  CScreenWnd(CEcran& screen, CQuestionnaire* questionnaire);
  ~CScreenWnd() override;
  CScreenWnd(const CScreenWnd&) = delete;
  CScreenWnd& operator=(const CScreenWnd&) = delete;

  // Creates the window and runs it until EndScreen; its code, or -1 when it
  // could not be created or an exception ended it.
  virtual int RunModal(wxWindow* parent);
  // Destroys the window (it stays on screen after RunModal until then).
  void Close();
  // Closes the window after `milliseconds`, so that the next screen is up
  // first; the object must live until then.
  void CloseLater(int milliseconds = 500);

  // The one entry of navigation: toolbar buttons 0 to 6, keys, OK, Cancel.
  void DoAction(int action);
  void EndScreen(int code);
  void FocusNextQuestion(wxWindow* from, bool nextIfNone);
  void EnsureVisible(wxWindow* control);
  void PlayElementMedia(int elementIndex);

  // The controls, by element index.
  const std::map<int, SScreenControl>& Controls() const { return m_controls; }
  const SScreenControl* FindControl(std::int16_t kind, int position) const;
  const SScreenControl* ControlOf(const wxWindow* window) const;
  wxWindow* ControlWindow(int elementIndex) const;
  const std::vector<int>& FocusOrder() const { return m_focusOrder; }
  CScreenAnswers& Answers() { return m_answers; }
  CEcran& GetScreen() { return *m_screen; }
  wxDialog* GetDialog() const { return m_dialog; }
  CScreenScrollWnd* GetView() const { return m_view; }
  CToolbarWnd* GetToolbar() const { return m_toolbar; }
  int GetResult() const { return m_result; }
  // The view's scroll sizes: the controls' bounds and 80 pixels.
  wxSize GetScrollSize() const { return m_scrollSize; }
  bool IsRunning() const { return m_running; }

  // What the controls report (through the scroll view).
  void OnResponseClicked(wxWindow* control);
  void OnTypedCharacter(wxWindow* control, char c);
  void ShowContextMenu(wxWindow* control);
  void ClearAnswersOf(wxWindow* control);  // command 32835 on that control
  void OnEnterOrTab(bool enter);
  bool HandleKey(wxKeyEvent& event);  // true when the key was used
  void ApplyHierarchicalFilter(wxWindow* changed);

  // CModalWindow
  int TemplateId() const override { return kTemplate; }
  std::string Title() const override;
  int RunModalLoop(const std::function<void()>& shown) override;
  bool IsOpen() const override;
  void End(int result) override { EndScreen(result); }

  // Overridable steps.
  virtual bool StorePosition(int /*position*/, bool /*report*/) { return true; }
  virtual void OnComboSelected(CControlCombo& combo, std::int32_t data);
  virtual void OnListSelected(CControlList& list, std::int32_t code);
  virtual void AddNewResponse(CControlList& list);
  virtual void OnListChecked(CControlList& list, std::int32_t code);
  virtual void OnListUnchecked(CControlList& list, std::int32_t code);
  virtual void OnButtonClicked(wxWindow* /*button*/) {}
  virtual void OnTextChanged(CControlOpen& entry);
  virtual void FillCombo(CControlCombo& combo);
  // The question's responses at `position`, less those its link excludes.
  void FillResponseCombo(CControlCombo& combo, std::int32_t questionId, int position);
  virtual void LoadAnswers() {}
  virtual void FillList(CControlList& list, const CQuestion& question);
  virtual void FillSemiOpenCombo(CControlCombo& combo);
  virtual void PrepareResponseBlock(CElement& /*block*/) {}
  virtual std::string TranslateText(const std::string& text) { return text; }
  virtual bool ConfirmPrevious() { return true; }
  virtual bool ConfirmNext() { return true; }
  virtual bool ConfirmStop() { return true; }
  virtual bool ConfirmNewInterview() { return false; }
  virtual bool ConfirmGoTo() { return false; }
  virtual bool ConfirmDebug() { return false; }
  virtual bool ConfirmAction8() { return false; }
  virtual bool ConfirmAction7() { return false; }
  virtual void BeforeLeaving() {}
  virtual bool ConfirmSave() { return false; }
  virtual void OnToolbarOption(bool /*on*/) {}
  virtual CMasqueSaisie* GetEngine() { return nullptr; }

  // Tests and the benchmark: the window without the full-screen placement.
  wxRect m_forcedRect;

 protected:
  virtual bool CreateScreenWindow(wxWindow* parent);
  void CreateControls();
  void BuildTabOrder();
  wxWindow* CreateControl(int index, CElement& element);
  const CQuestion* QuestionOfElement(const CElement& element) const;
  const CQuestion* QuestionOfPosition(int position) const;
  CElement& ElementOf(const SScreenControl& control) const;
  std::vector<const SScreenControl*> ControlsAt(int position) const;
  CControlResponseBlock* BlockCovering(int position) const;
  std::vector<std::uint8_t> LinkMask(const CQuestion& question, int position, std::vector<std::int32_t>& codes);
  const SLevelTable& LevelTable(const CQuestion& question);
  bool CanTakeFocus(const SScreenControl& control) const;
  void Repaint(const SScreenControl& control);
  // The value a response control answers: its code, or the semi-open list's
  // choice for the companion response (-3 while none is chosen).
  std::int32_t ResponseValue(const SScreenControl& control, bool show);
  std::int32_t ReadComboAnswer(int position, bool show);
  // The position's numeric or open text from its controls.
  bool GetNumericText(int position, std::string& text, bool report);
  bool GetOpenText(int position, std::string& text, bool report);
  // Disables or enables the numeric and text entries of a position.
  void EnableEntries(int position, bool enable);
  // The semi-open list's "Nouveau..." item (value 0), at the end.
  static void AddNewItem(CControlCombo& combo);

  CEcran* m_screen;
  CQuestionnaire* m_pQuestionnaire;
  wxRect m_toolbarRect, m_viewRect, m_targetRect;
  wxSize m_scrollSize;
  std::string m_typedCode;
  CToolbarWnd* m_toolbar = nullptr;
  CScreenScrollWnd* m_view = nullptr;
  wxDialog* m_dialog = nullptr;
  std::map<int, SScreenControl> m_controls;
  std::map<const wxWindow*, int> m_byWindow;
  CScreenAnswers m_answers;
  std::map<int, bool> m_rankPositions, m_finderPositions;
  std::vector<int> m_focusOrder;  // element indexes, labels left out
  std::vector<bool> m_disabled;   // by element index
  wxWindow* m_menuTarget = nullptr;
  bool m_running = false;
  bool m_inLoop = false;
  std::int16_t m_toolbarOption = 3;
  int m_result = 0;
  std::map<std::int32_t, SLevelTable> m_levelTables;
  SToolbarSettings m_toolbarSettings;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
  // This object while its dialog may call it; null once closed.
  std::shared_ptr<CScreenWnd*> m_self = std::make_shared<CScreenWnd*>(this);
};

}  // namespace duvodi
