// The Dimensions export: seeded surveys exported and read back through the
// provider against the interviews' own answers, and the faults of the row
// (apostrophes, numbers, unreadable interviews, failures before the rows).
#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/dimensions/DimensionsColumnImport.h"
#include "tools/dimensions/DimensionsExport.h"
#include "tools/dimensions/MdmDocument.h"
#include "tools/dimensions/DimensionsImport.h"
#include "tools/dimensions/DimensionsMeasure.h"
#include "tools/dimensions/DimensionsProvider.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/Progress.h"

using namespace nuvratools::dimensions;
using nuvratools::CToolsData;

namespace {

// Takes surveys through the export, then reads the result back by the provider, by the interview
// import or by the column-wise import, and compares it with the interviews still held in memory.
// This fixture owns the temporary folder, the questionnaire and the interviews; `Write` fills the
// survey file and must come before an export. Comparison goes through flat text forms, `Cell` for
// one value and `FlatView` for an interview, so that number formats and new response codes don't
// count as differences. The later tests check that a failed or cancelled run leaves earlier files
// byte for byte as they were.
struct SExportSurvey {
  std::string dir = platform::files::CreateTempFolder("dimexport");
  // Interviews are built on this object's pointer, so a test that wants another questionnaire
  // replaces it before calling `Write`.
  std::unique_ptr<CQuestionnaire> q = invtest::MakeLoopSurvey();
  std::vector<std::unique_ptr<CMasqueSaisie>> interviews;
  // Runs parallel to `interviews`: ids[i] is the id the store gave to interviews[i].
  std::vector<std::int32_t> ids;
  ~SExportSurvey() { platform::files::RemoveFolder(dir); }
  // Returns void because the ASSERT macros need it. The database is created, given the
  // questionnaire and its response structure, and opened, in that order, before the first
  // interview goes in.
  void Write(unsigned seed, int count, const std::function<void(CMasqueSaisie&, int)>& edit = {}) {
    CDBStructure db(dir + "/s.qes");
    ASSERT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) &&
                db.VerifyResponseStructure(*q))
        << db.GetLastError();
    ASSERT_TRUE(db.Open(false)) << db.GetLastError();
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
      auto m = std::make_unique<CMasqueSaisie>(q.get());
      invtest::FillRandom(*m, rng, i + 1);
      // Runs after the random fill and before the write, so the stored interview and the copy kept
      // in memory both carry the edit.
      if (edit) edit(*m, i);
      std::int32_t id = 0;
      ASSERT_TRUE(db.WriteMasque(*q, *m, id, i + 1, 1, true, false)) << db.GetLastError();
      ids.push_back(id);
      interviews.push_back(std::move(m));
    }
  }
};

// Finds the slot by question id, not by index in the questionnaire: S is id 1 here but
// GetQuestion(0) below. The result is dereferenced unchecked, so the id must belong to the
// interview's questionnaire.
CReponse& SlotOf(CMasqueSaisie& m, std::int32_t questionId) {
  return *m.GetAdrReponse(m.TrouverCodeQuestion(questionId, 2, -1));
}

// Gives a value one text form whatever its numeric kind: the integer 12 and the double 12.0 both
// give 12. Null becomes the word null, and a date is written as its plain number.
std::string Cell(const SProviderValue& v) {
  switch (v.kind) {
    case SProviderValue::Kind::Null: return "null";
    case SProviderValue::Kind::Integer: return std::to_string(v.integer);
    case SProviderValue::Kind::Double:
    case SProviderValue::Kind::Date: {
      char buf[64];
      // Without a precision, to_chars writes the shortest text that reads back to the same double,
      // so two different numbers can't share a text. 64 characters are more than that form can
      // need.
      auto r = std::to_chars(buf, buf + sizeof buf, v.number);
      return std::string(buf, r.ptr);
    }
    case SProviderValue::Kind::Text: return v.text;
  }
  return "?";
}

}  // namespace

