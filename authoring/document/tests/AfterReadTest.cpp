// What an open does once the file is read, and what Save As resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "DocumentTestUtil.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Zip.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

// The sample with a screen on its first question whose stored default caption
// is stale, a screen with the user's own caption, and a routing.
std::unique_ptr<CQuestionnaire> SampleWithScreens() {
  // The routing added last carries nothing but its defaults; the Save As test only needs one whose
  // database id it can set and whose record it can count after reopening.
  auto q = MakeSampleQuestionnaire();
  auto stale = std::make_unique<CEcran>();
  auto element = std::make_unique<CElement>();
  // Ties the screen to the first question by its code, so that the default caption can be worked
  // out again from the questionnaire when the file is opened.
  element->SetCodeQuestion(q->GetQuestion(0).GetCodeQuestion());
  stale->AddElement(std::move(element));
  // The second argument says whose caption it is: false marks a default that an open may replace,
  // true (as on the next screen) marks the user's own text, which must survive.
  stale->SetCaption("old text", false);
  q->AddEcran(std::move(stale));
  auto own = std::make_unique<CEcran>();
  own->SetCaption("Mon écran", true);
  q->AddEcran(std::move(own));
  q->AddFiltre(std::make_unique<CFiltre>());
  return q;
}

// Runs each test once per file format. The parameter is the file extension and also selects the
// writer, so the two must stay in step.
class AfterRead : public ::testing::TestWithParam<const char*> {
 protected:
  // The reader is installed before any document opens a file. The plain tests further down do not
  // use this fixture and make the same call themselves.
  void SetUp() override { CDBStructure::InstallQuestionnaireReader(); }
  nuvtest::CTempFolder m_folder;
};

}  // namespace

TEST_P(AfterRead, DefaultScreenCaptionsAreRefreshedAndTheUsersKept) {
  const std::string path = m_folder.File(std::string("screens.") + GetParam());
  auto q = SampleWithScreens();
  // "qex" takes the exchange writer and any other parameter the qes writer. The exchange writer
  // also wants a resource path; the one given here is never created by the test.
  ASSERT_TRUE(std::string(GetParam()) == "qex" ? q->SaveToExchangeFormat(path, path + ".none/")
                                               : q->SaveToQesFormat(path));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, true));
  const CQuestionnaire& opened = *document.GetMainQuestionnaire();
  ASSERT_EQ(opened.GetNbreEcran(), 2);
  // The expected caption is computed from the opened questionnaire instead of being spelled out,
  // so new default wording does not break the test. The next check shows that the refreshed text
  // really differs from the stored one.
  EXPECT_EQ(opened.GetEcran(0).m_caption, opened.GetEcran(0).GetDefaultCaption(opened));
  EXPECT_NE(opened.GetEcran(0).m_caption, "old text");
  EXPECT_EQ(opened.GetEcran(1).m_caption, "Mon écran");
}

