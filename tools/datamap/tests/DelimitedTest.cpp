// Delimited ASCII: the splitting rule, the export's cells and header, fields
// holding a separator kept whole, seeded surveys re-imported through both
// imports, a comma-separated export read by Python's csv module, and the
// imports' edge cases (reports, counts, a new survey moved into place).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <filesystem>

#include "MapFixture.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "platform/encoding/TextEncoding.h"
#include "tools/datamap/Delimited.h"
#include "tools/datamap/TextFile.h"

using namespace nuvratools;
using namespace maptest;

namespace {

// Returns the decoded lines without their ends. A file that does not open gives an empty vector,
// so the callers' size checks fail before an index is used.
std::vector<std::string> Lines(const std::string& path) {
  CTextFileReader in;
  std::vector<std::string> out;
  if (!in.Open(path)) return out;
  std::string line;
  while (in.ReadLine(line)) out.push_back(line);
  return out;
}

// An independent reader of one line: fields split at `sep` characters
// outside double quotes, the quotes dropped.
std::vector<std::string> Fields(const std::string& line, const std::string& sep) {
  // Starts with one empty field, so n separators outside quotes give n + 1 fields and an empty
  // line gives one.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : line) {
    // A doubled quote flips the flag twice and disappears, so "a""b" reads as ab. An unclosed
    // quote protects the rest of the line here, whereas SplitDelimitedLine still splits after one;
    // the two agree on lines whose quotes are balanced.
    if (c == '"') quoted = !quoted;
    else if (!quoted && sep.find(c) != std::string::npos) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The settings the export tests share. What is not set here keeps the struct's defaults, and each
// test then overrides what it is about. The ids are those of the survey given, so the settings go
// with that survey's data.
SDelimitedExportSettings Settings(const Survey& s, const std::string& target) {
  SDelimitedExportSettings o;
  o.target = target;
  o.ids = s.ids;
  o.language = 1036;
  o.silent = true;
  return o;
}

// Maps the questions in questionnaire order. The result is the number of cells on a line, which
// ExportDelimitedAscii must be given along with the same map; in a plain, non-binary export it is
// also the number of fields.
int PrepareAll(CDataMap& map, const CQuestionnaire& q, bool semiOpen) {
  std::vector<int> all;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) all.push_back(i);
  return PrepareDelimitedMap(map, q, all, semiOpen);
}

}  // namespace

