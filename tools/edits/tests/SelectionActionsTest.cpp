// Deleting and marking a selection of interviews without the window: the
// random sample uniform over 100,000 ids (chi-square), a computed value per
// question kind on walked interviews of the bundled sample, the job's
// refusals, all or nothing on a failure, and runs killed at seeded moments
// leaving whole interviews and no column-wise copy to read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"
#include "platform/odbc/Odbc.h"
#include "platform/odbc/tests/OdbcTestSupport.h"
#include "platform/random/RandomSequence.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/PostCode.h"
#include "tools/edits/SelectionActions.h"

using namespace nuvratools;

namespace selectiontest {

namespace {

struct SWalked {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
};

SWalked WalkedSample(nuvtest::CTempFolder& dir, int interviews) {
  SWalked s;
  s.path = dir.File("cafe.qes");
  std::string error;
  auto sample = nuvtest::LoadBundledSample(error);
  EXPECT_TRUE(sample) << error;
  if (!sample) return s;
  EXPECT_TRUE(sample->SaveToQesFormat(s.path));
  nuvsample::SFieldwork fieldwork;
  EXPECT_TRUE(nuvsample::RunFieldwork(s.path, interviews, fieldwork)) << fieldwork.error;
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  s.q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(s.path));
  s.q->PreparerSaisie();
  return s;
}

struct SStored {
  bool completed;
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> slots;
  bool operator==(const SStored&) const = default;
};

std::map<std::int32_t, SStored> ReadAll(const SWalked& s) {
  std::map<std::int32_t, SStored> out;
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(true)) << db.GetLastError();
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  EXPECT_TRUE(db.GetInterviewIds(ids, seeds, agents, done));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(s.q.get());
    EXPECT_TRUE(db.ReadMasque(m, ids[i], false)) << ids[i];
    SStored& st = out[ids[i]];
    st.completed = done[i] != 0;
    for (int k = 0; k < m.GetNbreReponse(); ++k)
      st.slots.emplace_back(m.GetReponse(k).GetReponse(), m.GetReponse(k).GetCodes());
  }
  return out;
}

const CReponse& SlotOf(const CMasqueSaisie& m, const CQuestionnaire& q, const char* shortcut) {
  return m.GetReponse(m.TrouverCodeQuestion(q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion(), 2, 0));
}

}  // namespace

// Seeded draws over 100,000 ids: every id comes up, and the counts agree
// with a uniform draw (the earlier position formula could reach only one
// id in three at a draw, and the last one once in 32,768 draws).
TEST(SelectionSample, EveryIdIsDrawnUniformly) {
  constexpr int kIds = 100000;
  std::vector<std::int32_t> ids(kIds);
  std::iota(ids.begin(), ids.end(), 1);
  std::vector<int> counts(kIds + 1, 0);
  CRandomSequence rng(20261219);
  // 2,000 samples of 1,000: 20 draws expected per id.
  constexpr int kSamples = 2000, kSize = 1000;
  for (int s = 0; s < kSamples; ++s) {
    const std::vector<std::int32_t> drawn = DrawSample(ids, kSize, rng);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kSize));
    ASSERT_EQ(std::set<std::int32_t>(drawn.begin(), drawn.end()).size(), drawn.size()) << "sample " << s;
    for (const std::int32_t id : drawn) ++counts[static_cast<std::size_t>(id)];
  }
  const double expected = static_cast<double>(kSamples) * kSize / kIds;
  double chi = 0;
  int never = 0;
  for (int id = 1; id <= kIds; ++id) {
    const double d = counts[static_cast<std::size_t>(id)] - expected;
    chi += d * d / expected;
    never += counts[static_cast<std::size_t>(id)] == 0 ? 1 : 0;
  }
  EXPECT_EQ(never, 0);
  // Chi-square with 99,999 degrees of freedom: mean 99,999, deviation 447.
  EXPECT_LT(std::fabs(chi - (kIds - 1)), 5 * std::sqrt(2.0 * (kIds - 1))) << chi;
  // The first draw alone, over many seeds: the top id comes up like any other.
  int top = 0;
  for (std::uint32_t seed = 1; seed <= 200000; ++seed) {
    CRandomSequence one(seed);
    if (DrawSample({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, one).front() == 10) ++top;
  }
  EXPECT_NEAR(top, 20000, 5 * std::sqrt(200000 * 0.1 * 0.9));
}

