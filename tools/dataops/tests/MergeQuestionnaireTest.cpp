// A second survey merged as new questions: the appended questionnaire's
// ids, names, routings and screens, and the answers each target interview
// receives, against a plain pairing of the two surveys' interviews read
// before (by position, by an id question), other-specify texts included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;

namespace {

struct SMergeSurvey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
  std::vector<std::int32_t> ids;
  bool inverted = false;  // the interviews in the folder beside the file
};

std::unique_ptr<CQuestionnaire> ReadQuestionnaireOf(const std::string& path) {
  auto q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(q->Read(path)) << q->GetLastError();
  q->PreparerSaisie();
  return q;
}

// `keys[i]`, when given, is interview i's answer to the open question O
// ("" unanswered); every third interview carries an other-specify text.
SMergeSurvey WriteMergeSurvey(const std::string& path, std::unique_ptr<CQuestionnaire> built,
                              int interviews, unsigned seed,
                              const std::vector<std::string>& keys = {}) {
  SMergeSurvey s;
  s.path = path;
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = ReadQuestionnaireOf(path);
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  std::mt19937 rng(seed);
  const int open = s.q->FindQuestionByShortcut("O"), closed = s.q->FindQuestionByShortcut("S");
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    for (int k = 0; k < m.GetNbreReponse(); ++k) {
      CReponse& r = *m.GetAdrReponse(k);
      if (r.IsIteration()) continue;
      if (r.GetQuestionIndex() == open && !keys.empty()) {
        r.Clear();
        if (!keys[static_cast<std::size_t>(i)].empty()) {
          r.SetState(CReponse::kStored);
          r.SetReponse(keys[static_cast<std::size_t>(i)]);
        }
      }
      if (r.GetQuestionIndex() == closed && s.q->GetQuestion(closed).EstSemiOuverte() &&
          i % 3 == 0) {
        r.SetState(CReponse::kStored);
        r.SetReponseAModalite(m.AddSemiOpen(closed, "autre " + std::to_string(i % 2)));
      }
    }
    std::int32_t id = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i + 1, m.GetAgentId(), m.IsCompleted(), false))
        << db.GetLastError();
    s.ids.push_back(id);
  }
  // The texts typed so far, saved once: their codes are fixed when typed, and
  // a save rewrites them all, so one after every interview cost the square.
  EXPECT_TRUE(db.DoSaveSemiOpens(*s.q)) << db.GetLastError();
  db.Close();
  s.q = ReadQuestionnaireOf(path);
  return s;
}

struct SMergeRead {
  CMasqueSaisie m;
  bool completed;
};

std::vector<SMergeRead> ReadInterviews(const std::string& path, CQuestionnaire& q,
                                       bool inverted = false) {
  std::unique_ptr<CDBStructureVirtual> db;
  if (inverted)
    db = std::make_unique<CDBStructureInverted>(path, 2);
  else
    db = std::make_unique<CDBStructure>(path);
  std::vector<std::int32_t> ids, seeds, agents;
  std::vector<std::uint8_t> done;
  EXPECT_TRUE(db->Open(true) && db->GetInterviewIds(ids, seeds, agents, done));
  std::vector<SMergeRead> all;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    all.push_back({CMasqueSaisie(&q), done[i] != 0});
    EXPECT_TRUE(db->ReadMasque(all.back().m, ids[i], false)) << db->GetLastError();
  }
  return all;
}

// The survey's questionnaire in a new file at `path`, its interviews in the
// inverted folder beside it.
SMergeSurvey InvertedTwin(const SMergeSurvey& s, const std::string& path) {
  SMergeSurvey twin;
  twin.path = path;
  twin.inverted = true;
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(s.q->GetFileVersion()) && db.DoSaveQuestionnaire(*s.q) &&
                db.DoSaveSemiOpens(*s.q));
  }
  twin.q = ReadQuestionnaireOf(path);
  CDBStructureInverted inv(path, 2);
  EXPECT_TRUE(inv.Open(false));
  for (SMergeRead& r : ReadInterviews(s.path, *twin.q)) {
    std::int32_t id = 0;
    r.m.SetInterviewId(0);  // a new interview of the folder
    EXPECT_TRUE(
        inv.WriteMasque(*twin.q, r.m, id, r.m.GetSeed(), r.m.GetAgentId(), r.completed, false));
  }
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  twin.ids = s.ids;
  return twin;
}

