// The go-to dialog over a walked interview: the current position selected,
// OK refused past an unreached position without free jump, any position with it.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/fastentry/FastEntryList.h"
#include "authoring/fastentry/FastEntrySelQuestionDlg.h"
#include "authoring/fastentry/MasqueGotoDlg.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using duvodi::CMasqueGotoDlg;

// Five cases run around one walked state. With current the reached position, s (the answered one),
// s - 1 and current itself are accepted without free jump, while current + 2 is refused without it
// and accepted with it.
TEST(MasqueGotoDlg, TheRefusalRuleAndTheFreeJumpOverAWalkedInterview) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto q = nuvtest::MakeSurvey();
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  CMasqueSaisie::ErrorPtr e;
  ASSERT_TRUE(m.Avancer());
  // The first advance lands on s. Its question gets its first modality as the answer, so the
  // second advance can move on, and that second stop is the current position the cases are
  // measured from.
  const int s = m.m_currentPosition;
  ASSERT_TRUE(m.StockerReponseModalite(s, true, {q->GetQuestion(m.GetReponse(s).GetQuestionIndex()).GetModalite(0).GetCode()}, e));
  ASSERT_TRUE(m.Avancer());
  const int current = m.m_currentPosition;
  const struct { int position; bool freeJump; bool accepted; } cases[] = {
      {s, false, true}, {current, false, true}, {current + 2, false, false}, {current + 2, true, true}, {s - 1, false, true}};
  for (const auto& c : cases) {
    CMasqueGotoDlg dialog(&m, true);
    dialog.m_freeJump = c.freeJump;
    bool selectedCurrent = false;
    bool stayed = false;
    std::string status;
    // The answer is registered before DoModal, because DoModal blocks until the dialog ends and
    // this callback is what drives it meanwhile.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          duvodi::CFastEntryList& list = *dialog.GetList();
          // This is read before the test selects anything itself, so it shows the row the dialog
          // chose on opening.
          selectedCurrent = list.SlotOfRow(list.SelectedRow()) == current;
          // The picture is taken only when the environment names a folder, and only for the case
          // at s, so one run writes one file.
          if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR"); dir && c.position == s) {
            wxWindow* w = dialog.GetSafeHwnd();
            w->Update();
            nuvtest::PumpRounds(10);
            wxClientDC dc(w);
            wxBitmap bitmap(w->GetClientSize());
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, w->GetClientSize().x, w->GetClientSize().y, &dc, 0, 0);
            // wxWidgets wants a bitmap released from its memory DC before it is used elsewhere, so
            // it is deselected before saving.
            memory.SelectObject(wxNullBitmap);
            EXPECT_TRUE(bitmap.SaveFile(std::string(dir) + "/duvodi-goto.png", wxBITMAP_TYPE_PNG));
          }
          // Rows and slots are numbered separately, so the position has to be mapped to its row. A
          // negative row would mean that the position is not listed.
          const long row = list.RowOfSlot(c.position);
          ASSERT_GE(row, 0);
          list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
          user.Key(WXK_RETURN);
          // PumpUntil stops as soon as the dialog closes. An accepted case may take up to the long
          // limit, while a refused one always uses up its limit, hence the shorter 300.
          stayed = !nuvtest::PumpUntil([&] { return !dialog.IsOpen(); }, c.accepted ? 3000 : 300);
          if (stayed) {
            status = dialog.GetStatusText();
            // Another row chosen: the reason goes with the choice it was for.
            list.SetItemState(list.RowOfSlot(current), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            nuvtest::PumpRounds(3);
            EXPECT_EQ(dialog.GetStatusText(), "");
            // The refused dialog is still open here. Ending it with IDCANCEL lets DoModal return,
            // with a result that is not IDOK.
            dialog.End(IDCANCEL);
          }
        },
        CMasqueGotoDlg::IDD);
    const int result = dialog.DoModal();
    EXPECT_TRUE(selectedCurrent);
    EXPECT_EQ(result == IDOK, c.accepted) << c.position << " " << c.freeJump;
    EXPECT_EQ(stayed, !c.accepted) << c.position;
    if (!c.accepted) {
      // The dialog says why: a question between the current one and the
      // chosen one, by its shortcut, is not answered yet.
      std::vector<std::string> between;
      // For current + 2 the slots looked at are current and current + 1. Slots with a negative
      // question index hold no question and are skipped, and the status must match the sentence
      // for one of the rest.
      for (int slot = current; slot < c.position; ++slot)
        if (m.GetReponse(slot).GetQuestionIndex() >= 0)
          between.push_back("Question pas encore atteinte : r\xC3\xA9pondez d'abord \xC3\xA0 " +
                            q->GetQuestion(m.GetReponse(slot).GetQuestionIndex()).GetShortcut() + ".");
      EXPECT_NE(std::find(between.begin(), between.end(), status), between.end()) << status;
    }
    if (c.accepted) {
      EXPECT_EQ(dialog.m_position, c.position);
    }
  }
}

}  // namespace

