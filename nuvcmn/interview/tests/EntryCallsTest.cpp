// The engine calls data entry, fast entry and the tools make.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <random>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstring>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using nuvtest::SurveyIds;
using Err = CMasqueSaisie::ErrorPtr;
using M = CMasqueSaisie;

namespace {

// Gives each test its own survey and an interview numbered 42. The interview works on the
// questionnaire through a raw pointer, so `q` is declared first and destroyed last.
struct EntryCalls : ::testing::Test {
  std::unique_ptr<CQuestionnaire> q = nuvtest::MakeSurvey();
  CMasqueSaisie m{q.get()};
  void SetUp() override { ASSERT_TRUE(m.Creer(42)); }
  // A slot is a position among the interview's answers, while Index below gives a place in the
  // questionnaire. The engine calls differ in which they take: AddSemiOpen wants the index,
  // ReplaceSemiOpenAnswer the slot.
  int Slot(int id) { return m.TrouverCodeQuestion(id, 2, -1); }
  int Index(int id) {
    int index = -1;
    q->FindQuestionById(id, index);
    return index;
  }
  // Codes come in questionnaire order, so Codes(id)[1] is the code of the second modality.
  std::vector<std::int32_t> Codes(int id) {
    std::vector<std::int32_t> out;
    const CQuestion& question = q->GetQuestion(Index(id));
    for (int k = 0; k < question.GetNbreModalite(); ++k) out.push_back(question.GetModalite(k).GetCode());
    return out;
  }
};

TEST_F(EntryCalls, SemiOpenTextsAddedByTheInterview) {
  const int s = Index(SurveyIds::kSingle);
  // Set before the texts are added, since each one carries the language it was entered in.
  m.SetLanguage(1033);
  std::int32_t a = m.AddSemiOpen(s, "autre chose");
  std::int32_t b = m.AddSemiOpen(s, "encore");
  // A text on another question, which must not show up in the list of `s`.
  m.AddSemiOpen(Index(SurveyIds::kMulti), "ailleurs");
  ObArray<CSemiOpen> list;
  m.GetQuestionSemiOpens(s, list);
  ASSERT_EQ(list.size(), 2u);
  // The code used as an answer is the entry's id negated: id 12 is answered as -12.
  EXPECT_EQ(-list[0]->GetId(), a);
  EXPECT_EQ(-list[1]->GetId(), b);
  EXPECT_EQ(list[1]->GetShortCaption(), "encore");
  EXPECT_EQ(list[0]->m_language, 1033u);
  // The caller disposes of the listed objects; the call also empties the array, so it can be
  // filled again.
  CObjet::DetruireTableau(list);
  EXPECT_TRUE(list.empty());

  // A new interview on the same questionnaire has added none yet.
  ASSERT_TRUE(m.Creer(43));
  m.GetQuestionSemiOpens(s, list);
  EXPECT_TRUE(list.empty());
  m.GetQuestionSemiOpens(-1, list);
  m.GetQuestionSemiOpens(10000, list);
  EXPECT_TRUE(list.empty());
}

TEST_F(EntryCalls, ReplaceSemiOpenAnswerTakesTheFirstCodeBelowMinusTwo) {
  struct Case {
    std::vector<std::int32_t> before;
    bool replaced;
    std::vector<std::int32_t> after;
  };
  // The search goes in entry order, not by value: {-15, -3} loses its -15, and {1, -3, -15} its
  // -3. Just one code is replaced, and -1 and -2 do not qualify.
  const Case cases[] = {
      {{-3}, true, {-12}},
      {{1, -3, -15}, true, {1, -12, -15}},
      {{-15, -3}, true, {-12, -3}},
      {{1, 2, -1, -2}, false, {1, 2, -1, -2}},
      {{}, false, {}},
  };
  const int slot = Slot(SurveyIds::kMulti);
  for (const Case& c : cases) {
    // Set directly on the slot, so that lists such as {1, 2, -1, -2} get in without passing the
    // checks of a normal store.
    m.GetAdrReponse(slot)->SetReponseAModalite(c.before);
    EXPECT_EQ(m.ReplaceSemiOpenAnswer(slot, -12), c.replaced);
    EXPECT_EQ(m.GetReponse(slot).GetCodes(), c.after);
  }
  EXPECT_FALSE(m.ReplaceSemiOpenAnswer(-1, -12));
  // The slot count is one past the last valid position.
  EXPECT_FALSE(m.ReplaceSemiOpenAnswer(m.GetNbreReponse(), -12));

  // The replaced code is the one going back gives.
  Err e;
  const int s = Slot(SurveyIds::kSingle);
  ASSERT_TRUE(m.StockerReponseModalite(s, false, {-3}, e));
  std::int32_t so = m.AddSemiOpen(Index(SurveyIds::kSingle), "autre");
  ASSERT_TRUE(m.ReplaceSemiOpenAnswer(s, so));
  // Going back must not bring the stored -3 up again, so the replacement has to reach whatever
  // ReculerUpTo restores from.
  m.ReculerUpTo(s);
  EXPECT_EQ(m.GetReponse(s).GetCodes(), std::vector<std::int32_t>{so});
}

TEST_F(EntryCalls, OtherAnswersAreStoredWithoutValue) {
  const int chapter = Slot(SurveyIds::kChapter);
  // The flag picks the state: true gives kAnswered, false kStored. A chapter has no value, so the
  // state is all there is to check.
  m.StockerAutreReponse(chapter, true);
  EXPECT_EQ(m.GetReponse(chapter).GetState(), CReponse::kAnswered);
  m.StockerAutreReponse(chapter, false);
  EXPECT_EQ(m.GetReponse(chapter).GetState(), CReponse::kStored);
  EXPECT_TRUE(m.IsModified());
  const int open = Slot(SurveyIds::kOpen);
  m.GetAdrReponse(open)->SetState(CReponse::kSkipped);
  m.StockerAutreReponse(open, true);  // a skipped slot stays skipped
  EXPECT_EQ(m.GetReponse(open).GetState(), CReponse::kSkipped);
  // Positions outside the slots must be ignored; the test only needs these calls to return.
  m.StockerAutreReponse(-1, true);
  m.StockerAutreReponse(m.GetNbreReponse(), true);
}

TEST_F(EntryCalls, KeyStrokesCountedPerInterview) {
  for (int i = 0; i < 3; ++i) {
    ++m.m_keyStrokes;
    m.m_keyInSession.AddKeyStrokeCount(1);
  }
  EXPECT_EQ(m.m_keyStrokes, 3);
  EXPECT_EQ(m.m_keyInSession.GetKeyStrokeCount(), 3);
  // Both calls are expected to leave the count at 3: a negative amount is not subtracted, and one
  // that would pass INT_MAX is not added at all.
  m.m_keyInSession.AddKeyStrokeCount(-5);
  m.m_keyInSession.AddKeyStrokeCount(INT_MAX);  // saturates instead of wrapping
  EXPECT_EQ(m.m_keyInSession.GetKeyStrokeCount(), 3);
  CMasqueSaisie copy(m);
  EXPECT_EQ(copy.m_keyInSession.GetKeyStrokeCount(), 3);
  // Starting a new interview resets both counters, whereas the copy above kept its count.
  ASSERT_TRUE(m.Creer(7));
  EXPECT_EQ(m.m_keyStrokes, 0);
  EXPECT_EQ(m.m_keyInSession.GetKeyStrokeCount(), 0);
}

TEST_F(EntryCalls, CaptionModesQuoteSqlAndMakeSafeNames) {
  Err e;
  ASSERT_TRUE(m.StockerReponseModalite(Slot(SurveyIds::kSingle), true, {Codes(SurveyIds::kSingle)[1]}, e));
  ASSERT_TRUE(m.StockerReponseNumerique(Slot(SurveyIds::kNumber), "12", true, e));
  ASSERT_TRUE(m.StockerReponseOuverte(Slot(SurveyIds::kOpen), "../O'Brien/x:y*?", true, e));
  CPropertyList props("id=17;");
  struct Case {
    std::string caption;
    int mode;
    std::string expected;
  };
  const Case cases[] = {
      {"o = ??O?? and n = $$N$$", M::kCaptionText, "o = ../O'Brien/x:y*? and n = 12"},
      {"UPDATE t SET o = ??O?? WHERE n = $$N$$ AND s = ??S??", M::kCaptionSqlLiteral,
       "UPDATE t SET o = '../O''Brien/x:y*?' WHERE n = 12 AND s = 'S r2'"},
      {"x = ??D?? OR y = ??ZZ??", M::kCaptionSqlLiteral, "x = NULL OR y = NULL"},
      {"k = ??id??", M::kCaptionSqlLiteral, "k = '17'"},
      {"k = ??id??", M::kCaptionText, "k = 17"},
      {"f_??O??_$$N$$", M::kCaptionSafeName, "f____O'Brien_x_y___12"},
      {"??S??", M::kCaptionSafeName, "S r2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.TraduireLibelle(c.caption, Slot(SurveyIds::kAfter), c.mode, -1, &props, nullptr), c.expected)
        << c.caption << " mode " << c.mode;
  // Without a property list or a position, as the tools call it.
  EXPECT_EQ(m.TraduireLibelle("$$N$$", -1, 0, -1, nullptr, nullptr), "12");
  EXPECT_EQ(m.TraduireLibelle("$$N$$", Slot(SurveyIds::kAfter)), "12");
}

// Seeded answers: the SQL literal reads back as the answer in one literal,
// the name part holds no separator, wildcard or leading dot.
TEST_F(EntryCalls, SeededAnswersStayInsideTheirLiteralAndName) {
  // NUV_SEEDS sets how many seeds run, 200 without it.
  const int seeds = std::getenv("NUV_SEEDS") ? std::atoi(std::getenv("NUV_SEEDS")) : 200;
  // Pieces rather than single characters, so doubled quotes, comment marks and a two-byte UTF-8
  // letter turn up whole. The NUL needs the count constructor, because a "\0" literal would give
  // an empty string.
  const std::string alphabet[] = {"'", "''", "\\", "\"", ";", "--", "/", ".", "..", "*", "?", ":", "a", " ", "\xC3\xA9",
                                  std::string(1, '\0'), "\n", "<", "|", "}", "{", "="};
  const int slot = Slot(SurveyIds::kOpen);
  for (int seed = 1; seed <= seeds; ++seed) {
    // The seed alone decides the answer, so the number in a failure message is enough to repeat
    // it.
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::string answer;
    for (int k = static_cast<int>(rng() % 12); k > 0; --k) answer += alphabet[rng() % std::size(alphabet)];
    Err e;
    ASSERT_TRUE(m.StockerReponseOuverte(slot, answer, false, e)) << "seed " << seed;
    const std::string literal = m.TraduireLibelle("??O??", slot, M::kCaptionSqlLiteral, -1, nullptr, nullptr);
    // Read it as standard SQL does: one quoted literal, '' for a quote.
    ASSERT_GE(literal.size(), 2u) << "seed " << seed;
    // Holds for an empty answer too: once stored, it must come out as '' and not as NULL.
    ASSERT_EQ(literal.front(), '\'') << "seed " << seed;
    std::string read;
    // Starts after the opening quote and stops on the closing one. For a'b the literal is 'a''b',
    // six characters: the pair at 2 and 3 reads as one quote, and the loop breaks at 5.
    std::size_t i = 1;
    for (; i < literal.size(); ++i) {
      if (literal[i] != '\'') {
        read += literal[i];
      } else if (i + 1 < literal.size() && literal[i + 1] == '\'') {
        read += '\'';
        ++i;
      } else {
        break;
      }
    }
    // A smaller `i` means the literal closed early and the rest would be read as SQL; an `i` equal
    // to the size means it never closed.
    EXPECT_EQ(i, literal.size() - 1) << "seed " << seed << ": text after the literal";
    std::string expected = answer;
    // NUL characters are left out of the literal, so they are taken out of the expected text as
    // well.
    expected.erase(std::remove(expected.begin(), expected.end(), '\0'), expected.end());
    EXPECT_EQ(read, expected) << "seed " << seed;

    const std::string name = m.TraduireLibelle("??O??", slot, M::kCaptionSafeName, -1, nullptr, nullptr);
    // The NUL is added as a separate string, since it would end a plain character literal.
    EXPECT_EQ(name.find_first_of(std::string("/\\:*?\"<>|\n") + std::string(1, '\0')), std::string::npos)
        << "seed " << seed;
    EXPECT_TRUE(name.empty() || name[0] != '.') << "seed " << seed;

    // An ODBC attribute value: one braced value, "}}" for a brace.
    const std::string braced = m.TraduireLibelle("??O??", slot, M::kCaptionOdbcAttribute, -1, nullptr, nullptr);
    ASSERT_GE(braced.size(), 2u) << "seed " << seed;
    ASSERT_EQ(braced.front(), '{') << "seed " << seed;
    std::string inside;
    for (i = 1; i < braced.size(); ++i) {
      // Only the closing brace is doubled; an opening one stands for itself, so a}b is written
      // {a}}b}.
      if (braced[i] != '}') inside += braced[i];
      else if (i + 1 < braced.size() && braced[i + 1] == '}') inside += '}', ++i;
      else break;
    }
    EXPECT_EQ(i, braced.size() - 1) << "seed " << seed << ": text after the value";
    EXPECT_EQ(inside, expected) << "seed " << seed;
  }
}

TEST_F(EntryCalls, LoopResponsesByItemCodesAsTheToolsAskThem) {
  const std::int32_t item1 = Codes(SurveyIds::kLoop)[1];
  const int kn = Index(SurveyIds::kInCounter);
  CListe loops;
  ASSERT_TRUE(q->IsQuestionInLoop(kn, loops));
  ASSERT_EQ(loops.size(), 2u);
  // FindResponse takes the codes from the outermost loop inwards, the reverse of the order
  // FindLoopResponse and FindAndPrepareResponse take below. Mixing them up would look for item 2
  // in the table loop.
  const int expected = m.FindResponse(SurveyIds::kInCounter, {item1, 2});
  ASSERT_GE(expected, 0);
  CListe codes;
  codes.push_back(2);  // innermost first: the counter, then the table loop
  codes.push_back(item1);

  CMasqueSaisie before(m);
  EXPECT_EQ(m.FindLoopResponse(kn, codes, loops), expected);
  EXPECT_TRUE(m.EqualData(before));  // only looks
  // The list of loops may be left empty; the codes alone lead to the same slot.
  EXPECT_EQ(m.FindLoopResponse(kn, codes, CListe()), expected);

  // Unlike the plain search, this changes the interview: it selects the item in each enclosing
  // loop, so the iterations around the slot become readable.
  EXPECT_EQ(m.FindAndPrepareResponse(kn, codes, loops), expected);
  const int loop = Slot(SurveyIds::kLoop);
  EXPECT_EQ(m.GetReponse(loop).GetCodes(), std::vector<std::int32_t>{item1});
  CListe its;
  ASSERT_TRUE(m.EstReponseDansBoucles(expected, its));
  for (int it : its) {
    EXPECT_TRUE(m.GetReponse(it).EstTypeReponseLisible());
    EXPECT_TRUE(m.CheckIterationSkip(it));  // selected in its loop
  }
  // its[0] is the innermost iteration, so its parent is the counter loop, where item 2 is now
  // selected.
  EXPECT_EQ(m.GetReponse(m.GetReponse(its[0]).GetParent()).GetCodes(), std::vector<std::int32_t>{2});

  // Outside loops with two empty lists; codes naming nothing.
  EXPECT_EQ(m.FindAndPrepareResponse(Index(SurveyIds::kOpen), CListe(), CListe()), Slot(SurveyIds::kOpen));
  CListe wrong = codes;
  // Entry 1 is the table loop's code, the outer of the two.
  wrong[1] = 987654;
  EXPECT_EQ(m.FindAndPrepareResponse(kn, wrong, loops), -1);
  // One code for a question inside two loops is too few and finds nothing.
  CListe one;
  one.push_back(2);
  EXPECT_EQ(m.FindAndPrepareResponse(kn, one, loops), -1);
  EXPECT_EQ(m.FindLoopResponse(-1, codes, loops), -1);
  EXPECT_EQ(m.FindLoopResponse(q->GetNbreQuestion(), codes, loops), -1);

  // Item positions count from 0, so 1 is the second item, the one item1 names.
  EXPECT_EQ(m.DonnerPositionItemBoucle(loop, 1), m.DonnerPositionIteration(loop, 1));
  EXPECT_EQ(m.DonnerPositionItemBoucle(loop, 99), -1);
  EXPECT_EQ(m.DonnerPositionItemBoucle(-5, 0), -1);
}

TEST_F(EntryCalls, IterationsOutsideTheirLoopsAnswerSkipped) {
  Err e;
  const int loop = Slot(SurveyIds::kLoop);
  const std::vector<std::int32_t> items = Codes(SurveyIds::kLoop);
  // Only the first item is selected, which leaves the second iteration outside the loop's answer.
  ASSERT_TRUE(m.StockerBoucle(loop, {items[0]}, e));
  const int it0 = m.DonnerPositionIteration(loop, 0), it1 = m.DonnerPositionIteration(loop, 1);
  const int lq1 = m.FindResponse(SurveyIds::kInLoop, {items[1]});
  // Puts an answer into the unselected iteration behind the engine's back, so that the check has
  // something to clean up.
  m.GetAdrReponse(lq1)->SetReponseAModalite(Codes(SurveyIds::kInLoop)[0]);
  m.GetAdrReponse(lq1)->SetState(CReponse::kStored);
  CListe changed;
  EXPECT_TRUE(m.CheckIterationSkip(it0, &changed));
  EXPECT_TRUE(changed.empty());
  EXPECT_FALSE(m.CheckIterationSkip(it1, &changed));
  // -2 means the slot holds no code any more.
  EXPECT_EQ(m.GetReponse(lq1).GetReponseAModalite(), -2);
  EXPECT_TRUE(m.GetReponse(lq1).EstTypeReponseSautee());
  EXPECT_TRUE(m.GetReponse(it1).EstTypeReponseSautee());
  // The list names the iteration itself and every slot nested in it: with 3 nested slots, 4
  // entries.
  EXPECT_EQ(static_cast<int>(changed.size()), m.GetReponse(it1).GetChildCount() + 1);
  changed.clear();
  // Still false, as the iteration is still unselected, but with nothing left to change the list
  // stays empty.
  EXPECT_FALSE(m.CheckIterationSkip(it1, &changed));  // already consistent
  EXPECT_TRUE(changed.empty());
  EXPECT_FALSE(m.CheckIterationSkip(loop));  // not an iteration
  EXPECT_FALSE(m.CheckIterationSkip(-1));
}

TEST_F(EntryCalls, ResponsePositionsBecomeCodes) {
  const std::vector<std::int32_t> codes = Codes(SurveyIds::kMulti);
  // Positions count from 1: 1 gives the first code, 3 the third, and the size of the list the
  // last. Zero, negative, fractional, too large and NaN values have no code and become the marker.
  std::vector<double> v = {1, 3, 0, 99, 1.5, -1, std::nan(""), static_cast<double>(codes.size())};
  m.TransformReponseOrderIntoCode(Slot(SurveyIds::kMulti), v);
  const double none = -999999.99;
  EXPECT_EQ(v, (std::vector<double>{double(codes[0]), double(codes[2]), none, none, none, none, none,
                                    double(codes.back())}));
  std::vector<double> w = {1};
  // Without a valid slot even position 1 turns into the marker.
  m.TransformReponseOrderIntoCode(-1, w);
  EXPECT_EQ(w, std::vector<double>{none});
}

TEST_F(EntryCalls, DataBytesInMemoryAndTheCompletedName) {
  Err e;
  ASSERT_TRUE(m.StockerReponseOuverte(Slot(SurveyIds::kOpen), "Hélène", true, e));
  m.SetCompleted(true);
  std::string bytes;
  ASSERT_TRUE(m.SaveToFile(bytes));
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "/nuv_entry_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  // The flag of DataFileName chooses between the ordinary and the completed name of the same file
  // number.
  const std::string plain = dir + "/" + M::DataFileName(12, false);
  m.SetDirectory(dir);
  ASSERT_TRUE(m.Save(12)) << m.GetLastError();  // under its file number, as the export does
  std::string onDisk;
  {
    std::ifstream in(plain, std::ios::binary);
    onDisk.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(onDisk, bytes);

  CMasqueSaisie back(q.get());
  ASSERT_TRUE(back.Creer(1));
  ASSERT_TRUE(back.ReadFromFile(bytes)) << back.GetLastError();
  EXPECT_TRUE(back.EqualData(m));
  // The state to compare with after each refused read: a failure must leave the last good
  // interview in place.
  CMasqueSaisie untouched(back);
  EXPECT_FALSE(back.ReadFromFile(bytes.substr(0, bytes.size() / 2)));
  EXPECT_NE(back.GetLastError(), "");
  EXPECT_TRUE(back.EqualData(untouched));
  EXPECT_FALSE(back.ReadFromFile(""));
  // Version words no reader knows, the lowest integer among them (found by fuzzing).
  for (std::uint32_t word : {0x80000000u, 0xFFFFFDFFu, 0u, 1u}) {
    std::string lying = bytes;
    // Overwrites just the first four bytes; the rest stays valid, so the refusal is due to this
    // word.
    std::memcpy(lying.data(), &word, sizeof word);
    EXPECT_FALSE(back.ReadFromFile(lying)) << word;
    EXPECT_TRUE(back.EqualData(untouched)) << word;
  }

  ASSERT_TRUE(m.RenameAsCompleted(12, false)) << m.GetLastError();
  EXPECT_FALSE(std::filesystem::exists(plain));
  ASSERT_TRUE(back.Read(dir + "/" + M::DataFileName(12, true)));
  EXPECT_TRUE(back.EqualData(m));
  // With true the rename goes the other way, and the file has its ordinary name again.
  ASSERT_TRUE(m.RenameAsCompleted(12, true));
  EXPECT_TRUE(std::filesystem::exists(plain));
  // Number 13 was never saved, so there is nothing to rename and an error text is expected.
  EXPECT_FALSE(m.RenameAsCompleted(13, false));
  EXPECT_NE(m.GetLastError(), "");
  std::filesystem::remove_all(dir);
}

TEST_F(EntryCalls, HeaderValuesTheToolsWrite) {
  m.SetBrokerId("b1", "b2");
  m.SetBrokerId(m.GetBrokerId1(), "b3");  // the import's second column keeps the first
  EXPECT_EQ(m.GetBrokerId1(), "b1");
  EXPECT_EQ(m.GetBrokerId2(), "b3");
  m.SetEndTimeUTC(45000.5);
  EXPECT_EQ(m.GetEndTime(), CInterviewTime::Valid(45000.5));
  m.SetGUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
  EXPECT_EQ(m.GetGUID(), "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
  // A new interview drops the header values: the broker ids are empty and the end time is null
  // again.
  ASSERT_TRUE(m.Creer(5));
  EXPECT_EQ(m.GetBrokerId1(), "");
  EXPECT_EQ(m.GetEndTime().m_status, CInterviewTime::null);
}

TEST_F(EntryCalls, SqlRoutingsLeftOutWhenQueriesAreOff) {
  for (bool exec : {true, false}) {
    auto survey = nuvtest::MakeSurvey();
    // Both routings sit on the same question, one that runs SQL and one that starts a program, so
    // the test can tell leaving out SQL from leaving out every action.
    nuvtest::AddRouting(*survey, SurveyIds::kSingle, CFiltre::kRequeteSQL, 0, 10);
    nuvtest::AddRouting(*survey, SurveyIds::kSingle, CFiltre::kDemarrerProgramme, 0, 10);
    CMasqueSaisie e{survey.get()};
    ASSERT_TRUE(e.Creer(1));
    // Switched off first, so the round with true also shows that queries can be switched on again.
    e.SetExecQuery(false);
    e.SetExecQuery(exec);
    EXPECT_EQ(e.GetExecQuery(), exec);
    const int s = e.TrouverCodeQuestion(SurveyIds::kSingle, 2, -1);
    while (e.m_currentPosition != s) ASSERT_TRUE(e.Avancer());
    Err err;
    ASSERT_TRUE(e.StockerReponseModalite(s, true, {e.GetQuestionnaire()->GetQuestion(e.GetReponse(s).GetQuestionIndex()).GetModalite(0).GetCode()}, err));
    // The actions of the question's routings are collected by this step, so they can be read only
    // after it.
    ASSERT_TRUE(e.Avancer());
    std::vector<std::int16_t> types;
    for (const auto& a : e.GetRoutingActions()) types.push_back(a.type);
    const std::vector<std::int16_t> all = {CFiltre::kRequeteSQL, CFiltre::kDemarrerProgramme};
    const std::vector<std::int16_t> noSql = {CFiltre::kDemarrerProgramme};
    // Order counts as well: with queries on, the types come in the order the routings were added.
    EXPECT_EQ(types, exec ? all : noSql) << exec;
  }
}

}  // namespace
