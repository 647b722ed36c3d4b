// The Triple-S keyword-text import, the data reader's forms (comma-separated
// fields, header lines, question tables as loops, the inverted store) and
// the character-reference decoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>

#include "MapFixture.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/triples/TripleS.h"

using namespace nuvratools;
using namespace maptest;

namespace readtest {

std::unique_ptr<CQuestionnaire> ReadSurveyFile(const std::string& path) {
  CDBStructure::InstallQuestionnaireReader();
  auto q = std::make_unique<CQuestionnaire>();
  const bool ok = q->Read(path, true, true, true, true, false, 1, 1036, true);
  // Codes above 8 are let through even when Read returns false. A failure here does not stop the
  // caller, who still gets the questionnaire.
  EXPECT_FALSE(!ok && q->GetLastErrorCode() <= 8) << q->GetLastError();
  q->PreparerSaisie();
  return q;
}

void Put(const std::string& path, const std::string& text) {
  // The ASSERT returns from this helper alone; the calling test carries on.
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, text));
}

// Per question shortcut (with "#k" for loop iteration k): captions chosen, or the text.
std::map<std::string, std::string> Answers(const CMasqueSaisie& m) {
  std::map<std::string, std::string> out;
  const CQuestionnaire& q = *m.GetQuestionnaire();
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    // Leaves out what is not stored, so a missing key means "not answered" and an empty text means
    // an answer without content.
    if (r.m_questionIndex < 0 || r.m_state != CReponse::kStored) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    // The loop question only carries the iterations; their answers are found under the questions
    // inside it.
    if (question.EstBoucle()) continue;
    std::string key = question.GetShortcut();
    // Outside a loop the list stays empty and the key is the bare shortcut.
    std::vector<std::int32_t> loopCodes;
    m.GetLoopKeys(s, loopCodes);
    // Turns an iteration's code into its rank, counted from 1, among the responses of the last
    // loop found: the second iteration of T_1 gets the key "T_1#2". Each code is looked up in that
    // same loop, so the keys suit a single level of loops.
    for (std::int32_t c : loopCodes) {
      CListe loops;
      q.IsQuestionInLoop(r.m_questionIndex, loops);
      const CQuestion& loop = q.GetQuestion(loops.back());
      for (int i = 0; i < loop.GetNbreModalite(); ++i)
        if (loop.GetModalite(i).GetCode() == c) key += "#" + std::to_string(i + 1);
    }
    std::string v;
    // Captions follow the order of the question's responses, not of the codes stored.
    if (question.EstAModalite()) {
      for (int i = 0; i < question.GetNbreModalite(); ++i)
        for (std::int32_t c : r.m_codes)
          if (question.GetModalite(i).GetCode() == c) v += question.GetModalite(i).GetShortCaption() + ",";
    } else {
      v = r.m_text;
    }
    out[key] = v;
  }
  return out;
}

std::vector<std::map<std::string, std::string>> AllAnswers(const std::string& path) {
  // The questionnaire must outlive the interviews, since Answers reaches it through them.
  auto q = ReadSurveyFile(path);
  std::vector<std::map<std::string, std::string>> out;
  for (auto& m : ReadAll(path, *q)) out.push_back(Answers(*m));
  return out;
}

STripleSImport Boxes() {
  // Turns silent off, so that messages and questions reach the test's prompter.
  STripleSImport how;
  how.silent = false;
  return how;
}

// In a label, braces carry characters by hexadecimal code or as themselves: {22} and {"} both give
// a quote, {7b} an opening brace and {}} a closing one, so S is labelled: Dit "oui" {}. S and O
// have no POSITION, and M lists its codes as a range without captions. The note between angle
// brackets has brackets within it and spans three lines.
const char* const kText =
    "SSS\r\n"
    "VERSION 1.1\r\n"
    "< a note\r\n spanning <nested> lines\r\n over > SURVEY\r\n"
    "  RECORD A\r\n"
    "    VARIABLE 1\r\n      NAME \"S\"\r\n      LABEL \"Dit {22}oui{\"} {7b}{}}\"\r\n      TYPE SINGLE\r\n"
    "      VALUES\r\n        01 \"Un\"\r\n        2 \"Deux\"\r\n      END VALUES\r\n    END VARIABLE\r\n"
    "    VARIABLE 2\r\n      NAME \"M\"\r\n      LABEL \"\"\r\n      TYPE MULTIPLE\r\n      POSITION 3 TO 5\r\n"
    "      VALUES\r\n        1 TO 3\r\n      END VALUES\r\n    END VARIABLE\r\n"
    "    VARIABLE 3\r\n      NAME \"N\"\r\n      TYPE QUANTITY\r\n      POSITION 6 TO 9\r\n"
    "      VALUES\r\n        0 TO 99.5 WITH\r\n        -999999.99 \"Ne sait pas\" SPECIAL\r\n      END VALUES\r\n"
    "    END VARIABLE\r\n"
    "    VARIABLE 4\r\n      NAME \"O\"\r\n      TYPE CHARACTER\r\n      SIZE 3\r\n    END VARIABLE\r\n"
    "  END RECORD\r\n"
    "END SURVEY\r\n"
    "END SSS\r\n\r\n";

}  // namespace readtest