// Quotes may open in the middle of a field: x"q;r"z;w gives xq;rz and w. A quote that never closes
// protects nothing, so "open;rest still gives two fields. With several separator characters, each
// one splits by itself.
TEST(DelimitedSplit, TheRuleOfTheReaders) {
  struct Case {
    std::string line, sep;
    std::vector<std::string> fields;
  } cases[] = {
      {"a;b;c", ";", {"a", "b", "c"}},
      {"", ";", {""}},
      {";;", ";", {"", "", ""}},
      {"a;", ";", {"a", ""}},
      {"a;\"x;y\"", ";", {"a", "x;y"}},
      {"\"a\"\"b\";c", ";", {"ab", "c"}},
      {"x\"q;r\"z;w", ";", {"xq;rz", "w"}},
      {"\"open;rest", ";", {"open", "rest"}},
      {"a\tb;c", "\t;", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    SplitDelimitedLine(c.line, c.sep, fields);
    EXPECT_EQ(fields, c.fields) << c.line;
  }
  // One token is expanded, the first; the second stays as literal text.
  EXPECT_EQ(ExpandTabToken("{TAB};{TAB}"), "\t;{TAB}");
}

TEST(DelimitedExport, CellsHeaderAndQuoting) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  // M has four responses plus the no-reply one, which gives the five sub-fields of the binary
  // export below, and at most three answers, which gives the two commas of its plain cell.
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 4);
  m->m_multiple = true, m->m_maxResponses = 3, m->m_allowDK = true;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O");
  Add(*q, 5, kElementLoop, kLoopIteration, 1, "L", 3)->m_maxResponses = 3;
  Add(*q, 6, kElementLoop, kLoopIteration, 2, "I", 2)->m_maxResponses = 2;
  Add(*q, 7, kElementQuestion, kTypeNumeric, 3, "IN");
  q->PreparerSaisie();
  // The responses' codes are read from the questionnaire instead of being assumed; index 1 is the
  // second response of each question.
  std::vector<std::int32_t> sc, mc, lc, ic;
  q->GetQuestion(0).DonnerCodeModalites(sc);
  q->GetQuestion(1).DonnerCodeModalites(mc);
  q->GetQuestion(4).DonnerCodeModalites(lc);
  q->GetQuestion(5).DonnerCodeModalites(ic);
  CMasqueSaisie a(q.get()), b(q.get());
  a.Creer(1, 0, false);
  b.Creer(2, 0, false);
  // Writes an answer straight into its slot, found by question code and loop keys, without the
  // checks of normal entry. The state is set with the content so that the slot counts as answered.
  auto set = [](CMasqueSaisie& m, std::int32_t id, std::vector<std::int32_t> loop, std::vector<std::int32_t> codes,
                const std::string& text) {
    CReponse& r = *m.GetAdrReponse(m.FindResponse(id, loop));
    r.m_codes = codes, r.m_text = text, r.m_state = CReponse::kStored;
  };
  SetEntryCodes(*q->GetAdrQuestion(4));
  SetEntryCodes(*q->GetAdrQuestion(5));
  set(a, 1, {}, {sc[1]}, "");
  set(a, 2, {}, {mc[2]}, "");
  set(a, 3, {}, {}, "3.5");
  set(a, 4, {}, {}, "say \"hi\";\r\nbye");
  CMasqueSaisie::ErrorPtr error;
  // Loops are answered from the outside in: I's slot is looked up under L's second response, then
  // IN's under the second responses of both, each once the loop above it has its answer.
  ASSERT_TRUE(a.StockerBoucle(a.FindResponse(5, {}), {lc[1]}, error));
  ASSERT_TRUE(a.StockerBoucle(a.FindResponse(6, {lc[1]}), {ic[1]}, error));
  set(a, 7, {lc[1], ic[1]}, {}, "9");
  // The questionnaire changes hands here: q is empty afterwards and the rest of the test goes
  // through s.q.
  Survey s = WriteSurvey("delim_cells.qes", std::move(q), {&a, &b});
  CDataMap map(s.q.get(), s.path, 0);
  map.LoadDefinition();
  const int cells = PrepareAll(map, *s.q, true);
  EXPECT_EQ(cells, 1 + 1 + 1 + 1 + 1 + 3 + 6);  // I has 3 occurrences, IN 6
  const std::string file = PathOf("cells.txt");
  SDelimitedExportSettings o = Settings(s, file);
  o.questionSeparator = ";";
  // Pads a multiple cell with separators up to its maximum of answers, answered or not: 3 answers
  // give two commas for M and L, 2 give one for I.
  o.repeatSeparator = true;
  std::string why;
  ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0) << why;
  std::string bytes;
  ASSERT_TRUE(platform::files::ReadFile(file, bytes));
  // Without a word from the settings the file is UTF-16 little-endian, which starts with these two
  // bytes.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 3u);
  // The padding commas appear in the captions too, so the header lines up with the data whichever
  // separator a reader splits at. Loop occurrences are numbered from 1, the outer one first:
  // IN_2_1 is L's second response with I's first.
  std::string header = "S;M,,;N;O;L,,;I_1,;I_2,;I_3,;IN_1_1;IN_1_2;IN_2_1;IN_2_2;IN_3_1;IN_3_2";
  EXPECT_EQ(lines[0], header);
  // The second response; one answer with two separators; the open text on one
  // line, its quotes as apostrophes and quoted for its ";"; occurrence 1 x 2 + 1 = 3 of IN.
  EXPECT_EQ(lines[1], "2;3,,;3.5;\"say 'hi'; bye\";2,,;,;2,;,;;;;9;;");
  // The interview without answers still has its line, with its separators in place.
  EXPECT_EQ(lines[2], ";,,;;;,,;,;,;,;;;;;;");
  // Fields ignores the ";" inside the quoted open text; without the quotes this line would count
  // one field more than the header.
  EXPECT_EQ(Fields(lines[1], ";").size(), Fields(lines[0], ";").size());

  // Binary: five sub-fields (four responses and no reply) for M; unanswered, four separators.
  o.repeatSeparator = false;
  // In binary mode each response of M becomes a field of its own, 1 when chosen and 0 when not,
  // separated by the question separator.
  o.binary = true;
  o.unicode = false;
  o.closedMode = 1;
  o.loopCaption = 2;
  o.responseCaption = 2;
  o.questionCaption = 2;
  ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0) << why;
  ASSERT_TRUE(platform::files::ReadFile(file, bytes));
  EXPECT_NE(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  lines = Lines(file);
  EXPECT_EQ(Fields(lines[1], ";")[1], "0");
  // One separator after S and five after M's sub-fields. An unanswered question leaves its
  // sub-fields blank; zeros would say that it was answered without those responses.
  EXPECT_EQ(lines[2].substr(0, 6), ";;;;;;");
  EXPECT_EQ(lines[0].rfind("Libellé S;Libellé M_M0;Libellé M_M1;", 0), 0u) << lines[0];
  // The same cell as IN_2_2 above: captions number the responses from 0, so the second of each
  // loop is L1 and I1.
  EXPECT_NE(lines[0].find("Libellé IN_L1_I1"), std::string::npos);
  // S is now written by caption, S1, and M's third response sets the third sub-field. The
  // comparison stops after the 3 of N, before its decimal mark.
  EXPECT_EQ(lines[1].substr(0, 14), "S1;0;0;1;0;0;3");

  // A numeric answer in a comma-decimal locale: 3,5; with the always-point flag 3.5.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // Where the system has no such locale the call returns null and the comma checks are skipped
  // without failing the test.
  if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    o.binary = false;
    o.closedMode = 0;
    o.questionCaption = 0;
    ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0);
    EXPECT_EQ(Fields(Lines(file)[1], ";")[2], "3,5");
    // The decimal comma is now also the question separator, so 3,5 has to be quoted to stay one
    // field.
    o.questionSeparator = ",";
    ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0);
    EXPECT_NE(Lines(file)[1].find(",\"3,5\","), std::string::npos);  // quoted: one field
    o.alwaysPoint = true;
    ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0);
    // With the padding off, M's single answer takes one field even though its separator is a comma
    // too, which leaves N at index 2.
    EXPECT_EQ(Fields(Lines(file)[1], ",")[2], "3.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
  // Failures: no file, a store that does not open, a cell outside the line.
  o.target = "/nonexistent/x.txt";
  // -4 stands for a target that cannot be written and, further down, for a line too short for the
  // map; -1 for a store that does not open.
  EXPECT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), -4);
  o.target = file;
  CToolsData missing(s.q.get(), PathOf("nothing.qes"), 0);
  EXPECT_EQ(ExportDelimitedAscii(missing, map, *s.q, cells, o, &why), -1);
  // The map is the one with 14 cells; announcing 3 puts most of them outside the line, and the
  // export must refuse instead of writing past it.
  EXPECT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, 3, o, &why), -4);
}

namespace {

// Builds a new questionnaire on each call. The source and target surveys each own theirs, and the
// imports into an existing survey rely on the two having the same questions, codes and captions.
std::unique_ptr<CQuestionnaire> DelimitedQuestionnaire(bool semiOpen = false) {
  auto q = invtest::MakeLoopSurvey(4, semiOpen);
  // The no-reply answer has no label in these files.
  q->GetAdrQuestion(0)->m_allowDK = false;
  q->GetAdrQuestion(6)->m_allowDK = false;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CQuestion& question = *q->GetAdrQuestion(i);
    // Long captions differ from the shortcuts, so the header styles give different texts and the
    // import has to recognise each.
    question.SetLongCaption(1036, "Long " + question.GetShortcut());
    for (int r = 0; r < question.GetNbreModalite(); ++r) {
      // Entry codes count from 1: the response at index 1 has code 2. In question S its short
      // caption becomes S, tab, b;1, which forces quoting whenever captions are written with
      // either separator.
      question.GetAdrModalite(r)->SetEntryCode(std::to_string(r + 1));
      // Captions that hold the separators the files use.
      if (r == 1) question.GetAdrModalite(r)->SetShortCaption(1036, question.GetShortcut() + "\tb;" + std::to_string(r));
    }
  }
  return q;
}

// The same seed gives the same answers, so a failure can be replayed from the seed shown in the
// trace.
Survey DelimitedSurvey(const std::string& name, unsigned seed, int count) {
  auto q = DelimitedQuestionnaire();
  q->PreparerSaisie();
  std::mt19937 rng(seed);
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  // Plain pointers to the masks held by owned. They stay valid when that vector grows, since the
  // masks themselves do not move, and owned outlives the call to WriteSurvey.
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < count; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    invtest::FillRandom(*owned.back(), rng, i + 1);
    // Open answers holding a tab or a ";".
    for (int sl = 0; sl < owned.back()->GetNbreReponse(); ++sl) {
      CReponse& r = *owned.back()->GetAdrReponse(sl);
      // An empty open answer is left alone: adding text to it would create an answer that
      // FillRandom did not give.
      if (r.m_questionIndex >= 0 && q->GetQuestion(r.m_questionIndex).EstOuverte() && !r.m_text.empty() && rng() % 2)
        r.m_text += rng() % 2 ? "\tt" : ";s";
    }
    raw.push_back(owned.back().get());
  }
  return WriteSurvey(name, std::move(q), raw);
}

