#include "entry/core/Survey.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "entry/core/EntryStrings.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "platform/odbc/Odbc.h"
#include "platform/strings/StringTable.h"
#include "tools/datastore/ToolsData.h"

namespace nuvraentry {

using nuvratools::CToolsData;

CEntrySurvey::CEntrySurvey() = default;
CEntrySurvey::~CEntrySurvey() = default;
CEntrySurvey::CEntrySurvey(CEntrySurvey&&) noexcept = default;
CEntrySurvey& CEntrySurvey::operator=(CEntrySurvey&&) noexcept = default;

bool CEntrySurvey::IsFieldSurvey() const { return source && source->GetSourceType() != CToolsData::questionnaireFile; }

namespace {

constexpr std::uint32_t kEnglishUK = 2057;
// The model's status codes from 9 on are warnings: the questionnaire was read.
constexpr std::int16_t kFirstWarning = 9;

// The text with each "%s" replaced by the next value, in order.
std::string Fill(std::string text, std::initializer_list<std::string> values) {
  std::size_t at = 0;
  for (const std::string& v : values) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, v);
    at += v.size();
  }
  return text;
}

bool Fail(COpenFailure& failure, std::string text, bool always) {
  failure.text = std::move(text);
  failure.always = always;
  return false;
}

// A survey that cannot be opened is named with the model's or the store's reason.
std::string Unreadable(const std::string& path, const std::string& why) {
  return Fill(platform::strings::LoadString(IDS_SURVEY_UNREADABLE), {path, why.empty() ? std::string("unknown error") : why});
}

bool ReadQuestionnaire(const std::string& path, CEntrySurvey& s, COpenFailure& failure) {
  CDBStructure::InstallQuestionnaireReader();
  s.path = path;
  s.questionnaire = std::make_unique<CQuestionnaire>();
  if (!s.questionnaire->Read(path, true, true, true, true, true, 0, kEnglishUK, true) &&
      s.questionnaire->GetLastErrorCode() < kFirstWarning)
    return Fail(failure, Unreadable(path, s.questionnaire->GetLastError()), false);
  s.hasScreens = s.questionnaire->GetNbreEcran() > 0;
  s.source = std::make_unique<CToolsData>(s.questionnaire.get(), path, 0);
  return true;
}

}  // namespace

std::unique_ptr<CDBStructureVirtual> CreateEntryStore(const CToolsData& source, std::string* why) {
  switch (source.GetSourceType()) {
    case CToolsData::database: {
      auto store = std::make_unique<CDBStructureAdo>(source.GetConnection());
      store->SetSurveyId(source.GetSurveyId());
      return store;
    }
    case CToolsData::single:
      return std::make_unique<CDBStructureSingle>(source.GetConnection(), source.GetSurveyId());
    default:
      return source.CreateStructure(why);
  }
}

void ReadWithoutMapping(CDBStructureVirtual& store) {
  if (auto* file = dynamic_cast<CDBStructure*>(&store); file && file->GetDatabase().IsOpen()) {
    try {
      file->GetDatabase().ReadThroughCache();
    } catch (const std::exception&) {
      // Mapped as before: the reads that follow say what fails.
    }
  }
}

bool CheckEntryStructure(CQuestionnaire& q, const std::string& path) { return q.VerifyDataEntryStructure(path, false); }