using namespace readtest;

TEST(TripleSText, HandWrittenMetadataGivesItsQuestionsAndData) {
  const std::string meta = PathOf("text.sss");
  Put(meta, kText);
  // S takes 1 column at 1 (2 responses), M 3..5, N 6..9 (width 4 from
  // POSITION, the maximum 99.5 needs 4), O the next free column (10) for 3.
  Put(PathOf("text.asc"), "1 10114.5abc\r\n\r\n  0003   x\r\n");
  // The first line cuts into 1, an unused column, 101, 14.5 and abc. The third, after a blank one,
  // has blanks for S, 000 for M, 3 for N and x for O.
  const std::string target = PathOf("triples_text.qes");
  CTripleSTools tools;
  const SDataMapRun run = tools.ImportText(meta, target, STripleSImport{});
  ASSERT_TRUE(run.ok) << run.error;
  // The blank line between the two is not counted.
  EXPECT_EQ(run.records, 2);
  EXPECT_EQ(run.errors, 0) << run.error;
  auto q = ReadSurveyFile(target);
  ASSERT_EQ(q->GetNbreQuestion(), 4);
  EXPECT_EQ(q->GetQuestion(0).GetLongCaption(1036), "Dit \"oui\" {}");
  // The entry code stays as written, 01, although the data gives this response as 1.
  EXPECT_EQ(q->GetQuestion(0).GetModalite(0).GetEntryCode(), "01");
  EXPECT_EQ(q->GetQuestion(1).GetLongCaption(1036), "M");  // an empty label takes the name
  EXPECT_EQ(q->GetQuestion(1).GetNbreModalite(), 3);       // the code range
  EXPECT_DOUBLE_EQ(q->GetQuestion(2).m_maximum, 99.5);
  // The value marked SPECIAL becomes the question's no-answer entry and not a part of its range.
  EXPECT_EQ(q->GetQuestion(2).GetNREntry(), "-999999.99");
  auto all = AllAnswers(target);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["S"], "Un,");  // 1 is the data code of 01
  // Codes that come from a range without texts have their number as caption.
  EXPECT_EQ(all[0]["M"], "1,3,");
  EXPECT_EQ(all[0]["N"], "14.5");
  EXPECT_EQ(all[0]["O"], "abc");
  // A blank column leaves S unanswered, without a key, while the zeros of M below are a stored
  // answer. The count comes before any [] on S, which would add the key.
  EXPECT_EQ(all[1].count("S"), 0u);
  EXPECT_EQ(all[1]["M"], "");  // 000: an empty selection
  EXPECT_EQ(all[1]["N"], "3");
  EXPECT_EQ(all[1]["O"], "x");
}

