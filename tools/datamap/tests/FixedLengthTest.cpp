// The fixed-length export and import: records compared byte for byte with
// hand-written ones, the import's edge cases, seeded random surveys exported
// and read back into equal interviews, silent runs that count their errors,
// and a writer killed half-way that leaves the old file whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <clocale>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "MapFixture.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "platform/encoding/TextEncoding.h"
#include "tools/datamap/TextFile.h"

using namespace nuvratools;
using namespace maptest;

namespace {

// An interview with answers set slot by slot.
struct Answers {
  CMasqueSaisie m;
  explicit Answers(CQuestionnaire& q) : m(&q) { m.Creer(1, 0, false); }
  CReponse& Slot(std::int32_t id, std::vector<std::int32_t> loopCodes = {}) {
    const int s = m.FindResponse(id, loopCodes);
    EXPECT_GE(s, 0) << id;
    return *m.GetAdrReponse(s);
  }
  void Codes(std::int32_t id, std::vector<std::int32_t> codes, std::vector<std::int32_t> loop = {}) {
    CReponse& r = Slot(id, loop);
    r.m_codes = std::move(codes);
    r.m_state = CReponse::kStored;
  }
  void Text(std::int32_t id, const std::string& text, std::vector<std::int32_t> loop = {}) {
    CReponse& r = Slot(id, loop);
    r.m_text = text;
    r.m_state = CReponse::kStored;
  }
};

void Place(CDataMap& map, int column, std::int32_t start, std::int32_t length, bool binary = false,
           std::int32_t spacing = 0) {
  CDataMapCol& c = map.GetColumn(column);
  c.exported = true, c.start = start, c.length = length, c.binary = binary, c.spacing = spacing;
}

std::string Record(CDataMap& map, Answers& a, const CDataMapOption& o, SDataMapErrors& errors, int number = 1,
                   bool fixedDecimals = false) {
  std::string record;
  EXPECT_TRUE(map.BuildRecord(a.m, number, o, fixedDecimals, record, errors));
  return record;
}

}  // namespace