TEST(SelectionSample, SizesAtTheEdges) {
  const std::vector<std::int32_t> ten = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  CRandomSequence rng(3);
  struct Case {
    int size;
    std::size_t drawn;
  } cases[] = {{0, 0}, {-1, 0}, {3, 3}, {10, 10}, {25, 10}};
  for (const Case& c : cases) {
    const auto drawn = DrawSample(ten, c.size, rng);
    EXPECT_EQ(drawn.size(), c.drawn) << c.size;
    const std::set<std::int32_t> unique(drawn.begin(), drawn.end());
    EXPECT_EQ(unique.size(), drawn.size());
    for (const std::int32_t id : drawn) EXPECT_TRUE(std::count(ten.begin(), ten.end(), id)) << id;
  }
  // The same seed, the same sample.
  CRandomSequence a(77), b(77);
  EXPECT_EQ(DrawSample(ten, 4, a), DrawSample(ten, 4, b));
}

// A value expression applied to a walked interview, per kind of question.
TEST(SelectionValue, EachKindOfQuestionGetsItsValue) {
  nuvtest::CTempFolder dir;
  const SWalked s = WalkedSample(dir, 20);
  ASSERT_TRUE(s.q);
  const CQuestionnaire& q = *s.q;
  const auto code = [&](const char* shortcut, int position) {
    return q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetModalite(position - 1).GetCode();
  };
  struct Case {
    const char* question;
    const char* expression;
    std::string text;
    std::vector<std::int32_t> codes;
  } cases[] = {
      {"SUCRE", "2", "", {code("SUCRE", 2)}},
      {"LIEUX", "{2 ; 4}", "", {code("LIEUX", 2), code("LIEUX", 4)}},
      {"SUCRE", "{3 ; 1}", "", {code("SUCRE", 3)}},
      {"AGE", "30", "30", {}},
      {"FOYER", "AGE * 0 + 4", "4", {}},
      {"POURQUOI", "\"O'Brien\"", "O'Brien", {}},
      {"POURQUOI", "\"'); DELETE FROM t; --\"", "'); DELETE FROM t; --", {}},
  };
  CDBStructure db(s.path);
  ASSERT_TRUE(db.Open(true));
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.GetInterviewIds(ids));
  ASSERT_FALSE(ids.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.question) + " = " + c.expression);
    SQuestionValue value;
    ASSERT_EQ(PrepareQuestionValue(q, q.FindQuestionByShortcut(c.question), c.expression, value), 0);
    CMasqueSaisie m(s.q.get());
    ASSERT_TRUE(db.ReadMasque(m, ids.front(), false));
    ASSERT_TRUE(ApplyQuestionValue(m, value.question, value.script));
    const CReponse& r = SlotOf(m, q, c.question);
    EXPECT_EQ(r.GetReponse(), c.text);
    EXPECT_EQ(r.GetCodes(), c.codes);
    EXPECT_TRUE(r.EstTypeReponseLisible());
  }
  // The refusals, by their messages.
  int inLoop = -1;
  for (int i = 0; i < q.GetNbreQuestion() && inLoop < 0; ++i) {
    CListe loops;
    if (q.GetQuestion(i).GetTypeElement() == 1 && q.IsQuestionInLoop(i, loops)) inLoop = i;
  }
  ASSERT_GE(inLoop, 0);
  struct Refusal {
    int question;
    const char* expression;
    int message;
  } refusals[] = {{-1, "1", 61572},
                  {inLoop, "1", 64096},
                  {q.FindQuestionByShortcut("SIGNAL"), "1", 64096},
                  {q.FindQuestionByShortcut("AGE"), "", 64097},
                  {q.FindQuestionByShortcut("AGE"), "(((", 64098}};
  for (const Refusal& r : refusals) {
    SQuestionValue value;
    EXPECT_EQ(PrepareQuestionValue(q, r.question, r.expression, value), r.message) << r.question;
  }
}

