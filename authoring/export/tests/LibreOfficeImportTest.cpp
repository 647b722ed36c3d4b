// A document written in a word processor: the fixture, converted to RTF by
// LibreOffice, gives its "Question" and "Réponse" paragraphs as questions
// and responses, whatever characters they hold.
#include <gtest/gtest.h>

#include "authoring/export/RTFImport.h"
#include "authoring/export/tests/LibreOffice.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

// LibreOffice converts the fixture to RTF in a temporary folder and CRTFImport reads the result
// into an empty questionnaire, so a failure here can come from either step. Without soffice, or
// without a known tests folder, the test is skipped rather than failed.
TEST(LibreOfficeImport, AStyledDocumentBecomesQuestionsAndResponses) {
  if (!exporttest::HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  if (nuvtest::TestDir().empty()) GTEST_SKIP() << "the tests folder is not known";
  nuvtest::CTempFolder dir;
  const std::string rtf = exporttest::ConvertWithLibreOffice(
      nuvtest::TestDir() + "fixtures/questionnaire.fodt", "rtf", "rtf", dir.Path());
  ASSERT_FALSE(rtf.empty());
  CQuestionnaire q;
  CRTFImport import(q);
  ASSERT_TRUE(import.ImportFile(rtf));
  EXPECT_EQ(import.GetError(), "");
  // A question paragraph followed by responses is expected as type 1, one with no response after
  // it as type 4.
  struct Expected {
    const char* caption;
    int type;
    std::vector<std::string> responses;
  } expected[] = {
      {"Préférez-vous le café ou le thé ?",
       1,
       {"Café noir", "Thé à la menthe", "Ni l'un ni l'autre"}},
      {"Combien dépensez-vous par semaine, en € ?", 4, {}},
      {"Какой напиток вы предпочитаете?", 1, {"Чай", "Кофе ☕"}},
      {"Votre humeur du matin 😀 ?", 1, {"Très bonne 😀", "Moyenne", "Mauvaise — œuf, Ÿ, ñ"}},
  };
  // Must stop the test on a mismatch: the loop below reads questions 0 to 3 whatever the count is.
  ASSERT_EQ(q.GetNbreQuestion(), 4);
  for (int i = 0; i < 4; ++i) {
    const CQuestion& question = q.GetQuestion(i);
    // The importer leaves one blank where the question's paragraph ends, hence the added " ".
    EXPECT_EQ(question.GetLongCaption(), std::string(expected[i].caption) + " ");
    EXPECT_EQ(question.GetTypeQuestion(), expected[i].type) << expected[i].caption;
    std::vector<std::string> responses;
    for (const auto& r : question.GetModalites()) responses.push_back(r->GetShortCaption());
    EXPECT_EQ(responses, expected[i].responses) << expected[i].caption;
  }
}

}  // namespace
