// The Triple-S XML import into a new survey: the export's own output comes
// back as the same answers, hand-written files give their edge cases, and
// a failure or a cancel leaves what the user expects on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "MapFixture.h"
#include "tools/datastore/InvertedDB.h"
#include "tools/triples/TripleS.h"

using namespace nuvratools;
using namespace maptest;

namespace {

// Per question of an imported interview: the chosen captions, or the text.
std::map<std::string, std::string> ImportedAnswers(const CMasqueSaisie& m) {
  // A response that is not stored gets no key, so count() tells "not answered" from an empty
  // answer. Reading with [] inserts the key, so a count() check has to come before it.
  std::map<std::string, std::string> out;
  const CQuestionnaire& q = *m.GetQuestionnaire();
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    // The index is tested first because it is used below to fetch the question.
    if (r.m_questionIndex < 0 || r.m_state != CReponse::kStored) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    std::string v;
    if (question.EstAModalite()) {
      std::vector<std::string> captions;
      // Going through the question's responses on the outside puts the captions in questionnaire
      // order, whatever the order of the codes in the interview. A code that matches no response
      // adds nothing.
      for (int i = 0; i < question.GetNbreModalite(); ++i)
        for (std::int32_t c : r.m_codes)
          if (question.GetModalite(i).GetCode() == c) captions.push_back(question.GetModalite(i).GetShortCaption());
      // A comma follows each caption, so one choice reads "Sept," and an empty selection reads "".
      for (const std::string& c : captions) v += c + ",";
    } else {
      v = r.m_text;
    }
    out[question.GetShortcut()] = v;
  }
  return out;
}

std::unique_ptr<CQuestionnaire> ReadQes(const std::string& path) {
  // Installed on each call, so that a test run alone does not depend on another one having done
  // it.
  CDBStructure::InstallQuestionnaireReader();
  auto q = std::make_unique<CQuestionnaire>();
  const bool ok = q->Read(path, true, true, true, true, false, 1, 1036, true);
  // A false return is accepted when the error code is above 8; only codes up to 8 fail the test.
  // EXPECT does not stop, so the questionnaire is returned in either case.
  EXPECT_FALSE(!ok && q->GetLastErrorCode() <= 8) << q->GetLastError();
  q->PreparerSaisie();
  return q;
}

STripleSImport Shown() {
  // With silent off, a data error is put to the prompter, and the tests can count the questions in
  // its asked list.
  STripleSImport how;
  how.silent = false;
  return how;
}

void WriteText(const std::string& path, const std::string& text) {
  // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
  // without the file.
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, text));
}

// The layout is 14 columns: S in 1 to 3, B in 4 to 6 with one column per response, N in 7 to 10, O
// in 11 to 14. The codes of S are written with different widths, 7 and 008, so that matching with
// and without leading zeros can be told apart.
const char* const kHandMeta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sss version=\"2.0\"><survey><record ident=\"A\">"
    "<variable ident=\"1\" type=\"single\"><name>S</name><label>Seul</label><position start=\"1\" finish=\"3\"/>"
    "<values><value code=\"7\">Sept</value><value code=\"008\">Huit</value></values></variable>"
    "<variable ident=\"2\" type=\"multiple\"><name>B</name><label>Binaire</label><position start=\"4\" finish=\"6\"/>"
    "<values><value code=\"1\">a</value><value code=\"2\">b</value><value code=\"3\">c</value></values></variable>"
    "<variable ident=\"3\" type=\"quantity\"><name>N</name><label>Nombre</label><position start=\"7\" finish=\"10\"/>"
    "<values><range from=\"0\" to=\"99\"/></values></variable>"
    "<variable ident=\"4\" type=\"character\"><name>O</name><label>Texte</label><position start=\"11\" finish=\"14\"/>"
    "<size>4</size></variable></record></survey></sss>\n";

}  // namespace

