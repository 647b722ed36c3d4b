// Find and replace as a designer meets it on the bundled sample: Ctrl+F in
// the tree opens the window, a regular expression over every language
// (accented and Cyrillic texts) is replaced in one run that one Ctrl+Z
// takes back, and a double-click on a hit selects its question.
#include <wx/listctrl.h>

#include "authoring/dialogs/FindReplaceDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "platform/ui/testing/KeepPicture.h"
#include "samples/SampleFixture.h"

#include <set>

using namespace pagetest;
using duvodi::CFindReplaceDlg;

namespace {

constexpr std::uint32_t kFrench = 0x40C, kEnglish = 0x409, kRussian = 1049;

class FindReplaceCommandTest : public QuestionPageTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::string error;
    auto q = nuvtest::LoadBundledSample(error);
    return q ? std::move(q) : duvodi::MakeSampleQuestionnaire();
  }
  CFindReplaceDlg* OpenFind() {
    duvodi::CLeftView* view = app->GetLeftView(false);
    if (!view || !Focus(*view->GetTree())) return nullptr;
    wxUIActionSimulator().Char('f', wxMOD_CONTROL);
    nuvtest::PumpUntil([&] {
      return app->GetFindDialog() && app->GetFindDialog()->GetSafeHwnd() &&
             app->GetFindDialog()->GetSafeHwnd()->IsShownOnScreen();
    });
    nuvtest::PumpRounds(20);
    return app->GetFindDialog();
  }
  // Every caption of the questionnaire in every language, with the shortcuts.
  std::string Texts() {
    std::string out;
    for (int i = 0; i < Model().GetNbreQuestion(); ++i) {
      const CQuestion& q = Live(i);
      out += q.GetShortcut() + "|" + q.GetLocalisedLongCaption(kFrench) + "|" + q.GetLocalisedLongCaption(kEnglish) +
             "|" + q.GetLocalisedLongCaption(kRussian) + "\n";
    }
    return out;
  }
  void Click(CFindReplaceDlg& dialog, int id) {
    wxWindow* button = dialog.GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShownOnScreen()) << id;
    ClickOn(*button);
  }
};

}  // namespace

TEST_F(FindReplaceCommandTest, ARegularExpressionReplacedInEveryLanguageIsOneUndoStep) {
  const int freq = Model().FindQuestionByShortcut("FREQ");
  ASSERT_GE(freq, 0);
  Model().GetAdrQuestion(freq)->SetLongCaption(kRussian, "Как часто вы пьёте кофе?");
  const std::string before = Texts();
  const int steps = Steps();

  CFindReplaceDlg* dialog = OpenFind();
  ASSERT_NE(dialog, nullptr) << "Ctrl+F opens the find window";
  EXPECT_FALSE(dialog->IsExpanded());
  // The window ends below the buttons: the replace field and the list are cut off.
  EXPECT_LT(dialog->GetSafeHwnd()->GetClientSize().y, dialog->GetDlgItem(CFindReplaceDlg::IDC_REPLACE)->GetPosition().y);
  nuvtest::KeepPicture(*dialog->GetSafeHwnd(), "duvodi-find-collapsed");
  // Ctrl+F again opens no second window.
  app->OnFindReplace();
  EXPECT_EQ(app->GetFindDialog(), dialog);

  auto* find = dialog->Item<wxTextCtrl>(CFindReplaceDlg::IDC_FIND);
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(Focus(*find));
  Type("caf");
  find->AppendText(wxString::FromUTF8("é|coffee|кофе"));
  Click(*dialog, IDOK);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog->IsExpanded(); }));
  wxListCtrl* list = dialog->List();
  ASSERT_GE(list->GetItemCount(), 3);
  std::set<std::uint32_t> languages;
  for (const duvodi::CFound& hit : dialog->Engine().Hits()) languages.insert(hit.language);
  EXPECT_EQ(languages, (std::set<std::uint32_t>{kFrench, kEnglish, kRussian}));
  // The first hit is selected and shown in the tree.
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
  EXPECT_EQ(app->GetLeftView(false)->GetSelectedQuestion(), dialog->Engine().Hits()[0].question);
  EXPECT_EQ(dialog->RowText(0, 0), Live(dialog->Engine().Hits()[0].question).GetShortcut());
  // A window manager keeps the dialog over its main window; the display of
  // the tests has none, and the pages the hit showed came forward.
  dialog->GetSafeHwnd()->Raise();
  nuvtest::KeepPicture(*dialog->GetSafeHwnd(), "duvodi-find-dialog");

  auto* replace = dialog->Item<wxTextCtrl>(CFindReplaceDlg::IDC_REPLACE);
  ASSERT_TRUE(Focus(*replace));
  Type("<$&>");
  dialog->GetSafeHwnd()->Raise();
  Click(*dialog, CFindReplaceDlg::IDC_REPLACE_ALL);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Live(freq).GetLocalisedLongCaption(kRussian), "Как часто вы пьёте <кофе>?");
  EXPECT_NE(Live(freq).GetLocalisedLongCaption(kFrench).find("<café>"), std::string::npos);
  EXPECT_NE(Live(freq).GetLocalisedLongCaption(kEnglish).find("<coffee>"), std::string::npos);
  EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), list->GetItemCount() - 1);

  Undo();
  EXPECT_EQ(Texts(), before);
  EXPECT_EQ(Steps(), steps);

  // A double-click on a hit selects its question and closes the window.
  // The row is chosen first: showing its hit brings the main window
  // forward on a display without a window manager.
  const int row = 1;
  const int question = dialog->Engine().Hits()[row].question;
  list->EnsureVisible(row);
  nuvtest::PumpRounds(10);
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(row, rect));
  const wxPoint at = list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2));
  wxUIActionSimulator user;
  dialog->GetSafeHwnd()->Raise();
  nuvtest::PumpRounds(10);
  user.MouseMove(at);
  nuvtest::PumpRounds(5);
  user.MouseClick();
  // Past the double-click time, so the next two clicks are a pair of their own.
  for (int i = 0; i < 80; ++i) {
    nuvtest::PumpRounds(1);
    wxMilliSleep(10);
  }
  EXPECT_EQ(app->GetLeftView(false)->GetSelectedQuestion(), question);
  dialog->GetSafeHwnd()->Raise();
  nuvtest::PumpRounds(20);
  user.MouseMove(at);
  nuvtest::PumpRounds(5);
  user.MouseDblClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return app->GetFindDialog() == nullptr; }));
  EXPECT_EQ(app->GetLeftView(false)->GetSelectedQuestion(), question);
}

TEST_F(FindReplaceCommandTest, ABadExpressionSaysSoInFrenchAndTheWindowStays) {
  CFindReplaceDlg* dialog = OpenFind();
  ASSERT_NE(dialog, nullptr);
  nuvtest::Prompter().AnswerMessage(IDOK, "crochet");
  dialog->SetDlgItemText(CFindReplaceDlg::IDC_FIND, "[abc");
  Click(*dialog, IDOK);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(app->GetFindDialog(), dialog);
  EXPECT_EQ(dialog->List()->GetItemCount(), 0);
  // Escape closes it.
  ASSERT_TRUE(Focus(*dialog->GetDlgItem(CFindReplaceDlg::IDC_FIND)));
  Key(WXK_ESCAPE);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return app->GetFindDialog() == nullptr; }));
}
