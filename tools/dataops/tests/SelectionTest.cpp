// The interview selection: its edge cases on a .qes whose questions span
// three response tables and on its inverted store, and seeded random
// filters whose SQL (both layouts) selects exactly what the engine's
// per-interview evaluation selects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/RunValue.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

using namespace nuvratools;

namespace {

std::string SelDir() {
  static std::string d = platform::files::CreateTempFolder("selection");
  return d;
}

// S closed (codes 1-3, DK), N numeric, M multiple, 45 fillers, T2 closed,
// 45 fillers, N3 numeric: S and N in table 1, T2 in table 2, N3 in table 3.
struct SelectionSurvey {
  std::string path, invPath;
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::int32_t> ids;
  std::vector<CInterviewTime> starts;
  std::vector<bool> completed;
};

SelectionSurvey& Survey() {
  static SelectionSurvey s = [] {
    using namespace nuv;
    using invtest::Add;
    SelectionSurvey s;
    s.path = SelDir() + "/select.qes";
    s.invPath = SelDir() + "/select_inv.qes";
    auto q = std::make_unique<CQuestionnaire>();
    q->AddLanguage(std::make_unique<CLanguage>(1036, true));
    q->SetCurrentLanguage(1036);
    int id = 1;
    Add(*q, id++, kElementQuestion, kTypeClosed, 1, "S", 3)->m_allowDK = true;
    Add(*q, id++, kElementQuestion, kTypeNumeric, 1, "N");
    CQuestion* m = Add(*q, id++, kElementQuestion, kTypeClosed, 1, "M", 3);
    m->m_multiple = true;
    m->m_maxResponses = 2;
    Add(*q, id++, kElementQuestion, kTypeOpen, 1, "O");
    for (int k = 0; k < 45; ++k) Add(*q, id++, kElementQuestion, kTypeNumeric, 1, "F" + std::to_string(k));
    Add(*q, id++, kElementQuestion, kTypeClosed, 1, "T2", 4);
    for (int k = 0; k < 45; ++k) Add(*q, id++, kElementQuestion, kTypeNumeric, 1, "G" + std::to_string(k));
    Add(*q, id++, kElementQuestion, kTypeNumeric, 1, "N3");
    {
      CDBStructure db(s.path);
      EXPECT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) && db.VerifyResponseStructure(*q));
    }
    s.q = std::make_unique<CQuestionnaire>();
    EXPECT_TRUE(s.q->Read(s.path));
    CDBStructure db(s.path);
    EXPECT_TRUE(db.Open(false));
    CDBStructure invQes(s.invPath);
    EXPECT_TRUE(invQes.CreateDatabase(s.q->GetFileVersion()) && invQes.DoSaveQuestionnaire(*s.q));
    CDBStructureInverted inv(s.invPath, 2);
    EXPECT_TRUE(inv.Open(false));
    std::mt19937 rng(2902);
    for (int i = 0; i < 40; ++i) {
      CMasqueSaisie m(s.q.get());
      invtest::FillRandom(m, rng, i + 1);
      if (i == 3) m.SetStartTime(45000.5);  // two interviews start at the same moment
      if (i == 4) m.SetStartTime(45000.5);
      if (i == 5) m.SetStartTime(CInterviewTime{0, CInterviewTime::null});
      CMasqueSaisie copy(m);
      std::int32_t nid = 0;
      EXPECT_TRUE(db.WriteMasque(*s.q, m, nid, i + 1, 1, m.IsCompleted(), false)) << db.GetLastError();
      std::int32_t iid = 0;
      EXPECT_TRUE(inv.WriteMasque(*s.q, copy, iid, i + 1, 1, copy.IsCompleted(), false));
      s.ids.push_back(nid);
      s.starts.push_back(m.GetStartTime());
      s.completed.push_back(m.IsCompleted());
    }
    EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
    // The single-table layout of the same answers, beside them in the file.
    auto& jet = db.GetDatabase();
    jet.Execute("CREATE TABLE Nuvra0042Data (InterviewID LONG, QuestionID LONG, ClosedData LONG, NumericData DOUBLE)");
    jet.BeginTrans();
    for (std::size_t i = 0; i < s.ids.size(); ++i) {
      CMasqueSaisie m(s.q.get());
      EXPECT_TRUE(db.ReadMasque(m, s.ids[i], false));
      for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
        const CReponse& r = m.GetReponse(slot);
        if (r.GetQuestionIndex() < 0 || !r.EstTypeReponseLisible()) continue;
        const CQuestion& question = s.q->GetQuestion(r.GetQuestionIndex());
        double v = 0;
        using platform::jet::Value;
        if (question.EstFermee())
          for (std::int32_t c : r.GetCodes())
            jet.Execute("INSERT INTO Nuvra0042Data VALUES (?, ?, ?, Null)", 0,
                        {Value::Long(s.ids[i]), Value::Long(question.GetCodeQuestion()), Value::Long(c)});
        else if (question.EstNumeriqueLibre() && CStaticTools::EstDouble(r.GetReponse(), v, true))
          jet.Execute("INSERT INTO Nuvra0042Data VALUES (?, ?, Null, ?)", 0,
                      {Value::Long(s.ids[i]), Value::Long(question.GetCodeQuestion()), Value::Double(v)});
      }
    }
    jet.CommitTrans();
    return s;
  }();
  return s;
}