// Four interviews are built in memory, written to a survey, exported through a data map and
// imported into a second survey. The expected answers are computed again from the interview number
// i, not read from the source.
TEST(TripleSImport, TheExportComesBackAsTheSameAnswers) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 4);
  m->m_multiple = true, m->m_maxResponses = 3;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O");
  // Captions such as Sr1 or Mr4 name both question and rank, so an answer that lands on the wrong
  // question or response shows in the comparison.
  for (CQuestion* c : {s, m})
    for (int i = 0; i < c->GetNbreModalite(); ++i)
      c->GetAdrModalite(i)->SetShortCaption(1036, c->GetShortcut() + "r" + std::to_string(i + 1));
  q->PreparerSaisie();
  // Interviews hold response codes, not ranks, so the codes are asked of the questionnaire once it
  // is prepared.
  std::vector<std::int32_t> sCodes, mCodes;
  q->GetQuestion(0).DonnerCodeModalites(sCodes);
  q->GetQuestion(1).DonnerCodeModalites(mCodes);
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 4; ++i) {
    auto a = std::make_unique<CMasqueSaisie>(q.get());
    a->Creer(1, 0, false);
    // Finds the response by the id given to Add; the empty list is the loop key, as no question
    // here is in a loop. The state is set too, since ImportedAnswers skips what is not stored.
    auto set = [&](std::int32_t id, std::vector<std::int32_t> codes, const std::string& text) {
      CReponse& r = *a->GetAdrReponse(a->FindResponse(id, {}));
      r.m_codes = std::move(codes);
      r.m_text = text;
      r.m_state = CReponse::kStored;
    };
    set(1, {sCodes[i % 3]}, "");
    set(2, {mCodes[i % 4], mCodes[(i + 2) % 4]}, "");
    set(3, {}, std::to_string(10 + i));
    set(4, {}, "t" + std::to_string(i));
    // The raw pointer has to be taken before the move, which leaves a null. The owned list keeps
    // the interviews alive while WriteSurvey uses the raw ones.
    raw.push_back(a.get());
    owned.push_back(std::move(a));
  }
  // The questionnaire is handed over here; from now on it is reached through src.q.
  Survey src = WriteSurvey("triples_imp_src.qes", std::move(q), raw);
  CDataMap map(src.q.get(), src.path, 0);
  map.LoadDefinition();
  CDataMapOption o;
  // Six characters are enough for the texts t0 to t3.
  o.isOpen = true, o.openSize = 6;
  map.Generate(o);
  const std::string meta = PathOf("imp.xml");
  STripleSExport how;
  how.language = 1036;
  CTripleSTools tools;
  ASSERT_TRUE(tools.Export(meta, *src.data, *src.q, map, src.ids, how)) << tools.GetLastError();
  const std::string target = PathOf("triples_imp_dst.qes");
  // Without this, a survey left by an earlier run could be taken for the result of this import.
  platform::files::RemoveFile(target);
  // Only the metadata path is given; the data file is found from it, by the same name with another
  // extension.
  const SDataMapRun run = tools.ImportXml(meta, target, STripleSImport{});
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.errors, 0) << run.error;
  EXPECT_EQ(run.records, 4);
  // The new survey's questionnaire, as stored.
  auto read = ReadQes(target);
  auto interviews = ReadAll(target, *read);
  // Stops the test here, because the loop below indexes four interviews.
  ASSERT_EQ(interviews.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    auto got = ImportedAnswers(*interviews[i]);
    EXPECT_EQ(got["S"], "Sr" + std::to_string(i % 3 + 1) + ",") << i;
    // For i = 3 the source holds the fourth response and then the second: a = 4, b = 2. The
    // expected text is "Mr2,Mr4,", as captions come back in questionnaire order.
    const int a = i % 4 + 1, b = (i + 2) % 4 + 1;
    EXPECT_EQ(got["M"], "Mr" + std::to_string(std::min(a, b)) + ",Mr" + std::to_string(std::max(a, b)) + ",") << i;
    EXPECT_EQ(got["N"], std::to_string(10 + i)) << i;
    EXPECT_EQ(got["O"], "t" + std::to_string(i)) << i;
  }
}