// A slot as comparable text: its state, its text, and each code named by
// its position in its question (an other-specify text by its caption), so
// that the two questionnaires' own code numbers drop out.
std::string NormalSlot(const CReponse& r, const CQuestionnaire& q) {
  if (!r.EstTypeReponseLisible()) return "-";
  std::string out = std::to_string(r.GetState()) + "|" + r.GetReponse();
  if (r.GetQuestionIndex() < 0) return out;
  const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
  std::vector<std::int32_t> codes;
  question.DonnerCodeModalites(codes, true);
  for (const std::int32_t c : r.GetCodes()) {
    std::string name = std::to_string(c);
    if (question.EstAModalite()) {
      for (std::size_t j = 0; j < codes.size(); ++j)
        if (codes[j] == c) name = "p" + std::to_string(j);
      for (int o = 0; o < question.GetSemiOpenCount(); ++o)
        if (-question.GetSemiOpen(o).GetId() == c)
          name = "o:" + question.GetSemiOpen(o).GetShortCaption();
    }
    out += "#" + name;
  }
  return out;
}

// Each pair's appended slots hold the source interview's answers, every
// other slot the target's own; unpaired target interviews keep theirs and
// have nothing in the appended questions.
void ExpectMerged(const SMergeSurvey& target, const std::vector<SMergeRead>& before,
                  const SMergeSurvey& source, const std::map<std::size_t, std::size_t>& pairs) {
  auto extended = ReadQuestionnaireOf(target.path);
  ASSERT_EQ(extended->GetNbreQuestion(), target.q->GetNbreQuestion() + source.q->GetNbreQuestion());
  const std::vector<SMergeRead> after = ReadInterviews(target.path, *extended, target.inverted);
  const std::vector<SMergeRead> from = ReadInterviews(source.path, *source.q);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    const CMasqueSaisie& m = after[i].m;
    const int own = before[i].m.GetNbreReponse();
    for (int k = 0; k < own; ++k)
      EXPECT_EQ(NormalSlot(m.GetReponse(k), *extended),
                NormalSlot(before[i].m.GetReponse(k), *target.q))
          << i << "/" << k;
    const auto pair = pairs.find(i);
    ASSERT_EQ(m.GetNbreReponse() - own, pair == pairs.end()
                                            ? m.GetNbreReponse() - own
                                            : from[pair->second].m.GetNbreReponse());
    for (int k = own; k < m.GetNbreReponse(); ++k) {
      const std::string expected =
          pair == pairs.end() ? "-"
                              : NormalSlot(from[pair->second].m.GetReponse(k - own), *source.q);
      EXPECT_EQ(NormalSlot(m.GetReponse(k), *extended), expected)
          << "interview " << i << " slot " << k;
    }
    const bool completed =
        before[i].completed && (pair == pairs.end() || from[pair->second].completed);
    EXPECT_EQ(after[i].completed, pair == pairs.end() ? before[i].completed : completed) << i;
  }
}

// Entry codes 1, 2, ... on the question's responses: scripts are written
// with them.
void GiveEntryCodes(CQuestion& question) {
  for (int r = 0; r < question.GetNbreModalite(); ++r)
    question.GetAdrModalite(r)->SetEntryCode(std::to_string(r + 1));
}

}  // namespace

TEST(MergeQuestionnaire, ByPositionEachInterviewTakesItsSourceAnswers) {
  for (const unsigned seed : {7u, 31u}) {
    nuvtest::CTempFolder dir;
    const SMergeSurvey target =
        WriteMergeSurvey(dir.File("t.qes"), invtest::MakeLoopSurvey(2), 20, seed);
    const SMergeSurvey source =
        WriteMergeSurvey(dir.File("s.qes"), invtest::MakeLoopSurvey(3, true), 20, seed + 1);
    const std::vector<SMergeRead> before = ReadInterviews(target.path, *target.q);
    CQuestionnaire q(*target.q);
    CToolsData to(&q, target.path, 0), from(source.q.get(), source.path, 0);
    CMergeSurvey engine;
    ASSERT_TRUE(engine.MergeQuestionnaire(to, from)) << engine.GetLastError();
    std::map<std::size_t, std::size_t> pairs;
    for (std::size_t i = 0; i < 20; ++i) pairs[i] = i;
    ExpectMerged(target, before, source, pairs);
    // The open questionnaire follows the file.
    EXPECT_EQ(q.GetNbreQuestion(), target.q->GetNbreQuestion() + source.q->GetNbreQuestion());
  }
}

