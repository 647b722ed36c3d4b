// A second survey imported as a new level: on seeded surveys (every kind of
// loop, other-specify texts), each target interview's iterations hold, by
// caption and text, the answers of the source interviews of its key, in
// source order, from the survey file and from its inverted store alike;
// empty keys pair with nothing; a run stopped part-way changes nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "InvertedFixture.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurveyLevel.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

using namespace nuvratools;

namespace leveltest {

// Pairs a store's path with the questionnaire read back from it, which this struct owns.
// Interviews and CToolsData objects are built on q.get(), so the struct has to outlive them. The
// path may be pointed at the inverted store later while q stays the one read from the survey file.
struct SLevelSurvey {
  std::string path;
  std::unique_ptr<CQuestionnaire> q;
};

// Loads a new questionnaire from disk, so checks see what was saved and not what an earlier object
// still holds in memory. A failed read is recorded as a test failure but does not stop the caller,
// which still gets a non-null object.
std::unique_ptr<CQuestionnaire> ReadBack(const std::string& path) {
  auto q = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(q->Read(path)) << q->GetLastError();
  q->PreparerSaisie();
  return q;
}

// The target: K open (the key), A closed, N numeric; one interview per key
// ("" leaves K unanswered).
SLevelSurvey MakeTarget(const std::string& path, const std::vector<std::string>& keys,
                        const std::string& invPath = "") {
  using namespace nuv;
  // This first questionnaire only serves to create the file; the interviews are built on the one
  // read back from it.
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  invtest::Add(*q, 1, kElementQuestion, kTypeOpen, 1, "K");
  invtest::Add(*q, 2, kElementQuestion, kTypeClosed, 1, "A", 3);
  invtest::Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  {
    // The inner block ends this store object before the file is opened again by ReadBack.
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(q->GetFileVersion()) && db.DoSaveQuestionnaire(*q) &&
                db.VerifyResponseStructure(*q));
  }
  SLevelSurvey s{path, ReadBack(path)};
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  std::unique_ptr<CDBStructureInverted> inv;
  // With an inverted path the same interviews go into two stores. The questionnaire has to be
  // saved in the second file before that file is opened as an inverted store.
  if (!invPath.empty()) {
    CDBStructure invQes(invPath);
    EXPECT_TRUE(invQes.CreateDatabase(s.q->GetFileVersion()) && invQes.DoSaveQuestionnaire(*s.q));
    inv = std::make_unique<CDBStructureInverted>(invPath, 2);
    EXPECT_TRUE(inv->Open(false));
  }
  // A fixed seed gives the same answers on every run, so a failure can be reproduced.
  std::mt19937 rng(201);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    CMasqueSaisie m(s.q.get());
    // The random fill covers every question, K included, so the key is set after it; the other way
    // round the key would be overwritten.
    invtest::FillRandom(m, rng, static_cast<std::int32_t>(i) + 1);
    CReponse& k = *m.GetAdrReponse(m.TrouverCodeQuestion(1, 2, 0));
    k.SetReponse(keys[i]);
    // The state has to follow the text: an empty key is marked as not reached, so that it reads as
    // unanswered and not as an answer with empty text.
    k.SetState(keys[i].empty() ? CReponse::kNotReached : CReponse::kAnswered);
    // Copied before the first write, so that the inverted store receives the interview as it was
    // filled, whatever writing does to the original.
    CMasqueSaisie copy(m);
    std::int32_t id = 0, iid = 0;
    EXPECT_TRUE(
        db.WriteMasque(*s.q, m, id, static_cast<std::int32_t>(i) + 1, 1, m.IsCompleted(), false));
    if (inv)
      EXPECT_TRUE(inv->WriteMasque(*s.q, copy, iid, static_cast<std::int32_t>(i) + 1, 1,
                                   copy.IsCompleted(), false));
  }
  // Flushed before the store object goes out of scope, so that later readers of the file find
  // every interview.
  if (inv) EXPECT_TRUE(inv->FlushPendingInterviews()) << inv->GetLastError();
  return s;
}