TEST(TripleSText, FormatErrorsNameTheirLineAndCreateNothing) {
  const std::string head = "SSS\r\nSURVEY\r\nRECORD A\r\n";
  const std::string tail = "END RECORD\r\nEND SURVEY\r\nEND SSS\r\n";
  const std::string var = "VARIABLE 1\r\nNAME \"Q\"\r\nTYPE SINGLE\r\nVALUES\r\n1 \"a\"\r\nEND VALUES\r\nEND VARIABLE\r\n";
  struct Case {
    std::string text, error;
  } cases[] = {
      {"NOT SSS\r\n", "Ligne  1 : Pointeur Triple-S attendu"},
      {"SSS\r\nSURVEY\r\nVARIABLE 1\r\n", "Ligne  3 : Mot-clé pas autorisé ici"},
      {head + "VARIABLE 1\r\nNAME \"M\"\r\nTYPE MULTIPLE\r\nPOSITION 10 TO 14\r\nSPREAD 2 OF 3\r\nVALUES\r\n"
              "1 \"a\"\r\nEND VALUES\r\nEND VARIABLE\r\n" + tail,
       "Ligne  12 : Position trop courte pour la question"},
      {head + var + tail + "VERSION 1.1\r\n", "Ligne  14 : Mot-clé pas autorisé ici"},
      {head + var + "END RECORD\r\n", "Fichier non terminé"},
      {head + "VARIABLE 1\r\nNAME \"Q\"\r\nPOSITION 1\r\nEND VARIABLE\r\n", "Type de question non déterminée"},
      {head + "VARIABLE 1\r\nNAME Q\r\n", "Ligne  5 : Erreur de synthaxe"},
      {head + "VARIABLE 1\r\nNAME \"\"\r\n", "Paramètre obligatoire"},
      {head + "VARIABLE 1\r\nTYPE DATE\r\n", "Type de question triple-S inconnu"},
      {head + "VARIABLE 1\r\nLABEL \"a{zz}\"\r\n", "Impossible d'interprèter un caractère spécial 'ZZ'"},
      {head + "VARIABLE 1\r\nLABEL \"a{00}\"\r\n", "caractère spécial '00'"},
      {head + "VARIABLE 1\r\nLABEL \"a{41\"\r\n", "Accolade manquante"},
      {head + "{\r\n", "Caractère inattendu '{'"},
      {head + "VARIABLE 1\r\nTYPE SINGLE\r\nSPREAD 2\r\n", "Expression inattendue"},
      {head + "VARIABLE 1\r\nTYPE QUANTITY\r\nEND VARIABLE\r\n", "Valeur manquante"},
      {head + "VARIABLE 1\r\nTYPE SINGLE\r\nSIZE 3\r\n", "Expression obsolète"},
      {head + "VARIABLE 1\r\nTYPE SINGLE\r\nVALUES\r\nnonsense\r\n", "Mot-clé pas autorisé ici"},
      {head + "WHATEVER\r\n", "Mot-clé non reconnu"},
  };
  const std::string target = PathOf("triples_text_bad.qes");
  // The same target serves all the cases, so its old bytes must outlast each refused import.
  Put(target, "OLD");
  for (const Case& c : cases) {
    const std::string meta = PathOf("bad.sss");
    Put(meta, c.text);
    Put(PathOf("bad.asc"), "1\r\n");
    RecordingPrompter p;
    CTripleSTools tools;
    const SDataMapRun run = tools.ImportText(meta, target, Boxes(), &p);
    EXPECT_FALSE(run.ok) << c.text;
    EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error << "\n" << c.text;
    // One box for a refusal, with nothing asked or repeated after it.
    ASSERT_EQ(p.shown.size(), 1u) << c.text;
    std::string bytes;
    ASSERT_TRUE(platform::files::ReadFile(target, bytes));
    EXPECT_EQ(bytes, "OLD");
  }
  // Layouts without POSITION: 12 responses take 2 columns at the next free one.
  std::string twelve = head + "VARIABLE 1\r\nNAME \"T\"\r\nTYPE SINGLE\r\nVALUES\r\n1 TO 12\r\nEND VALUES\r\nEND VARIABLE\r\n" +
                       "VARIABLE 2\r\nNAME \"U\"\r\nTYPE CHARACTER\r\nSIZE 2\r\nEND VARIABLE\r\n" + tail;
  // A code up to 12 needs two digits, so T takes columns 1 and 2 and U columns 3 and 4. The line
  // "12ok" fills both; " 7" gives T alone, with its leading blank dropped.
  Put(PathOf("twelve.sss"), twelve);
  Put(PathOf("twelve.asc"), "12ok\r\n 7\r\n");
  CTripleSTools tools;
  const std::string out = PathOf("triples_twelve.qes");
  ASSERT_TRUE(tools.ImportText(PathOf("twelve.sss"), out, STripleSImport{}).ok);
  auto all = AllAnswers(out);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["T"], "12,");
  EXPECT_EQ(all[0]["U"], "ok");
  EXPECT_EQ(all[1]["T"], "7,");
}

