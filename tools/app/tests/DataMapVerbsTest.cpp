// The data map's batch verbs, run end to end by the NuvraTools program
// (no display): the map generated and kept, its listing, fixed-length and
// delimited files written and read back into other surveys, and a failure
// that exits non-zero.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

#include "MapFixture.h"
#include "platform/encoding/TextEncoding.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/triples/TripleS.h"

using namespace nuvratools;
using namespace maptest;

namespace {

// Goes through the shell, so each argument is wrapped in single quotes; spaces and parentheses
// pass unchanged, but an argument must not itself contain a single quote. Standard output and
// error share one log that each run overwrites, so output describes the latest run alone. The
// result is the exit status, or -1 when the shell did not end normally.
int RunTools(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::string cmd = "'" + platform::files::ProgramFolder() + "NuvraTools'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  const std::string log = PathOf("tools.log");
  cmd += " > '" + log + "' 2>&1";
  const int status = std::system(cmd.c_str());
  if (output) platform::files::ReadFile(log, *output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Source and destination surveys are all built here, so a file written from one fits the questions
// of another. Entry codes count from 1 within each question: the modality at index 0 gets "1", the
// next "2". Long captions differ from the shortcuts, so the two can be told apart in a listing.
std::unique_ptr<CQuestionnaire> VerbQuestionnaire() {
  auto q = invtest::MakeLoopSurvey(2);
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CQuestion& question = *q->GetAdrQuestion(i);
    question.SetLongCaption(1036, "Long " + question.GetShortcut());
    for (int r = 0; r < question.GetNbreModalite(); ++r) question.GetAdrModalite(r)->SetEntryCode(std::to_string(r + 1));
  }
  q->GetAdrQuestion(0)->m_allowDK = false;
  return q;
}

// The generator's seed is fixed, so a given count yields the same answers on every run with the
// same library. Interviews are numbered from 1 to count.
Survey VerbSurvey(const std::string& name, int count) {
  auto q = VerbQuestionnaire();
  q->PreparerSaisie();
  std::mt19937 rng(3);
  // owned keeps the masks alive until WriteSurvey returns, while raw is the plain pointer list it
  // takes. The masks point at the questionnaire object, and moving the unique_ptr below does not
  // change that object's address.
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < count; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    invtest::FillRandom(*owned.back(), rng, i + 1);
    raw.push_back(owned.back().get());
  }
  return WriteSurvey(name, std::move(q), raw);
}

// Counts CRLF pairs, so a last line without a terminator is not counted: "a\r\nb" gives 1. A
// leading FF FE mark selects UTF-16LE decoding by itself; utf16 is for files that may lack the
// mark. Decoding has to come first, because in UTF-16 a zero byte separates \r from \n and the
// pair would never be found.
std::size_t LineCount(const std::string& path, bool utf16 = false) {
  std::string bytes;
  platform::files::ReadFile(path, bytes);
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes = platform::encoding::Utf16leToUtf8(bytes.substr(2));
  else if (utf16) bytes = platform::encoding::Utf16leToUtf8(bytes);
  std::size_t n = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

}  // namespace

TEST(DataMapVerbs, RunEndToEndAndFailNonZero) {
  Survey s = VerbSurvey("verbs_src.qes", 10);
  std::string out;
  // Nothing laid out yet: the export does nothing without generate.
  const std::string fixed = PathOf("verbs_fixed.txt");
  EXPECT_EQ(RunTools({s.path, "exportfixedlength", "datafile:" + fixed}, &out), 0) << out;
  EXPECT_FALSE(platform::files::FileExists(fixed));

  EXPECT_EQ(RunTools({s.path, "generatedatamap"}, &out), 0) << out;
  {
    // The verb ran in another process, so loading the definition from the survey's path proves the
    // map was stored in the file and not just built in memory.
    CDataMap map(s.q.get(), s.path, 0);
    map.LoadDefinition();
    EXPECT_TRUE(map.HasFlaggedColumn());
  }
  const std::string listing = PathOf("verbs_listing.txt");
  EXPECT_EQ(RunTools({s.path, "exportdatamap", "detailed", "datafile:" + listing}, &out), 0) << out;
  EXPECT_GT(LineCount(listing, true), 10u);

  EXPECT_EQ(RunTools({s.path, "exportfixedlength", "completes", "incompletes", "datafile:" + fixed}, &out), 0)
      << out;
  // One line per interview and no heading: the survey was written with 10.
  EXPECT_EQ(LineCount(fixed), 10u);
  {
    // The same records as an export over the whole questionnaire.
    CDataMap map(s.q.get(), s.path, 0);
    map.LoadDefinition();
    const std::string mine = PathOf("verbs_fixed_mine.txt");
    // Exports the same interviews in this process, then compares the two files byte for byte, so a
    // difference in column order, padding or record order would show.
    ASSERT_TRUE(map.ExportFixedLength(*s.data, mine, false, CDataMapOption::FromSettings(), s.ids, true).ok);
    std::string a, b;
    platform::files::ReadFile(fixed, a);
    platform::files::ReadFile(mine, b);
    EXPECT_EQ(a, b);
  }
  Survey t = WriteSurvey("verbs_fixed_dst.qes", VerbQuestionnaire());
  // The destination starts without interviews and needs its own map before the fixed-length
  // import, since such a file carries no column names to go by.
  EXPECT_EQ(RunTools({t.path, "generatedatamap"}, &out), 0) << out;
  EXPECT_EQ(RunTools({t.path, "importfixedlength", "datafile:" + fixed}, &out), 0) << out;
  EXPECT_EQ(ReadAll(t.path, *t.q).size(), 10u);

  const std::string delimited = PathOf("verbs_delimited.txt");
  EXPECT_EQ(RunTools({s.path, "exportdelimited", "completes", "incompletes", "datafile:" + delimited, "unicode"}, &out), 0) << out;
  // Ten interviews plus a heading line. utf16 is left false, so a UTF-16 file counts correctly
  // here just when it starts with its byte order mark.
  EXPECT_EQ(LineCount(delimited), 11u);
  Survey d = WriteSurvey("verbs_delim_dst.qes", VerbQuestionnaire());
  EXPECT_EQ(RunTools({d.path, "importdatadelimited", "datafile:" + delimited}, &out), 0) << out;
  EXPECT_EQ(ReadAll(d.path, *d.q).size(), 10u);

  // Failures exit non-zero with a line naming them.
  struct {
    // The survey path stands first, as on a real command line, so args[1] is the verb and serves
    // as the failure label.
    std::vector<std::string> args;
    const char* text;
  } failures[] = {
      {{s.path, "exportfixedlength", "datafile:/nonexistent/dir/x.txt"}, "exportfixedlength:"},
      {{t.path, "importfixedlength", "datafile:/nonexistent/x.txt"}, "importfixedlength:"},
      {{s.path, "exportdelimited", "datafile:/nonexistent/dir/x.txt"}, "exportdelimited:"},
      {{d.path, "importdatadelimited", "datafile:/nonexistent/x.txt"}, "importdatadelimited:"},
      {{s.path, "exportdatamap", "datafile:/nonexistent/dir/x.txt"}, "exportdatamap:"},
      {{s.path, "exportdatamap"}, "datafile"},
      {{PathOf("nosurvey.qes"), "generatedatamap"}, "generatedatamap:"},
  };
  for (const auto& f : failures) {
    EXPECT_NE(RunTools(f.args, &out), 0) << f.args[1];
    EXPECT_NE(out.find(f.text), std::string::npos) << out;
  }
  // Data errors are counted and fail the run: a file whose closed fields match nothing.
  const std::string bad = PathOf("verbs_bad.txt");
  // The record is 64 characters long: "0001" followed by sixty nines, then CRLF.
  ASSERT_TRUE(platform::files::WriteFileAtomic(bad, "0001" + std::string(60, '9') + "\r\n"));
  EXPECT_NE(RunTools({t.path, "importfixedlength", "datafile:" + bad}, &out), 0);
  EXPECT_NE(out.find("erreur(s)"), std::string::npos) << out;
}

TEST(DataMapVerbs, ExportTriplesEndToEnd) {
  Survey s = VerbSurvey("verbs_triples.qes", 6);
  std::string out;
  const std::string meta = PathOf("verbs_triples.xml");
  // Never passed to the verb: the data file takes the metadata file's base name with the extension
  // .asc, in the same folder.
  const std::string data = PathOf("verbs_triples.asc");
  // Without a laid-out map and without generate nothing is written.
  EXPECT_EQ(RunTools({s.path, "exporttriples", "datafile:" + meta}, &out), 0) << out;
  EXPECT_FALSE(platform::files::FileExists(meta));
  // The second pass overwrites the first pass's two files, so the imports after the loop read the
  // unicode pair.
  for (bool unicode : {false, true}) {
    std::vector<std::string> args{s.path, "exporttriples", "generate", "completes", "incompletes", "datafile:" + meta};
    if (unicode) args.push_back("unicode");
    EXPECT_EQ(RunTools(args, &out), 0) << out;
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(meta, bytes));
    // Comparing with the flag checks both directions: the mark must be present with unicode and
    // absent without it.
    EXPECT_EQ(bytes.substr(0, 2) == "\xFF\xFE", unicode);
    STripleSMetadata parsed;
    std::string error;
    ASSERT_TRUE(CTripleSTools::ParseMetadataXml(bytes, parsed, error)) << error;
    EXPECT_FALSE(parsed.variables.empty());
    // The outside XML check runs just where xmllint is installed; command -v exits with 0 when the
    // shell finds the program.
    if (std::system("command -v xmllint >/dev/null") == 0) {
      EXPECT_EQ(std::system(("xmllint --noout '" + meta + "'").c_str()), 0);
    }
    EXPECT_EQ(LineCount(data, unicode), 6u);
  }
  // Read back by importtriples into a new survey: one interview per data line.
  const std::string imported = PathOf("verbs_triples_in.qes");
  // Removes a survey left by an earlier run, so the count of 6 below can come from this import
  // alone.
  platform::files::RemoveFile(imported);
  EXPECT_EQ(RunTools({imported, "importtriples", "datafile:" + meta}, &out), 0) << out;
  {
    CDBStructure db(imported);
    ASSERT_TRUE(db.Open(true)) << db.GetLastError();
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(db.GetInterviewIds(ids));
    EXPECT_EQ(ids.size(), 6u);
  }
  // Into the inverted store beside the survey.
  const std::string inverted = PathOf("verbs_triples_inv.qes");
  EXPECT_EQ(RunTools({inverted, "importtriples", "inverted", "datafile:" + meta}, &out), 0) << out;
  {
    CDBStructureInverted store(inverted, 2);
    ASSERT_TRUE(store.Open(true)) << store.GetLastError();
    std::vector<std::int32_t> ids, seeds, agents;
    std::vector<std::uint8_t> done;
    ASSERT_TRUE(store.GetInterviewIds(ids, seeds, agents, done));
    EXPECT_EQ(ids.size(), 6u);
  }
  // A value no code matches: printed, counted, and the verb fails; no box.
  const std::string odd = PathOf("verbs_odd.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      odd, "<sss><survey><record><variable ident=\"1\" type=\"single\"><name>S</name>"
           "<position start=\"1\"/><values><value code=\"1\">a</value></values></variable></record></survey></sss>"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(PathOf("verbs_odd.asc"), "1\r\n7\r\n"));
  EXPECT_NE(RunTools({PathOf("verbs_odd.qes"), "importtriples", "datafile:" + odd}, &out), 0) << out;
  EXPECT_NE(out.find("en ligne 2 colonne 1 question 'S' : réponse '7'"), std::string::npos) << out;
  EXPECT_NE(RunTools({imported, "importtriples", "datafile:" + PathOf("missing.xml")}, &out), 0) << out;
  EXPECT_NE(RunTools({imported, "importtriples"}, &out), 0) << out;
  // A metadata path that cannot be written fails the verb, and no data is written beside it.
  const std::string blocked = PathOf("verbs_blocked.xml");
  // A directory standing at the metadata path makes opening it for writing fail whatever the
  // user's permissions, which a read-only file would not do for root.
  std::filesystem::create_directories(blocked);
  EXPECT_NE(RunTools({s.path, "exporttriples", "generate", "completes", "incompletes", "datafile:" + blocked}, &out), 0)
      << out;
  EXPECT_FALSE(platform::files::FileExists(PathOf("verbs_blocked.asc")));
}

