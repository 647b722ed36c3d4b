// The import of a styled RTF document: style names, paragraphs, character
// decoding, and documents that are broken or hostile.
#include <gtest/gtest.h>

#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/RTFImport.h"
#include "authoring/export/tests/ExportFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
using namespace exporttest;

namespace {

// In the bodies below, \s1 is therefore a question, \s2 a response and \s3 neither. "Réponse" is
// spelt with \'e9, so the style names themselves go through character decoding.
const char* kSheet =
    "{\\stylesheet{\\ql Normal;}{\\s1\\b Question;}{\\s2 R\\'e9ponse;}{\\*\\cs3 Chapitre;}}";

// "Q: caption" per question, then "  - response" per response.
std::string Describe(const CQuestionnaire& q) {
  // Each entry ends with "|", so blanks at the end of a caption stay visible. A question starts
  // with "C:" for type 1, "O:" for type 4 and "?:" for another type, as in "C:Which? |-un|-deux|".
  std::string out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    out += (question.GetTypeQuestion() == 1   ? "C:"
            : question.GetTypeQuestion() == 4 ? "O:"
                                              : "?:") +
           question.GetLongCaption() + "|";
    for (int k = 0; k < question.GetNbreModalite(); ++k)
      out += "-" + question.GetModalite(k).GetShortCaption() + "|";
  }
  return out;
}

// Imports a document held in memory and returns its description. Without `error` the import must
// end with no error; with it, the caller checks the text. `into` lets a test inspect the
// questionnaire afterwards.
std::string Import(const std::string& doc, std::string* error = nullptr,
                   CQuestionnaire* into = nullptr) {
  CQuestionnaire own;
  CQuestionnaire& q = into ? *into : own;
  CRTFImport import(q);
  import.ImportText(doc);
  if (error)
    *error = import.GetError();
  else
    EXPECT_EQ(import.GetError(), "") << doc;
  return Describe(q);
}

std::string Doc(const std::string& body, const std::string& head = "\\ansi\\deff0") {
  return "{\\rtf1" + head + "{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}" +
         kSheet + "\r\n" + body + "}";
}

// Without the document's closing brace.
std::string Unclosed(std::string doc) {
  // The last character of a text made by Doc is the brace that closes the whole document.
  doc.pop_back();
  return doc;
}

// Kind 1 is a question, 2 a response and 0 neither. Case is ignored, also on accented letters, and
// so are blanks around the name, but the whole name must match: "Questions" gives 0.
TEST(RTFImport, StyleNamesAndSynonyms) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"Question", 1}, {"QUESTION", 1}, {" question ", 1}, {"Réponse", 2},  {"réponse", 2},
               {"RÉPONSE", 2},  {"Response", 2}, {"modalite", 2},   {"Modalité", 2}, {"Item", 2},
               {"answer", 2},   {"Titre 1", 0},  {"Questions", 0},  {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(CRTFImport::StyleKind(c.name), c.kind) << c.name;
  // A style sheet without those names, or none at all, gives nothing.
  EXPECT_EQ(Import("{\\rtf1{\\stylesheet{\\s1 Heading;}}\\s1 text\\par}"), "");
  EXPECT_EQ(Import("{\\rtf1 \\s1 text\\par}"), "");
}

// A question starts as open and becomes closed with its first response. A response with no
// question before it creates one with the same caption. Paragraphs in other styles are skipped
// without ending the current question, \line separates responses as \par does, and the contents of
// fields, bookmarks, pictures and headers add no text.
TEST(RTFImport, ParagraphsBecomeQuestionsAndResponses) {
  struct Case {
    const char* body;
    const char* questions;
  } cases[] = {
      {"\\pard\\s1 First\\par\\pard\\s1 Second\\par", "O:First |O:Second |"},
      {"\\pard\\s1 Which?\\par\\pard\\s2 un\\par deux\\line trois\\par",
       "C:Which? |-un|-deux|-trois|"},
      {"\\pard\\s2 orphan\\par", "C:orphan |-orphan|"},
      {"\\pard\\s1 Q\\par\\pard other text\\par\\pard\\s2 a\\par\\pard\\s2 b\\par", "C:Q |-a|-b|"},
      {"\\pard\\s1 {\\b bold} and {\\i it}\\par", "O:bold and it |"},
      {"\\pard\\s1 a\\tab b\\~c\\rquote d\\par", "O:a   b c'd |"},
      {"\\pard\\s1 x\\b-y\\-z\\_w\\par", "O:x-yz-w |"},
      {"\\pard\\s1 \\{x\\} \\\\y\\par", "O:{x} \\y |"},
      {"\\pard\\s1 Visible{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}{\\*\\bkmkstart "
       "x}{\\pict\\pngblip 89504e47}\\par",
       "O:Visible |"},
      {"\\pard\\s3 Chapter\\par\\pard\\s1 Q\\par", "O:Q |"},
      {"{\\header\\pard\\s1 Page\\par}\\headery709\\footery709\\pard\\s1 Q\\par", "O:Q |"},
  };
  for (const auto& c : cases) EXPECT_EQ(Import(Doc(c.body)), c.questions) << c.body;
}