// Takes five interviews through the keyword-text export and back through ImportText. The expected
// answers are computed again from the interview number.
TEST(TripleSText, TheTextExportComesBack) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  // The quote, which also delimits strings in this format, and the tab show whether the export
  // writes special characters in a form that the import decodes.
  s->SetLongCaption(1036, "Dit \"oui\"\tou non");
  CQuestion* m = Add(*q, 2, kElementQuestion, kTypeClosed, 1, "M", 4);
  m->m_multiple = true, m->m_maxResponses = 3;
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  Add(*q, 4, kElementQuestion, kTypeOpen, 1, "O");
  for (CQuestion* c : {s, m})
    for (int i = 0; i < c->GetNbreModalite(); ++i)
      c->GetAdrModalite(i)->SetShortCaption(1036, c->GetShortcut() + "r" + std::to_string(i + 1));
  q->PreparerSaisie();
  std::vector<std::int32_t> sCodes, mCodes;
  q->GetQuestion(0).DonnerCodeModalites(sCodes);
  q->GetQuestion(1).DonnerCodeModalites(mCodes);
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  // Five interviews over 3 and 4 responses make both choices start again: the last one has the
  // second response of S and the first two of M.
  for (int i = 0; i < 5; ++i) {
    auto a = std::make_unique<CMasqueSaisie>(q.get());
    a->Creer(1, 0, false);
    // Looks the response up by the id given to Add and marks it stored, as Answers skips the
    // others.
    auto set = [&](std::int32_t id, std::vector<std::int32_t> codes, const std::string& text) {
      CReponse& r = *a->GetAdrReponse(a->FindResponse(id, {}));
      r.m_codes = std::move(codes);
      r.m_text = text;
      r.m_state = CReponse::kStored;
    };
    set(1, {sCodes[i % 3]}, "");
    set(2, {mCodes[i % 4], mCodes[(i + 1) % 4]}, "");
    set(3, {}, std::to_string(i * 7));
    set(4, {}, "t" + std::to_string(i));
    // Taken before the move, after which a is null.
    raw.push_back(a.get());
    owned.push_back(std::move(a));
  }
  Survey src = WriteSurvey("triples_text_src.qes", std::move(q), raw);
  CDataMap map(src.q.get(), src.path, 0);
  map.LoadDefinition();
  CDataMapOption o;
  o.isOpen = true, o.openSize = 6;
  map.Generate(o);
  STripleSExport how;
  // Format 0 is the keyword text, the form that ImportText reads below.
  how.format = 0;
  how.language = 1036;
  // The long caption of S is the one compared after the import, so the export must not write the
  // short ones.
  how.shortCaptions = false;
  CTripleSTools tools;
  const std::string meta = PathOf("roundtrip.sss");
  ASSERT_TRUE(tools.Export(meta, *src.data, *src.q, map, src.ids, how)) << tools.GetLastError();
  const std::string target = PathOf("triples_text_dst.qes");
  const SDataMapRun run = tools.ImportText(meta, target, STripleSImport{});
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.errors, 0) << run.error;
  auto back = ReadSurveyFile(target);
  EXPECT_EQ(back->GetQuestion(0).GetLongCaption(1036), "Dit \"oui\"\tou non");
  auto all = AllAnswers(target);
  ASSERT_EQ(all.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(all[i]["S"], "Sr" + std::to_string(i % 3 + 1) + ",") << i;
    // For i = 3, a = 4 and b = 1, so the expected text is "Mr1,Mr4,", lowest rank first.
    const int a = i % 4 + 1, b = (i + 1) % 4 + 1;
    EXPECT_EQ(all[i]["M"], "Mr" + std::to_string(std::min(a, b)) + ",Mr" + std::to_string(std::max(a, b)) + ",") << i;
    EXPECT_EQ(all[i]["N"], std::to_string(i * 7)) << i;
    EXPECT_EQ(all[i]["O"], "t" + std::to_string(i)) << i;
  }
}

namespace readtest {

// Two variables of table T (iterations a, b) fold into one loop; V stays plain.
std::string LoopXml(const std::string& record, int secondStart, const std::string& thirdMax = "") {
  // A secondStart of 2 puts the second iteration right after the first, in column 2; 3 leaves a
  // gap. The record text goes into the record tag as it is, so it needs its own leading blank.
  // Without thirdMax, V is a quantity; with it, V is a multiple that has those values.
  return "<?xml version=\"1.0\"?>\n<sss version=\"2.0\" languages=\"en fr-FR\"><survey><record ident=\"A\"" + record +
         ">"
         "<variable ident=\"1\" type=\"single\"><name>T_1</name><label>Note&#233;<text lang=\"fr-FR\" mode=\"analysis\">Court</text></label>"
         "<position start=\"1\" finish=\"1\"/><questiontable id=\"T\">a</questiontable>"
         "<values><value code=\"1\">Bon</value><value code=\"2\">Mauvais</value></values></variable>"
         "<variable ident=\"2\" type=\"single\"><name>T_2</name><label>Note</label>"
         "<position start=\"" + std::to_string(secondStart) + "\" finish=\"" + std::to_string(secondStart) +
         "\"/><questiontable id=\"T\">b</questiontable>"
         "<values><value code=\"1\">Bon</value><value code=\"2\">Mauvais</value></values></variable>"
         "<variable ident=\"3\" type=\"" + (thirdMax.empty() ? "quantity" : "multiple") + "\"><name>V</name>"
         "<position start=\"3\" finish=\"4\"/>" + thirdMax + "</variable>"
         "</record></survey></sss>\n";
}

}  // namespace readtest