// The engine's own verdict on every interview of the survey file.
std::vector<std::int32_t> Evaluate(const std::string& filter) {
  SelectionSurvey& s = Survey();
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(true));
  std::vector<std::int32_t> out;
  for (std::int32_t id : s.ids) {
    CMasqueSaisie m(s.q.get());
    EXPECT_TRUE(db.ReadMasque(m, id, false));
    CMasqueLanguage lang(s.q.get(), -1);
    CMasqueScriptHost host(m, -1);
    lang.SetHost(&host);
    CPrecompiledScript script;
    int code = 0, start = 0, length = 0;
    EXPECT_TRUE(lang.Compile(filter, 1, script, false, code, start, length)) << filter;
    CTokenRunValue v;
    if (lang.Run(script, v, code, start, length) && (!v.IsPlainNumber() || v.GetNumber() == 0)) continue;
    out.push_back(id);
  }
  return out;
}

std::vector<std::int32_t> RunSingleTable(const std::string& filter, bool& translated) {
  SelectionSurvey& s = Survey();
  CToolsData single(s.q.get(), s.path, 0);
  single.SetConnectionSource("", 42, true);
  CPrecompiledScript compiled;
  int code = 0, start = 0, length = 0;
  EXPECT_TRUE(CFiltre::GetCompiledStackFromExpression(filter, compiled, *s.q, 0, true, true, code, start, length));
  std::string sql;
  translated = CMergeSurvey::TranslateFilterToSql(compiled, single, *s.q, sql);
  std::vector<std::int32_t> values;
  if (!translated) return values;
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(true));
  EXPECT_TRUE(db.RunQueryAndReturnFirstField(sql, values)) << sql << "\n" << db.GetLastError();
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  // Interviews without any row of the table are outside the single-table layout.
  return values;
}

std::string RandomFilter(std::mt19937& rng, bool& expectTranslated) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const CQuestionnaire& q = *Survey().q;
  auto code = [&](const char* shortcut) {
    std::vector<std::int32_t> codes;
    q.GetQuestion(q.FindQuestionByShortcut(shortcut)).DonnerCodeModalites(codes, true);
    return std::to_string(codes[static_cast<std::size_t>(pick(static_cast<int>(codes.size())))]);
  };
  static const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
  auto atom = [&]() -> std::string {
    switch (pick(11)) {
      case 0: return "S = " + code("S");
      case 1: return "S <> " + code("S");
      case 2: return "S Has {" + code("S") + " ; " + code("S") + "}";
      case 3: return "S HasNone {" + code("S") + " ; " + code("S") + "}";
      case 4: return "??T2?? = " + code("T2");
      case 5: return "^T2^.Value <> " + code("T2");
      case 6: return std::string("N ") + ops[pick(6)] + " " + std::to_string(pick(2000) - 1000);
      case 7: return std::string("N3 ") + ops[pick(6)] + " " + std::to_string(pick(2000) - 1000) + ".5";
      case 8: return "T2 HasNone {" + code("T2") + "}";
      case 9: expectTranslated = false; return "M = " + code("M");
      default: expectTranslated = false; return "Abs(N) > " + std::to_string(pick(900));
    }
  };
  expectTranslated = true;
  std::string f = atom();
  const int more = pick(4);
  std::string previous;
  for (int k = 0; k < more; ++k) {
    const std::string connector = pick(2) ? " And " : " Or ";
    // Mixing connectors needs parentheses in the language.
    if (!previous.empty() && previous != connector) f = "(" + f + ")";
    f += connector + atom();
    previous = connector;
  }
  return f;
}

