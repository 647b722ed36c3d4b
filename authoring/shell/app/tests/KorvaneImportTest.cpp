// Questions chosen on the question service's page come into the tree from
// popup 194: the page is a local file whose getSelection() answers with the
// selection in chunks, sent out of order, as the browser carries them.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/testrun/browser/HtmlBrowserView.h"
#include "authoring/testrun/browser/HtmlEmulatorCtrl.h"
#include "authoring/testrun/browser/SelectK4QuestionsDlg.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

// Every byte but letters and digits as %XX, as a page escapes its payload.
std::string Escape(const std::string& text) {
  std::string out;
  // The unsigned type matters: std::isalnum is undefined for negative values, and a signed byte
  // above 127 would print as more than two hex digits.
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the terminator: '<' becomes %3C.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The service's selection: two questions with the service's ids and codes.
std::string SelectionXml() {
  // The payload is written by the questionnaire class itself, so no XML has to be kept by hand
  // here.
  CQuestionnaire sent;
  sent.AddLanguage(std::make_unique<CLanguage>(1036u, true));
  const std::pair<int, const char*> questions[] = {{501, "I"}, {502, "R"}};
  // The id goes into both the question code and the shortcut, so 501 gives shortcut K501 with
  // import string "I". The test later expects I501, the import string followed by the id.
  for (const auto& [id, code] : questions) {
    auto q = std::make_unique<CQuestion>();
    q->SetCodeQuestion(id);
    q->SetShortcut("K" + std::to_string(id));
    q->SetChaineImportation(code);
    q->SetLevel(1);
    sent.AddQuestion(std::move(q));
  }
  return sent.GetQuestionsAsXMLText(false, false);
}

// The page: getSelection() sends a start message with the first chunk,
// then chunk 3, then chunk 2.
std::string ServicePage(const std::string& escaped) {
  std::vector<std::string> chunks;
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    // Cuts fall at thirds of the text: 100 characters give ends 33, 66 and 100. The last end is
    // the full size, so rounding down loses no characters.
    std::size_t end =
        k == 2 ? escaped.size() : escaped.size() * static_cast<std::size_t>(k + 1) / 3;
    // Steps back at most twice. A cut after "%3" of "%3C" sees the percent sign two back, then one
    // back, and ends up before it. The whole escape then opens the next chunk, because at takes
    // the shortened end.
    while (end < escaped.size() && end > at &&
           (escaped[end - 1] == '%' || (end >= 2 && escaped[end - 2] == '%')))
      --end;  // never inside an escape
    chunks.push_back(escaped.substr(at, end - at));
    at = end;
  }
  // Each message is a navigation, so go() sends one address and waits 100 ms before the next
  // instead of replacing it at once. Chunk messages count from 1, so chunks[2] travels as 3. The
  // escaped text holds only letters, digits and percent signs, and so cannot end the quoted script
  // strings.
  return "<html><body>service<script>\n"
         "function go(list){ if (!list.length) return; location.href = list[0];"
         " setTimeout(function(){ go(list.slice(1)); }, 100); }\n"
         "function getSelection(){ go(['kvstart_3_9_" +
         chunks[0] + "', 'kvchnk_9_3_" + chunks[2] + "', 'kvchnk_9_2_" + chunks[1] +
         "']); }\n"
         "</script></body></html>";
}

}  // namespace