// Under a French locale the batch's failures and summaries read in French:
// a data error of importdatadelimited, a damaged or missing survey, the
// engine's own open error; an outside library's text may stand only inside
// « ». The French string table holds no English sentence either.
extern const char* const kStrings_nuvratools_fr;

namespace {

// Words of English sentences that no French text of the program uses.
std::string EnglishSentenceIn(std::string text) {
  // Quoted text is cut out before any word is looked at. The closing mark takes two bytes in
  // UTF-8, hence the + 2, and an opening mark without a partner removes everything to the end.
  for (std::size_t a; (a = text.find("\u00ab")) != std::string::npos;) {
    const std::size_t b = text.find("\u00bb", a);
    text.erase(a, b == std::string::npos ? std::string::npos : b - a + 2);
  }
  static const std::set<std::string> words = {"the", "was", "were", "is", "are", "cannot", "could", "nothing",
                                              "see", "error", "errors", "rows", "kept", "lost", "found", "failed",
                                              "with", "and", "of", "this", "that", "not", "may", "it", "database"};
  // A set, so a repeated word counts once and the result lists the words in alphabetical order.
  std::set<std::string> hit;
  std::string word;
  // The added space ends the last word; without it a listed word at the very end of the text would
  // be missed.
  for (char c : text + " ") {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      if (words.count(word)) hit.insert(word);
      word.clear();
    }
  }
  // One listed word alone is tolerated; two different ones make a sentence. "1 error(s), see x"
  // yields error and see, while the lone letters s and x are not in the list.
  if (hit.size() < 2) return {};
  std::string out;
  for (const auto& w : hit) out += w + " ";
  return out;
}