// The source: the loop survey with other-specify texts on S, its key the
// open question O; the same interviews also in an inverted store at `invPath`.
SLevelSurvey MakeSource(const std::string& path, const std::string& invPath,
                        const std::vector<std::string>& keys) {
  auto built = invtest::MakeLoopSurvey(0, true);
  {
    CDBStructure db(path);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
    // The question is looked up in the questionnaire just built, because its code is needed to
    // attach the texts before anything is read back.
    CQuestion* s = built->GetAdrQuestion(built->FindQuestionByShortcut("S"));
    // This vector owns the texts while `rows` below only borrows them, so it has to live until the
    // save has returned.
    std::vector<std::unique_ptr<CSemiOpen>> texts;
    // Both texts are created with id 0. The ids used in answers are taken further down from the
    // questionnaire read back, never from these objects.
    for (const char* text : {"Autre chose", "Rien de tout ça"}) {
      auto so = std::make_unique<CSemiOpen>(0, text);
      so->SetShortCaption(1036, text);
      so->m_language = 1036;
      so->m_questionId = s->GetCodeQuestion();
      texts.push_back(std::move(so));
    }
    std::vector<CModalite*> rows{texts[0].get(), texts[1].get()};
    EXPECT_TRUE(db.Open(false) && db.SaveSemiOpenResponses(rows, *built)) << db.GetLastError();
  }
  // Read after the texts were saved, so that question S comes back with its two other-specify
  // entries and their stored ids.
  SLevelSurvey s{path, ReadBack(path)};
  const CQuestion& so = s.q->GetQuestion(s.q->FindQuestionByShortcut("S"));
  // This check does not stop the function, which is why the loop below tests the count again
  // before it indexes the texts.
  EXPECT_EQ(so.GetSemiOpenCount(), 2);
  CDBStructure db(path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  CDBStructure invQes(invPath);
  EXPECT_TRUE(invQes.CreateDatabase(s.q->GetFileVersion()) && invQes.DoSaveQuestionnaire(*s.q));
  CDBStructureInverted inv(invPath, 2);
  EXPECT_TRUE(inv.Open(false));
  // A seed other than the target's, so the two surveys are filled from different random sequences.
  std::mt19937 rng(202);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, static_cast<std::int32_t>(i) + 1);
    // The key question is found by its code, 4, and set after the random fill for the same reason
    // as K in the target.
    CReponse& o = *m.GetAdrReponse(m.TrouverCodeQuestion(4, 2, 0));
    o.SetReponse(keys[i]);
    o.SetState(keys[i].empty() ? CReponse::kNotReached : CReponse::kAnswered);
    // Every other interview names one of the other-specify texts.
    if (i % 2 == 0 && so.GetSemiOpenCount() == 2) {
      // An other-specify answer is the negated id of its text. The texts alternate: interviews 0,
      // 4 and 8 take the first, 2 and 6 the second, and odd positions keep their random answer.
      CReponse& r = *m.GetAdrReponse(m.TrouverCodeQuestion(so.GetCodeQuestion(), 2, 0));
      r.SetReponseAModalite(-so.GetSemiOpen(static_cast<int>(i / 2) % 2).GetId());
      r.SetState(CReponse::kAnswered);
    }
    // As in the target, the second store gets a copy taken before the first write.
    CMasqueSaisie copy(m);
    std::int32_t id = 0, iid = 0;
    EXPECT_TRUE(
        db.WriteMasque(*s.q, m, id, static_cast<std::int32_t>(i) + 1, 1, m.IsCompleted(), false));
    EXPECT_TRUE(inv.WriteMasque(*s.q, copy, iid, static_cast<std::int32_t>(i) + 1, 1,
                                copy.IsCompleted(), false));
  }
  // The flush comes before the return ends the store object; the tests open this file again on
  // their own.
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  return s;
}