TEST(RTFImport, CharactersInEveryEncoding) {
  struct Case {
    const char* head;
    const char* body;
    const char* caption;
  } cases[] = {
      {"\\ansi", "\\f0 caf\\'e9", "café"},
      {"\\ansi", "\\f0 \\'80", "€"},
      {"\\ansi", "\\f1 \\'e9", "й"},               // the font's character set 204 is code page 1251
      {"\\ansi\\ansicpg1251", "\\f0 \\'e9", "й"},  // the document's code page
      {"\\ansi\\ansicpg1252", "\\uc1\\u8364?", "€"},
      {"\\ansi", "\\u1046?\\u-10179?\\u-8704?", "Ж😀"},  // surrogate units joined
      {"\\ansi", "\\uc2\\u233\\'65\\'27x", "éx"},       // two fallback characters skipped
      {"\\ansi", "\\uc0\\u233 x", "éx"},
      {"\\ansi", "{\\uc2\\u233 ab}c", "éc"},
      {"\\ansi", "\\'00", ""},  // a zero byte is a blank
  };
  for (const auto& c : cases) {
    // The style comes after \plain, so each case starts from default character properties and must
    // still count as a question.
    const std::string doc = Doc(std::string("\\pard\\plain\\s1 ") + c.body + "\\par", c.head);
    EXPECT_EQ(Import(doc),
              std::string(c.caption).empty() ? "" : "O:" + std::string(c.caption) + " |")
        << c.body;
  }
  // Double-byte code pages wait for the second byte.
  EXPECT_EQ(Import("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}" + std::string(kSheet) +
                   "\\pard\\s1\\f0 \\'93\\'fa\\par}"),
            "O:日 |");
}

// Shortcuts hold at most 50 characters. The first two captions differ only after that, so both are
// cut to the same text; the second gives up two more characters for "_2", 48 + 2 = 50, and stays
// within the limit.
TEST(RTFImport, ShortcutsAreCutAndMadeUnique) {
  const std::string longText(60, 'x');
  CQuestionnaire q;
  Import(Doc("\\pard\\s1 " + longText + "\\par\\pard\\s1 " + longText +
             "y\\par\\pard\\s1 caf\\'e9\\par"),
         nullptr, &q);
  ASSERT_EQ(q.GetNbreQuestion(), 3);
  EXPECT_EQ(q.GetQuestion(0).GetShortcut(), std::string(50, 'x'));
  EXPECT_EQ(q.GetQuestion(1).GetShortcut(), std::string(48, 'x') + "_2");
  EXPECT_EQ(q.GetQuestion(2).GetShortcut(), "café");
  EXPECT_NE(q.GetQuestion(0).GetCodeQuestion(), q.GetQuestion(1).GetCodeQuestion());
}