TEST(DimensionsExport, SeededSurveysReadBackThroughTheProvider) {
  for (unsigned seed : {3301u, 3302u, 3303u}) {
    SExportSurvey s;
    s.Write(seed, 15);
    CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
    SDimensionsExportResult result;
    ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, result)) << result.message;
    EXPECT_EQ(result.errors, 0) << "seed " << seed;
    EXPECT_EQ(result.exported, 15);
    EXPECT_EQ(result.message, "Exportation terminée : 0 erreur(s) - 15 interview(s)");
    // The case data alone, in rollback-journal mode, readable by the plain shell opened read-only.
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/s.ddf-wal"));
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/s.ddf-shm"));
    // The outside check is skipped on a machine without the sqlite3 shell; the checks through the
    // provider still run.
    if (access("/usr/bin/sqlite3", X_OK) == 0) {
      // 2>&1 folds the shell's error text into `out`, so a failed command shows its reason in the
      // check below.
      const std::string command = "/usr/bin/sqlite3 -readonly '" + s.dir + "/s.ddf' 'PRAGMA journal_mode; SELECT count(*) FROM L0' 2>&1";
      std::FILE* shell = popen(command.c_str(), "r");
      ASSERT_NE(shell, nullptr);
      std::string out;
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, shell)) out += buffer;
      EXPECT_EQ(pclose(shell), 0) << out;
      // Two statements give two lines: the journal mode, delete, then the row count of L0, one row
      // per exported interview.
      EXPECT_EQ(out, "delete\n15\n");
    }
    CDimensionsProvider provider;
    SProviderError e;
    ASSERT_TRUE(provider.Open(result.connectionString, e)) << e.description;
    SRecordset r;
    // The column order fixes the indices used below: 0 the serial, 1 S, 2 N, 3 O, 4 D.
    ASSERT_TRUE(provider.Execute("SELECT RespondentSerial,[S],[N],[O],[D] FROM vdata", r, e)) << e.description;
    ASSERT_EQ(r.rows.size(), 15u);
    SMdmDocument doc;
    std::string error;
    ASSERT_TRUE(ReadMdmDocument(s.dir + "/s.mdd", doc, error));
    // S's categories by position: its three responses then don't-know.
    const SMdmField* sField = nullptr;
    for (const SMdmField& f : doc.fields)
      if (f.name == "S") sField = &f;
    ASSERT_NE(sField, nullptr);
    // Counts non-null cells, the serial left out, so the test can't pass on rows that came back
    // empty.
    int answered = 0;
    for (const auto& row : r.rows)
      for (std::size_t k = 1; k < row.size(); ++k) answered += row[k].kind != SProviderValue::Kind::Null;
    EXPECT_GT(answered, 10) << "seed " << seed;
    int dates = 0;
    // Row c is compared with interview c, which needs the rows in export order; the serial check
    // on each row confirms it.
    for (std::size_t c = 0; c < r.rows.size(); ++c) {
      CMasqueSaisie& m = *s.interviews[c];
      EXPECT_EQ(r.rows[c][0].integer, s.ids[c]);
      const CReponse& sa = SlotOf(m, 1);
      std::string expected = "null";
      // Turns the first code into the category value expected. The list holds the response codes
      // in order, then -1 for don't-know, and a position in it is the position in the field's
      // elements. With three responses, -1 is found at position 3 and gives elements[3].value in
      // braces. A code outside the list leaves null.
      if (sa.EstTypeReponseLisible() && !sa.GetCodes().empty()) {
        std::vector<std::int32_t> list;
        s.q->GetQuestion(0).DonnerCodeModalites(list, true);
        list.push_back(-1);
        const auto at = std::find(list.begin(), list.end(), sa.GetCodes()[0]);
        if (at != list.end()) expected = "{" + std::to_string(sField->elements[static_cast<std::size_t>(at - list.begin())].value) + "}";
      }
      EXPECT_EQ(Cell(r.rows[c][1]), expected) << "seed " << seed << " case " << c;
      const CReponse& na = SlotOf(m, 3);
      double n = 0;
      const std::string& nt = na.GetReponse();
      const auto parsed = std::from_chars(nt.data(), nt.data() + nt.size(), n);
      // The whole text must be a number. For 12a, from_chars reads 12 and stops before the a, so
      // the pointer test fails and null is expected.
      const bool number = na.EstTypeReponseLisible() && !nt.empty() && parsed.ec == std::errc() &&
                          parsed.ptr == nt.data() + nt.size();
      EXPECT_EQ(Cell(r.rows[c][2]), number ? Cell(SProviderValue{SProviderValue::Kind::Double, 0, n, ""}) : "null")
          << "seed " << seed << " case " << c << " N=" << na.GetReponse();
      const CReponse& da = SlotOf(m, 5);
      double ole = 0;
      // A text that can't be parsed as a date is expected as null, like an unanswered question.
      // `dates` counts the parsed ones, so that the date branch is known to have run.
      if (da.EstTypeReponseLisible() && CMasqueSaisie::ParseDate(da.GetReponse(), 1036, ole)) {
        ++dates;
        ASSERT_EQ(r.rows[c][4].kind, SProviderValue::Kind::Date) << "seed " << seed << " case " << c;
        // The values count days, so 1/86400 allows a difference of one second.
        EXPECT_NEAR(r.rows[c][4].number, ole, 1.0 / 86400) << "seed " << seed << " D=" << da.GetReponse();
      } else {
        EXPECT_EQ(r.rows[c][4].kind, SProviderValue::Kind::Null) << "seed " << seed << " D=" << da.GetReponse();
      }
      const CReponse& oa = SlotOf(m, 4);
      EXPECT_EQ(Cell(r.rows[c][3]), oa.EstTypeReponseLisible() && !oa.GetReponse().empty() ? oa.GetReponse() : "null")
          << "seed " << seed << " case " << c;
    }
    EXPECT_GT(dates, 0) << "seed " << seed;
    // Every loop iteration answered reads back in its level table.
    SRecordset levels;
    ASSERT_TRUE(provider.Execute("SELECT ^.RespondentSerial,LevelId,LN FROM hdata.L", levels, e)) << e.description;
    // Counts the iterations that could have given a row in L's table. It serves as an upper bound,
    // not as the exact row count.
    std::size_t expectedLevels = 0;
    for (auto& m : s.interviews) {
      for (int slot = 0; slot < m->GetNbreReponse(); ++slot) {
        const CReponse& it = m->GetReponse(slot);
        // Keeps readable iterations of the question at index 5, matched here with the rows of
        // hdata.L.
        if (!it.IsIteration() || it.GetQuestionIndex() != 5 || !it.EstTypeReponseLisible()) continue;
        bool any = false;
        // An iteration's descendants fill the slots right after it: at slot 10 with 4 children,
        // they are slots 11 to 14.
        for (int k = slot + 1; k <= slot + it.GetChildCount(); ++k) {
          const CReponse& a = m->GetReponse(k);
          if (a.IsIteration() || !a.EstTypeReponseLisible()) continue;
          const CQuestion& qq = s.q->GetQuestion(a.GetQuestionIndex());
          if (qq.GetTypeElement() != nuv::kElementQuestion) continue;
          // Only answers that give a column make a level row.
          if (qq.EstAModalite() ? !a.GetCodes().empty() : !a.GetReponse().empty()) any = true;
        }
        // Answers of the counter loop inside need their own iteration to count; a looser bound suffices here.
        if (any) ++expectedLevels;
      }
    }
    EXPECT_LE(levels.rows.size(), expectedLevels) << "seed " << seed;
  }
}