TEST(TripleSImport, HandWrittenEdgeCases) {
  const std::string meta = PathOf("hand.xml");
  WriteText(meta, kHandMeta);
  // 007 matches 7 through its plain form; 8 does not match 008 (an error);
  // blank lines make no interview; a short line leaves the rest empty.
  WriteText(PathOf("hand.asc"), "007101  12abcd\r\n\r\n  8000   3\r\n7\r\n");
  const std::string target = PathOf("triples_hand.qes");
  platform::files::RemoveFile(target);
  RecordingPrompter p;
  CTripleSTools tools;
  const SDataMapRun run = tools.ImportXml(meta, target, Shown(), &p);
  ASSERT_TRUE(run.ok) << run.error;
  // The file has four lines, but the blank second one is no interview. The one error is the 8 of
  // the line after it; that line still counts as a record.
  EXPECT_EQ(run.records, 3);
  EXPECT_EQ(run.errors, 1);
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_NE(p.asked[0].find("en ligne 2 colonne 1 question 'S' : réponse '8'"), std::string::npos) << p.asked[0];
  auto read = ReadQes(target);
  auto interviews = ReadAll(target, *read);
  ASSERT_EQ(interviews.size(), 3u);
  auto first = ImportedAnswers(*interviews[0]);
  // The first line cuts into 007, 101, two blanks with 12, and abcd. The 101 marks the first and
  // third responses of B, and the blanks before 12 are dropped.
  EXPECT_EQ(first["S"], "Sept,");
  EXPECT_EQ(first["B"], "a,c,");
  EXPECT_EQ(first["N"], "12");
  EXPECT_EQ(first["O"], "abcd");
  auto second = ImportedAnswers(*interviews[1]);
  EXPECT_EQ(second["S"], "");  // an unmatched value leaves an empty answer
  EXPECT_EQ(second["N"], "3");
  auto third = ImportedAnswers(*interviews[2]);
  // This line is only "7", shorter than the three columns of S, and what is there is still read as
  // its value.
  EXPECT_EQ(third["S"], "Sept,");
  // Columns past the end of the line leave N unanswered, so it has no key at all, unlike the
  // unmatched S of the second interview.
  EXPECT_EQ(third.count("N"), 0u);
}

TEST(TripleSImport, AFailureOrACancelKeepsTheOldSurveyByteForByte) {
  const std::string target = PathOf("triples_keep.qes");
  // These bytes are no survey, so a write to the target in any of the steps below would show.
  WriteText(target, "OLD");
  // Besides the bytes, checks that no name in the test folder starts with .nuvimport; rfind from
  // position 0 is a starts-with test. Called after each refusal, so a leftover is tied to the step
  // that made it.
  const auto expectOld = [&] {
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(target, bytes));
    EXPECT_EQ(bytes, "OLD");
    for (const auto& e : std::filesystem::directory_iterator(Dir()))
      EXPECT_NE(e.path().filename().string().rfind(".nuvimport", 0), 0u) << e.path();
  };
  WriteText(PathOf("bad.xml"), "<sss><survey>");
  CTripleSTools tools;
  SDataMapRun run = tools.ImportXml(PathOf("bad.xml"), target, STripleSImport{});
  EXPECT_FALSE(run.ok);
  EXPECT_FALSE(run.error.empty());
  expectOld();
  // Metadata fine, data missing: refused, the old survey stays, no temporary file.
  WriteText(PathOf("nodata.xml"), kHandMeta);
  run = tools.ImportXml(PathOf("nodata.xml"), target, STripleSImport{});
  EXPECT_FALSE(run.ok);
  expectOld();
  // Cancel at the first error, in either store: the lines read before it are
  // dropped with the partial survey.
  WriteText(PathOf("cancel.xml"), kHandMeta);
  // 009 matches neither 7 nor 008, so the question comes on the second line, after one good
  // interview has been read.
  WriteText(PathOf("cancel.asc"), "007\r\n009\r\n007\r\n");
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted);
    // A new prompter per store, so that the count of questions starts at zero.
    RecordingPrompter p;
    p.answer = IDataMapPrompter::kCancel;
    STripleSImport how = Shown();
    how.inverted = inverted;
    run = tools.ImportXml(PathOf("cancel.xml"), target, how, &p);
    EXPECT_FALSE(run.ok);
    // ok is false for a refusal as well; only this flag tells that the user stopped the import.
    EXPECT_TRUE(tools.WasCancelled());
    EXPECT_EQ(p.asked.size(), 1u);
    expectOld();
    // The inverted store is a folder of its own, so the unchanged survey file does not prove that
    // it is gone.
    EXPECT_FALSE(std::filesystem::exists(CInvertedDB::FolderOf(target)));
  }
}