TEST(RTFImport, BrokenAndHostileDocumentsEndWithAClearError) {
  // A std::string and not a char pointer, because some documents hold a zero byte and are built
  // with an explicit length.
  struct Case {
    std::string doc;
    const char* error;
    const char* kept;
  } cases[] = {
      {Unclosed(Doc("\\pard\\s1 Kept\\par\r\n\\pard\\s1 {Lost\\par\r\n")),
       "Il manque une accolade - ligne 3", "O:Kept |"},
      {Doc("\\pard\\s1 Kept\\par\r\n\\pard\\s1 {Lost\\par\r\n"), "Il manque une accolade - ligne 1",
       "O:Kept |"},
      {"{\\rtf1 x}}", "Accolade inattendue : ligne 1", ""},
      {"{\\rtf1" + std::string(100000, '{'), "Groupes imbriqués trop profondément - ligne 1", ""},
      {Doc("\\pard\\s1 Kept\\par\\pard\\bin999999 abc"), "Longueur \\bin invalide - ligne 2",
       "O:Kept |"},
      {Doc("\\pard\\s1 Kept\\par\\pard\\bin-5 abc"), "Longueur \\bin invalide - ligne 2",
       "O:Kept |"},
      {"", "Ce fichier n'est pas un document RTF", ""},
      {"Question\r\nRéponse\r\n", "Ce fichier n'est pas un document RTF", ""},
      // A font table that never closes holds bytes of no text.
      {"{\\rtf1{\\stylesheet{\\s1 Question;}}\\fonttbl\xff;\\pard\\s1 x\xff\\par\\pard}", "", ""},
      {std::string("\0\xff\xfe{\\\\\\'", 9), "Ce fichier n'est pas un document RTF", ""},
      {std::string("{\\rtf\0\xff\xfe{\\\\\\'", 14), "Il manque une accolade - ligne 1", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    // On a failure the end of the document is shown, at most 60 bytes, since one case is 100000
    // braces long.
    EXPECT_EQ(Import(c.doc, &error), c.kept)
        << c.doc.substr(c.doc.size() > 60 ? c.doc.size() - 60 : 0);
    EXPECT_EQ(error, c.error) << c.doc.substr(0, 80);
  }
  // A \bin whose bytes are there is skipped, braces and all.
  EXPECT_EQ(Import(Doc("\\pard\\s1 a{\\*\\blob\\bin4 }}{{}b\\par")), "O:ab |");
}

// Each caption sits in its own group, so the depth must return to the same value 20000 times
// without reaching the nesting limit. The count shows that no paragraph was lost or joined to the
// next.
TEST(RTFImport, LargeDocumentsAreReadInOnePass) {
  std::string body;
  for (int i = 0; i < 20000; ++i)
    body += "\\pard\\s1 {Question " + std::to_string(i) + "}\\par\r\n";
  const std::string doc = Doc(body);
  CQuestionnaire q;
  Import(doc, nullptr, &q);
  EXPECT_EQ(q.GetNbreQuestion(), 20000);
}

// Joins the two halves: what ExportToRTF writes, CRTFImport must recognise by its style names.
// Braces, the euro sign, Cyrillic and an emoji have to survive the escaping; bold does not, and
// the routing sentence must not come back as a question or a response.
TEST(RTFImport, TheExportReadsBack) {
  CQuestionnaire q;
  CQuestion* closed = Add(q, 1, 1, "Q1", "Préférez-vous le café {noir} ?");
  AddResponses(q, *closed, {"Oui €", "Non", "Пока не знаю 😀"});
  Add(q, 1, 4, "Q2", "Pourquoi <b>ça</b> ?");
  AddRouting(q, *closed, 0, -1, 0, std::to_string(closed->GetModalite(0).GetCode()));
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("q.rtf");
  CRTFExportOptions o = DefaultOptions();
  // A printed number would be read back as part of the caption, "1 Préférez-vous" for instance.
  o.m_autoNumbering = 0;
  ASSERT_TRUE(ExportToRTF(path, q, o, {}, {}));
  CQuestionnaire back;
  CRTFImport import(back);
  ASSERT_TRUE(import.ImportFile(path));
  EXPECT_EQ(import.GetError(), "");
  EXPECT_EQ(Describe(back),
            "C:Préférez-vous le café {noir} ? |-Oui €|-Non|-Пока не знаю 😀|O:Pourquoi ça ? |")
      << Read(path);
}

TEST(RTFImport, AMissingFileIsAMessage) {
  CQuestionnaire q;
  CRTFImport import(q);
  // The message is expected while ImportFile runs, so its answer is queued beforehand; the last
  // check shows that it was used.
  nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas ouvrir le fichier '/nonexistent.rtf'");
  EXPECT_FALSE(import.ImportFile("/nonexistent.rtf"));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
