// The tree rearranged from a pair file or a questionnaire XML file: the
// cases as tables, the interviews read as before, hostile files refused
// in bounded time with nothing changed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "SeededSurvey.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/datastore/ToolsData.h"

using namespace nuvratools;

namespace {

// CA { QA1 QA2 QA3 } CB { QB1 QB2 } LOOP { LQ } Z
std::unique_ptr<CQuestionnaire> MakeTree() {
  using namespace nuv;
  // Ids run from 1 to 10 in tree order. The level argument alone sets the nesting: a question
  // belongs to the nearest earlier one of a lower level.
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  int id = 0;
  invtest::Add(*q, ++id, kElementChapter, 0, 1, "CA");
  for (const char* s : {"QA1", "QA2", "QA3"}) invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 2, s, 2);
  invtest::Add(*q, ++id, kElementChapter, 0, 1, "CB");
  for (const char* s : {"QB1", "QB2"}) invtest::Add(*q, ++id, kElementQuestion, kTypeOpen, 2, s);
  // The only loop in the tree, with LQ inside it; the cases use it to try moves across a loop's
  // border.
  invtest::Add(*q, ++id, kElementLoop, kLoopIteration, 1, "LOOP", 2)->m_maxResponses = 2;
  invtest::Add(*q, ++id, kElementQuestion, kTypeClosed, 2, "LQ", 3);
  invtest::Add(*q, ++id, kElementQuestion, kTypeNumeric, 1, "Z");
  return q;
}

// "shortcut:level" of every question, in order.
std::string Tree(const CQuestionnaire& q) {
  // Order and level together describe the whole tree, so one string comparison shows a wrong
  // parent as well as a wrong position.
  std::string out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    out += (i ? " " : "") + q.GetQuestion(i).GetShortcut() + ":" + std::to_string(q.GetQuestion(i).GetLevel());
  return out;
}

// Reads the file into a new questionnaire, which shows that a change was saved and not only made
// in memory.
std::string StoredTree(const std::string& path) {
  CQuestionnaire q;
  EXPECT_TRUE(q.Read(path));
  return Tree(q);
}

// The tree of MakeTree in the form Tree gives it; the two have to be changed together.
const std::string kStart = "CA:1 QA1:2 QA2:2 QA3:2 CB:1 QB1:2 QB2:2 LOOP:1 LQ:2 Z:1";

}  // namespace

// A moved question takes its block along and becomes the last child of the first one: "CA\tCB"
// turns CB:1 QB1:2 into CB:2 QB1:3 after QA3. Lines apply in order, each to the tree the previous
// ones left. A line that cannot be applied raises a question; Yes passes over it, No ends the run
// with false.
TEST(MatchFiles, PairFilesMoveEachSecondQuestionUnderTheFirst) {
  const struct {
    const char* name;
    // A std::string because the UTF-16 case contains zero bytes. Its length is given as 14: two
    // bytes of mark and six characters of two bytes each. The mark is a separate literal so that
    // its last hex escape does not swallow the C that follows.
    std::string text;
    std::vector<bool> answers;  // to the questions asked, in order
    bool result;
    std::string tree;
    // The exact texts are compared, so a missing, extra or reworded question fails the case.
    std::vector<std::string> asked;
  } cases[] = {
      {"a block of two moved under a chapter of three", "CA\tCB\r\n", {}, true,
       "CA:1 QA1:2 QA2:2 QA3:2 CB:2 QB1:3 QB2:3 LOOP:1 LQ:2 Z:1", {}},
      {"a later question moved before", "CB\tQA2\nZ\tQA1\n", {}, true,
       "CA:1 QA3:2 CB:1 QB1:2 QB2:2 QA2:2 LOOP:1 LQ:2 Z:1 QA1:2", {}},
      {"the same question twice is passed silently", "QA1\tQA1\n", {}, true, kStart, {}},
      {"a first question inside the second, passed", "QB1\tCB\nZ\tQA3\n", {true}, true,
       "CA:1 QA1:2 QA2:2 CB:1 QB1:2 QB2:2 LOOP:1 LQ:2 Z:1 QA3:2",
       {"La premiere question (QB1) ne peut être une sous-question de la seconde (CB)) Voulez-vous continuer?"}},
      {"a line without a tab, then No", "CA CB\nZ\tQA3\n", {false}, false, kStart,
       {"Chaque ligne doit contenir 2 raccourcis de questions séparés par un tab. Voulez-vous continuer?"}},
      {"three parts", "CA\tCB\tZ\n", {true}, true, kStart,
       {"Chaque ligne doit contenir 2 raccourcis de questions séparés par un tab. Voulez-vous continuer?"}},
      {"unknown names, first then second", "NOPE\tCB\nCA\tNADA\n", {true, true}, true, kStart,
       {"Raccourci inconnu 'NOPE'. Voulez-vous continuer?", "Raccourci inconnu 'NADA'. Voulez-vous continuer?"}},
      {"another loop", "LQ\tZ\n", {true}, true, kStart,
       {"Les questions 'LQ' et 'Z' ne sont pas dans la même boucle! Voulez-vous continuer?"}},
      {"under a loop", "LOOP\tZ\n", {true}, true, kStart,
       {"Les questions 'LOOP' et 'Z' ne sont pas dans la même boucle! Voulez-vous continuer?"}},
      {"UTF-16 with its mark", std::string("\xFF\xFE" "C\0A\0\t\0C\0B\0\n\0", 14), {}, true,
       "CA:1 QA1:2 QA2:2 QA3:2 CB:2 QB1:3 QB2:3 LOOP:1 LQ:2 Z:1", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, false, dir.File("s.qes"), 6, 3, MakeTree());
    // Read before the move and compared at the end: moving questions must not alter what any
    // interview holds.
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    ASSERT_EQ(Tree(*c.q), kStart);
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir.File("pairs.txt"), k.text));
    CMergeSurveyTransform engine;
    std::vector<std::string> asked;
    engine.SetConfirm([&](const std::string& text) {
      asked.push_back(text);
      // The current question is already in the list, hence the - 1. A question beyond the planned
      // answers gets No, which avoids reading past the end and shows up in the comparison of the
      // texts.
      return asked.size() <= k.answers.size() && k.answers[asked.size() - 1];
    });
    EXPECT_EQ(engine.ReorderQuestionsFromMatchFile(*c.data, dir.File("pairs.txt")), k.result) << engine.GetLastError();
    EXPECT_EQ(asked, k.asked);
    EXPECT_EQ(Tree(*c.q), k.tree);
    // The tree is checked in memory and in the file, for refused runs as well.
    EXPECT_EQ(StoredTree(c.path), k.tree);
    EXPECT_EQ(seeded::ReadAll(*c.data, *c.q), before);
  }
}