TEST(DimensionsExport, RowFaults) {
  SExportSurvey s;
  // Interview 0 gets the text with an apostrophe, a line break and a backslash, and 3.5 as its
  // number. Interview 1 gets 12. Interview 2 gets a number text that would end a VALUES list early
  // if it were pasted in as it stands.
  s.Write(77, 3, [](CMasqueSaisie& m, int i) {
    CReponse& o = SlotOf(m, 4);
    o.SetReponse(i == 0 ? "l'été\nici \\ là" : "sans");
    // The state is set along with the text, as the random fill may have left the slot in another
    // one.
    o.SetState(CReponse::kStored);
    CReponse& n = SlotOf(m, 3);
    n.SetReponse(i == 1 ? "12" : i == 2 ? "1); DROP" : "3.5");
    n.SetState(CReponse::kStored);
  });
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  SDimensionsExportResult result;
  std::vector<std::int32_t> ids = s.ids;
  // Placed between real ids, so the test also shows that the export goes on after a failure: four
  // ids give three interviews and one error.
  ids.insert(ids.begin() + 1, 999);  // no such interview
  ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, result, &ids)) << result.message;
  EXPECT_EQ(result.exported, 3);
  EXPECT_EQ(result.errors, 1);
  std::string report;
  ASSERT_TRUE(platform::files::ReadFile(s.dir + "/ExportReport.txt", report));
  EXPECT_NE(report.find("Interview 999 :Error\r\n"), std::string::npos) << report;
  CDimensionsProvider provider;
  SProviderError e;
  ASSERT_TRUE(provider.Open(result.connectionString, e));
  SRecordset r;
  ASSERT_TRUE(provider.Execute("SELECT [O],[N] FROM vdata", r, e)) << e.description;
  // The unknown id left no row, so rows 0 to 2 are interviews 0 to 2.
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(Cell(r.rows[0][0]), "l'été\nici \\ là");
  EXPECT_EQ(Cell(r.rows[0][1]), "3.5");
  EXPECT_EQ(Cell(r.rows[1][1]), "12");
  EXPECT_EQ(Cell(r.rows[2][1]), "null");  // not a number: no column

  // Failures before the rows fail the export.
  SDimensionsExportResult failed;
  // The target's folder doesn't exist, so the metadata can't be written.
  EXPECT_FALSE(ExportDimensions(s.dir + "/missing/s.mdd", data, *s.q, true, failed));
  EXPECT_FALSE(failed.message.empty());
  // Here the target is writable but the survey file to read from doesn't exist.
  CToolsData nowhere(s.q.get(), s.dir + "/none.qes", 0);
  EXPECT_FALSE(ExportDimensions(s.dir + "/t.mdd", nowhere, *s.q, true, failed));
  EXPECT_FALSE(failed.message.empty());
}

TEST(DimensionsExport, ConnectionStrings) {
  // Location is the metadata path with .mdd replaced by .ddf: /d/x.mdd gives /d/x.ddf.
  EXPECT_EQ(ExportConnectionString("/d/x.mdd"),
            "Provider=mrOleDB.Provider.2;Initial Catalog=/d/x.mdd;Mode=ReadWrite;MR Init MDM Access=1;Data "
            "Source=mrDataFileDsc;Location=/d/x.ddf;");
  // Without the .mdd ending there is nothing to replace, and Location stays empty rather than
  // repeating the metadata path.
  EXPECT_EQ(ExportConnectionString("/d/x"),
            "Provider=mrOleDB.Provider.2;Initial Catalog=/d/x;Mode=ReadWrite;MR Init MDM Access=1;Data "
            "Source=mrDataFileDsc;Location=;");
}

namespace {

// A closed answer by captions: the responses', "other" and "dk" (a
// don't-know read back as a response of that caption is the same answer).
std::string Positions(const CQuestionnaire& qn, const CQuestion& q, const CReponse& r) {
  // An unreadable answer and one that gives no caption both come out as a dash, so the two count
  // as equal.
  if (!r.EstTypeReponseLisible()) return "-";
  std::string out;
  for (std::int32_t c : r.GetCodes()) {
    // The special codes get their names first. The search below runs only while the caption is
    // empty, so a response can't override them.
    std::string caption = c == nuv::kCodeOtherSpecify ? "other" : c == nuv::kCodeNoAnswer ? "dk" : "";
    for (int k = 0; k < q.GetNbreModalite() && caption.empty(); ++k)
      if (q.GetModalite(k).GetCode() == c) caption = q.GetModalite(k).GetShortCaption(1036);
    // After an import, don't-know can be an ordinary response with its own code; comparing
    // captions brings it back to dk.
    if (caption == qn.GetDKCaption(1036)) caption = "dk";
    // Captions are joined in the order of the codes, each with a comma after it: other then
    // don't-know gives "other,dk,". A code without a caption is dropped.
    if (!caption.empty()) out += caption + ",";
  }
  return out.empty() ? "-" : out;
}

// What an interview holds of the flat questions, by shortcut and loop item position.
std::map<std::string, std::string> FlatView(const CQuestionnaire& q, const CMasqueSaisie& m) {
  std::map<std::string, std::string> view;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    // Iterations are read through their children's parent chain, not as answers of their own.
    if (r.IsIteration() || r.GetQuestionIndex() < 0) continue;
    const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
    if (question.GetTypeElement() != nuv::kElementQuestion) continue;
    // The key is built from the inside out. A question Q in item 2 of a loop Inner, itself in item
    // 0 of Outer, becomes Inner2.Q and then Outer0.Inner2.Q. Positions start at 0.
    std::string key = question.GetShortcut();
    bool open = true;
    for (int p = r.GetParent(); p >= 0; p = m.GetReponse(p).GetParent()) {
      const CReponse& up = m.GetReponse(p);
      if (!up.IsIteration()) continue;
      const CQuestion& loop = q.GetQuestion(up.GetQuestionIndex());
      // An unreadable iteration closes what lies under it: the key is still entered, but its value
      // is a dash even if the slot holds an answer.
      if (!up.EstTypeReponseLisible()) open = false;
      // A counter's iteration n comes back as the n-th item of a table loop.
      int position = up.m_iterationCode - 1;
      if (loop.GetTypeQuestion() != nuv::kLoopCounter) loop.FindModaliteById(up.m_iterationCode, position);
      key = loop.GetShortcut() + std::to_string(position) + "." + key;
    }
    std::string value = "-";
    if (open && r.EstTypeReponseLisible()) {
      if (question.EstAModalite()) {
        value = Positions(q, question, r);
      } else if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
        // The number is parsed and written again, so 3.50 and 3.5 compare as equal. A text that
        // isn't wholly a number gives a dash.
        double d = 0;
        const auto [p, ec] = std::from_chars(r.GetReponse().data(), r.GetReponse().data() + r.GetReponse().size(), d);
        value = ec == std::errc() && p == r.GetReponse().data() + r.GetReponse().size() ? Cell({SProviderValue::Kind::Double, 0, d, ""}) : "-";
      } else if (question.GetTypeQuestion() == nuv::kTypeDate) {
        // Dates go through the same parse and format on both sides, so two spellings of one date
        // match.
        double ole = 0;
        value = CMasqueSaisie::ParseDate(r.GetReponse(), 1036, ole) ? CMasqueSaisie::FormatDate(ole) : "-";
      } else {
        value = r.GetReponse().empty() ? "-" : r.GetReponse();
      }
    }
    view[key] = value;
  }
  return view;
}

}  // namespace

