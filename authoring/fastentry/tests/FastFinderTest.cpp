// The answer finder against an SQLite ODBC source the tests write: the
// completion as the user types, Up and Down, empty and failing sources,
// destruction while loading, and answers that try to change the source or
// the query.
#include <gtest/gtest.h>

#include <random>

#include "OdbcTestSupport.h"
#include "authoring/fastentry/FastFinder.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/odbc/Odbc.h"

namespace {

using duvodi::CFastFinder;
using duvodi::IFinderEdit;
namespace odbc = platform::odbc;

// A plain edit: text, selection start and the selected rest.
struct SEdit : IFinderEdit {
  std::string text;
  long selStart = 0;
  long selFrom = -1;
  std::string GetText() const override { return text; }
  long GetSelectionStart() const override { return selStart; }
  void SetTextSelectFrom(const std::string& t, long from) override {
    text = t;
    selStart = from;
    selFrom = from;
  }
  // Typing a character replaces the selection and puts the caret after it.
  void Type(char c) {
    text = text.substr(0, static_cast<std::size_t>(selStart)) + c;
    selStart = static_cast<long>(text.size());
    selFrom = -1;
  }
  void DeleteSelection() {
    text = text.substr(0, static_cast<std::size_t>(selStart));
    selFrom = -1;
  }
  std::string Selected() const { return selFrom < 0 ? "" : text.substr(static_cast<std::size_t>(selFrom)); }
};

std::string MakeCities(const std::string& name, const std::vector<std::string>& cities) {
  const std::string file = odbctest::NewFile(name);
  odbc::Connection c;
  odbc::Error e;
  EXPECT_TRUE(c.Open(odbctest::DriverText(file), false, e)) << e.Text();
  EXPECT_TRUE(c.Run("CREATE TABLE cities (name TEXT)", {}, e)) << e.Text();
  for (const std::string& city : cities)
    EXPECT_TRUE(c.Run("INSERT INTO cities VALUES (?)", {platform::jet::Value::Text(city)}, e)) << e.Text();
  return file;
}

class FastFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ODBC_READY_OR_SKIP();
    file = MakeCities("finder.db", {"Parme", "Paris", "Lyon", "Nantes", "nancy"});
  }
  std::string file;
};

TEST_F(FastFinderTest, TypingParProposesParisAndDeletingTheRestProposesNothingMore) {
  CFastFinder finder(odbctest::DriverText(file), "SELECT name FROM cities", "");
  ASSERT_EQ(finder.GetError(), "");
  EXPECT_EQ(finder.Candidates(), (std::vector<std::string>{"Lyon", "nancy", "Nantes", "Paris", "Parme"}));
  SEdit edit;
  const struct { char typed; const char* text; const char* selected; } steps[] = {
      {'p', "paris", "aris"}, {'a', "paris", "ris"}, {'r', "paris", "is"}};
  for (const auto& s : steps) {
    edit.Type(s.typed);
    finder.Complete(edit);
    EXPECT_EQ(edit.text, s.text) << s.typed;
    EXPECT_EQ(edit.Selected(), s.selected) << s.typed;
  }
  edit.DeleteSelection();
  finder.Complete(edit);
  EXPECT_EQ(edit.text, "par");
  EXPECT_EQ(edit.Selected(), "");
  edit.Type('m');
  finder.Complete(edit);
  EXPECT_EQ(edit.text, "parme");
  EXPECT_EQ(edit.Selected(), "e");
  EXPECT_TRUE(finder.FindExact("PARIS"));
  EXPECT_FALSE(finder.FindExact("Pari"));
}