// A slot as a reader sees it: "-" unanswered, else its codes by caption
// (response captions, other-specify texts) and its text.
std::string Described(const CMasqueSaisie& m, int slot) {
  // Codes are turned into captions so that a copied answer compares equal to its source even when
  // the two questionnaires number things differently.
  const CReponse& r = m.GetReponse(slot);
  if (!r.EstTypeReponseLisible()) return "-";
  std::string out;
  // A slot without a question has no captions to look up, so only its text is described.
  if (r.GetQuestionIndex() >= 0) {
    const CQuestion& question = m.GetQuestionnaire()->GetQuestion(r.GetQuestionIndex());
    for (const std::int32_t c : r.GetCodes()) {
      // The number itself is the fallback: a code that matches no caption stays visible in the
      // result instead of vanishing from the comparison.
      std::string name = std::to_string(c);
      for (int k = 0; k < question.GetNbreModalite(); ++k)
        if (c > 0 && question.GetModalite(k).GetCode() == c)
          name = question.GetModalite(k).GetShortCaption(1036);
      // Only codes below -3 are looked up as other-specify texts, by their negated id: -5 looks
      // for the text with id 5. Codes from -3 to -1 stay as numbers.
      for (int k = 0; k < question.GetSemiOpenCount(); ++k)
        if (c < -3 && question.GetSemiOpen(k).GetId() == -c)
          name = "autre:" + question.GetSemiOpen(k).GetShortCaption(1036);
      out += name + ",";
    }
  }
  // The bar separates codes from text, so an answered slot with neither gives "|" and cannot be
  // mistaken for the "-" of an unanswered one.
  return out + "|" + r.GetReponse();
}

// Describes the slots from `from` up to, but not including, `from + count`. The offset lets a
// block inside an iteration be compared with a whole source interview that starts at slot 0.
std::vector<std::string> Slots(const CMasqueSaisie& m, int from, int count) {
  std::vector<std::string> out;
  for (int s = from; s < from + count; ++s) out.push_back(Described(m, s));
  return out;
}

// The two vectors run in parallel: read[i] is the interview whose id is ids[i]. The interviews
// point to the questionnaire given to ReadAll, which must stay alive as long as they do.
struct SLevelInterviews {
  std::vector<std::int32_t> ids;
  std::vector<std::unique_ptr<CMasqueSaisie>> read;
};

// Opens the store itself, so callers pass one they have not opened. Interviews come in the order
// of GetInterviewIds, and the tests rely on that order matching the positions in the key lists.
// Seeds, interviewers and completion flags are fetched only because the call needs them.
SLevelInterviews ReadAll(CDBStructureVirtual& db, CQuestionnaire& q) {
  SLevelInterviews all;
  std::vector<std::int32_t> seeds, agents;
  std::vector<std::uint8_t> completed;
  EXPECT_TRUE(db.Open(true) && db.GetInterviewIds(all.ids, seeds, agents, completed));
  for (const std::int32_t id : all.ids) {
    all.read.push_back(std::make_unique<CMasqueSaisie>(&q));
    // The interview was added to the list before being read, so a failed read leaves the later
    // positions in step with the ids.
    EXPECT_TRUE(db.ReadMasque(*all.read.back(), id, false)) << db.GetLastError();
  }
  return all;
}

// Variant for a plain survey file: the store object lives only for this call, so nothing here
// keeps the file open afterwards.
SLevelInterviews ReadAll(const std::string& path, CQuestionnaire& q) {
  CDBStructure db(path);
  return ReadAll(db, q);
}

// Together the two lists cover a key repeated on both sides (k1), one on each side (k2), several
// sources for one target (k3), a key without a partner on either side (k9, kX) and empty keys on
// both.
const std::vector<std::string> kTargetKeys = {"k1", "k2", "k1", "", "k9", "k3", ""};
const std::vector<std::string> kSourceKeys = {"k1", "k2", "k1", "", "k3", "k3", "k3", "kX", ""};

// The oracle: per target interview, the source positions of its key, in order.
std::vector<std::vector<std::size_t>> ExpectedMatches() {
  // One list per target interview, left empty when nothing matches. With the keys above: k1 gives
  // {0, 2} both times, k2 gives {1}, k3 gives {4, 5, 6}, and k9 and the empty keys give {}. Empty
  // keys need their own test, because two empty strings would compare equal.
  std::vector<std::vector<std::size_t>> out(kTargetKeys.size());
  for (std::size_t i = 0; i < kTargetKeys.size(); ++i)
    for (std::size_t j = 0; j < kSourceKeys.size(); ++j)
      if (!kTargetKeys[i].empty() && kTargetKeys[i] == kSourceKeys[j]) out[i].push_back(j);
  return out;
}

