// CLeftView: the questionnaire tree pane of the design frame. It shows the
// chapters, questions, loops and routings of the main questionnaire as a
// tree (item data: question index; -1 the end placeholder; -2 - n routing
// n), with the shortcut box, the kind buttons and the move/insert/delete
// buttons. Every edit is one undo record; the questionnaire is brought into
// tree order from the tree (BuildOrderedQuestionnaire). It is the source of
// the tree's drag and drop and of the question clipboard.
#pragma once

#include <cstdint>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/panel.h>
#include <wx/treebase.h>

#include "authoring/views/QuestionTreeWindow.h"
#include "authoring/views/UtilArbre.h"
#include "platform/ui/DocumentViews.h"

class CQuestion;
class CQuestionnaire;
class wxBitmapButton;
class wxBitmapToggleButton;
class wxTextCtrl;
class wxTreeEvent;

namespace nuv::library {
class TemplateAnswers;
}

namespace platform::ui {
class CWindowTimers;
}

class wxMenu;

namespace duvodi {

class CMultiTree;
class CQuestionnaireDocument;
class CScreenAction;
class CTreePosition;
class CUtilArbre;
struct CAppendResult;

class CLeftView : public wxPanel, public platform::ui::CDocumentView, public CQuestionTreeWindow {
 public:
  // Control ids of the pane.
  enum : int {
    kShortcutBox = 1000, kTreeId = 1001, kMoveUp = 1005, kMoveDown = 1006, kShiftLeft = 1007,
    kShiftRight = 1008, kInsert = 1009, kDelete = 1010, kKindChapter = 1088, kKindQuestion = 1089,
    kKindLoop = 1090
  };
  // Commands of the pane (menu 194).
  enum : unsigned {
    ID_INSERT = 32859, ID_DELETE = 32797, ID_PASTE_STRUCTURE = 33063, ID_IMPORT_KORVANE = 33103, ID_ALLOW_DK = 33109,
    ID_FLAG_VISIBLE = 33110, ID_FLAG_RANKED = 33111, ID_FLAG_VISIBLE_ANALYSIS = 33112,
    ID_FREEZE_CODES = 32989, ID_EXPAND_ALL = 33075, ID_COLLAPSE_ALL = 33076, ID_SELECT_ALL = 32831
  };
  static constexpr int kEndPlaceholder = -1;
  static constexpr int kFoundInShortcut = 0;
  static constexpr int kFoundInResponse = 3;
  static constexpr unsigned kScrollTimer = 1;
  // The drag protocol with other windows: the offer and the hand-over.
  static constexpr unsigned kOfferQuestion = 1125;
  static constexpr unsigned kHandOverQuestion = 1126;

  CLeftView(wxWindow* parent, CQuestionnaireDocument& document);
  ~CLeftView() override;

  // Rebuilds the tree from the document's main questionnaire.
  void OnUpdate();
  // What the document tells its views: tree positions, a question to show, the tree order.
  void OnUpdate(platform::ui::CDocumentView* sender, const platform::ui::CViewUpdate& update) override;
  // Question index of the caret item; -1 when none.
  int GetSelectedQuestion() const;
  // The routing of the caret's item, -1 when it is no routing item.
  int SelectedRouting() const;
  // Modes 1 and 2: the working copy's index for the routing list.
  std::function<void(int)> m_onRoutingQuestion;
  // The right pane selects a response of the shown question.
  std::function<void(int)> m_onSelectResponse;
  // A question chosen at the question service: its id there and its code.
  struct SServiceQuestion {
    long id = 0;
    std::string code;
  };
  // The question service's selection window (the program installs it):
  // true with the chosen questions, one entry of `service` for each.
  using ServiceSelector = std::function<bool(std::uint32_t language, wxWindow* parent, CQuestionnaire& chosen,
                                             std::vector<SServiceQuestion>& service)>;
  static ServiceSelector& KorvaneSelector();
  // The parameter wizard of library templates (the program installs it; none
  // yet, so a template is refused rather than inserted with its markers).
  static nuv::library::TemplateAnswers*& TemplateWizard();
  // Brings the questions chosen at the service in before the caret; one undo step.
  void OnImportKorvaneQuestions();