// Marking with a value through the job; a failure part-way changes
// nothing; deleting a sample takes exactly that many.
TEST(SelectionJob, MarksDeletesAndKeepsAllOrNothing) {
  nuvtest::CTempFolder dir;
  const SWalked s = WalkedSample(dir, 60);
  ASSERT_TRUE(s.q);
  const CToolsData data(s.q.get(), s.path, 0);
  const auto before = ReadAll(s);
  int incompletes = 0;
  for (const auto& [id, st] : before) incompletes += st.completed ? 0 : 1;
  ASSERT_GT(incompletes, 0);

  // A failure at the last interview: the ones before it are not kept.
  {
    std::vector<std::int32_t> ids;
    for (const auto& [id, st] : before) ids.push_back(id);
    ids.push_back(999999);
    SQuestionValue value;
    ASSERT_EQ(PrepareQuestionValue(*s.q, s.q->FindQuestionByShortcut("FOYER"), "7", value), 0);
    SSelectionRun run;
    EXPECT_FALSE(ChangeSelectedInterviews(data, kMarkComplete, ids, &value, run));
    EXPECT_NE(run.error.find("999999"), std::string::npos) << run.error;
    EXPECT_EQ(run.changed, 0);
    EXPECT_EQ(ReadAll(s), before);
  }
  // The column-wise copy beside the survey goes with the first change.
  CInvertedDB inverted(s.path, kModeCompressed);
  ASSERT_TRUE(inverted.CreateFolder() && inverted.WriteStoreHeader(static_cast<std::int32_t>(before.size())));
  SSelectionJob job;
  job.mode = kMarkComplete;
  job.completes = false;
  job.incompletes = true;
  job.setValue = true;
  job.question = s.q->FindQuestionByShortcut("FOYER");
  job.expression = "AGE * 0 + 5";
  SSelectionMessage refusal;
  SSelectionRun run;
  std::int32_t left = 0;
  ASSERT_EQ(RunSelectionJob(data, job, nullptr, refusal, run, left), ESelectionEnd::done) << refusal.text;
  EXPECT_EQ(run.changed, incompletes);
  EXPECT_EQ(left, static_cast<std::int32_t>(before.size()) - incompletes);
  std::int32_t count = 0, mode = 0;
  EXPECT_FALSE(CInvertedDB::ReadStoreHeader(s.path, count, mode));
  const auto after = ReadAll(s);
  const int household = s.q->FindQuestionByShortcut("FOYER");
  for (const auto& [id, was] : before) {
    const SStored& is = after.at(id);
    EXPECT_TRUE(is.completed) << id;
    if (was.completed) {
      EXPECT_EQ(is, was) << id;
      continue;
    }
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(true));
    CMasqueSaisie m(s.q.get());
    ASSERT_TRUE(db.ReadMasque(m, id, false));
    EXPECT_EQ(SlotOf(m, *s.q, "FOYER").GetReponse(), "5") << id;
    // Every other answer stays.
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      if (m.GetReponse(k).GetQuestionIndex() == household) continue;
      EXPECT_EQ(is.slots[static_cast<std::size_t>(k)], was.slots[static_cast<std::size_t>(k)]) << id << " " << k;
    }
  }

  // A random sample of 10 deleted: ten fewer, the rest as they were.
  SSelectionJob remove;
  remove.mode = kDeleteSelection;
  remove.completes = remove.incompletes = true;
  remove.random = true;
  remove.sampleSize = 10;
  remove.seed = 42;
  ASSERT_EQ(RunSelectionJob(data, remove, nullptr, refusal, run, left), ESelectionEnd::done) << refusal.text;
  EXPECT_EQ(run.changed, 10);
  EXPECT_EQ(left, static_cast<std::int32_t>(after.size()) - 10);
  const auto fewer = ReadAll(s);
  EXPECT_EQ(fewer.size(), after.size() - 10);
  for (const auto& [id, st] : fewer) EXPECT_EQ(st, after.at(id)) << id;
}

