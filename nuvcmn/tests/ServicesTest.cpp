// The tree check, default captions, removal records, the data-entry
// structure check, question imports and script-literal escaping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

#include "Fixture.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Gives two lowercase hex digits per byte, so a line feed becomes "0a", the form Node's
// toString('hex') prints. Reading each char as unsigned keeps c >> 4 between 0 and 15; a negative
// char would index before the digits table.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

// Each case damages one question of a fresh fixture and expects the tree check to fail and name
// it. The untouched fixture has to pass first, otherwise the failures below would prove nothing.
TEST(TreeCheck, NamesTheFaultyQuestion) {
  CQuestionnaire good = MakeFixture();
  EXPECT_TRUE(good.PreparerSaisie()) << good.GetLastError();
  struct Case {
    const char* what;
    int index;
    int level;   // 0: leave the level, make the id a copy of question 1's
    // With a shared id this is the later of the two questions: Q2 at index 3, not Q1 whose id was
    // copied.
    const char* named;
  } cases[] = {{"level 5 under a level-1 chapter", 1, 5, "Q1"},
               {"a child of a plain question", 4, 4, "Q3"},  // Q2 (numeric) holds nothing
               {"first question not at level 1", 0, 2, "CH1"},
               {"level below 1", 7, -1, "Q5"},
               {"shared id", 3, 0, "Q2"}};
  for (const auto& c : cases) {
    CQuestionnaire q = MakeFixture();
    if (c.level == 0) q.GetAdrQuestion(c.index)->SetCodeQuestion(q.GetQuestion(1).GetCodeQuestion());
    else q.GetAdrQuestion(c.index)->SetLevel(static_cast<std::int16_t>(c.level));
    EXPECT_FALSE(q.PreparerSaisie()) << c.what;
    // Searching for the parentheses as well keeps "Q1" from matching a longer shortcut such as
    // "Q12".
    EXPECT_NE(q.GetLastError().find(std::string("(") + c.named + ")"), std::string::npos) << c.what << ": " << q.GetLastError();
    // Readers report it too (code 10), naming the question.
    CMarkup m;
    ASSERT_TRUE(m.SetDoc(Xml(q)));
    CQuestionnaire back;
    // FromXML still returns true for a document with a faulty tree; only the last error code tells
    // of the fault.
    ASSERT_TRUE(back.FromXML(m));
    EXPECT_EQ(back.GetLastErrorCode(), 10) << c.what;
  }
}

// Screen 0 gets a caption marked as not set by the user, screen 1 one marked as the user's own.
// Both hold a single element tied to question 1 by its id, so after the rename only the first
// caption may change.
TEST(DefaultCaptions, FollowTheCurrentShortcutsUnlessTheUserSetOne) {
  CQuestionnaire q = MakeFixture();
  for (bool user : {false, true}) {
    auto screen = std::make_unique<CEcran>();
    auto element = std::make_unique<CElement>();
    element->SetCodeQuestion(q.GetQuestion(1).GetCodeQuestion());
    screen->AddElement(std::move(element));
    screen->SetCaption("Old caption", user);
    q.AddEcran(std::move(screen));
  }
  q.GetAdrQuestion(1)->SetShortcut("Renamed");
  q.SetDefaultCaptions();
  EXPECT_EQ(q.GetEcran(0).m_caption, "Renamed");
  EXPECT_EQ(q.GetEcran(1).m_caption, "Old caption");
}

// CreateMapQuestionResponseToDelete notes the ids present at that moment, and the two getters give
// those that have gone since. With nothing recorded, or nothing removed since the recording, the
// lists are empty.
TEST(RemovalRecord, GivesTheRecordedIdsNoLongerPresent) {
  CQuestionnaire q = MakeFixture();
  EXPECT_TRUE(q.GetQuestionsToDelete().empty()) << "nothing recorded";
  q.CreateMapQuestionResponseToDelete();
  EXPECT_TRUE(q.GetQuestionsToDelete().empty());
  const CQuestion& gone = q.GetQuestion(1);
  // The ids are copied out before RemoveQuestion, because gone refers to the very question that
  // call takes away.
  std::int32_t goneId = gone.GetCodeQuestion();
  std::vector<std::int32_t> goneResponses;
  for (int r = 0; r < gone.GetNbreModalite(); ++r) goneResponses.push_back(gone.GetModalite(r).GetCode());
  // The vectors are compared in order, and the getter is expected to give response ids ascending,
  // whatever their order within the question.
  std::sort(goneResponses.begin(), goneResponses.end());
  q.RemoveQuestion(1);
  EXPECT_EQ(q.GetQuestionsToDelete(), std::vector<std::int32_t>{goneId});
  EXPECT_EQ(q.GetResponsesToDelete(), goneResponses);
  CQuestionnaire copy(q);
  EXPECT_EQ(copy.GetQuestionsToDelete(), std::vector<std::int32_t>{goneId}) << "copies carry the record";
  // Recording again starts from the questions now present, so the one removed earlier drops out of
  // the answer.
  q.CreateMapQuestionResponseToDelete();
  EXPECT_TRUE(q.GetQuestionsToDelete().empty());
  copy.ClearMapQuestionResponseToDelete();
  EXPECT_TRUE(copy.GetResponsesToDelete().empty());
}