// Per question slot with information: sorted codes, numbers by value, texts.
std::string Essence(const CMasqueSaisie& m) {
  // Gives a text that is equal for two interviews with the same answers, whatever the order of the
  // codes or the way a number is written. The round trips compare these texts instead of the raw
  // slots.
  const CQuestionnaire& q = *m.GetQuestionnaire();
  std::string out;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || !invtest::Reachable(m, s) || !r.EstTypeReponseAvecInformation())
      continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    std::vector<std::int32_t> codes = r.m_codes;
    // The order in which the answers of a multiple question were given is not compared.
    std::sort(codes.begin(), codes.end());
    std::vector<std::int32_t> keys;
    // The loop keys go into the text, so an answer that came back under the wrong iteration shows
    // as a difference.
    m.GetLoopKeys(s, keys);
    out += question.GetShortcut();
    for (std::int32_t k : keys) out += "/" + std::to_string(k);
    out += ":";
    for (std::int32_t c : codes) out += std::to_string(c) + ",";
    // Numbers go through a double and come out with up to ten significant digits, so 3.50 and 3.5
    // compare equal. A loop contributes its codes without its text.
    double v = 0;
    if (question.EstNumeriqueLibre() && CStaticTools::EstDouble(r.m_text, v, true))
      out += CStaticTools::FormatDoubleAsEnglish("%.10g", v);
    else if (!question.EstBoucle())
      out += r.m_text;
    out += "\n";
  }
  return out;
}

// One seed by default; NUV_SEEDS asks for more. Zero, a negative number or text that is no number
// falls back to 1, so the loops run at least once: NUV_SEEDS=20 gives 20 x 4 modes in the first
// round trip.
unsigned DelimitedSeeds() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? static_cast<unsigned>(std::max(1, std::atoi(env))) : 1;
}

}  // namespace

TEST(DelimitedRoundTrip, IntoTheExistingSurveyInEveryClosedMode) {
  // How closed answers are written, paired with the rule that reads them back: 1 is captions and 2
  // entry codes. The last row writes entry codes and reads them by rule 3, which also takes them.
  // The separators vary with the rows so that each meets captions or texts containing it.
  struct Mode {
    std::int16_t exportMode, importRule;
    const char *qsep, *msep;
    std::int16_t caption;
  } modes[] = {
      {0, 0, "{TAB}", ",", 0}, {1, 1, ";", "/", 1}, {2, 2, "{TAB}", ",", 2}, {2, 3, ",", "|", 0},
  };
  for (unsigned seed = 1; seed <= DelimitedSeeds(); ++seed)
    for (const Mode& mode : modes) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " mode " + std::to_string(mode.exportMode) + "/" +
                   std::to_string(mode.importRule) + " " + mode.qsep);
      Survey s = DelimitedSurvey("delim_src.qes", seed, 20);
      CDataMap map(s.q.get(), s.path, 0);
      map.LoadDefinition();
      const int cells = PrepareAll(map, *s.q, false);
      const std::string file = PathOf("round.txt");
      SDelimitedExportSettings o = Settings(s, file);
      // The export gets the separator already expanded, while the import below is given the token
      // as a user types it and expands it itself.
      o.questionSeparator = ExpandTabToken(mode.qsep);
      o.multipleSeparator = mode.msep;
      o.closedMode = mode.exportMode;
      o.questionCaption = mode.caption;
      // Agrees with the false given to PrepareAll: the map's cells and the settings have to
      // describe the same line.
      o.semiOpen = false;
      // The difference of addresses is the row's index, which needs the loop to take modes by
      // reference. With seed 1 rows 0 and 2 are UTF-16 and rows 1 and 3 UTF-8; the next seed swaps
      // them.
      o.unicode = ((&mode - modes) + seed) % 2 == 1;  // UTF-16 and UTF-8 files both
      std::string why;
      ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0) << why;
      // Every line has the header's number of fields.
      const auto lines = Lines(file);
      // 20 interviews and the header.
      ASSERT_EQ(lines.size(), 21u);
      for (const std::string& line : lines)
        ASSERT_EQ(Fields(line, o.questionSeparator).size(), static_cast<std::size_t>(cells)) << line;
      // The target has the same definition and no interviews, so what is read from it afterwards
      // came from the file.
      Survey t = WriteSurvey("delim_dst.qes", DelimitedQuestionnaire());
      SDelimitedImportSettings in;
      in.source = file;
      in.questionSeparator = mode.qsep;
      in.multipleSeparator = mode.msep;
      in.closedRule = mode.importRule;
      in.silent = true;
      const SDelimitedImportResult r = ImportDelimitedIntoSurvey(*t.data, in);
      ASSERT_TRUE(r.ok) << r.message;
      std::string report;
      // Read before the checks so that a failure prints the import's own list of refused values.
      platform::files::ReadFile(r.reportPath, report);
      EXPECT_EQ(r.errors, 0) << report;
      EXPECT_EQ(r.interviews, 20);
      auto before = ReadAll(s.path, *s.q);
      auto after = ReadAll(t.path, *t.q);
      ASSERT_EQ(before.size(), after.size());
      // Interviews are matched by position, so the import must keep the order of the lines.
      for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(Essence(*after[i]), Essence(*before[i])) << i;
    }
}

// Other (specify) answers come back as other (specify), with their typed
// text, and numbers in their fewest characters (8.8, never
// 8.800000000000001, which the question's decimals would refuse), with every
// real decimal beyond the question's.
const std::vector<const char*> kManyDecimals = {"0.000001234567", "-253361.6801", "1980399.8985",
                                                 "12345678.9012", "-987654321.123456", "100000.0001"};

