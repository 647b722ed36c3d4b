// Fichier > Exporter vers Word... and Fichier > Importer fichier RTF... on the
// bundled sample, as a user: the versions ticked in their dialog, the file
// chosen through the prompter. The document is read back by LibreOffice (text,
// PDF and a picture of its first page) and compared with the questionnaire;
// the import of that document gives back its questions and responses.
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <filesystem>
#include <map>
#include <set>

#include "authoring/export/RoutingDescription.h"
#include "authoring/export/tests/LibreOffice.h"
#include "authoring/properties/VersionListDlg.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/HTMLText.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/files/Files.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using duvodi::testing::CAppScope;
namespace ui = platform::ui;

namespace {

// Blanks of any kind as one space, so that line breaks and tabs of either
// side compare equal.
std::string Squeeze(const std::string& text) {
  std::string out;
  bool blank = false;
  // A run of blanks is only noted here and written as one space just before the next visible
  // character, and only if something was already written. Blanks at either end therefore vanish:
  // "\t a \r\n b " becomes "a b".
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // In UTF-8 a no-break space is the two bytes C2 A0. C2 also begins other characters, so the
    // second byte is checked, within bounds, and then skipped together with the first.
    const bool nbsp =
        c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || nbsp) {
      blank = true;
      if (nbsp) ++i;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += static_cast<char>(c);
  }
  return out;
}

// A caption as a reader sees it: its HTML runs, references decoded.
std::string Visible(const std::string& caption) {
  std::vector<CHTMLRun> runs;
  ParseHTMLText(caption, CHTMLFont(), runs);
  std::string out;
  for (const auto& run : runs) out += run.m_lineBreak ? std::string(" ") : run.m_text;
  // The search starts again from the front after each removal, so a pair formed by joining the two
  // sides goes too. Squeeze comes last because a removed pair can leave two blanks side by side.
  for (auto at = out.find("??"); at != std::string::npos; at = out.find("??")) out.erase(at, 2);
  return Squeeze(out);
}

// An empty list on either side means no restriction. Otherwise one common id is enough: chosen {7}
// passes own {3, 7} but not {3}.
bool Passes(const CDWordArray& chosen, const CDWordArray& own) {
  if (chosen.empty() || own.empty()) return true;
  for (auto id : own)
    if (std::find(chosen.begin(), chosen.end(), id) != chosen.end()) return true;
  return false;
}

// Texts are compared with the exported document, and closed with the questionnaire that the import
// builds from it. All strings are copies, so they stay valid when the application changes its
// questionnaire.
struct SExpected {
  std::vector<std::string> texts;                          // each must be in the document
  std::vector<std::string> absent;                         // captions of elements left out
  std::map<std::string, std::vector<std::string>> closed;  // caption -> responses, outside loops
};

// What the document must show for `versions`, walked apart from the export.
SExpected Expect(const CQuestionnaire& q, const CDWordArray& versions) {
  SExpected e;
  // Elements come in document order with a level, so a subtree is the run of deeper elements after
  // its head. If a level 1 element is skipped, the level 2 ones after it go too, and the next
  // level 1 element pops the entry and is judged by itself.
  std::vector<int> skipUntilLevel;  // the level of a skipped element: deeper ones go too
  std::vector<int> loopLevels;
  std::set<std::int32_t> printed;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& x = q.GetQuestion(i);
    while (!skipUntilLevel.empty() && x.GetLevel() <= skipUntilLevel.back())
      skipUntilLevel.pop_back();
    while (!loopLevels.empty() && x.GetLevel() <= loopLevels.back()) loopLevels.pop_back();
    // Elements below a skipped one are passed over without being added to absent; only the head of
    // the skipped part is checked for absence.
    if (!skipUntilLevel.empty()) continue;
    if (!Passes(versions, x.GetVersions()) || !x.m_visible) {
      skipUntilLevel.push_back(x.GetLevel());
      // An empty caption must stay out of absent: searching for an empty string succeeds at
      // position 0, so the absence check would fail.
      if (!Visible(x.GetLongCaption()).empty()) e.absent.push_back(Visible(x.GetLongCaption()));
      continue;
    }
    const bool inLoop = !loopLevels.empty();
    if (x.EstBoucle()) {
      loopLevels.push_back(x.GetLevel());
      if (x.GetTypeQuestion() == 1)  // a table loop: its responses head the rows
        for (const auto& r : x.GetModalites())
          if (Passes(versions, r->GetVersions())) e.texts.push_back(Visible(r->GetShortCaption()));
      continue;
    }
    // Questions inside loops are recorded before the loop test below, so routings that start from
    // them are still expected although their captions and responses are not. Loops and skipped
    // elements never get here.
    printed.insert(x.GetCodeQuestion());
    if (inLoop) continue;
    e.texts.push_back(Visible(x.GetLongCaption()));
    if (x.EstFermee()) {
      // The map is keyed by visible caption, so two closed questions with the same caption would
      // add their responses to one list.
      auto& responses = e.closed[Visible(x.GetLongCaption())];
      // A question linked to an earlier one, without responses of its own,
      // prints its source's.
      const CQuestion* source = &x;
      if (x.GetModalites().empty() && x.m_linkSource != 0) q.FindQuestionById(x.m_linkSource, source);
      for (const auto& r : source->GetModalites())
        if (Passes(versions, r->GetVersions())) {
          responses.push_back(Visible(r->GetShortCaption()));
          e.texts.push_back(responses.back());
        }
      // This caption goes into the responses but not into texts, so it is checked only after the
      // import, as the last response of the question.
      if (x.EstSemiOuverte())
        responses.push_back(Visible(q.GetOtherSpecifyCaption(q.GetCurrentLanguage())));
    }
  }
  for (int i = 0; i < q.GetNbreFiltre(); ++i) {
    // A routing counts only if it is live, passes the version choice and starts at a printed
    // question. The lookup is the last condition because it fills start, which is dereferenced
    // below.
    const CFiltre& r = q.GetFiltre(i);
    const CQuestion* start = nullptr;
    if (r.IsDeleted() || !Passes(versions, r.GetVersions()) ||
        !printed.count(r.GetCodeQuestionDepart()) ||
        !q.FindQuestionById(r.GetCodeQuestionDepart(), start))
      continue;
    // The test asks for the generated sentences.
    e.texts.push_back(Squeeze(duvodi::FormatRoutingCondition(q, *start, r) +
                              duvodi::FormatRoutingAction(q, *start, r)));
  }
  return e;
}

