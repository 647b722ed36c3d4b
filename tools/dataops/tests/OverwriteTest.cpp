// Answers overwritten from a delimited file, from a second survey and
// through an equivalence table, against a plain reading of what the file
// or survey says applied to the interviews read before; all or nothing,
// also when the writer is killed. The timing export against the stored
// durations; media answers written out as files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "InvertedFixture.h"
#include "OverwriteFixture.h"
#include "OdbcTestSupport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"

#include <sqlite3.h>

using namespace nuvratools;

namespace overwritetest {

// A field as a spreadsheet writes it: quoted when it holds the separator,
// a quote or a line end, its quotes doubled.
std::string QuoteOf(const std::string& field, char separator) {
  if (field.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (const char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string RowOf(const std::vector<std::string>& fields, char separator) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? std::string(1, separator) : "") + QuoteOf(fields[i], separator);
  return line + "\r\n";
}

int SlotOf(const CMasqueSaisie& m, const CQuestionnaire& q, const char* shortcut, const std::vector<std::int32_t>& loopCodes = {}) {
  const std::int32_t id = q.GetQuestion(q.FindQuestionByShortcut(shortcut)).GetCodeQuestion();
  return loopCodes.empty() ? m.TrouverCodeQuestion(id, 2, -1) : m.FindResponse(id, loopCodes);
}

std::vector<std::int32_t> CodesOf(const CQuestionnaire& q, const char* shortcut) {
  std::vector<std::int32_t> codes;
  q.GetQuestion(q.FindQuestionByShortcut(shortcut)).DonnerCodeModalites(codes, true);
  return codes;
}

}  // namespace overwritetest

using namespace overwritetest;

// The splitter by cases: a quoted field ends at its closing quote, a
// separator inside quotes stays in the field.
TEST(DelimitedFields, SplitByCases) {
  const struct {
    const char* line;
    const char* separators;
    std::vector<std::string> fields;
  } cases[] = {
      {"\"a\";b", ";", {"a", "b"}},
      {"a;;b", ";", {"a", "", "b"}},
      {"\"a;b\";c", ";", {"a;b", "c"}},
      {"\"never closed;x", ";", {"\"never closed;x"}},
      {"\"say \"\"hi\"\"\",2", ",", {"say \"hi\"", "2"}},
      {"a\tb,c", "\t,", {"a", "b", "c"}},
      {"", ";", {""}},
      {"a;", ";", {"a", ""}},
      {" a ; b ", ";", {" a ", " b "}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> fields;
    SplitDelimitedFields(c.line, c.separators, fields);
    EXPECT_EQ(fields, c.fields) << c.line;
  }
}

// Seeded interviews in both stores, overwritten from a file whose columns
// name a closed, a multiple (one cell and one column per response), an
// open answer with separators and quotes, a numeric, a date and questions
// in loops (two levels deep), the file written by Python's csv module where
// it is installed: every answer read back equals the file's, every other
// answer its value before.
TEST(OverwriteFromDelimited, AnswersEqualTheFileAndNothingElseChanges) {
  for (const auto& [inverted, multipleMode] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{false, 1}}) {
    SCOPED_TRACE(std::string(inverted ? "inverted" : "survey file") + " mode " + std::to_string(multipleMode));
    nuvtest::CTempFolder dir;
    const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 40, 90 + multipleMode);
    const auto data = DataOf(s, inverted);
    const std::vector<CMasqueSaisie> before = ReadAllOf(*data, s);
    const CQuestionnaire& q = *s.q;
    const std::vector<std::int32_t> sCodes = CodesOf(q, "S"), mCodes = CodesOf(q, "M"), lCodes = CodesOf(q, "L");
    std::vector<std::string> header = {"S", "O", "N", "D", "X16", "LN_2", "KO_3_2"};
    if (multipleMode == 0) header.push_back("M");
    else header.insert(header.end(), {"M_1", "M_2", "M_3", "M_4", "M_5"});
    std::string file = RowOf(header, ',');
    // The same rows for Python's csv module, fields and rows by control characters.
    std::string raw;
    const auto rawRow = [&](const std::vector<std::string>& fields) {
      for (std::size_t k = 0; k < fields.size(); ++k) raw += (k ? "\x1f" : "") + fields[k];
      raw += "\x1e";
    };
    rawRow(header);
    std::mt19937 rng(7);
    struct SExpected {
      std::int32_t s;
      std::vector<std::int32_t> m;
      std::string o, n, d, ln, ko;
    };
    std::map<int, SExpected> expected;  // by position
    for (int i = 0; i < 40; i += 3) {
      if (i % 7 == 6) continue;
      SExpected e;
      const int position = static_cast<int>(rng() % sCodes.size());
      e.s = sCodes[static_cast<std::size_t>(position)];
      std::vector<int> chosen = {static_cast<int>(rng() % 5)};
      if (rng() % 2) chosen.push_back((chosen[0] + 2) % 5);
      std::sort(chosen.begin(), chosen.end());
      for (const int c : chosen) e.m.push_back(mCodes[static_cast<std::size_t>(c)]);
      e.o = i % 2 ? "un, \"deux\" ; trois " + std::to_string(i) : std::string(5000, 'a' + static_cast<char>(i % 26));
      e.n = std::to_string(i) + ".25";
      e.d = "2024-03-" + std::to_string(10 + i % 15) + " 10:20:30";
      e.ln = std::to_string(i * 3);
      e.ko = "boucle " + std::to_string(i);
      std::vector<std::string> row = {std::to_string(position + 1), e.o, e.n, e.d, std::to_string(100001 + i), e.ln, e.ko};
      if (multipleMode == 0) {
        std::string cell;
        for (const int c : chosen) cell += (cell.empty() ? "" : ";") + std::to_string(c + 1);
        row.push_back(cell);
      } else {
        // The response columns hold positions; the unused ones stay empty.
        std::vector<std::string> cells(5);
        for (std::size_t k = 0; k < chosen.size(); ++k) cells[k * 2] = std::to_string(chosen[k] + 1);
        row.insert(row.end(), cells.begin(), cells.end());
      }
      file += RowOf(row, ',');
      rawRow(row);
      expected[i] = e;
    }
    const std::string csv = dir.File("answers.csv");
    ASSERT_TRUE(platform::files::WriteFileAtomic(csv, file));
    if (access("/usr/bin/python3", X_OK) == 0) {
      // Where Python is installed its csv writer makes the file.
      ASSERT_TRUE(platform::files::WriteFileAtomic(dir.File("rows.txt"), raw));
      const std::string command =
          "python3 -c \"import csv,sys\nrows=open(sys.argv[1],encoding='utf-8',newline='').read().split(chr(30))[:-1]\n"
          "w=csv.writer(open(sys.argv[2],'w',encoding='utf-8',newline=''))\n"
          "[w.writerow(r.split(chr(31))) for r in rows]\" '" + dir.File("rows.txt") + "' '" + csv + "'";
      ASSERT_EQ(std::system(command.c_str()), 0);
    }
    CMergeSurvey engine;
    CMergeSurvey::SOverwriteRun run;
    ASSERT_TRUE(engine.OverwriteFromDelimited(*data, csv, q.GetQuestion(q.FindQuestionByShortcut("X16")), ",", ";",
                                              multipleMode, true, false, 0, false, run))
        << engine.GetLastError();
    EXPECT_EQ(run.processed, static_cast<int>(expected.size()));
    EXPECT_EQ(run.errors, 0) << run.summary;
    const std::vector<CMasqueSaisie> after = ReadAllOf(*data, s);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      const auto hit = expected.find(static_cast<int>(i));
      if (hit == expected.end()) {
        EXPECT_EQ(invtest::View(after[i]), invtest::View(before[i])) << "interview " << i;
        continue;
      }
      const SExpected& e = hit->second;
      const CMasqueSaisie& m = after[i];
      EXPECT_EQ(m.GetReponse(SlotOf(m, q, "S")).GetCodes(), std::vector<std::int32_t>{e.s}) << i;
      std::vector<std::int32_t> mm = m.GetReponse(SlotOf(m, q, "M")).GetCodes();
      std::sort(mm.begin(), mm.end());
      EXPECT_EQ(mm, e.m) << i;
      EXPECT_EQ(m.GetReponse(SlotOf(m, q, "O")).GetReponse(), e.o) << i;
      EXPECT_EQ(std::stod(m.GetReponse(SlotOf(m, q, "N")).GetReponse()), std::stod(e.n)) << i;
      EXPECT_EQ(m.GetReponse(SlotOf(m, q, "D")).GetReponse(), e.d) << i;
      const int ln = SlotOf(m, q, "LN", {lCodes[1]});
      ASSERT_GE(ln, 0);
      EXPECT_EQ(m.GetReponse(ln).GetReponse(), e.ln) << i;
      const int ko = SlotOf(m, q, "KO", {lCodes[2], 2});
      ASSERT_GE(ko, 0);
      EXPECT_EQ(m.GetReponse(ko).GetReponse(), e.ko) << i;
      // Answers the file does not name are as they were.
      for (const char* other : {"A", "X15", "X17", "X18", "CQ"}) {
        for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
          const int qi = m.GetReponse(slot).GetQuestionIndex();
          if (qi != q.FindQuestionByShortcut(other) || m.GetReponse(slot).IsIteration()) continue;
          EXPECT_EQ(m.GetReponse(slot).GetReponse(), before[i].GetReponse(slot).GetReponse()) << other;
          EXPECT_EQ(m.GetReponse(slot).GetCodes(), before[i].GetReponse(slot).GetCodes()) << other;
        }
      }
      EXPECT_EQ(m.GetSeed(), before[i].GetSeed());
    }
    std::string report;
    ASSERT_TRUE(platform::files::ReadFile(run.reportPath, report));
    EXPECT_NE(report.find("Importation terminée. " + std::to_string(expected.size())), std::string::npos) << report;
  }
}