TEST(MatchFiles, AnXmlFileRebuildsTheTreeInItsOrder) {
  // The match questionnaire: a chapter the survey lacks, then some of its
  // questions at new levels.
  const auto match = [](const std::vector<std::pair<std::string, int>>& entries) {
    using namespace nuv;
    // The ids start at 101, away from the survey's 1 to 10, and every plain question is open
    // whatever its type in the survey. Only the shortcuts tie the two questionnaires together.
    auto q = std::make_unique<CQuestionnaire>();
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    int id = 100;
    // The kind follows from the name: LOOP is a loop, NEW and names starting with C are chapters,
    // the rest are questions. A new entry in the cases has to keep to this.
    for (const auto& [name, level] : entries)
      invtest::Add(*q, ++id, name == "LOOP" ? kElementLoop : name.rfind("C", 0) == 0 || name == "NEW" ? kElementChapter
                                                                                                   : kElementQuestion,
                   name == "LOOP" ? kLoopIteration : kTypeOpen, level, name);
    q->PreparerSaisie();
    return q;
  };
  // Questions the file does not name stay behind their predecessor: CA and its questions stay in
  // front, and LQ follows LOOP. The same rule causes the last refusal, where CA placed inside LOOP
  // would draw QA1 in with it.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, int>> entries;
    bool ansi, result;
    std::string tree;
    std::string error;
  } cases[] = {
      {"a new chapter, the questions not named after their predecessor",
       {{"NEW", 1}, {"Z", 2}, {"CB", 1}, {"QB2", 2}, {"QB1", 2}, {"LOOP", 1}}, false, true,
       "CA:1 QA1:2 QA2:2 QA3:2 NEW:1 Z:2 CB:1 QB2:2 QB1:2 LOOP:1 LQ:2", ""},
      {"the same file in ANSI", {{"NEW", 1}, {"Z", 2}, {"CB", 1}, {"QB2", 2}, {"QB1", 2}, {"LOOP", 1}}, true, true,
       "CA:1 QA1:2 QA2:2 QA3:2 NEW:1 Z:2 CB:1 QB2:2 QB1:2 LOOP:1 LQ:2", ""},
      {"a question put into a loop", {{"Z", 1}, {"LOOP", 1}, {"QB1", 2}}, false, false, kStart,
       "Les questionnaires source et cible sont incompatibles à cause de la question 'QB1' qui n'est pas dans le "
       "meme niveau!"},
      {"a question the file does not name would follow into a loop", {{"LOOP", 1}, {"LQ", 2}, {"CA", 2}, {"Z", 1}}, false,
       false, kStart,
       "Les questionnaires source et cible sont incompatibles à cause de la question 'QA1' qui n'est pas dans le "
       "meme niveau!"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    nuvtest::CTempFolder dir;
    seeded::SOpened c;
    seeded::Open(c, false, dir.File("s.qes"), 6, 5, MakeTree());
    const std::vector<seeded::View> before = seeded::ReadAll(*c.data, *c.q);
    auto m = match(k.entries);
    const std::string file = dir.File("match.xml");
    // The same questionnaire is written in two ways, as the bare XML text or through SaveXMLFile,
    // and both must give the same tree.
    if (k.ansi)
      ASSERT_TRUE(platform::files::WriteFileAtomic(file, m->GetQuestionsAsXMLText()));
    else
      ASSERT_TRUE(m->SaveXMLFile(file));
    // Noted before the rebuild, which may add a question and so move this counter.
    const std::int32_t lastId = c.q->m_lastQuestionId;
    CMergeSurveyTransform engine;
    EXPECT_EQ(engine.RebuildTreeFromMatchFile(*c.data, file), k.result);
    // Compared on success too, where the message must be empty.
    EXPECT_EQ(engine.GetLastError(), k.error);
    EXPECT_EQ(Tree(*c.q), k.tree);
    EXPECT_EQ(StoredTree(c.path), k.tree);
    if (k.result) {
      const int added = c.q->FindQuestionByShortcut("NEW");
      ASSERT_GE(added, 0);
      // The new chapter gets the survey's next free id and does not keep the 101 it has in the
      // match file.
      EXPECT_EQ(c.q->GetQuestion(added).GetCodeQuestion(), lastId + 1);
      EXPECT_TRUE(c.q->GetQuestion(added).EstChapitre());
    }
    EXPECT_EQ(seeded::ReadAll(*c.data, *c.q), before);
  }
}