TEST(FixedLengthExport, CellsAsHandWritten) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 12);
  s->m_allowDK = true;
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 5);
  m->m_multiple = true, m->m_maxResponses = 3;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O");
  Add(*q, 5, kElementQuestion, kTypeDate, 1, "D");
  Add(*q, 6, kElementLoop, kLoopIteration, 1, "L", 3)->m_maxResponses = 3;
  Add(*q, 7, kElementQuestion, kTypeNumeric, 2, "LN");
  q->PreparerSaisie();
  std::vector<std::int32_t> sCodes, mCodes, lCodes;
  q->GetQuestion(0).DonnerCodeModalites(sCodes);
  q->GetQuestion(1).DonnerCodeModalites(mCodes);
  q->GetQuestion(5).DonnerCodeModalites(lCodes);
  CDataMap map(q.get(), "/nonexistent.qes", 0);
  map.LoadDefinition();
  CDataMapOption o;
  o.isId = true, o.idSize = 2, o.useEntryCode = false, o.closedDKAsZero = true;
  // S codes at 3-4, M codes 2 wide (spacing 2, length 6) at 5-10, N width 5 at 11-15,
  // O 4 at 16-19, D 16 at 20-35, L binary 3 at 36-38, LN width 3 x 3 at 39-47.
  Place(map, 0, 3, 2);
  Place(map, 1, 5, 6, false, 2);
  Place(map, 2, 11, 5);
  Place(map, 3, 16, 4);
  Place(map, 4, 20, 16);
  Place(map, 5, 36, 3, true);
  Place(map, 6, 39, 3);
  EXPECT_EQ(map.GetRecordLength(), 47);

  Answers a(*q);
  a.Codes(1, {sCodes[6]});
  a.Codes(2, {mCodes[0], mCodes[4], mCodes[2], mCodes[1]});  // four answers, room for three
  a.Text(3, "3.14159");
  a.Text(4, "a\r\nb");
  a.Text(5, CMasqueSaisie::FormatDate(45000.5));
  CMasqueSaisie::ErrorPtr error;
  ASSERT_TRUE(a.m.StockerBoucle(a.m.FindResponse(6, {}), {lCodes[2], lCodes[0]}, error));
  a.Text(7, "12", {lCodes[2]});
  a.Text(7, "-1.5", {lCodes[0]});
  SDataMapErrors errors;
  RecordingPrompter p;
  map.SetPrompter(&p);
  EXPECT_EQ(Record(map, a, o, errors, 7),
            "07"       // the sequence number
            "07"       // S: its seventh code
            "010503"   // M: three of four
            "     "    // N: 3.14159 does not fit 5 and is never cut: an error, left blank
            "a  b"     // O: line breaks as spaces
            "15/03/2023 12:00"
            "101"      // L: items 1 and 3
            "       12");  // LN, occurrences 0 and 2 (1 not chosen); -1.5 does not fit 3
  ASSERT_EQ(errors.count, 3);
  ASSERT_EQ(p.asked.size(), 3u);
  EXPECT_NE(p.asked[0].find("prend  4 réponses alors qu'il n'y a de l'espace que pour 3"), std::string::npos);
  EXPECT_NE(p.asked[1].find("'3.14159' (longueur:7) alors que l'espace alloué est 5"), std::string::npos);
  EXPECT_NE(p.asked[2].find("'-1.5' (longueur:4) alors que l'espace alloué est 3"), std::string::npos);

  // No answer for the no-reply question writes its no-reply code; in
  // binary 13 positions: zeros, or spaces when not asked.
  Answers b(*q);
  b.Codes(1, {nuv::kCodeNoAnswer});
  o.isId = false;
  o.numericRightJustify = false;
  b.Text(3, "12");
  std::string r = Record(map, b, o, errors);
  EXPECT_EQ(r.substr(2, 2), "00");
  EXPECT_EQ(r.substr(10, 5), "12   ");
  EXPECT_EQ(r.substr(35, 3), "   ");  // loop not asked
  Place(map, 0, 3, 13, true);
  Place(map, 1, 50, 6, false, 2);
  Place(map, 2, 60, 5);
  Answers c(*q);
  c.Codes(1, {sCodes[6]});
  r = Record(map, c, o, errors);
  EXPECT_EQ(r.substr(2, 13), "0000001000000");
  r = Record(map, b, o, errors);
  EXPECT_EQ(r.substr(2, 13), "0000000000000");
  Answers none(*q);
  r = Record(map, none, o, errors);
  EXPECT_EQ(r.substr(2, 13), std::string(13, ' '));
  EXPECT_EQ(r.size(), 64u);

  // A date in a column of 10 is reported and cut; an id wider than its
  // field is reported and never written over the next column.
  Place(map, 4, 20, 10);
  o.isId = true, o.idSize = 1;
  p.asked.clear();
  r = Record(map, a, o, errors, 12);
  EXPECT_EQ(r.substr(0, 2), "  ");
  EXPECT_EQ(r.substr(19, 10), "15/03/2023");
  ASSERT_GE(p.asked.size(), 2u);
  EXPECT_NE(p.asked[0].find("la longuer allouée pour les identifiants est seulement de 1"), std::string::npos);
  // Cancel stops the record.
  p.answer = IDataMapPrompter::kCancel;
  SDataMapErrors fresh;
  std::string out;
  EXPECT_FALSE(map.BuildRecord(a.m, 12, o, false, out, fresh));
}