// Simulates a user who cancels after a given number of progress steps. With 3, the request is
// still false after two SetPos calls and true from the third on; with 0 it is true from the start.
class CStopLevelAfter : public IProgress {
 public:
  explicit CStopLevelAfter(int steps) : m_left(steps) {}
  void SetText(const std::string&) override {}
  void SetRange(int, int) override {}
  void SetPos(int) override { --m_left; }
  bool IsCancelRequested() const override { return m_left <= 0; }

 private:
  // Goes on falling below zero after the stop, so the request to cancel is never withdrawn.
  int m_left;
};

// Another process reading the target while the import writes it: it must
// see the questions and interviews of before. Checked at the first step of
// the interviews' import.
class CReaderDuringImport : public IProgress {
 public:
  // Takes the counts the target has before the import; they are what the second process is
  // expected to find.
  CReaderDuringImport(std::string path, int questions, int interviews)
      : m_path(std::move(path)), m_questions(questions), m_interviews(interviews) {}
  void SetText(const std::string& text) override {
    // The text must equal the engine's message exactly. Any other text disarms the check, so it
    // can only run during the step that imports the interviews.
    m_importing = text == "Importation des données";
  }
  void SetRange(int, int) override {}
  void SetPos(int) override {
    // Runs once only; later steps of the same phase return here.
    if (!m_importing || m_checked) return;
    m_checked = true;
    // A real second process is used, with its own connection opened after the fork, because an
    // SQLite connection must not be carried across a fork.
    const pid_t pid = fork();
    if (pid == 0) {
      sqlite3* db = nullptr;
      sqlite3_stmt* st = nullptr;
      int seen = 0;
      for (const char* sql :
           {"SELECT COUNT(*) FROM Questionnaire", "SELECT COUNT(*) FROM [NUV Reponse1]"}) {
        if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
          _exit(3);
        // Waits up to five seconds for a lock instead of failing at once, so a short lock held by
        // the import does not count as an error.
        sqlite3_busy_timeout(db, 5000);
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK ||
            sqlite3_step(st) != SQLITE_ROW)
          _exit(4);
        // Packs both counts into one number: 3 questions, then 7 interviews, give 3 * 1000 + 7 =
        // 3007. This holds only while there are fewer than 1000 interviews.
        seen = seen * 1000 + sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
      }
      // _exit ends the child without running the destructors and exit handlers it inherited from
      // the test process. The codes tell the outcomes apart: 0 as expected, 1 other counts, 3 not
      // opened, 4 query failed.
      _exit(seen == m_questions * 1000 + m_interviews ? 0 : 1);
    }
    int status = -1;
    // The import stands still inside this call until the child has finished, so the child reads
    // the target in the middle of the work.
    waitpid(pid, &status, 0);
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Checked() const { return m_checked; }
  int Status() const { return m_status; }

 private:
  std::string m_path;
  int m_questions, m_interviews;
  bool m_importing = false, m_checked = false;
  // Stays -1 until a child has exited normally, so a check that never ran, or a child ended by a
  // signal, cannot pass for success.
  int m_status = -1;
};

}  // namespace leveltest

using namespace leveltest;

