// The two panes of routing mode: the list of routings (CRightTopRoutingView)
// over the editor of the selected one (CRightBottomRoutingView) with its
// condition and action pages. Both edit the application's working copy and
// record every change as a routing undo record (kind 6).
#pragma once

#include "authoring/views/PageWidth.h"

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/routing/RoutingModel.h"

class CFiltre;
class CQuestion;
class CQuestionnaire;
class wxBitmapButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;

namespace duvodi::routing {
class CComboQuestionnaire;
}
class wxImageList;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
class wxRadioButton;

class wxMenu;

namespace duvodi {
class CScreenAction;
class CVersionComboBox;
}

namespace duvodi::routing {

// What the panes ask of the application.
class CRoutingHost {
 public:
  virtual ~CRoutingHost() = default;
  // The working copy routing mode edits; null without one.
  virtual CQuestionnaire* GetRoutingQuestionnaire() = 0;
  virtual void AddRoutingUndo(std::unique_ptr<CScreenAction> record) = 0;
  // Yes/No question through the prompter; true = Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
};

class CRightBottomRoutingView;
class CRoutingListCtrl;

class CRightTopRoutingView : public wxPanel {
 public:
  enum Id {
    IDC_LIST = 1131, IDC_INSERT = 1009, IDC_DELETE = 1010, IDC_UP = 1005, IDC_DOWN = 1006,
    IDC_EDITS_ONLY = 1133, IDC_FILTER = 1002
  };

  CRightTopRoutingView(wxWindow* parent, CRoutingHost& host);
  ~CRightTopRoutingView() override;
  void SetEditor(CRightBottomRoutingView* editor) { m_editor = editor; }

  void FillRoutingList();
  void SelectRouting(int routing, bool show);
  void SetCurrentQuestion(int question);
  int GetCurrentQuestion() const { return m_currentQuestion; }
  void RefreshEditor();
  void AddRoutingRow(int routing);
  void RemoveRoutingRow(int routing);
  void RevealRouting(int routing);
  bool VerifyRoutings(const CQuestionnaire& q, std::string& message, int& index);

  void InsertRouting();
  void DeleteSelection();
  void MoveRoutingUp() { MoveRouting(-1); }
  void MoveRoutingDown() { MoveRouting(+1); }
  bool CopySelection();
  void CutSelection();
  void PasteRoutings();
  // The revisions that changed the selected routing (Ctrl+H).
  void ShowHistory();
  void SortBy(int column);
  // The list's context menu (shared with the response list; only its
  // routing items are live here) and its commands.
  void BuildPopup(wxMenu& menu);
  bool IsCommandEnabled(unsigned id) const;
  void OnCommand(unsigned id);

  // What tests and the editor read.
  const std::vector<int>& GetRows() const { return m_rows; }
  std::vector<int> GetSelectedRoutings() const;
  wxListCtrl* GetList() const;
  static int GetFilterMode() { return s_filterMode; }
  static void SetFilterMode(int mode) { s_filterMode = mode; }
  void SetEditsOnly(bool editsOnly);
  bool IsMoveEnabled() const;
  CRoutingHost& Host() { return m_host; }

 private:
  friend class CRoutingListCtrl;
  void MoveRouting(int direction);
  void UpdateMoveButtons();
  void OnRowSelected(wxListEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnSize(wxSizeEvent& event);
  void ResetRows(const std::vector<int>& rows);

  CRoutingHost& m_host;
  CRightBottomRoutingView* m_editor = nullptr;
  CRoutingListCtrl* m_list = nullptr;
  wxBitmapButton* m_insert = nullptr;
  wxBitmapButton* m_delete = nullptr;
  wxBitmapButton* m_up = nullptr;
  wxBitmapButton* m_down = nullptr;
  wxCheckBox* m_editsOnlyBox = nullptr;
  wxChoice* m_filter = nullptr;
  std::unique_ptr<wxImageList> m_images;
  std::vector<int> m_rows;  // routing index per row
  CRoutingCheck m_check;    // keeps the accepted backward jumps
  int m_currentQuestion = -1;
  int m_sortColumn = 0;
  bool m_editsOnly = false;
  bool m_refilling = false;
  static int s_filterMode;
};

class CRoutingPage;

// Scrolls when the pane is narrower or lower than its controls need, with
// bars that stay shown.
class CRightBottomRoutingView : public wxScrolled<wxPanel>, public CPageWidth {
 public:
  enum Id {
    IDC_START = 1133, IDC_BEFORE = 1134, IDC_DURING = 1135, IDC_AFTER = 1045, IDC_EDITS = 1046,
    IDC_EVEN_SKIPPED = 1047, IDC_VERSIONS = 1224, IDC_DESCRIPTION = 1104, IDC_ACTION = 1136,
    IDC_TARGET_LABEL = 1147, IDC_TARGET = 1137
  };