TEST_F(FastFinderTest, UpAndDownStepThroughTheNeighboursAndStopAtBothEnds) {
  CFastFinder finder(odbctest::DriverText(file), "SELECT name FROM cities", "Lyon");
  ASSERT_EQ(finder.Candidates().size(), 5u);
  SEdit edit;
  edit.text = "Lyon";
  edit.selStart = 0;
  finder.PreviousMatch(edit);  // on the first already
  EXPECT_EQ(edit.text, "Lyon");
  for (const char* expected : {"nancy", "Nantes", "Paris", "Parme", "Parme"}) {
    finder.NextMatch(edit);
    EXPECT_EQ(edit.text, expected);
  }
  finder.PreviousMatch(edit);
  EXPECT_EQ(edit.text, "Paris");
}

TEST_F(FastFinderTest, AQueryWithoutRowsCompletesNothingAndFindsNothing) {
  CFastFinder finder(odbctest::DriverText(file), "SELECT name FROM cities WHERE 0", "");
  EXPECT_EQ(finder.GetError(), "");
  EXPECT_TRUE(finder.Candidates().empty());
  SEdit edit;
  edit.Type('p');
  finder.Complete(edit);
  EXPECT_EQ(edit.text, "p");
  EXPECT_FALSE(finder.FindExact("p"));
}

TEST_F(FastFinderTest, AnUnreachableSourceOrAFailingQueryKeepsTheErrorAndAcceptsNothing) {
  const struct { std::string source, query; } cases[] = {
      {"Driver=NoSuchDriver;Database=x", "SELECT 1"},
      {"NoSuchDsn", "SELECT 1"},
      {odbctest::DriverText(file), "SELECT name FROM no_such_table"},
      {odbctest::DriverText(file), "DELETE FROM cities"},
  };
  for (const auto& c : cases) {
    CFastFinder finder(c.source, c.query, "");
    EXPECT_TRUE(finder.HasFailed()) << c.source << " / " << c.query;
    EXPECT_FALSE(finder.FindExact("Paris")) << c.source << " / " << c.query;
    EXPECT_FALSE(finder.FindExact("")) << c.source;
    SEdit edit;
    edit.Type('p');
    finder.Complete(edit);
    EXPECT_EQ(edit.text, "p");
  }
  // The delete was refused: the rows are all there.
  CFastFinder after(odbctest::DriverText(file), "SELECT name FROM cities", "");
  EXPECT_EQ(after.Candidates().size(), 5u);
}

TEST_F(FastFinderTest, AFinderDestroyedWhileLoadingWaitsForItsWorker) {
  const std::string query =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) SELECT 'x' || i FROM n";
  bool sawLoading = false;
  for (int round = 0; round < 3; ++round) {
    auto finder = std::make_unique<CFastFinder>(odbctest::DriverText(file), query, "");
    sawLoading = sawLoading || !finder->IsLoaded();
    SEdit edit;
    edit.Type('x');
    finder->Complete(edit);  // never waits
    finder.reset();
    EXPECT_EQ(CFastFinder::RunningWorkers(), 0);
  }
  EXPECT_TRUE(sawLoading);
}

// An engine over the fixture survey with the open question answered.
class FinderAnswers : public FastFinderTest {
 protected:
  void SetUp() override {
    FastFinderTest::SetUp();
    if (IsSkipped()) return;
    other = MakeCities("other.db", {"Zurich"});
    q = nuvtest::MakeSurvey();
    m = std::make_unique<CMasqueSaisie>(q.get());
    ASSERT_TRUE(m->Creer(1));
    slot = m->TrouverCodeQuestion(nuvtest::SurveyIds::kOpen, 2, 0);
    ASSERT_GE(slot, 0);
  }
  std::unique_ptr<CFastFinder> FinderFor(const std::string& answer, const std::string& base, const std::string& query) {
    CMasqueSaisie::ErrorPtr e;
    EXPECT_TRUE(m->StockerReponseOuverte(slot, answer, false, e));
    const std::string source = m->TraduireLibelle(base, slot, CMasqueSaisie::kCaptionOdbcAttribute, -1, nullptr, nullptr);
    std::vector<SOdbcParameter> parameters;
    const std::string sql = m->TraduireRequete(query, slot, parameters);
    return std::make_unique<CFastFinder>(source, sql, std::move(parameters), "");
  }
  std::string other;
  std::unique_ptr<CQuestionnaire> q;
  std::unique_ptr<CMasqueSaisie> m;
  int slot = -1;
};

