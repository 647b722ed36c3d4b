// The bundled sample survey's interviews, walked by the engine, through
// every interchange file NuvraTools writes: each file read by an outside
// reader, then imported back, compared answer by answer with the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MapFixture.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/roundtrip/tests/AnswerCompare.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"
#include "tools/datamap/Delimited.h"
#include "tools/datamap/TextFile.h"
#include "tools/spss/SPSSTools.h"
#include "tools/triples/TripleS.h"

using namespace nuvratools;
using roundtrip::Answers;
using roundtrip::AsFlatFilesKeepThem;
using roundtrip::Diff;
using roundtrip::FlatNames;
using roundtrip::SFlatName;
using roundtrip::Unflatten;
using roundtrip::FromSav;
using roundtrip::HavePython;
using roundtrip::ReadScriptOutput;
using roundtrip::SavPlan;
using roundtrip::SSavVariable;

namespace {

constexpr int kInterviews = 120;
// A six-digit start: the layouts below set idSize to 6, so a longer first id would need a wider
// column there too.
constexpr std::int32_t kFirstId = 100001;

// Every seventh seed's closing comment is 5,000 characters long (accents
// and the files' separators among them; no double quote, which a delimited
// value holding a separator writes as an apostrophe).
std::string LongText(int seed) {
  // Each element of unit is one character rather than one byte, since é, « and » take two bytes in
  // UTF-8. Repeating elements therefore counts characters and cannot cut one in half.
  const std::string digits = std::to_string(seed);
  std::vector<std::string> unit = {"r", "é", "p", "o", "n", "s", "e", " ", ";", " ",  "«", "c",
                                   "a", "f", "é", "»", " ", "(", "x", ")", ",", "\t", " "};
  // The digits go in, in order, after the eight elements of "réponse ", so that different seeds
  // give different texts: seed 14 puts 1 at position 8 and 4 at position 9, which reads "réponse
  // 14; «café» (x),".
  for (std::size_t k = 0; k < digits.size(); ++k)
    unit.insert(unit.begin() + 8 + k, std::string(1, digits[k]));
  std::string t;
  // 4,999 characters and the final full stop make 5,000, exactly the length SampleQuestionnaire
  // allows. For seed 14 the unit has 25 elements, so it is repeated 199 times and then cut after
  // 24.
  for (std::size_t n = 0; n < 4999; ++n) t += unit[n % unit.size()];
  return t + ".";  // a fixed column's padding would take a last blank
}

// The closing comment takes 5,000 characters (the sample's own 200 are too
// few for the long answers).
constexpr const char* kLongQuestion = "COMMENTAIRE";

// Both the source survey and the empty copies are made here, so they agree on the longer comment.
// The openSize of 5000 in the file layouts has to follow if this length changes.
std::unique_ptr<CQuestionnaire> SampleQuestionnaire() {
  auto q = nuvsample::MakeCoffeeSurvey();
  q->GetAdrQuestion(q->FindQuestionByShortcut(kLongQuestion))->m_length = 5000;
  return q;
}

// Replaces the comment only where the respondent gave one: a question not found or left without an
// answer stays as it is. The stored interviews and the fresh walks both pass through here, which
// keeps the two sides equal.
void Lengthen(CMasqueSaisie& m, int seed) {
  if (seed % 7 != 0) return;
  const CQuestionnaire& q = *m.GetQuestionnaire();
  const int slot = m.TrouverCodeQuestion(
      q.GetQuestion(q.FindQuestionByShortcut(kLongQuestion)).GetCodeQuestion(), 2, -1);
  if (slot < 0 || !m.GetReponse(slot).EstTypeReponseAvecInformation()) return;
  m.GetAdrReponse(slot)->m_text = LongText(seed);
}

// A fresh walk of a seed's respondent with its long comment.
void FreshWalk(CMasqueSaisie& e, int seed) {
  // The qualifier matters: without it the call would find this function itself and recurse.
  roundtrip::FreshWalk(e, seed);
  Lengthen(e, seed);
}

// The reader is installed before Read, and PreparerSaisie runs before any interview is built on
// the questionnaire. A failed read is recorded with EXPECT, as gtest's ASSERT cannot be used in a
// function that returns a value, so the caller still gets a non-null object.
std::unique_ptr<CQuestionnaire> ReadQes(const std::string& path) {
  CDBStructure::InstallQuestionnaireReader();
  auto q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(q->Read(path)) << path << ": " << q->GetLastError();
  q->PreparerSaisie();
  return q;
}

// The interviews are made once for the whole suite and shared by its tests through the static
// members. The tests write to files and surveys of their own, so they can run in any order as long
// as none changes the source survey or these members.
class SampleRoundTrip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_source = maptest::PathOf("sample.qes");
    platform::files::RemoveFile(s_source);
    ASSERT_TRUE(SampleQuestionnaire()->SaveToQesFormat(s_source));
    nuvsample::SFieldwork work;
    ASSERT_TRUE(nuvsample::RunFieldwork(s_source, kInterviews, work, kFirstId)) << work.error;
    // The suite owns this questionnaire from here on, and TearDownTestSuite deletes it. The
    // interviews built below and in the tests point to it, so it must outlive them.
    s_q = ReadQes(s_source).release();
    CDBStructure db(s_source);
    ASSERT_TRUE(db.Open(false)) << db.GetLastError();
    std::vector<std::int32_t> seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(db.GetInterviewIds(s_ids, seeds, agents, completed));
    ASSERT_EQ(s_ids.size(), static_cast<std::size_t>(kInterviews));
    for (std::size_t i = 0; i < s_ids.size(); ++i) {
      const int seed = seeds[i];
      CMasqueSaisie m(s_q);
      ASSERT_TRUE(db.ReadMasque(m, s_ids[i], false)) << db.GetLastError();
      // Fieldwork stored the sample's own comments, so every seventh seed's interview is written
      // again with the long one, under the same id, seed, agent and completed flag. Seeds 7 and 14
      // are rewritten, seed 8 is not.
      if (seed % 7 == 0) {
        Lengthen(m, seed);
        // A copy, so that s_ids stays as it was read whatever the call does with its argument.
        std::int32_t id = s_ids[i];
        ASSERT_TRUE(db.WriteMasque(*s_q, m, id, seed, agents[i], completed[i] != 0, false))
            << db.GetLastError();
      }
      // The expected answers come from walking the seed again, not from the interview just read.
      // Comparing the store with itself would hide anything lost on writing.
      CMasqueSaisie fresh(s_q);
      FreshWalk(fresh, seed);
      s_walked.push_back(Answers(fresh));
    }
  }
  static void TearDownTestSuite() {
    delete s_q;
    s_q = nullptr;
  }

  // An empty copy of the sample: its questionnaire and response tables.
  static std::string EmptyCopy(const std::string& name) {
    const std::string path = maptest::PathOf(name);
    // Two cases of one test ask for the same copy name, so the file of the first has to go before
    // the second; otherwise its interviews would still be there and the import would not start
    // from an empty survey.
    platform::files::RemoveFile(path);
    EXPECT_TRUE(SampleQuestionnaire()->SaveToQesFormat(path));
    auto read = ReadQes(path);
    CDBStructure db(path);
    EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*read)) << db.GetLastError();
    return path;
  }

  // The interviews of a survey, in id order, compared with the walks.
  // A file without the texts of other (specify) answers gives them back as
  // other (specify) alone.
  static void ExpectTheWalks(const std::string& path, const char* what, bool otherTexts = true) {
    // Position i in the survey is matched with walk i, so a missing or extra interview fails on
    // the count before any answers are compared.
    auto q = ReadQes(path);
    auto got = maptest::ReadAll(path, *q);
    ASSERT_EQ(got.size(), s_walked.size()) << what;
    int answers = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto a = Answers(*got[i]);
      auto want = s_walked[i];
      // The walks are changed in a copy, since later comparisons need the full texts. Each "autre:
      // " is cut up to the next bar, or to the end when there is none: "3|autre: thé|5" becomes
      // "3|autre|5". The replacement has no colon, so the search moves on and the loop ends.
      if (!otherTexts)
        for (auto& [key, value] : want)
          for (std::size_t at; (at = value.find("autre: ")) != std::string::npos;)
            value.replace(at, value.find('|', at) - at, "autre");
      const std::string diff = Diff(a, want);
      EXPECT_TRUE(diff.empty()) << what << " interview " << i << " (id " << s_ids[i] << "):\n"
                                << diff;
      answers += static_cast<int>(a.size());
      // One interview's differences are enough to read. HasFailure covers the whole test so far,
      // so an earlier failed EXPECT also ends the loop after the first interview.
      if (HasFailure()) return;
    }
    // Two empty sets of answers would compare as equal, so the total must pass 120 * 20 = 2,400
    // for the comparison to mean something.
    EXPECT_GT(answers, kInterviews * 20) << what;
  }

  // The interviews of a survey a file built anew, compared with the walks
  // through the names its variables have.
  static void ExpectTheWalksFlat(const std::string& path,
                                 const std::map<std::string, SFlatName>& names, const char* what) {
    // Both sides are brought to a common form before they are compared: the survey's answers go
    // back from variable names to the sample's keys, and the walks are reduced to what a flat file
    // can hold.
    auto q = ReadQes(path);
    auto got = maptest::ReadAll(path, *q);
    ASSERT_EQ(got.size(), s_walked.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto a = Unflatten(Answers(*got[i]), names, *s_q);
      const std::string diff = Diff(a, AsFlatFilesKeepThem(s_walked[i], *s_q));
      EXPECT_TRUE(diff.empty()) << what << " interview " << i << " (id " << s_ids[i] << "):\n"
                                << diff;
      if (HasFailure()) return;
    }
  }

  // s_ids and s_walked run in step: entry i of each is the same interview, and record or case i +
  // 1 in the exported files.
  static std::string s_source;
  static CQuestionnaire* s_q;
  static std::vector<std::int32_t> s_ids;
  static std::vector<std::map<std::string, std::string>> s_walked;
};
std::string SampleRoundTrip::s_source;
CQuestionnaire* SampleRoundTrip::s_q = nullptr;
std::vector<std::int32_t> SampleRoundTrip::s_ids;
std::vector<std::map<std::string, std::string>> SampleRoundTrip::s_walked;

}  // namespace

