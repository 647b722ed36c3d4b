// The printable questionnaire: numbering, loops, placeholders, notes,
// routings, versions and data-map positions.
#include <gtest/gtest.h>

#include <filesystem>

#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/tests/ExportFixture.h"
#include "platform/jet/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
using namespace exporttest;

namespace {

// Exports to a temporary file and returns its bytes. The text is read before `dir` is destroyed at
// the return. EXPECT is used because the fatal ASSERT macros work only in functions that return
// void. By default no version is chosen and no questionnaire file is given for positions.
std::string Export(const CQuestionnaire& q, const CRTFExportOptions& o,
                   const CDWordArray& versions = {}, const std::string& source = {}) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("q.rtf");
  EXPECT_TRUE(ExportToRTF(path, q, o, versions, source));
  return Read(path);
}

// Searching backwards from position 0 can match only at the start, so this checks a prefix; the
// tail is compared with the same number of bytes at the end of the document.
TEST(QuestionnaireExport, AnEmptyQuestionnaireIsTheHeadAndTheClosingBrace) {
  CQuestionnaire q;
  const std::string doc = Export(q, DefaultOptions());
  EXPECT_EQ(doc.rfind("{\\rtf1", 0), 0u);
  const std::string tail =
      "\\widowctrl\\ftnbj\\aenddoc\\formshade \\fet0\\sectd \\psz9\\linex0\\headery709\\footery709"
      "\\colsx709\r\n}\r\n";
  EXPECT_EQ(doc.substr(doc.size() - tail.size()), tail);
}

// Builds a plain chain, a level-2 pair, a counter and an iteration in one tree, to show which of
// them move the number on. Expected order: 1, 2, 2.1, 2.2, then 3 used up by the counter, then 4
// and 5.
TEST(QuestionnaireExport, NumbersFollowTheTreeAndTheLoops) {
  CQuestionnaire q;
  Add(q, 1, 4, "A", "Alpha");
  Add(q, 1, 4, "B", "Beta");
  Add(q, 1, 4, "B1", "Beta one", 2);
  Add(q, 1, 4, "B2", "Beta two", 2);
  CQuestion* counter = Add(q, 2, 4, "CNT", "Counter");
  counter->m_maxResponses = 2;
  counter->m_pause = true;
  Add(q, 1, 4, "Q5", "Round ??CNT?? of ??Q5??", 2);
  Add(q, 1, 4, "C", "Gamma");
  // The second loop takes its two repetitions from two responses and holds one sub-question,
  // Delta.
  CQuestion* iteration = Add(q, 2, 2, "IT", "Iteration");
  iteration->m_maxResponses = 2;
  AddResponses(q, *iteration, {"r1", "r2"});
  Add(q, 1, 4, "D", "Delta", 2);
  Add(q, 1, 4, "E", "Epsilon");
  CRTFExportOptions o = DefaultOptions();
  o.m_autoNumbering = 1;
  const std::string doc = Export(q, o);
  for (const char* line :
       {"\r\n1 Alpha\r\n", "\r\n2 Beta\r\n", "\r\n2.1 Beta one\r\n", "\r\n2.2 Beta two\r\n",
        "\r\n3 Counter\r\n" /* not shown */, "\r\n4 Gamma\r\n"})
    EXPECT_EQ(Count(doc, line), std::string(line) == "\r\n3 Counter\r\n" ? 0 : 1) << line;
  // The counter's caption is printed without its number, although the number 3 is spent on it.
  EXPECT_EQ(Count(doc, "\r\nCounter\r\n"), 1);
  // The counter consumed 3; each repetition reads its value.
  EXPECT_EQ(Count(doc, "\r\n4 Round 1 of Q5\r\n"), 1) << doc;
  // Both repetitions carry 4, and Gamma outside the loop is 4 again: the numbers given inside a
  // loop do not advance the ones outside it.
  EXPECT_EQ(Count(doc, "\r\n4 Round 2 of Q5\r\n"), 1);
  // Gamma follows with the number the counter's question had; the iteration
  // prints Delta once per repetition with the same number, and Epsilon gets it next.
  EXPECT_EQ(Count(doc, "\r\n5 Delta\r\n"), 2);
  EXPECT_EQ(Count(doc, "\r\n5 Epsilon\r\n"), 1);
  // Only the last part of the number grows. A last part of 0 stands before the first child, so
  // "2.0" gives "2.1".
  EXPECT_EQ(NextNumber("0"), "1");
  EXPECT_EQ(NextNumber("2.3"), "2.4");
  EXPECT_EQ(NextNumber("2.0"), "2.1");
}