// Lines the report names: unknown and repeated responses, too few fields,
// an id that matches nothing, an empty id, a faulty column passed over.
TEST(OverwriteFromDelimited, ReportsWhatItCannotUse) {
  nuvtest::CTempFolder dir;
  const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 10, 3);
  const auto data = DataOf(s, false);
  const CQuestionnaire& q = *s.q;
  const std::string csv = dir.File("bad.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      csv,
      "X16\tM\tNOPE\tLN_9\n"
      "100001\t1;9\tx\t1\n"
      "100002\t2;2\tx\t1\n"
      "100003\t1\n"
      "999999\t1\tx\t1\n"
      "\t1\tx\t1\n"));
  CMergeSurvey engine;
  CMergeSurvey::SOverwriteRun run;
  ASSERT_TRUE(engine.OverwriteFromDelimited(*data, csv, q.GetQuestion(q.FindQuestionByShortcut("X16")), "\t", ";", 0,
                                            true, false, 0, false, run))
      << engine.GetLastError();
  EXPECT_EQ(run.processed, 2);
  EXPECT_EQ(run.errors, 5);
  std::string report;
  ASSERT_TRUE(platform::files::ReadFile(run.reportPath, report));
  for (const char* text : {"Ligne 2: Question M: Réponse inconnue '9'", "Ligne 3: Question M: Réponse '2' donnée deux fois",
                           "Ligne 4 : nombre de champs incorrecte  : Attendu(s) 4, Trouvé(s) 2",
                           "Ligne 5: pas de match pour ID '999999'", "Ligne 6: ID invalide ''"})
    EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
  ASSERT_EQ(engine.Messages().size(), 2u);
  EXPECT_NE(engine.Messages()[0].find("raccourci non reconnu"), std::string::npos);
  EXPECT_NE(engine.Messages()[1].find("boucle 'L': la réponse 9 est invalide"), std::string::npos);
  // Without the id column nothing is done.
  ASSERT_TRUE(platform::files::WriteFileAtomic(csv, "S\tM\n1\t1\n"));
  EXPECT_FALSE(engine.OverwriteFromDelimited(*data, csv, q.GetQuestion(q.FindQuestionByShortcut("X16")), "\t", ";", 0,
                                             true, false, 0, false, run));
  EXPECT_EQ(engine.GetLastError(), "La question identifiante n'a pas été trouvée !");
}

