/*
 * Opens documents and pages on a main frame made by CFrameFixture and reads back what the
 * templates, the splitters and the views report. The template tests use the fixture's template
 * array directly; most of the page tests call OpenDesignDocument and take the page from the
 * frame's active child. The tree, the right pane and the questionnaire document meet in the last
 * test, where a choice made in one must reach the others. Without a display the tests skip before
 * they build the fixture.
 */
#include "platform/ui/DocTemplates.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/DesignDoc.h"
#include "authoring/shell/frame/DesignView.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "authoring/shell/frame/MainFrame.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/docview.h>

#include "FrameTestUtil.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/TreePosition.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/shell/frame/SplitterWndEx2.h"
#include "nuvcmn/Questionnaire.h"

using namespace duvodi;

TEST(DocTemplates, ThreeTemplatesInTheApplicationsOrder) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  struct Expected {
    int id, menu;
    const char *document, *frame, *view;
  } expected[] = {{129, 129, "CScreenDoc", "CChildFrame", "CCustomTabCtrlView"},
                  {137, 0, "CMediaDoc", "CChildFrame", "CMediaView"},
                  {140, 140, "CDesignDoc", "CChildFrameSDI", "CDesignView"}};
  // The index ties three orders together: the fixture's array, the table above and the document
  // manager's own list. For i = 2 the array must hold the template with id 140, and the manager's
  // third entry must be that same object, not an equal one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.templates[i]->GetResourceId(), expected[i].id);
    EXPECT_EQ(f.templates[i]->GetMenuId(), expected[i].menu);
    EXPECT_EQ(f.templates[i]->GetDocumentClassName(), expected[i].document);
    EXPECT_EQ(f.templates[i]->GetFrameClassName(), expected[i].frame);
    EXPECT_EQ(f.templates[i]->GetViewClassName(), expected[i].view);
    EXPECT_EQ(f.manager->GetTemplates().Item(static_cast<size_t>(i))->GetData(), f.templates[i]);
  }
  // Six line feeds part seven fields, of which the first, fourth and fifth are empty. An empty
  // field must keep its line feed, or the names after it would move to another place.
  EXPECT_EQ(f.templates[0]->GetDocString(), "\nScreen\nScreen\n\n\nScreen.Document\nScreen Document");
  EXPECT_TRUE(f.templates[2]->GetDocString().empty());
  // Screen and resource documents open on their index, never on a path.
  EXPECT_EQ(f.templates[0]->OpenDocumentFile(), nullptr);
  EXPECT_EQ(f.templates[1]->OpenDocumentFile(), nullptr);
}

TEST(DocTemplates, TheDesignDocumentOpensOneFramePageAndClosesIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  wxDocument* document = f.templates[2]->OpenDocumentFile(f.samplePath);
  // The pointers found from here on are dereferenced, so each is asserted before its first use; a
  // failed EXPECT would go on and crash.
  ASSERT_NE(document, nullptr);
  EXPECT_NE(dynamic_cast<CDesignDoc*>(document), nullptr);
  EXPECT_EQ(document->GetFilename(), f.samplePath);
  auto* view = dynamic_cast<CDesignView*>(document->GetFirstView());
  ASSERT_NE(view, nullptr);
  auto* sdi = dynamic_cast<CChildFrameSDI*>(view->GetFrame());
  ASSERT_NE(sdi, nullptr);
  EXPECT_EQ(f.frame->GetMDIClient()->GetPageCount(), 1u);
  EXPECT_EQ(f.frame->GetActiveChildFrame(), sdi);
  EXPECT_EQ(f.frame->GetMenuShown(), 140u);
  f.templates[2]->CloseAllDocuments();
  // The test pumps no events after closing, so the menu must be back at 128 and the page gone by
  // the time CloseAllDocuments returns.
  EXPECT_EQ(f.frame->GetMenuShown(), 128u);
  EXPECT_EQ(f.frame->GetMDIClient()->GetPageCount(), 0u);
  EXPECT_TRUE(f.manager->GetDocuments().IsEmpty());
}

TEST(ChildFrameSDI, HoldsTheTreeTheRightPaneAndTheRoutingPanes) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  f.OpenDesignDocument();
  auto* sdi = dynamic_cast<CChildFrameSDI*>(f.frame->GetActiveChildFrame());
  ASSERT_NE(sdi, nullptr);
  CSplitterWndEx2& outer = *sdi->GetOuterSplitter();
  // These places are what the layouts refer to when they hide a column: 0 is the tree, 1 the right
  // view, 2 the routing splitter. Hiding does not renumber them.
  EXPECT_EQ(outer.GetPane(0, 0), sdi->GetLeftView());
  EXPECT_EQ(outer.GetPane(0, 1), sdi->GetRightView());
  EXPECT_EQ(outer.GetPane(0, 2), sdi->GetInnerSplitter());
  // Reads the width stored for the place, which is there whether the column is shown or hidden.
  EXPECT_EQ(outer.GetColumnWidth(0), 205);
  EXPECT_EQ(outer.GetColumnWidth(1), 100);
  EXPECT_EQ(sdi->GetInnerSplitter()->GetPane(0, 0), sdi->GetRoutingListView());
  EXPECT_EQ(sdi->GetInnerSplitter()->GetPane(1, 0), sdi->GetRoutingEditorView());
  EXPECT_EQ(sdi->GetInnerSplitter()->GetRowHeight(0), 200);
}