// A score that is a number is kept on its response and makes a single
// question a scale; a multiple keeps its scores but is no scale.
TEST(TripleSImport, ScoresMakeASingleQuestionAScale) {
  const std::string meta = PathOf("scores.xml");
  WriteText(meta,
            "<?xml version=\"1.0\"?>\n<sss version=\"2.0\"><survey><record ident=\"A\">"
            "<variable ident=\"1\" type=\"single\"><name>S</name><label>s</label><position start=\"1\" finish=\"1\"/>"
            "<values><value code=\"1\" score=\"-2.5\">a</value><value code=\"2\">b</value></values></variable>"
            "<variable ident=\"2\" type=\"single\"><name>W</name><label>w</label><position start=\"2\" finish=\"2\"/>"
            "<values><value code=\"1\" score=\"beaucoup\">a</value><value code=\"2\">b</value></values></variable>"
            "<variable ident=\"3\" type=\"multiple\"><name>M</name><label>m</label><position start=\"3\" finish=\"4\"/>"
            "<values><value code=\"1\" score=\"3\">a</value><value code=\"2\" score=\"4\">b</value></values></variable>"
            "<variable ident=\"4\" type=\"single\"><name>U</name><label>u</label><position start=\"5\" finish=\"5\"/>"
            "<values><value code=\"1\">a</value></values></variable>"
            "</record></survey></sss>\n");
  // One line is enough, as the checks below look only at the questionnaire. It gives 1 to S, 2 to
  // W, 10 to M and a blank to U; the sixth column belongs to no variable.
  WriteText(PathOf("scores.asc"), "1210 1\r\n");
  const std::string target = PathOf("triples_scores.qes");
  CTripleSTools tools;
  const SDataMapRun run = tools.ImportXml(meta, target, STripleSImport{});
  ASSERT_TRUE(run.ok) << run.error;
  auto read = ReadQes(target);
  ASSERT_EQ(read->GetNbreQuestion(), 4);
  // The expected scale flag of a question and the scores of its first two responses; kNotSet
  // stands for a response without a score.
  struct Case {
    int question;
    bool scaled;
    double first, second;
  };
  // One numeric score is enough for S, though its second response has none. The word given as a
  // score in W counts as no score. M keeps 3 and 4 without becoming a scale, and U has no score.
  const Case cases[] = {{0, true, -2.5, nuv::kNotSet},
                        {1, false, nuv::kNotSet, nuv::kNotSet},
                        {2, false, 3, 4},
                        {3, false, nuv::kNotSet, nuv::kNotSet}};
  for (const Case& c : cases) {
    const CQuestion& q = read->GetQuestion(c.question);
    SCOPED_TRACE(q.GetShortcut());
    EXPECT_EQ(q.m_scaled, c.scaled);
    EXPECT_EQ(q.GetModalite(0).m_value, c.first);
    // U has a single response, so there is no second score to read.
    if (q.GetNbreModalite() > 1) {
      EXPECT_EQ(q.GetModalite(1).m_value, c.second);
    }
  }
}