TEST(DelimitedRoundTrip, OtherSpecifyAndDecimalsComeBack) {
  // Used for the source and the target alike. Numeric questions start with two decimals, fewer
  // than most of the values below need, so the import has to raise them.
  auto questionnaire = [] {
    auto q = DelimitedQuestionnaire(true);
    for (int i = 0; i < q->GetNbreQuestion(); ++i) {
      q->GetAdrQuestion(i)->m_allowDK = false;
      if (q->GetQuestion(i).EstNumeriqueLibre()) q->GetAdrQuestion(i)->m_length = 2;
    }
    return q;
  };
  // These are question indexes, taken from throwaway copies; they hold for each questionnaire the
  // lambda makes because it builds them alike.
  const int n = questionnaire()->FindQuestionByShortcut("N");
  const int single = questionnaire()->FindQuestionByShortcut("S");
  for (const std::int16_t mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    auto q = questionnaire();
    q->PreparerSaisie();
    std::mt19937 rng(11);
    std::vector<std::unique_ptr<CMasqueSaisie>> owned;
    std::vector<CMasqueSaisie*> raw;
    for (int i = 0; i < 20; ++i) {
      owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
      invtest::FillRandom(*owned.back(), rng, i + 1);
      raw.push_back(owned.back().get());
    }
    // A value as a sum gives it, and an other (specify) with its text.
    CReponse& number = *owned[0]->GetAdrReponse(owned[0]->TrouverCodeQuestion(q->GetQuestion(n).GetCodeQuestion(), 2, -1));
    // The sum prints as 8.8000000000000007 with 17 digits, which is how a computed value can be
    // stored. The file and the imported interview must both have 8.8.
    number.m_text = CStaticTools::FormatDoubleAsEnglish("%.17g", 4.4 + 4.4000000000000004);
    number.m_state = CReponse::kStored;
    CReponse& other = *owned[1]->GetAdrReponse(owned[1]->TrouverCodeQuestion(q->GetQuestion(single).GetCodeQuestion(), 2, -1));
    // AddSemiOpen keeps the typed text in the interview's questionnaire and returns the code that
    // stands for it, which is what goes into the answer.
    other.m_codes = {owned[1]->AddSemiOpen(single, "une marque à moi")};
    other.m_state = CReponse::kStored;
    // More decimals than the question's two, at every magnitude: data, kept to the last digit.
    for (std::size_t k = 0; k < kManyDecimals.size(); ++k) {
      // Interviews 2 to 7 of the 20 take the six values, leaving 0 and 1 to the two cases above.
      CReponse& r = *owned[2 + k]->GetAdrReponse(owned[2 + k]->TrouverCodeQuestion(q->GetQuestion(n).GetCodeQuestion(), 2, -1));
      r.m_text = kManyDecimals[k];
      r.m_state = CReponse::kStored;
    }
    Survey s = WriteSurvey("delim_so_src.qes", std::move(q), raw);
    CDataMap map(s.q.get(), s.path, 0);
    map.LoadDefinition();
    const int cells = PrepareAll(map, *s.q, true);
    const std::string file = PathOf("so.txt");
    SDelimitedExportSettings o = Settings(s, file);
    o.closedMode = mode;
    o.multipleSeparator = ",";
    o.semiOpen = true;
    // Set on the import too, so the decimal mark does not depend on the locale the tests run in.
    o.alwaysPoint = true;
    std::string why;
    ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0) << why;
    std::string text;
    ASSERT_TRUE(platform::files::ReadFile(file, text));
    EXPECT_EQ(text.find("8.800000000000001"), std::string::npos);
    {
      // The file is UTF-16: every digit of the values is written.
      std::string utf8 = text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE'
                             ? platform::encoding::Utf16leToUtf8(text.substr(2))
                             : text;
      // Searched in the decoded text: in UTF-16 a zero byte follows each ASCII character, and a
      // search of the raw bytes would not find a number even if it were there.
      EXPECT_EQ(utf8.find("8.800000000000001"), std::string::npos);
      for (const char* v : kManyDecimals) EXPECT_NE(utf8.find(v), std::string::npos) << v;
    }
    Survey t = WriteSurvey("delim_so_dst.qes", questionnaire());
    SDelimitedImportSettings in;
    in.source = file;
    in.closedRule = mode;
    in.multipleSeparator = ",";
    in.alwaysPoint = true;
    in.silent = true;
    const SDelimitedImportResult r = ImportDelimitedIntoSurvey(*t.data, in);
    ASSERT_TRUE(r.ok) << r.message;
    std::string report;
    platform::files::ReadFile(r.reportPath, report);
    // A value with more decimals than the question declares is data: kept
    // to its last digit, and the question, in the file too, declares them.
    EXPECT_EQ(r.errors, 0) << report;
    {
      // Reads the saved file into a separate questionnaire. The raised decimals must be in the
      // file as well as in the open survey, or they would be lost at the next opening.
      CQuestionnaire stored;
      CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
      ASSERT_TRUE(stored.Read(t.path)) << stored.GetLastError();
      // The largest need decides: the first value has 12 decimals and the others at most 6.
      EXPECT_EQ(stored.GetQuestion(n).m_length, 12);  // 0.000001234567
      EXPECT_EQ(t.q->GetQuestion(n).m_length, 12);
    }
    auto before = ReadAll(s.path, *s.q);
    auto after = ReadAll(t.path, *t.q);
    ASSERT_EQ(before.size(), after.size());
    // The typed text comes back under the copy's own number.
    auto typed = [](const CMasqueSaisie& m, int question) {
      // A typed text is held by the question under a positive number, and the answer refers to it
      // by the negative of that number: code -3 means text 3. An interview without an answer, or
      // with an ordinary response, gives an empty string.
      const CReponse& r = m.GetReponse(m.TrouverCodeQuestion(m.GetQuestionnaire()->GetQuestion(question).GetCodeQuestion(), 2, -1));
      const CQuestion& q = m.GetQuestionnaire()->GetQuestion(question);
      for (const auto& so : q.GetSemiOpens())
        if (!r.m_codes.empty() && so->GetId() == -r.m_codes[0]) return so->GetShortCaption(1036);
      return std::string();
    };
    EXPECT_EQ(typed(*after[1], single), "une marque à moi");
    std::string n0 = after[0]->GetReponse(after[0]->TrouverCodeQuestion(t.q->GetQuestion(n).GetCodeQuestion(), 2, -1)).m_text;
    EXPECT_EQ(n0, "8.8");
    for (std::size_t k = 0; k < kManyDecimals.size(); ++k) {
      const CMasqueSaisie& m = *after[2 + k];
      const std::string back = m.GetReponse(m.TrouverCodeQuestion(t.q->GetQuestion(n).GetCodeQuestion(), 2, -1)).m_text;
      // Compared as doubles because the same number may come back written in another form.
      EXPECT_EQ(std::strtod(back.c_str(), nullptr), std::strtod(kManyDecimals[k], nullptr)) << back;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (i == 1) continue;  // its text's number is the copy's
      if (i >= 2 && i < 2 + kManyDecimals.size()) continue;  // compared above
      ASSERT_EQ(Essence(*after[i]), Essence(*before[i])) << i;
    }
  }
}