// A file that turns bad part-way (binary bytes, a 20 MB line, a missing
// file) leaves every interview as it was, on both stores, in bounded time.
TEST(OverwriteFromDelimited, AFailurePartWayWritesNothing) {
  nuvtest::CTempFolder dir;
  const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 12, 5);
  std::string good = "X16;O\n";
  for (int i = 0; i < 5; ++i) good += std::to_string(100001 + i) + ";changed\n";
  const struct {
    const char* what;
    std::string tail;
  } cases[] = {
      {"binary bytes", std::string("100006;x\0y\n", 11)},
      {"a line too long", std::string(20u << 20, 'x') + "\n"},
  };
  for (const bool inverted : {false, true}) {
    const auto data = DataOf(s, inverted);
    const std::vector<std::string> before = ViewsOf(ReadAllOf(*data, s));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string csv = dir.File("bad.csv");
      ASSERT_TRUE(platform::files::WriteFileAtomic(csv, good + c.tail));
      CMergeSurvey engine;
      CMergeSurvey::SOverwriteRun run;
      const auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(engine.OverwriteFromDelimited(*data, csv, s.q->GetQuestion(s.q->FindQuestionByShortcut("X16")), ";",
                                                 ",", 0, true, false, 0, false, run));
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
      EXPECT_NE(engine.GetLastError().find("Ligne 7"), std::string::npos) << engine.GetLastError();
      EXPECT_EQ(ViewsOf(ReadAllOf(*data, s)), before);
    }
    CMergeSurvey engine;
    CMergeSurvey::SOverwriteRun run;
    EXPECT_FALSE(engine.OverwriteFromDelimited(*data, dir.File("none.csv"), s.q->GetQuestion(0), ";", ",", 0, true,
                                               false, 0, false, run));
    EXPECT_NE(engine.GetLastError().find("Impossible d'ouvrir le fichier"), std::string::npos);
  }
}

// Each writer killed at random moments (the overwrite from a delimited
// file, from a second survey, the recode through a table): the survey reads
// as before or as after the whole run, never between, on both stores.
TEST(OverwriteFromDelimited, AKilledRunLeavesBeforeOrAfter) {
  for (const auto& [operation, inverted] : {std::pair{0, false}, std::pair{0, true}, std::pair{1, false},
                                            std::pair{1, true}, std::pair{2, false}, std::pair{2, true}}) {
    SCOPED_TRACE(std::string(operation == 0 ? "delimited" : operation == 1 ? "second survey" : "recode") +
                 (inverted ? ", inverted" : ", survey file"));
    nuvtest::CTempFolder dir;
    const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 60, 11);
    const SOverwriteSurvey second = MakeOverwriteSurvey(dir.File("second.qes"), 60, 12);
    std::string csv = "X16;O;N\n";
    for (int i = 0; i < 60; ++i) csv += std::to_string(100001 + i) + ";neuf " + std::to_string(i) + ";" + std::to_string(i) + "\n";
    const std::string path = dir.File("a.csv");
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, csv));
    std::map<std::string, std::string> table;
    for (const auto& m : ReadAllOf(*DataOf(s, false), s)) {
      const CReponse& o = m.GetReponse(SlotOf(m, *s.q, "O"));
      if (o.EstTypeReponseLisible()) table[o.GetReponse()] = "recodé";
    }
    // clang 14 captures no structured binding: the two are copied in by name.
    const auto run = [&, operation = operation, inverted = inverted](const SOverwriteSurvey& on) {
      const auto data = DataOf(on, inverted);
      CMergeSurvey engine;
      CMergeSurvey::SOverwriteRun result;
      if (operation == 0)
        return engine.OverwriteFromDelimited(*data, path, on.q->GetQuestion(on.q->FindQuestionByShortcut("X16")), ";",
                                             ",", 0, true, false, 0, false, result);
      if (operation == 1) return engine.OverwriteFromSurvey(*data, *DataOf(second, false), "X16", result);
      return engine.RecodeThroughTable(*data, on.ids, "O", "X17", table, false) == 0;
    };
    const std::vector<std::string> before = ViewsOf(ReadAllOf(*DataOf(s, inverted), s));
    // The result of a whole run, on a survey made from the same seed.
    std::vector<std::string> after;
    {
      const SOverwriteSurvey c = MakeOverwriteSurvey(dir.File("c.qes"), 60, 11);
      ASSERT_EQ(ViewsOf(ReadAllOf(*DataOf(c, inverted), c)), before);
      ASSERT_TRUE(run(c));
      after = ViewsOf(ReadAllOf(*DataOf(c, inverted), c));
    }
    ASSERT_NE(after, before);
    std::mt19937 rng(inverted ? 4 + operation : 2 + operation);
    for (int round = 0; round < 8; ++round) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) _exit(run(s) ? 0 : 1);
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 150000));
      kill(pid, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      const std::vector<std::string> now = ViewsOf(ReadAllOf(*DataOf(s, inverted), s));
      if (now != before) {
        ASSERT_EQ(now, after) << "round " << round;
        break;  // the run landed: later rounds would start from its result
      }
    }
  }
}

