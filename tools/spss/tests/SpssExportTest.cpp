// The .sav export and import, read and written by PSPP: seeded random
// interviews of every question kind (loops, other (specify), ranked and
// per-response multiples, dates of the three kinds, a 70,000-character open
// answer) exported from a .qes and from its inverted store and compared,
// case by case, with what the interviews hold; files PSPP writes imported
// through both entry points; a survey exported then imported comes back equal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "InvertedFixture.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/spssio/SpssIo.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/datastore/ToolsData.h"
#include "tools/spss/SPSSTools.h"

using namespace nuvratools;

namespace {

// Both programs are needed because different helpers run them: PsppCases calls pspp-convert,
// PsppDictionary and the import tests call pspp. The shell's status is 0 when both lookups
// succeed; anything else makes the callers skip.
bool HavePspp() { return std::system("command -v pspp >/dev/null 2>&1 && command -v pspp-convert >/dev/null 2>&1") == 0; }

// PSPP reads and writes texts in the locale's character set: in the C locale
// every accented letter becomes "?", so it always runs under UTF-8.
int RunPspp(const std::string& command) {
  // The prefix sets LC_ALL for the one command that follows, so the locale of the test process
  // stays as it was.
  return std::system(("LC_ALL=C.UTF-8 " + command).c_str());
}

// The folder is made at the first call and shared by the tests of this process, so a new test must
// choose file names that no other test uses.
std::string Dir() {
  static std::string d = platform::files::CreateTempFolder("spssexport");
  return d;
}

// One pass with a single state, inside or outside quotes, starting from one empty row. The line
// a,"x,""y""" gives two cells, a and x,"y": the comma inside the quotes is kept as text and each
// doubled quote stands for one.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The extra ++i steps over the second quote of the pair; without it that quote would be read
      // next as the end of the quoted cell.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(cell), cell.clear();
    } else if (c == '\n') {
      // A line end closes the cell and opens a new row at once, so a text ending in a newline
      // leaves an empty last row, which is dropped after the loop.
      rows.back().push_back(cell), cell.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      // Outside quotes a carriage return is dropped, so lines ended by CR LF give the same cells
      // as lines ended by LF; inside quotes it is kept.
      cell += c;
    }
  }
  // Closes a last line that has no newline. For "a," the current cell is empty but its row already
  // holds a, so the empty second cell is still added.
  if (!cell.empty() || !rows.back().empty()) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The first row holds the variable names and the cases follow, so callers expect one row more than
// there are interviews. A failed conversion gives no rows at all, which those size checks catch.
std::vector<std::vector<std::string>> PsppCases(const std::string& sav) {
  const std::string csv = sav + ".csv";
  // Removed first so that a result of an earlier run at the same path cannot be read as this
  // one's.
  std::remove(csv.c_str());
  const std::string cmd = "pspp-convert '" + sav + "' '" + csv + "' >/dev/null 2>&1";
  if (RunPspp(cmd) != 0) return {};
  std::string text;
  platform::files::ReadFile(csv, text);
  return ReadCsv(text);
}

// Writes a two-command syntax file, runs it and returns the listing as text. On failure the marker
// text comes back instead, so the searches for formats and labels fail and print it.
std::string PsppDictionary(const std::string& sav) {
  const std::string sps = sav + ".sps", out = sav + ".txt";
  platform::files::WriteFileAtomic(sps, "GET FILE='" + sav + "'.\nDISPLAY DICTIONARY.\n");
  const std::string cmd = "pspp -O format=txt -o '" + out + "' '" + sps + "' >/dev/null 2>&1";
  if (RunPspp(cmd) != 0) return "<pspp failed>";
  std::string text;
  platform::files::ReadFile(out, text);
  return text;
}

// Writes a number as the CSV shows it: whole values without decimals (12 gives "12"), others with
// up to ten significant digits and no trailing zeros (2.50 gives "2.5"). The bound of 1e15 keeps
// the cast within the range of long long.
std::string Num(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return CStaticTools::FormatDoubleAsEnglish("%.10g", v);
}

// S closed (DK), M multiple, R ranked (max 3), N numeric (2 decimals), O open,
// BIG open of 32767, D0/D1/D2 dates of the three kinds, X closed with other
// (specify), loop L (3 items) { LQ closed, LN numeric, counter K (2) { KO open } }.
std::unique_ptr<CQuestionnaire> MakeSurvey() {
  using namespace nuv;
  using invtest::Add;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  // Questions are added in the order of their ids, so id n sits at index n - 1. Expected relies on
  // it: GetQuestion(10) is the loop L, id 11. Inserting a question in the middle shifts those
  // indexes and the expected header.
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3)->m_allowDK = true;
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 4);
  m->m_multiple = true;
  m->m_maxResponses = 3;
  CQuestion* r = Add(*q, 3, kElementQuestion, kTypeClosed, 1, "R", 4);
  r->m_multiple = r->m_ranked = true;
  // Three ranks give three variables, R_1 to R_3, each holding a position. M is limited to three
  // answers as well but still gets four variables, one yes/no per response.
  r->m_maxResponses = 3;
  Add(*q, 4, kElementQuestion, kTypeNumeric, 1, "N")->m_length = 2;
  Add(*q, 5, kElementQuestion, kTypeOpen, 1, "O");
  Add(*q, 6, kElementQuestion, kTypeOpen, 1, "BIG")->m_length = 32767;
  Add(*q, 7, kElementQuestion, kTypeDate, 1, "D0")->m_dateKind = 0;
  // 32767 bytes is the widest string variable a .sav can hold, so an answer longer than that has
  // to continue in a second variable.
  Add(*q, 8, kElementQuestion, kTypeDate, 1, "D1")->m_dateKind = 1;
  Add(*q, 9, kElementQuestion, kTypeDate, 1, "D2")->m_dateKind = 2;
  CQuestion* x = Add(*q, 10, kElementQuestion, kTypeClosed, 1, "X", 2);
  // Adds one more possible code after the two ordinary responses, at position 3, and a second
  // variable for the text.
  x->m_semiOpen = true;
  Add(*q, 11, kElementLoop, kLoopIteration, 1, "L", 3)->m_maxResponses = 3;
  Add(*q, 12, kElementQuestion, kTypeClosed, 2, "LQ", 2);
  Add(*q, 13, kElementQuestion, kTypeNumeric, 2, "LN");
  Add(*q, 14, kElementLoop, kLoopCounter, 2, "K")->m_maxResponses = 2;
  Add(*q, 15, kElementQuestion, kTypeOpen, 3, "KO");
  return q;
}

// The interviews are built on the questionnaire that q owns, so q is declared before them: members
// are destroyed in reverse order and the interviews go first. Moving a Survey is fine, since the
// questionnaire itself stays at its address. interviews[i] and ids[i] describe the same interview.
struct Survey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::unique_ptr<CMasqueSaisie>> interviews;
  std::vector<std::int32_t> ids;
};