TEST(TripleSXml, QuestionTablesFoldIntoALoopInEitherStore) {
  const std::string meta = PathOf("loop.xml");
  Put(meta, LoopXml("", 2));
  // The first line gives 1 to iteration a, 2 to b and 12 to V. In the second, iteration b is blank
  // and V is 7.
  Put(PathOf("loop.asc"), "1212\r\n2 7\r\n");
  for (bool inverted : {false, true}) {
    const std::string target = PathOf(inverted ? "triples_loop_inv.qes" : "triples_loop.qes");
    STripleSImport how;
    how.inverted = inverted;
    CTripleSTools tools;
    const SDataMapRun run = tools.ImportXml(meta, target, how);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(run.errors, 0) << run.error;
    auto q = ReadSurveyFile(target);
    // The loop, the one question that both variables of T became, and V.
    ASSERT_EQ(q->GetNbreQuestion(), 3);
    EXPECT_TRUE(q->GetQuestion(0).EstBoucle());
    EXPECT_EQ(q->GetQuestion(0).GetNbreModalite(), 2);
    EXPECT_EQ(q->GetQuestion(1).GetShortcut(), "T_1");
    // The first language takes the label's own text, with the character reference decoded to é.
    // The text element marked fr-FR goes to the second language, as a short caption.
    EXPECT_EQ(q->GetQuestion(1).GetLongCaption(q->GetLanguage(0).GetId()), "Noteé");
    ASSERT_EQ(q->GetLanguageCount(), 2);
    EXPECT_EQ(q->GetQuestion(1).GetShortCaption(q->GetLanguage(1).GetId()), "Court");
    std::vector<std::map<std::string, std::string>> all;
    if (!inverted) {
      all = AllAnswers(target);
    } else {
      // Here the interviews are in the folder beside the survey, so they are read through the
      // inverted store, while the questionnaire still comes from the survey file.
      EXPECT_TRUE(std::filesystem::exists(CInvertedDB::FolderOf(target)));
      CDBStructureInverted store(target, 2);
      ASSERT_TRUE(store.Open(true)) << store.GetLastError();
      std::vector<std::int32_t> ids, seeds, agents;
      std::vector<std::uint8_t> done;
      ASSERT_TRUE(store.GetInterviewIds(ids, seeds, agents, done));
      for (std::int32_t id : ids) {
        CMasqueSaisie m(q.get());
        ASSERT_TRUE(store.ReadMasque(m, id, false)) << store.GetLastError();
        all.push_back(Answers(m));
      }
    }
    ASSERT_EQ(all.size(), 2u) << inverted;
    // Iterations rank in the order of the file, so #1 is a and #2 is b.
    EXPECT_EQ(all[0]["T_1#1"], "Bon,") << inverted;
    EXPECT_EQ(all[0]["T_1#2"], "Mauvais,") << inverted;
    EXPECT_EQ(all[0]["V"], "12") << inverted;
    EXPECT_EQ(all[1]["T_1#1"], "Mauvais,") << inverted;
    EXPECT_EQ(all[1]["V"], "7") << inverted;
  }
  // Columns that do not follow each other stop the import; the old file stays.
  const std::string target = PathOf("triples_loop.qes");
  Put(meta, LoopXml("", 3));
  RecordingPrompter p;
  CTripleSTools tools;
  SDataMapRun run = tools.ImportXml(meta, target, Boxes(), &p);
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.error.find("Positions dans la boucle ne sont pas consécutives"), std::string::npos) << run.error;
  // The survey from the first pass of the loop above is still there, with its three questions.
  EXPECT_EQ(ReadSurveyFile(target)->GetNbreQuestion(), 3);
}