TEST(FixedLengthExport, NumberTextInBothDecimalModes) {
  struct Case {
    double value;
    bool fixed;
    int decimals, width;
    bool point;
    const char* text;
  } cases[] = {
      // Never an exponent, never cut: too wide is the caller's error to report.
      {3.14159, false, 0, 5, true, "3.14159"}, {12, false, 0, 5, true, "12"},   {3.14159, true, 0, 5, true, "3.14"},
      {3.14159, true, 3, 7, true, "3.142"},    {-2.5, false, 1, 4, true, "-2.5"}, {1e20, false, 0, 4, true, "100000000000000000000"},
      {17.2, false, 1, 2, true, "17.2"},       {8.8, false, 1, 10, true, "8.8"},  {3.14159, false, 2, 4, true, "3.14"},
      {2.50001, false, 2, 3, true, "2.5"},     {-0.0001, false, 2, 3, true, "0"},  {1234567.5, false, 1, 10, true, "1234567.5"},
      {3.5, false, 0, 4, false, "3,5"},        {3.5, true, 2, 6, false, "3,50"},
  };
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  const bool french = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  for (const Case& c : cases) {
    if (!c.point && !french) continue;
    EXPECT_EQ(CDataMap::NumberText(c.value, c.fixed, c.decimals, c.width, c.point), c.text) << c.value;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}


TEST(FixedLengthImport, ClosedFieldsByTheirCodes) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 12);
  s->m_allowDK = true;
  CQuestion* b = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "B", 3);
  b->m_allowDK = true;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N")->m_length = 2;
  q->PreparerSaisie();
  std::vector<std::int32_t> sCodes, bCodes;
  q->GetQuestion(0).DonnerCodeModalites(sCodes);
  q->GetQuestion(1).DonnerCodeModalites(bCodes);
  CDataMap map(q.get(), "/nonexistent.qes", 0);
  map.LoadDefinition();
  Place(map, 0, 1, 2);
  Place(map, 1, 3, 4, true);
  Place(map, 2, 7, 10);
  CDataMapOption o;
  o.useEntryCode = false;
  o.numericInEnglish = true;
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::int32_t> s, b;
    std::string n;
    int errors;
  } cases[] = {
      {"07 and binary 0010", "070010", {sCodes[6]}, {bCodes[2]}, "", 0},
      {"00 is no reply; four zeros too", "000000", {kCodeNoAnswer}, {kCodeNoAnswer}, "", 0},
      {"spaces give nothing", "      ", {}, {}, "", 0},
      {"99 is refused", "99    ", {}, {}, "", 1},
      {"a short line", "1", {sCodes[0]}, {}, "", 0},
      {"a number, and the missing value stores nothing", "      -999999.99", {}, {}, "", 0},
      {"a number", "  " "    " "    12.5  ", {}, {}, "12.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMasqueSaisie m(q.get());
    m.Creer(1, 0, false);
    SDataMapErrors errors;
    errors.showErrors = false;
    ASSERT_TRUE(map.ReadRecord(c.line, m, o, errors, 1));
    EXPECT_EQ(errors.count, c.errors);
    const CReponse& rs = m.GetReponse(m.FindResponse(1, {}));
    const CReponse& rb = m.GetReponse(m.FindResponse(2, {}));
    const CReponse& rn = m.GetReponse(m.FindResponse(3, {}));
    EXPECT_EQ(rs.m_codes, c.s);
    EXPECT_EQ(rb.m_codes, c.b);
    EXPECT_EQ(rn.EstTypeReponseLisible() ? rn.m_text : "", c.n);
    if (c.errors) {
      EXPECT_NE(errors.messages[0].find("Ligne  1 : Réponse (99) non valide pour la question 'S'"), std::string::npos)
          << errors.messages[0];
    }
  }
}

namespace {

std::unique_ptr<CQuestionnaire> RandomSurveyQuestionnaire() {
  auto q = invtest::MakeLoopSurvey(4);
  for (int i = 0; i < q->GetNbreQuestion(); ++i) q->GetAdrQuestion(i)->SetLongCaption(1036, "Libellé");
  return q;
}

// What must come back: per question slot with information, its codes (as a
// set), numbers by value, dates to the minute, texts as they are.
std::string Essence(const CMasqueSaisie& m, bool keepSeconds) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  std::string out;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || !invtest::Reachable(m, s)) continue;
    if (!r.EstTypeReponseAvecInformation()) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    std::vector<std::int32_t> codes = r.m_codes;
    std::sort(codes.begin(), codes.end());
    std::vector<std::int32_t> keys;
    m.GetLoopKeys(s, keys);
    out += question.GetShortcut();
    for (std::int32_t k : keys) out += "/" + std::to_string(k);
    out += ":";
    for (std::int32_t c : codes) out += std::to_string(c) + ",";
    double v = 0;
    if (question.EstDate()) {
      const std::string t = r.m_text;
      out += keepSeconds ? t : t.substr(0, 16);
    } else if (question.EstNumeriqueLibre() && CStaticTools::EstDouble(r.m_text, v, true)) {
      out += CStaticTools::FormatDoubleAsEnglish("%.10g", v);
    } else if (!question.EstBoucle()) {
      out += r.m_text;
    }
    out += "\n";
  }
  return out;
}