  void FillTree(const CQuestionnaire* questionnaire, const std::vector<int>& indexes);
  void FillFromPositions(const std::vector<CTreePosition>& positions, const CQuestionnaire* questionnaire);
  void SelectTreeItem(int question) override;
  bool SelectQuestionAndResponse(int question, int response);
  // Checks the questionnaire in tree order (the tree's levels written to the
  // model first); false with the first error's text, question and response
  // (indexes in the model, -1 when none). The caller shows and selects it.
  // `ordered` and `order`, when given, are a copy already built in this
  // tree's order and prepared, with each of its questions' model index (the
  // working copy just refreshed): it is checked as it is, not built again.
  bool VerifyQuestionnaire(std::string& error, int& question, int& response, CQuestionnaire* ordered = nullptr,
                           const std::vector<int>* order = nullptr);
  // A hit of the find dialog (CQuestionTreeWindow::SFoundOccurrence).
  void ShowFound(const SFoundOccurrence& found) override;
  // True when the edited questionnaire has a screen group not deleted (a
  // paste then joins its screens to the groups there).
  bool HasScreenGroups() const;
  void RefreshSelection();
  // The selected items' texts and icons again, after the page changed their
  // questions.
  void RedecorateSelection();
  // The shortcut box takes the keys, its text selected.
  void FocusShortcut();
  // Menu 194, the tree's popup.
  void BuildContextMenu(wxMenu& menu);
  // The size of the pane's icon buttons.
  wxSize ButtonSize() const;
  int GetSelectedQuestionIndex() const;
  // The nearest loop at or above the question's item; null when none.
  const CQuestion* FindEnclosingLoop(int question) const;
  void ShowInRightPane(int question);
  std::vector<wxTreeItemId> GetSelectedItems() const;
  void SetFilling(bool filling);
  bool IsFilling() const { return m_filling; }

  // Routing display: 0 none, 1 under the start question, 2 at the target (none shown).
  void SetRoutingDisplay(int display) { m_routingDisplay = display; }
  // For each working-copy question, its main index (modes 1 and 2).
  void SetQuestionIndexes(std::vector<int> indexes) { m_questionIndexes = std::move(indexes); }

  // Editing (mode 0 only).
  void InsertNewQuestion(std::int16_t kind, const std::string& shortcut, bool beforeCaret);
  void GetInsertionPoint(bool beforeCaret, wxTreeItemId& parent, wxTreeItemId& after) const;
  void OnDeleteItems();
  void OnMoveUp();
  void OnMoveDown();
  void OnShiftLeft();
  void OnShiftRight();
  void SetKind(std::int16_t kind);
  void OnShortcutChanged();
  // 0 when `text` may become question `key`'s shortcut, else the message
  // that refuses it (empty, or used by another question).
  unsigned ShortcutRefusal(const std::string& text, int key) const;
  // Shows the refusal of the text left in the box and puts the question's
  // shortcut back; true when there was one.
  bool RefuseTypedShortcut();
  // Puts the edited question back as it was before the box's first key.
  void RestoreEditStart();
  void RedecorateShortcutItems(const wxTreeItemId& item);
  void ToggleFlag(unsigned command);
  void FreezeEntryCodes();

  // Drag and drop: the drop of `dragged` on `target` inside the tree.
  void DropOnItem(const wxTreeItemId& dragged, const wxTreeItemId& target);
  // Offers the dragged question to `window` and its parents (1125): true when taken.
  // `accepting`, when given, is the window that took it (the drop goes there).
  bool OfferDragToWindow(wxWindow* window, wxWindow** accepting = nullptr);
  // Hands the dragged question to a window that took the offer (1126).
  void HandOverDrag(wxWindow* window);
  // A drop of the "NuvraQuestion" format from another window (the library
  // browser): the questions go in before the item at the point.
  bool DropQuestions(const std::vector<std::uint8_t>& block, const wxPoint& point) override;
  void StartScrollTimer();
  void StopScrollTimer();
  void OnScrollTimer(unsigned id);
  // Lines to scroll at this tick for a cursor at `y` (screen) beside a tree
  // whose client area runs from `top` to `bottom`: -1 up, 1 down, 0 none.
  static int ScrollStep(int y, int top, int bottom, int tick);
  void BeginDrag(const wxTreeItemId& item);
  bool IsDragging() const { return m_dragging; }

  // The tree side of tree undo records.
  bool ApplyTreePositions(std::vector<CTreePosition*>& positions);
  void ApplyTreePosition(CTreePosition& position, std::vector<wxTreeItemId>& removal);
  void DeleteTreeItems(const std::vector<wxTreeItemId>& items);

  // The questionnaire in tree order: `target` gets copies of the main
  // questionnaire's questions as the tree orders and nests them.
  void BuildOrderedQuestionnaire(CQuestionnaire& target) const;
  void WriteTreeLevels(CQuestionnaire& source, CQuestionnaire& target, std::vector<int>& list) const;
  // The same on `source` alone (levels, modified flags, the order in `list`),
  // without the ordered copy: a mode switch needs no clone of each question.
  void WriteTreeLevels(CQuestionnaire& source, std::vector<int>& list) const;

  // Clipboard (the "NuvraQuestion" format).
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  bool CanPaste() const;
  bool CanPasteForUpdate() const;
  void InsertQuestionnaire(wxTreeItemId target, const CQuestionnaire& source);
  void PlaceInsertedQuestions(wxTreeItemId target, const CQuestionnaire& source, int firstQuestion);
  // Structure paste (33063): the clipboard's questions as a pattern over the
  // questions from `at` on (StructurePaste.h); one undo step.
  void OnPasteStructure();
  void PasteStructure(wxTreeItemId at, const CQuestionnaire& pasted);