// One document holds a question of each kind, so the counts below also show that the text for one
// kind is not written for another.
TEST(QuestionnaireExport, ClosedNumericAndOpenBodies) {
  CQuestionnaire q;
  CQuestion* multi = Add(q, 1, 1, "M", "Multi");
  multi->m_multiple = true;
  multi->m_maxResponses = 3;
  // Adds an "other" line after the listed responses. With two responses and response numbering on,
  // that line is number 3.
  multi->m_semiOpen = true;
  multi->m_rotationType = 3;
  AddResponses(q, *multi, {"Café", "Thé"});
  CQuestion* single = Add(q, 1, 1, "S", "Single");
  AddResponses(q, *single, {"Oui"});
  CQuestion* age = Add(q, 1, 5, "AGE", "Age");
  // Only the maximum is set, which selects the sentence with a single bound; the next question
  // sets both bounds.
  age->m_maximum = 10;
  CQuestion* range = Add(q, 1, 5, "R", "Range");
  range->m_minimum = 1.5;
  range->m_maximum = 99;
  Add(q, 1, 4, "O", "Open");
  CRTFExportOptions o = DefaultOptions();
  // Lets the rotation of the first question appear as a sentence; its type 3 gives "Inverser
  // l'ordre des réponses".
  o.m_rotation = 1;
  o.m_responseAutoNumbering = 1;
  const std::string doc = Export(q, o);
  // Non-ASCII letters appear as their code page 1252 byte in hexadecimal, so "é" is searched as
  // \'E9 and "ê" as \'EA.
  EXPECT_EQ(Count(doc, "(3 r\\'E9ponses maximum)\r\n\\par\r\n"), 1) << doc;
  EXPECT_EQ(Count(doc, "{\\f2 \\tab\\u10065\\'71\\tab}\r\n1 Caf\\'E9\r\n\\par\r\n"), 1);
  EXPECT_EQ(Count(doc, "{\\f2 \\tab\\u10065\\'71\\tab}\r\n3 "),
            1);  // other-specify numbered after all responses
  EXPECT_EQ(Count(doc, "\\tab{\\chbrdr\\brdrsh\\brdrs\\brdrw10 \\tab \\tab \\tab}"), 1);
  EXPECT_EQ(Count(doc, "{\\f2 \\tab\\u10061\\'6D\\tab}\r\n1 Oui\r\n"),
            1);  // single response, radio buttons
  EXPECT_EQ(Count(doc, "Inverser l'ordre des r\\'E9ponses\r\n"), 1);
  EXPECT_EQ(Count(doc, "(doit \\'EAtre inf\\'E9rieur \\'E0 10)\r\n"), 1);
  EXPECT_EQ(Count(doc, "(doit \\'EAtre 1.5 entre 99)\r\n"), 1);
  // An open question leaves three empty lines to write on.
  EXPECT_EQ(Count(doc, "\\tab\\par\\tab\\par\\tab\\par\r\n"), 1);

  // Without the response style: caption, no responses.
  o.m_styles[1].m_isExported = 0;
  // Entry 1 of the styles is the one for responses. Turning off its export removes the response
  // lines and leaves the question's caption in place.
  const std::string bare = Export(q, o);
  EXPECT_EQ(Count(bare, "Caf\\'E9"), 0);
  EXPECT_EQ(Count(bare, "\r\nMulti\r\n"), 1);
}

// Tries both sides of the limit of 20 columns. With 19 responses and one blank column for the open
// question the loop is a table; with 20 responses it needs 21 columns and is written out once per
// loop response instead.
TEST(QuestionnaireExport, LoopTablesUpToTheColumnLimit) {
  for (const int extra :
       {19, 20}) {  // columns: the sub-question's responses, then one blank column
    CQuestionnaire q;
    CQuestion* loop = Add(q, 2, 1, "L", "Brands");
    // The markup and the reference in the first label check that a row heading is the plain text
    // "Alpha & co".
    AddResponses(q, *loop, {"<b>Alpha</b> &amp; co", "Beta"});
    CQuestion* sub = Add(q, 1, 1, "S", "Which ones", 2);
    // Added one at a time because each name, r0, r1 and so on, is built in the loop.
    for (int k = 0; k < extra; ++k) AddResponses(q, *sub, {("r" + std::to_string(k)).c_str()});
    Add(q, 1, 4, "N", "Note", 2);
    const std::string doc = Export(q, DefaultOptions());
    if (extra + 1 <= 20) {
      EXPECT_EQ(Count(doc, "\\trowd"), 3) << extra;  // the label row and two loop rows
      EXPECT_EQ(Count(doc, "\r\nAlpha & co\\cell"),
                1);  // cells hold the caption's text, not its HTML
      // One box per response in each of the two rows: 2 x 19 = 38 in the table case.
      EXPECT_EQ(Count(doc, "{\\f2\\u10065\\'71}\\cell"), 2 * extra);
      EXPECT_EQ(Count(doc, "\r\nBrands\r\n"), 1);  // two visible sub-questions: the loop's caption
    } else {
      // No table row may remain when the limit is passed: the choice is made for the whole loop,
      // not for the columns that would still fit.
      EXPECT_EQ(Count(doc, "\\trowd"), 0) << extra;
      EXPECT_EQ(Count(doc, "\r\nWhich ones\r\n"), 2);  // once per loop response
    }
  }
}