// Creates a survey file, fills it with seeded random interviews and keeps each one in memory, so
// tests compare what a reader finds with the answers that were stored. The seed belongs in failure
// messages, to run the same case again.
Survey WriteSurvey(const std::string& name, unsigned seed, int count) {
  Survey s;
  s.path = Dir() + "/" + name + ".qes";
  s.q = MakeSurvey();
  CDBStructure db(s.path);
  // The steps depend on each other and && stops at the first that fails: the database, then the
  // questionnaire in it, then the response structure that follows from the questionnaire. EXPECT
  // is used because the ASSERT macros return nothing and cannot stand in a function that returns a
  // value.
  EXPECT_TRUE(db.CreateDatabase(s.q->GetFileVersion()) && db.DoSaveQuestionnaire(*s.q) &&
              db.VerifyResponseStructure(*s.q))
      << db.GetLastError();
  EXPECT_TRUE(db.Open(false)) << db.GetLastError();
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    auto m = std::make_unique<CMasqueSaisie>(s.q.get());
    invtest::FillRandom(*m, rng, i + 1);
    if (i == 0) {
      // The long answer and an other (specify) answer.
      CReponse& big = *m->GetAdrReponse(m->TrouverCodeQuestion(6, 2, -1));
      // Longer than the two variables of BIG together: 2 x 32767 = 65534, so the last 4466
      // characters do not fit. The state is set along with the text, so the answer counts as given
      // whatever the random fill had left there.
      big.m_text = std::string(70000, 'z');
      big.m_state = CReponse::kStored;
      CReponse& other = *m->GetAdrReponse(m->TrouverCodeQuestion(10, 2, -1));
      // Replaces whatever was drawn. In the list of X this code comes after its two responses, so
      // the exported value is 3.
      other.m_codes = {nuv::kCodeOtherSpecify};
      other.m_state = CReponse::kStored;
    }
    // 0 goes in for a new interview and the number the store gave it comes back in the same
    // variable. Passing an existing number writes over that interview, as the codings test does.
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, *m, id, i + 1, 1, true, false)) << db.GetLastError();
    s.ids.push_back(id);
    s.interviews.push_back(std::move(m));
  }
  return s;
}

// The expected cells of one interview, variable by variable, from the
// interview's own answers looked up by question and loop items.
std::vector<std::string> Expected(const CQuestionnaire& q, const CMasqueSaisie& m) {
  // The cells must be added in the order of the exported variables, since the comparison goes by
  // position: first the questions outside the loops, then the loop questions.
  std::vector<std::string> cells;
  auto slotOf = [&](std::int32_t id, std::vector<std::int32_t> codes) { return m.FindResponse(id, codes); };
  // Covers both ways an answer can be absent: no slot for these loop items (a negative index), or
  // a slot that holds no readable answer. The slot is tested first because it is used as an index
  // right after.
  auto readable = [&](int slot) { return slot >= 0 && m.GetReponse(slot).EstTypeReponseLisible(); };
  // The order here defines the exported values: ordinary responses, then other (specify), then
  // don't know. S has three responses and allows don't know, so don't know is value 4.
  auto closedList = [&](const CQuestion& question) {
    std::vector<std::int32_t> codes;
    question.DonnerCodeModalites(codes, true);
    if (question.m_semiOpen) codes.push_back(nuv::kCodeOtherSpecify);
    if (question.m_allowDK) codes.push_back(nuv::kCodeNoAnswer);
    return codes;
  };
  // Positions count from 1, which leaves 0 free to mean that the code is not in the list.
  auto position = [](const std::vector<std::int32_t>& list, std::int32_t code) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == code) return static_cast<int>(i) + 1;
    return 0;
  };
  // A closed answer is exported as its position, not its code. An unreadable answer gives position
  // 0 and so a single space, which is how an unset numeric value appears in the CSV.
  auto single = [&](const CQuestion& question, int slot) {
    const int p = readable(slot) ? position(closedList(question), m.GetReponse(slot).GetReponseAModalite()) : 0;
    cells.push_back(p ? std::to_string(p) : " ");
  };
  // Three results: the number, -1 when an answer was given but does not read as a number (the
  // default numericNonResponse), and a space when there is no answer.
  auto number = [&](int slot) {
    double v = 0;
    cells.push_back(readable(slot) && CStaticTools::EstDouble(m.GetReponse(slot).GetReponse(), v, true) ? Num(v)
                    : readable(slot) ? "-1"
                                     : " ");
  };
  // Takes the slice that belongs to one variable. For the 70,000-character answer, from = 32767
  // gives characters 32767 to 65533. The test on from is needed because substr throws when the
  // start lies past the end. A missing text is an empty cell, not a space.
  auto text = [&](int slot, std::size_t from, std::size_t width) {
    const std::string t = readable(slot) ? m.GetReponse(slot).GetReponse() : "";
    cells.push_back(from < t.size() ? t.substr(from, width) : "");
  };
  auto date = [&](const CQuestion& question, int slot) {
    double ole = 0;
    if (!readable(slot) || !CMasqueSaisie::ParseDate(m.GetReponse(slot).GetReponse(), 1036, ole)) {
      cells.push_back(" ");
      return;
    }
    // The date is a count of days whose fraction is the time of day: 0.5 x 86400 = 43200 seconds,
    // or 12:00:00. Most times have no exact binary fraction, so the product is rounded; cutting it
    // could show one second less.
    const long seconds = std::lround((ole - std::floor(ole)) * 86400.0);
    char buf[64];
    const std::string day = CMasqueSaisie::FormatDate(std::floor(ole)).substr(0, 10);  // YYYY-MM-DD
    // Rearranges the day into the form the CSV uses: 2020-07-14 becomes 07/14/2020.
    const std::string mdy = day.substr(5, 2) + "/" + day.substr(8, 2) + "/" + day.substr(0, 4);
    std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    // Kind 1 shows the day alone, kind 2 the time alone, and the remaining kind 0 both, separated
    // by a space.
    cells.push_back(question.m_dateKind == 1 ? mdy : question.m_dateKind == 2 ? std::string(buf) : mdy + " " + buf);
  };
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    const std::int32_t id = question.GetCodeQuestion();
    const int slot = slotOf(id, {});
    switch (id) {
      case 1: single(question, slot); break;
      case 2: {
        std::vector<std::int32_t> codes;
        if (readable(slot)) m.GetReponse(slot).GetReponseAModalite(codes);
        // One cell per response: 1 if chosen, 0 if not. When the question has no answer the cells
        // are blank instead, so "none of these" and "not answered" stay distinct.
        for (std::int32_t c : closedList(question))
          cells.push_back(!readable(slot) ? " " : std::find(codes.begin(), codes.end(), c) != codes.end() ? "1" : "0");
        break;
      }
      case 3: {
        std::vector<std::int32_t> codes;
        if (readable(slot)) m.GetReponse(slot).GetReponseAModalite(codes);
        // Cell t holds the position of the answer ranked t + 1. With two answers ranked, the third
        // cell is blank.
        for (std::size_t t = 0; t < 3; ++t)
          cells.push_back(t < codes.size() ? std::to_string(position(closedList(question), codes[t])) : " ");
        break;
      }
      case 4: number(slot); break;
      case 5: text(slot, 0, 1024); break;
      case 6: text(slot, 0, 32767), text(slot, 32767, 32767); break;
      case 7: case 8: case 9: date(question, slot); break;
      // X fills two variables: the position, then the text that goes with other (specify). That
      // text is expected to be empty in each interview, the first one included.
      case 10: single(question, slot), cells.push_back(""); break;
      case 11: {
        std::vector<std::int32_t> chosen;
        m.DonnerTouteReponseBoucle(slot, chosen);
        // Unlike M, there is no blank here: an item of the loop that was not chosen gives 0 even
        // when nothing was chosen.
        for (std::int32_t c : closedList(question))
          cells.push_back(std::find(chosen.begin(), chosen.end(), c) != chosen.end() ? "1" : "0");
        break;
      }
      default: break;
    }
  }
  // Loop questions, occurrence by occurrence (items of L, then of K).
  std::vector<std::int32_t> items;
  q.GetQuestion(10).DonnerCodeModalites(items, true);
  // The question is the outer loop, so the occurrences of LQ come together before those of LN. For
  // KO the item of L changes more slowly than the count of K: KO is item 1 count 1, KO2 item 1
  // count 2, KO3 item 2 count 1.
  for (int id : {12, 13, 14, 15})
    for (std::int32_t l : items) {
      if (id == 12) single(q.GetQuestion(11), slotOf(12, {l}));
      if (id == 13) number(slotOf(13, {l}));
      if (id == 14) {
        const int k = slotOf(14, {l});
        std::vector<std::int32_t> chosen;
        if (readable(k)) m.DonnerTouteReponseBoucle(k, chosen);
        // A counter loop is exported as how many times it ran, one number per item of L, and not
        // as a yes/no variable per turn.
        cells.push_back(readable(k) ? std::to_string(chosen.size()) : " ");
      }
      if (id == 15)
        for (std::int32_t k = 1; k <= 2; ++k) text(slotOf(15, {l, k}), 0, 1024);
    }
  return cells;
}