  CMultiTree* GetTree() const override { return m_tree; }
  wxTextCtrl* GetShortcutBox() const { return m_shortcut; }
  bool GetKindFlag(int kind) const;
  int GetKey(const wxTreeItemId& item) const;
  // Puts under each question of the tree the routings that start at it now:
  // after a paste, a drop, an undo or a redo.
  void RefreshRoutingItems();

 private:
  void BuildControls();
  void BindCommands();
  CKeyedTree::ItemLook LookOf(std::int32_t key) const;
  // The live routings that start at question `index`, in routing order; null for none.
  std::optional<std::int32_t> HolderId(const CQuestionnaire& q, std::int32_t key) const;
  const std::vector<int>* RoutingsOf(const CQuestionnaire& q, std::int32_t key);
  void AddRoutingItems(const CQuestionnaire& q, std::int32_t key, const wxTreeItemId& item);
  // Ends a fill; `addEnd` false when the items were kept, the end placeholder with them.
  void FinishFill(bool addEnd = true);
  void OnSelectionChanged();
  void SetControlsFrom(int question);
  void UpdateKindButtons();
  bool IsEditing() const;
  CQuestionnaire* Main() const;
  void Push(std::unique_ptr<CScreenAction> record);
  void Push(std::vector<std::unique_ptr<CScreenAction>> group);
  std::unique_ptr<CScreenAction> TreeRecord(const wxTreeItemId& item) const;
  std::unique_ptr<CScreenAction> SubtreeRecord(const wxTreeItemId& item) const;
  void Reselect(const std::vector<wxTreeItemId>& items, bool focusLast);
  std::vector<wxTreeItemId> SelectedQuestionItems() const;
  bool WriteSelectionToClipboard();
  bool ReadPastedQuestions(CQuestionnaire& pasted) const;
  // What a paste or a drop inserts: `source`, or `filled` once a library
  // template's parameters are answered; null when nothing goes in.
  const CQuestionnaire* FillLibraryTemplate(const CQuestionnaire& source, CQuestionnaire& filled);
  // Questions firstQuestion, firstQuestion + 1, ... with relative levels,
  // just before `target` (none: the end placeholder); the first is selected.
  void PlaceQuestionList(wxTreeItemId target, const std::vector<int>& levels, int firstQuestion);
  void TellEndedRoutings(const CQuestionnaire& questionnaire, const CAppendResult& added);
  void RecordAppended(CQuestionnaire& questionnaire, const CAppendResult& added,
                      std::vector<std::unique_ptr<CScreenAction>>& group);
  void ShowContextMenu(const wxPoint& point);
  void EndDrag();
  void OnKey(wxKeyEvent& event);

  CQuestionnaireDocument& m_document;
  CMultiTree* m_tree = nullptr;
  wxTextCtrl* m_shortcut = nullptr;
  wxBitmapToggleButton* m_kinds[3] = {nullptr, nullptr, nullptr};
  mutable bool m_askingClipboard = false;
  mutable bool m_clipboardHasQuestion = false;
  mutable std::chrono::steady_clock::time_point m_clipboardAskedAt;
  std::unique_ptr<CUtilArbre> m_icons;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
  std::vector<int> m_questionIndexes;
  // The questionnaire the tree was last filled from.
  const CQuestionnaire* m_shown = nullptr;
  int m_routingDisplay = 1;
  bool m_filling = false;
  bool m_settingShortcut = false;
  // The designer chose to ignore shortcut warnings for this survey.
  bool m_ignoreShortcutWarnings = false;
  // During a fill: the live routings of each start question id.
  // The routings by the id they show under (start or target), during a fill.
  std::unordered_map<std::int32_t, std::vector<int>> m_routingsByHolder;
  static constexpr std::int32_t kNoRoutingHolder = INT32_MIN;
  unsigned m_refusedShortcut = 0;  // the message for the box's text, kept until the box is left
  int m_refusedQuestion = -1;
  // The question typing on the end placeholder made, and the undo list's
  // size just after (-1: none).
  int m_typedNewQuestion = -1;
  int m_typedNewRecords = -1;
  // The question being renamed in the box as it was before the first key,
  // and whether the rename has an undo record of its own yet.
  int m_editedQuestion = -1;
  std::unique_ptr<CQuestion> m_editStart;
  bool m_editRecorded = false;
  // A question made by typing on the end placeholder keeps the typed text.
  bool m_typingNewQuestion = false;
  bool m_kindFlags[3] = {false, false, false};
  wxTreeItemId m_dragged;
  bool m_dragging = false;
  class CQuestionDrop;
  std::unique_ptr<CQuestionDrop> m_questionDrop;
  wxTreeItemId m_dropHighlight;
  unsigned m_tick = 0;
};

}  // namespace duvodi