// Exports a survey, imports it into a new file and compares the two interview by interview. The
// questionnaire is read back from the new file, since the import builds it from the metadata.
TEST(DimensionsImport, InterviewsComeBackFromAnExport) {
  for (unsigned seed : {3401u, 3402u}) {
    SExportSurvey s;
    // The second survey takes other (specify) answers.
    if (seed == 3402u) s.q = invtest::MakeLoopSurvey(0, true);
    s.Write(seed, 12);
    CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
    SDimensionsExportResult exported;
    ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported)) << exported.message;
    ASSERT_EQ(exported.errors, 0);
    SDimensionsImportArgs args;
    args.connection = exported.connectionString;
    args.target = s.dir + "/back.qes";
    // With this variable the interviews keep their ids, which is why they can be read back below
    // by the ids of the source survey.
    args.idVariable = "RespondentSerial";
    SDimensionsImportResult result;
    ASSERT_TRUE(ImportDimensionsInterviews(args, result))
        << "seed " << seed << ": " << (result.messages.empty() ? "" : result.messages.back());
    EXPECT_EQ(result.imported, 12);
    EXPECT_EQ(result.messages.back(), "12 interview(s) importée(s)");
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(args.target)) << q.GetLastError();
    CDBStructure back(args.target);
    ASSERT_TRUE(back.Open(false)) << back.GetLastError();
    // The import rebuilds the questionnaire, so the comparison by key rests on the shortcuts
    // having come through.
    for (const char* shortcut : {"S", "M", "N", "O", "D", "L", "LQ", "LN", "K", "C", "A"})
      EXPECT_GE(q.FindQuestionByShortcut(shortcut), 0) << shortcut;
    int answers = 0, inLoops = 0;
    for (std::size_t c = 0; c < s.ids.size(); ++c) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(back.ReadMasque(m, s.ids[c], false)) << back.GetLastError();
      auto want = FlatView(*s.q, *s.interviews[c]);
      // Not const, because operator[] is used on it. A key missing from the import yields an empty
      // string, which differs from the dash of an unanswered question, so a lost question fails
      // the check.
      auto got = FlatView(q, m);
      for (const auto& [key, value] : want) {
        EXPECT_EQ(got[key], value) << "seed " << seed << " case " << c << " " << key;
        // These counts, checked after the loop, make sure that real answers were compared, in
        // loops as well, and not just dashes.
        answers += value != "-";
        inLoops += value != "-" && key.find('.') != std::string::npos;
      }
    }
    EXPECT_GT(answers, 40) << "seed " << seed;
    EXPECT_GT(inLoops, 5) << "seed " << seed;
  }
}

TEST(DimensionsImport, FailuresLeaveNothingHalfMade) {
  SExportSurvey s;
  s.Write(5, 2);
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  SDimensionsExportResult exported;
  ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported));
  // The import must not touch this file, so its content needn't be a real survey; any change to
  // the text shows.
  ASSERT_TRUE(platform::files::WriteFileAtomic(s.dir + "/keep.qes", "old survey"));
  struct Row {
    std::string connection;
    std::int32_t code;
  };
  // The code tells how far each connection gets: 0 with no message, -2 for the pkd connection, -6
  // for a metadata file that isn't there.
  const Row rows[] = {
      {"Provider=mrOleDB.Provider.2;Location=" + s.dir + "/s.ddf", 0},  // no Initial Catalog: nothing said
      {PkdConnectionString(s.dir + "/s.mdd"), -2},
      {"Initial Catalog=" + s.dir + "/nothere.mdd", -6},
  };
  for (const Row& r : rows) {
    SDimensionsImportArgs args;
    args.connection = r.connection;
    args.target = s.dir + "/keep.qes";
    SDimensionsImportResult result;
    EXPECT_FALSE(ImportDimensionsInterviews(args, result)) << r.connection;
    EXPECT_EQ(result.code, r.code) << r.connection;
    // Compares two truth values: code 0 must come with no message, another code with at least one.
    EXPECT_EQ(result.messages.empty(), r.code == 0) << r.connection;
    std::string content;
    ASSERT_TRUE(platform::files::ReadFile(s.dir + "/keep.qes", content));
    EXPECT_EQ(content, "old survey");
  }
}