// The importer sees nothing but the file here and makes up its own questions, so the check goes
// field by field against the text of the file instead of through Essence.
TEST(DelimitedRoundTrip, IntoANewSurveyEveryFieldComesBack) {
  for (unsigned seed = 1; seed <= DelimitedSeeds(); ++seed)
    for (int variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " variant " + std::to_string(variant));
      auto q = DelimitedQuestionnaire(true);
      q->PreparerSaisie();
      std::mt19937 rng(seed);
      std::vector<std::unique_ptr<CMasqueSaisie>> owned;
      std::vector<CMasqueSaisie*> raw;
      for (int i = 0; i < 15; ++i) {
        owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
        invtest::FillRandom(*owned.back(), rng, i + 1);
        raw.push_back(owned.back().get());
      }
      Survey s = WriteSurvey("delim_new_src.qes", std::move(q), raw);
      CDataMap map(s.q.get(), s.path, 0);
      map.LoadDefinition();
      const int cells = PrepareAll(map, *s.q, true);
      const std::string file = PathOf("new.txt");
      SDelimitedExportSettings o = Settings(s, file);
      // Three shapes of file: binary sub-fields with tabs, padded multiple cells with ";", and
      // plain cells with tabs. The closed mode and the caption styles change along with them.
      o.questionSeparator = variant == 1 ? ";" : "\t";
      o.binary = variant == 0;
      o.repeatSeparator = variant == 1;
      o.closedMode = static_cast<std::int16_t>(variant);
      o.questionCaption = o.loopCaption = o.responseCaption = static_cast<std::int16_t>(variant);
      std::string why;
      ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0) << why;
      const auto lines = Lines(file);
      const std::string target = PathOf("made.qes");
      SDelimitedImportSettings in;
      in.source = file;
      in.target = target;
      in.questionSeparator = o.questionSeparator;
      // Far above the 15 values a column can have, so no column turns into an open or numeric
      // question for having too many different values.
      in.maxResponses = 1000;
      in.maxNumericValues = 1000;
      in.silent = true;
      in.alwaysPoint = true;
      const SDelimitedImportResult r = ImportDelimitedIntoNewSurvey(in);
      ASSERT_TRUE(r.ok) << r.message;
      EXPECT_EQ(r.interviews, 15);
      CQuestionnaire made;
      ASSERT_TRUE(made.Read(target, true, true, true, true, false, 1, 1036, true)) << made.GetLastError();
      made.PreparerSaisie();
      auto got = ReadAll(target, made);
      ASSERT_EQ(got.size(), 15u);
      const auto names = Fields(lines[0], o.questionSeparator);
      // One question per field of the header: repeated occurrences and binary sub-fields become
      // questions of their own, which lets p index the questions and the fields alike.
      ASSERT_EQ(static_cast<std::size_t>(made.GetNbreQuestion()), names.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        const auto fields = Fields(lines[i + 1], o.questionSeparator);
        ASSERT_EQ(fields.size(), names.size());
        for (int p = 0; p < made.GetNbreQuestion(); ++p) {
          const CQuestion& question = made.GetQuestion(p);
          const int slot = got[i]->TrouverCodeQuestion(question.GetCodeQuestion(), 2, -1);
          std::string value;
          if (slot >= 0 && got[i]->GetReponse(slot).EstTypeReponseAvecInformation()) {
            const CReponse& r2 = got[i]->GetReponse(slot);
            if (question.EstAModalite()) {
              // Without a multiple separator a field is one value, and a cell with several answers
              // comes back as one response whose caption is the whole field.
              for (std::int32_t c : r2.m_codes) {
                const CModalite* m = nullptr;
                if (question.FindModaliteById(c, m)) value += m->GetShortCaption(1036);
              }
            } else {
              value = r2.m_text;
            }
          }
          std::string expected = fields[static_cast<std::size_t>(p)];
          double a = 0, b = 0;
          if (question.EstNumeriqueLibre() && CStaticTools::EstDouble(expected, a, true) &&
              CStaticTools::EstDouble(value, b, true))
            value = expected = "same";
          // A date is stored in the program's own form, so the file's text is put through the same
          // parsing and formatting before the comparison.
          if (question.EstDate() && CMasqueSaisie::ParseDate(expected, 1036, a)) expected = CMasqueSaisie::FormatDate(a);
          ASSERT_EQ(value, expected) << "line " << i + 1 << " field " << names[static_cast<std::size_t>(p)];
        }
      }
    }
}

// Checks the quoting against a reader that shares no code with the program. Skipped where python3
// is not installed.
TEST(DelimitedExport, CommaSeparatedFileReadByPythonsCsv) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  auto q = DelimitedQuestionnaire(true);
  q->PreparerSaisie();
  std::mt19937 rng(9);
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 20; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    invtest::FillRandom(*owned.back(), rng, i + 1);
    // An open answer with the separator and with quotes in each interview, so the quoting is
    // exercised on each data line.
    CReponse& open = *owned.back()->GetAdrReponse(owned.back()->TrouverCodeQuestion(4, 2, -1));
    open.m_text = "a, \"b\"";
    open.m_state = CReponse::kStored;
    raw.push_back(owned.back().get());
  }
  Survey s = WriteSurvey("delim_csv.qes", std::move(q), raw);
  for (bool binary : {false, true}) {
    CDataMap map(s.q.get(), s.path, 0);
    map.LoadDefinition();
    const int cells = PrepareAll(map, *s.q, true);
    const std::string file = PathOf(binary ? "csvb.csv" : "csv.csv");
    SDelimitedExportSettings o = Settings(s, file);
    o.questionSeparator = ",";
    // Differs from the question separator, so that several answers to one question stay in one
    // column and the rows keep the same width.
    o.multipleSeparator = ";";
    o.binary = binary;
    o.closedMode = 1;
    // UTF-8, the encoding the script opens the file with.
    o.unicode = false;
    std::string why;
    ASSERT_EQ(ExportDelimitedAscii(*s.data, map, *s.q, cells, o, &why), 0) << why;
    const std::string script = PathOf("count.py");
    ASSERT_TRUE(platform::files::WriteFileAtomic(
        script,
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
        "bad = [i for i, r in enumerate(rows) if len(r) != len(rows[0])]\n"
        "print(len(rows), len(rows[0]), bad)\n"
        "sys.exit(1 if bad or len(rows) != 21 else 0)\n"));
    // Errors go to the same output file as the counts, which is what the check below prints when
    // the script fails.
    const std::string cmd = "python3 '" + script + "' '" + file + "' > '" + file + ".out' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::string out;
    platform::files::ReadFile(file + ".out", out);
    EXPECT_EQ(rc, 0) << out;
  }
}