// Files that are no match file: a clear message soon, nothing changed.
TEST(MatchFiles, HostileFilesAreRefusedInBoundedTime) {
  nuvtest::CTempFolder dir;
  // One survey serves all the cases, which works because each must leave it as it was.
  seeded::SOpened c;
  seeded::Open(c, false, dir.File("s.qes"), 3, 7, MakeTree());
  const std::string deep = std::string(200000, '<') ;
  std::string nested;
  // A hundred thousand elements opened and none closed, to try a reader that goes one level deeper
  // for each.
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  // The first two bytes announce UTF-16, but single-byte letters follow.
  const std::string utf16Lie = std::string("\xFF\xFE", 2) + std::string(4000, 'A');
  std::string cut;
  {
    auto m = MakeTree();
    cut = m->GetQuestionsAsXMLText();
    // Half of a valid file: it begins properly and then breaks off.
    cut.resize(cut.size() / 2);
  }
  // In the first case the valid pairs come only after far too many lines, so an unchanged tree
  // shows that none was applied. The 50000 bad lines stay under the line limit, and stopping at a
  // No leaves the error empty. The large file has 17 << 20 bytes, just over the 16 MB limit, and
  // is reported as one that cannot be opened.
  const struct {
    const char* name;
    std::string bytes;
    bool xml;
    std::string error;
  } cases[] = {
      {"a million lines", std::string(1000000, '\n') + std::string(200000, 'x') + "\n" + [] {
         std::string many;
         for (int i = 0; i < 200000; ++i) many += "CA\tCB\n";
         return many;
       }(), false, "Le fichier contient plus de 100000 lignes."},
      {"lines without tabs, the third answered No", [] {
         std::string lines;
         for (int i = 0; i < 50000; ++i) lines += "x\n";
         return lines;
       }(), false, ""},
      {"over 16 MB", std::string(17u << 20, '\t'), false, "Impossible d'ouvrir le fichier '" + dir.File("bad") + "'"},
      {"XML nested deep", "<?xml version=\"1.0\"?>" + nested, true, "Fichier XML invalide"},
      {"unfinished tags", deep, true, "Fichier XML invalide"},
      {"XML cut short", cut, true, "Fichier XML invalide"},
      {"lying about UTF-16", utf16Lie, true, "Fichier XML invalide"},
      {"empty", "", true, "Fichier XML invalide"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir.File("bad"), k.bytes));
    CMergeSurveyTransform engine;
    int asked = 0;
    // Yes to the first two questions and No to the third, so a file with thousands of bad lines
    // ends after three.
    engine.SetConfirm([&](const std::string&) { return ++asked < 3; });
    // The steady clock is not affected by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    const bool ok = k.xml ? engine.RebuildTreeFromMatchFile(*c.data, dir.File("bad"))
                          : engine.ReorderQuestionsFromMatchFile(*c.data, dir.File("bad"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.GetLastError(), k.error);
    // A wide limit, meant to catch work that grows out of proportion with the file and not to
    // measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Checked after each file, so a change is reported under the case that caused it.
    EXPECT_EQ(Tree(*c.q), kStart);
    EXPECT_EQ(StoredTree(c.path), kStart);
  }
}