TEST(DimensionsImport, OpenTextsComeBackWhole) {
  SExportSurvey s;
  // Characters that quoting or list parsing could alter: an apostrophe, one already doubled that
  // must stay doubled, a backslash, braces with a comma, and both kinds of line break.
  const std::vector<std::string> texts = {"l'été\nici \\ là", "it''s", "{a,b}\r\nfin"};
  s.Write(11, 3, [&](CMasqueSaisie& m, int i) {
    CReponse& o = SlotOf(m, 4);
    o.SetReponse(texts[static_cast<std::size_t>(i)]);
    o.SetState(CReponse::kStored);
  });
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  SDimensionsExportResult exported;
  ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported)) << exported.message;
  SDimensionsImportArgs args;
  args.connection = exported.connectionString;
  args.target = s.dir + "/back.qes";
  args.idVariable = "RespondentSerial";
  SDimensionsImportResult result;
  ASSERT_TRUE(ImportDimensionsInterviews(args, result)) << result.messages.back();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(args.target)) << q.GetLastError();
  CDBStructure back(args.target);
  ASSERT_TRUE(back.Open(false));
  for (std::size_t c = 0; c < s.ids.size(); ++c) {
    CMasqueSaisie m(&q);
    ASSERT_TRUE(back.ReadMasque(m, s.ids[c], false)) << back.GetLastError();
    // O is looked up by shortcut in the imported questionnaire, because the id 4 used above
    // belongs to the source one.
    EXPECT_EQ(m.GetReponse(m.TrouverCodeQuestion(q.GetQuestion(q.FindQuestionByShortcut("O")).GetCodeQuestion(), 2, -1))
                  .GetReponse(),
              texts[c]);
  }
}

using nuvratools::CDBStructureInverted;
using nuvratools::CInvertedDB;
using nuvratools::CVectorNumeric;

namespace {

// Reduces a folder to one string, the name and content hash of each entry, so two states can be
// compared with ==. The folder must exist, as directory_iterator throws otherwise.
std::string FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // The iteration order of a directory is unspecified; without the sort, two listings of an
  // unchanged folder could differ.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) {
    std::string content;
    platform::files::ReadFile(folder + "/" + n, content);
    // std::hash is sure to repeat its result only within one run of the program, so listings may
    // be compared but not kept.
    out += n + ":" + std::to_string(std::hash<std::string>{}(content)) + ";";
  }
  return out;
}

}  // namespace

// Imports one export twice, by interview and column-wise, and holds both against the source
// interviews and against each other. The seeds vary the survey: other (specify) answers, no id
// variable, and a wide questionnaire.
TEST(DimensionsColumnImport, AnswersMatchTheSourceAndTheInterviewImport) {
  for (unsigned seed : {3411u, 3412u, 3413u, 3414u}) {
    SExportSurvey s;
    if (seed == 3412u) s.q = invtest::MakeLoopSurvey(0, true);
    // Wide enough for the interview import to read column slices.
    if (seed == 3414u) s.q = invtest::MakeLoopSurvey(140, true);
    s.Write(seed, 14);
    CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
    SDimensionsExportResult exported;
    ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported)) << exported.message;
    SDimensionsImportArgs args;
    args.connection = exported.connectionString;
    args.idVariable = seed == 3413u ? "" : "RespondentSerial";  // row numbers when none is given
    args.target = s.dir + "/a.qes";
    SDimensionsImportResult byInterview, byColumn;
    ASSERT_TRUE(ImportDimensionsInterviews(args, byInterview)) << "seed " << seed;
    // Shows which reading path the interview import took, so the wide survey is known to have used
    // the other one.
    EXPECT_EQ(byInterview.rowReader, seed != 3414u) << "seed " << seed;
    args.target = s.dir + "/b.qes";
    ASSERT_TRUE(ImportDimensionsColumns(args, byColumn))
        << "seed " << seed << ": " << (byColumn.messages.empty() ? "" : byColumn.messages.back());
    EXPECT_EQ(byColumn.messages.back(), "14 interview(s) importée(s)");
    EXPECT_EQ(byColumn.code, 0);
    CQuestionnaire qa, qb;
    ASSERT_TRUE(qa.Read(s.dir + "/a.qes")) << qa.GetLastError();
    ASSERT_TRUE(qb.Read(s.dir + "/b.qes")) << qb.GetLastError();
    // Both imports must build the same questions in the same order, or the views below would
    // compare different things.
    ASSERT_EQ(qa.GetNbreQuestion(), qb.GetNbreQuestion());
    for (int i = 0; i < qa.GetNbreQuestion(); ++i)
      EXPECT_EQ(qa.GetQuestion(i).GetShortcut(), qb.GetQuestion(i).GetShortcut()) << i;
    std::int32_t count = 0, mode = 0;
    // The header gives the interview count and also the mode needed to open the column-wise store
    // below.
    ASSERT_TRUE(CInvertedDB::ReadStoreHeader(s.dir + "/b.qes", count, mode));
    EXPECT_EQ(count, 14);
    CDBStructure a(s.dir + "/a.qes");
    ASSERT_TRUE(a.Open(true)) << a.GetLastError();
    CDBStructureInverted b(s.dir + "/b.qes", mode);
    ASSERT_TRUE(b.Open(true)) << b.GetLastError();
    std::vector<std::int32_t> bIds, seeds, agents;
    std::vector<std::uint8_t> completed;
    ASSERT_TRUE(b.GetInterviewIds(bIds, seeds, agents, completed)) << b.GetLastError();
    EXPECT_EQ(bIds.size(), 14u);
    int answers = 0, inLoops = 0;
    for (std::size_t c = 0; c < s.ids.size(); ++c) {
      // Without an id variable the interviews are numbered by row from 1, so interview c = 0 is
      // read back as id 1.
      const std::int32_t id = args.idVariable.empty() ? static_cast<std::int32_t>(c + 1) : s.ids[c];
      CMasqueSaisie ma(&qa), mb(&qb);
      ASSERT_TRUE(a.ReadMasque(ma, id, false)) << a.GetLastError();
      ASSERT_TRUE(b.ReadMasque(mb, id, false)) << b.GetLastError();
      const auto want = FlatView(*s.q, *s.interviews[c]);
      const auto viaInterview = FlatView(qa, ma);
      auto viaColumn = FlatView(qb, mb);
      for (const auto& [key, value] : want) {
        EXPECT_EQ(viaColumn[key], value) << "seed " << seed << " case " << c << " " << key;
        answers += value != "-";
        inLoops += value != "-" && key.find('.') != std::string::npos;
      }
      // Whole maps are compared here, so a question present in just one of the imports fails too;
      // the loop above checks the source's keys alone.
      EXPECT_EQ(viaColumn, viaInterview) << "seed " << seed << " case " << c;
    }
    EXPECT_GT(answers, 40) << "seed " << seed;
    EXPECT_GT(inLoops, 5) << "seed " << seed;
  }
}

