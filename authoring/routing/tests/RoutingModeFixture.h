// The designer in routing mode for the routing tests: the coffee sample
// open, Ctrl+R, and helpers that drive controls as a user does.
#pragma once

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "authoring/routing/ComboQuestionnaire.h"
#include "authoring/routing/RoutingViews.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/views/UtilArbre.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
using duvodi::routing::CRightBottomRoutingView;
using duvodi::routing::CRightTopRoutingView;
using QuestionCombo = duvodi::routing::CComboQuestionnaire;

namespace routingmode {

inline void PressFrameKey(duvodi::CMainFrame& frame, const wxString& text) {
  duvodi::testing::PressFrameKeys(frame, std::string(wxString(text).utf8_str()));
}

// A key as the focused control's top window sees it first (char hook).
inline void PressViewKey(wxWindow& view, int code, int modifiers) {
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = code;
  key.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
  key.m_altDown = (modifiers & wxMOD_ALT) != 0;
  key.SetEventObject(&view);
  view.ProcessWindowEvent(key);
}

// A button's click told to the button. The routing editor's pages lie
// under a panel of the pane (102) where their buttons are, so a click with
// the pointer reaches that panel, not the button (the script editor's button
// 1146 of the numeric condition page among them).
inline void Click(wxWindow& button) {
  wxCommandEvent click(wxEVT_BUTTON, button.GetId());
  click.SetEventObject(&button);
  button.ProcessWindowEvent(click);
}

// The pane that scrolls over a control brought to it, as a user scrolls to
// what lies below the fold; nothing moves when it is in view.
inline void ScrollTo(wxWindow& control) {
  for (wxWindow* w = control.GetParent(); w; w = w->GetParent()) {
    auto* scrolled = dynamic_cast<wxScrollHelper*>(w);
    if (!scrolled) continue;
    const wxRect pane(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize());
    if (pane.Contains(wxRect(control.GetScreenPosition(), control.GetSize()))) return;
    const wxPoint at = scrolled->CalcUnscrolledPosition(w->ScreenToClient(control.GetScreenPosition()));
    int unitX = 1, unitY = 1;
    scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
    scrolled->Scroll(at.x / std::max(1, unitX), at.y / std::max(1, unitY));
    nuvtest::PumpRounds(5);
    return;
  }
}

// A radio button clicked with the pointer, then shown chosen.
inline void ChooseRadio(wxRadioButton& radio) {
  ScrollTo(radio);
  ASSERT_TRUE(nuvtest::ClickAt(radio)) << "the radio " << radio.GetId() << " could not be clicked";
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return radio.GetValue(); }, 30000))
      << "the radio " << radio.GetId() << " did not take the click";
}

// A check box clicked with the pointer when it shows otherwise than `value`.
inline void Tick(wxCheckBox& box, bool value) {
  if (box.GetValue() == value) return;
  ScrollTo(box);
  ASSERT_TRUE(nuvtest::ClickAt(box)) << "the box " << box.GetId() << " could not be clicked";
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return box.GetValue() == value; }, 30000))
      << "the box " << box.GetId() << " did not take the click";
}

// An entry of a drop-down list, told to the list's handlers directly: the
// routing panes' lists, clicked on their arrow, do not open under the test
// display (no grab comes), not found why.
inline void Choose(wxChoice& choice, int item) {
  choice.SetSelection(item);
  wxCommandEvent chosen(wxEVT_CHOICE, choice.GetId());
  chosen.SetInt(item);
  chosen.SetEventObject(&choice);
  choice.ProcessWindowEvent(chosen);
}

template <class Combo>
inline void ChooseCombo(Combo& combo, const wxString& text) {
  const int item = combo.FindString(text);
  ASSERT_NE(item, wxNOT_FOUND) << text;
  combo.SetSelection(item);
  wxCommandEvent chosen(wxEVT_COMBOBOX, combo.GetId());
  chosen.SetInt(item);
  chosen.SetEventObject(&combo);
  combo.ProcessWindowEvent(chosen);
}

// Typing into a text field: one change per character, as the toolkit tells them.
inline void Type(wxTextCtrl& edit, const std::string& text) {
  for (char c : text) edit.AppendText(wxString(c));
}

inline void SelectRow(CRightTopRoutingView& view, long row, bool only = true) {
  wxListCtrl& list = *view.GetList();
  if (only)
    for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, list.GetId());
  selected.m_itemIndex = row;
  selected.SetEventObject(&list);
  list.ProcessWindowEvent(selected);
}

template <class T>
inline T* Child(wxWindow& parent, int id) {
  return dynamic_cast<T*>(parent.FindWindow(id));
}

inline int LiveRoutings(const CQuestionnaire& q) {
  int n = 0;
  for (int i = 0; i < q.GetNbreFiltre(); ++i) n += q.GetFiltre(i).IsDeleted() ? 0 : 1;
  return n;
}

}  // namespace routingmode

using namespace routingmode;

class RoutingModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    sample = folder.File("cafe.qex");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToExchangeFormat(sample, folder.File("none/")));
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    CRightTopRoutingView::SetFilterMode(0);
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    platform::ui::EmptyClipboard();
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }
  // Ctrl+R; the panes of routing mode.
  void EnterRoutingMode() {
    PressFrameKey(*frame, "Ctrl+R");
    ASSERT_EQ(app->GetMode(), 1);
    list = dynamic_cast<CRightTopRoutingView*>(app->GetRoutingListView());
    ASSERT_NE(list, nullptr);
    editor = dynamic_cast<CRightBottomRoutingView*>(app->GetDesignFrame()->GetRoutingEditorView());
    ASSERT_NE(editor, nullptr);
    q = app->GetWorkingCopy();
    ASSERT_NE(q, nullptr);
  }
  void SelectTreeQuestion(int mainIndex) {
    duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
    tree.SelectOnly(duvodi::FindTreeItemByData(tree, mainIndex));
  }
  int UndoSize() { return app->GetDocument().UndoList().GetPosition(); }
  // Makes every routing of the working copy pass the check.
  void MakeRoutingsSound() {
    for (int i = 0; i < q->GetNbreFiltre(); ++i) q->GetAdrFiltre(i)->SetDeleted();
    list->FillRoutingList();
  }
  // A new routing at the end of the list, shown in the editor.
  int InsertShown() {
    Click(*Child<wxBitmapButton>(*list, CRightTopRoutingView::IDC_INSERT));
    return editor->GetShownRouting();
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
  CRightTopRoutingView* list = nullptr;
  CRightBottomRoutingView* editor = nullptr;
  CQuestionnaire* q = nullptr;
};