// Unequal counts pair nobody: refused before anything is saved.
TEST(MergeQuestionnaire, UnequalCountsChangeNothing) {
  nuvtest::CTempFolder dir;
  const SMergeSurvey target = WriteMergeSurvey(dir.File("t.qes"), invtest::MakeLoopSurvey(), 5, 1);
  const SMergeSurvey source = WriteMergeSurvey(dir.File("s.qes"), invtest::MakeLoopSurvey(), 6, 2);
  CQuestionnaire q(*target.q);
  CToolsData to(&q, target.path, 0), from(source.q.get(), source.path, 0);
  CMergeSurvey engine;
  EXPECT_FALSE(engine.MergeQuestionnaire(to, from));
  EXPECT_EQ(engine.GetLastError(),
            "Pas le même nombre d'interviews dans le fichier source et dans le fichier cible");
  EXPECT_EQ(ReadQuestionnaireOf(target.path)->GetNbreQuestion(), target.q->GetNbreQuestion());
  EXPECT_EQ(q.GetNbreQuestion(), target.q->GetNbreQuestion());
}

// By the id question O: a value on one side only, a repeated value (the
// first interview wins, the repetition is said) and an unanswered id
// (never paired) against a plain map of the two sides' values.
TEST(MergeQuestionnaire, ByIdPairsEqualValuesOnly) {
  nuvtest::CTempFolder dir;
  const std::vector<std::string> targetKeys{"7", "12", "", "", "x&<\"", "40", "12"};
  const std::vector<std::string> sourceKeys{"40", "", "12", "7", "", "99", "x&<\"", "7"};
  const SMergeSurvey file =
      WriteMergeSurvey(dir.File("t.qes"), invtest::MakeLoopSurvey(), 7, 3, targetKeys);
  const SMergeSurvey texts =
      WriteMergeSurvey(dir.File("s.qes"), invtest::MakeLoopSurvey(1, true), 8, 4, sourceKeys);
  const SMergeSurvey folder = InvertedTwin(file, dir.File("inv.qes"));
  // An inverted folder keeps "other (specify)" without its text: the source
  // merged into it has no texts.
  const SMergeSurvey plain =
      WriteMergeSurvey(dir.File("p.qes"), invtest::MakeLoopSurvey(1), 8, 4, sourceKeys);
  std::map<std::string, std::size_t> firstOfSource, firstOfTarget;
  for (std::size_t i = 0; i < sourceKeys.size(); ++i)
    if (!sourceKeys[i].empty()) firstOfSource.emplace(sourceKeys[i], i);
  for (std::size_t i = 0; i < targetKeys.size(); ++i)
    if (!targetKeys[i].empty()) firstOfTarget.emplace(targetKeys[i], i);
  std::map<std::size_t, std::size_t> pairs;
  for (const auto& [key, i] : firstOfTarget)
    if (firstOfSource.count(key)) pairs[i] = firstOfSource[key];
  ASSERT_EQ(pairs.size(), 4u);
  for (const SMergeSurvey* side : {&file, &folder}) {
    const SMergeSurvey& target = *side;
    SCOPED_TRACE(target.inverted ? "inverted folder" : "survey file");
    const std::vector<SMergeRead> before = ReadInterviews(target.path, *target.q, target.inverted);
    ASSERT_EQ(before.size(), targetKeys.size());
    CQuestionnaire q(*target.q);
    const SMergeSurvey& source = target.inverted ? plain : texts;
    CToolsData to(&q, target.path, 0), from(source.q.get(), source.path, 0);
    if (target.inverted) {
      ASSERT_TRUE(to.SetSourceType(CToolsData::inverted));
    }
    CMergeSurvey engine;
    ASSERT_TRUE(engine.MergeQuestionnaireUsingId(to, q.FindQuestionByShortcut("O"), from,
                                                 source.q->FindQuestionByShortcut("O")))
        << engine.GetLastError();
    EXPECT_EQ(engine.MergedCount(), 4);
    EXPECT_EQ(
        engine.Messages(),
        (std::vector<std::string>{"Id '12' présente 2 fois dans le fichier cible",
                                  "Identifiant '7' est présent deux fois dans le fichier source"}));
    ExpectMerged(target, before, source, pairs);
    // A closed id question is refused before anything changes.
    CQuestionnaire again(*ReadQuestionnaireOf(target.path));
    CToolsData onceMore(&again, target.path, 0);
    if (target.inverted) {
      ASSERT_TRUE(onceMore.SetSourceType(CToolsData::inverted));
    }
    EXPECT_FALSE(engine.MergeQuestionnaireUsingId(onceMore, again.FindQuestionByShortcut("S"), from,
                                                  source.q->FindQuestionByShortcut("O")));
    EXPECT_EQ(ReadQuestionnaireOf(target.path)->GetNbreQuestion(), again.GetNbreQuestion());
  }
}