// Killed at seeded moments, marking with a value leaves every interview
// whole, all of them marked or none, and no column-wise copy.
TEST(SelectionJob, AKilledMarkingLeavesWholeInterviews) {
  nuvtest::CTempFolder dir;
  const SWalked s = WalkedSample(dir, 150);
  ASSERT_TRUE(s.q);
  auto before = ReadAll(s);
  std::mt19937 moments(1219);
  for (int round = 0; round < 6; ++round) {
    CInvertedDB inverted(s.path, kModeCompressed);
    ASSERT_TRUE(inverted.CreateFolder() && inverted.WriteStoreHeader(static_cast<std::int32_t>(before.size())));
    const int mode = round % 2 ? kMarkIncomplete : kMarkComplete;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const CToolsData data(s.q.get(), s.path, 0);
      SSelectionJob job;
      job.mode = mode;
      job.completes = job.incompletes = true;
      job.setValue = true;
      job.question = s.q->FindQuestionByShortcut("FOYER");
      job.expression = std::to_string(round + 1);
      SSelectionMessage refusal;
      SSelectionRun run;
      std::int32_t left = 0;
      RunSelectionJob(data, job, nullptr, refusal, run, left);
      _exit(0);
    }
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(5, 400)(moments)) * 1000);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto now = ReadAll(s);
    ASSERT_EQ(now.size(), before.size());
    bool allMarked = true;
    for (const auto& [id, st] : now) {
      ASSERT_EQ(st.slots.size(), before.at(id).slots.size()) << id;
      allMarked = allMarked && st.completed == (mode == kMarkComplete);
    }
    // One transaction: every interview marked, or all as they were.
    const bool unchanged = now == before;
    EXPECT_TRUE(unchanged || allMarked) << "round " << round;
    std::int32_t count = 0, header = 0;
    if (!unchanged) {
      EXPECT_FALSE(CInvertedDB::ReadStoreHeader(s.path, count, header)) << "round " << round;
    }
    before = now;
  }
}

}  // namespace selectiontest