TEST(LevelImport, EachIterationHoldsASourceInterviewOfTheKey) {
  // The two bits choose the stores: bit 0 reads the source from its inverted store, bit 1 writes
  // into an inverted target. 0 is file to file, 3 is inverted to inverted.
  for (const int combination : {0, 1, 2, 3}) {
    const bool inverted = (combination & 1) != 0, intoInverted = (combination & 2) != 0;
    SCOPED_TRACE(std::string(inverted ? "from the inverted store" : "from the survey file") +
                 (intoInverted ? " into an inverted store" : " into a survey file"));
    nuvtest::CTempFolder dir;
    SLevelSurvey target =
        MakeTarget(dir.File("target.qes"), kTargetKeys, dir.File("target_inv.qes"));
    // MakeTarget has filled both stores with the same interviews, so changing the path is enough
    // to choose the one to import into.
    if (intoInverted) target.path = dir.File("target_inv.qes");
    SLevelSurvey source =
        MakeSource(dir.File("source.qes"), dir.File("source_inv.qes"), kSourceKeys);
    ASSERT_TRUE(target.q && source.q);
    // Taken before the import, which extends this same questionnaire object.
    const int originalQuestions = target.q->GetNbreQuestion();
    // Built in every combination but opened, by ReadAll, only when the target is inverted.
    CDBStructureInverted targetBefore(target.path, 2);
    SLevelInterviews before =
        intoInverted ? ReadAll(targetBefore, *target.q) : ReadAll(target.path, *target.q);
    // The source interviews as they were written, whichever store they go through.
    SLevelInterviews from = ReadAll(source.path, *source.q);
    CToolsData targetData(target.q.get(), target.path, 0);
    if (intoInverted) {
      ASSERT_TRUE(targetData.SetSourceType(CToolsData::inverted));
    }
    CToolsData sourceData(source.q.get(), inverted ? dir.File("source_inv.qes") : source.path, 0);
    if (inverted) {
      ASSERT_TRUE(sourceData.SetSourceType(CToolsData::inverted));
    }
    CMergeSurveyLevel engine;
    // Starts at -1 so that a count the engine never set differs from a true zero.
    int matched = -1;
    ASSERT_TRUE(engine.ImportInNewLevel(
        targetData, target.q->GetQuestion(0), sourceData,
        source.q->GetQuestion(source.q->FindQuestionByShortcut("O")), "", &matched))
        << engine.GetLastError();
    // Counts target interviews that found a partner, not pairs: the two k1, k2 and k3 make 4,
    // although they bring in 2 + 1 + 2 + 3 = 8 source interviews.
    EXPECT_EQ(matched, 4);
    // The open questionnaire is the extended one, as the file now holds it.
    EXPECT_EQ(target.q->GetNbreQuestion(), originalQuestions + 1 + source.q->GetNbreQuestion());
    auto after = ReadBack(target.path);
    ASSERT_EQ(after->GetNbreQuestion(), target.q->GetNbreQuestion());
    // The import was given an empty name, and the new loop then takes the shortcut "Level".
    const int levelIndex = after->FindQuestionByShortcut("Level");
    // The loop comes right after the target's own questions, so its index equals their former
    // number, 3.
    ASSERT_EQ(levelIndex, originalQuestions);
    const CQuestion& level = after->GetQuestion(levelIndex);
    EXPECT_TRUE(level.EstBoucle());
    EXPECT_EQ(level.GetNbMaxReponse(), 3);  // k3 has three source interviews
    // The first source question sits one level below the loop, that is, inside it.
    EXPECT_EQ(after->GetQuestion(levelIndex + 1).GetLevel(), 2);
    CDBStructureInverted targetAfter(target.path, 2);
    SLevelInterviews now =
        intoInverted ? ReadAll(targetAfter, *after) : ReadAll(target.path, *after);
    // Nothing of the copy is left beside the target.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    ASSERT_EQ(now.ids, before.ids);
    const auto expected = ExpectedMatches();
    // The target's own answers are expected to keep their slots at the front of the interview, so
    // the old slot count bounds that part.
    const int ownSlots = before.read[0]->GetNbreReponse();
    for (std::size_t i = 0; i < now.ids.size(); ++i) {
      SCOPED_TRACE("target interview " + std::to_string(now.ids[i]));
      const CMasqueSaisie& m = *now.read[i];
      EXPECT_EQ(Slots(m, 0, ownSlots), Slots(*before.read[i], 0, ownSlots));
      // Seed, interviewer, completion, times and the rest of the record kept.
      const std::string head = invtest::View(m), was = invtest::View(*before.read[i]);
      // Only the first line of the view is compared, since an extended interview holds more slots
      // than before.
      EXPECT_EQ(head.substr(0, head.find('\n')), was.substr(0, was.find('\n')));
      const int slot = m.TrouverCodeQuestion(level.GetCodeQuestion(), 2, 0);
      ASSERT_GE(slot, 0);
      // The loop's answer lists its iterations from 1: three matches give {1, 2, 3}. Without a
      // match the loop must read as unanswered, which is compared as an empty list.
      std::vector<std::int32_t> items;
      for (std::size_t k = 1; k <= expected[i].size(); ++k)
        items.push_back(static_cast<std::int32_t>(k));
      EXPECT_EQ(m.GetReponse(slot).EstTypeReponseLisible() ? m.GetReponse(slot).GetCodes()
                                                           : std::vector<std::int32_t>{},
                items);
      for (std::size_t k = 0; k < expected[i].size(); ++k) {
        const CMasqueSaisie& s = *from.read[expected[i][k]];
        // The position asked for counts from 0, while the loop's codes count from 1.
        const int iteration = m.DonnerPositionIteration(slot, static_cast<int>(k));
        ASSERT_GE(iteration, 0);
        // The slot found belongs to the iteration itself, so slot 0 of the source interview lands
        // one further on. The whole source interview follows from there, slot for slot.
        EXPECT_EQ(Slots(m, iteration + 1, s.GetNbreReponse()), Slots(s, 0, s.GetNbreReponse()))
            << "iteration " << k + 1;
      }
    }
  }
}