// With false only missing questions are reported; with true missing responses are reported too.
// Both give code 10, while a file that does not exist gives code 1.
TEST(DataEntryStructure, HoldsEveryQuestionOrNamesWhatIsMissing) {
  nuvtest::CTempFolder folder;
  CQuestionnaire file = MakeFixture();
  ASSERT_TRUE(file.SaveXMLFile(folder.File("entry.xml")));
  CQuestionnaire q = MakeFixture();
  EXPECT_TRUE(q.VerifyDataEntryStructure(folder.File("entry.xml"), false)) << q.GetLastError();
  EXPECT_TRUE(q.VerifyDataEntryStructure(folder.File("entry.xml"), true)) << q.GetLastError();
  auto extra = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "NEW");
  extra->SetCodeQuestion(q.NewQuestionId());
  q.AddQuestion(std::move(extra));
  q.GetAdrQuestion(1)->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), "extra"));
  // Taken after the two additions, so it holds the state that the failing checks below must leave
  // alone.
  const CQuestionnaire before = q;
  EXPECT_FALSE(q.VerifyDataEntryStructure(folder.File("entry.xml"), false));
  EXPECT_EQ(q.GetLastErrorCode(), 10);
  EXPECT_NE(q.GetLastError().find("NEW"), std::string::npos);
  // The added response is missing from the file too, but the call with false must not mention it.
  EXPECT_EQ(q.GetLastError().find("Q1 réponse"), std::string::npos);
  EXPECT_FALSE(q.VerifyDataEntryStructure(folder.File("entry.xml"), true));
  EXPECT_NE(q.GetLastError().find("Q1 réponse"), std::string::npos) << q.GetLastError();
  EXPECT_TRUE(q == before) << "nothing changes";
  EXPECT_FALSE(q.VerifyDataEntryStructure(folder.File("absent.xml"), false));
  EXPECT_EQ(q.GetLastErrorCode(), 1);
}

// ImportQuestions returns the number of questions appended, or -1. The target already holds the
// same fixture as the document, so the ids and shortcuts that come in are already taken and mode 1
// has to replace them.
TEST(ImportQuestions, AppendsWithNewIdsAndUniqueShortcuts) {
  const CQuestionnaire source = MakeFixture();
  CMarkup doc;
  source.GetQuestionsAsXML(doc, true, true);
  CQuestionnaire q = MakeFixture();
  const std::int32_t topQuestion = q.m_lastQuestionId, topResponse = q.m_lastResponseId;
  ASSERT_EQ(q.ImportQuestions(doc, 1), source.GetNbreQuestion()) << q.GetLastError();
  EXPECT_EQ(q.GetLastErrorCode(), 0);
  ASSERT_EQ(q.GetNbreQuestion(), 2 * source.GetNbreQuestion());
  std::set<std::string> shortcuts;
  std::set<std::int32_t> ids, responses;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    // The second member is false when the value is already in the set, so a duplicate fails at the
    // question that repeats it.
    EXPECT_TRUE(shortcuts.insert(question.GetShortcut()).second) << question.GetShortcut();
    EXPECT_TRUE(ids.insert(question.GetCodeQuestion()).second);
    // Codes of 0 or below are left out of the uniqueness check, so they may repeat between
    // questions.
    for (int r = 0; r < question.GetNbreModalite(); ++r)
      if (question.GetModalite(r).GetCode() > 0) { EXPECT_TRUE(responses.insert(question.GetModalite(r).GetCode()).second); }
    // Imported questions follow the existing ones in source order, so index i matches source index
    // i minus the source count. Levels must survive although the ids change.
    if (i >= source.GetNbreQuestion()) {
      EXPECT_GT(question.GetCodeQuestion(), topQuestion);
      EXPECT_EQ(question.GetLevel(), source.GetQuestion(i - source.GetNbreQuestion()).GetLevel());
    }
  }
  EXPECT_EQ(q.GetQuestion(source.GetNbreQuestion() + 1).GetShortcut(), "Q1_2");
  EXPECT_GT(q.m_lastResponseId, topResponse);
  std::string error;
  EXPECT_TRUE(q.CheckTree(error)) << error;
  // Mode 0 keeps free ids.
  CQuestionnaire empty;
  ASSERT_EQ(empty.ImportQuestions(doc, 0), source.GetNbreQuestion());
  EXPECT_EQ(empty.GetQuestion(3).GetCodeQuestion(), source.GetQuestion(3).GetCodeQuestion());

  // Bad documents from a web page: code 3, nothing changes.
  CQuestionnaire broken = MakeFixture();
  broken.GetAdrQuestion(1)->SetLevel(5);
  CMarkup brokenDoc;
  broken.GetQuestionsAsXML(brokenDoc, true, true);
  // The four refusals are text that is not well-formed XML, a wrong root, a root without
  // questions, and a readable document whose question 1 at level 5 breaks the tree.
  std::vector<CMarkup> bad(4);
  bad[0].SetDoc("<not xml");
  bad[1].SetDoc("<Other><Questions/></Other>");
  bad[2].SetDoc("<Questionnaire/>");
  bad[3] = brokenDoc;
  for (std::size_t i = 0; i < bad.size(); ++i) {
    CQuestionnaire target = MakeFixture();
    EXPECT_EQ(target.ImportQuestions(bad[i], 1), -1) << i;
    EXPECT_EQ(target.GetLastErrorCode(), 3) << i;
    // Code 3 is still set on target here, so this equality must not depend on the last error.
    EXPECT_TRUE(target == MakeFixture()) << i;
  }
}