  CRightBottomRoutingView(wxWindow* parent, CRoutingHost& host, CRightTopRoutingView& list);
  ~CRightBottomRoutingView() override;

  void ShowRouting(int routing);
  void RefreshQuestionnaire();
  void RefreshCurrentRouting() { ShowRouting(m_routing); }
  int GetShownRouting() const { return m_routing; }
  int GetWidthShortfall() const override { return m_widthShortfall; }
  CRoutingHost& Host() { return m_host; }
  CRightTopRoutingView& List() { return m_list; }
  CQuestionnaire* Questionnaire() { return m_host.GetRoutingQuestionnaire(); }
  // The change steps: `apply` changes the routing when it differs; one
  // record with `detail`; `redrawRow` has the list redraw its row.
  // `change` compares and, when the value differs, sets it and answers true.
  void Change(const std::function<bool(CFiltre&)>& change, std::int32_t detail, bool redrawRow);
  // Opens the script editor the setting chooses on a script of a routing
  // (kind 0 condition, 1 value if true, 2 value if false); with
  // `bringOpenToFront` an editor already open gets the focus instead.
  void OpenScriptEditor(int routing, int kind, bool bringOpenToFront, wxWindow* parent);
  // The page of the shown condition or action, null when none.
  CRoutingPage* GetConditionPage() const;
  CRoutingPage* GetActionPage() const;
  void ApplyStartQuestion(const std::string& text);
  void ApplyTargetQuestion(const std::string& text);
  // A question from the tree let go at a screen point: on the start combo,
  // or on the target combo while it shows, it becomes that combo's question.
  // The tree's messages: it offers a drag (1125), then hands the question over (1126).
  static constexpr unsigned kOfferQuestion = 1125, kDropQuestion = 1126;
  bool DropQuestion(const CQuestion& question, const wxPoint& screen);
  bool DropQuestionOn(CComboQuestionnaire& combo, const CQuestion& question);

 private:
  void ShowConditionPage(std::int32_t startCode);
  void ShowActionPage();
  void DoLayout();
  CRoutingPage* PageForType(int type) const;

  CRoutingHost& m_host;
  CRightTopRoutingView& m_list;
  int m_routing = -1;
  bool m_busy = false;
  wxStaticText* m_startLabel = nullptr;
  wxStaticText* m_runLabel = nullptr;
  wxStaticText* m_descriptionLabel = nullptr;
  wxStaticText* m_actionLabel = nullptr;
  CComboQuestionnaire* m_start = nullptr;
  wxCheckBox* m_flags[5] = {};
  CVersionComboBox* m_versions = nullptr;
  wxTextCtrl* m_description = nullptr;
  wxChoice* m_action = nullptr;
  wxStaticText* m_targetLabel = nullptr;
  CComboQuestionnaire* m_target = nullptr;
  std::unique_ptr<wxImageList> m_images;
  std::vector<CRoutingPage*> m_pages;  // children; the window owns them
  CRoutingPage* m_closedPage = nullptr;
  CRoutingPage* m_numericPage = nullptr;
  int m_widthShortfall = 0;  // the controls' need beyond the pane
  bool m_relaying = false;
};

// One condition or action page: loaded with a routing, edits by the view's change steps.
class CRoutingPage : public wxPanel {
 public:
  CRoutingPage(CRightBottomRoutingView& view, std::vector<int> types);
  virtual void ShowRouting(int routing) = 0;
  // The editor shows a routing or applies its target question (code, -1 the end).
  virtual void SetTargetQuestion(std::int32_t /*code*/) {}
  // The questionnaire's questions or languages changed.
  virtual void RefreshQuestionnaire() {}
  bool HandlesType(int type) const;
  bool ShowsTarget() const { return m_belowTarget; }
  // The width the page can be narrowed to with all its controls in it.
  int NarrowestWidth() const;

 protected:
  // For a page of controls at fixed places, called once they exist: when the
  // page is narrower than they need, the fields that reach its right edge
  // narrow and the buttons beside them move left.
  void FitToWidth();
  // For a page that stretches its right-hand fields itself, called once they
  // exist: it can narrow until those fields keep 60 dialog units.
  void NoteStretching();
  // A field sized with the page: its right end 10 px short of the page's,
  // at least 40 px wide. `lowest` 0 gives it the toolkit's best height, -1
  // keeps its own, more reaches down 10 px short of the page's bottom with
  // at least that height.
  void StretchField(wxWindow& field, int lowest = 0);

  CRightBottomRoutingView& m_view;
  int m_routing = -1;
  bool m_loading = false;
  bool m_belowTarget = true;

 private:
  struct SAnchored {
    wxWindow* window;
    wxRect natural;
    bool moves;  // a button: moved, not narrowed
  };
  std::vector<int> m_types;
  std::vector<SAnchored> m_anchored;
  int m_naturalRight = 0;
  int m_mostNarrowed = 0;
  int m_narrowest = 0;  // set by NoteStretching
};

}  // namespace duvodi::routing