TEST(LevelImport, NamesKindsOfKeysAndAStoppedRun) {
  nuvtest::CTempFolder dir;
  SLevelSurvey source = MakeSource(dir.File("source.qes"), dir.File("source_inv.qes"), kSourceKeys);
  ASSERT_TRUE(source.q);
  // An empty name falls back to "Level", and a name the target already uses gets a suffix: the
  // target has a question A, so the loop becomes A_2.
  struct {
    const char* what;
    const char* name;
    const char* sourceKey;
    const char* shortcut;  // of the new level
    int matched;
  } cases[] = {
      {"a free name", "Enfants", "O", "Enfants", 4},
      {"a name already taken", "A", "O", "A_2", 4},
      {"a numeric key never pairs with a text", "", "N", "Level", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is named after the first six characters of the description ("a free", "a name", "a
    // nume"), so a new case must differ from the others within them, or it would reuse their file.
    SLevelSurvey target =
        MakeTarget(dir.File(std::string(c.what).substr(0, 6) + ".qes"), kTargetKeys);
    CToolsData targetData(target.q.get(), target.path, 0);
    CToolsData sourceData(source.q.get(), source.path, 0);
    CMergeSurveyLevel engine;
    int matched = -1;
    ASSERT_TRUE(engine.ImportInNewLevel(
        targetData, target.q->GetQuestion(0), sourceData,
        source.q->GetQuestion(source.q->FindQuestionByShortcut(c.sourceKey)), c.name, &matched))
        << engine.GetLastError();
    EXPECT_EQ(matched, c.matched);
    auto after = ReadBack(target.path);
    const int level = after->FindQuestionByShortcut(c.shortcut);
    // The target has three questions, so the new loop is expected at index 3 whatever its name.
    ASSERT_EQ(level, 3) << c.shortcut;
    // A run that pairs nothing still adds the loop, with a maximum of 2 responses; otherwise the
    // maximum is 3, from the three source interviews of k3.
    EXPECT_EQ(after->GetQuestion(level).GetNbMaxReponse(), c.matched == 0 ? 2 : 3);
  }
  // Stopped part-way: neither the questionnaire nor any interview changed.
  SLevelSurvey target = MakeTarget(dir.File("stopped.qes"), kTargetKeys);
  SLevelInterviews before = ReadAll(target.path, *target.q);
  CToolsData targetData(target.q.get(), target.path, 0);
  CToolsData sourceData(source.q.get(), source.path, 0);
  CMergeSurveyLevel engine;
  // Three steps let the import begin before it is told to stop.
  CStopLevelAfter stop(3);
  // The engine is handed a pointer to a local object, so that object must live as long as the
  // engine may report progress to it.
  engine.SetProgress(&stop);
  EXPECT_FALSE(engine.ImportInNewLevel(targetData, target.q->GetQuestion(0), sourceData,
                                       source.q->GetQuestion(source.q->FindQuestionByShortcut("O")),
                                       "", nullptr));
  // The questionnaire in memory must be unchanged too, not only the file read back below.
  EXPECT_EQ(target.q->GetNbreQuestion(), 3);
  auto after = ReadBack(target.path);
  EXPECT_EQ(after->GetNbreQuestion(), 3);
  SLevelInterviews now = ReadAll(target.path, *after);
  ASSERT_EQ(now.ids, before.ids);
  for (std::size_t i = 0; i < now.ids.size(); ++i)
    EXPECT_EQ(Slots(*now.read[i], 0, now.read[i]->GetNbreReponse()),
              Slots(*before.read[i], 0, before.read[i]->GetNbreReponse()));
  // The same on an inverted store: the copy beside it goes, the store stays.
  SLevelSurvey invTarget =
      MakeTarget(dir.File("stopped2.qes"), kTargetKeys, dir.File("stopped_inv.qes"));
  CDBStructureInverted invBefore(dir.File("stopped_inv.qes"), 2);
  SLevelInterviews invStored = ReadAll(invBefore, *invTarget.q);
  CToolsData invData(invTarget.q.get(), dir.File("stopped_inv.qes"), 0);
  ASSERT_TRUE(invData.SetSourceType(CToolsData::inverted));
  // A new counter is needed, because the first one is used up and would cancel from the start.
  CStopLevelAfter stopAgain(3);
  engine.SetProgress(&stopAgain);
  EXPECT_FALSE(engine.ImportInNewLevel(invData, invTarget.q->GetQuestion(0), sourceData,
                                       source.q->GetQuestion(source.q->FindQuestionByShortcut("O")),
                                       "", nullptr));
  EXPECT_EQ(ReadBack(dir.File("stopped_inv.qes"))->GetNbreQuestion(), 3);
  CDBStructureInverted invAfter(dir.File("stopped_inv.qes"), 2);
  SLevelInterviews invNow = ReadAll(invAfter, *invTarget.q);
  ASSERT_EQ(invNow.ids, invStored.ids);
  for (std::size_t i = 0; i < invNow.ids.size(); ++i)
    EXPECT_EQ(Slots(*invNow.read[i], 0, invNow.read[i]->GetNbreReponse()),
              Slots(*invStored.read[i], 0, invStored.read[i]->GetNbreReponse()));
  // Working copies are recognised by a leading '~' in their name; after both stopped runs none may
  // remain in the folder.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
}

TEST(LevelImport, AReaderDuringTheImportSeesTheSurveyAsBefore) {
  nuvtest::CTempFolder dir;
  SLevelSurvey target = MakeTarget(dir.File("target.qes"), kTargetKeys);
  SLevelSurvey source = MakeSource(dir.File("source.qes"), dir.File("source_inv.qes"), kSourceKeys);
  ASSERT_TRUE(target.q && source.q);
  CToolsData targetData(target.q.get(), target.path, 0);
  CToolsData sourceData(source.q.get(), source.path, 0);
  CMergeSurveyLevel engine;
  // The target holds 3 questions and 7 interviews at this point, and the child must still count
  // exactly those while the import runs.
  CReaderDuringImport reader(target.path, 3, static_cast<int>(kTargetKeys.size()));
  engine.SetProgress(&reader);
  ASSERT_TRUE(engine.ImportInNewLevel(targetData, target.q->GetQuestion(0), sourceData,
                                      source.q->GetQuestion(source.q->FindQuestionByShortcut("O")),
                                      "", nullptr))
      << engine.GetLastError();
  // Tested apart from the status, so that a check that never ran is told from a child that failed.
  ASSERT_TRUE(reader.Checked());
  EXPECT_EQ(reader.Status(), 0) << "the reader saw the survey changing (status " << reader.Status()
                                << ")";
  // Makes sure the import did take effect in the end; otherwise an unchanged survey would also
  // satisfy the reader.
  EXPECT_GT(ReadBack(target.path)->GetNbreQuestion(), 3);
}

// A survey file and its folder replaced together, killed between each pair
// of renames and at random moments: opened plainly afterwards, the file and
// the folder are both the old pair or both the new one, nothing left beside.
namespace leveltest {

// Writes the same text into the survey file and into a file of its folder, so that halves of
// different pairs show up as different texts. The function returns void because ASSERT_TRUE
// requires it; a failure leaves this function but not the calling test.
void WritePair(const std::string& file, const std::string& text) {
  const std::string folder = CInvertedDB::FolderOf(file);
  platform::files::CreateFolders(folder);
  ASSERT_TRUE(platform::files::WriteFileAtomic(file, text));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder + "/Nuvra.dat", std::string(8, '\0')));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder + "/which", text));
}