// Two surveys of the same questionnaire: the target's interviews take the
// source's answers of the same id, the first of a repeated source id; an
// interview without an id pairs with nothing.
TEST(OverwriteFromSurvey, PairsByIdAndCopiesEveryMatchedAnswer) {
  // Plain, with other-specify answers, with a table loop; on both stores.
  for (const auto& [inverted, kind] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{false, 1},
                                       std::pair{true, 1}, std::pair{false, 2}, std::pair{true, 2}}) {
    SCOPED_TRACE(std::string(inverted ? "inverted" : "survey file") +
                 (kind == 1 ? ", other-specify" : kind == 2 ? ", table loop" : ""));
    nuvtest::CTempFolder dir;
    const SOverwriteSurvey t = MakeOverwriteSurvey(dir.File("t.qes"), 21, 31, kind == 1, kind == 2);
    const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 14, 32, kind == 1, kind == 2);
    const auto target = DataOf(t, inverted);
    const auto source = DataOf(s, false);
    const std::vector<CMasqueSaisie> before = ReadAllOf(*target, t), src = ReadAllOf(*source, s);
    CMergeSurvey engine;
    CMergeSurvey::SOverwriteRun run;
    ASSERT_TRUE(engine.OverwriteFromSurvey(*target, *source, "X16", run)) << engine.GetLastError();
    const std::vector<CMasqueSaisie> after = ReadAllOf(*target, t);
    int paired = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Both surveys number their ids from 100001 and leave every seventh empty.
      const bool withSource = i < src.size() && i % 7 != 6;
      if (!withSource) {
        EXPECT_EQ(invtest::View(after[i]), invtest::View(before[i])) << i;
        continue;
      }
      ++paired;
      // Every answer the source has, at the same loop items, the target now
      // has; the header stays the target's.
      const CQuestionnaire& q = *t.q;
      for (int slot = 0; slot < src[i].GetNbreReponse(); ++slot) {
        const CReponse& r = src[i].GetReponse(slot);
        if (r.IsIteration() || r.GetQuestionIndex() < 0 || q.GetQuestion(r.GetQuestionIndex()).EstBoucle() ||
            !invtest::Reachable(src[i], slot) || !r.EstTypeReponseLisible())
          continue;
        std::vector<std::int32_t> items;
        src[i].GetLoopKeys(slot, items);
        const int at = after[i].FindResponse(q.GetQuestion(r.GetQuestionIndex()).GetCodeQuestion(), items);
        ASSERT_GE(at, 0) << i << " " << slot;
        std::vector<std::int32_t> want = r.GetCodes(), got = after[i].GetReponse(at).GetCodes();
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << i << " " << slot;
        EXPECT_EQ(after[i].GetReponse(at).GetReponse(), r.GetReponse()) << i << " " << slot;
      }
      EXPECT_EQ(after[i].GetSeed(), before[i].GetSeed());
    }
    EXPECT_EQ(run.processed, paired);
  }
}

// The equivalence table from a file and from an SQL query: the target open
// question of each chosen interview takes the table's text for the source's
// answer; unmatched answers stay unless copied; nothing else changes.
TEST(RecodeThroughTable, FromAFileAndFromSql) {
  nuvtest::CTempFolder dir;
  const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 30, 41);
  const auto data = DataOf(s, false);
  const std::vector<CMasqueSaisie> before = ReadAllOf(*data, s);
  const CQuestionnaire& q = *s.q;
  // Half the open answers seen get a replacement.
  std::map<std::string, std::string> table;
  for (std::size_t i = 0; i < before.size(); i += 2) {
    const CReponse& o = before[i].GetReponse(SlotOf(before[i], q, "O"));
    if (o.EstTypeReponseLisible() && !o.GetReponse().empty()) table[o.GetReponse()] = "code " + std::to_string(i);
  }
  ASSERT_GT(table.size(), 5u);
  std::string file;
  for (const auto& [k, v] : table) file += k + "\t" + v + "\tignored\n";
  file += "no separator line\n";
  const std::string path = dir.File("table.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, file));
  CMergeSurvey engine;
  std::map<std::string, std::string> read;
  ASSERT_TRUE(engine.ReadEquivalenceFile(path, "{TAB}", read)) << engine.GetLastError();
  EXPECT_EQ(read, table);
  std::string why;
  if (odbctest::Ready(why)) {
    const std::string db = odbctest::NewFile("table.db");
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_exec(h, "CREATE TABLE eq (k TEXT, v TEXT, extra INTEGER); CREATE TABLE one (k TEXT)", nullptr, nullptr, nullptr);
    for (const auto& [k, v] : table) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(h, "INSERT INTO eq VALUES (?, ?, 1)", -1, &st, nullptr);
      sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, v.c_str(), -1, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_finalize(st);
    }
    sqlite3_close(h);
    std::map<std::string, std::string> fromSql;
    ASSERT_TRUE(engine.ReadEquivalenceQuery(odbctest::DriverText(db), "SELECT k, v, extra FROM eq", fromSql))
        << engine.GetLastError();
    EXPECT_EQ(fromSql, table);
    EXPECT_FALSE(engine.ReadEquivalenceQuery(odbctest::DriverText(db), "SELECT k FROM one", fromSql));
    EXPECT_EQ(engine.GetLastError(), "Pas assez de champs dans la requête !");
  }
  for (const bool copyUnmatched : {false, true}) {
    SCOPED_TRACE(copyUnmatched ? "copy unmatched" : "matched only");
    std::vector<std::int32_t> chosen;
    auto store = data->CreateStructure();
    ASSERT_TRUE(store->Open(true));
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store->GetInterviewIds(ids));
    store.reset();
    const std::vector<CMasqueSaisie> was = ReadAllOf(*data, s);
    for (std::size_t i = 0; i < ids.size(); i += 3) chosen.push_back(ids[i]);
    int interviews = 0, answers = 0;
    ASSERT_EQ(engine.RecodeThroughTable(*data, chosen, "O", "X17", table, copyUnmatched, &interviews, &answers), 0)
        << engine.GetLastError();
    const std::vector<CMasqueSaisie> after = ReadAllOf(*data, s);
    int expectedAnswers = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      const CReponse& o = was[i].GetReponse(SlotOf(was[i], q, "O"));
      const CReponse& x = after[i].GetReponse(SlotOf(after[i], q, "X17"));
      std::string want = was[i].GetReponse(SlotOf(was[i], q, "X17")).GetReponse();
      if (i % 3 == 0 && o.EstTypeReponseLisible() && !o.GetReponse().empty()) {
        const auto hit = table.find(o.GetReponse());
        if (hit != table.end()) want = hit->second, ++expectedAnswers;
        else if (copyUnmatched) want = o.GetReponse(), ++expectedAnswers;
      }
      EXPECT_EQ(x.GetReponse(), want) << i;
      EXPECT_EQ(after[i].GetReponse(SlotOf(after[i], q, "O")).GetReponse(), o.GetReponse());
    }
    EXPECT_EQ(answers, expectedAnswers);
  }
  // Questions unknown or in different loops change nothing.
  const std::vector<std::string> now = ViewsOf(ReadAllOf(*data, s));
  EXPECT_EQ(engine.RecodeThroughTable(*data, s.ids, "O", "NOPE", table, false), -101);
  EXPECT_EQ(engine.RecodeThroughTable(*data, s.ids, "O", "LN", table, false), -102);
  std::vector<std::int32_t> withMissing = s.ids;
  withMissing.push_back(987654);
  EXPECT_EQ(engine.RecodeThroughTable(*data, withMissing, "O", "X17", table, true), -2);
  EXPECT_EQ(ViewsOf(ReadAllOf(*data, s)), now);
}