// Element rectangles a damaged file gives (beyond any screen, negative) are
// put back where the screen shows them, the rest kept; the user is told the
// screen and the elements, and the screens count as changed until saved. A
// value the reader cannot read at all ("nan") is damaged like the others.
TEST_P(AfterRead, DamagedElementRectanglesAreRepairedAndNamed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The four values are left, top, width and height. A bad left or top becomes 0, a bad width 1500
  // and a bad height 300, each on its own. At 15 units per pixel the limit is 15 * 32767 = 491505,
  // which is kept, while 15 * 32768 = 491520 is reset. Left and width are not added up: 491505
  // with a width of 1500 is still accepted.
  const struct {
    CRectDouble stored, opened;
    bool named;
  } cases[] = {
      {{150, 300, 1500, 300}, {150, 300, 1500, 300}, false},  // sound: kept
      {{1e12, 300, 1500, 300}, {0, 300, 1500, 300}, true},
      {{150, -1e12, 1500, 300}, {150, 0, 1500, 300}, true},
      {{150, 300, 1e308, 300}, {150, 300, 1500, 300}, true},
      {{150, 300, 1500, -45}, {150, 300, 1500, 300}, true},
      {{-1e9, 300, -1, 1e7}, {0, 300, 1500, 300}, true},
      {{nan, 300, 1500, 300}, {0, 300, 1500, 300}, true},
      {{150, 300, nan, 300}, {150, 300, 1500, 300}, true},
      // The toolkit's largest window, 32,767 pixels, bounds each axis.
      {{15.0 * 93000, 300, 1500, 300}, {0, 300, 1500, 300}, true},
      {{150, 300, 15.0 * 99999, 300}, {150, 300, 1500, 300}, true},
      {{15.0 * 32767, 300, 1500, 15.0 * 32767}, {15.0 * 32767, 300, 1500, 15.0 * 32767}, false},
      {{150, 15.0 * 32768, 1500, 300}, {150, 0, 1500, 300}, true},
  };
  const std::string path = m_folder.File(std::string("damaged.") + GetParam());
  auto q = MakeSampleQuestionnaire();
  auto screen = std::make_unique<CEcran>();
  screen->SetCaption("Abîmé", true);
  // All cases share one screen, in table order, so case i comes back as element i and is called
  // element i + 1 in the message. Adding a case in the middle renumbers those after it.
  for (const auto& c : cases) {
    auto element = std::make_unique<CElement>();
    element->SetLibelle("Réponse");
    element->m_rect = c.stored;
    screen->AddElement(std::move(element));
  }
  q->AddEcran(std::move(screen));
  ASSERT_TRUE(std::string(GetParam()) == "qex" ? q->SaveToExchangeFormat(path, path + ".none/")
                                               : q->SaveToQesFormat(path));
  CQuestionnaireDocument document;
  // The answer is armed before the open because the message appears during that call. Element 2 is
  // the first damaged one. The literal is split after \x89 because a hex escape takes every hex
  // digit that follows, and the "c" of the next word is one.
  nuvtest::Prompter().AnswerMessage(IDOK, "\xC3\x89" "cran \xC2\xAB Abîmé \xC2\xBB, \xC3\xA9l\xC3\xA9ment 2 (Réponse)");
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "no message named the screen";
  // Calling back() on an empty history is undefined, so without a message the text is empty and
  // the loop below reports each unnamed element instead of crashing.
  const std::string told = nuvtest::Prompter().History().empty() ? "" : nuvtest::Prompter().History().back().text;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The trailing space ends the number: without it, the search for element 1, which is sound,
    // would also hit elements 10 and 12 and count it as named.
    const bool named = told.find("\xC3\xA9l\xC3\xA9ment " + std::to_string(i + 1) + " ") != std::string::npos;
    EXPECT_EQ(named, cases[i].named) << "element " << i + 1;
  }
  const CEcran& opened = document.GetMainQuestionnaire()->GetEcran(0);
  ASSERT_EQ(opened.GetNbreElement(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < opened.GetNbreElement(); ++i) EXPECT_EQ(opened.GetAdrElement(i)->m_rect, cases[i].opened) << i;
  // The repair happens in memory while the file still holds the damaged values, so the flag is
  // what tells the document that there is something to save.
  EXPECT_TRUE(document.Flags().m_screens);
}

// Both strings are used as file extensions and compared with "qex" to pick the writer; a further
// format would need its own branch in the tests.
INSTANTIATE_TEST_SUITE_P(Formats, AfterRead, ::testing::Values("qex", "qes"));

// Builds one valid package and one that is not an archive, saves both as resources, and checks
// that opening yields an object for the first and a null pointer for the second.
TEST(AfterReadPackages, ExtensionPackagesArePreparedAndABrokenOneIsPassedOverSilently) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  auto q = MakeSampleQuestionnaire();
  HZIP z = CreateZipZ(std::size_t{0});
  // Kind and Name are what the last checks depend on: "control" must lead to a CZodObject, and
  // "Slider" must be its name.
  ZipAdd(z, "package.xml", "<KvxPackage Kind=\"control\" Name=\"Slider\"></KvxPackage>");
  std::string bytes;
  // The archive is built in memory, and its bytes are fetched while the handle is still open;
  // CloseZipZ comes only afterwards.
  ASSERT_EQ(ZipGetMemory(z, bytes), ZR_OK);
  CloseZipZ(z);
  for (const char* name : {"slider.kvc", "broken.kvc"}) {
    auto resource = std::make_unique<CMediaResource>();
    resource->m_type = CMediaResource::kKvc;
    resource->SetPath(folder.File(name));
    // The name is a const char*, so it is wrapped in a std::string to compare the text and not the
    // pointers.
    resource->SetMemory(std::string(name) == "slider.kvc" ? bytes : std::string("no zip"));
    // The package is written to the same folder that SaveToExchangeFormat receives below, so it
    // has to be on disk before the questionnaire is saved.
    ASSERT_TRUE(resource->SaveMemoryToDisk(folder.Path()));
    q->AddResource(std::move(resource));
  }
  const std::string path = folder.File("packages.qex");
  ASSERT_TRUE(q->SaveToExchangeFormat(path, folder.Path()));
  CQuestionnaireDocument document;
  // No message: a broken package only lacks its object.
  ASSERT_TRUE(document.OpenQuestionnaire(path, false));
  const CQuestionnaire& opened = *document.GetMainQuestionnaire();
  ASSERT_EQ(opened.GetResourceCount(), 2);
  // dynamic_cast gives null both for an absent object and for one of another type, so the single
  // check below covers both.
  const auto* zod = dynamic_cast<const CZodObject*>(opened.GetResource(0).GetKvxObject());
  ASSERT_NE(zod, nullptr);
  EXPECT_EQ(zod->GetName(), "Slider");
  EXPECT_EQ(opened.GetResource(1).GetKvxObject(), nullptr);
}

