// LibreOffice as the outside reader and writer: a styled document it
// converts to RTF gives its "Question" and "Réponse" paragraphs as questions
// and responses, whatever characters they hold; the printed questionnaire
// reads back as the questionnaire says.
#include <gtest/gtest.h>

#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/RTFImport.h"
#include "authoring/export/tests/ExportFixture.h"
#include "authoring/export/tests/LibreOffice.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;

namespace {

// Checks the reading direction: fixture, LibreOffice, RTF, CRTFImport, questionnaire. The
// converted file lives in the temporary folder, so it has to be imported before `dir` goes out of
// scope.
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
  // The type follows from the paragraphs: the question on weekly spending has no response and
  // becomes type 4, the three others become type 1.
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
  // Fatal on purpose, since the loop indexes four questions without looking at the count again.
  ASSERT_EQ(q.GetNbreQuestion(), 4);
  for (int i = 0; i < 4; ++i) {
    const CQuestion& question = q.GetQuestion(i);
    // The long caption keeps a blank from the end of its paragraph; the responses compared below
    // carry none.
    EXPECT_EQ(question.GetLongCaption(), std::string(expected[i].caption) + " ");
    EXPECT_EQ(question.GetTypeQuestion(), expected[i].type) << expected[i].caption;
    std::vector<std::string> responses;
    for (const auto& r : question.GetModalites()) responses.push_back(r->GetShortCaption());
    EXPECT_EQ(responses, expected[i].responses) << expected[i].caption;
  }
}

}  // namespace

namespace {

// Folds each run of blanks, tabs and line ends into one space, so that a phrase is found wherever
// the converter broke or padded the line. Blanks at both ends vanish: "  a \r\n b " gives "a b".
// The test works on bytes, and the bytes of a multi-byte UTF-8 character never equal these four,
// so accents pass through unchanged.
std::string Squeeze(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    // A pending blank is written just before the next visible character, which is why a trailing
    // run is never written; the check on `out` drops a leading one.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The printed questionnaire as LibreOffice reads it: numbers, loop tables,
// positions from the questionnaire file and routing sentences.
TEST(LibreOfficeExport, AWordProcessorReadsTheNumbersTablesPositionsAndRoutings) {
  if (!exporttest::HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  using namespace exporttest;
  // Holds the questionnaire file, the RTF and the text made from it. The last two share the stem
  // "q" and differ by extension, so the conversion does not overwrite its input.
  nuvtest::CTempFolder dir;
  CQuestionnaire q;
  CQuestion* single = Add(q, 1, 1, "S", "Buvez-vous du café ?");
  AddResponses(q, *single, {"Oui", "Non"});
  CQuestion* loop = Add(q, 2, 1, "L", "Moments");
  AddResponses(q, *loop, {"Matin", "Soir"});
  CQuestion* inner = Add(q, 1, 5, "N", "Tasses", 2);
  Add(q, 1, 4, "O", "Pourquoi ?");
  // The condition is the code of the second response, "Non", and the target is -1. The document is
  // expected to say "Si = 2" and to name the target '{Fin}'.
  AddRouting(q, *single, 0, -1, 0, std::to_string(single->GetModalite(1).GetCode()));
  const std::string qes = dir.File("s.qes");
  // The file must exist before its positions can be set, because the updates below change rows
  // that this call writes.
  ASSERT_TRUE(q.SaveToQesFormat(qes));
  {
    // Lives in its own block so that the database object is gone before the export reads the same
    // file.
    platform::jet::Database db = platform::jet::Database::Open(qes, false);
    db.Execute("UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=? WHERE [CodeQuestion]=?", 0,
               {7, 1, single->GetCodeQuestion()});
    // Start 20 and length 3 describe the first repetition. The loop has two responses, so the
    // document must show 20-22 for "Matin" and 23-25 for "Soir".
    db.Execute("UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=? WHERE [CodeQuestion]=?", 0,
               {20, 3, inner->GetCodeQuestion()});
  }
  CRTFExportOptions o = DefaultOptions();
  // With numbering on, the loop takes no number of its own here: "Tasses" is 2 and "Pourquoi ?" is
  // 3.
  o.m_autoNumbering = 1;
  o.m_datamap = 1;
  const std::string rtf = dir.File("q.rtf");
  ASSERT_TRUE(ExportToRTF(rtf, q, o, {}, qes));
  const std::string txt = ConvertWithLibreOffice(rtf, "txt:Text (encoded):UTF8", "txt", dir.Path());
  ASSERT_FALSE(txt.empty());
  const std::string text = Squeeze(Read(txt));
  for (const char* piece :
       {"1 Buvez-vous du café ?", "Oui", "Non", "Position: 7", "Si = 2, aller à '{Fin}'",
        "2 Tasses", "Matin", "Soir", "Position", "20-22", "23-25", "3 Pourquoi ?"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
}

}  // namespace