// Opens the survey as users do, then reads which pair it holds.
std::string OpenedPair(const std::string& target) {
  std::int32_t count = 0, mode = 0;
  // This has to come before the reads below: opening the store is what settles a replacement that
  // was cut short.
  EXPECT_TRUE(CInvertedDB::ReadStoreHeader(target, count, mode));
  std::string file, folder;
  EXPECT_TRUE(platform::files::ReadFile(target, file)) << "the survey file is missing";
  EXPECT_TRUE(platform::files::ReadFile(CInvertedDB::FolderOf(target) + "/which", folder))
      << "the survey folder is missing";
  EXPECT_EQ(file, folder) << "the survey file and its folder do not belong together";
  const std::string live = CInvertedDB::FolderOf(target);
  // Neither the set-aside folder nor the pending folder and file may outlive an open.
  EXPECT_FALSE(platform::files::FolderExists(CInvertedDB::AsideFolderOf(live)));
  EXPECT_FALSE(platform::files::FolderExists(CInvertedDB::PendingFolderOf(live)));
  EXPECT_FALSE(platform::files::FileExists(CInvertedDB::PendingFileOf(target)));
  return file;
}

// Runs the replacement in a child killed at `step` (0: never, -1: after
// `delayMicros`) and returns how the child ended.
int KilledReplace(const std::string& built, const std::string& target, int step, int delayMicros) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Static, so that the lambda can use it without a capture.
    static int s_kill;
    s_kill = step;
    // Set in the child only, after the fork, so the test process never gets a hook that kills it.
    dataops::g_betweenSurveyRenames = [](int n) {
      // SIGKILL cannot be caught, so no destructor or cleanup code runs, as in a real sudden death
      // of the process.
      if (n == s_kill) raise(SIGKILL);
    };
    std::string error;
    _exit(dataops::ReplaceSurvey(built, target, error) ? 0 : 1);
  }
  if (step < 0) {
    // The delay counts from the fork, so the kill may fall before the replacement starts, within
    // it or after its end. A child that has already ended stays waitable until waitpid, so its pid
    // cannot have passed to another process.
    usleep(static_cast<useconds_t>(delayMicros));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // This is the raw wait status; callers take it apart with the WIF macros.
  return status;
}