namespace selectiontest {

// Answers with a NUL byte, a megabyte of text, quotes and semicolons run
// through the SQL statement per interview, the reference quoted as a user
// would quote a literal: each row holds the answer as the survey file gives
// it back (read by the driver and by Python's sqlite3), and the outside
// table is the only one changed.
TEST(QueryHostileAnswers, ReachTheTableAsStored) {
  ODBC_READY_OR_SKIP();
  nuvtest::CTempFolder dir;
  const SWalked s = WalkedSample(dir, 8);
  ASSERT_TRUE(s.q);
  const int open = s.q->FindQuestionByShortcut("POURQUOI");
  const std::int32_t openId = s.q->GetQuestion(open).GetCodeQuestion();
  const std::string nul("a\0b'; DROP TABLE t; --", 22);
  const std::string big(1 << 20, 'x');
  const std::string texts[] = {nul, big + "'", "'); DELETE FROM keep; --", "a;b;\"c\""};
  std::vector<std::int32_t> ids;
  std::vector<std::string> stored;
  {
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(false));
    std::vector<std::int32_t> all, seeds, agents;
    std::vector<std::uint8_t> done;
    ASSERT_TRUE(db.GetInterviewIds(all, seeds, agents, done));
    for (std::size_t i = 0; i < all.size() && ids.size() < std::size(texts); ++i) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(db.ReadMasque(m, all[i], false));
      const int slot = m.FindAndPrepareResponse(open, CListe{}, CListe{});
      if (slot < 0) continue;
      m.GetAdrReponse(slot)->SetReponse(texts[ids.size()]);
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
      std::int32_t id = all[i];
      ASSERT_TRUE(db.WriteMasque(*s.q, m, id, seeds[i], agents[i], done[i] != 0, true)) << db.GetLastError();
      ids.push_back(all[i]);
    }
    ASSERT_EQ(ids.size(), std::size(texts));
    for (const std::int32_t id : ids) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      stored.push_back(m.GetReponse(m.TrouverCodeQuestion(openId, 2, 0)).GetReponse());
    }
  }
  EXPECT_EQ(stored[1], big + "'");
  const std::string outside = odbctest::NewFile("hostile.db");
  {
    platform::odbc::Connection db;
    platform::odbc::Error e;
    ASSERT_TRUE(db.Open(odbctest::DriverText(outside), false, e));
    ASSERT_TRUE(db.Run("CREATE TABLE t (pos INTEGER PRIMARY KEY AUTOINCREMENT, why TEXT)", {}, e));
    ASSERT_TRUE(db.Run("CREATE TABLE keep (x INTEGER)", {}, e));
    ASSERT_TRUE(db.Run("INSERT INTO keep VALUES (1)", {}, e));
  }
  const CToolsData data(s.q.get(), s.path, 0);
  CMergeSurvey engine;
  long affected = 0;
  ASSERT_EQ(engine.ExecuteQuery(ids, data, odbctest::DriverText(outside), "INSERT INTO t (why) VALUES ('?" "?POURQUOI?" "?')",
                                true, &affected),
            0)
      << engine.GetLastError();
  EXPECT_EQ(affected, static_cast<long>(ids.size()));
  platform::odbc::Connection db;
  platform::odbc::Error e;
  ASSERT_TRUE(db.Open(odbctest::DriverText(outside), true, e));
  platform::odbc::Result result;
  ASSERT_TRUE(db.Query("SELECT why FROM t ORDER BY pos", {}, result, e)) << e.Text();
  const auto& rows = result.rows;
  ASSERT_EQ(rows.size(), ids.size());
  // Every answer is a bound parameter: the NUL byte and the megabyte arrive
  // whole. The driver hands text back as a C string, so the NUL answer is
  // read back through Python alone.
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_EQ(rows[i][0].ToText(), stored[i]) << "answer " << i << " (" << stored[i].size() << " bytes)";
  // Python's sqlite3 reads the same bytes (hex, so the NUL survives the pipe).
  std::string expected;
  for (const std::string& text : stored) {
    static const char* digits = "0123456789abcdef";
    for (const unsigned char c : text) expected += {digits[c >> 4], digits[c & 15]};
    expected += "\n";
  }
  const std::string script = dir.File("read.py"), out = dir.File("read.out");
  {
    std::ofstream py(script);
    py << "import sqlite3, sys\n"
          "db = sqlite3.connect(sys.argv[1])\n"
          "db.text_factory = bytes\n"
          "for (why,) in db.execute('SELECT why FROM t ORDER BY pos'):\n"
          "    print(why.hex())\n";
  }
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + outside + "' > '" + out + "'").c_str()), 0);
  std::ifstream back(out, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(back), {}) == expected) << "Python read other bytes";
  platform::odbc::Result keep;
  ASSERT_TRUE(db.Query("SELECT x FROM keep", {}, keep, e));
  EXPECT_EQ(keep.rows.size(), 1u);
}

}  // namespace selectiontest