// Selects the whole questionnaire, loops included. The set only says which questions to export;
// variables still come out in questionnaire order, with S first although BIG sorts before it.
std::set<std::string> AllShortcuts(const CQuestionnaire& q) {
  std::set<std::string> s;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) s.insert(q.GetQuestion(i).GetShortcut());
  return s;
}

}  // namespace

// Exports the same interviews once from the survey file and once from an inverted store, and
// compares both with one set of expected cells, so a difference between the stores shows up as a
// failure under the name of its source.
TEST(SpssExport, EveryKindReadBackByPsppEqualsTheInterviewsFromBothStores) {
  if (!HavePspp()) GTEST_SKIP() << "pspp is not installed (scripts/install-deps installs it): export check skipped";
  const unsigned seed = 2901;
  Survey s = WriteSurvey("every", seed, 12);
  // The same interviews in an inverted store beside a second survey file.
  const std::string invPath = Dir() + "/every_inv.qes";
  {
    CDBStructure db(invPath);
    ASSERT_TRUE(db.CreateDatabase(s.q->GetFileVersion()) && db.DoSaveQuestionnaire(*s.q));
    CDBStructureInverted inv(invPath, 2);
    ASSERT_TRUE(inv.Open(false)) << inv.GetLastError();
    for (std::size_t i = 0; i < s.interviews.size(); ++i) {
      // New interviews of this store, numbered 1..n as the survey file's are.
      CMasqueSaisie copy(*s.interviews[i]);
      // With the copies numbered afresh, s.ids picks the same interviews in the same order from
      // both sources.
      copy.SetInterviewId(0);
      std::int32_t id = 0;
      ASSERT_TRUE(inv.WriteMasque(*s.q, copy, id, 1, 1, true, false)) << inv.GetLastError();
    }
    // Written interviews may still be waiting at this point. The flush is checked here so that a
    // write error is reported as such, and not later as missing cases in the export.
    ASSERT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  }
  struct Source {
    std::string name;
    std::unique_ptr<CToolsData> data;
  } sources[2];
  sources[0] = {"qes", std::make_unique<CToolsData>(s.q.get(), s.path, 0)};
  sources[1] = {"inverted", std::make_unique<CToolsData>(s.q.get(), invPath, 0)};
  ASSERT_TRUE(sources[1].data->SetSourceType(CToolsData::inverted));
  for (Source& src : sources) {
    const std::string sav = Dir() + "/every_" + src.name + ".sav";
    CSPSSTools tools;
    SSavExportOptions o;
    o.language = 1036;
    o.silent = true;
    // Otherwise BIG would be widened to its 70,000-character answer, and two variables would no
    // longer be enough to hold it.
    o.openWidthIsLimit = true;  // the widths as given: the longest answer is cut and reported
    ASSERT_TRUE(tools.ExportSav(sav, *src.data, *s.q, AllShortcuts(*s.q), s.ids, o))
        << src.name << ": " << (tools.GetMessages().empty() ? "" : tools.GetMessages().back());
    // The 70,000-character answer is reported (61554) and fills both variables.
    ASSERT_FALSE(tools.GetMessages().empty());
    EXPECT_NE(tools.GetMessages()[0].find("la réponse est trop longue (70000)"), std::string::npos);
    const auto rows = PsppCases(sav);
    ASSERT_EQ(rows.size(), s.ids.size() + 1) << src.name;
    // With keepUnderscores off, the further variables of a question take a plain number after its
    // name and the first keeps the bare name: BIG, BIG2. The codings test sets keepUnderscores and
    // preventReindexing and gets BIG_1 and BIG_2 for the same question.
    const std::vector<std::string> header = {"S", "M_1", "M_2", "M_3", "M_4", "R_1", "R_2", "R_3", "N", "O",
                                             "BIG", "BIG2", "D0", "D1", "D2", "X", "X2", "L_1", "L_2", "L_3",
                                             "LQ", "LQ2", "LQ3", "LN", "LN2", "LN3", "K", "K2", "K3",
                                             "KO", "KO2", "KO3", "KO4", "KO5", "KO6"};
    EXPECT_EQ(rows[0], header);
    for (std::size_t c = 0; c < s.ids.size(); ++c) {
      const std::vector<std::string> expected = Expected(*s.q, *s.interviews[c]);
      // Must stop the test when sizes differ, since the loop below indexes both rows by the same
      // counter.
      ASSERT_EQ(rows[c + 1].size(), expected.size()) << "seed " << seed << " case " << c;
      for (std::size_t v = 0; v < expected.size(); ++v) {
        EXPECT_EQ(rows[c + 1][v], expected[v]) << src.name << " seed " << seed << " case " << c << " variable "
                                               << header[v];
      }
    }
    const std::string dict = PsppDictionary(sav);
    // Formats do not show in the cells, so they are searched in the dictionary listing. Of the
    // string variables, O and KO have A1024, the two parts of BIG have A32767, and the text of X
    // has A255.
    for (const char* part : {"F8.0", "F10.2", "DATETIME20.0", "DATE20", "TIME20", "A1024", "A32767", "A255",
                             "Oui", "Non", "M-M0", "-1"})
      EXPECT_NE(dict.find(part), std::string::npos) << part << "\n" << dict.substr(0, 3000);
  }
}