// The selection by criteria, as the batch verbs and the editing dialogs
// make it, and the export dialogs' form, each run once into `s`.
bool ByCriteria(CSurveySelection& s, const CToolsData& source, bool completes, bool incompletes, bool useFrom,
                const CInterviewTime& from, bool useTo, const CInterviewTime& to, const std::string& filter,
                std::vector<std::int32_t>& ids, std::int32_t& left) {
  s = CSurveySelection();
  s.completes = completes;
  s.incompletes = incompletes;
  s.useFrom = useFrom;
  s.from = from;
  s.useTo = useTo;
  s.to = to;
  s.filter = filter;
  const bool ok = s.Choose(source, ids);
  left = s.CountLeft();
  return ok;
}

bool ForExports(CSurveySelection& s, const CToolsData& source, bool completedOnly, bool useStartedAfter,
                const CInterviewTime& startedAfter, const std::string& filter, std::vector<std::int32_t>& ids,
                std::vector<std::uint8_t>* completed = nullptr) {
  s = CSurveySelection::ForExports(completedOnly, useStartedAfter, startedAfter, filter);
  return s.Choose(source, ids, completed);
}

}  // namespace

TEST(Selection, EdgeCasesOnBothStoreKinds) {
  SelectionSurvey& s = Survey();
  CToolsData qes(s.q.get(), s.path, 0);
  CToolsData inv(s.q.get(), s.invPath, 0);
  ASSERT_TRUE(inv.SetSourceType(CToolsData::inverted));
  const std::int32_t n = static_cast<std::int32_t>(s.ids.size());
  for (CToolsData* source : {&qes, &inv}) {
    const bool inverted = source == &inv;
    CSurveySelection engine;
    std::vector<std::int32_t> ids;
    std::int32_t left = -1;
    // No filter, no flags: every interview in the store's order.
    ASSERT_TRUE(ByCriteria(engine, *source, true, true, false, {}, false, {}, "", ids, left));
    EXPECT_EQ(ids, s.ids) << inverted;
    EXPECT_EQ(left, 0);
    // Neither completed nor incomplete: nothing, all left.
    ids.clear();
    ASSERT_TRUE(ByCriteria(engine, *source, false, false, false, {}, false, {}, "", ids, left));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(left, n);
    // Completed only.
    ids.clear();
    std::vector<std::uint8_t> flags;
    ASSERT_TRUE(ForExports(engine, *source, true, false, {}, "", ids, &flags));
    std::vector<std::int32_t> done;
    for (std::size_t i = 0; i < s.ids.size(); ++i)
      if (s.completed[i]) done.push_back(s.ids[i]);
    EXPECT_EQ(ids, done);
    EXPECT_EQ(flags, std::vector<std::uint8_t>(done.size(), 1));
    // A start exactly on both bounds is kept; a null start is never left out by a bound.
    const CInterviewTime bound = CInterviewTime::Valid(45000.5);
    ids.clear();
    ASSERT_TRUE(ByCriteria(engine, *source, true, true, true, bound, true, bound, "", ids, left));
    std::vector<std::int32_t> exact;
    for (std::size_t i = 0; i < s.ids.size(); ++i)
      if (s.starts[i].m_status != CInterviewTime::valid || s.starts[i].m_date == 45000.5) exact.push_back(s.ids[i]);
    EXPECT_EQ(ids, exact) << inverted;
    EXPECT_GE(exact.size(), 3u);
    // A filter that does not compile fails with the compiler's message: it selects nothing.
    ids.clear();
    EXPECT_FALSE(ByCriteria(engine, *source, true, true, false, {}, false, {}, "S = ", ids, left));
    EXPECT_FALSE(ForExports(engine, *source, false, false, {}, "Unknown > 1", ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_NE(engine.GetLastError().find("Filtre"), std::string::npos);
    // A run that fails keeps the interview; a text result leaves it out.
    ids.clear();
    ASSERT_TRUE(ForExports(engine, *source, false, false, {}, "1 / 0", ids));
    EXPECT_EQ(ids, s.ids);
    ids.clear();
    ASSERT_TRUE(ForExports(engine, *source, false, false, {}, "\"text\"", ids));
    EXPECT_TRUE(ids.empty());
    // A filter through the store: the same selection on both kinds.
    ids.clear();
    ASSERT_TRUE(ForExports(engine, *source, false, false, {}, "S = 2 Or N3 > 0", ids));
    EXPECT_EQ(ids, Evaluate("S = 2 Or N3 > 0")) << inverted;
    EXPECT_EQ(engine.UsedSql(), !inverted);
  }
  // An empty store: true, nothing, nothing left.
  const std::string empty = SelDir() + "/empty.qes";
  {
    CDBStructure db(empty);
    ASSERT_TRUE(db.CreateDatabase(s.q->GetFileVersion()) && db.DoSaveQuestionnaire(*s.q) && db.VerifyResponseStructure(*s.q));
  }
  CToolsData none(s.q.get(), empty, 0);
  CSurveySelection engine;
  std::vector<std::int32_t> ids;
  std::int32_t left = -1;
  ASSERT_TRUE(ByCriteria(engine, none, true, true, false, {}, false, {}, "S = 1", ids, left));
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(left, 0);
}

TEST(Selection, ASqlQueryTheStoreRefusesFailsOrFallsBack) {
  SelectionSurvey& s = Survey();
  // The question claims a response table the file does not have: the query
  // fails, while reading interviews finds no answer to it (so "<> 0" holds).
  CQuestionnaire broken(*s.q);
  broken.GetAdrQuestion(broken.FindQuestionByShortcut("N3"))->m_responseTable = 9;
  CToolsData source(&broken, s.path, 0);
  CSurveySelection engine;
  std::vector<std::int32_t> ids;
  EXPECT_FALSE(ForExports(engine, source, false, false, {}, "N3 <> 0", ids));
  EXPECT_FALSE(engine.GetLastError().empty());
  std::int32_t left = -1;
  ids.clear();
  ASSERT_TRUE(ByCriteria(engine, source, true, true, false, {}, false, {}, "N3 <> 0", ids, left));
  EXPECT_FALSE(engine.UsedSql());
  EXPECT_EQ(ids, s.ids);
  EXPECT_EQ(left, static_cast<std::int32_t>(s.ids.size() - ids.size()));
}

TEST(Selection, TranslatedFiltersSelectWhatTheEngineSelects) {
  SelectionSurvey& s = Survey();
  CToolsData qes(s.q.get(), s.path, 0);
  const char* env = std::getenv("NUV_SEEDS");
  const int seeds = env ? std::max(1, std::atoi(env)) : 3;
  int translatedCount = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (int k = 0; k < 25; ++k) {
      bool expectTranslated = true;
      const std::string filter = RandomFilter(rng, expectTranslated);
      const std::vector<std::int32_t> expected = Evaluate(filter);
      CSurveySelection engine;
      std::vector<std::int32_t> ids;
      ASSERT_TRUE(ForExports(engine, qes, false, false, {}, filter, ids)) << engine.GetLastError();
      EXPECT_EQ(engine.UsedSql(), expectTranslated) << "seed " << seed << ": " << filter;
      EXPECT_EQ(ids, expected) << "seed " << seed << ": " << filter;
      translatedCount += engine.UsedSql();
      bool translated = false;
      const std::vector<std::int32_t> single = RunSingleTable(filter, translated);
      EXPECT_EQ(translated, expectTranslated) << filter;
      if (translated) {
        EXPECT_EQ(single, expected) << "single table, seed " << seed << ": " << filter;
      }
    }
  }
  EXPECT_GT(translatedCount, 20);
}

TEST(Selection, TheTranslatedSqlText) {
  SelectionSurvey& s = Survey();
  CToolsData qes(s.q.get(), s.path, 0);
  auto sql = [&](const std::string& filter) {
    CPrecompiledScript compiled;
    int code = 0, start = 0, length = 0;
    EXPECT_TRUE(CFiltre::GetCompiledStackFromExpression(filter, compiled, *s.q, 0, true, true, code, start, length));
    std::string out;
    return CMergeSurvey::TranslateFilterToSql(compiled, qes, *s.q, out) ? out : "-";
  };
  std::vector<std::int32_t> codes;
  s.q->GetQuestion(0).DonnerCodeModalites(codes, true);
  const std::string c2 = std::to_string(codes[1]);
  const std::string col = "[NUV Reponse1].[1;1]";
  EXPECT_EQ(sql("S = " + c2), "Select [NUV Reponse1].[Cle1], " + col + " FROM [NUV Reponse1] WHERE ((" + col +
                                   " IS NOT NULL AND " + col + " <> -2) AND (" + col + " = " + c2 + "))");
  // Joins: the second and third tables each joined on the key of table 1.
  const std::string both = sql("T2 = " + std::to_string(s.q->GetQuestion(s.q->FindQuestionByShortcut("T2")).GetModalite(0).GetCode()) + " And N3 > 1");
  EXPECT_NE(both.find("FROM [NUV Reponse3] INNER JOIN ([NUV Reponse2] INNER JOIN [NUV Reponse1] ON [NUV Reponse2].Cle1 = "
                      "[NUV Reponse1].Cle1) ON [NUV Reponse3].Cle1 = [NUV Reponse1].Cle1 WHERE "),
            std::string::npos)
      << both;
  for (const char* f : {"M = 1", "O = \"x\"", "Not S = 1", "Abs(N) > 1", "S = 1 Or (S = 2 And N > 1)"}) EXPECT_EQ(sql(f), "-") << f;
  // A questionnaire whose questions the store has not placed: no column to ask.
  CQuestionnaire unplaced(*s.q);
  unplaced.GetAdrQuestion(0)->m_responseTable = 0;
  CToolsData fresh(&unplaced, s.path, 0);
  {
    CPrecompiledScript compiled;
    int code = 0, start = 0, length = 0;
    ASSERT_TRUE(CFiltre::GetCompiledStackFromExpression("S = " + c2, compiled, unplaced, 0, true, true, code, start, length));
    std::string out;
    EXPECT_FALSE(CMergeSurvey::TranslateFilterToSql(compiled, fresh, unplaced, out));
  }
  CToolsData inv(s.q.get(), s.invPath, 0);
  inv.SetSourceType(CToolsData::inverted);
  CPrecompiledScript compiled;
  int code = 0, start = 0, length = 0;
  ASSERT_TRUE(CFiltre::GetCompiledStackFromExpression("S = " + c2, compiled, *s.q, 0, true, true, code, start, length));
  std::string out;
  EXPECT_FALSE(CMergeSurvey::TranslateFilterToSql(compiled, inv, *s.q, out));
}

TEST(Selection, SplitShortcut) {
  CMergeSurvey engine;
  struct Case {
    std::string name, pattern;
    bool regex, result;
    std::vector<std::string> parts;
  } cases[] = {
      {"Q12_3", "_", false, true, {"Q12"}},
      {"Q1_a_1", "_", false, true, {"Q1_a"}},
      {"Q12", "_", false, false, {}},
      {"Q12_3", "(Q\\d+)_(\\d+)", true, true, {"Q12", "3"}},
      {"xQ12_3", "(Q\\d+)_(\\d+)", true, false, {}},
      {"Q12_3", "([", true, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> parts;
    EXPECT_EQ(engine.SplitShortcut(c.name, c.pattern, c.regex, parts), c.result) << c.name << " " << c.pattern;
    EXPECT_EQ(parts, c.parts);
  }
}