TEST(KorvaneImport, ThePopupBringsTheChosenQuestionsInBeforeTheCaretInOneUndoStep) {
  if (!nuvtest::HasDisplay() || !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no web view";
  nuvtest::CTempFolder folder;
  const std::string sample = folder.File("cafe.qex");
  ASSERT_TRUE(
      duvodi::MakeSampleQuestionnaire()->SaveToExchangeFormat(sample, folder.File("none/")));
  const std::string page = folder.File("select.html");
  // The temporary stream is closed at the end of this statement, so the page is complete on disk
  // before the browser opens it.
  std::ofstream(page) << ServicePage(Escape(SelectionXml()));

  CAppScope app;
  ASSERT_TRUE(app->InitInstance());
  duvodi::CIniFile().SetK4ServiceAddress("file://" + page);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  duvodi::CLeftView* view = app->GetLeftView(false);
  ASSERT_NE(view, nullptr);
  duvodi::CMultiTree& tree = *view->GetTree();
  // The question with key 2 becomes the caret, the place the import must insert before.
  tree.SelectOnly(duvodi::FindTreeItemByData(tree, 2));
  CQuestionnaire& main = *app->GetMainQuestionnaire();
  // The old count is also the index of the first question added: with 10 questions before, the new
  // ones are 10 and 11.
  const int before = main.GetNbreQuestion();
  const int undo = app->GetDocument().UndoList().GetSize();

  bool answered = false;
  wxSize client;
  // The answer is queued first because the popup command below runs the dialog modally. A failed
  // ASSERT inside the lambda leaves only the lambda, so answered carries the outcome to the test
  // body.
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::testrun::CSelectK4QuestionsDlg&>(user.Dialog());
        duvodi::testrun::CHtmlBrowserView& browser = *dialog.GetBrowser()->GetView();
        // Being idle is not enough, as the view may not have started loading; the word from the
        // page's body shows that its text arrived.
        const bool loaded = nuvtest::PumpUntil(
            [&] {
              return !browser.IsBusy() &&
                     browser.GetPageSource().find("service") != std::string::npos;
            },
            10000);
        // The dialog is ended before FAIL returns from the lambda, so that the modal call can come
        // back.
        if (!loaded) {
          dialog.End(IDCANCEL);
          FAIL() << "the service's page did not load: " << browser.GetCurrentUrl();
        }
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-korvane-selection");
        // Read while the window still exists, for comparison with the saved size at the end.
        client = dialog.GetSafeHwnd()->GetClientSize();
        ASSERT_TRUE(user.Click(IDOK));
        // The click only starts the transfer. The chunks follow over several timer steps, so the
        // close has to be waited for.
        answered = user.WaitClosed();
        if (!answered) dialog.End(IDCANCEL);
      },
      duvodi::testrun::CSelectK4QuestionsDlg::IDD);

  // Chosen from the popup a right click on the caret's question opens.
  duvodi::testing::ChooseFromTreePopup(*view->GetTree(), duvodi::CLeftView::ID_IMPORT_KORVANE);
  ASSERT_TRUE(answered) << "the dialog closes once the last chunk came";

  ASSERT_EQ(main.GetNbreQuestion(), before + 2);
  const std::pair<const char*, const char*> expected[] = {{"K501", "I501"}, {"K502", "R502"}};
  std::vector<int> keys;
  // Collects the keys in displayed order. With 10 questions before, the list must contain 10, 11,
  // 2 in a row, although the new questions are last by index.
  for (wxTreeItemId i = tree.GetFirstVisibleItem(); i.IsOk(); i = duvodi::GetNextTreeItem(tree, i))
    keys.push_back(tree.GetKey(i));
  const auto at = std::find(keys.begin(), keys.end(), before);
  ASSERT_NE(at, keys.end());
  // Each neighbour is checked against the end before it is read, since at[1] and at[2] are
  // unchecked accesses.
  ASSERT_NE(at + 1, keys.end());
  EXPECT_EQ(at[1], before + 1);
  ASSERT_NE(at + 2, keys.end());
  EXPECT_EQ(at[2], 2) << "the new questions stand before the caret";
  for (int j = 0; j < 2; ++j) {
    const CQuestion& q = main.GetQuestion(before + j);
    EXPECT_EQ(q.GetShortcut(), expected[j].first);
    EXPECT_EQ(q.GetChaineImportation(), expected[j].second);
    EXPECT_EQ(q.m_importType, 6);
    EXPECT_EQ(q.m_importMatching, 2);
    EXPECT_NE(q.GetCodeQuestion(), 501 + j) << "a new id in this questionnaire";
  }
  // Both questions together add a single entry, so one undo takes back the whole import.
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), undo + 1);
  int width = 0, height = 0;
  duvodi::CIniFile().GetK4DlgSize(width, height);
  EXPECT_EQ(wxSize(width, height), client) << "OK keeps the client size for the next opening";

  wxWindow* frame = app->GetMainFrame();
  app->ExitInstance();
  if (frame) frame->Destroy();
}

// A page whose selection cannot be read is told so and the dialog stays
// open; an address that is no message of the page goes on to the browser;
// Cancel then ends without a result.
TEST(KorvaneImport, AnUnreadableSelectionIsShownAndTheDialogStaysOpen) {
  if (!nuvtest::HasDisplay() || !duvodi::testrun::CHtmlBrowserView::IsAvailable())
    GTEST_SKIP() << "no web view";
  nuvtest::CTempFolder folder;
  const std::string page = folder.File("select.html");
  // The payload decodes to "<Questionnaire><not", which stops inside a tag and so is not
  // well-formed XML. It comes whole in one message, without chunks.
  std::ofstream(page) << "<html><body>service<script>function getSelection(){ location.href = "
                         "'kvmsg_%3CQuestionnaire%3E%3Cnot'; }</script></body></html>";
  duvodi::CIniFile().SetK4ServiceAddress("file://" + page);
  nuvtest::Prompter().AnswerMessage(IDOK, "ne peut pas");
  // Both start at the opposite of what is expected, so a handler that never runs fails the test.
  bool stayed = false, other = true;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<duvodi::testrun::CSelectK4QuestionsDlg&>(user.Dialog());
        duvodi::testrun::CHtmlBrowserView& browser = *dialog.GetBrowser()->GetView();
        const bool loaded = nuvtest::PumpUntil(
            [&] {
              return !browser.IsBusy() &&
                     browser.GetPageSource().find("service") != std::string::npos;
            },
            10000);
        other = dialog.OnPageMessage("file://" + folder.File("other.html"));
        if (loaded && user.Click(IDOK)) {
          // The refusal comes after the click returns, so wait until the queued message answer is
          // used up. The extra rounds then give a wrongly closing dialog time to close before
          // IsOpen is read.
          nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }, 10000);
          nuvtest::PumpRounds(10);
          stayed = dialog.IsOpen();
        }
        // Cancel is clicked even when the page did not load, so DoModal below returns in either
        // case.
        ASSERT_TRUE(user.Click(IDCANCEL));
        if (!user.WaitClosed()) dialog.End(IDCANCEL);
      },
      duvodi::testrun::CSelectK4QuestionsDlg::IDD);
  // No application or tree is needed here: the dialog is run directly, and DoModal triggers the
  // handler queued above.
  duvodi::testrun::CSelectK4QuestionsDlg dialog(1036, nullptr);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(other);
  EXPECT_EQ(dialog.m_result, nullptr);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the reason was shown";
}