TEST(SpssExport, UnreadableInterviewsFailTheExportAndKeepThePreviousFile) {
  Survey s = WriteSurvey("unread", 7, 3);
  CToolsData data(s.q.get(), s.path, 0);
  const std::string sav = Dir() + "/unread.sav";
  // A recognisable content in place of an earlier export; finding it unchanged at the end shows
  // that the failed run did not touch the target.
  ASSERT_TRUE(platform::files::WriteFileAtomic(sav, "previous"));
  CSPSSTools tools;
  SSavExportOptions o;
  o.silent = true;
  std::vector<std::int32_t> ids = s.ids;
  // Put second, after an interview that can be read, so the failure comes once the cases have been
  // started and not before the first one.
  ids.insert(ids.begin() + 1, 999);  // no such interview
  EXPECT_FALSE(tools.ExportSav(sav, data, *s.q, AllShortcuts(*s.q), ids, o));
  ASSERT_FALSE(tools.GetMessages().empty());
  EXPECT_NE(tools.GetMessages().back().find("999"), std::string::npos);
  std::string content;
  platform::files::ReadFile(sav, content);
  EXPECT_EQ(content, "previous");
}

TEST(SpssExport, EmptySelectionAndNameRefusals) {
  Survey s = WriteSurvey("empty", 3, 2);
  CToolsData data(s.q.get(), s.path, 0);
  CSPSSTools tools;
  SSavExportOptions o;
  o.silent = true;
  // No question chosen: a committed file without variables.
  const std::string sav = Dir() + "/empty.sav";
  // The empty sets are the questions and the interviews. Having nothing to export counts as
  // success, not as an error.
  ASSERT_TRUE(tools.ExportSav(sav, data, *s.q, {}, {}, o));
  // (Neither ReadStat nor PSPP reads a file without variables back, so only its header is checked.)
  std::string bytes;
  platform::files::ReadFile(sav, bytes);
  // These four characters open a .sav file, so the header was really written.
  EXPECT_EQ(bytes.substr(0, 4), "$FL2");
  // A long separator with a long shortcut: the library refuses the name (61540).
  CQuestion* m = s.q->GetAdrQuestion(1);
  // With underscores kept, 62 characters plus the three of the separator make 65 before the
  // response number is added, past the 64 bytes that a variable name may have. M is the question
  // to use because it is multiple and its variables need that suffix.
  m->SetShortcut(std::string(62, 'M'));
  o.separator = "___";
  o.keepUnderscores = true;
  CSPSSTools refused;
  EXPECT_FALSE(refused.ExportSav(Dir() + "/refused.sav", data, *s.q, AllShortcuts(*s.q), s.ids, o));
  ASSERT_FALSE(refused.GetMessages().empty());
  EXPECT_NE(refused.GetMessages().back().find("Erreur lors de la creation de la variable"), std::string::npos);
  EXPECT_FALSE(platform::files::FileExists(Dir() + "/refused.sav"));
}

TEST(SpssImport, PsppFilesThroughBothEntryPoints) {
  if (!HavePspp()) GTEST_SKIP() << "pspp is not installed (scripts/install-deps installs it): import check skipped";
  const std::string sav = Dir() + "/pspp.sav";
  const std::string sps = Dir() + "/make.sps";
  // The third case has unset values, marked by a dot, and a brand without a label. Scores -1 and
  // 99 and brand 9 are declared missing. The variable long repeats note: 1500 characters twice is
  // 3000, cut to its width of 2000, and "short" becomes "shortshort".
  std::string syntax =
      "DATA LIST LIST /brand (F1.0) score (F12.0) ratio (F8.2) day (DATE11) hour (TIME8) at (DATETIME20) "
      "note (A2000).\n"
      "BEGIN DATA\n"
      "1 10 1.5 14-JUL-2020 14:30:15 \"01-JAN-2021 08:00:00\" \"" + std::string(1500, 'n') + "\"\n"
      "2 -1 2.25 01-FEB-1999 00:00:01 \"31-DEC-1999 23:59:59\" short\n"
      "7 99 . . . . \"\"\n"
      "9 5 3 01-JAN-2000 12:00:00 \"29-FEB-2024 12:34:56\" x\n"
      "END DATA.\n"
      "VARIABLE LABELS brand 'Marque préférée' score 'Note'.\n"
      "VALUE LABELS brand 1 'Café' 2 'Thé' 9 'NSP'.\n"
      "MISSING VALUES score (-1, 99) brand (9).\n"
      "STRING long (A2000).\nCOMPUTE long = CONCAT(RTRIM(note), RTRIM(note)).\n"
      "SAVE OUTFILE='" + sav + "'.\n";
  ASSERT_TRUE(platform::files::WriteFileAtomic(sps, syntax));
  ASSERT_EQ(RunPspp("pspp '" + sps + "' >/dev/null 2>&1"), 0);
  // Both entry points must produce the same survey from the same file, so they share the
  // expectations; the single difference allowed is spelled out at the fourth case.
  for (bool inverted : {false, true}) {
    const std::string qes = Dir() + (inverted ? "/imported_inv.qes" : "/imported.qes");
    CSPSSTools tools;
    ASSERT_TRUE(inverted ? tools.ImportSavInverted(sav, qes, false, 1036) : tools.ImportSav(sav, qes, false, 1036))
        << (tools.GetMessages().empty() ? "" : tools.GetMessages().back());
    CQuestionnaire q;
    ASSERT_TRUE(q.Read(qes));
    ASSERT_EQ(q.GetNbreQuestion(), 8);
    const CQuestion& brand = q.GetQuestion(0);
    EXPECT_EQ(brand.GetTypeQuestion(), nuv::kTypeClosed);
    EXPECT_EQ(brand.GetLongCaption(1036), "Marque préférée");
    // 1, 2, 9 labelled; the unlabelled 7 became a response of its own.
    ASSERT_EQ(brand.GetNbreModalite(), 4) << inverted;
    EXPECT_EQ(q.GetQuestion(1).m_length, 3);  // F12.0: three decimals
    EXPECT_EQ(q.GetQuestion(2).m_length, 2);
    EXPECT_EQ(q.GetQuestion(3).m_dateKind, 1);
    EXPECT_EQ(q.GetQuestion(4).m_dateKind, 2);
    EXPECT_EQ(q.GetQuestion(5).m_dateKind, 0);
    EXPECT_EQ(q.GetQuestion(3).GetTypeQuestion(), nuv::kTypeDate);
    EXPECT_EQ(q.GetQuestion(6).GetTypeQuestion(), nuv::kTypeOpen);
    CToolsData data(&q, qes, 0);
    if (inverted) {
      // Has to come before CreateStructure, so that the store opened is the one the import has
      // just filled.
      ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
    }
    std::unique_ptr<CDBStructureVirtual> store = data.CreateStructure();
    ASSERT_TRUE(store && store->Open(true)) << (store ? store->GetLastError() : "");
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(store->GetInterviewIds(ids));
    ASSERT_EQ(ids.size(), 4u);
    std::vector<std::string> seen;
    for (std::int32_t id : ids) {
      CMasqueSaisie m(&q);
      ASSERT_TRUE(store->ReadMasque(m, id, false)) << store->GetLastError();
      std::string line;
      // Builds one line per interview, so that a whole case is compared at once: "|-" for no
      // answer, the caption for a closed question, otherwise the text.
      for (int i = 0; i < q.GetNbreQuestion(); ++i) {
        const CReponse& r = m.GetReponse(m.TrouverCodeQuestion(q.GetQuestion(i).GetCodeQuestion(), 2, -1));
        if (!r.EstTypeReponseLisible()) {
          line += "|-";
          continue;
        }
        if (q.GetQuestion(i).EstAModalite() && r.GetCodes().empty()) {
          line += "|()";  // a missing value: an empty answer
        } else if (q.GetQuestion(i).EstAModalite()) {
          const CModalite* resp = nullptr;
          q.GetQuestion(i).FindModaliteById(r.GetReponseAModalite(), resp);
          // The caption is compared and not the code, because the import is free to number the
          // responses. A code that matches no response shows as "?".
          line += "|" + (resp ? resp->GetShortCaption(1036) : std::string("?"));
        } else {
          // Long texts are replaced by their length, 1500 for the first note, which keeps a
          // failure message readable.
          line += "|" + (r.GetReponse().size() > 40 ? std::to_string(r.GetReponse().size()) : r.GetReponse());
        }
      }
      seen.push_back(line);
    }
    // A day without a time comes back at midnight, and a time without a day on 2000-01-01, as the
    // fourth and fifth fields show.
    EXPECT_EQ(seen[0], "|Café|10|1.5|2020-07-14 00:00:00|2000-01-01 14:30:15|2021-01-01 08:00:00|1500|2000") << inverted;
    EXPECT_EQ(seen[1], "|Thé|-|2.25|1999-02-01 00:00:00|2000-01-01 00:00:01|1999-12-31 23:59:59|short|shortshort") << inverted;
    // An empty string is no answer; the inverted store keeps no empty closed answer.
    EXPECT_EQ(seen[2], "|7|-|-|-|-|-|-|-") << inverted;
    // Brand 9 has a label but is declared missing, so it is not imported as the answer "NSP".
    EXPECT_EQ(seen[3], std::string(inverted ? "|-" : "|()") + "|5|3|2000-01-01 00:00:00|2000-01-01 12:00:00|2024-02-29 12:34:56|x|xx") << inverted;
  }
}

