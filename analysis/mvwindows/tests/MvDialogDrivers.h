// What a user does in the dialogs the analysis windows open, for the
// prompter's drivers: real keys and clicks on the test display.
#pragma once

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/treectrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/app/AnalyseApp.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/ProfileDlgs.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/dialogs/TransferDlgs.h"
#include "analysis/dialogs/tests/TreeHelpers.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace zizuzoz::test {

using Driver = std::function<void(nuvtest::CDialogUser&)>;

// The next dialog, which must be `templateId`, goes to `driver` once on screen.
inline void Answer(int templateId, Driver driver) {
  nuvtest::Prompter().AnswerDialog(
      [driver](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        driver(user);
      },
      templateId);
}

// Replaces an edit's text as a user does: focus, select all, type.
inline void Retype(nuvtest::CDialogUser& user, int id, const std::string& text) {
  user.Dialog().GotoDlgCtrl(id);
  nuvtest::PumpRounds(2);
  user.Key('A', wxMOD_CONTROL);
  user.Key(WXK_DELETE);
  if (!text.empty()) user.Type(text);
}

// The dialog's spin controls, and its spin buttons that stand alone beside an edit.
inline std::pair<int, int> SpinControls(platform::ui::CDialog& dialog) {
  int spins = 0, arrows = 0;
  for (wxWindow* c : dialog.GetSafeHwnd()->GetChildren()) {
    spins += dynamic_cast<wxSpinCtrl*>(c) != nullptr;
    arrows += dynamic_cast<wxSpinButton*>(c) != nullptr && dynamic_cast<wxSpinCtrl*>(c) == nullptr;
  }
  return {spins, arrows};
}

inline bool Shown(platform::ui::CDialog& dialog, int id) {
  wxWindow* w = dialog.GetDlgItem(id);
  return w && w->IsShown();
}

inline bool Ticked(platform::ui::CDialog& dialog, int id) {
  auto* c = dialog.Item<wxCheckBox>(id);
  return c && c->GetValue();
}

// Moves the questions' top entries of a profile tree into the actives, each
// selected with the mouse, after emptying the actives and the illustratives:
// closed questions go whole (Alt+Right: the question and all its responses),
// numeric ones with the move button.
template <class D>
void MoveQuestions(nuvtest::CDialogUser& user, const std::vector<CQuestionAna*>& questions, bool closed) {
  auto& dialog = static_cast<D&>(user.Dialog());
  user.Click(D::IDC_ALL_FROM_ILLUSTRATIVES);
  user.Click(D::IDC_ALL_TO_SOURCE);
  bool shifted = false;
  for (CQuestionAna* q : questions) {
    const std::string text = closed ? q->GetShortcut() : q->GetDisplayCaption();
    wxTreeCtrl& source = *dialog.Source();
    const wxTreeItemId entry = FindChild(source, source.GetRootItem(), text);
    ASSERT_TRUE(entry.IsOk()) << text;
    // Once an entry has gone, the next one comes under the pointer: the next
    // click lands a little aside, or the display would take it for a double click.
    source.EnsureVisible(entry);
    nuvtest::PumpRounds(3);
    wxRect rect;
    ASSERT_TRUE(source.GetBoundingRect(entry, rect, true));
    shifted = !shifted;
    ClickAt(source, wxPoint(rect.x + 4, rect.y + (shifted ? 2 : rect.height - 3)));
    if (closed) user.Key(WXK_RIGHT, wxMOD_ALT);
    else user.Click(D::IDC_TO_TARGET);
    EXPECT_FALSE(FindChild(source, source.GetRootItem(), text).IsOk()) << text << " not moved";
  }
  user.Click(IDOK);
  EXPECT_TRUE(user.WaitClosed());
}

// Dialog 229: the numeric questions as the actives.
inline void ChooseNumeric(const std::vector<CQuestionAna*>& questions) {
  Answer(CNumericAnalysisProfileDlg::IDD, [questions](nuvtest::CDialogUser& user) {
    MoveQuestions<CNumericAnalysisProfileDlg>(user, questions, false);
  });
}

// Dialog 217: the closed questions with all their responses as the actives.
inline void ChooseClosed(const std::vector<CQuestionAna*>& questions) {
  Answer(CAnalysisProfileDlg::IDD, [questions](nuvtest::CDialogUser& user) {
    MoveQuestions<CAnalysisProfileDlg>(user, questions, true);
  });
}