// Imports several files in a row into one survey. Each import adds to the interviews already
// there, so the indexes into got further down run over the earlier ones.
TEST(DelimitedImportExisting, ReportsAndCounts) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  SetEntryCodes(*s, 2);
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 3);
  m->m_multiple = true, m->m_maxResponses = 3;
  Add(*q, 3, kElementLoop, kLoopIteration, 1, "L", 3)->m_maxResponses = 3;
  Add(*q, 4, kElementQuestion, kTypeNumeric, 2, "LN");
  Survey sv = WriteSurvey("delim_existing.qes", std::move(q));
  std::vector<std::int32_t> sc, lc;
  sv.q->GetQuestion(0).DonnerCodeModalites(sc);
  sv.q->GetQuestion(2).DonnerCodeModalites(lc);
  const std::string file = PathOf("existing.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(file,
                                               "S;M;L;LN1;LN2;LN3\r\n"
                                               "2;M0,M1;1,3;4;;6\r\n"
                                               "4;M0,m0;2;;5\r\n"
                                               "1;;\r\n"));
  SDelimitedImportSettings in;
  in.source = file;
  in.questionSeparator = ";";
  in.multipleSeparator = ",";
  in.closedRule = 0;
  in.silent = true;
  in.importLinesWithErrors = true;
  // Rule 0 for S and L, captions for M: two passes, one per rule.
  SDelimitedImportResult r = ImportDelimitedIntoSurvey(*sv.data, in);
  ASSERT_TRUE(r.ok) << r.message;
  std::string report;
  ASSERT_TRUE(platform::files::ReadFile(r.reportPath, report));
  EXPECT_EQ(r.reportPath, file + ".txt");
  EXPECT_EQ(r.interviews, 3);  // the short lines too, their missing fields empty
  EXPECT_NE(report.find("Ligne 2: Question S: Réponse inconnue '4'\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Ligne 2 : nombre de champs incorrecte  : Attendu(s) 6, Trouvé(s) 5\n"), std::string::npos);
  EXPECT_NE(report.find("Ligne 3 : nombre de champs incorrecte  : Attendu(s) 6, Trouvé(s) 3\n"), std::string::npos);
  EXPECT_NE(report.find("Importation terminée. 3 interview(s) - "), std::string::npos);
  auto got = ReadAll(sv.path, *sv.q);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0]->GetReponse(got[0]->FindResponse(1, {})).m_codes, std::vector<std::int32_t>{sc[1]});
  std::vector<std::int32_t> loop;
  got[0]->DonnerTouteReponseBoucle(got[0]->FindResponse(3, {}), loop);
  EXPECT_EQ(loop, (std::vector<std::int32_t>{lc[0], lc[2]}));
  // A column of LN belongs to a response of L by its number, not by the order of the answers: with
  // L at 1 and 3, the values come from LN1 and LN3, and LN2 stays empty.
  EXPECT_EQ(got[0]->GetReponse(got[0]->FindResponse(4, {lc[0]})).m_text, "4");
  EXPECT_EQ(got[0]->GetReponse(got[0]->FindResponse(4, {lc[2]})).m_text, "6");
  EXPECT_EQ(got[1]->GetReponse(got[1]->FindResponse(4, {lc[1]})).m_text, "5");  // the second field of LN

  // Captions: the same one twice is reported once; entry codes 01 and 1 both match.
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, "S;M;L;LN1;LN2;LN3\r\n01;M0,m0;;;;\r\n1;;;;;\r\n"));
  in.closedRule = 1;
  r = ImportDelimitedIntoSurvey(*sv.data, in);
  ASSERT_TRUE(platform::files::ReadFile(r.reportPath, report));
  EXPECT_NE(report.find("Ligne 1: Question M: Réponse 'm0' donnée deux fois\r\n"), std::string::npos) << report;
  in.closedRule = 3;
  r = ImportDelimitedIntoSurvey(*sv.data, in);
  got = ReadAll(sv.path, *sv.q);
  // 3 interviews from the first file, 2 from the import by rule 1 and 2 from this one; the last
  // two, at 5 and 6, are those read by rule 3.
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[5]->GetReponse(got[5]->FindResponse(1, {})).m_codes, std::vector<std::int32_t>{sc[0]});
  EXPECT_EQ(got[6]->GetReponse(got[6]->FindResponse(1, {})).m_codes, std::vector<std::int32_t>{sc[0]});
  in.closedRule = 2;
  r = ImportDelimitedIntoSurvey(*sv.data, in);
  got = ReadAll(sv.path, *sv.q);
  EXPECT_EQ(got[7]->GetReponse(got[7]->FindResponse(1, {})).m_codes, std::vector<std::int32_t>{sc[0]});
  EXPECT_EQ(got[8]->GetReponse(got[8]->FindResponse(1, {})).m_codes, std::vector<std::int32_t>{sc[0]});
  ASSERT_TRUE(platform::files::ReadFile(r.reportPath, report));
  // M0 and m0 on the first line, one error each. S is accepted on both lines, as 01 and as 1.
  EXPECT_EQ(r.errors, 2) << report;  // M's captions are no entry codes
  // Without the errors option short lines are left out; an empty file and a missing one fail.
  in.importLinesWithErrors = false;
  // A line with 3 fields for 6 expected: one error and no interview, yet the import as a whole
  // succeeds.
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, "h\r\n1;;\r\n"));
  r = ImportDelimitedIntoSurvey(*sv.data, in);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.interviews, 0);
  EXPECT_EQ(r.errors, 1);
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, ""));
  EXPECT_FALSE(ImportDelimitedIntoSurvey(*sv.data, in).ok);
  in.source = PathOf("absent.txt");
  EXPECT_FALSE(ImportDelimitedIntoSurvey(*sv.data, in).ok);
}