// The store holds what the walks gave, table loops, other texts and long
// answers included: the reference every file is compared with.
TEST_F(SampleRoundTrip, TheStoreHoldsTheWalks) {
  ExpectTheWalks(s_source, "store");
  EXPECT_EQ(s_ids.front(), kFirstId);
  // These counts make sure the sample really contains the hard cases. Without them the file tests
  // could pass on a sample with no long answer, no other text and no table loop.
  int longAnswers = 0, others = 0, tableLoops = 0;
  for (const auto& walk : s_walked)
    for (const auto& [key, value] : walk) {
      // The size is in bytes: a long text has 5,000 characters, and its accented letters take it
      // beyond 5,000 bytes. The leading "r" is the first letter of the unit in LongText.
      longAnswers += value.size() > 5000 && value.rfind("r", 0) == 0;
      others += value.find("autre: ") != std::string::npos;
      tableLoops += key.rfind("TASMOM/", 0) == 0;
    }
  EXPECT_GT(longAnswers, 5);
  EXPECT_GT(others, 10);
  EXPECT_GT(tableLoops, 100);
}

// Fixed-width and delimited files into an empty copy of the sample: the
// same questionnaire, so every answer comes back under its own key.
TEST_F(SampleRoundTrip, FixedWidthAndDelimitedFilesComeBackIntoAnEmptyCopy) {
  struct Case {
    const char* name;
    bool delimited, unicode;
    const char* separator;
  } cases[] = {
      {"fixed-width UTF-16", false, true, ""},
      {"fixed-width Windows-1252", false, false, ""},
      {"delimited tab UTF-16", true, true, "\t"},
      {"delimited comma UTF-8", true, false, ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two fixed-width cases share one file name, and so do the two delimited ones, so each
    // case has to finish with its file before the next one writes it again.
    const std::string file =
        maptest::PathOf(std::string("sample-") + (c.delimited ? "delim" : "fixed") + ".txt");
    CToolsData data(s_q, s_source, 0);
    CDataMapOption o;
    // The same options lay out the export and, further down, the import. openSize matches the
    // 5,000 characters of the long comment, and idSize holds the six digits of the ids.
    o.unicode = c.unicode, o.isOpen = true, o.openSize = 5000, o.numericInEnglish = true;
    o.idSize = 6;
    if (!c.delimited) {
      CDataMap map(s_q, s_source, 0);
      map.LoadDefinition();
      map.Generate(o);
      int bad = 0;
      ASSERT_TRUE(map.Validate(bad, true));
      const SDataMapRun out = map.ExportFixedLength(data, file, false, o, s_ids, true);
      ASSERT_TRUE(out.ok) << out.error;
      EXPECT_EQ(out.errors, 0) << out.error;
      EXPECT_EQ(out.records, kInterviews);
      if (HavePython()) {
        // Python reads the file by the positions and labels the map's
        // Triple-S XML declares, and finds the walks' answers.
        STripleSExport how;
        how.language = 1036;
        const std::string meta = maptest::PathOf("fixed-map.xml"),
                          answers = maptest::PathOf("fixed-python.txt");
        ASSERT_TRUE(platform::files::WriteFileAtomic(
            meta,
            CTripleSTools::MetadataXml(CTripleSTools::BuildVariables(*s_q, map, o, how, 1), how)));
        const std::string cmd = std::string("python3 '") + nuvtest::SourceDir() +
                                "/tools/roundtrip/tests/read_triples.py' '" + meta + "' '" + file +
                                "' " + (c.unicode ? "utf-16" : "cp1252") + " > '" + answers + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const auto records = ReadScriptOutput(answers);
        ASSERT_EQ(records.size(), s_walked.size());
        const auto names = FlatNames(map);
        for (std::size_t i = 0; i < s_walked.size(); ++i) {
          // The script numbers its records from 1, so walk 0 is record 1. A record that is missing
          // makes at() throw, which fails the test rather than comparing nothing.
          auto flat = records.at(static_cast<int>(i) + 1);
          // The case number is not an answer of the walk, so it is taken out before the
          // comparison.
          flat.erase("NUVRAID");
          const std::string diff =
              Diff(Unflatten(flat, names, *s_q), AsFlatFilesKeepThem(s_walked[i], *s_q));
          ASSERT_TRUE(diff.empty())
              << "Python's read of the fixed-width file, record " << i + 1 << ":\n"
              << diff;
        }
      }
      const std::string copy = EmptyCopy("fixed-copy.qes");
      auto q = ReadQes(copy);
      CToolsData into(q.get(), copy, 0);
      // The import builds its own map from the copy's questionnaire, with the export's options.
      // Columns are found by position alone, so a different option here would shift every field
      // after the first one it changes.
      CDataMap back(q.get(), copy, 0);
      back.LoadDefinition();
      back.Generate(o);
      const SDataMapRun in = back.ImportFixedLength(into, file, o, true);
      ASSERT_TRUE(in.ok) << in.error;
      EXPECT_EQ(in.errors, 0) << in.error;
      EXPECT_EQ(in.records, kInterviews);
      // The columns hold no text for other (specify).
      ExpectTheWalks(copy, c.name, false);
      continue;
    }
    CDataMap map(s_q, s_source, 0);
    map.LoadDefinition();
    std::vector<int> all;
    for (int i = 0; i < s_q->GetNbreQuestion(); ++i) all.push_back(i);
    // The number of fields on a line, needed by the export and again below, where every line must
    // split into exactly that many.
    const int cells = PrepareDelimitedMap(map, *s_q, all, true);
    SDelimitedExportSettings out;
    out.target = file;
    out.ids = s_ids;
    out.language = 1036;
    out.silent = true;
    out.unicode = c.unicode;
    out.questionSeparator = c.separator;
    // The separator inside a multiple answer must differ from the one between questions: ";" in
    // the comma file, "," in the tab file. The import below takes the same value.
    out.multipleSeparator = c.separator[0] == ',' ? ";" : ",";
    out.semiOpen = true;
    out.alwaysPoint = true;
    std::string why;
    // Zero is the success value here, unlike the true or ok of the other exports.
    ASSERT_EQ(ExportDelimitedAscii(data, map, *s_q, cells, out, &why), 0) << why;
    if (c.separator[0] == ',' && HavePython()) {
      // Python's csv splits every line into the fields the import reads.
      const std::string fields = maptest::PathOf("delim-python.txt");
      const std::string cmd = std::string("python3 '") + nuvtest::SourceDir() +
                              "/tools/roundtrip/tests/read_csv.py' '" + file + "' '" + fields + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      const auto rows = ReadScriptOutput(fields);
      CTextFileReader reader;
      ASSERT_TRUE(reader.Open(file));
      std::string line;
      std::size_t n = 0;
      for (; reader.ReadLine(line); ++n) {
        std::vector<std::string> ours;
        SplitDelimitedLine(line, ",", ours);
        ASSERT_EQ(ours.size(), static_cast<std::size_t>(cells)) << "line " << n;
        // A line or field that the script's output does not hold counts as empty, so it matches
        // only an empty field of ours.
        const auto theirs = rows.count(static_cast<int>(n)) ? rows.at(static_cast<int>(n))
                                                            : std::map<std::string, std::string>{};
        for (std::size_t k = 0; k < ours.size(); ++k) {
          auto it = theirs.find(std::to_string(k));
          ASSERT_EQ(it == theirs.end() ? std::string() : it->second, ours[k])
              << "line " << n << " field " << k;
        }
      }
      // 121 lines for 120 interviews: the file has one line beyond the interviews, and n starts at
      // 0 for the first.
      EXPECT_EQ(n, static_cast<std::size_t>(kInterviews) + 1);
    }
    const std::string copy = EmptyCopy("delim-copy.qes");
    auto q = ReadQes(copy);
    CToolsData into(q.get(), copy, 0);
    SDelimitedImportSettings in;
    in.source = file;
    // The export takes the tab character itself, while the import settings name it "{TAB}".
    in.questionSeparator = c.separator[0] == '\t' ? "{TAB}" : c.separator;
    in.multipleSeparator = out.multipleSeparator;
    in.alwaysPoint = true;
    in.silent = true;
    const SDelimitedImportResult r = ImportDelimitedIntoSurvey(into, in);
    ASSERT_TRUE(r.ok) << r.message;
    // The import's report is read before the check so that a failure shows its reasons, up to
    // 2,000 bytes of them.
    std::string report;
    platform::files::ReadFile(r.reportPath, report);
    EXPECT_EQ(r.errors, 0) << report.substr(0, 2000);
    EXPECT_EQ(r.interviews, kInterviews);
    // Other texts are compared in full here, unlike in the fixed-width cases, as the export was
    // made with semiOpen on.
    ExpectTheWalks(copy, c.name);
  }
}

// Triple-S, XML and keyword text: the data's positions checked from the
// XML by Python, then each imported into a new survey.
TEST_F(SampleRoundTrip, TripleSFilesComeBackAsNewSurveys) {
  CToolsData data(s_q, s_source, 0);
  CDataMapOption o;
  // With unicode off the data is read back as cp1252 by the script below.
  o.unicode = false, o.isOpen = true, o.openSize = 5000, o.numericInEnglish = true, o.idSize = 6;
  CDataMap map(s_q, s_source, 0);
  map.LoadDefinition();
  map.Generate(o);
  // The new survey's names: each variable's, from the column and occurrence it was made of.
  const std::map<std::string, SFlatName> names = FlatNames(map);
  // 1 is the XML form and 0 the text form. Both are exported from the same map, so one set of
  // names serves both.
  for (int format : {1, 0}) {
    const char* what = format ? "Triple-S XML" : "Triple-S text";
    SCOPED_TRACE(what);
    const std::string meta = maptest::PathOf(format ? "sample.xml" : "sample.sss");
    STripleSExport how;
    how.format = format;
    how.language = 1036;
    CTripleSTools tools;
    ASSERT_TRUE(tools.Export(meta, data, *s_q, map, s_ids, how)) << tools.GetLastError();
    EXPECT_EQ(tools.GetDataRun().errors, 0) << tools.GetDataRun().error;
    EXPECT_EQ(tools.GetDataRun().records, kInterviews);
    // Only the XML form goes through Python, whose script takes the XML description as its first
    // argument.
    if (format == 1 && HavePython()) {
      // Python reads the data by the XML's positions and labels alone.
      const std::string answers = maptest::PathOf("sss-python.txt");
      const std::string cmd = std::string("python3 '") + nuvtest::SourceDir() +
                              "/tools/roundtrip/tests/read_triples.py' '" + meta + "' '" +
                              CTripleSTools::DataPath(meta) + "' cp1252 > '" + answers + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      const auto records = ReadScriptOutput(answers);
      ASSERT_EQ(records.size(), s_walked.size());
      for (std::size_t i = 0; i < s_walked.size(); ++i) {
        auto flat = records.at(static_cast<int>(i) + 1);
        // The records' case numbers, declared as the serial variable.
        EXPECT_EQ(flat["NUVRAID"], "#" + std::to_string(i + 1)) << i;
        flat.erase("NUVRAID");
        const std::string diff =
            Diff(Unflatten(flat, names, *s_q), AsFlatFilesKeepThem(s_walked[i], *s_q));
        ASSERT_TRUE(diff.empty()) << "Python's read of the Triple-S data, record " << i + 1 << ":\n"
                                  << diff;
      }
    }
    const std::string back = maptest::PathOf(format ? "sss-xml-back.qes" : "sss-text-back.qes");
    const SDataMapRun run = format ? tools.ImportXml(meta, back, STripleSImport{})
                                   : tools.ImportText(meta, back, STripleSImport{});
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(run.errors, 0) << run.error;
    EXPECT_EQ(run.records, kInterviews);
    // The import made a new survey whose questions are named after the file's variables, so the
    // answers have to be matched through names rather than by the sample's own keys.
    ExpectTheWalksFlat(back, names, what);
  }
}

// The .sav, read by R's haven and by PSPP (through Python's csv), then
// imported back through both imports: every answer the walks gave.
TEST_F(SampleRoundTrip, SpssFileReadByHavenAndPsppAndImportedBack) {
  CToolsData data(s_q, s_source, 0);
  CDataMap map(s_q, s_source, 0);
  map.LoadDefinition();
  // One entry for each variable expected in the .sav, in file order. It is matched by position
  // with the names read below, so the order is part of what is checked.
  const std::vector<SSavVariable> plan = SavPlan(*s_q, map);
  const std::string sav = maptest::PathOf("sample.sav");
  CSPSSTools tools;
  SSavExportOptions o;
  o.language = 1036;
  o.silent = true;
  std::set<std::string> all;
  for (int i = 0; i < s_q->GetNbreQuestion(); ++i) all.insert(s_q->GetQuestion(i).GetShortcut());
  ASSERT_TRUE(tools.ExportSav(sav, data, *s_q, all, s_ids, o))
      << (tools.GetMessages().empty() ? "" : tools.GetMessages().back());
  EXPECT_EQ(tools.GetCaseErrorCount(), 0);
  // The variables' names, in order, as the first import reads them.
  const std::string back = maptest::PathOf("sav-back.qes");
  // This import serves twice: it gives the variable names here, and its survey is the one the last
  // loop reads when inverted is false.
  ASSERT_TRUE(CSPSSTools().ImportSav(sav, back, true, 1036));
  std::vector<std::string> names;
  {
    auto q = ReadQes(back);
    for (int i = 0; i < q->GetNbreQuestion(); ++i) names.push_back(q->GetQuestion(i).GetShortcut());
  }
  ASSERT_EQ(names.size(), plan.size());
  // Searching backwards from position 0 tests for a prefix, so a variable's name may add a suffix
  // to its question's shortcut. A mismatch stops the test, since FromSav would then pair names
  // with the wrong plan entries.
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(names[i].rfind(plan[i].question->GetShortcut(), 0), 0u) << names[i] << " at " << i;
  // Every reader's result goes through this one comparison, with cases numbered from 1. A failed
  // ASSERT leaves only the lambda, so the readers after it still run.
  auto compare = [&](const std::map<int, std::map<std::string, std::string>>& cases,
                     const char* what) {
    ASSERT_EQ(cases.size(), s_walked.size()) << what;
    for (std::size_t i = 0; i < s_walked.size(); ++i) {
      const auto got = FromSav(cases.at(static_cast<int>(i) + 1), names, plan, *s_q);
      const std::string diff = Diff(got, s_walked[i]);
      ASSERT_TRUE(diff.empty()) << what << ", case " << i + 1 << ":\n" << diff;
    }
  };
  const std::string dir = nuvtest::SourceDir() + "tools/roundtrip/tests/";
  // A missing haven fails the test, whereas a missing pspp-convert or Python only leaves the PSPP
  // part out.
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") == 0) {
    const std::string out = maptest::PathOf("sav-haven.txt");
    ASSERT_EQ(
        std::system(("Rscript '" + dir + "read_sav.R' '" + sav + "' '" + out + "' >/dev/null 2>&1")
                        .c_str()),
        0);
    compare(ReadScriptOutput(out), "R haven");
  } else {
    ADD_FAILURE() << "R's haven is missing (scripts/install-deps installs it)";
  }
  if (std::system("command -v pspp-convert >/dev/null 2>&1") == 0 && HavePython()) {
    const std::string csv = maptest::PathOf("sav-pspp.csv"), out = maptest::PathOf("sav-pspp.txt");
    const std::string log = maptest::PathOf("sav-pspp.log");
    // The UTF-8 locale is set for this command alone, so the accents do not depend on the
    // machine's settings. The output goes to a log that is read only when the conversion fails,
    // and FAIL then ends the test before the imports are compared.
    if (std::system(
            ("LC_ALL=C.UTF-8 pspp-convert --labels '" + sav + "' '" + csv + "' >'" + log + "' 2>&1")
                .c_str()) != 0) {
      std::string why;
      platform::files::ReadFile(log, why);
      FAIL() << "pspp-convert: " << why;
    }
    ASSERT_EQ(
        std::system(("python3 '" + dir + "read_pspp_csv.py' '" + csv + "' '" + out + "'").c_str()),
        0);
    compare(ReadScriptOutput(out), "PSPP");
  }
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "ImportSavInverted" : "ImportSav");
    const std::string path = maptest::PathOf(inverted ? "sav-back-inv.qes" : "sav-back.qes");
    if (inverted) ASSERT_TRUE(CSPSSTools().ImportSavInverted(sav, path, true, 1036));
    auto q = ReadQes(path);
    CToolsData source(q.get(), path, 0);
    // The source is marked as inverted before CreateStructure is asked for the store, so the store
    // is made for that kind of file.
    if (inverted) ASSERT_TRUE(source.SetSourceType(CToolsData::inverted));
    auto store = source.CreateStructure();
    ASSERT_TRUE(store && store->Open(true));
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store->GetInterviewIds(ids));
    ASSERT_EQ(ids.size(), s_walked.size());
    // Cases are numbered by their position, not by their id, to give the same shape as the
    // scripts' output; the imported surveys can then go through compare unchanged.
    std::map<int, std::map<std::string, std::string>> cases;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      CMasqueSaisie m(q.get());
      ASSERT_TRUE(store->ReadMasque(m, ids[i], false));
      cases[static_cast<int>(i) + 1] = Answers(m);
    }
    compare(cases, inverted ? "ImportSavInverted" : "ImportSav");
  }
}