TEST(TripleSXml, CommaSeparatedDataWithHeaderLines) {
  const std::string meta = PathOf("csv.xml");
  // Passing values turns V into a multiple. The skip of 1 makes the first data line a header,
  // which is not an interview.
  Put(meta, LoopXml(" format=\"csv\" skip=\"1\"", 2,
                          "<values><value code=\"1\">x</value><value code=\"2\">y</value></values>"));
  // Every iteration of a looped question reads the same field.
  Put(PathOf("csv.asc"), "");
  // T takes the first field and V the third. The first interview has 2 in quotes with blanks
  // around it, which are dropped, and 1 for V. The ".asc" written beside it is empty, so two
  // records can only come from this file.
  Put(PathOf("csv.csv"), "T,,V\r\n \"2\" ,,1\r\n\r\n1,,9\r\n");
  RecordingPrompter p;
  CTripleSTools tools;
  const SDataMapRun run = tools.ImportXml(meta, PathOf("triples_csv.qes"), Boxes(), &p);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.records, 2);
  // 9 is not a code of V: dropped without a message (multiple subfields).
  EXPECT_EQ(run.errors, 0) << run.error;
  auto all = AllAnswers(PathOf("triples_csv.qes"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["T_1#1"], "Mauvais,");
  // The same answer as iteration 1, as both read the first field.
  EXPECT_EQ(all[0]["T_1#2"], "Mauvais,");
  EXPECT_EQ(all[0]["V"], "x,");
  EXPECT_EQ(all[1]["T_1#1"], "Bon,");
  // The selection is stored but empty, since the 9 was dropped.
  EXPECT_EQ(all[1]["V"], "");
  // "CSV" in capitals is not comma-separated: the ".asc" is read (empty here).
  Put(meta, LoopXml(" format=\"CSV\"", 2));
  // No records, though the ".csv" with two interviews is still in the folder.
  EXPECT_EQ(tools.ImportXml(meta, PathOf("triples_csv2.qes"), STripleSImport{}).records, 0);
}

TEST(TripleSXml, DataErrorsInSilentRunsAreCountedNotShown) {
  const std::string meta = PathOf("silent.xml");
  Put(meta, LoopXml("", 2));
  Put(PathOf("silent.asc"), "9112\r\n11ab\r\n");
  RecordingPrompter p;
  CTripleSTools tools;
  const SDataMapRun run = tools.ImportXml(meta, PathOf("triples_silent.qes"), STripleSImport{}, &p);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.records, 2);
  EXPECT_EQ(run.errors, 2);  // 9 matches no code of T_1; "ab" is not a number
  // The prompter is passed in, so its empty lists show that a silent run does not use it. The
  // texts are still kept and are read from GetMessages.
  EXPECT_TRUE(p.asked.empty());
  EXPECT_TRUE(p.shown.empty());
  ASSERT_EQ(tools.GetMessages().size(), 2u);
  EXPECT_NE(tools.GetMessages()[0].find("en ligne 1 colonne 1 question 'T_1' : réponse '9'"), std::string::npos)
      << tools.GetMessages()[0];
  // Unknown types stop the import.
  std::string bad = LoopXml("", 2);
  // 15 is the length of type="quantity". V has that type because LoopXml was called without
  // values.
  bad.replace(bad.find("type=\"quantity\""), 15, "type=\"weird\"");
  Put(meta, bad);
  const SDataMapRun refused = tools.ImportXml(meta, PathOf("triples_silent2.qes"), STripleSImport{});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "Type de question inconnu: 'weird'");
  // This target name is used only here, so the file's absence shows that the refused import
  // created none.
  EXPECT_FALSE(std::filesystem::exists(PathOf("triples_silent2.qes")));
}