namespace {

// What the merge shows in its progress window, and Annuler asked at the
// first move of the bar under a caption.
class CProgressLog : public IProgress {
 public:
  explicit CProgressLog(std::string cancelUnder = {}) : m_cancelUnder(std::move(cancelUnder)) {}
  void SetText(const std::string& text) override {
    m_text = text;
    log += "\n" + text;
  }
  void SetRange(int lower, int upper) override { log += " [" + std::to_string(lower) + "," + std::to_string(upper) + "]"; }
  void SetPos(int position) override {
    if (position > 1 && m_text == m_cancelUnder) m_cancelled = true;
    if (m_text != "Importation des données" || position == 1) log += " " + std::to_string(position);
  }
  bool IsCancelRequested() const override { return m_cancelled; }
  std::string log;

 private:
  std::string m_cancelUnder, m_text;
  bool m_cancelled = false;
};

}  // namespace

// The merge by id moves its bar while it pairs the ids of each side, before
// any interview is written; Annuler there or in the copy of the answers
// leaves every table and row of the target as it was.
TEST(MergeQuestionnaire, ByIdMovesItsBarWhilePairingAndAnnulerLeavesTheTarget) {
  nuvtest::CTempFolder dir;
  constexpr int kInterviews = 2100;
  std::vector<std::string> keys;
  for (int i = 0; i < kInterviews; ++i) keys.push_back(std::to_string((i * 11) % kInterviews + 1));
  const SMergeSurvey target = WriteMergeSurvey(dir.File("t.qes"), invtest::MakeLoopSurvey(), kInterviews, 3, keys);
  std::reverse(keys.begin(), keys.end());
  const SMergeSurvey source = WriteMergeSurvey(dir.File("s.qes"), invtest::MakeLoopSurvey(1, true), kInterviews, 4, keys);
  // Every table and row for the stock shell, beside the tables' counters,
  // which a rolled-back transaction keeps as Jet does.
  const auto dump = [&] {
    const std::string out = dir.File("dump.sql");
    EXPECT_EQ(std::system(("sqlite3 -readonly '" + target.path + "' .dump | grep -v '^INSERT INTO __jet_table' > '" +
                           out + "'")
                              .c_str()),
              0);
    std::string text;
    EXPECT_TRUE(platform::files::ReadFile(out, text));
    return text;
  };
  const std::string before = dump();
  ASSERT_GT(before.size(), 100000u);
  const auto merge = [&](IProgress& progress) {
    CQuestionnaire q(*target.q);
    CToolsData to(&q, target.path, 0), from(source.q.get(), source.path, 0);
    CMergeSurvey engine;
    engine.SetProgress(&progress);
    return engine.MergeQuestionnaireUsingId(to, q.FindQuestionByShortcut("O"), from,
                                            source.q->FindQuestionByShortcut("O"));
  };
  for (const char* under : {"Données correspondantes", "Importation des données"}) {
    SCOPED_TRACE(under);
    CProgressLog cancel(under);
    EXPECT_FALSE(merge(cancel));
    EXPECT_TRUE(dump() == before) << "the target changed";
  }
  CProgressLog seen;
  ASSERT_TRUE(merge(seen));
  const std::string pairing = "\nDonnées correspondantes [1,2100] 1 1001 2001";
  EXPECT_EQ(seen.log, "\nLectures des identifiants du fichier cible" + pairing +
                          "\nLectures des indentifiants du fichier source" + pairing +
                          "\nImportation des données [1,2100] 1");
}