bool LoadSurveyFile(const std::string& path, CEntrySurvey& out, COpenFailure& failure, const StructureCheck& check,
                    bool readOnly) {
  CEntrySurvey s;
  if (!ReadQuestionnaire(path, s, failure)) return false;
  CQuestionnaire& q = *s.questionnaire;
  if (!check(q, path)) return Fail(failure, q.GetLastError(), true);
  q.PreparerSaisie();
  CDBStructure store(path);
  std::vector<std::int32_t> ids, seeds, agents, agentIds;
  std::vector<std::uint8_t> completed;
  std::vector<std::string> firstNames, surnames;
  const bool opened = store.Open(true);
  if (opened && readOnly) ReadWithoutMapping(store);
  if (!opened || !store.GetInterviewIds(ids, seeds, agents, completed) ||
      !store.GetAgentList(agentIds, firstNames, surnames))
    return Fail(failure,
                store.GetLastCase() != platform::jet::FailCase::kOther ? store.GetLastError()
                                                                       : Unreadable(path, store.GetLastError()),
                true);
  // Said now rather than when the first interview keyed is saved.
  int lacking = -1;
  if (!store.CanTakeInterviews(q, &lacking))
    return Fail(failure,
                lacking < 0 ? Fill(platform::strings::LoadString(IDS_NO_RESPONSE_TABLES), {path})
                            : Fill(platform::strings::LoadString(IDS_NO_ANSWER_FIELDS),
                                   {q.GetQuestion(lacking).GetShortcut(), path}),
                true);
  // A file from before versions gets the column, as the structure check
  // adds it, its interviews untouched; without it no version is kept.
  if (!store.HasVersionColumn()) {
    store.Close();
    CDBStructure writer(path);
    s.keepsVersions = !readOnly && writer.Open(false) && writer.AddVersionColumn();
  }
  BuildRegistry(s.agents, agentIds, firstNames, surnames, ids, agents);
  for (std::int32_t seed : seeds) s.highestSeed = std::max(s.highestSeed, seed);
  out = std::move(s);
  return true;
}

bool LoadFieldSurvey(const std::string& path, std::int32_t surveyId, const std::string& surveyConnection,
                     const std::string& fieldConnection, bool newFormat, const FieldAgentReader& readAgents,
                     CEntrySurvey& out, COpenFailure& failure, std::string& fieldError) {
  fieldError.clear();
  CEntrySurvey s;
  if (!ReadQuestionnaire(path, s, failure)) return false;
  s.questionnaire->PreparerSaisie();
  s.source->SetConnectionSource(surveyConnection, surveyId, newFormat);
  std::string why;
  auto store = CreateEntryStore(*s.source, &why);
  if (!store) return Fail(failure, why, true);
  std::vector<std::int32_t> ids, seeds, agents, agentIds;
  std::vector<std::uint8_t> completed;
  std::vector<std::string> firstNames, surnames;
  if (!store->Open(true) || !store->GetInterviewIds(ids, seeds, agents, completed))
    return Fail(failure, store->GetLastError(), true);
  store.reset();
  if (!fieldConnection.empty() && readAgents) {
    const std::set<std::int32_t> wanted(agents.begin(), agents.end());
    if (!readAgents(fieldConnection, wanted, agentIds, firstNames, surnames, fieldError)) {
      agentIds.clear();
      firstNames.clear();
      surnames.clear();
    }
  }
  BuildRegistry(s.agents, agentIds, firstNames, surnames, ids, agents);
  for (std::int32_t seed : seeds) s.highestSeed = std::max(s.highestSeed, seed);
  out = std::move(s);
  return true;
}

bool ReadFieldAgents(const std::string& connection, const std::set<std::int32_t>& wanted, std::vector<std::int32_t>& ids,
                     std::vector<std::string>& firstNames, std::vector<std::string>& surnames, std::string& error) {
  if (connection.empty()) return false;
  platform::odbc::Connection db;
  platform::odbc::Error e;
  platform::odbc::Result result;
  if (!db.Open(connection, true, e) ||
      !db.Query("Select [AgentID],[Name],[FirstName] From [Agents] Where ( [Deleted]=0 And [AgentID]>0)", {}, result, e)) {
    error = e.description.empty() ? e.Text() : e.description;
    return false;
  }
  const int id = result.ColumnIndex("AgentID"), name = result.ColumnIndex("Name"), first = result.ColumnIndex("FirstName");
  if (id < 0 || name < 0 || first < 0) {
    error = "The field database's Agents table lacks AgentID, Name or FirstName";
    return false;
  }
  for (const auto& row : result.rows) {
    const std::int32_t agent = row[static_cast<std::size_t>(id)].ToLong(0);
    if (!wanted.count(agent)) continue;
    ids.push_back(agent);
    const auto& f = row[static_cast<std::size_t>(first)];
    const auto& n = row[static_cast<std::size_t>(name)];
    firstNames.push_back(f.IsNull() ? std::string() : f.ToText());
    surnames.push_back(n.IsNull() ? std::string() : n.ToText());
  }
  return true;
}

}  // namespace nuvraentry