// Numbers with more decimals than their print format shows (F8.2), from
// 10^-6 to 10^9, written by R's haven and by PSPP, come back through both
// entry points and both stores to their last digit.
TEST(SpssImport, NumbersKeepEveryDigitTheWriterStored) {
  // The longest value, -987654321.123456, has 15 significant digits, as many as a double is
  // certain to keep. 8.8 has no exact binary form and would read 8.8000000000000007 if simply
  // printed with 17 digits.
  const std::vector<std::string> values = {"0.000001234567", "-0.0123456", "3.14159265", "271.828182",
                                           "-253361.6801",   "1980399.8985", "12345678.9012", "-987654321.123456",
                                           "100000.0001",    "8.8"};
  // Either writer is enough to run the test; it is skipped when neither is installed.
  std::vector<std::pair<std::string, std::string>> files;  // writer, .sav
  if (HavePspp()) {
    const std::string sav = Dir() + "/digits_pspp.sav", sps = Dir() + "/digits.sps";
    std::string syntax = "DATA LIST LIST /v (F8.2).\nBEGIN DATA\n";
    for (const auto& v : values) syntax += v + "\n";
    syntax += "END DATA.\nSAVE OUTFILE='" + sav + "'.\n";
    ASSERT_TRUE(platform::files::WriteFileAtomic(sps, syntax));
    ASSERT_EQ(RunPspp("pspp '" + sps + "' >/dev/null 2>&1"), 0);
    files.emplace_back("pspp", sav);
  }
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") == 0) {
    const std::string sav = Dir() + "/digits_haven.sav";
    std::string list;
    for (const auto& v : values) list += (list.empty() ? "" : ",") + v;
    // The single quotes keep the shell from expanding $v inside the R code. The format.spss
    // attribute gives the variable the same F8.2 print format as the file PSPP writes.
    const std::string cmd = "Rscript -e 'd <- data.frame(v = c(" + list +
                            ")); attr(d$v, \"format.spss\") <- \"F8.2\"; haven::write_sav(d, \"" + sav +
                            "\")' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    files.emplace_back("haven", sav);
  }
  if (files.empty()) GTEST_SKIP() << "neither pspp nor R's haven is installed (scripts/install-deps installs them)";
  for (const auto& [writer, sav] : files) {
    for (bool inverted : {false, true}) {
      const std::string qes = Dir() + "/digits_" + writer + (inverted ? "_inv.qes" : ".qes");
      CSPSSTools tools;
      ASSERT_TRUE(inverted ? tools.ImportSavInverted(sav, qes, false, 1036) : tools.ImportSav(sav, qes, false, 1036))
          << writer << ": " << (tools.GetMessages().empty() ? "" : tools.GetMessages().back());
      CQuestionnaire q;
      ASSERT_TRUE(q.Read(qes));
      ASSERT_EQ(q.GetNbreQuestion(), 1);
      // The length follows the print format and says two decimals, while the answers below must
      // still hold the further digits: it must not be used to round them.
      EXPECT_EQ(q.GetQuestion(0).m_length, 2) << writer;
      CToolsData data(&q, qes, 0);
      if (inverted) ASSERT_TRUE(data.SetSourceType(CToolsData::inverted));
      std::unique_ptr<CDBStructureVirtual> store = data.CreateStructure();
      ASSERT_TRUE(store && store->Open(true)) << (store ? store->GetLastError() : "");
      std::vector<std::int32_t> ids;
      ASSERT_TRUE(store->GetInterviewIds(ids));
      ASSERT_EQ(ids.size(), values.size()) << writer;
      for (std::size_t k = 0; k < ids.size(); ++k) {
        CMasqueSaisie m(&q);
        ASSERT_TRUE(store->ReadMasque(m, ids[k], false)) << store->GetLastError();
        const CReponse& r = m.GetReponse(m.TrouverCodeQuestion(q.GetQuestion(0).GetCodeQuestion(), 2, -1));
        // The same double (the standard store writes small ones in exponent form).
        EXPECT_EQ(std::strtod(r.GetReponse().c_str(), nullptr), std::strtod(values[k].c_str(), nullptr))
            << writer << (inverted ? " inverted: " : ": ") << r.GetReponse() << " for " << values[k];
        // Here the text itself must match, not just its value: 0.000001234567 has to come back in
        // plain decimal form.
        if (inverted) EXPECT_EQ(r.GetReponse(), values[k]) << writer;
      }
    }
  }
}