// The loop question is given no responses of its own. Its rows must come from the question whose
// code is in m_linkSource, here the brands.
TEST(QuestionnaireExport, ALinkedLoopTakesItsRowsFromItsSource) {
  CQuestionnaire q;
  CQuestion* brands = Add(q, 1, 1, "B", "Brands known");
  brands->m_multiple = true;
  AddResponses(q, *brands, {"Alpha", "Beta"});
  CQuestion* loop = Add(q, 2, 1, "L", "For each brand");
  loop->m_linkType = 1;
  loop->m_linkSource = brands->GetCodeQuestion();
  Add(q, 1, 1, "S", "Liked", 2);
  // Index 2 is the third question added, "S", since brands and the loop come before it.
  AddResponses(q, *q.GetAdrQuestion(2), {"yes", "no"});
  Add(q, 1, 4, "W", "Why", 2);
  const std::string doc = Export(q, DefaultOptions());
  // The label row and one row for each brand.
  EXPECT_EQ(Count(doc, "\\trowd"), 3) << doc;
  // The \cell at the end tells the table's row label from the line "Alpha" printed under the
  // source question itself.
  EXPECT_EQ(Count(doc, "\r\nAlpha\\cell"), 1);
  EXPECT_EQ(Count(doc, "\r\nBeta\\cell"), 1);
}

// Two routings leave the same question, one with a description and one without, and each value of
// m_routingExport is tried on both.
TEST(QuestionnaireExport, RoutingsAsSentencesOrDescriptionsAndEscaped) {
  CQuestionnaire q;
  CQuestion* start = Add(q, 1, 1, "Q1", "Start");
  AddResponses(q, *start, {"un", "deux"});
  // The braces in the shortcut would open and close an RTF group if written as they are, so the
  // sentence must hold \'7B and \'7D.
  CQuestion* target = Add(q, 1, 4, "Q{2}", "Target");
  CFiltre* generated = AddRouting(q, *start, 0, target->GetCodeQuestion(), 0,
                                  std::to_string(start->GetModalite(1).GetCode()));
  CFiltre* described = AddRouting(q, *start, 2, -1, 10);
  // Holds both a description with markup and a message. The message is part of the generated
  // sentence, so finding it shows which form was chosen for this routing.
  described->SetDescription("Voir <b>plus</b> loin");
  described->SetMessage("é");
  (void)generated;
  // Option 0 prints neither form, 1 prints a sentence for both routings, 2 prints descriptions
  // alone, and 3 prints the description where there is one and the sentence otherwise.
  struct Case {
    int option;
    int sentences, descriptions;
  } cases[] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 1, 1}};
  for (const auto& c : cases) {
    CRTFExportOptions o = DefaultOptions();
    o.m_routingExport = c.option;
    const std::string doc = Export(q, o);
    // Comes from the routing without a description, so it is expected for options 1 and 3 and
    // missing for 2.
    EXPECT_EQ(Count(doc, "\r\nSi = 2, \r\naller \\'E0 'Q\\'7B2\\'7D'\r\n\\par\r\n"),
              c.sentences > 0 ? 1 : 0)
        << c.option << doc;
    EXPECT_EQ(Count(doc, "lire le message suivant '\\'E9'"), c.option == 1 ? 1 : 0) << c.option;
    // The description's HTML must arrive as RTF bold, not as literal tags.
    EXPECT_EQ(Count(doc, "{\\b plus}"), c.descriptions) << c.option;
  }
  // Without the routing style nothing of the routings is written.
  CRTFExportOptions o = DefaultOptions();
  // Entry 3 of the styles is the routing style, and it overrides m_routingExport.
  o.m_styles[3].m_isExported = 0;
  EXPECT_EQ(Count(Export(q, o), "aller \\'E0"), 0);
}