Survey RandomSurvey(const std::string& name, unsigned seed, int count) {
  auto q = RandomSurveyQuestionnaire();
  std::mt19937 rng(seed);
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  q->PreparerSaisie();
  for (int i = 0; i < count; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    invtest::FillRandom(*owned.back(), rng, i + 1);
    raw.push_back(owned.back().get());
  }
  return WriteSurvey(name, std::move(q), raw);
}

unsigned Seeds() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? static_cast<unsigned>(std::max(1, std::atoi(env))) : 2;
}

}  // namespace

TEST(FixedLengthRoundTrip, SeededSurveysComeBackEqual) {
  for (unsigned seed = 1; seed <= Seeds(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (bool binary : {false, true}) {
      Survey s = RandomSurvey("fixed_src.qes", seed, 25);
      CDataMapOption o;
      o.unicode = true, o.isOpen = true, o.openSize = 20, o.useEntryCode = seed % 2 == 0;
      o.isBinary = o.isBinaryForMultiple = binary;
      o.numericInEnglish = true;
      CDataMap map(s.q.get(), s.path, 0);
      map.LoadDefinition();
      map.Generate(o);
      int bad = 0;
      ASSERT_TRUE(map.Validate(bad, true));
      const std::string file = PathOf("fixed.txt");
      SDataMapRun out = map.ExportFixedLength(*s.data, file, false, o, s.ids, true);
      ASSERT_TRUE(out.ok) << out.error;
      EXPECT_EQ(out.errors, 0) << out.error;
      EXPECT_EQ(out.records, 25);
      std::string bytes;
      ASSERT_TRUE(platform::files::ReadFile(file, bytes));
      ASSERT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
      // Every record is as long as the map says (an independent look at the file).
      const std::string text = platform::encoding::Utf16leToUtf8(bytes.substr(2));
      std::size_t lines = 0;
      for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines)
        EXPECT_EQ(Utf8ToChars(text.substr(at, end - at)).size(), static_cast<std::size_t>(map.GetRecordLength()));
      EXPECT_EQ(lines, 25u);
      // Read back into a fresh survey of the same questionnaire, without the sequence numbers.
      Survey t = WriteSurvey("fixed_dst.qes", RandomSurveyQuestionnaire());
      CDataMap into(t.q.get(), t.path, 0);
      into.LoadDefinition();
      into.Generate(o);
      SDataMapRun in = into.ImportFixedLength(*t.data, file, o, true);
      ASSERT_TRUE(in.ok) << in.error;
      EXPECT_EQ(in.errors, 0) << in.error;
      EXPECT_EQ(in.records, 25);
      auto before = ReadAll(s.path, *s.q);
      auto after = ReadAll(t.path, *t.q);
      ASSERT_EQ(before.size(), after.size());
      for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(Essence(*after[i], false), Essence(*before[i], false)) << "interview " << i;
    }
  }
}