TEST(DelimitedImportNew, TypesFromTheValuesAndReports) {
  const std::string source = PathOf("new_source.txt");
  const std::string target = PathOf("new_target.qes");
  // Writes the text and imports it into the same target each time, replacing the previous survey.
  // The settings come by value, so one case cannot change the next one's.
  auto run = [&](const std::string& text, SDelimitedImportSettings in) {
    EXPECT_TRUE(platform::files::WriteFileAtomic(source, text));
    in.source = source;
    in.target = target;
    in.silent = true;
    return ImportDelimitedIntoNewSurvey(in);
  };
  auto read = [&](CQuestionnaire& q) {
    EXPECT_TRUE(q.Read(target, true, true, true, true, false, 1, 1036, true)) << q.GetLastError();
  };
  SDelimitedImportSettings in;
  in.questionSeparator = ";";
  {
    // Few different values make a closed question, numbers included, and the flag then records
    // that the responses are numbers. A column with a caption and no value becomes a chapter,
    // which asks nothing.
    SDelimitedImportResult r = run("Age;Town;Empty\r\n25;Paris;\r\n31;Lyon;\r\n", in);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.interviews, 2);
    CQuestionnaire q;
    read(q);
    ASSERT_EQ(q.GetNbreQuestion(), 3);
    EXPECT_EQ(q.GetQuestion(0).GetShortcut(), "Age");
    EXPECT_EQ(q.GetQuestion(0).GetTypeQuestion(), nuv::kTypeClosed);
    EXPECT_TRUE(q.GetQuestion(0).m_numbersAsResponses);
    EXPECT_EQ(q.GetQuestion(0).GetNbreModalite(), 2);
    EXPECT_EQ(q.GetQuestion(1).GetTypeQuestion(), nuv::kTypeClosed);
    EXPECT_TRUE(q.GetQuestion(2).EstChapitre());
  }
  {
    SDelimitedImportSettings small = in;
    // Limits of 2 push the four different values of each column past a closed question: B becomes
    // numeric, with the one decimal of 1.5; A would too but for its x, and C holds texts.
    small.maxResponses = 2, small.maxNumericValues = 2;
    ASSERT_TRUE(run("A;B;C\r\n1;1.5;a,b\r\n2;2;c\r\n3;3;d\r\nx;4;e\r\n", small).ok);
    CQuestionnaire q;
    read(q);
    EXPECT_EQ(q.GetQuestion(0).GetTypeQuestion(), nuv::kTypeOpen);  // numeric, then a text
    EXPECT_EQ(q.GetQuestion(1).GetTypeQuestion(), nuv::kTypeNumeric);
    EXPECT_EQ(q.GetQuestion(1).m_length, 1);
    EXPECT_EQ(q.GetQuestion(2).GetTypeQuestion(), nuv::kTypeOpen);  // no multiple separator: one value
    SDelimitedImportSettings multi = in;
    multi.multipleSeparator = ",";
    ASSERT_TRUE(run("C\r\na,b\r\nc\r\n", multi).ok);
    CQuestionnaire q2;
    read(q2);
    EXPECT_TRUE(q2.GetQuestion(0).m_multiple);
    // The line a,b sets the maximum: the most answers found together in one field.
    EXPECT_EQ(q2.GetQuestion(0).GetNbMaxReponse(), 2);
  }
  {
    const std::string fifty(50, 'n');
    // Two identical captions, too long for a shortcut, then an empty one. The second is cut to 47
    // characters and numbered to stay distinct from the first; the empty one is named after its
    // position, Q3.
    ASSERT_TRUE(run(fifty + ";" + fifty + ";;Q3\r\n1;2;3;\"x;y\"\r\n", in).ok);
    CQuestionnaire q;
    read(q);
    EXPECT_EQ(q.GetQuestion(1).GetShortcut(), std::string(47, 'n') + "2");
    EXPECT_EQ(q.GetQuestion(2).GetShortcut(), "Q3");
    auto got = ReadAll(target, q);
    ASSERT_EQ(got.size(), 1u);
    // The fourth column: its quoted field contains the separator and must come in as one response.
    const CReponse& last = got[0]->GetReponse(got[0]->TrouverCodeQuestion(4, 2, -1));
    ASSERT_EQ(last.m_codes.size(), 1u);
    const CModalite* m = nullptr;
    ASSERT_TRUE(q.GetQuestion(3).FindModaliteById(last.m_codes[0], m));
    EXPECT_EQ(m->GetShortCaption(1036), "x;y");
  }
  {
    // The question takes the most decimals the file writes (one at least), so
    // no number of the file is refused: 1.25 and 0.125 come in after the .5s.
    std::string text = "V\r\n";
    for (int i = 0; i < 12; ++i) text += std::to_string(i) + ".5\r\n";
    text += "1.25\r\n0.125\r\n";
    const SDelimitedImportResult r = run(text, in);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.interviews, 14);
    EXPECT_EQ(r.errors, 0);
    CQuestionnaire q;
    read(q);
    EXPECT_EQ(q.GetQuestion(0).GetTypeQuestion(), nuv::kTypeNumeric);
    // Three decimals, from 0.125. The values before it have one or two, so the type cannot be
    // settled from the first lines.
    EXPECT_EQ(q.GetQuestion(0).m_length, 3);
    const auto got = ReadAll(target, q);
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[12]->GetReponse(got[12]->TrouverCodeQuestion(1, 2, -1)).GetReponse(), "1.25");
    EXPECT_EQ(got[13]->GetReponse(got[13]->TrouverCodeQuestion(1, 2, -1)).GetReponse(), "0.125");
  }
  {
    // A failure leaves an existing file of the target's name whole, and no file beside it.
    ASSERT_TRUE(platform::files::WriteFileAtomic(target, "OLD"));
    RecordingPrompter p;
    // The second line has one field for two captions, which is put to the user, and the answer is
    // to give up. Silent has to be off for the prompter to be asked.
    p.answer = IDataMapPrompter::kCancel;
    EXPECT_TRUE(platform::files::WriteFileAtomic(source, "A;B\r\n1\r\n"));
    SDelimitedImportSettings shown = in;
    shown.source = source, shown.target = target, shown.silent = false;
    EXPECT_FALSE(ImportDelimitedIntoNewSurvey(shown, &p).ok);
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(target, bytes));
    EXPECT_EQ(bytes, "OLD");
    // The survey is built under a temporary name in the target's directory and moved into place at
    // the end; giving up must remove it.
    for (const auto& e : std::filesystem::directory_iterator(Dir()))
      EXPECT_NE(e.path().filename().string().rfind(".nuvimport", 0), 0u) << e.path();
    EXPECT_FALSE(run("", in).ok);  // empty with captions expected
    SDelimitedImportSettings none = in;
    none.questionSeparator = "";
    EXPECT_FALSE(run("a\r\n", none).ok);
    // The {TAB} token followed by ";" splits on both.
    SDelimitedImportSettings tab = in;
    tab.questionSeparator = "{TAB};";
    ASSERT_TRUE(run("A\tB;C\r\n1\t2;3\r\n", tab).ok);
    CQuestionnaire q;
    read(q);
    EXPECT_EQ(q.GetNbreQuestion(), 3);
  }
}