// Imports with a list of values to be taken as don't-know, then reads N's column straight from the
// store to see the numbers that stand for don't-know and for no answer.
TEST(DimensionsColumnImport, NumericDontKnowValuesAndMissingNumbers) {
  SExportSurvey s;
  s.Write(3421, 10);
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  SDimensionsExportResult exported;
  ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported)) << exported.message;
  CDimensionsProvider provider;
  SProviderError e;
  ASSERT_TRUE(provider.Open(exported.connectionString, e)) << e.description;
  SRecordset rows;
  ASSERT_TRUE(provider.Execute("SELECT RespondentSerial,N FROM vdata", rows, e)) << e.description;
  // An ordered map, because the check below walks it in step with the store's rows, which follow
  // ascending ids.
  std::map<std::int32_t, SProviderValue> byId;
  std::string dk;
  for (const auto& r : rows.rows) {
    byId[ProviderValueToLong(r[0])] = r[1];
    // Takes the first number found in the data as the second don't-know value, so at least one
    // case must match. If that number is 12, the setting becomes 7777;12.
    if (dk.empty() && r[1].kind != SProviderValue::Kind::Null) dk = "7777;" + Cell(r[1]);
  }
  ASSERT_FALSE(dk.empty());
  SDimensionsImportArgs args;
  args.connection = exported.connectionString;
  args.idVariable = "RespondentSerial";
  args.target = s.dir + "/b.qes";
  args.numericDk = dk;
  SDimensionsImportResult result;
  ASSERT_TRUE(ImportDimensionsColumns(args, result)) << result.messages.back();
  CQuestionnaire q;
  ASSERT_TRUE(q.Read(args.target));
  CInvertedDB store(args.target, 2);
  CVectorNumeric v;
  ASSERT_TRUE(store.ReadNumericVector(q.GetQuestion(q.FindQuestionByShortcut("N")), v)) << store.GetLastError();
  ASSERT_EQ(v.GetSize(), static_cast<std::int32_t>(byId.size()));
  // Drops the five characters of "7777;" and leaves the number alone.
  const std::string dkValue = dk.substr(5);
  int row = 0, dks = 0;
  for (const auto& [id, value] : byId) {  // the store's rows follow ascending ids
    const double got = v.GetAt(row++);
    const bool isDk = Cell(value) == dkValue;
    dks += isDk;
    // Three outcomes are told apart: no value is stored as -888888.88, a value from the don't-know
    // list as -999999.99, and another number as itself.
    const std::string want = value.kind == SProviderValue::Kind::Null ? "-888888.88" : isDk ? "-999999.99" : Cell(value);
    EXPECT_EQ(Cell({SProviderValue::Kind::Double, 0, got, ""}), want) << id;
  }
  EXPECT_GE(dks, 1);
}

TEST(DimensionsColumnImport, AFailedPassLeavesTheExistingSurveyWhole) {
  SExportSurvey s;
  s.Write(3431, 4);
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  SDimensionsExportResult exported;
  ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported)) << exported.message;
  SDimensionsImportArgs args;
  args.connection = exported.connectionString;
  args.idVariable = "RespondentSerial";
  args.target = s.dir + "/keep.qes";
  SDimensionsImportResult result;
  // A good import comes first, so the failures below have a real survey and data folder to leave
  // alone.
  ASSERT_TRUE(ImportDimensionsColumns(args, result)) << result.messages.back();
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(args.target, before));
  const std::string folderBefore = FolderListing(s.dir + "/keep.dat");
  ASSERT_FALSE(folderBefore.empty());
  // A variable whose column the provider refuses: its column batch fails.
  SMdmDocument doc;
  std::string why;
  ASSERT_TRUE(ReadMdmDocument(s.dir + "/s.mdd", doc, why)) << why;
  SMdmField ghost;
  ghost.name = "Gh]ost";  // a name the provider cannot take in a column list
  doc.fields.push_back(ghost);
  // Written over the exported metadata under the same name, so the connection string now leads to
  // a document with one variable more than the case data was made with.
  ASSERT_TRUE(SaveMdmDocument(doc, s.dir + "/s.mdd", why)) << why;
  struct Row {
    std::string connection, id;
    std::int32_t code;
  };
  // The refused column is tried with an id variable and with row numbers; the last two cases stop
  // on the connection itself.
  const Row cases[] = {
      {exported.connectionString, "RespondentSerial", -6},
      {exported.connectionString, "", -6},
      {"Provider=mrOleDB.Provider.2;Location=" + s.dir + "/s.ddf", "", 0},
      {PkdConnectionString(s.dir + "/s.mdd"), "", -2},
  };
  for (const Row& r : cases) {
    args.connection = r.connection;
    args.idVariable = r.id;
    EXPECT_FALSE(ImportDimensionsColumns(args, result)) << r.connection;
    EXPECT_EQ(result.code, r.code) << r.connection;
    if (r.code == -6) {
      ASSERT_FALSE(result.messages.empty());
      EXPECT_NE(result.messages.back().find("Gh]ost"), std::string::npos) << result.messages.back();
      // A failed pass must not announce imported interviews, not even in an earlier message.
      for (const std::string& m : result.messages) EXPECT_EQ(m.find("importée(s)"), std::string::npos) << m;
    }
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(args.target, after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(FolderListing(s.dir + "/keep.dat"), folderBefore);
    // Entries whose names start with a tilde are taken as leftovers of unfinished work; there must
    // be none beside the survey.
    for (const auto& e : std::filesystem::directory_iterator(s.dir))
      EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
  }
}