namespace {

// The labels of a metadata file as Python's XML reader decodes them, one a line.
std::string PythonLabels(const std::string& path) {
  // The path goes into single quotes for the shell, so it must not contain one. The script writes
  // bytes to the output buffer, which keeps the labels in UTF-8 whatever the locale.
  const std::string command =
      "python3 -c \"import sys, xml.etree.ElementTree as E\n"
      "for v in E.parse(sys.argv[1]).iter('variable'): sys.stdout.buffer.write((v.find('label').text or '').encode() + b'\\n')\" '" +
      path + "' 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return "(python3 missing)";
  std::string out;
  // A line longer than 511 bytes comes in several pieces, which the appending joins again.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  // Any failing exit status, from a parse error or a missing python3, gives this marker instead of
  // labels, so the comparison fails visibly and is not skipped.
  return pclose(p) == 0 ? out : "(refused by python)";
}

// Variable i takes column i, so two of them fill columns 1 and 2. The label goes in unescaped,
// which lets the cases pass entities and raw bytes; a caller who wants plain text must escape it.
std::string Variables(int count, const std::string& label) {
  std::string out;
  for (int i = 1; i <= count; ++i)
    out += "<variable ident=\"" + std::to_string(i) + "\" type=\"single\"><name>V" + std::to_string(i) +
           "</name><label>" + label + "</label><position start=\"" + std::to_string(i) + "\" finish=\"" +
           std::to_string(i) + "\"/><values><value code=\"1\">oui</value></values></variable>";
  return out;
}

// A multiple variable spread over `count` answers of one column each.
std::string WideMultiple(int count) {
  // Starts at column 3, behind the two variables of Variables(2, ...). A count of 400 gives
  // columns 3 to 402, one per subfield.
  return "<variable ident=\"3\" type=\"multiple\"><name>LARGE</name><label>l</label><position start=\"3\" finish=\"" +
         std::to_string(count + 2) + "\"/><spread subfields=\"" + std::to_string(count) +
         "\" width=\"1\"/><values><value code=\"1\">a</value><value code=\"2\">b</value></values></variable>";
}

// The encoding is only declared; the bytes are not converted, so a case can declare one and hold
// another. With UTF-8 declared and a first variable from Variables, 140 bytes come before its
// label. This is the position, counted from 0, that the first case expects in the warning.
std::string Document(const std::string& encoding, const std::string& variables) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<sss version=\"2.0\"><survey><record ident=\"A\">" +
         variables + "</record></survey></sss>\n";
}

}  // namespace