void ChooseFromMenu(duvodi::CMainFrame& frame, unsigned id) {
  duvodi::testing::ChooseFromBar(frame, id);
  nuvtest::PumpRounds(5);
}

// Each test works on a copy of the sample in a temporary folder. Members are destroyed in reverse
// order, so the folder, declared before the application, outlives it.
class WordExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    const std::string bundled = nuvtest::BundledSamplePath();
    if (bundled.empty()) GTEST_SKIP() << "the checkout is not known";
    sample = folder.File("cafe.qex");
    std::filesystem::copy_file(bundled, sample);
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    // The opener is replaced so that an export records the path it would open and starts no
    // program. The replacement captures the fixture, so TearDown has to put the previous one back.
    previousOpener =
        platform::files::SetAssociatedProgramOpener([this](const std::string& path, std::string*) {
          opened.push_back(path);
          return true;
        });
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a skipped or failed SetUp. A null frame means that SetUp
    // stopped before the opener was replaced, so there is nothing to put back.
    if (!frame) return;
    platform::files::SetAssociatedProgramOpener(std::move(previousOpener));
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }
  // The export through the menu, ticking the versions named.
  void Export(const std::string& path, const std::set<std::string>& tickedVersions) {
    // Answers are queued before the command is chosen, because the dialogs open while it runs.
    // This one refers to the caller's set and must be used before Export returns; the Pending
    // check also shows that no queued answer was left over.
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = dynamic_cast<duvodi::CVersionListDlg&>(user.Dialog());
          wxListView* list = dialog.GetList();
          // Every row is set explicitly, on or off, so the result does not depend on the ticks the
          // dialog opens with. An empty set clears them all.
          for (int row = 0; row < list->GetItemCount(); ++row)
            list->CheckItem(row, tickedVersions.count(list->GetItemText(row, 0).utf8_string()) > 0);
          ASSERT_TRUE(user.Click(IDOK));
        },
        duvodi::CVersionListDlg::IDD);
    nuvtest::Prompter().AnswerFile({path});
    ChooseFromMenu(*frame, 32848);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }

  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
  std::vector<std::string> opened;
  platform::files::AssociatedProgramOpener previousOpener;
};