namespace selectiontest {

namespace {

// The walked sample with POURQUOI's coded question made and given three
// responses; `open` gets POURQUOI's index.
SWalked PostCodeSample(nuvtest::CTempFolder& dir, int interviews, int& open, std::vector<std::int32_t>& responses) {
  SWalked s = WalkedSample(dir, interviews);
  if (!s.q) return s;
  open = s.q->FindQuestionByShortcut("POURQUOI");
  std::string error;
  EXPECT_TRUE(MakeCodedQuestion(s.path, *s.q, open, "POURQUOI_C", error)) << error;
  CQuestion& coded = *s.q->GetAdrQuestion(open + 1);
  CDBStructure store(s.path);
  EXPECT_TRUE(store.Open(false)) << store.GetLastError();
  for (const char* caption : {"Goût", "Prix", "Habitude"}) {
    auto r = std::make_unique<CModalite>(s.q->NewResponseId(), caption);
    CModalite* added = r.get();
    responses.push_back(added->GetCode());
    coded.AddModalite(std::move(r));
    EXPECT_TRUE(store.SaveResponse(*s.q, coded, *added, coded.GetNbreModalite() - 1)) << store.GetLastError();
  }
  return s;
}

}  // namespace

// A post-coding write: more codes than fields raise the field count, fewer
// leave -2; an answer whose text row is gone is refused and nothing of the
// write lands, the dialog's edit kept by its caller.
TEST(PostCodeSave, WritesTextAndCodesOrNothing) {
  nuvtest::CTempFolder dir;
  int open = -1;
  std::vector<std::int32_t> r;
  SWalked s = PostCodeSample(dir, 40, open, r);
  ASSERT_TRUE(s.q);
  std::vector<CPostCodeValue> answers;
  std::string error;
  ASSERT_TRUE(LoadPostCodeAnswers(s.path, *s.q, open, answers, error)) << error;
  ASSERT_GE(answers.size(), 3u);
  for (const CPostCodeValue& a : answers) EXPECT_FALSE(a.text.empty());

  CPostCodeEdit edit;
  edit.text = "Le goût, l'odeur; le prix";
  edit.textChanged = true;
  edit.codes = {r[2], r[0], r[1]};
  edit.codesChanged = true;
  ASSERT_TRUE(SavePostCodeAnswer(s.path, *s.q, open, answers[0], edit, error)) << error;
  EXPECT_EQ(s.q->GetQuestion(open + 1).GetNbMaxReponse(), 3);
  CPostCodeEdit fewer;
  fewer.codes = {r[1]};
  fewer.codesChanged = true;
  ASSERT_TRUE(SavePostCodeAnswer(s.path, *s.q, open, answers[1], fewer, error)) << error;

  CQuestionnaire stored;
  ASSERT_TRUE(stored.Read(s.path)) << stored.GetLastError();
  EXPECT_EQ(stored.GetQuestion(open + 1).GetNbMaxReponse(), 3);
  std::vector<CPostCodeValue> again;
  ASSERT_TRUE(LoadPostCodeAnswers(s.path, stored, open, again, error)) << error;
  ASSERT_EQ(again.size(), answers.size());
  EXPECT_EQ(again[0].text, edit.text);
  EXPECT_EQ(again[0].codes, edit.codes);
  EXPECT_EQ(again[1].codes, fewer.codes);
  EXPECT_EQ(again[1].text, answers[1].text);
  EXPECT_TRUE(again[2].codes.empty());

  // The third answer's row goes behind the dialog's back.
  {
    platform::jet::Database db = platform::jet::Database::Open(s.path, false);
    const CQuestion& q = s.q->GetQuestion(open);
    db.Execute("DELETE FROM [" + CDBStructureVirtual::GetQESResponseTableName(q.m_responseTable) +
                   "] WHERE [" + CDBStructureVirtual::GetQESKeyName(1) + "] = ?",
               0, {answers[2].keys[0]});
  }
  CPostCodeEdit lost;
  lost.text = "corrigé";
  lost.textChanged = true;
  lost.codes = {r[0]};
  lost.codesChanged = true;
  const CPostCodeValue was = answers[2];
  error.clear();
  EXPECT_FALSE(SavePostCodeAnswer(s.path, *s.q, open, answers[2], lost, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(answers[2].codes, was.codes);
  EXPECT_EQ(answers[2].text, was.text);
  std::vector<CPostCodeValue> after;
  ASSERT_TRUE(LoadPostCodeAnswers(s.path, stored, open, after, error)) << error;
  for (const CPostCodeValue& a : after) EXPECT_NE(a.keys, was.keys);
  // Nor did the codes land in a new row of the coded question.
  {
    platform::jet::Database db = platform::jet::Database::Open(s.path, true);
    const CQuestion& coded = s.q->GetQuestion(open + 1);
    platform::jet::Recordset rs = db.OpenRecordset(
        CDBStructureVirtual::GetQESResponseTableName(coded.m_responseTable), platform::jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    if (was.SeekRow(rs))
      EXPECT_EQ(CDBStructure::GetFieldValueLong(rs, CDBStructureVirtual::GetQESFieldName(coded.GetCodeQuestion(), 1), -2),
                -2);
  }
}

// Post-coding writes killed at seeded moments: every answer holds its codes
// and text from before or after its write, each interview reads whole, and
// a changed survey has no column-wise copy left to read.
TEST(PostCodeSave, AKilledSaveLeavesEachAnswerBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  int open = -1;
  std::vector<std::int32_t> r;
  SWalked s = PostCodeSample(dir, 30, open, r);
  ASSERT_TRUE(s.q);
  std::vector<CPostCodeValue> answers;
  std::string error;
  ASSERT_TRUE(LoadPostCodeAnswers(s.path, *s.q, open, answers, error)) << error;
  ASSERT_GE(answers.size(), 10u);
  // What the child writes for answer k in round `round`.
  const auto planned = [&](int round, std::size_t k) {
    CPostCodeEdit e;
    e.codes = {r[(k + static_cast<std::size_t>(round)) % 3]};
    if ((k + static_cast<std::size_t>(round)) % 4 == 0) e.codes.push_back(r[(k + 1) % 3]);
    e.codesChanged = true;
    e.text = "round " + std::to_string(round) + " answer " + std::to_string(k);
    e.textChanged = true;
    return e;
  };
  const auto sizes = [&] {
    std::map<std::int32_t, std::size_t> out;
    for (const auto& [id, st] : ReadAll(s)) out[id] = st.slots.size();
    return out;
  };
  const auto interviews = sizes();
  // How long a whole run takes here, on a copy: the kills fall inside it.
  const std::string timing = dir.File("timing.qes");
  std::filesystem::copy_file(s.path, timing);
  long runMs = 0;
  {
    CQuestionnaire copy;
    ASSERT_TRUE(copy.Read(timing));
    std::vector<CPostCodeValue> mine = answers;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t k = 0; k < mine.size(); ++k)
      ASSERT_TRUE(SavePostCodeAnswer(timing, copy, open, mine[k], planned(0, k), error)) << error;
    runMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  }
  std::mt19937 moments(951);
  std::vector<CPostCodeValue> before = answers;
  int midway = 0;
  for (int round = 0; round < 6; ++round) {
    CInvertedDB inverted(s.path, kModeCompressed);
    ASSERT_TRUE(inverted.CreateFolder() && inverted.WriteStoreHeader(static_cast<std::int32_t>(interviews.size())));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const CToolsData data(s.q.get(), s.path, 0);
      std::vector<CPostCodeValue> mine = before;
      std::string why;
      for (std::size_t k = 0; k < mine.size(); ++k)
        SavePostCodeAnswer(s.path, *s.q, open, mine[k], planned(round, k), why, [&] { data.ResetInvertedDB(); });
      _exit(0);
    }
    usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(1, std::max(2L, runMs))(moments)) * 1000);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    CQuestionnaire stored;
    ASSERT_TRUE(stored.Read(s.path)) << stored.GetLastError();
    std::vector<CPostCodeValue> now;
    ASSERT_TRUE(LoadPostCodeAnswers(s.path, stored, open, now, error)) << error;
    ASSERT_EQ(now.size(), before.size());
    bool changed = false;
    std::size_t writtenCount = 0;
    for (std::size_t k = 0; k < now.size(); ++k) {
      const CPostCodeEdit e = planned(round, k);
      const bool old = now[k].codes == before[k].codes && now[k].text == before[k].text;
      const bool written = now[k].codes == e.codes && now[k].text == e.text;
      EXPECT_TRUE(old || written) << "round " << round << " answer " << k;
      changed = changed || (written && !old);
      writtenCount += written ? 1 : 0;
    }
    midway += writtenCount > 0 && writtenCount < now.size() ? 1 : 0;
    EXPECT_EQ(sizes(), interviews) << "round " << round;
    std::int32_t count = 0, header = 0;
    if (changed) {
      EXPECT_FALSE(CInvertedDB::ReadStoreHeader(s.path, count, header)) << "round " << round;
    }
    // The next round starts from what the file holds, with its field count.
    s.q = std::make_unique<CQuestionnaire>();
    ASSERT_TRUE(s.q->Read(s.path));
    s.q->PreparerSaisie();
    before = now;
  }
  // The moments fall inside the run, not only before or after it.
  EXPECT_GT(midway, 0);
}

}  // namespace selectiontest