// The assignments before the command apply to that one process, and LC_ALL overrides the other
// locale variables, so the test's own locale stays as it is. Unlike in RunTools, output must not
// be null.
int RunToolsFrench(const std::vector<std::string>& args, std::string* output) {
  std::string cmd = "LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 '" + platform::files::ProgramFolder() + "NuvraTools'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  const std::string log = PathOf("tools_fr.log");
  cmd += " > '" + log + "' 2>&1";
  const int status = std::system(cmd.c_str());
  platform::files::ReadFile(log, *output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(DataMapVerbs, FailuresAndSummariesReadInFrench) {
  EXPECT_EQ(EnglishSentenceIn("1 error(s), see x"), "error see ");  // the check itself sees English
  EXPECT_EQ(EnglishSentenceIn("Le fichier : \u00ab Cannot open database, it is not \u00bb"), "");
  std::string table = kStrings_nuvratools_fr;
  // Checks line by line, so words from two separate strings cannot add up to a false hit. When the
  // last line has no newline, nl becomes the table's size and the next start lies past the end,
  // which stops the loop.
  for (std::size_t at = 0, nl; at < table.size(); at = nl + 1) {
    nl = table.find('\n', at);
    if (nl == std::string::npos) nl = table.size();
    const std::string line = table.substr(at, nl - at);
    EXPECT_EQ(EnglishSentenceIn(line), "") << line;
  }
  Survey s = VerbSurvey("french_src.qes", 4);
  const std::string delimited = PathOf("french_delimited.txt");
  std::string out;
  ASSERT_EQ(RunToolsFrench({s.path, "exportdelimited", "completes", "incompletes", "datafile:" + delimited}, &out), 0)
      << out;
  std::string text;
  platform::files::ReadFile(delimited, text);
  // A line whose closed answers match nothing is a data error.
  const std::size_t second = text.find('\n', text.find('\n') + 1);
  ASSERT_NE(second, std::string::npos);
  std::string bad = text.substr(0, second + 1);
  // The length includes the closing newline: with newlines at 10 and 25, the copy starts at 11 and
  // takes 15 characters, up to and including 25.
  std::string line = text.substr(text.find('\n') + 1, second - text.find('\n'));
  // Digits alone change, so separators and field count stay intact and the line still parses as a
  // record: 12 becomes 99. The file ends up with the heading, the untouched record and this
  // altered copy.
  for (char& c : line)
    if (std::isdigit(static_cast<unsigned char>(c))) c = '9';
  bad += line;
  const std::string badPath = PathOf("french_bad.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(badPath, bad));
  Survey d = WriteSurvey("french_dst.qes", VerbQuestionnaire());
  const std::string damaged = PathOf("french_damaged.qes");
  {
    std::string bytes;
    platform::files::ReadFile(s.path, bytes);
    // Overwrites the first 100 bytes, the length of an SQLite file header, and leaves the rest and
    // the file size alone. The damage goes into a copy, because later cases still need the source
    // survey readable.
    for (std::size_t i = 0; i < 100 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
    ASSERT_TRUE(platform::files::WriteFileAtomic(damaged, bytes));
  }
  struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{d.path, "importdatadelimited", "datafile:" + badPath}, "erreur(s), voir"},
      {{damaged, "exportdelimited", "completes", "datafile:" + PathOf("french_none.txt")}, "exportdelimited"},
      {{PathOf("french_missing.qes"), "exportdelimited", "completes", "datafile:" + PathOf("french_none.txt")},
       "exportdelimited"},
      {{d.path, "importdatadelimited", "datafile:/nonexistent/x.txt"}, "importdatadelimited"},
      // The data operations engine's refusals, some quoting the file layer's cause.
      {{d.path, "createloop", "regex:(?=Q)(Q)(.*)"},
       "expression régulière '(?=Q)(Q)(.*)' invalide : les assertions avant ou arrière ne sont pas prises en charge"},
      {{s.path, "analyseincompletes", "completes", "incompletes", "datafile:/nonexistent/dir/r.txt"},
       "Le fichier \"/nonexistent/dir/r.txt\" ne peut pas être écrit"},
      {{s.path, "deletevariable", "datafile:/nonexistent/x.xml"}, "Le fichier \"/nonexistent/x.xml\" ne peut pas être lu"},
      // The engine's own words inside the verb's sentence: a repair that cannot read the file.
      {{damaged, "compact"}, "Impossible de réparer"},
  };
  // Each case must exit non-zero, contain its own fragment and show no English outside « ». The
  // last check covers the whole output, so an English line printed beside a correct French one
  // fails too.
  for (const auto& c : cases) {
    EXPECT_NE(RunToolsFrench(c.args, &out), 0) << c.args[1];
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    EXPECT_EQ(EnglishSentenceIn(out), "") << out;
  }
}