TEST(QuestionsToDelete, AreTheFileIdsTheQuestionnaireNoLongerHasUntilTheNextSave) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("survey.qes");
  ASSERT_TRUE(test::WriteSample(path));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, true));
  EXPECT_TRUE(document.GetQuestionsToDelete().empty());
  EXPECT_TRUE(document.GetResponsesToDelete().empty());

  CQuestionnaire& q = *document.GetCurrentQuestionnaire();
  // Looks for the first question with responses, so that the list of deleted responses is not
  // trivially empty. The loop has no upper bound and relies on the sample having such a question.
  int withResponses = 0;
  while (q.GetQuestion(withResponses).GetNbreModalite() == 0) ++withResponses;
  const CQuestion& gone = q.GetQuestion(withResponses);
  const std::int32_t goneId = gone.GetCodeQuestion();
  // The ids are copied before the removal because `gone` refers to a question inside the
  // questionnaire and must not be read after RemoveQuestion.
  std::vector<std::int32_t> goneResponses;
  for (int r = 0; r < gone.GetNbreModalite(); ++r) goneResponses.push_back(gone.GetModalite(r).GetCode());
  // The comparison below depends on order: the document is expected to report the response ids in
  // ascending order, whatever their order in the question.
  std::sort(goneResponses.begin(), goneResponses.end());
  q.RemoveQuestion(withResponses);

  EXPECT_EQ(document.GetQuestionsToDelete(), std::vector<std::int32_t>{goneId});
  EXPECT_EQ(document.GetResponsesToDelete(), goneResponses);

  // The question was removed directly from the questionnaire and not through an undo record, so
  // the change flag is set by hand before saving.
  document.Flags().m_questionnaire = true;
  ASSERT_TRUE(document.SaveQuestionnaire());
  EXPECT_TRUE(document.GetQuestionsToDelete().empty());
  EXPECT_TRUE(document.GetResponsesToDelete().empty());
}

TEST(SaveAs, ResetsTheDatabaseIdsAndWritesEverythingIntoTheNewFile) {
  CDBStructure::InstallQuestionnaireReader();
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("source.qex");
  auto q = SampleWithScreens();
  ASSERT_TRUE(q->SaveToExchangeFormat(path, path + ".none/"));
  CQuestionnaireDocument document;
  ASSERT_TRUE(document.OpenQuestionnaire(path, true));
  document.GetCurrentQuestionnaire()->RemoveQuestion(0);
  // Screens get ids 40 and 41 and the routing 7, values unlike those after a reset, so that the
  // checks below can tell that ChangeFilePath really changed them.
  CQuestionnaire& work = *document.GetWorkingCopy();
  for (int i = 0; i < work.GetNbreEcran(); ++i) work.GetAdrEcran(i)->m_databaseId = 40 + i;
  for (int i = 0; i < work.GetNbreFiltre(); ++i) work.GetAdrFiltre(i)->m_databaseId = 7;

  ASSERT_TRUE(document.ChangeFilePath(folder.File("copy.qes"), true));
  // The reset values differ by type: 0 for a screen, -1 for a routing.
  for (int i = 0; i < work.GetNbreEcran(); ++i) EXPECT_EQ(work.GetEcran(i).m_databaseId, 0);
  for (int i = 0; i < work.GetNbreFiltre(); ++i) EXPECT_EQ(work.GetFiltre(i).m_databaseId, -1);
  // The new file holds nothing yet, so nothing of it is to be deleted.
  EXPECT_TRUE(document.GetQuestionsToDelete().empty());
  // No change flag is set by hand before this save, yet the reopened file must hold both screens
  // and the routing.
  ASSERT_TRUE(document.SaveQuestionnaire());

  CQuestionnaireDocument reopened;
  ASSERT_TRUE(reopened.OpenQuestionnaire(folder.File("copy.qes"), true));
  EXPECT_EQ(reopened.GetMainQuestionnaire()->GetNbreEcran(), 2);
  EXPECT_EQ(reopened.GetMainQuestionnaire()->GetNbreFiltre(), 1);
}