TEST(SpssImport, DamagedOrForeignFilesGiveTheirMessage) {
  // Two files fail on their first bytes: one is empty, the other starts like a zip archive. The
  // third starts as a .sav should and then breaks off, so it passes that check and fails while
  // being read, with another message.
  struct Case {
    std::string bytes, message;
  } cases[] = {
      {"", "appears not to be an SPSS file"},
      {"PK\x03\x04zip", "appears not to be an SPSS file"},
      {"$FL2@(#) truncated", "An input error has occurred"},
  };
  for (const Case& c : cases) {
    const std::string sav = Dir() + "/bad.sav";
    platform::files::WriteFileAtomic(sav, c.bytes);
    for (bool inverted : {false, true}) {
      CSPSSTools tools;
      const std::string qes = Dir() + "/bad.qes";
      EXPECT_FALSE(inverted ? tools.ImportSavInverted(sav, qes, false, 1036) : tools.ImportSav(sav, qes, false, 1036));
      ASSERT_FALSE(tools.GetMessages().empty());
      EXPECT_NE(tools.GetMessages()[0].find(c.message), std::string::npos) << tools.GetMessages()[0];
    }
  }
  CSPSSTools tools;
  // A file that does not exist must be told apart from one that is not a .sav, hence the different
  // message.
  EXPECT_FALSE(tools.ImportSav(Dir() + "/none.sav", Dir() + "/none.qes", false, 1036));
  ASSERT_FALSE(tools.GetMessages().empty());
  EXPECT_NE(tools.GetMessages()[0].find("Ne peut pas ouvrir le fichier"), std::string::npos);
}

namespace {

// Counts the boxes an engine would have shown and answers yes to any question, so no run waits for
// a person.
struct CountingPrompter : nuvratools::ISpssPrompter {
  int shown = 0, asked = 0;
  void Show(const std::string&) override { ++shown; }
  Answer AskYesNoCancel(const std::string&) override { return ++asked, kYes; }
};

}  // namespace

TEST(SpssImport, SilentRunsShowNoBoxAndHandTheMessagesToTheCaller) {
  const std::string sav = Dir() + "/silent.sav";
  platform::files::WriteFileAtomic(sav, "not a sav file");
  for (bool silent : {true, false}) {
    CountingPrompter prompt;
    CSPSSTools tools;
    tools.SetPrompter(&prompt);
    tools.SetSilent(silent);
    EXPECT_FALSE(tools.ImportSav(sav, Dir() + "/silent.qes", false, 1036));
    // The same object is used for a second import, which fails for another reason. The messages of
    // the first are kept, which is why two are expected below, in order.
    EXPECT_FALSE(tools.ImportSavInverted(Dir() + "/nothing.sav", Dir() + "/silent.qes", false, 1036));
    EXPECT_EQ(prompt.shown, silent ? 0 : 2);
    ASSERT_EQ(tools.GetMessages().size(), 2u);
    EXPECT_NE(tools.GetMessages()[0].find("appears not to be an SPSS file"), std::string::npos);
    EXPECT_NE(tools.GetMessages()[1].find("Ne peut pas ouvrir le fichier"), std::string::npos);
  }
  // An export to a folder that cannot hold it: silent gives the message, no box.
  Survey s = WriteSurvey("silent", 5, 1);
  CToolsData data(s.q.get(), s.path, 0);
  CountingPrompter prompt;
  CSPSSTools tools;
  tools.SetPrompter(&prompt);
  SSavExportOptions o;
  // For an export the silence is asked for in its options; SetSilent is not called on this object,
  // and still no box may appear.
  o.silent = true;
  EXPECT_FALSE(tools.ExportSav(Dir() + "/no/folder/x.sav", data, *s.q, AllShortcuts(*s.q), s.ids, o));
  EXPECT_EQ(prompt.shown, 0);
  ASSERT_EQ(tools.GetMessages().size(), 1u);
  EXPECT_NE(tools.GetMessages()[0].find("Impossible d'ouvrir le fichier"), std::string::npos);
}

TEST(SpssRoundTrip, ASurveyExportedThenImportedComesBackEqual) {
  using namespace nuv;
  using invtest::Add;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "BRAND", 4);
  Add(*q, 2, kElementQuestion, kTypeNumeric, 1, "AGE")->m_length = 2;
  Add(*q, 3, kElementQuestion, kTypeOpen, 1, "NOTE")->m_length = 3000;
  Add(*q, 4, kElementQuestion, kTypeDate, 1, "DAY")->m_dateKind = 1;
  Add(*q, 5, kElementQuestion, kTypeDate, 1, "AT")->m_dateKind = 0;
  const std::string qes = Dir() + "/round.qes";
  CDBStructure db(qes);
  ASSERT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) && db.VerifyResponseStructure(*q));
  ASSERT_TRUE(db.Open(false));
  const unsigned seed = 2929;
  std::mt19937 rng(seed);
  std::vector<std::string> before;
  std::vector<std::int32_t> ids;
  // Describes an interview in terms that survive a round trip: captions instead of codes, numbers
  // by value so that 2.50 equals 2.5, and one mark for both no answer and an empty closed answer,
  // since the two stores do not keep the latter alike.
  auto view = [](const CQuestionnaire& questionnaire, const CMasqueSaisie& m) {
    std::string line;
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
      const CQuestion& question = questionnaire.GetQuestion(i);
      const CReponse& r = m.GetReponse(m.TrouverCodeQuestion(question.GetCodeQuestion(), 2, -1));
      if (!r.EstTypeReponseLisible() || (question.EstAModalite() && r.GetCodes().empty())) {
        line += "|-";
      } else if (question.EstAModalite()) {
        const CModalite* resp = nullptr;
        question.FindModaliteById(r.GetReponseAModalite(), resp);
        line += "|" + (resp ? resp->GetShortCaption(1036) : "?");
      } else if (question.EstNumeriqueLibre()) {
        double v = 0;
        CStaticTools::EstDouble(r.GetReponse(), v, true);
        line += "|" + CStaticTools::FormatDoubleAsEnglish("%.10g", v);
      } else {
        line += "|" + r.GetReponse();
      }
    }
    return line;
  };
  for (int i = 0; i < 30; ++i) {
    CMasqueSaisie m(q.get());
    invtest::FillRandom(m, rng, i + 1);
    // Whole seconds: SAV keeps the time of day in seconds.
    for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
      CReponse& r = *m.GetAdrReponse(slot);
      // Index 3 is DAY, a date without time. Its variable keeps just the day, so the time is set
      // to midnight beforehand: 2020-07-14 09:05:00 becomes 2020-07-14 00:00:00, which is what the
      // import gives back.
      if (r.GetQuestionIndex() == 3 && r.EstTypeReponseLisible()) r.m_text = r.m_text.substr(0, 10) + " 00:00:00";
      // Index 1 is AGE. An answer given but empty would be exported as the non-response value -1
      // and could not come back as empty, so it is turned into no answer before it is stored.
      if (r.GetQuestionIndex() == 1 && r.EstTypeReponseLisible() && r.m_text.empty()) r.m_state = 0;
    }
    std::int32_t id = 0;
    ASSERT_TRUE(db.WriteMasque(*q, m, id, i + 1, 1, true, false)) << db.GetLastError();
    // The reference is read back from the store and not taken from m, so that anything the store
    // itself changes in writing is not blamed on the export or the import.
    CMasqueSaisie stored(q.get());
    ASSERT_TRUE(db.ReadMasque(stored, id, false));
    before.push_back(view(*q, stored));
    ids.push_back(id);
  }
  CToolsData data(q.get(), qes, 0);
  const std::string sav = Dir() + "/round.sav";
  CSPSSTools out;
  SSavExportOptions o;
  o.language = 1036;
  o.silent = true;
  ASSERT_TRUE(out.ExportSav(sav, data, *q, AllShortcuts(*q), ids, o));
  for (bool inverted : {false, true}) {
    const std::string back = Dir() + (inverted ? "/back_inv.qes" : "/back.qes");
    CSPSSTools in;
    ASSERT_TRUE(inverted ? in.ImportSavInverted(sav, back, true, 1036) : in.ImportSav(sav, back, true, 1036));
    CQuestionnaire imported;
    ASSERT_TRUE(imported.Read(back));
    ASSERT_EQ(imported.GetNbreQuestion(), q->GetNbreQuestion());
    CToolsData source(&imported, back, 0);
    if (inverted) {
      ASSERT_TRUE(source.SetSourceType(CToolsData::inverted));
    }
    auto store = source.CreateStructure();
    ASSERT_TRUE(store && store->Open(true));
    std::vector<std::int32_t> backIds;
    ASSERT_TRUE(store->GetInterviewIds(backIds));
    ASSERT_EQ(backIds.size(), ids.size());
    for (std::size_t i = 0; i < backIds.size(); ++i) {
      CMasqueSaisie m(&imported);
      ASSERT_TRUE(store->ReadMasque(m, backIds[i], false));
      EXPECT_EQ(view(imported, m), before[i]) << "seed " << seed << " interview " << i << " inverted " << inverted;
    }
  }
}