TEST_F(FinderAnswers, AnswersChangeNeitherTheDataSourceNorTheQuery) {
  const std::string base = odbctest::DriverText(file) + ";Timeout=??O??";
  const std::string hostile[] = {
      "1;Database=" + other,  "1};Database=" + other + ";{", "}}};Database=" + other,
      "x' OR 1=1 --",         "'; DROP TABLE cities; --",     "\" OR \"\"=\"",
      "SELECT name FROM cities", "Paris' UNION SELECT 'Zurich", "%", "?"};
  for (const std::string& answer : hostile) {
    // The source is still the cities file; the answer is one value.
    auto all = FinderFor(answer, base, "SELECT name FROM cities WHERE name <> ??O?? ORDER BY name");
    EXPECT_EQ(all->GetError(), "") << answer;
    EXPECT_EQ(all->Candidates().size(), 5u) << answer;
    auto quoted = FinderFor(answer, base, "SELECT name FROM cities WHERE name = '??O??'");
    EXPECT_EQ(quoted->GetError(), "") << answer;
    EXPECT_TRUE(quoted->Candidates().empty()) << answer;
  }
  auto paris = FinderFor("Paris", base, "SELECT name FROM cities WHERE name = '??O??'");
  EXPECT_EQ(paris->Candidates(), std::vector<std::string>{"Paris"});
  auto still = FinderFor("", base, "SELECT name FROM cities");
  EXPECT_EQ(still->Candidates().size(), 5u);
}

// The seeded list against a plain scan: the first candidate whose folded
// prefix matches, or where it would go.
TEST(FastFinderList, SearchAgreesWithAScanOverSeededLists) {
  const int seeds = std::getenv("NUV_SEEDS") ? std::atoi(std::getenv("NUV_SEEDS")) : 50;
  const char* pieces[] = {"a", "A", "b", "\xC3\xA9", "\xC3\x89", "z", "ab"};
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<std::string> list;
    for (int k = static_cast<int>(rng() % 40); k > 0; --k) {
      std::string t;
      for (int j = static_cast<int>(rng() % 4); j >= 0; --j) t += pieces[rng() % std::size(pieces)];
      list.push_back(t);
    }
    CFastFinder finder(list, "");
    const auto& sorted = finder.Candidates();
    for (std::size_t i = 1; i < sorted.size(); ++i)
      ASSERT_LE(duvodi::FoldForFinder(sorted[i - 1]), duvodi::FoldForFinder(sorted[i])) << "seed " << seed;
    std::string key;
    for (int j = static_cast<int>(rng() % 3); j >= 0; --j) key += pieces[rng() % std::size(pieces)];
    const std::u32string folded = duvodi::FoldForFinder(key);
    int expected = static_cast<int>(sorted.size());
    bool found = false;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const std::u32string c = duvodi::FoldForFinder(sorted[i]).substr(0, folded.size());
      if (c >= folded) {
        expected = static_cast<int>(i);
        found = c == folded;
        break;
      }
    }
    EXPECT_EQ(finder.Search(key, folded.size()), found) << "seed " << seed;
    EXPECT_EQ(finder.GetCurrentIndex(), expected) << "seed " << seed;
  }
}

TEST(FastFinderList, ManyEqualTextsSortQuickly) {
  std::vector<std::string> list(200000, "Paris");
  CFastFinder finder(list, "par");
  EXPECT_EQ(finder.Candidates().size(), 200000u);
  EXPECT_EQ(finder.GetCurrentIndex(), 0);
  EXPECT_TRUE(finder.FindExact("paris"));
}

}  // namespace