// The timing file: a header of shortcuts, a line per interview, each time
// the sum of the question's positive durations.
TEST(ExportTiming, EachTimeIsTheSumOfTheStoredDurations) {
  nuvtest::CTempFolder dir;
  SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 8, 51);
  CQuestionnaire& q = *s.q;
  {
    // Durations, some negative or zero, written into the survey.
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(false));
    std::mt19937 rng(3);
    for (const std::int32_t id : s.ids) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      for (int slot = 0; slot < m.GetNbreReponse(); ++slot)
        if (m.GetReponse(slot).EstTypeReponseLisible()) m.GetAdrReponse(slot)->SetDuration(static_cast<std::int32_t>(rng() % 40) - 5);
      std::int32_t w = id;
      ASSERT_TRUE(db.WriteMasque(q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true));
    }
  }
  const auto data = DataOf(s, false);
  const std::vector<CMasqueSaisie> all = ReadAllOf(*data, s);
  const std::string out = dir.File("timing.txt");
  CMergeSurvey engine;
  ASSERT_TRUE(engine.ExportTiming(*data, out, s.ids, "X16")) << engine.GetLastError();
  std::string text;
  ASSERT_TRUE(platform::files::ReadFile(out, text));
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    std::vector<std::string> fields;
    SplitDelimitedFields(line, "\t", fields);
    rows.push_back(fields);
  }
  ASSERT_EQ(rows.size(), all.size() + 1);
  ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(q.GetNbreQuestion()) + 2);
  EXPECT_EQ(rows[0][0], "X16");
  EXPECT_EQ(rows[0][1], "InterviewTiming");
  EXPECT_EQ(rows[0][2], q.GetQuestion(0).GetShortcut() + ".tim");
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::vector<long> times(static_cast<std::size_t>(q.GetNbreQuestion()));
    long total = 0;
    for (int slot = 0; slot < all[i].GetNbreReponse(); ++slot) {
      const CReponse& r = all[i].GetReponse(slot);
      if (r.GetQuestionIndex() >= 0 && r.GetDuration() > 0) {
        times[static_cast<std::size_t>(r.GetQuestionIndex())] += r.GetDuration();
        total += r.GetDuration();
      }
    }
    const CReponse& id = all[i].GetReponse(SlotOf(all[i], q, "X16"));
    EXPECT_EQ(rows[i + 1][0], id.EstTypeReponseLisible() ? id.GetReponse() : "") << i;
    EXPECT_EQ(rows[i + 1][1], std::to_string(total));
    for (std::size_t k = 0; k < times.size(); ++k) EXPECT_EQ(rows[i + 1][k + 2], std::to_string(times[k])) << i << " " << k;
  }
  // Seeds without an id question; a failed read leaves no file under the name.
  ASSERT_TRUE(engine.ExportTiming(*data, out, s.ids, ""));
  ASSERT_TRUE(platform::files::ReadFile(out, text));
  EXPECT_EQ(text.substr(0, 20), "Seed\tInterviewTiming");
  const std::string failed = dir.File("failed.txt");
  std::vector<std::int32_t> bad = s.ids;
  bad.push_back(424242);
  EXPECT_FALSE(engine.ExportTiming(*data, failed, bad, ""));
  EXPECT_FALSE(platform::files::PathExists(failed));
}