// The appended copies: ids after the target's last, unique names, links to
// the copy of the linked question, new response ids only above file
// version 4.00; routings, screens and code lists pointed at the copies,
// and a script naming a renamed question naming its copy.
TEST(MergeQuestionnaire, AppendedQuestionsRoutingsAndScreens) {
  auto target = invtest::MakeLoopSurvey();
  target->m_lastQuestionId = 120;
  auto source = invtest::MakeLoopSurvey(2);
  CQuestion& linked = *source->GetAdrQuestion(source->FindQuestionByShortcut("X15"));
  linked.m_linkType = 1;
  linked.m_linkSource = source->GetQuestion(2).GetCodeQuestion();
  source->GetAdrQuestion(source->FindQuestionByShortcut("A"))->m_linkType = 1;  // to no question
  source->GetAdrQuestion(source->FindQuestionByShortcut("A"))->m_linkSource = 999;
  GiveEntryCodes(*target->GetAdrQuestion(target->FindQuestionByShortcut("S")));
  GiveEntryCodes(*source->GetAdrQuestion(source->FindQuestionByShortcut("S")));
  const CQuestion& s = source->GetQuestion(source->FindQuestionByShortcut("S"));
  std::vector<std::int32_t> sCodes;
  s.DonnerCodeModalites(sCodes, true);
  ASSERT_EQ(sCodes.size(), 3u);
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeQuestionDepart(s.GetCodeQuestion());
  routing->SetCodeQuestionArrivee(
      source->GetQuestion(source->FindQuestionByShortcut("A")).GetCodeQuestion());
  routing->SetModalites(std::to_string(sCodes[2]) + ";" + std::to_string(sCodes[0]) + ";777");
  routing->SetCondition("??#" + std::to_string(s.GetCodeQuestion()) + "?? Has {" +
                        std::to_string(sCodes[1]) + "}");
  source->AddFiltre(std::move(routing));
  auto orphan = std::make_unique<CFiltre>();
  orphan->SetCodeQuestionDepart(555);
  source->AddFiltre(std::move(orphan));
  auto screen = std::make_unique<CEcran>();
  auto element = std::make_unique<CElement>();
  element->SetCodeQuestion(s.GetCodeQuestion());
  element->SetCodeModalite(sCodes[1]);
  screen->AddElement(std::move(element));
  auto stray = std::make_unique<CElement>();
  stray->SetCodeQuestion(s.GetCodeQuestion());
  stray->SetCodeModalite(4242);
  screen->AddElement(std::move(stray));
  source->AddEcran(std::move(screen));
  source->PreparerSaisie();

  for (const std::int32_t version : {510, 400}) {
    CQuestionnaire t(*target);
    t.m_fileVersionMajor = version / 100;
    t.m_fileVersionMinor = version % 100;
    const std::int32_t lastResponse = t.m_lastResponseId;
    CShortcutSet used;
    for (int i = 0; i < t.GetNbreQuestion(); ++i) used.insert(t.GetQuestion(i).GetShortcut());
    const int first = t.GetNbreQuestion();
    std::vector<std::string> names;
    CMergeSurvey::AppendQuestions(t, *source, used, &names);
    t.PreparerSaisie();
    ASSERT_EQ(t.GetNbreQuestion(), first + source->GetNbreQuestion());
    std::set<std::string> all;
    for (int i = 0; i < t.GetNbreQuestion(); ++i)
      EXPECT_TRUE(all.insert(t.GetQuestion(i).GetShortcut()).second);
    for (int i = 0; i < source->GetNbreQuestion(); ++i) {
      const CQuestion& copy = t.GetQuestion(first + i);
      EXPECT_EQ(copy.GetCodeQuestion(), 121 + i);
      EXPECT_EQ(copy.GetShortcut(), names[static_cast<std::size_t>(i)]);
      EXPECT_EQ(copy.m_responseTable, 0);
      // Above 4.00 the new ids are checked below, all the copies together.
      if (version <= 400) {
        for (int r = 0; r < copy.GetNbreModalite(); ++r)
          EXPECT_EQ(copy.GetModalite(r).GetCode(), 0);
      }
    }
    EXPECT_EQ(t.m_lastQuestionId, 120 + source->GetNbreQuestion());
    const CQuestion& linkCopy = t.GetQuestion(first + source->FindQuestionByShortcut("X15"));
    EXPECT_EQ(linkCopy.m_linkSource, 123);
    EXPECT_EQ(t.GetQuestion(first + source->FindQuestionByShortcut("A")).m_linkType, 0);
    if (version > 400) {
      std::set<std::int32_t> ids;
      for (int i = first; i < t.GetNbreQuestion(); ++i)
        for (int r = 0; r < t.GetQuestion(i).GetNbreModalite(); ++r)
          EXPECT_TRUE(ids.insert(t.GetQuestion(i).GetModalite(r).GetCode()).second);
      EXPECT_GT(*ids.begin(), lastResponse);
    }
    if (version <= 400) continue;
    CQuestionnaire renamed(*source);
    for (int i = 0; i < renamed.GetNbreQuestion(); ++i)
      renamed.GetAdrQuestion(i)->SetShortcut(names[static_cast<std::size_t>(i)]);
    renamed.PreparerSaisie();
    const int routings = t.GetNbreFiltre();
    CMergeSurvey::AppendFilters(t, *source, first, renamed);
    ASSERT_EQ(t.GetNbreFiltre(), routings + 1);  // the routing of no question is dropped
    const CFiltre& f = t.GetFiltre(routings);
    const CQuestion& sCopy = t.GetQuestion(first + source->FindQuestionByShortcut("S"));
    std::vector<std::int32_t> copyCodes;
    sCopy.DonnerCodeModalites(copyCodes, true);
    EXPECT_EQ(f.GetCodeQuestionDepart(), sCopy.GetCodeQuestion());
    EXPECT_EQ(f.GetCodeQuestionArrivee(),
              t.GetQuestion(first + source->FindQuestionByShortcut("A")).GetCodeQuestion());
    EXPECT_EQ(f.GetModalites(), std::to_string(copyCodes[2]) + ";" + std::to_string(copyCodes[0]));
    // S is a name of the target too: the condition names the copy, not the target's S.
    EXPECT_EQ(f.GetCondition(), "??#" + std::to_string(sCopy.GetCodeQuestion()) + "?? Has {" +
                                    std::to_string(copyCodes[1]) + "}");
    CMergeSurvey::AppendScreens(t, *source, first, 5);
    const CEcran& e = t.GetEcran(t.GetNbreEcran() - 1);
    EXPECT_EQ(e.GetAdrElement(0)->GetCodeQuestion(), sCopy.GetCodeQuestion());
    EXPECT_EQ(e.GetAdrElement(0)->GetCodeModalite(), copyCodes[1]);
    EXPECT_EQ(e.GetAdrElement(1)->GetCodeModalite(), 0);
  }
}