// A file that is no delimited text is refused before anything is added; a
// 60 MB line is read through in bounded memory, reported with its fields and
// left out, and the lines around it are imported.
// A number's real decimals beyond its question's raise the question's
// decimals to them; a double's last bit is noise and raises nothing; the
// bounds still hold.
TEST(DelimitedImportExisting, RealDecimalsRaiseTheQuestionsNoiseDoesNot) {
  using namespace nuv;
  // The question starts with two decimals and a maximum of 1000. 8.800000000000001 is 8.8 plus
  // noise and leaves them at 2, 1.5e-7 needs 8, 12.3456 needs 4, and 1000.5 is refused and changes
  // nothing.
  const struct {
    const char* value;
    const char* stored;  // the number kept; empty: refused
    int decimals;        // the question's after the import
  } cases[] = {
      {"8.800000000000001", "8.8", 2}, {"1.5e-7", "0.00000015", 8}, {"12.3456", "12.3456", 4},
      {"-253361.6801", "-253361.6801", 4}, {"1000.5", "", 2},  // past the maximum
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto q = NewQuestionnaire();
    CQuestion* n = Add(*q, 1, kElementQuestion, kTypeNumeric, 1, "N");
    n->m_length = 2;
    n->m_maximum = 1000;
    Survey sv = WriteSurvey("delim_decimals.qes", std::move(q));
    const std::string file = PathOf("decimals.txt");
    ASSERT_TRUE(platform::files::WriteFileAtomic(file, std::string("N\r\n") + c.value + "\r\n"));
    SDelimitedImportSettings in;
    in.source = file;
    in.questionSeparator = ";";
    in.alwaysPoint = true;
    in.silent = true;
    const SDelimitedImportResult r = ImportDelimitedIntoSurvey(*sv.data, in);
    ASSERT_TRUE(r.ok) << r.message;
    // A refused value costs the answer, not the interview: the line is still imported, with N
    // empty.
    EXPECT_EQ(r.errors, *c.stored ? 0 : 1);
    auto got = ReadAll(sv.path, *sv.q);
    ASSERT_EQ(got.size(), 1u);
    const std::string back = got[0]->GetReponse(got[0]->FindResponse(1, {})).m_text;
    if (*c.stored) EXPECT_EQ(std::strtod(back.c_str(), nullptr), std::strtod(c.stored, nullptr)) << back;
    else EXPECT_EQ(back, "");
    CQuestionnaire stored;
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    ASSERT_TRUE(stored.Read(sv.path)) << stored.GetLastError();
    EXPECT_EQ(stored.GetQuestion(0).m_length, c.decimals);
  }
}

TEST(DelimitedImportExisting, BinaryFilesAreRefusedAndHugeLinesLeftOutInBoundedMemory) {
  Survey t = WriteSurvey("delim_hostile.qes", DelimitedQuestionnaire());
  // Counts through a fresh opening of the file, so it sees what was really stored. A survey that
  // does not open gives -1, which cannot be mistaken for an empty one.
  auto count = [&] {
    CDBStructure db(t.path);
    std::vector<std::int32_t> ids;
    return db.Open(true) && db.GetInterviewIds(ids) ? static_cast<int>(ids.size()) : -1;
  };
  std::mt19937 rng(5);
  std::string random(200000, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  const std::string binary = PathOf("random.bin");
  // The header is a proper one and the noise comes after it, so a look at the first line alone
  // would not find the file out.
  ASSERT_TRUE(platform::files::WriteFileAtomic(binary, "S\tM\r\n" + random));
  SDelimitedImportSettings in;
  in.source = binary;
  in.silent = true;
  SDelimitedImportResult r = ImportDelimitedIntoSurvey(*t.data, in);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("n'est pas un fichier texte"), std::string::npos) << r.message;
  EXPECT_EQ(count(), 0);
  in.target = PathOf("delim_hostile_new.qes");
  r = ImportDelimitedIntoNewSurvey(in);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("n'est pas un fichier texte"), std::string::npos) << r.message;
  EXPECT_FALSE(platform::files::FileExists(in.target));

  // Header, a line, one line of 60 MB (30 million fields), a line.
  const std::string huge = PathOf("huge.txt");
  {
    std::FILE* f = std::fopen(huge.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("S\tM\r\n1\t1\r\n", f);
    const std::string block(1 << 20, '\t');
    std::string chunk;
    // 524288 pairs of "a" and a tab make 1 MiB. Written 60 times they give 31457280 tabs, hence
    // the 31457281 fields named in the report.
    for (std::size_t i = 0; i < block.size(); i += 2) chunk += "a\t";
    for (int k = 0; k < 60; ++k) std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fputs("\r\n2\t1\r\n", f);
    std::fclose(f);
  }
  rusage before{};
  // ru_maxrss is the highest memory use of the process so far and never goes down, so the
  // difference is how far an import pushed that peak up.
  getrusage(RUSAGE_SELF, &before);
  in.source = huge;
  in.target.clear();
  in.importLinesWithErrors = true;  // the lines give S and M only
  r = ImportDelimitedIntoSurvey(*t.data, in);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // Reads the report of the latest import, since r is captured by reference and reassigned below.
  auto report = [&] {
    std::string text;
    EXPECT_TRUE(platform::files::ReadFile(r.reportPath, text));
    return text;
  };
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.interviews, 2);
  EXPECT_EQ(count(), 2);
  EXPECT_NE(report().find("Ligne 2 : plus de 16 Mo et 31457281 champ(s), la ligne n'est pas importée"),
            std::string::npos)
      << report();
  // AddressSanitizer keeps freed blocks aside for a while, and the peak grows with them.
#if defined(NUV_ASAN)
  constexpr long kHugeLineKiB = 100L * 1024;
#else
  // Below the 60 MB of the line, so an import that held the whole line in memory would go over it.
  constexpr long kHugeLineKiB = 50L * 1024;
#endif
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, kHugeLineKiB) << "KiB";
  // Into a new survey alike: the questions from the captions, the long line left out.
  in.target = PathOf("delim_huge_new.qes");
  r = ImportDelimitedIntoNewSurvey(in);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.interviews, 2);
  EXPECT_NE(report().find("Ligne 2 : plus de 16 Mo"), std::string::npos) << report();
  // Without captions the first line makes the questions: one of 30 million
  // fields makes no survey.
  in.captionsOnFirstLine = false;
  {
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(huge, bytes));
    // Drops the first 10 bytes, the header and the first data line of 5 bytes each with their line
    // ends, which puts the huge line first.
    ASSERT_TRUE(platform::files::WriteFileAtomic(huge, bytes.substr(10)));
  }
  // The import before this one succeeded and left its survey here; without the removal the check
  // that no file exists would fail whatever this import did.
  platform::files::RemoveFile(in.target);
  r = ImportDelimitedIntoNewSurvey(in);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Ligne 1 : 31457281 champs, un questionnaire en a au plus 20000"), std::string::npos)
      << r.message;
  EXPECT_FALSE(platform::files::FileExists(in.target));
  rusage last{};
  getrusage(RUSAGE_SELF, &last);
  // The test's own two copies of the file included.
  EXPECT_LT(last.ru_maxrss - before.ru_maxrss, 400L * 1024) << "KiB";
  platform::files::RemoveFile(huge);
}