TEST(FixedLengthRuns, SilentRunsCountTheirErrorsAndFailClearly) {
  Survey s = RandomSurvey("fixed_err.qes", 11, 5);
  CDataMapOption o;
  o.isOpen = true, o.openSize = 2;  // open texts do not fit
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  map.Generate(o);
  RecordingPrompter p;
  map.SetPrompter(&p);
  SDataMapRun run = map.ExportFixedLength(*s.data, PathOf("err.txt"), false, o, s.ids, true);
  EXPECT_TRUE(run.ok);
  EXPECT_GT(run.errors, 0);
  EXPECT_FALSE(run.error.empty());
  EXPECT_TRUE(p.shown.empty() && p.asked.empty());  // silent: no box
  // A data file that cannot be created, and a store that cannot be opened.
  run = map.ExportFixedLength(*s.data, "/nonexistent/folder/out.txt", false, o, s.ids, true);
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.error.find("/nonexistent/folder/out.txt"), std::string::npos);
  CToolsData missing(s.q.get(), PathOf("absent.qes"), 0);
  EXPECT_FALSE(map.ExportFixedLength(missing, PathOf("x.txt"), false, o, s.ids, true).ok);
  // Some of the interviews, in order, read in one pass: those alone; an id
  // the survey lacks fails the export and the file stays as it was.
  const std::string some = PathOf("some.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(some, "OLD"));
  run = map.ExportFixedLength(*s.data, some, false, o, {s.ids[1], s.ids[3]}, true);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.records, 2);
  const auto source = ReadAll(s.path, *s.q);
  std::string expected;
  SDataMapErrors counted;
  counted.showErrors = false;
  for (const int k : {1, 3}) {
    std::string record, ansi;
    ASSERT_TRUE(map.BuildRecord(*source[static_cast<std::size_t>(k)], k == 1 ? 1 : 2, o, false, record, counted));
    ASSERT_TRUE(platform::encoding::Utf8ToAnsi(record, ansi));
    expected += ansi + "\r\n";
  }
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(some, bytes));
  EXPECT_EQ(bytes, expected);
  ASSERT_TRUE(platform::files::WriteFileAtomic(some, "OLD"));
  run = map.ExportFixedLength(*s.data, some, false, o, {s.ids[0], s.ids[2] + 1000, s.ids[4] + 2000}, true);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.error.rfind("Interview " + std::to_string(s.ids[2] + 1000) + " : ", 0), 0u) << run.error;
  ASSERT_TRUE(platform::files::ReadFile(some, bytes));
  EXPECT_EQ(bytes, "OLD");
  EXPECT_FALSE(map.ImportFixedLength(missing, PathOf("err.txt"), o, true).ok);
  EXPECT_FALSE(map.ImportFixedLength(*s.data, PathOf("none.txt"), o, true).ok);
  EXPECT_TRUE(p.shown.empty() && p.asked.empty());
  // Three lines, one empty: two interviews numbered 1 and 2; bad fields counted.
  const std::string three = PathOf("three.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(three, "0001\r\n\r\n0002" + std::string(30, '9') + "\r\n"));
  Survey t = WriteSurvey("fixed_three.qes", RandomSurveyQuestionnaire());
  CDataMap into(t.q.get(), t.path, 0);
  into.LoadDefinition();
  into.Generate(o);
  run = into.ImportFixedLength(*t.data, three, o, true);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.records, 2);
  EXPECT_GT(run.errors, 0);
  auto stored = ReadAll(t.path, *t.q);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]->GetSeed(), 1);
  EXPECT_EQ(stored[1]->GetSeed(), 2);
}

// The export resolves each closed column once: its lines are the records
// built one by one, and a second export on the same map with other
// options or places writes what those give, never what the first resolved.
TEST(FixedLengthRuns, AnExportWritesTheRecordsItsOwnMapAndOptionsGive) {
  Survey s = RandomSurvey("fixed_plans.qes", 21, 40);
  const std::string file = PathOf("plans.txt");
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  auto stored = ReadAll(s.path, *s.q);
  ASSERT_EQ(stored.size(), 40u);
  int closed = -1;
  for (int k = 0; k < map.GetColumnCount() && closed < 0; ++k)
    if (map.GetColumn(k).question->EstQuestion() && map.GetColumn(k).question->EstAModalite() &&
        map.GetColumn(k).maxResponses > 1)
      closed = k;
  ASSERT_GE(closed, 0);
  std::string first;
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    CDataMapOption o;
    o.isOpen = true;
    o.useEntryCode = pass != 1;
    o.closedDKAsZero = pass == 1;
    map.Generate(o);
    CDataMapCol& c = map.GetColumn(closed);
    if (pass == 2) c.spacing = 0, c.length = c.length * 2 + 1;  // no longer a multiple of its answers
    RecordingPrompter p;
    map.SetPrompter(&p);
    const SDataMapRun run = map.ExportFixedLength(*s.data, file, false, o, s.ids, true);
    ASSERT_TRUE(run.ok) << run.error;
    std::string bytes, expected;
    ASSERT_TRUE(platform::files::ReadFile(file, bytes));
    SDataMapErrors errors;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      std::string record;
      ASSERT_TRUE(map.BuildRecord(*stored[i], static_cast<int>(i) + 1, o, false, record, errors));
      std::string ansi;
      ASSERT_TRUE(platform::encoding::Utf8ToAnsi(record, ansi));
      expected += ansi + "\r\n";
    }
    EXPECT_EQ(bytes, expected);
    if (pass == 0) first = bytes;
    if (pass == 1) EXPECT_NE(bytes, first);
    if (pass == 2) {
      EXPECT_GT(run.errors, 0);
      EXPECT_EQ(run.error.rfind("À la question '" + c.question->GetShortcut() + "', la longueur (", 0), 0u) << run.error;
    }
  }
}