// Writes each text as a single-quoted literal into a script, lets Node evaluate it and compares
// the bytes it holds with the original, once per ascii setting. The shell started by std::system
// must be able to find node.
TEST(ScriptLiterals, NodeGetsBackEveryHostileText) {
  nuvtest::CTempFolder folder;
  // The explicit length 8 keeps the text whole past its nul byte; a plain literal would end after
  // "nul". The E2 80 A8 and E2 80 A9 sequences are U+2028 and U+2029, which older JavaScript
  // treats as line ends inside a string.
  const std::vector<std::string> texts = {
      "plain", "", "it's", "say \"hi\"", "back\\slash\\", "</script><script>alert(1)</script>", "a\r\nb\nc\rd",
      std::string("nul\0byte", 8), "\x01\x02\x1f\x7f", "tab\there", "\xE2\x80\xA8 line \xE2\x80\xA9 para",
      "emoji \xF0\x9F\x98\x80 and \xC3\xA9\xC3\xA8", "]]> & &amp; <![CDATA[", "\\u0041 \\x41 ${x} `tick`",
      "\xEF\xBF\xBD replacement", "');alert(1);//"};
  std::string script = "const texts = [\n";
  for (bool ascii : {false, true})
    for (const auto& t : texts) {
      std::string literal = CInternetOptions::FormatStringForXHTML(t, ascii);
      for (char c : literal) {
        EXPECT_TRUE(c != '\'' && c != '"' && c != '<' && c != '>' && c != '&' && c != '\r' && c != '\n')
            << "raw character in " << literal;
        // Without the cast, a byte from 0x80 up could be a negative char and pass the comparison.
        if (ascii) { EXPECT_LT(static_cast<unsigned char>(c), 0x80u); }
      }
      script += "  '" + literal + "',\n";
    }
  // Hex keeps each result on one output line even when the text itself contains line breaks.
  script += "];\nfor (const t of texts) console.log(Buffer.from(t, 'utf8').toString('hex'));\n";
  {
    // The inner block closes the stream, so the whole script is on disk before Node reads it.
    std::ofstream out(folder.File("t.js"), std::ios::binary);
    out << script;
  }
  // Error output goes to the same file, so a script Node cannot parse shows its message in the
  // assertion below.
  std::string command = "node '" + folder.File("t.js") + "' > '" + folder.File("out.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(folder.File("out.txt"));
  std::istringstream lines(Slurp(folder.File("out.txt")));
  std::string line;
  // Same nesting as when the script was built, so output lines and texts stay in step. The empty
  // text gives an empty line, which getline still reads.
  for (bool ascii : {false, true})
    for (const auto& t : texts) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(line, Hex(t)) << ascii << " " << t;
    }
  // Bytes that are not UTF-8 come back as U+FFFD.
  EXPECT_EQ(CInternetOptions::FormatStringForXHTML("a\xFF" "b"), "a\\uFFFDb");
}