// Files of other programs that lie about themselves: each is either refused
// with a French sentence naming the file, or imported with the labels an
// outside XML reader gives (or, for bytes that are not what the file
// declares, as Windows-1252 with a word saying where).
TEST(TripleSImport, HostileMetadataIsRefusedInFrenchOrReadAsAnOutsideReaderDoes) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<label>";
  const std::string full = Document("UTF-8", Variables(2, "Âge &amp; &#233;tude"));
  // Where said is empty, an imported file must raise no box. Where it is set, the text must
  // appear, after the quoted metadata path. A label text is given when the outside reader cannot
  // serve as the reference, as with bytes that contradict the declared encoding.
  struct {
    const char* what;
    std::string bytes;
    bool imported;
    std::string labels;  // empty: as Python reads them
    std::string said;    // a part of the warning or refusal
  } cases[] = {
      {"latin-1 bytes declared UTF-8", Document("UTF-8", Variables(1, "\xC2ge caf\xE9")), true, "Âge café\n",
       "n'est pas en UTF-8 comme il le déclare (l'octet 0xC2 à la position 140)"},
      {"latin-1 declared", Document("ISO-8859-1", Variables(1, "\xC2ge caf\xE9")), true, "", ""},
      {"windows-1252 declared", Document("windows-1252", Variables(1, "\x80 \x9C")), true, "", ""},
      {"entities and accents", full, true, "", ""},
      {"utf-8 signature", "\xEF\xBB\xBF" + Document("UTF-8", Variables(1, "thé")), true, "", ""},
      {"an encoding without a reader", Document("Shift_JIS", Variables(1, "a")), false, "",
       "l'encodage déclaré 'shift_jis' n'est pas pris en charge"},
      {"truncated", full.substr(0, full.size() / 2), false, "", "' : "},
      {"deep nesting", Document("UTF-8", "<variable>" + deep), false, "", "' : "},
      {"unknown entity", Document("UTF-8", Variables(1, "&nbsp;")), false, "", "' : "},
      {"huge spread", Document("UTF-8", "<variable ident=\"1\" type=\"multiple\"><name>M</name><label>m</label>"
                                        "<position start=\"1\" finish=\"2000000000\"/><values><value code=\"1\">a"
                                        "</value></values></variable>"),
       true, "", ""},
      {"many variables", Document("UTF-8", Variables(3000, "v")), true, "", ""},
      {"a multiple of more codes than a survey file holds", Document("UTF-8", Variables(2, "v") + WideMultiple(400)),
       false, "", "la variable 'LARGE' a plus de réponses qu'une enquête n'en tient : « "},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Numbered names keep the cases apart, and the file of the first case is used again after the
    // loop.
    const std::string meta = PathOf("hostile" + std::to_string(++n) + ".xml");
    WriteText(meta, c.bytes);
    WriteText(PathOf("hostile" + std::to_string(n) + ".asc"), "11\r\n");
    const std::string target = PathOf("hostile" + std::to_string(n) + ".qes");
    platform::files::RemoveFile(target);
    RecordingPrompter p;
    CTripleSTools tools;
    const SDataMapRun run = tools.ImportXml(meta, target, Shown(), &p);
    std::string shown;
    for (const std::string& s : p.shown) shown += s + "\n";
    if (!c.said.empty()) {
      EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
      EXPECT_EQ(shown.rfind("'" + meta + "' : ", 0), 0u) << shown;
    }
    // French throughout: no text of the database engine.
    EXPECT_EQ(shown.find("defined"), std::string::npos) << shown;
    ASSERT_EQ(run.ok, c.imported) << run.error;
    if (!c.imported) {
      // A refusal must not be repeated in a second box.
      EXPECT_EQ(p.shown.size(), 1u) << shown;  // said once
      EXPECT_FALSE(platform::files::FileExists(target));
      continue;
    }
    if (c.said.empty()) EXPECT_TRUE(p.shown.empty()) << shown;
    auto q = ReadQes(target);
    std::string labels;
    // One label a line, the same form as PythonLabels gives.
    for (int i = 0; i < q->GetNbreQuestion(); ++i) labels += q->GetQuestion(i).GetLongCaption(1036) + "\n";
    EXPECT_EQ(labels, c.labels.empty() ? PythonLabels(meta) : c.labels);
  }
  // A survey the engine cannot create: our sentence names it, the engine's words come quoted after.
  const std::string meta = PathOf("hostile1.xml");
  // A plain file stands where the path needs a folder, so the survey below it cannot be created.
  const std::string notAFolder = PathOf("hostile-file");
  WriteText(notAFolder, "x");
  RecordingPrompter p;
  CTripleSTools tools;
  const SDataMapRun run = tools.ImportXml(meta, notAFolder + "/s.qes", Shown(), &p);
  EXPECT_FALSE(run.ok);
  ASSERT_FALSE(p.shown.empty());
  EXPECT_EQ(p.shown.back().rfind("L'enquête '" + notAFolder + "/s.qes' ne peut être créée : « ", 0), 0u) << p.shown.back();
}