namespace {

// The stop-list dialog: the chosen questions stay in questionnaire order, a
// question chosen twice is only selected, and OK needs at least one.
TEST(FastEntrySelQuestionDlg, ChoosesInOrderAndRefusesAnEmptyChoice) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto q = nuvtest::MakeSurvey();
  // Indexes 4, 1, 4 come out as two entries, S then O: the repeated 4 is dropped and the order is
  // that of the questionnaire, not of the argument.
  duvodi::CFastEntrySelQuestionDlg dialog({4, 1, 4}, *q);
  std::vector<std::string> chosen;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        wxTreeCtrl& right = *dialog.ChosenTree();
        auto texts = [&] {
          std::vector<std::string> out;
          wxTreeItemIdValue cookie;
          for (wxTreeItemId i = right.GetFirstChild(right.GetRootItem(), cookie); i.IsOk();
               i = right.GetNextChild(right.GetRootItem(), cookie))
            out.push_back(std::string(right.GetItemText(i).utf8_str()));
          return out;
        };
        EXPECT_EQ(texts(), (std::vector<std::string>{"S", "O"}));
        // The left tree starts on C1: add it, then S (already there: only selected).
        EXPECT_TRUE(user.Click(duvodi::CFastEntrySelQuestionDlg::IDC_ADD));
        // Nothing is selected by hand between the two clicks, so this also checks that adding a
        // question moves the left selection on to the next one.
        EXPECT_TRUE(user.Click(duvodi::CFastEntrySelQuestionDlg::IDC_ADD));
        EXPECT_EQ(texts(), (std::vector<std::string>{"C1", "S", "O"}));
        // Three clicks empty a list of three without a new selection in between, so each removal
        // must leave another entry selected while there is one.
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(user.Click(duvodi::CFastEntrySelQuestionDlg::IDC_REMOVE));
        EXPECT_TRUE(texts().empty());
        // The reply to the message box is queued before the click on OK, since the box would
        // otherwise wait for an answer inside that click.
        nuvtest::Prompter().AnswerMessage(IDOK, "au moins une question");
        EXPECT_TRUE(user.Click(IDOK));
        EXPECT_TRUE(dialog.IsOpen());
        EXPECT_TRUE(user.Click(duvodi::CFastEntrySelQuestionDlg::IDC_ADD));
        // Which question the left tree stands on by now is not fixed here, so the text is kept and
        // compared with the stored index after the dialog closes.
        chosen = texts();
        EXPECT_TRUE(user.Click(IDOK));
      },
      duvodi::CFastEntrySelQuestionDlg::IDD);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(chosen.size(), 1u);
  ASSERT_EQ(dialog.m_stopList.size(), 1u);
  EXPECT_EQ(q->GetQuestion(dialog.m_stopList[0]).GetShortcut(), chosen[0]);
}

}  // namespace
