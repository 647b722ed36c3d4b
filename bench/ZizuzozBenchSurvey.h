// The benchmarks' large analysis survey: 50 questions (40 closed, 10 of them
// multiple, 6 numeric, 2 open, a loop of three items with a closed question)
// written straight through the store's tables with seeded answers, and a
// study that opens it as Zizuzoz does.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/data/DBSources.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/data/TablesReponses.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/StudyStrings.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

// A study without windows: the interface hooks do nothing and SaveAll reports success without
// writing. Only the two source factories do work, both reading the database at m_databasePath, so
// that path has to be set before they are called.
class CLargeEtude : public CEtude {
 public:
  void ShowQuestion(CQuestionAna*) override {}
  void CloseStudy() override {}
  bool SaveAll() override { return true; }
  void InsertRecodedQuestions(CRecodage&, bool) override {}
  void UpdateRecodedQuestions(CRecodage&, CQuestionAna*) override {}
  void RemoveRecodedQuestions(CRecodage&) override {}
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override {
    return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &storedRecodes);
  }
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool useDataFiles) override {
    return std::make_unique<CDBReponses>(*this, m_databasePath, useDataFiles);
  }
  // The structure source is given this vector's address, so the study must outlive its use of it.
  std::vector<std::unique_ptr<CRecodage>> storedRecodes;
};

inline std::unique_ptr<CQuestionnaire> Survey() {
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  for (int i = 0; i < 48; ++i) {
    // Index i runs from 0 while names and codes run from 1: i = 0 to 39 gives closed Q1 to Q40, 40
    // to 45 numeric Q41 to Q46, and 46 and 47 open Q47 and Q48.
    const std::int16_t type = i < 40   ? nuv::kTypeClosed
                              : i < 46 ? nuv::kTypeNumeric
                                       : nuv::kTypeOpen;
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, type, "Q" + std::to_string(i + 1));
    e->SetCodeQuestion(i + 1);
    e->SetLevel(1);
    if (type == nuv::kTypeClosed) {
      // Five to eight responses, in a cycle of four questions: i = 3 gives 5 + 3 = 8, i = 4 gives
      // 5 again.
      for (int k = 0; k < 5 + i % 4; ++k)
        e->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), "r"));
      // The last ten closed questions, Q31 to Q40, take up to three answers.
      if (i >= 30) {
        e->m_multiple = true;
        e->m_maxResponses = 3;
      }
    }
    q->AddQuestion(std::move(e));
  }
  // Q49, a loop over three items, and Q50, a closed question asked for each item chosen.
  auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopTable, "Q49");
  loop->SetCodeQuestion(49);
  loop->SetLevel(1);
  for (int k = 0; k < 3; ++k)
    loop->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), "item"));
  q->AddQuestion(std::move(loop));
  auto inLoop = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q50");
  inLoop->SetCodeQuestion(50);
  // Level 2 places the question inside the loop; MakeFile recognises the loop's response table by
  // a level above 1.
  inLoop->SetLevel(2);
  for (int k = 0; k < 4; ++k)
    inLoop->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), "r"));
  q->AddQuestion(std::move(inLoop));
  return q;
}