// Killed at seeded moments, from the work file's opening to its last
// record, the export leaves the previous file byte for byte.
TEST(FixedLengthRuns, AKilledExportLeavesTheOldFileWhole) {
  Survey s = RandomSurvey("fixed_kill.qes", 5, 300);
  const std::string file = PathOf("kill.txt");
  std::string previous = "OLD\r\n";
  for (int b = 0; b < 256; ++b) previous += static_cast<char>(b);
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, previous));
  CDataMapOption o;
  o.isOpen = true;
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  map.Generate(o);
  const std::string folder = platform::files::FolderOf(file);
  for (const auto& [moment, at] : KillMoments(static_cast<int>(s.ids.size()))) {
    SCOPED_TRACE(moment + ": killed after record " + std::to_string(at));
    EXPECT_TRUE(DiesAt(at, [&](nuvratools::IProgress& p) {
      map.SetProgress(&p);
      map.ExportFixedLength(*s.data, file, false, o, s.ids, true);
    }));
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(file, bytes));
    EXPECT_EQ(bytes, previous);
  }
  // The killed writers' files carry the target's name and their writer's
  // number: the next export removes them at once, however recent, and keeps
  // one whose writer still runs; an older program's, without a writer to
  // ask, goes once an hour old.
  std::vector<std::filesystem::path> killed;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(".kill.txt.nuvtmp", 0) == 0) killed.push_back(e.path());
  ASSERT_FALSE(killed.empty());
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  auto plant = [&](const std::string& name, bool aged) {
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(platform::files::WriteFileAtomic(path, "partial"));
    if (aged) std::filesystem::last_write_time(path, old);
    return path;
  };
  const std::string legacy = plant(".nuvtmpAbC123", true);
  const std::string legacyRecent = plant(".nuvtmpDeF456", false);
  const std::string gone = plant(".kill.txt.nuvtmp999999999.x1", false);
  const std::string running = plant(".kill.txt.nuvtmp" + std::to_string(getpid()) + ".x2", true);
  SDataMapRun run = map.ExportFixedLength(*s.data, file, false, o, s.ids, true);
  ASSERT_TRUE(run.ok);
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(file, bytes));
  EXPECT_NE(bytes, previous);
  for (const auto& k : killed) EXPECT_FALSE(std::filesystem::exists(k)) << k;
  EXPECT_FALSE(std::filesystem::exists(legacy));
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(legacyRecent));
  EXPECT_TRUE(std::filesystem::exists(running));
  std::filesystem::remove(legacyRecent, ec);
  std::filesystem::remove(running, ec);
}

// Sequence numbers wider than the id column would run over the first
// question: the export stops before writing, and a record never spills.
TEST(FixedLengthRuns, AnIdColumnTooNarrowStopsBeforeWriting) {
  Survey s = RandomSurvey("fixed_ids.qes", 12, 11);
  CDataMapOption o;
  o.isId = true, o.idSize = 1;
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  map.Generate(o);
  const std::string file = PathOf("ids.txt");
  platform::files::RemoveFile(file);
  SDataMapRun run = map.ExportFixedLength(*s.data, file, false, o, s.ids, true);
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.error.find("11"), std::string::npos) << run.error;
  EXPECT_FALSE(platform::files::FileExists(file));
  // Wide enough: every record starts with its number.
  o.idSize = 2;
  map.Generate(o);
  run = map.ExportFixedLength(*s.data, file, false, o, s.ids, true);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.records, 11);
  // One record asked with a number too wide: reported, the first question kept.
  Answers a(*s.q);
  SDataMapErrors errors;
  std::string record;
  o.idSize = 1;
  map.Generate(o);
  ASSERT_TRUE(map.BuildRecord(a.m, 10, o, false, record, errors));
  EXPECT_EQ(errors.count, 1);
  EXPECT_EQ(record.substr(0, 1), " ");
}