TEST(TripleSXml, GridAnnotationsFoldIntoLoopsReadThroughTheDetailedMap) {
  const std::string meta = PathOf("grid.xml");
  // Variables that share a form name are to become one loop. The name's ending and the label
  // differ, as they give the iterations their codes and captions.
  auto grid = [](const std::string& name, int at, const std::string& label) {
    return "<variable ident=\"" + name + "\" type=\"single\" confirmit:formtype=\"grid\" confirmit:formname=\"Q5\">"
           "<name>" + name + "</name><label>" + label + "</label><position start=\"" + std::to_string(at) +
           "\" finish=\"" + std::to_string(at) + "\"/>"
           "<values><value code=\"1\">Oui</value><value code=\"2\">Non</value></values></variable>";
  };
  Put(meta, "<?xml version=\"1.0\"?>\n<sss version=\"2.0\"><survey><record ident=\"A\">" + grid("Q5_2", 1, "Marque A (x)") +
                grid("Q5_3", 2, "Marque B (y)") +
                "<variable ident=\"6\" type=\"quantity\"><name>Q6</name><position start=\"3\" finish=\"4\"/></variable>"
                "<variable ident=\"7\" type=\"single\" confirmit:formtype=\"Grid\" confirmit:formname=\"Q7\"><name>Q7_1</name>"
                "<position start=\"5\" finish=\"5\"/><values><value code=\"1\">a</value></values></variable>"
                "</record></survey></sss>\n");
  // In the first line Q5 has 1 and 2, Q6 has 12 and Q7_1 is blank. In the second the iteration of
  // Q5_3 is blank, Q6 is 7 and Q7_1 is 1.
  Put(PathOf("grid.asc"), "1212 \r\n2 7 1\r\n");
  STripleSImport how;
  // Asks for the grid annotations to be used; these variables have no questiontable to fold them.
  how.importGrids = true;
  CTripleSTools tools;
  const std::string target = PathOf("triples_grid.qes");
  const SDataMapRun run = tools.ImportXml(meta, target, how);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.records, 2);
  EXPECT_EQ(run.errors, 0) << run.error;
  auto q = ReadSurveyFile(target);
  // The loop, the question inside it, Q6 and Q7_1.
  ASSERT_EQ(q->GetNbreQuestion(), 4);
  const CQuestion& loop = q->GetQuestion(0);
  EXPECT_TRUE(loop.EstBoucle());
  EXPECT_EQ(loop.GetShortcut(), "GridQ5");
  ASSERT_EQ(loop.GetNbreModalite(), 2);
  // The entry code is what follows the underscore in the variable's name, so Q5_2 gives 2 and the
  // codes do not start at 1. The caption is the label without its ending in brackets.
  EXPECT_EQ(loop.GetModalite(0).GetEntryCode(), "2");
  EXPECT_EQ(loop.GetModalite(0).GetShortCaption(1036), "Marque A");
  EXPECT_EQ(loop.GetModalite(1).GetEntryCode(), "3");
  EXPECT_EQ(q->GetQuestion(1).GetShortcut(), "Q5");
  EXPECT_EQ(q->GetQuestion(1).GetLevel(), 2);
  EXPECT_EQ(q->GetQuestion(3).GetShortcut(), "Q7_1");  // "Grid" with a capital is no form
  auto all = AllAnswers(target);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["Q5#1"], "Oui,");
  EXPECT_EQ(all[0]["Q5#2"], "Non,");
  EXPECT_EQ(all[0]["Q6"], "12");
  EXPECT_EQ(all[1]["Q5#1"], "Non,");
  // The blank column leaves that iteration without an answer, so it has no key.
  EXPECT_EQ(all[1].count("Q5#2"), 0u);
  EXPECT_EQ(all[1]["Q6"], "7");
  EXPECT_EQ(all[1]["Q7_1"], "a,");
  // The data reading's result is the import's: no data file, no survey.
  platform::files::RemoveFile(PathOf("grid.asc"));
  // A new target name, because the one above already holds a survey.
  const SDataMapRun missing = tools.ImportXml(meta, PathOf("triples_grid2.qes"), how);
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(std::filesystem::exists(PathOf("triples_grid2.qes")));
}