TEST(MergeQuestionnaire, CodeListsAndScriptsBetweenQuestionnaires) {
  auto source = invtest::MakeLoopSurvey();
  auto target = invtest::MakeLoopSurvey();
  CQuestion& from = *source->GetAdrQuestion(source->FindQuestionByShortcut("S"));
  CQuestion& to = *target->GetAdrQuestion(target->FindQuestionByShortcut("S"));
  GiveEntryCodes(from);
  GiveEntryCodes(to);
  std::vector<std::int32_t> s, t;
  from.DonnerCodeModalites(s, true);
  for (int r = 0; r < to.GetNbreModalite(); ++r) to.GetAdrModalite(r)->SetCode(11 + r);
  const auto list = [](std::initializer_list<std::int32_t> codes) {
    std::string text;
    for (const auto c : codes) text += (text.empty() ? "" : ";") + std::to_string(c);
    return text;
  };
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {list({s[2], s[0], 7777}), "13;11"},
      {list({s[1], s[1]}), "12;12"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CMergeSurvey::MapResponseCodes(c.in, from, to), c.out) << c.in;
  source->PreparerSaisie();
  target->PreparerSaisie();
  // A script naming a question the target lacks comes back as it was given.
  const std::string unknown = "??#999?? = 1";
  EXPECT_EQ(CMergeSurvey::TranslateScriptBetween(unknown, *target, *source), unknown);
  const std::string script =
      "??#" + std::to_string(from.GetCodeQuestion()) + "?? Has {" + std::to_string(s[0]) + "}";
  EXPECT_EQ(CMergeSurvey::TranslateScriptBetween(script, *target, *source),
            "??#" + std::to_string(to.GetCodeQuestion()) + "?? Has {11}");
}