// Media answers of seeded interviews decoded and compared byte for byte;
// hostile answers (a bad extension, "..", "/", content that is not Base64)
// and an answer that names a file outside the folder are reported and
// skipped, and nothing is written outside the folder.
TEST(ExportMultimedia, FilesEqualTheAnswersAndNeverLeaveTheFolder) {
  nuvtest::CTempFolder dir;
  SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 16, 71);
  CQuestionnaire& q = *s.q;
  std::mt19937 rng(122);
  std::map<std::int32_t, std::string> media;  // id -> the bytes of O's file
  std::map<std::int32_t, std::string> extensionOf;
  const char* const hostile[] = {"../../evil:QUJD", "a/b:QUJD", "png:!!!!", "no colon here", "ex e:QUJD", ":QUJD"};
  {
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(false));
    for (std::size_t i = 0; i < s.ids.size(); ++i) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(db.ReadMasque(m, s.ids[i], false));
      CReponse& o = *m.GetAdrReponse(SlotOf(m, q, "O"));
      CReponse& name = *m.GetAdrReponse(SlotOf(m, q, "X17"));
      if (i % 4 == 3) {
        o.SetReponse(hostile[i / 4 % 6]);
      } else {
        std::string bytes(1 + rng() % 3000, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        const std::string ext = i % 2 ? "png" : "wav";
        o.SetReponse(ext + ":" + CStaticTools::EncodeFromBinary(bytes));
        media[s.ids[i]] = bytes;
        extensionOf[s.ids[i]] = ext;
      }
      o.SetState(CReponse::kStored);
      // A name part taken from an answer that tries to climb out.
      name.SetReponse(i % 3 == 0 ? "../../../tmp/x" : "n" + std::to_string(i));
      name.SetState(CReponse::kStored);
      std::int32_t w = s.ids[i];
      ASSERT_TRUE(db.WriteMasque(q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true));
    }
  }
  const auto data = DataOf(s, false);
  const std::string out = dir.File("media");
  ASSERT_TRUE(platform::files::CreateFolders(out));
  CMergeSurvey engine;
  const int files = engine.ExportMultimedia(*data, s.ids, out, "??X17??-??shortcut????id??", {q.FindQuestionByShortcut("O")});
  EXPECT_TRUE(engine.GetLastError().empty()) << engine.GetLastError();
  EXPECT_EQ(files, static_cast<int>(media.size()));
  EXPECT_EQ(engine.Messages().size(), 3u);  // "no colon" is no media answer
  std::size_t found = 0;
  for (const auto& e : std::filesystem::directory_iterator(out)) {
    ++found;
    const std::string name = e.path().filename().string();
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(e.path().string(), bytes));
    // The name ends with the interview id and its extension.
    bool matched = false;
    for (const auto& [id, want] : media)
      if (const std::string tail = "-O" + std::to_string(id) + "." + extensionOf[id];
          name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
        EXPECT_EQ(bytes, want) << name;
        matched = true;
      }
    EXPECT_TRUE(matched) << name;
  }
  EXPECT_EQ(found, media.size());
  EXPECT_FALSE(platform::files::PathExists(dir.File("evil")));
  // A failed read part-way: the files written are counted, the failure said.
  std::vector<std::int32_t> withMissing = s.ids;
  withMissing.insert(withMissing.begin() + 3, 777777);
  const std::string again = dir.File("again");
  ASSERT_TRUE(platform::files::CreateFolders(again));
  const int before = engine.ExportMultimedia(*data, withMissing, again, "??shortcut????id??", {q.FindQuestionByShortcut("O")});
  EXPECT_EQ(before, 3);
  EXPECT_NE(engine.GetLastError().find("777777"), std::string::npos);
}

// An export killed at random moments leaves in its folder only files equal
// to those of a whole export, and temporaries.
TEST(ExportMultimedia, AKilledExportLeavesWholeFilesOnly) {
  nuvtest::CTempFolder dir;
  SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 120, 93);
  CQuestionnaire& q = *s.q;
  std::mt19937 rng(93);
  {
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(false));
    for (const std::int32_t id : s.ids) {
      CMasqueSaisie m(s.q.get());
      ASSERT_TRUE(db.ReadMasque(m, id, false));
      CReponse& o = *m.GetAdrReponse(SlotOf(m, q, "O"));
      std::string bytes(20000 + rng() % 20000, '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      o.SetReponse("bin:" + CStaticTools::EncodeFromBinary(bytes));
      o.SetState(CReponse::kStored);
      std::int32_t w = id;
      ASSERT_TRUE(db.WriteMasque(q, m, w, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true));
    }
  }
  const auto data = DataOf(s, false);
  auto exportTo = [&](const std::string& folder) {
    std::filesystem::create_directory(folder);
    CMergeSurvey engine;
    return engine.ExportMultimedia(*data, s.ids, folder, "??shortcut????id??", {q.FindQuestionByShortcut("O")});
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(exportTo(dir.File("whole")), static_cast<int>(s.ids.size()));
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::map<std::string, std::string> whole;
  for (const auto& e : std::filesystem::directory_iterator(dir.File("whole"))) {
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(e.path().string(), bytes));
    whole[e.path().filename().string()] = bytes;
  }
  ASSERT_EQ(whole.size(), s.ids.size());
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = dir.File("killed" + std::to_string(round));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(exportTo(folder) > 0 ? 0 : 1);
    // The closing sync can take most of the run: the windows shrink to
    // reach the files being written too.
    const auto window = static_cast<std::uint32_t>(took.count() >> (round % 4)) + 1;
    usleep(static_cast<useconds_t>(rng() % window));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name[0] == '.') {
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
        continue;
      }
      std::string bytes;
      ASSERT_TRUE(whole.count(name)) << name;
      ASSERT_TRUE(platform::files::ReadFile(e.path().string(), bytes));
      EXPECT_TRUE(bytes == whole[name]) << name << " is not whole";
    }
  }
}

