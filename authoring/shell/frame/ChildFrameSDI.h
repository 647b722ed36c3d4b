// CChildFrameSDI: the window of the design document. Its outer splitter
// holds the question tree, the right pane and an inner splitter with the
// routing list over the routing editor; question mode shows the first two,
// routing mode the tree and the routing panes.
#pragma once

#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <set>

namespace duvodi {

class CLeftView;
class CQuestionnaireDocument;
class CRightView;
class CSplitterWndEx2;

class CChildFrameSDI : public wxPanel {
 public:
  // The frame style of the original window: child, visible, maximized, caption, title added.
  static constexpr unsigned long kFrameStyle = 0x51C08000;
  static constexpr int kShowMaximized = 3;
  static constexpr int kFirstPaneId = 59648;

  CChildFrameSDI(wxWindow* parent, CQuestionnaireDocument& document);

  // The routing panes, made by the application for the inner splitter: the
  // list, the editor and what routing mode does when it is shown (given the
  // tree's current question in the working copy).
  struct SRoutingPanes {
    wxWindow* list = nullptr;
    wxWindow* editor = nullptr;
    std::function<void(int question)> shown;
    std::function<void(int question)> questionSelected;
  };
  static std::function<SRoutingPanes(wxWindow* parent)>& RoutingPaneFactory();

  CLeftView* GetLeftView() const { return m_leftView; }
  CRightView* GetRightView() const { return m_rightView; }
  wxWindow* GetRoutingListView() const { return m_routingList; }
  wxWindow* GetRoutingEditorView() const { return m_routingEditor; }
  CSplitterWndEx2* GetOuterSplitter() const { return m_outer; }
  CSplitterWndEx2* GetInnerSplitter() const { return m_inner; }

  // Question mode: tree and right pane; selects `question` (-1 none).
  void ShowQuestionPanes(int question, const std::set<std::int32_t>& collapsed);
  // Routing mode: tree and the two routing panes.
  void ShowRoutingPanes();

  // The design frame is always shown maximized, whatever is asked.
  void ActivateFrame(int showCommand);
  int GetShowCommand() const { return m_showCommand; }

 private:
  bool CreateClient(CQuestionnaireDocument& document);

  CSplitterWndEx2* m_outer = nullptr;
  CSplitterWndEx2* m_inner = nullptr;
  CLeftView* m_leftView = nullptr;
  CRightView* m_rightView = nullptr;
  wxWindow* m_routingList = nullptr;
  wxWindow* m_routingEditor = nullptr;
  std::function<void(int)> m_routingShown;
  int m_showCommand = kShowMaximized;
};

}  // namespace duvodi
