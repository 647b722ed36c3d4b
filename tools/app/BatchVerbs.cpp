#include "tools/app/BatchVerbs.h"

#include "tools/app/DataMapVerbs.h"

#include <charconv>
#include <filesystem>
#include <memory>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "tools/datastore/ToolsData.h"
#include "tools/interchange/ImportAdo.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools {

namespace {

constexpr std::uint32_t kApplicationLanguage = 1036;

class COpenedSurvey : public IBatchSurvey {
 public:
  CQuestionnaire* Questionnaire() override { return &m_questionnaire; }
  CToolsData* Data() override { return m_data.get(); }

  CQuestionnaire m_questionnaire;
  std::unique_ptr<CToolsData> m_data;
};

// Points the data source at what the switches name; false when a database
// source cannot be opened.
bool OpenBatchDataSource(CToolsData& data, std::int16_t type, std::int32_t surveyId,
                         const std::string& connection, bool single, const std::string& webTable,
                         std::string& error) {
  if ((surveyId != 0 && type == -1) || type == 1 || type == 3) {
    data.SetConnectionSource(connection, surveyId, type == 3 ? true : single);
    std::string why;
    auto store = data.CreateStructure(&why);
    if (!store || !store->Open(true)) {
      error = why.empty() ? "the survey database cannot be opened: " + connection : why;
      return false;
    }
  } else if (type == 4) {
    data.SetWebInterviewSource(connection, webTable);
    return true;
  }
  if (type != -1 && type != 4 && !data.SetSourceType(type)) {
    error = "the data source of kind " + std::to_string(type) + " cannot be opened";
    return false;
  }
  return true;
}

std::unique_ptr<IBatchSurvey> OpenSurvey(const std::string& survey, const CBatchParameters& p,
                                         std::string& error) {
  auto opened = std::make_unique<COpenedSurvey>();
  CQuestionnaire& q = opened->m_questionnaire;
  // The questionnaire reads a .qes through the store's reader.
  CDBStructure::InstallQuestionnaireReader();
  if (!q.Read(survey, true, true, true, true, false, 1, kApplicationLanguage, true) &&
      q.GetLastErrorCode() <= 8) {
    error = "the questionnaire cannot be read: " + survey +
            (q.GetLastError().empty() ? std::string() : " (" + q.GetLastError() + ")");
    return nullptr;
  }
  q.PreparerSaisie();
  opened->m_data = std::make_unique<CToolsData>(&q, survey, 0);
  opened->m_data->SetCurrentLanguage(kApplicationLanguage);
  if (!OpenBatchDataSource(*opened->m_data, p.type, p.surveyid, p.surveyconnection, p.singletable,
                           p.webtable, error))
    return nullptr;
  return opened;
}

bool Compact(CBatchContext& c, std::string& error) {
  // The compacted copy is written beside the survey and replaces it only
  // when whole: a failure leaves the survey as it was.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(c.survey, ec)) {
    error = "the survey file does not exist: " + c.survey;
    return false;
  }
  try {
    platform::jet::Database::CompactInPlace(c.survey);
  } catch (const platform::jet::JetError& e) {
    error = "the survey cannot be compacted: " + e.Description();
    return false;
  }
  return true;
}

bool ImportAdo(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "the switch datafile is empty";
    return false;
  }
  std::map<std::string, std::string> args{{"datafile", p.datafile},
                                          {"query", p.query},
                                          {"inverted", p.inverted ? "1" : "0"},
                                          {"maxresponse", std::to_string(p.maxresponse)},
                                          {"maxdiscrete", std::to_string(p.maxdiscrete)}};
  return RunImportAdo(c.survey, args, error);
}

bool ImportSav(CBatchContext& c, std::string& error) {
  const CBatchParameters& p = c.params;
  if (p.datafile.empty()) {
    error = "the switch datafile is empty";
    return false;
  }
  CSPSSTools tools;
  tools.SetSilent(true);
  const bool ok =
      p.inverted ? tools.ImportSavInverted(p.datafile, c.survey, p.noscaled, kApplicationLanguage)
                 : tools.ImportSav(p.datafile, c.survey, p.noscaled, kApplicationLanguage);
  if (!ok) {
    error = tools.GetMessages().empty() ? "the SPSS file cannot be imported: " + p.datafile
                                        : tools.GetMessages().back();
    return false;
  }
  return true;
}

}  // namespace

CBatchOperations StandardBatchOperations() {
  CBatchOperations ops;
  ops.openSurvey = OpenSurvey;
  ops.verbs[kVerbCompact] = Compact;
  ops.verbs[kVerbImportAdo] = ImportAdo;
  ops.verbs[kVerbImportSav] = ImportSav;
  AddDataMapVerbs(ops);
  return ops;
}

}  // namespace nuvratools