// Lets the store create the file and its tables from the questionnaire, then fills the tables
// record by record through the database layer. Returns false, with a message on stderr, when the
// store fails or the questionnaire has no loop.
inline bool MakeFile(const std::string& path, CQuestionnaire& q, int interviews) {
  {
    // The block ends the store's lifetime before the same file is opened again below.
    CDBStructure store(path);
    if (!store.CreateDatabase(q.GetFileVersion()) || !store.DoSaveQuestionnaire(q) ||
        !store.VerifyResponseStructure(q)) {
      std::fprintf(stderr, "%s\n", store.GetLastError().c_str());
      return false;
    }
  }
  platform::jet::Database db = platform::jet::Database::Open(path);
  // The fixed seed gives the same answers on every run. All draws share this one sequence, so
  // adding, removing or reordering a draw changes the values that follow it.
  std::mt19937 rng(1);
  // The highest table number used by a question is the number of tables to fill.
  int tables = 1;
  for (int k = 0; k < q.GetNbreQuestion(); ++k)
    tables = std::max<int>(tables, q.GetQuestion(k).m_responseTable);
  const CQuestion* loop = nullptr;
  for (int k = 0; k < q.GetNbreQuestion(); ++k)
    if (q.GetQuestion(k).EstBoucle()) loop = &q.GetQuestion(k);
  // The comma operator drops the result of fprintf and returns false.
  if (!loop) return std::fprintf(stderr, "no loop\n"), false;
  db.BeginTrans();
  for (int t = 1; t <= tables; ++t) {
    // A table of the loop's level holds a record per interview and item chosen.
    bool inLoop = false;
    for (int k = 0; k < q.GetNbreQuestion(); ++k)
      inLoop = inLoop || (q.GetQuestion(k).m_responseTable == t && q.GetQuestion(k).GetLevel() > 1);
    platform::jet::Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(t));
    for (int i = 1; i <= interviews; ++i)
      for (int item = 0; item < (inLoop ? loop->GetNbreModalite() : 1); ++item) {
        // Each item is kept two times out of three, so 1000 interviews give about 2000 records in
        // a loop table, and some interviews have none there.
        if (inLoop && rng() % 3 == 0) continue;  // an item not chosen
        rs.AddNew();
        // Cle1 is the interview's number, from 1; in a loop table Cle2 adds the item's code, which
        // tells apart the records of one interview.
        rs.SetField("Cle1", i);
        if (inLoop) rs.SetField("Cle2", loop->GetModalite(item).GetCode());
        // Written in table 1 only, and true for about nine interviews in ten.
        if (t == 1) rs.SetField("Completed", rng() % 10 != 0);
        for (int k = 0; k < q.GetNbreQuestion(); ++k) {
          const CQuestion& question = q.GetQuestion(k);
          // The draw comes last in the condition, so it is made only for questions stored in this
          // table; about one in twenty of those is left blank.
          if (question.EstBoucle() || question.m_responseTable != t || rng() % 20 == 0)
            continue;  // some left unanswered
          const std::string field = CTablesReponses::FieldName(question.GetCodeQuestion(), 1);
          if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
            // Quarter steps from 0 to 999 / 4 = 249.75.
            rs.SetField(field, static_cast<double>(rng() % 1000) / 4);
          } else if (question.GetTypeQuestion() == nuv::kTypeOpen) {
            // Only fifty different texts, "answer 0" to "answer 49", so they repeat across
            // interviews.
            rs.SetField(field, "answer " + std::to_string(rng() % 50));
          } else {
            const int count = question.GetNbreModalite();
            // The first answer is always given and each further one has an even chance. With three
            // allowed that makes two on average, and the third field can be filled while the
            // second is empty.
            for (int p = 1; p <= question.GetNbMaxReponse(); ++p)
              if (p == 1 || rng() % 2)
                rs.SetField(
                    CTablesReponses::FieldName(question.GetCodeQuestion(), p),
                    question.GetModalite(static_cast<int>(rng() % static_cast<unsigned>(count)))
                        .GetCode());
          }
        }
        rs.Update();
      }
  }
  db.CommitTrans();
  return true;
}

// A fresh folder for the run, holding Zizuzoz's profile; English texts.
inline std::string BenchFolder(const char* prefix) {
  std::string dir = platform::files::CreateTempFolder(prefix);
  // The check for empty comes first because back() needs at least one character.
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  platform::profile::CProfileStore::Instance().SetFolder(dir);
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("Zizuzoz");
  RegisterStudyStrings();
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  return dir;
}

// The survey written by a child process, so that the peak memory measured
// afterwards is the study's alone.
inline bool MakeFileInChild(const std::string& path, CQuestionnaire& q, int interviews) {
  // The child works on its own copy of the memory, so whatever MakeFile changes in q does not
  // reach the caller; only the file does.
  const pid_t writer = fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // inherited from the parent.
  if (writer == 0) _exit(MakeFile(path, q, interviews) ? 0 : 1);
  int status = 0;
  // A failed fork gives -1 and so false, without waiting. A child ended by a signal also counts as
  // a failure, since WIFEXITED is then false.
  return writer >= 0 && waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zizuzoz