TEST_F(WordExportCommand, TheSampleGoesToWordAndBack) {
  if (!exporttest::HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const CQuestionnaire& q = *app->GetWorkingCopy();
  ASSERT_EQ(q.GetVersionCount(), 2);
  const std::string shortName = q.GetVersion(1).GetShortCaption();
  const CDWordArray chosen{static_cast<std::uint32_t>(q.GetVersion(1).GetId())};
  const SExpected expected = Expect(q, chosen);
  // These two checks keep the loops further down from passing merely because there was little or
  // nothing to look for.
  ASSERT_GT(expected.texts.size(), 40u);
  ASSERT_FALSE(expected.absent.empty());

  duvodi::CIniFile().SetRTFRoutingExport(1);  // the sentences, not the routings' descriptions
  const std::string path = folder.File("cafe.rtf");
  Export(path, {shortName});
  // The setting outlives the temporary CIniFile objects, so it is changed back before the next
  // assertion, which would leave the test at once if it failed.
  duvodi::CIniFile().SetRTFRoutingExport(3);
  ASSERT_EQ(opened, std::vector<std::string>{path});
  ASSERT_TRUE(platform::files::FileExists(path));

  // LibreOffice reads what the questionnaire says, in the short version only.
  const std::string text =
      exporttest::ConvertWithLibreOffice(path, "txt:Text (encoded):UTF8", "txt", folder.Path());
  ASSERT_FALSE(text.empty());
  std::string content;
  ASSERT_TRUE(platform::files::ReadFile(text, content));
  const std::string read = Squeeze(content);
  // Each piece is searched for separately, so presence is checked but not order or number. An
  // excluded caption must not occur even as part of a longer kept text.
  for (const auto& piece : expected.texts) EXPECT_NE(read.find(piece), std::string::npos) << piece;
  for (const auto& piece : expected.absent) EXPECT_EQ(read.find(piece), std::string::npos) << piece;

  const std::string pdf = exporttest::ConvertWithLibreOffice(path, "pdf", "pdf", folder.Path());
  ASSERT_FALSE(pdf.empty());
  EXPECT_GT(platform::files::FileSize(pdf), 2000);
  if (exporttest::HasProgram("pdftoppm")) {
    // With -singlefile, pdftoppm adds no page number to the name, so the picture is page.png.
    ASSERT_TRUE(exporttest::RunProgram({"pdftoppm", "-png", "-r", "70", "-f", "1", "-l", "1",
                                        "-singlefile", pdf, folder.File("page")},
                                       folder.Path()));
    ASSERT_TRUE(platform::files::FileExists(folder.File("page.png")));
    if (const char* shots = std::getenv("NUV_SCREENSHOT_DIR"); shots && *shots)
      std::filesystem::copy_file(folder.File("page.png"),
                                 std::string(shots) + "/duvodi-word-export.png",
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // Back through the import: a new, modified questionnaire with the same
  // closed questions and responses.
  nuvtest::Prompter().AnswerFile({path});
  ChooseFromMenu(*frame, 33040);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const CQuestionnaire& back = *app->GetMainQuestionnaire();
  EXPECT_TRUE(app->GetDocument().Flags().m_questionnaire);
  EXPECT_TRUE(app->GetDocument().GetFilePath().empty());
  std::map<std::string, std::vector<std::string>> imported;
  for (int i = 0; i < back.GetNbreQuestion(); ++i) {
    const CQuestion& x = back.GetQuestion(i);
    std::vector<std::string> responses;
    for (const auto& r : x.GetModalites()) responses.push_back(Squeeze(r->GetShortCaption()));
    // When captions repeat, emplace keeps the responses of the first question.
    imported.emplace(Squeeze(x.GetLongCaption()), responses);
  }
  // The comparison runs from the expected side, so further imported questions are allowed, but
  // each closed question must have the same responses in the same order.
  for (const auto& [caption, responses] : expected.closed) {
    auto it = imported.find(caption);
    ASSERT_NE(it, imported.end()) << caption;
    EXPECT_EQ(it->second, responses) << caption;
  }
}

// The folder "missing" is never created, so the file cannot be opened for writing. Export's own
// Pending check also covers the error message queued here, which proves that it was shown.
TEST_F(WordExportCommand, AFailedExportShowsItsMessageAndOpensNothing) {
  const std::string path = folder.File("missing/cafe.rtf");
  nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas créer le fichier '" + path + "'");
  Export(path, {});
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(platform::files::PathExists(path));
}

TEST_F(WordExportCommand, ABrokenImportShowsItsLineAndKeepsWhatWasRead) {
  const std::string path = folder.File("broken.rtf");
  // The fourth and last line of text opens a brace that nothing closes, and the message names that
  // line. "Oui" and "Non" share one \s2 style setting, since \par starts a new paragraph without
  // resetting it.
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      path,
      "{\\rtf1\\ansi{\\stylesheet{\\s1 Question;}{\\s2 R\\'e9ponse;}}\r\n\\pard\\s1 Bien lu "
      "?\\par\r\n"
      "\\pard\\s2 Oui\\par Non\\par\r\n\\pard\\s1 {Perdu\\par\r\n"));
  nuvtest::Prompter().AnswerFile({path});
  nuvtest::Prompter().AnswerMessage(IDOK, "Il manque une accolade - ligne 4");
  ChooseFromMenu(*frame, 33040);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const CQuestionnaire& back = *app->GetMainQuestionnaire();
  ASSERT_EQ(back.GetNbreQuestion(), 1);
  // The imported caption ends with a blank, which Squeeze removes in the round trip test. The
  // unfinished "Perdu" does not become a second question.
  EXPECT_EQ(back.GetQuestion(0).GetLongCaption(), "Bien lu ? ");
  EXPECT_EQ(back.GetQuestion(0).GetNbreModalite(), 2);
  EXPECT_TRUE(app->GetDocument().Flags().m_questionnaire);

  // A file that is no RTF document: its message, and the open questionnaire stays.
  const std::string text = folder.File("notes.rtf");
  ASSERT_TRUE(platform::files::WriteFileAtomic(text, "Question ?\nOui\nNon\n"));
  nuvtest::Prompter().AnswerFile({text});
  nuvtest::Prompter().AnswerMessage(IDOK, "Ce fichier n'est pas un document RTF");
  ChooseFromMenu(*frame, 33040);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Comparing addresses shows that the refused import left the same questionnaire object in place,
  // not an equal one rebuilt.
  EXPECT_EQ(app->GetMainQuestionnaire(), &back);
  EXPECT_EQ(back.GetNbreQuestion(), 1);
}

}  // namespace