TEST(SpssExport, PreventReindexingAndTheThreeNonResponseCodings) {
  if (!HavePspp()) GTEST_SKIP() << "pspp is not installed (scripts/install-deps installs it): export check skipped";
  Survey s = WriteSurvey("codings", 11, 6);
  CToolsData data(s.q.get(), s.path, 0);
  // The codes of the items of L, needed for the expected names: under preventReindexing a loop
  // variable carries the code of its item and not a running number.
  std::vector<std::int32_t> items;
  s.q->GetQuestion(10).DonnerCodeModalites(items, true);
  // S answered don't know in the first interview.
  {
    CDBStructure db(s.path);
    ASSERT_TRUE(db.Open(false));
    CMasqueSaisie& m = *s.interviews[0];
    CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(1, 2, -1));
    r.m_codes = {nuv::kCodeNoAnswer};
    r.m_state = CReponse::kStored;
    // The existing number makes this a rewrite of the first interview, so the number of cases
    // stays at six.
    std::int32_t id = s.ids[0];
    ASSERT_TRUE(db.WriteMasque(*s.q, m, id, 1, 1, true, false)) << db.GetLastError();
  }
  for (int coding = 0; coding <= 2; ++coding) {
    const std::string sav = Dir() + "/coding" + std::to_string(coding) + ".sav";
    CSPSSTools tools;
    SSavExportOptions o;
    o.language = 1036;
    o.silent = true;
    o.preventReindexing = true;
    o.keepUnderscores = true;
    o.openWidthIsLimit = true;  // the two BIG variables of its length
    o.nonResponseCoding = static_cast<std::int16_t>(coding);
    ASSERT_TRUE(tools.ExportSav(sav, data, *s.q, AllShortcuts(*s.q), s.ids, o));
    const auto rows = PsppCases(sav);
    ASSERT_EQ(rows.size(), s.ids.size() + 1);
    std::vector<std::string> names = {"S", "M_1", "M_2", "M_3", "M_4", "R_1", "R_2", "R_3", "N", "O", "BIG_1",
                                      "BIG_2", "D0", "D1", "D2", "X", "X_SO", "L_1", "L_2", "L_3"};
    // One variable per item of L for each of these questions, question by question; KO follows
    // apart because its names carry two parts, the item of L and the count of K.
    for (const char* stem : {"LQ_", "LN_", "K_"})
      for (std::int32_t l : items) names.push_back(stem + std::to_string(l));
    for (std::int32_t l : items)
      for (int k = 1; k <= 2; ++k) names.push_back("KO_" + std::to_string(l) + "_" + std::to_string(k));
    EXPECT_EQ(rows[0], names) << coding;
    // The don't-know answer: its position (4) under coding 0, 0 under coding 1, unset under 2.
    EXPECT_EQ(rows[1][0], coding == 0 ? "4" : coding == 1 ? "0" : " ") << coding;
    // The CSV holds values without their labels, so the labels of S are read from the file through
    // the library.
    int h = 0;
    ASSERT_EQ(spssio::spssOpenRead(sav, &h), 0);
    std::vector<double> values;
    std::vector<std::string> labels;
    int count = 0;
    ASSERT_EQ(spssio::spssGetVarNValueLabels(h, "S", values, labels, &count), 0);
    spssio::spssCloseRead(h);
    // Three responses and don't know make four labels. Under coding 2 don't know is left unset, so
    // it has no value to label and three remain.
    EXPECT_EQ(count, coding == 2 ? 3 : 4) << coding;
    if (coding == 1) {
      // The label of don't know keeps its place at the end of the list although its value is now
      // 0.
      EXPECT_EQ(values.back(), 0);
    }
  }
}

