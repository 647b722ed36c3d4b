// Seeded random interviews over the inverted store's test questionnaire,
// written both to a survey file and to a column-wise folder, and a view of
// an interview keyed by question and loop items, so that answers can be
// compared across questionnaires whose slots differ.
#pragma once

#include <signal.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InvertedFixture.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace seeded {

struct SSurvey {
  std::string path, invertedPath;  // the same interviews in a survey file and a column-wise folder
  std::unique_ptr<CQuestionnaire> q, invQ;
};

// `built` defaults to the inverted store's loop survey with 4 more questions.
// `adjust`, when given, changes each random interview before it is written.
inline SSurvey Write(const std::string& path, int interviews, unsigned seed,
                     std::unique_ptr<CQuestionnaire> built = nullptr,
                     const std::function<void(CMasqueSaisie&, int)>& adjust = {}) {
  SSurvey s;
  s.path = path;
  s.invertedPath = path.substr(0, path.size() - 4) + "-inv.qes";
  if (!built) built = invtest::MakeLoopSurvey(4);
  for (const std::string& p : {s.path, s.invertedPath}) {
    CDBStructure db(p);
    EXPECT_TRUE(db.CreateDatabase(built->GetFileVersion()) && db.DoSaveQuestionnaire(*built) &&
                db.VerifyResponseStructure(*built));
  }
  s.q = std::make_unique<CQuestionnaire>();
  s.invQ = std::make_unique<CQuestionnaire>();
  EXPECT_TRUE(s.q->Read(s.path) && s.invQ->Read(s.invertedPath));
  s.q->PreparerSaisie();
  s.invQ->PreparerSaisie();
  CDBStructure db(s.path);
  EXPECT_TRUE(db.Open(false) && db.VerifyResponseStructure(*s.q));
  nuvratools::CDBStructureInverted inv(s.invertedPath, 2);
  EXPECT_TRUE(inv.Open(false));
  std::mt19937 rng(seed);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(s.q.get());
    invtest::FillRandom(m, rng, i + 1);
    if (adjust) adjust(m, i);
    CMasqueSaisie copy(m);
    std::int32_t id = 0, invId = 0;
    EXPECT_TRUE(db.WriteMasque(*s.q, m, id, i + 1, m.GetAgentId(), m.IsCompleted(), false)) << db.GetLastError();
    EXPECT_TRUE(inv.WriteMasque(*s.invQ, copy, invId, i + 1, copy.GetAgentId(), copy.IsCompleted(), false));
  }
  EXPECT_TRUE(inv.FlushPendingInterviews()) << inv.GetLastError();
  return s;
}

// shortcut@item codes (outermost first) -> codes|text, for every reachable
// answered slot.
using View = std::map<std::string, std::string>;

inline View Keyed(const CMasqueSaisie& m) {
  View out;
  const CQuestionnaire& q = *m.GetQuestionnaire();
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || !invtest::Reachable(m, s) || !r.EstTypeReponseLisible())
      continue;
    std::vector<std::int32_t> keys;
    m.GetLoopKeys(s, keys);
    std::string key = q.GetQuestion(r.m_questionIndex).GetShortcut() + "@";
    for (const std::int32_t k : keys) key += std::to_string(k) + ",";
    std::string value;
    for (const std::int32_t c : r.m_codes) value += std::to_string(c) + ",";
    out[key] = value + "|" + r.m_text;
  }
  return out;
}

// Every interview of the data's store read with `q`, keyed.
inline std::vector<View> ReadAll(const nuvratools::CToolsData& data, CQuestionnaire& q,
                                 std::vector<CMasqueSaisie>* whole = nullptr) {
  auto store = data.CreateStructure();
  EXPECT_TRUE(store && store->Open(true));
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(store->GetInterviewIds(ids));
  std::vector<View> out;
  for (const std::int32_t id : ids) {
    CMasqueSaisie m(&q);
    EXPECT_TRUE(store->ReadMasque(m, id, false)) << id;
    out.push_back(Keyed(m));
    if (whole) whole->push_back(m);
  }
  return out;
}

// Only the keys of the named questions.
inline View Only(const View& v, const std::vector<std::string>& shortcuts) {
  View out;
  for (const auto& [key, value] : v)
    for (const std::string& s : shortcuts)
      if (key.compare(0, s.size() + 1, s + "@") == 0) out[key] = value;
  return out;
}

inline int At(const CQuestionnaire& q, const std::string& shortcut) { return q.FindQuestionByShortcut(shortcut); }

inline std::vector<std::int32_t> Codes(const CQuestion& q) {
  std::vector<std::int32_t> codes;
  q.GetAllModalityCodes(codes, true);
  return codes;
}

// The codes of a view's value (before its "|"), or of a key's items.
inline std::vector<std::int32_t> Split(const std::string& value) {
  std::vector<std::int32_t> out;
  std::size_t at = 0;
  for (std::size_t comma; (comma = value.find(',', at)) != std::string::npos && comma < value.find('|');
       at = comma + 1)
    out.push_back(std::stoi(value.substr(at, comma - at)));
  return out;
}

inline std::vector<std::string> Shortcuts(const CQuestionnaire& q) {
  std::vector<std::string> out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) out.push_back(q.GetQuestion(i).GetShortcut());
  return out;
}

// The shortcuts of the questionnaire the survey file holds now.
inline std::vector<std::string> StoredShortcuts(const std::string& path) {
  CQuestionnaire q;
  EXPECT_TRUE(q.Read(path));
  return Shortcuts(q);
}

// Stops the run at the given interview, or kills the process there.
class CStopAt : public nuvratools::IProgress {
 public:
  CStopAt(int at, bool kill) : m_at(at), m_kill(kill) {}
  void SetText(const std::string&) override {}
  void SetRange(int, int) override {}
  void SetPos(int position) override {
    if (m_kill && position >= m_at) raise(SIGKILL);
    m_pos = position;
  }
  bool IsCancelRequested() const override { return !m_kill && m_pos >= m_at; }

 private:
  int m_at, m_pos = 0;
  bool m_kill;
};

// One of the two stores of a written survey, opened as the tools open it.
struct SOpened {
  SSurvey survey;
  CQuestionnaire* q = nullptr;
  std::unique_ptr<nuvratools::CToolsData> data;
  std::string path;
};

inline void Open(SOpened& c, bool inverted, const std::string& path, int interviews, unsigned seed,
                 std::unique_ptr<CQuestionnaire> built = nullptr) {
  c.survey = Write(path, interviews, seed, std::move(built));
  c.q = inverted ? c.survey.invQ.get() : c.survey.q.get();
  c.path = inverted ? c.survey.invertedPath : c.survey.path;
  c.data = std::make_unique<nuvratools::CToolsData>(c.q, c.path, 0);
  if (inverted) ASSERT_TRUE(c.data->SetSourceType(nuvratools::CToolsData::inverted));
}

}  // namespace seeded