TEST(IdCounters, RefuseToPassTheHighestId) {
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  CQuestionnaire q = MakeFixture();
  q.m_lastQuestionId = kTop - 1;
  q.m_lastResponseId = kTop - 1;
  EXPECT_EQ(q.NewQuestionId(), kTop);
  EXPECT_EQ(q.NewResponseId(), kTop);
  EXPECT_EQ(q.GetLastErrorCode(), 0);
  // Asking twice shows that a refusal leaves the counter at the top instead of wrapping to a
  // negative id. Clearing the error in between proves that NewResponseId sets code 12 itself.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(q.NewQuestionId(), 0);
    EXPECT_EQ(q.GetLastErrorCode(), 12);
    q.ClearLastError();
    EXPECT_EQ(q.NewResponseId(), 0);
    EXPECT_EQ(q.GetLastErrorCode(), 12);
    EXPECT_EQ(q.m_lastQuestionId, kTop);
    EXPECT_EQ(q.m_lastResponseId, kTop);
  }
  // The kind of id is said inside the one sentence, nothing after it.
  const struct {
    std::uint32_t language;
    const char* question;
    const char* response;
  } texts[] = {{1036, "Plus aucun identifiant de question n'est disponible ; rien n'a été ajouté.",
                "Plus aucun identifiant de réponse n'est disponible ; rien n'a été ajouté."},
               {2057, "No question identifier is left; nothing was added.",
                "No response identifier is left; nothing was added."}};
  for (const auto& text : texts) {
    CQuestionnaire::SetMessageLanguage(text.language);
    EXPECT_EQ(q.NewQuestionId(), 0);
    EXPECT_EQ(q.GetLastError(), text.question);
    EXPECT_EQ(q.NewResponseId(), 0);
    EXPECT_EQ(q.GetLastError(), text.response);
  }
  // The language is set on the class, not on q, so without this line the English left by the last
  // pass would carry over into later tests.
  CQuestionnaire::SetMessageLanguage(1036);

  // Objects numbered "highest + 1": code 0 beside one at the top is refused, nothing added;
  // a given code is still taken.
  struct Case {
    const char* name;
    std::function<int(std::int32_t)> add;  // adds one with the given code, returns the index
    std::function<int()> count;
  };
  CQuestionnaire model = MakeFixture();
  // The element case still uses this pointer after the screen case has added more screens to
  // model, so it must stay valid across those additions.
  CEcran* screen = model.GetAdrEcran(model.AddEcran(std::make_unique<CEcran>()));
  ASSERT_NE(screen, nullptr);
  const std::vector<Case> cases = {
      {"routing",
       [&](std::int32_t code) {
         auto f = std::make_unique<CFiltre>();
         f->SetCodeFiltre(code);
         return model.AddFiltre(std::move(f));
       },
       [&] { return model.GetNbreFiltre(); }},
      {"screen",
       [&](std::int32_t code) {
         auto e = std::make_unique<CEcran>();
         e->SetCodeEcran(code);
         return model.AddEcran(std::move(e));
       },
       [&] { return model.GetNbreEcran(); }},
      {"element",
       [&](std::int32_t code) {
         auto e = std::make_unique<CElement>();
         e->m_codeElement = code;
         return screen->AddElement(std::move(e));
       },
       [&] { return screen->GetNbreElement(); }},
  };
  // With codes first, kTop - 1, 0, the third object gets kTop itself. The next 0 would need kTop +
  // 1 and is refused with -1. The code is read from model even for an element added through its
  // screen, so that refusal has to reach the questionnaire.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.ClearLastError();
    const int first = c.add(0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(c.add(kTop - 1), first + 1);
    EXPECT_EQ(c.add(0), first + 2) << "the top code itself is still given";
    EXPECT_EQ(model.GetLastErrorCode(), 0);
    const int before = c.count();
    EXPECT_EQ(c.add(0), -1);
    EXPECT_EQ(model.GetLastErrorCode(), 12) << model.GetLastError();
    EXPECT_EQ(c.count(), before);
    EXPECT_EQ(c.add(5), before) << "a given code is taken as before";
  }
  // The last screen added kept its given code 5 and was not renumbered after the highest one.
  EXPECT_EQ(model.GetEcran(model.GetNbreEcran() - 1).GetCodeEcran(), 5);

  // Imports that need a new id past the top: -1, code 12, nothing changes.
  const CQuestionnaire source = MakeFixture();
  CMarkup doc;
  source.GetQuestionsAsXML(doc, true, true);
  // One counter at a time is left with a single free id. The fixture needs more than one, so the
  // import runs out partway and must still leave nothing behind.
  for (bool questions : {true, false}) {
    CQuestionnaire target = MakeFixture();
    (questions ? target.m_lastQuestionId : target.m_lastResponseId) = kTop - 1;
    const CQuestionnaire before = target;
    EXPECT_EQ(target.ImportQuestions(doc, 1), -1) << questions;
    EXPECT_EQ(target.GetLastErrorCode(), 12);
    target.ClearLastError();
    EXPECT_TRUE(target == before) << questions;
  }
}