// An open answer longer than the default width: the string variable is as
// wide as the longest answer, so it comes back whole; with the width given
// as a limit, the cut answer is counted and reported.
TEST(SpssExport, LongOpenAnswersAreNeverCutSilently) {
  using namespace nuv;
  using invtest::Add;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  Add(*q, 1, kElementQuestion, kTypeOpen, 1, "NOTE");
  // Filled with "dix chars!", exactly ten characters, so it fits its width and adds nothing to the
  // error count, even when widths are limits.
  Add(*q, 2, kElementQuestion, kTypeOpen, 1, "SHORT")->m_length = 10;
  const std::string qes = Dir() + "/long.qes";
  platform::files::RemoveFile(qes);
  CDBStructure db(qes);
  ASSERT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) && db.VerifyResponseStructure(*q));
  ASSERT_TRUE(db.Open(false));
  // The accented letters take two bytes each in UTF-8. Each repeat has 15 characters in 17 bytes,
  // so 334 repeats pass the 5000 mark, and with the ending the text has 5013 characters in 5681
  // bytes. A width counted in characters would cut it.
  std::string longText;
  while (CStaticTools::CharCount(longText) < 5000) longText += "Très bon café, ";
  longText += "fin";  // a .sav pads strings with spaces: none at the end
  std::vector<std::int32_t> ids;
  for (const std::string& text : {std::string("court"), longText}) {
    CMasqueSaisie m(q.get());
    m.Creer(1, 0, false);
    for (int question : {0, 1}) {
      CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(q->GetQuestion(question).GetCodeQuestion(), 2, -1));
      r.m_text = question == 0 ? text : "dix chars!";
      r.m_state = CReponse::kStored;
    }
    std::int32_t id = 0;
    ASSERT_TRUE(db.WriteMasque(*q, m, id, 1, 1, true, false)) << db.GetLastError();
    ids.push_back(id);
  }
  CToolsData data(q.get(), qes, 0);
  const std::string sav = Dir() + "/long.sav";
  SSavExportOptions o;
  o.language = 1036;
  o.silent = true;
  // The test rests on the answer being longer than the default width. If the default is ever
  // raised, this fails and shows that the text has to grow with it.
  ASSERT_EQ(o.defaultOpenWidth, 1024);
  CSPSSTools out;
  ASSERT_TRUE(out.ExportSav(sav, data, *q, AllShortcuts(*q), ids, o));
  EXPECT_EQ(out.GetCaseErrorCount(), 0);
  CSPSSTools in;
  const std::string back = Dir() + "/long_back.qes";
  platform::files::RemoveFile(back);
  ASSERT_TRUE(in.ImportSav(sav, back, true, 1036));
  CQuestionnaire imported;
  ASSERT_TRUE(imported.Read(back));
  CDBStructure stored(back);
  ASSERT_TRUE(stored.Open(true));
  std::vector<std::int32_t> backIds;
  ASSERT_TRUE(stored.GetInterviewIds(backIds));
  ASSERT_EQ(backIds.size(), 2u);
  CMasqueSaisie m(&imported);
  // Interviews come back in the order of the export, so the second one holds the long answer.
  ASSERT_TRUE(stored.ReadMasque(m, backIds[1], false));
  const std::string& read = m.GetReponse(m.TrouverCodeQuestion(imported.GetQuestion(0).GetCodeQuestion(), 2, -1)).GetReponse();
  EXPECT_EQ(read.size(), longText.size());
  // EXPECT_TRUE on the comparison, and not EXPECT_EQ, so that a failure does not print both texts
  // in full; the sizes checked just before give the useful hint.
  EXPECT_TRUE(read == longText);
  if (HavePspp()) {
    const auto cases = PsppCases(sav);
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_TRUE(cases[2][0] == longText);
  }
  {
    // R's haven reads the whole answer too (its characters, and its bytes).
    ASSERT_EQ(std::system("Rscript -e 'library(haven)' >/dev/null 2>&1"), 0)
        << "R's haven is missing (scripts/install-deps installs it)";
    const std::string out = Dir() + "/long_haven.txt";
    // Writes three lines: the count of characters, the count of bytes and the text. R counts from
    // 1, so d[[1]][2] is NOTE in the second case. The text has no line break, so one getline reads
    // it whole.
    const std::string cmd = "Rscript -e 'd <- haven::read_sav(\"" + sav +
                            "\"); x <- d[[1]][2]; "
                            "writeLines(c(nchar(x), nchar(x, type=\"bytes\"), x), \"" +
                            out + "\")' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string characters, bytes, text;
    std::getline(in, characters);
    std::getline(in, bytes);
    std::getline(in, text);
    EXPECT_EQ(characters, std::to_string(CStaticTools::CharCount(longText)));
    EXPECT_EQ(bytes, std::to_string(longText.size()));
    EXPECT_TRUE(text == longText);
  }
  // The width as a limit: written, the cut counted and named.
  o.openWidthIsLimit = true;
  // A fresh object, so that its messages belong to this export alone. One error is expected:
  // "court" and the answers to SHORT fit.
  CSPSSTools limited;
  ASSERT_TRUE(limited.ExportSav(Dir() + "/long_cut.sav", data, *q, AllShortcuts(*q), ids, o));
  EXPECT_EQ(limited.GetCaseErrorCount(), 1);
  ASSERT_FALSE(limited.GetMessages().empty());
  EXPECT_NE(limited.GetMessages().back().find("NOTE"), std::string::npos) << limited.GetMessages().back();
}

// Both imports killed at moments through their run: the target never holds
// a half survey (absent, or whole), and a rerun is not refused.
TEST(SpssImport, AKilledImportLeavesNoHalfSurvey) {
  // 400 interviews give the import a run long enough for the kills to land at different stages of
  // it.
  Survey s = WriteSurvey("killsrc", 4242, 400);
  CToolsData data(s.q.get(), s.path, 0);
  const std::string sav = Dir() + "/kill.sav";
  {
    CSPSSTools tools;
    SSavExportOptions o;
    o.language = 1036;
    o.silent = true;
    ASSERT_TRUE(tools.ExportSav(sav, data, *s.q, AllShortcuts(*s.q), s.ids, o));
  }
  // What counts as a whole survey: the questionnaire reads, its store opens and it holds as many
  // interviews as were exported. The kind of store has to be set before the structure is created.
  auto whole = [&](const std::string& target, bool inverted) {
    CQuestionnaire q;
    if (!q.Read(target)) return false;
    CToolsData source(&q, target, 0);
    if (inverted && !source.SetSourceType(CToolsData::inverted)) return false;
    auto store = source.CreateStructure();
    std::vector<std::int32_t> ids;
    return store && store->Open(true) && store->GetInterviewIds(ids) && ids.size() == s.ids.size();
  };
  for (bool inverted : {false, true}) {
    const std::string target = Dir() + (inverted ? "/killed_inv.qes" : "/killed.qes");
    // Kills spread over the time a whole run takes here.
    const std::string timing = Dir() + "/timing.qes";
    // Times one complete run to a target of its own, so the target under test does not exist yet
    // when the first kill comes.
    const auto start = std::chrono::steady_clock::now();
    {
      CSPSSTools tools;
      tools.SetSilent(true);
      ASSERT_TRUE(inverted ? tools.ImportSavInverted(sav, timing, true, 1036) : tools.ImportSav(sav, timing, true, 1036));
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // Eleven kills, from 0 to the full time. If a run takes 500,000 microseconds, they come after
    // 0, 50,000, 100,000 and so on up to 500,000; the last may find the import finished.
    for (int tenth = 0; tenth <= 10; ++tenth) {
      const long delay = static_cast<long>(took.count()) * tenth / 10;
      SCOPED_TRACE(std::to_string(delay) + " us, inverted " + std::to_string(inverted));
      const pid_t pid = fork();
      if (pid == 0) {
        CSPSSTools tools;
        tools.SetSilent(true);
        const bool ok = inverted ? tools.ImportSavInverted(sav, target, true, 1036) : tools.ImportSav(sav, target, true, 1036);
        // _exit and not exit: the child is a copy of the test program and must end without running
        // its exit handlers or writing out the buffers it copied from the parent.
        _exit(ok ? 0 : 3);
      }
      // Must come before the kill. A failed fork returns -1, and kill(-1, SIGKILL) would reach
      // every process this user may signal.
      ASSERT_GT(pid, 0);
      usleep(static_cast<useconds_t>(delay));
      kill(pid, SIGKILL);
      int status = 0;
      // Until this call a child that has already ended keeps its process number, so the signal
      // above cannot hit another process. Waiting also makes sure that nothing is still writing
      // when the target is looked at.
      waitpid(pid, &status, 0);
      // No target is a good result too, so only an existing one is checked. It is then removed
      // along with its inverted folder, so that the next round starts without a target and a
      // survey found there is its own.
      if (platform::files::FileExists(target)) {
        EXPECT_TRUE(whole(target, inverted));
        platform::files::RemoveFile(target);
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that is not there, as after
        // a standard import, is no problem.
        std::filesystem::remove_all(CInvertedDB::FolderOf(target), ec);
      }
    }
    // The last run is not interrupted. Whatever the killed imports left beside the target must
    // neither stop it nor end up in its result.
    CSPSSTools tools;
    tools.SetSilent(true);
    ASSERT_TRUE(inverted ? tools.ImportSavInverted(sav, target, true, 1036) : tools.ImportSav(sav, target, true, 1036));
    EXPECT_TRUE(whole(target, inverted));
  }
}