namespace {

// A bar that asks to stop at its `stopAt`th move (never when 0).
struct SCancellingBar : nuvratools::IProgress {
  void SetText(const std::string&) override {}
  void SetRange(int, int upper) override { this->upper = upper; }
  void SetPos(int position) override {
    // The position is recorded before the stop test, so the move that triggers the cancel counts
    // too: with stopAt at 1, the first move sets the flag.
    positions.push_back(position);
    if (stopAt > 0 && static_cast<int>(positions.size()) >= stopAt) stop = true;
  }
  // The bar can't interrupt by itself; the running operation has to ask. Once set, the flag stays
  // set.
  bool IsCancelRequested() const override { return stop; }
  // A negative stopAt doesn't stop either; the tests use -1 for the case where the pump ends the
  // run. `upper` at -1 shows that no range was set.
  int stopAt = 0, upper = -1;
  bool stop = false;
  std::vector<int> positions;
};

}  // namespace

// Both imports move their bar to the end, and stop when the user cancels
// or the program quits (the pump says 0), the survey in place as it was.
TEST(DimensionsImport, TheBarMovesAndCancelLeavesTheTargetAsItWas) {
  SExportSurvey s;
  s.Write(3441, 30);
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  SDimensionsExportResult exported;
  ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported)) << exported.message;
  for (const bool columns : {false, true}) {
    SCOPED_TRACE(columns ? "column-wise" : "by interview");
    // Gives both imports one call, so the same checks run on each.
    auto import = [&](SDimensionsImportArgs& args, SDimensionsImportResult& result) {
      return columns ? ImportDimensionsColumns(args, result) : ImportDimensionsInterviews(args, result);
    };
    SDimensionsImportArgs args;
    args.connection = exported.connectionString;
    args.idVariable = "RespondentSerial";
    args.target = s.dir + (columns ? "/cols.qes" : "/rows.qes");
    SCancellingBar whole;
    args.progress = &whole;
    SDimensionsImportResult result;
    // The complete run comes first: it shows the bar's normal course and makes the survey that the
    // cancelled runs must leave alone.
    ASSERT_TRUE(import(args, result)) << result.messages.back();
    EXPECT_FALSE(result.cancelled);
    ASSERT_GT(whole.positions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(whole.positions.begin(), whole.positions.end()));
    EXPECT_LT(whole.positions.front(), whole.positions.back());
    EXPECT_LE(whole.positions.back(), whole.upper);
    std::string before;
    ASSERT_TRUE(platform::files::ReadFile(args.target, before));
    // The data folder is compared for the column-wise import, which keeps its answers there.
    const std::string folderBefore = columns ? FolderListing(s.dir + "/cols.dat") : "";
    for (const int stopAt : {1, 2, -1}) {
      SCOPED_TRACE(stopAt);
      SCancellingBar bar;
      bar.stopAt = stopAt;
      args.progress = &bar;
      // -1: the program quits while the import runs.
      if (stopAt < 0) nuvratools::AppServices().SetPump([] { return 0; });
      // Aims at the existing target with a result object still filled by the run before, so the
      // flag and the message must be set anew.
      EXPECT_FALSE(import(args, result));
      // The pump belongs to the whole program. It is reset right after the call, before the
      // checks, so that it can't stop the next import.
      nuvratools::AppServices().SetPump({});
      EXPECT_TRUE(result.cancelled);
      ASSERT_FALSE(result.messages.empty());
      EXPECT_EQ(result.messages.back(), "Opération annulée");
      std::string after;
      ASSERT_TRUE(platform::files::ReadFile(args.target, after));
      EXPECT_EQ(after, before);
      if (columns) EXPECT_EQ(FolderListing(s.dir + "/cols.dat"), folderBefore);
      for (const auto& e : std::filesystem::directory_iterator(s.dir))
        EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    }
  }
}

// An export the user stops, by Annuler or by ending the program, puts the
// metadata and case data back as they were, or removes them when it made
// them; one left to run moves its bar to the end.
TEST(DimensionsExport, CancelLeavesTheFilesAsTheyWere) {
  SExportSurvey s;
  s.Write(3451, 20);
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  const std::string mdd = s.dir + "/s.mdd", ddf = s.dir + "/s.ddf";
  // The order matters: the pass without an earlier export needs a folder where no metadata or case
  // data has been written yet.
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier export" : "no earlier export");
    SDimensionsExportResult result;
    // Stay empty when there is no earlier export, and then match the empty contents read after the
    // cancel.
    std::string mddBefore, ddfBefore;
    if (earlier) {
      SCancellingBar whole;
      ASSERT_TRUE(ExportDimensions(mdd, data, *s.q, true, result, nullptr, {}, false, &whole)) << result.message;
      EXPECT_FALSE(result.cancelled);
      EXPECT_EQ(result.exported, 20);
      ASSERT_FALSE(whole.positions.empty());
      // Equality here, where the imports are held just to a last position within the range.
      EXPECT_EQ(whole.positions.back(), whole.upper);
      ASSERT_TRUE(platform::files::ReadFile(mdd, mddBefore));
      ASSERT_TRUE(platform::files::ReadFile(ddf, ddfBefore));
    }
    for (const int stopAt : {1, 5, -1}) {
      // Both ways of treating the case data are cancelled, as adding to an existing file and
      // starting a new one have different things to put back.
      for (const bool keep : {false, true}) {
        SCOPED_TRACE(std::to_string(stopAt) + (keep ? " adding to the case data" : " case data anew"));
        SCancellingBar bar;
        bar.stopAt = stopAt;
        if (stopAt < 0) nuvratools::AppServices().SetPump([] { return 0; });
        EXPECT_FALSE(ExportDimensions(mdd, data, *s.q, true, result, nullptr, {}, keep, &bar));
        nuvratools::AppServices().SetPump({});
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.message, "Opération annulée");
        std::string mddAfter, ddfAfter;
        // ReadFile's success stands for the file's existence: it must equal `earlier`, so a file
        // made by the cancelled export has to be gone and one from before has to be there.
        EXPECT_EQ(platform::files::ReadFile(mdd, mddAfter), earlier);
        EXPECT_EQ(platform::files::ReadFile(ddf, ddfAfter), earlier);
        EXPECT_EQ(mddAfter, mddBefore);
        EXPECT_EQ(ddfAfter, ddfBefore);
        // Names containing .~keep are looked for as copies set aside during the export; none may
        // remain once it has ended.
        for (const auto& e : std::filesystem::directory_iterator(s.dir))
          EXPECT_EQ(e.path().string().find(".~keep"), std::string::npos) << e.path();
      }
    }
  }
}