// Dialog 180: the questions with all their responses on the profile's side.
inline void ChooseProfile(const std::vector<CQuestionAna*>& questions) {
  Answer(CResponseProfileDlg::IDD, [questions](nuvtest::CDialogUser& user) {
    auto& dialog = static_cast<CResponseProfileDlg&>(user.Dialog());
    for (CQuestionAna* q : questions) {
      platform::ui::CMultiTree& source = *dialog.Source();
      const wxTreeItemId entry = FindChild(source, source.GetRootItem(), q->GetShortcut());
      ASSERT_TRUE(entry.IsOk()) << q->GetShortcut();
      ClickEntry(source, entry);
      user.Key(WXK_RIGHT, wxMOD_ALT);
    }
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
}

// The picture of the tree item of that text, at any depth; -1 when none.
inline int ImageOf(wxTreeCtrl& tree, const wxTreeItemId& parent, const std::string& text) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
    if (tree.GetItemText(c).utf8_string() == text) return tree.GetItemImage(c);
    if (const int inside = ImageOf(tree, c, text); inside != -1) return inside;
  }
  return -1;
}

// Dialog 166: Down until the wanted question has the caret, then Enter. The
// dialog offers only the questions of the kind its caller asks for: `greyed`,
// when given, is shown greyed.
inline void ChooseQuestion(CQuestionAna* wanted, const CQuestionAna* greyed = nullptr) {
  Answer(CSelectQuestionDlg::IDD, [wanted, greyed](nuvtest::CDialogUser& user) {
    auto& dialog = static_cast<CSelectQuestionDlg&>(user.Dialog());
    platform::ui::CMultiTree& tree = *dialog.Tree();
    EXPECT_NE(ImageOf(tree, tree.GetRootItem(), wanted->GetDisplayCaption()), CSelectQuestionDlg::kGreyImage);
    if (greyed) {
      EXPECT_EQ(ImageOf(tree, tree.GetRootItem(), greyed->GetDisplayCaption()), CSelectQuestionDlg::kGreyImage)
          << greyed->GetShortcut();
    }
    tree.SetFocus();
    nuvtest::PumpRounds(3);
    auto caret = [&] {
      const wxTreeItemId item = tree.GetFirstSelectedItem();
      return item.IsOk() ? tree.GetItemText(item).utf8_string() : std::string();
    };
    for (int steps = 0; caret() != wanted->GetDisplayCaption() && steps < 60; ++steps) user.Key(WXK_DOWN);
    ASSERT_EQ(caret(), wanted->GetDisplayCaption());
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
}

// Dialog 207: its one spin control holds a count typed above the largest at
// the largest (checked when `largest` is given), then `count` is typed and
// Enter pressed.
inline void ChooseAxisCount(int largest, int count) {
  Answer(CSelectAxisCountDlg::IDD, [largest, count](nuvtest::CDialogUser& user) {
    Retype(user, CSelectAxisCountDlg::IDC_COUNT, std::to_string(largest > 0 ? largest + 1 : 9999));
    if (largest > 0) EXPECT_EQ(user.Dialog().GetDlgItemText(CSelectAxisCountDlg::IDC_COUNT), std::to_string(largest));
    Retype(user, CSelectAxisCountDlg::IDC_COUNT, std::to_string(count));
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
}

inline void CancelAxisCount() {
  Answer(CSelectAxisCountDlg::IDD, [](nuvtest::CDialogUser& user) {
    user.Key(WXK_ESCAPE);
    EXPECT_TRUE(user.WaitClosed());
  });
}

// Dialog 232: the proposed counts are checked (when given), then the classes
// and the dendrogram's groups typed.
inline void ChooseGroupCounts(const std::string& proposedClasses, const std::string& proposedGroups, int classes,
                              int groups) {
  Answer(CSelectGroupCountDlg::IDD, [=](nuvtest::CDialogUser& user) {
    using D = CSelectGroupCountDlg;
    if (!proposedClasses.empty()) {
      EXPECT_EQ(user.Dialog().GetDlgItemText(D::IDC_GROUPS), proposedClasses);
    }
    if (!proposedGroups.empty()) {
      EXPECT_EQ(user.Dialog().GetDlgItemText(D::IDC_DENDROGRAM), proposedGroups);
    }
    Retype(user, D::IDC_GROUPS, std::to_string(classes));
    Retype(user, D::IDC_DENDROGRAM, std::to_string(groups));
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
}

// Dialogs 218 and 245: the last `count` rows of the actives (the middle list)
// selected with a click and Shift+Up, then moved to the illustratives.
template <class D>
void MoveLastToIllustratives(int count) {
  Answer(D::IDD, [count](nuvtest::CDialogUser& user) {
    CIndexList* middle = static_cast<D&>(user.Dialog()).List(D::IDC_MIDDLE);
    ASSERT_TRUE(middle);
    const long last = middle->GetItemCount() - 1;
    ASSERT_GE(last + 1, count);
    ClickRow(*middle, last);
    for (int i = 1; i < count; ++i) user.Key(WXK_UP, wxMOD_SHIFT);
    EXPECT_EQ(static_cast<int>(middle->SelectedPositions().size()), count);
    user.Click(D::IDC_TO_RIGHT);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
}

}  // namespace zizuzoz::test