// Versions are set on a question and on single responses, and visibility on a question, so the
// cases cover both filters at both places where versions apply.
TEST(QuestionnaireExport, VersionsAndVisibilityChooseWhatIsPrinted) {
  CQuestionnaire q;
  CQuestion* both = Add(q, 1, 1, "B", "Both");
  AddResponses(q, *both, {"all", "only one", "only two"});
  both->GetAdrModalite(1)->SetVersions({1});
  both->GetAdrModalite(2)->SetVersions({2});
  Add(q, 1, 4, "V2", "Version two")->SetVersions({2});
  Add(q, 1, 4, "H", "Hidden")->m_visible = false;
  // An empty version list means no filtering by version. With {2, 3} one common version is enough:
  // items of version 2 are printed although none has version 3.
  struct Case {
    CDWordArray versions;
    bool invisible;
    std::vector<std::string> present, absent;
  } cases[] = {
      {{}, false, {"only one", "only two", "Version two"}, {"Hidden"}},
      {{1}, false, {"only one"}, {"only two", "Version two", "Hidden"}},
      {{2, 3}, true, {"only two", "Version two", "Hidden"}, {"only one"}},
  };
  for (const auto& c : cases) {
    CRTFExportOptions o = DefaultOptions();
    o.m_invisibleExported = c.invisible;
    const std::string doc = Export(q, o, c.versions);
    // The text is searched with its line ends, so a caption counts only when it is the whole line.
    for (const auto& text : c.present) EXPECT_EQ(Count(doc, "\r\n" + text + "\r\n"), 1) << text;
    for (const auto& text : c.absent) EXPECT_EQ(Count(doc, "\r\n" + text + "\r\n"), 0) << text;
  }
}

// The positions are written into the saved file with SQL and not into `q`, which proves that the
// export reads them from the path it is given.
TEST(QuestionnaireExport, PositionsComeFromTheQuestionnaireFile) {
  nuvtest::CTempFolder dir;
  CQuestionnaire q;
  CQuestion* single = Add(q, 1, 1, "S", "Single");
  AddResponses(q, *single, {"a", "b"});
  CQuestion* loop = Add(q, 2, 1, "L", "Loop");
  AddResponses(q, *loop, {"x", "y"});
  CQuestion* inner = Add(q, 1, 5, "N", "Number", 2);
  const std::string qes = dir.File("s.qes");
  ASSERT_TRUE(q.SaveToQesFormat(qes));
  {
    platform::jet::Database db = platform::jet::Database::Open(qes, false);
    // A field of length 1 is shown by its start alone, "Position: 7", not as a range.
    db.Execute("UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=? WHERE [CodeQuestion]=?", 0,
               {7, 1, single->GetCodeQuestion()});
    // The rows of the loop follow each other: the first ends at 20 + 3 - 1 = 22, and the second
    // starts at 23 and ends at 25.
    db.Execute("UPDATE [Questionnaire] SET [ExpDebut]=?, [ExpLongueur]=? WHERE [CodeQuestion]=?", 0,
               {20, 3, inner->GetCodeQuestion()});
  }
  CRTFExportOptions o = DefaultOptions();
  o.m_datamap = 1;
  const std::string doc = Export(q, o, {}, qes);
  EXPECT_EQ(Count(doc, "\r\nPosition: 7\r\n"), 1) << doc;
  // In the table, "Position" is a column heading and the ranges stand in the cells under it.
  EXPECT_EQ(Count(doc, "Position\\cell"), 1);
  EXPECT_EQ(Count(doc, "\r\n20-22\\cell"), 1);
  EXPECT_EQ(Count(doc, "\r\n23-25\\cell"), 1);
  // The same file under another extension gives no positions.
  const std::string copy = dir.File("s.qex");
  // The content is identical, so the extension alone makes the difference in the next check.
  std::filesystem::copy_file(qes, copy);
  EXPECT_EQ(Count(Export(q, o, {}, copy), "Position"), 0);
}

// The words LongCaption, ShortCaption and Shortcut are replaced inside the pattern and the text
// around them is kept. An empty pattern gives the long caption.
TEST(QuestionnaireExport, CaptionTemplates) {
  CQuestion question(1, 4, "Q7");
  question.SetLongCaption("Long text");
  struct Case {
    const char* pattern;
    const char* caption;
  } cases[] = {
      {"", "Long text"},
      {"LongCaption", "Long text"},
      {"Shortcut - LongCaption", "Q7 - Long text"},
      {"ShortCaption", "Long text"},  // no short caption: the long one
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplyCaptionTemplate(c.pattern, question), c.caption) << c.pattern;
  // Once a short caption exists the fallback to the long one ends: "ShortCaption (Shortcut)"
  // becomes "Court (Q7)".
  question.SetShortCaption("Court");
  EXPECT_EQ(ApplyCaptionTemplate("ShortCaption (Shortcut)", question), "Court (Q7)");
}

TEST(QuestionnaireExport, AFailedWriteLeavesThePreviousFile) {
  nuvtest::CTempFolder dir;
  CQuestionnaire q;
  Add(q, 1, 4, "A", "Alpha");
  // The answer must be queued before the export, which shows the message while it runs. The folder
  // "missing" does not exist, so the file cannot be created; Pending() at 0 afterwards shows that
  // the message did appear.
  nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas créer le fichier");
  std::string error;
  EXPECT_FALSE(ExportToRTF(dir.File("missing/q.rtf"), q, DefaultOptions(), {}, {}, &error));
  EXPECT_EQ(error, "");  // shown once, by the writer
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