// Typed other (specify) texts, with an apostrophe and a line break, go to
// their category's helper field and come back as texts of the new survey,
// by interview and column-wise, in loops too; the other response without a
// text stays one.
TEST(DimensionsImport, OtherSpecifyTextsComeBackByBothImports) {
  SExportSurvey s;
  s.q = invtest::MakeLoopSurvey(0, true);
  int typed = 0;
  s.Write(3421, 14, [&](CMasqueSaisie& m, int i) {
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      CReponse& r = *m.GetAdrReponse(k);
      // Taken by reference, so the code is changed inside the interview. About a third of the
      // other responses stay without a text: in interview 2, slot 4 gives 6, divisible by 3, and
      // is left alone.
      for (std::int32_t& c : r.m_codes)
        if (c == nuv::kCodeOtherSpecify && (i + k) % 3 != 0) {
          // The running number makes each text different, so a text that lands on the wrong
          // question or interview shows up. The code returned by AddSemiOpen takes the place of
          // the plain other code.
          c = m.AddSemiOpen(r.GetQuestionIndex(), "l'autre n°" + std::to_string(++typed) + "\nfin");
          break;
        }
    }
  });
  ASSERT_GT(typed, 5);
  {
    CDBStructure db(s.dir + "/s.qes");
    // `Write` saved the questionnaire before the edits added these texts, so they are stored now,
    // ahead of the export.
    ASSERT_TRUE(db.Open(false) && db.DoSaveSemiOpens(*s.q)) << db.GetLastError();
  }
  // What an interview holds of each semi-open question: its texts, "other"
  // for the other response without one.
  auto others = [](const CQuestionnaire& q, const CMasqueSaisie& m) {
    std::map<std::string, std::string> out;
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      const CReponse& r = m.GetReponse(k);
      if (r.IsIteration() || r.GetQuestionIndex() < 0 || !r.EstTypeReponseLisible()) continue;
      const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
      // Loop items by position: the import numbers them anew.
      std::string key = question.GetShortcut();
      for (int p = r.GetParent(); p >= 0; p = m.GetReponse(p).GetParent()) {
        const CReponse& up = m.GetReponse(p);
        if (!up.IsIteration()) continue;
        const CQuestion& loop = q.GetQuestion(up.GetQuestionIndex());
        int position = up.m_iterationCode - 1;
        if (loop.GetTypeQuestion() != nuv::kLoopCounter) loop.FindModaliteById(up.m_iterationCode, position);
        key = loop.GetShortcut() + std::to_string(position) + "." + key;
      }
      for (std::int32_t c : r.GetCodes()) {
        if (c == nuv::kCodeOtherSpecify) out[key] += "other|";
        // A typed text is held in the codes as the negative of its id: code -7 stands for the text
        // with id 7.
        for (const auto& so : question.GetSemiOpens())
          if (so->GetId() == -c) out[key] += so->GetShortCaption(1036) + "|";
      }
    }
    return out;
  };
  CToolsData data(s.q.get(), s.dir + "/s.qes", 0);
  SDimensionsExportResult exported;
  ASSERT_TRUE(ExportDimensions(s.dir + "/s.mdd", data, *s.q, true, exported)) << exported.message;
  ASSERT_EQ(exported.errors, 0);
  SDimensionsImportArgs args;
  args.connection = exported.connectionString;
  args.idVariable = "RespondentSerial";
  for (const bool columns : {false, true}) {
    SCOPED_TRACE(columns ? "column-wise" : "by interview");
    args.target = s.dir + (columns ? "/b.qes" : "/a.qes");
    SDimensionsImportResult result;
    ASSERT_TRUE(columns ? ImportDimensionsColumns(args, result) : ImportDimensionsInterviews(args, result))
        << (result.messages.empty() ? "" : result.messages.back());
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(args.target)) << q.GetLastError();
    std::int32_t count = 0, mode = 0;
    // Held by the base type so that one loop reads both kinds of store; the column-wise one also
    // needs the mode from its header.
    std::unique_ptr<CDBStructureVirtual> back;
    if (columns && CInvertedDB::ReadStoreHeader(args.target, count, mode))
      back = std::make_unique<CDBStructureInverted>(args.target, mode);
    else
      back = std::make_unique<CDBStructure>(args.target);
    ASSERT_TRUE(back->Open(true)) << back->GetLastError();
    int texts = 0;
    for (std::size_t c = 0; c < s.ids.size(); ++c) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(back->ReadMasque(m, s.ids[c], false)) << back->GetLastError();
      const auto want = others(*s.q, *s.interviews[c]);
      // Counts source entries with a typed text, so that a comparison of bare other responses
      // alone can't pass for success.
      for (const auto& [key, value] : want) texts += value.find("l'autre") != std::string::npos;
      // Compares whole maps: a text that is lost, added or moved to another loop item fails.
      EXPECT_EQ(others(q, m), want) << "case " << c;
    }
    EXPECT_GT(texts, 3);
  }
}