TEST(ChildFrameSDI, ShowsMaximizedWhateverIsAsked) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  f.OpenDesignDocument();
  auto* sdi = dynamic_cast<CChildFrameSDI*>(f.frame->GetActiveChildFrame());
  ASSERT_NE(sdi, nullptr);
  for (int command : {1 /* normal */, 6 /* minimized */, 3}) {
    sdi->ActivateFrame(command);
    EXPECT_EQ(sdi->GetShowCommand(), CChildFrameSDI::kShowMaximized) << command;
  }
  EXPECT_EQ(CChildFrameSDI::kFrameStyle, 0x51C08000u);
}

TEST(ChildFrameSDI, QuestionAndRoutingLayoutsHideOneRightColumnEach) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  f.OpenDesignDocument();
  auto* sdi = dynamic_cast<CChildFrameSDI*>(f.frame->GetActiveChildFrame());
  ASSERT_NE(sdi, nullptr);
  CSplitterWndEx2& outer = *sdi->GetOuterSplitter();
  // The same layout is asked for twice: the second call must leave column 2 as the hidden one. The
  // splitter keeps a single hidden index, so three columns less one give the two shown.
  sdi->ShowQuestionPanes(1, {});
  sdi->ShowQuestionPanes(1, {});
  EXPECT_EQ(outer.GetHiddenColumn(), 2);
  EXPECT_EQ(outer.GetShownColumnCount(), 2);
  EXPECT_TRUE(sdi->GetRightView()->IsShown());
  EXPECT_EQ(sdi->GetRightView()->GetCurrentQuestion(), 1);
  sdi->ShowRoutingPanes();
  // Since one index holds the hidden column, hiding 1 goes with column 2 being shown again, which
  // the next two checks confirm on the panes themselves.
  EXPECT_EQ(outer.GetHiddenColumn(), 1);
  EXPECT_TRUE(sdi->GetInnerSplitter()->IsShown());
  EXPECT_FALSE(sdi->GetRightView()->IsShown());
  // No question asked for: the caret the fill gives, and its page.
  sdi->ShowQuestionPanes(-1, {});
  EXPECT_EQ(outer.GetHiddenColumn(), 2);
  // The question is not fixed here, as the tree's fill chooses it; what counts is that tree and
  // right pane agree after the call.
  EXPECT_EQ(sdi->GetRightView()->GetCurrentQuestion(), sdi->GetLeftView()->GetSelectedQuestion());
}

TEST(ChildFrame, BecomingActiveAsksForOnePropertyRefresh) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  auto* child = new platform::ui::CChildFrame(f.frame->GetMDIClient());
  f.frame->AddChildFrame(child, "screen");
  // Goes inactive first, so that the next call is a real passage to active whatever state adding
  // the frame left.
  child->OnActivate(false);
  child->OnActivate(true);
  // A running timer is the request. The test does not wait for it to fire, so no refresh is
  // counted here.
  EXPECT_TRUE(f.frame->IsTimerRunning(CMainFrame::kTimerProperties));
  f.frame->RemoveChildFrame(child);
}

// The tree pane and the right pane hear the document through its views: a
// question chosen in the tree shows on the right, and once the panes are
// gone the document's calls to its views find nobody and do nothing.
TEST(ChildFrameSDI, TheRightPaneFollowsTheTreeThroughTheDocumentsViews) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFrameFixture f;
  f.OpenDesignDocument();
  auto* sdi = dynamic_cast<CChildFrameSDI*>(f.frame->GetActiveChildFrame());
  ASSERT_NE(sdi, nullptr);
  EXPECT_EQ(f.document->Views().GetViewCount(), 2u);
  duvodi::CLeftView* left = sdi->GetLeftView();
  left->OnUpdate();
  duvodi::CMultiTree& tree = *left->GetTree();
  // Two different questions in turn: a right pane stuck on one of them would fail at least once.
  for (int question : {2, 1}) {
    tree.SelectOnly(duvodi::FindTreeItemByData(tree, question));
    EXPECT_EQ(sdi->GetRightView()->GetCurrentQuestion(), question);
  }
  // The document asks the tree for its order and to show a question.
  f.document->RefreshWorkingCopy();
  // The order must hold one entry per question of the working copy, so a tree that was not asked,
  // or not filled, would show in the size.
  EXPECT_EQ(f.document->GetQuestionOrder().size(), static_cast<size_t>(f.document->GetWorkingCopy()->GetNbreQuestion()));
  // Another question than the last one the loop chose, so the tree has to move.
  f.document->SelectQuestion(2);
  EXPECT_EQ(left->GetSelectedQuestion(), 2);

  f.frame->RemoveChildFrame(sdi);
  // wxWidgets frees windows scheduled for deletion during idle processing. Without this round the
  // panes could still be there, and still be counted as views.
  wxTheApp->ProcessIdle();
  EXPECT_EQ(f.document->Views().GetViewCount(), 0u);
  f.document->SelectQuestion(1);
  f.document->RefreshWorkingCopy();
  std::vector<duvodi::CTreePosition*> none;
  // With no view left and an empty list there is nothing to apply, and that counts as success.
  EXPECT_TRUE(f.document->ApplyTreePositions(none));
}