TEST(SurveyReplace, AKillAnywhereOpensAsBeforeOrAfter) {
  nuvtest::CTempFolder dir;
  const std::string target = dir.File("survey.qes"), built = dir.File("~built.qes");
  // Kills between each pair of renames: before the new pair is complete the
  // survey stays old, from then on every open finishes the move.
  const struct {
    // The turning point lies between steps 1 and 2: a kill at 1 leaves "old", a kill at 2 or later
    // gives "new". Step 0 matches no rename and lets the replacement finish.
    int step;
    const char* expected;
  } cases[] = {{1, "old"}, {2, "new"}, {3, "new"}, {4, "new"}, {5, "new"}, {0, "new"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // Every case starts from a complete old pair and a complete new one, whatever the previous
    // case left.
    WritePair(target, "old");
    WritePair(built, "new");
    const int status = KilledReplace(built, target, c.step, 0);
    if (c.step == 0)
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    else
      ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(OpenedPair(target), c.expected);
    // A second open changes nothing more.
    EXPECT_EQ(OpenedPair(target), c.expected);
    // Clears what may remain of the built pair, since a replacement killed early may not have
    // moved it.
    platform::files::RemoveFile(built);
    platform::files::RemoveFolder(CInvertedDB::FolderOf(built));
  }
  // Random moments, each replacement starting over what the last kill left.
  std::mt19937 random(92);
  // Holds "new" here, as the last case ran to its end.
  std::string before = OpenedPair(target);
  for (int round = 0; round < 40; ++round) {
    const std::string after = "round " + std::to_string(round);
    WritePair(built, after);
    // Up to 3 milliseconds. The delays are seeded, but where the kill lands still depends on
    // scheduling, so the way the child ended is not checked.
    KilledReplace(built, target, -1, std::uniform_int_distribution<int>(0, 3000)(random));
    const std::string opened = OpenedPair(target);
    EXPECT_TRUE(opened == before || opened == after) << opened;
    // Either pair may have survived, so the next round compares with the one actually found. Each
    // round writes its own text, which makes a leftover from an older round visible.
    before = opened;
    platform::files::RemoveFile(built);
    platform::files::RemoveFolder(CInvertedDB::FolderOf(built));
  }
}

}  // namespace leveltest