// The media decoder by cases.
TEST(ExportMultimedia, DecoderByCases) {
  const struct {
    const char* text;
    bool ok;
    const char* extension;
    const char* bytes;
  } cases[] = {
      {"png:QUJD", true, ".png", "ABC"},
      {"mp3:QU JD\r\n", true, ".mp3", "ABC"},
      {"png:", false, "", ""},
      {"../x:QUJD", false, "", ""},
      {"p\xC3\xA9:QUJD", false, "", ""},
      {"png:QUJD!", false, "", ""},
      {"averyveryverylongextension:QUJD", false, "", ""},
      {"nocolon", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string extension, bytes, why;
    EXPECT_EQ(DecodeMediaAnswer(c.text, extension, bytes, why), c.ok) << c.text;
    EXPECT_EQ(extension, c.extension) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
    EXPECT_EQ(why.empty(), c.ok) << c.text;
  }
}

namespace overwritetest {

// Every answer of `source` (outside loop questions themselves) stands at
// the same loop items in `copy`.
void ExpectAnswersCopied(const CMasqueSaisie& source, const CMasqueSaisie& copy, const CQuestionnaire& q,
                         const std::string& where) {
  for (int slot = 0; slot < source.GetNbreReponse(); ++slot) {
    const CReponse& r = source.GetReponse(slot);
    if (r.IsIteration() || r.GetQuestionIndex() < 0 || q.GetQuestion(r.GetQuestionIndex()).EstBoucle() ||
        !invtest::Reachable(source, slot) || !r.EstTypeReponseLisible())
      continue;
    std::vector<std::int32_t> items;
    source.GetLoopKeys(slot, items);
    const int at = copy.FindResponse(q.GetQuestion(r.GetQuestionIndex()).GetCodeQuestion(), items);
    ASSERT_GE(at, 0) << where << " slot " << slot;
    std::vector<std::int32_t> want = r.GetCodes(), got = copy.GetReponse(at).GetCodes();
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << where << " slot " << slot;
    EXPECT_EQ(copy.GetReponse(at).GetReponse(), r.GetReponse()) << where << " slot " << slot;
  }
}

}  // namespace overwritetest

// Each match mode, new and preserved ids, into a survey file and an
// inverted folder: the target keeps its interviews and gains one per
// selected source interview, equal to it answer by answer, with its seed,
// times and completion; preserved ids that are taken are refused first.
TEST(MergeInterviews, EveryModeCopiesTheSelectedInterviews) {
  for (const auto& [mode, inverted] : {std::pair{0, false}, std::pair{1, false}, std::pair{2, true}, std::pair{1, true}}) {
    SCOPED_TRACE("mode " + std::to_string(mode) + (inverted ? " inverted" : " survey file"));
    nuvtest::CTempFolder dir;
    const SOverwriteSurvey t = MakeOverwriteSurvey(dir.File("t.qes"), 6, 81);
    const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 9, 82);
    const auto target = DataOf(t, inverted);
    const auto source = DataOf(s, false);
    const std::vector<CMasqueSaisie> before = ReadAllOf(*target, t), src = ReadAllOf(*source, s);
    const std::vector<std::int32_t> chosen = {s.ids[1], s.ids[4], s.ids[8], s.ids[0]};
    CMergeSurvey engine;
    std::string summary;
    // The source's ids 1 to 9 meet the target's 1 to 6.
    EXPECT_FALSE(engine.MergeInterviews(*target, *source, chosen, mode, 1, false, summary));
    EXPECT_NE(engine.GetLastError().find("(2, 5, 1)"), std::string::npos) << engine.GetLastError();
    EXPECT_EQ(ViewsOf(ReadAllOf(*target, t)), ViewsOf(before));
    ASSERT_TRUE(engine.MergeInterviews(*target, *source, chosen, mode, 0, false, summary)) << engine.GetLastError();
    EXPECT_EQ(summary, "Importation terminée. 4 interview(s) - 0 erreur(s)");
    const std::vector<CMasqueSaisie> after = ReadAllOf(*target, t);
    ASSERT_EQ(after.size(), before.size() + chosen.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(invtest::View(after[i]), invtest::View(before[i]));
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      const std::size_t from = static_cast<std::size_t>(std::find(s.ids.begin(), s.ids.end(), chosen[k]) - s.ids.begin());
      const CMasqueSaisie& copy = after[before.size() + k];
      ExpectAnswersCopied(src[from], copy, *t.q, "copy " + std::to_string(k));
      EXPECT_EQ(copy.GetSeed(), src[from].GetSeed());
      EXPECT_EQ(copy.IsCompleted(), src[from].IsCompleted());
      EXPECT_EQ(copy.GetStartTime().m_status, src[from].GetStartTime().m_status);
    }
    EXPECT_EQ(ViewsOf(ReadAllOf(*source, s)), ViewsOf(src));  // kept: no delete asked
  }
}

// Preserved ids into an empty target, then taken out of the source.
TEST(MergeInterviews, PreservedIdsAndDeleteAfterCopy) {
  nuvtest::CTempFolder dir;
  const SOverwriteSurvey t = MakeOverwriteSurvey(dir.File("t.qes"), 0, 91);
  const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 7, 92);
  const auto target = DataOf(t, false);
  const auto source = DataOf(s, false);
  const std::vector<CMasqueSaisie> src = ReadAllOf(*source, s);
  const std::vector<std::int32_t> chosen = {s.ids[2], s.ids[5], s.ids[6]};
  CMergeSurvey engine;
  std::string summary;
  ASSERT_TRUE(engine.MergeInterviews(*target, *source, chosen, 1, 1, true, summary)) << engine.GetLastError();
  CDBStructure db(t.path);
  std::vector<std::int32_t> ids;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids));
  EXPECT_EQ(ids, chosen);
  CDBStructure sdb(s.path);
  std::vector<std::int32_t> left;
  ASSERT_TRUE(sdb.Open(true) && sdb.GetInterviewIds(left));
  EXPECT_EQ(left, (std::vector<std::int32_t>{s.ids[0], s.ids[1], s.ids[3], s.ids[4]}));
  const std::vector<CMasqueSaisie> after = ReadAllOf(*target, t);
  for (std::size_t k = 0; k < chosen.size(); ++k) ExpectAnswersCopied(src[static_cast<std::size_t>(chosen[k] - 1)], after[k], *t.q, std::to_string(k));
  // A mode that does not exist, or unequal questionnaires by position.
  EXPECT_FALSE(engine.MergeInterviews(*target, *source, {s.ids[0]}, 7, 0, false, summary));
  CQuestionnaire shorter(*s.q);
  shorter.RemoveQuestion(shorter.GetNbreQuestion() - 1);
  CToolsData other(&shorter, s.path, 0);
  EXPECT_FALSE(engine.MergeInterviews(*target, other, {s.ids[0]}, 0, 0, false, summary));
  EXPECT_EQ(engine.GetLastError(), "Les deux enquêtes n'ont pas le même nombre de questions");
}

// An import with delete after copy killed at random moments: every source
// interview is in the target, in the source, or in both; never in neither,
// and the target holds whole copies only.
TEST(MergeInterviews, AKilledImportLosesNoInterview) {
  std::mt19937 rng(109);
  int landed = 0;
  for (int round = 0; round < 10; ++round) {
    nuvtest::CTempFolder dir;
    const SOverwriteSurvey t = MakeOverwriteSurvey(dir.File("t.qes"), 0, 93);
    const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 40, 94);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const auto target = DataOf(t, false);
      const auto source = DataOf(s, false);
      CMergeSurvey engine;
      std::string summary;
      _exit(engine.MergeInterviews(*target, *source, s.ids, 0, 0, true, summary) ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 400000));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::set<std::int32_t> seeds;
    for (const auto& m : ReadAllOf(*DataOf(s, false), s)) seeds.insert(m.GetSeed());
    const std::vector<CMasqueSaisie> copies = ReadAllOf(*DataOf(t, false), t);
    EXPECT_TRUE(copies.empty() || copies.size() == s.ids.size()) << copies.size();
    for (const auto& m : copies) seeds.insert(m.GetSeed());
    EXPECT_EQ(seeds.size(), s.ids.size()) << "round " << round;
    landed += copies.empty() ? 0 : 1;
  }
  std::printf("imports landed before the kill: %d of 10\n", landed);
}