// The store takes the first interview and refuses the others: each refusal
// is asked about (Yes: no more boxes of the kind), counted and kept; a
// silent run only counts; Cancel stops with the interviews written kept.
TEST(TripleSData, InterviewsTheStoreRefusesAreReportedAndCounted) {
  using namespace nuv;
  // Builds a survey of one question with one interview in it, then adds a trigger that refuses a
  // new row once the table has two. An interview adds one row here, so the first line of the data
  // is accepted and the later ones fail.
  auto refusing = [](const std::string& name) {
    auto q = NewQuestionnaire();
    CQuestion* s = Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 2);
    SetEntryCodes(*s);
    // One interview already there: the check of a survey with data keeps its tables (and the trigger).
    CMasqueSaisie first(q.get());
    first.Creer(1, 0, false);
    Survey survey = WriteSurvey(name, std::move(q), {&first});
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(survey.path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON \"NUV Reponse1\" "
                           "WHEN (SELECT COUNT(*) FROM \"NUV Reponse1\") >= 2 BEGIN SELECT RAISE(ABORT, 'plein'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The trigger is part of the database file and stays after this connection is closed.
    sqlite3_close(db);
    return survey;
  };
  const std::string data = PathOf("refused.asc");
  // The three values are valid codes of S, so the errors counted can only come from the store.
  Put(data, "1\r\n2\r\n1\r\n");
  const std::vector<std::int64_t> starts{1}, widths{1};
  const std::vector<std::vector<std::string>> codes{{"1", "2"}};
  // result is what ReadData returns. It stays true when interviews are refused and is false after
  // a cancel.
  struct Case {
    bool silent;
    IDataMapPrompter::Answer answer;
    bool result;
    int records, errors;
    std::size_t asked;
  };
  // Yes and silent both reach the end, with one interview written and two refused; they differ in
  // the boxes, one against none. Cancel stops at the second line, so the third is not tried and
  // only one error is counted.
  const Case cases[] = {{false, IDataMapPrompter::kYes, true, 1, 2, 1},
                        {true, IDataMapPrompter::kYes, true, 1, 2, 0},
                        {false, IDataMapPrompter::kCancel, false, 1, 1, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // A new survey per case, since the interview written by the case before would already fill the
    // table.
    Survey s = refusing("triples_refuse" + std::to_string(n++) + ".qes");
    RecordingPrompter p;
    p.answer = c.answer;
    CTripleSTools tools;
    // ReadData is called directly, so the prompter and the silent flag are set here and not
    // through an import's arguments.
    tools.SetPrompter(&p, c.silent);
    {
      // The store lives in a block of its own, so it is destroyed before ReadAll opens the same
      // file below.
      CDBStructure store(s.path);
      ASSERT_TRUE(store.Open(false)) << store.GetLastError();
      EXPECT_EQ(tools.ReadData(*s.q, store, data, starts, widths, codes, false, 0), c.result);
    }
    EXPECT_EQ(tools.GetDataRun().records, c.records);
    EXPECT_EQ(tools.GetDataRun().errors, c.errors);
    // Must hold before the first message is read below.
    ASSERT_EQ(tools.GetMessages().size(), static_cast<std::size_t>(c.errors));
    EXPECT_NE(tools.GetMessages()[0].find("L'interview de la ligne 2 n'a pu être enregistrée : "), std::string::npos)
        << tools.GetMessages()[0];
    // The store's reason, in words, with the engine's as its detail.
    EXPECT_NE(tools.GetMessages()[0].find("n'a pas abouti ; le fichier n'a pas changé.\nDétail : "), std::string::npos)
        << tools.GetMessages()[0];
    // The message is for the user, so it must not carry the name of an internal method.
    EXPECT_EQ(tools.GetMessages()[0].find("WriteMasque"), std::string::npos) << tools.GetMessages()[0];
    EXPECT_EQ(p.asked.size(), c.asked);
    // The interview that was there before and the one written, also after the cancel.
    EXPECT_EQ(ReadAll(s.path, *s.q).size(), 2u);
  }
}

// The imports move the progress window (the keyword text while it is read,
// then the data by its bytes, with the lines found); silent runs show none.
TEST(TripleSData, ProgressWindowUnlessSilent) {
  Put(PathOf("progress.sss"), kText);
  std::string lines;
  // Follows the columns of kText: 1 for S, 101 for M, 12 for N with two blanks before it, and abc
  // for O.
  for (int i = 0; i < 150; ++i) lines += "1 101  12abc\r\n";
  Put(PathOf("progress.asc"), lines);
  Put(PathOf("progressx.xml"), LoopXml("", 2));
  // The blank second line is not an interview, which is why this case expects 2 and not 3.
  Put(PathOf("progressx.asc"), "1112\r\n\r\n2221\r\n");
  struct Case {
    bool xml;
    std::string meta;
    int lines;
  };
  const Case cases[] = {{false, "progress.sss", 150}, {true, "progressx.xml", 2}};
  for (const Case& c : cases) {
    for (bool silent : {false, true}) {
      SCOPED_TRACE(c.meta + (silent ? " silent" : ""));
      // New recorders for each run, so the first and last entries checked below belong to that
      // run.
      RecordingProgress progress;
      RecordingPrompter p;
      CTripleSTools tools;
      tools.SetProgress(&progress);
      STripleSImport how;
      how.silent = silent;
      const std::string target = PathOf("triples_progress.qes");
      const SDataMapRun run = c.xml ? tools.ImportXml(PathOf(c.meta), target, how, &p)
                                    : tools.ImportText(PathOf(c.meta), target, how, &p);
      ASSERT_TRUE(run.ok) << run.error;
      EXPECT_EQ(run.records, c.lines);
      // The window was set for this run too; silent alone must keep it unused.
      if (silent) {
        EXPECT_TRUE(progress.Empty());
        continue;
      }
      ASSERT_FALSE(progress.texts.empty());
      // Only the keyword-text import is required to show its questionnaire reading first.
      if (!c.xml) {
        EXPECT_EQ(progress.texts.front(), "Importation du questionnaire");
      }
      EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(),
                          "Importation de données - 0 % - 0 interviews trouvées"),
                progress.texts.end());
      EXPECT_EQ(progress.texts.back(),
                "Importation de données - 100 % - " + std::to_string(c.lines) + " interviews trouvées");
      // The bar counts in percent, and the last position must reach the end of its range.
      EXPECT_EQ(progress.ranges.back(), std::make_pair(0, 100));
      EXPECT_EQ(progress.positions.back(), 100);
    }
  }
}
