/*
 * Builds the panes of the design window once, in the constructor, and afterwards switches modes by
 * hiding one column of the outer splitter. Column 0 is the tree, column 1 the right pane and
 * column 2 the inner splitter with the routing panes. The tree's selection is the shared state:
 * both mode switches read it back and hand it to the right pane, and routing mode also passes its
 * index to the application's hook.
 */
#include "authoring/shell/frame/ChildFrameSDI.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/shell/frame/SplitterWndEx2.h"

namespace duvodi {

namespace {

// Without the application's routing panes (window tests) their places hold
// an empty pane.
wxWindow* MakeRoutingPlaceholder(wxWindow* parent) {
  auto* pane = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
  return pane;
}

}  // namespace

CChildFrameSDI::CChildFrameSDI(wxWindow* parent, CQuestionnaireDocument& document) : wxPanel(parent, wxID_ANY) {
  CreateClient(document);
}

bool CChildFrameSDI::CreateClient(CQuestionnaireDocument& document) {
  const int height = GetParent() ? GetParent()->GetClientSize().y : 0;
  m_outer = new CSplitterWndEx2(this, wxID_ANY, 1, 3);
  // The tree is made before the right pane because the two callbacks set below call into
  // m_leftView.
  m_leftView = new CLeftView(m_outer, document);
  m_outer->SetPane(0, 0, m_leftView, wxSize(205, height));
  m_rightView = new CRightView(m_outer, document);
  // The page's edits show in the tree at once: a new type changes the icon.
  m_rightView->m_repaintTree = [this] {
    m_leftView->RedecorateSelection();
    m_leftView->Refresh();
  };
  m_rightView->m_findEnclosingLoop = [this](int question) { return m_leftView->FindEnclosingLoop(question); };
  m_outer->SetPane(0, 1, m_rightView, wxSize(100, height));
  m_inner = new CSplitterWndEx2(m_outer, wxID_ANY, 2, 1, wxBORDER_SIMPLE);
  m_outer->SetPane(0, 2, m_inner, wxSize(100, height));
  SRoutingPanes panes;
  // The factory is read once per window, so one installed later changes only windows built after
  // that. An empty factory leaves both pointers null and the hooks empty, and placeholders fill
  // the two rows.
  if (RoutingPaneFactory()) panes = RoutingPaneFactory()(m_inner);
  m_routingList = panes.list ? panes.list : MakeRoutingPlaceholder(m_inner);
  m_inner->SetPane(0, 0, m_routingList, wxSize(100, 200));
  m_routingEditor = panes.editor ? panes.editor : MakeRoutingPlaceholder(m_inner);
  m_routingShown = panes.shown;
  if (panes.questionSelected) m_leftView->m_onRoutingQuestion = panes.questionSelected;
  m_inner->SetPane(1, 0, m_routingEditor, wxSize(100, height));
  m_rightView->OnInitialUpdate();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_outer, 1, wxEXPAND);
  SetSizer(sizer);
  return true;
}

void CChildFrameSDI::ShowQuestionPanes(int question, const std::set<std::int32_t>& collapsed) {
  // Question mode hides column 2. Whatever is hidden comes back first, and nothing moves when the
  // mode is already on.
  if (m_outer->GetHiddenColumn() != 2) {
    m_outer->ShowColumn();
    m_outer->HideColumn(2);
  }
  // The order matters: the tree is refilled, then its items are collapsed, then the question is
  // selected, and only then is the selection read for the right pane.
  m_leftView->OnUpdate();
  if (CMultiTree* tree = m_leftView->GetTree(); tree && tree->GetRootItem().IsOk())
    RestoreCollapsedItems(*tree, tree->GetRootItem(), collapsed);
  // No question asked for: the fill's caret, the first item, stays (-1 is
  // the end item's key).
  if (question >= 0) m_leftView->SelectTreeItem(question);
  m_rightView->ShowQuestion(m_leftView->GetSelectedQuestion());
}

void CChildFrameSDI::ShowRoutingPanes() {
  m_rightView->ShowQuestion(-1);
  if (m_outer->GetHiddenColumn() != 1) {
    // Focus moves to the tree before column 1 goes, so that it is not left in a hidden pane.
    m_leftView->SetFocus();
    m_outer->ShowColumn();
    m_outer->HideColumn(1);
  }
  m_rightView->ShowQuestion(m_leftView->GetSelectedQuestion());
  if (m_routingShown) m_routingShown(m_leftView->GetSelectedQuestionIndex());
}

std::function<CChildFrameSDI::SRoutingPanes(wxWindow*)>& CChildFrameSDI::RoutingPaneFactory() {
  // A function-local static returned by reference: callers install their factory by assigning to
  // the result.
  static std::function<SRoutingPanes(wxWindow*)> factory;
  return factory;
}

// The argument is ignored; the stored command is 3 whatever the caller passes.
void CChildFrameSDI::ActivateFrame(int) {
  m_showCommand = kShowMaximized;
  Show();
}

}  // namespace duvodi