// Seven interviews merged three by three: two interviews, copy k of each
// question outside loops holding the answer of the k-th interview of the
// group (codes through the response positions), loops left out; a last
// incomplete group dropped; a killed run leaves no file or a whole one.
TEST(MergeConsecutiveInterviews, CopyKHoldsTheKthInterviewsAnswer) {
  nuvtest::CTempFolder dir;
  const SOverwriteSurvey s = MakeOverwriteSurvey(dir.File("s.qes"), 7, 116);
  const auto data = DataOf(s, false);
  const std::vector<CMasqueSaisie> src = ReadAllOf(*data, s);
  const CQuestionnaire& q = *s.q;
  const std::string merged = dir.File("merged.qes");
  CMergeSurvey engine;
  int count = 0;
  ASSERT_TRUE(engine.MergeConsecutiveInterviews(q, s.path, merged, 3, &count)) << engine.GetLastError();
  EXPECT_EQ(count, 2);
  CQuestionnaire out;
  ASSERT_TRUE(out.Read(merged)) << out.GetLastError();
  out.PreparerSaisie();
  std::vector<int> eligible;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CListe loops;
    if (q.GetQuestion(i).EstQuestion() && !q.IsQuestionInLoop(i, loops)) eligible.push_back(i);
  }
  ASSERT_EQ(out.GetNbreQuestion(), static_cast<int>(eligible.size()) * 3);
  std::set<std::string> names;
  for (int i = 0; i < out.GetNbreQuestion(); ++i) names.insert(out.GetQuestion(i).GetShortcut());
  EXPECT_EQ(names.size(), static_cast<std::size_t>(out.GetNbreQuestion()));
  CDBStructure db(merged);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> completed;
  ASSERT_TRUE(db.Open(true) && db.GetInterviewIds(ids, seeds, agents, completed));
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(seeds, (std::vector<std::int32_t>{1, 2}));
  for (std::size_t g = 0; g < 2; ++g) {
    EXPECT_TRUE(completed[g]);
    CMasqueSaisie m(&out);
    ASSERT_TRUE(db.ReadMasque(m, ids[g], false));
    for (std::size_t e = 0; e < eligible.size(); ++e)
      for (int k = 0; k < 3; ++k) {
        const CQuestion& from = q.GetQuestion(eligible[e]);
        const CQuestion& to = out.GetQuestion(static_cast<int>(e) * 3 + k);
        const CMasqueSaisie& was = src[g * 3 + static_cast<std::size_t>(k)];
        const CReponse& a = was.GetReponse(was.TrouverCodeQuestion(from.GetCodeQuestion(), 2, -1));
        const CReponse& b = m.GetReponse(m.TrouverCodeQuestion(to.GetCodeQuestion(), 2, -1));
        const std::string where = to.GetShortcut() + " group " + std::to_string(g);
        EXPECT_EQ(b.EstTypeReponseLisible(), a.EstTypeReponseLisible()) << where;
        if (!a.EstTypeReponseLisible()) continue;
        std::vector<std::int32_t> fromCodes, toCodes, want;
        from.DonnerCodeModalites(fromCodes, true);
        to.DonnerCodeModalites(toCodes, true);
        for (const std::int32_t c : a.GetCodes()) {
          const auto at = std::find(fromCodes.begin(), fromCodes.end(), c);
          if (c == -1) want.push_back(-1);
          else if (at != fromCodes.end()) want.push_back(toCodes[static_cast<std::size_t>(at - fromCodes.begin())]);
        }
        EXPECT_EQ(b.GetCodes(), want) << where;
        if (!from.EstAModalite()) EXPECT_EQ(b.GetReponse(), a.GetReponse()) << where;
      }
  }
  // Fewer interviews than n: the survey exists without interviews.
  const SOverwriteSurvey one = MakeOverwriteSurvey(dir.File("one.qes"), 1, 5);
  const std::string empty = dir.File("empty.qes");
  ASSERT_TRUE(engine.MergeConsecutiveInterviews(*one.q, one.path, empty, 2, &count));
  EXPECT_EQ(count, 0);
  CDBStructure edb(empty);
  ASSERT_TRUE(edb.Open(true) && edb.GetInterviewIds(ids));
  EXPECT_TRUE(ids.empty());
  EXPECT_FALSE(engine.MergeConsecutiveInterviews(q, s.path, dir.File("x.qes"), 1));
  // Killed at random moments: no file, or the whole survey.
  std::mt19937 rng(1160);
  for (int round = 0; round < 6; ++round) {
    const std::string target = dir.File("killed" + std::to_string(round) + ".qes");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CMergeSurvey child;
      _exit(child.MergeConsecutiveInterviews(q, s.path, target, 3) ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200000));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (platform::files::FileExists(target)) {
      CDBStructure k(target);
      std::vector<std::int32_t> kids;
      ASSERT_TRUE(k.Open(true) && k.GetInterviewIds(kids));
      EXPECT_EQ(kids.size(), 2u);
    }
    // The next run takes the killed run's half-built file away.
    CMergeSurvey again;
    ASSERT_TRUE(again.MergeConsecutiveInterviews(q, s.path, target, 3)) << again.GetLastError();
    const std::string name = "killed" + std::to_string(round) + ".qes";
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      const std::string entry = e.path().filename().string();
      if (entry.find(name) != std::string::npos) EXPECT_EQ(entry, name);
    }
  }
}
