/*
 * Records where one survey's data is kept and builds a store object that reads it. A setter picks
 * the source type and fills in the fields that type needs, then CreateStructure switches on the
 * type and hands those fields to the matching store class. The name functions use the same type to
 * choose between the naming of survey files and that of the database, and give an empty string for
 * the other sources. An inverted source needs the survey path before its type is set, because its
 * storage mode is read from the header found there.
 */
#include "tools/datastore/ToolsData.h"

#include <cstdio>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/DBStructureWebInterview.h"

namespace nuvratools {

CToolsData::CToolsData(CQuestionnaire* q, std::string surveyPath, std::int32_t exchangeFile)
    : m_questionnaire(q), m_surveyPath(std::move(surveyPath)), m_exchangeFile(exchangeFile),
      m_currentLanguage(q ? q->GetCurrentLanguage() : 0) {}

// Takes the language from the questionnaire passed in, not from the other object, and 0 when that
// is null.
CToolsData::CToolsData(CQuestionnaire* q, const CToolsData& other)
    : m_carriedValue(other.m_carriedValue), m_questionnaire(q), m_sourceType(other.m_sourceType),
      m_surveyPath(other.m_surveyPath), m_surveyId(other.m_surveyId), m_connection(other.m_connection),
      m_storageMode(other.m_storageMode), m_currentLanguage(q ? q->GetCurrentLanguage() : 0) {}

CToolsData::~CToolsData() = default;

// For an inverted source this also loads m_storageMode, which CreateStructure passes on. A false
// result means that the header could not be read; the type has been changed by then.
bool CToolsData::SetSourceType(std::int16_t type) {
  m_sourceType = type;
  if (type != inverted) return true;
  std::int32_t count = 0;
  return CInvertedDB::ReadStoreHeader(m_surveyPath, count, m_storageMode);
}

// Passing false changes nothing: it does not switch back to an earlier source.
void CToolsData::UseInvertedDB(bool use) {
  if (use) SetSourceType(inverted);
}

void CToolsData::SetConnectionSource(const std::string& connection, std::int32_t surveyId, bool isSingle) {
  m_sourceType = isSingle ? single : database;
  m_connection = connection;
  m_surveyId = surveyId;
}

void CToolsData::SetSingleSurveySource(const std::string& connection, std::int32_t surveyId,
                                       std::shared_ptr<CEncryptionKey> first,
                                       std::shared_ptr<CEncryptionKey> second) {
  m_sourceType = single;
  m_connection = connection;
  m_surveyId = surveyId;
  m_firstKey = std::move(first);
  m_secondKey = std::move(second);
}

void CToolsData::SetWebInterviewSource(const std::string& connection, const std::string& table) {
  m_sourceType = webInterview;
  m_connection = connection;
  m_webTable = table;
}

// `why` is written only in the default branch, so after a success it still holds what the caller
// put there.
std::unique_ptr<CDBStructureVirtual> CToolsData::CreateStructure(std::string* why) const {
  switch (m_sourceType) {
    case questionnaireFile:
      return std::make_unique<CDBStructure>(m_surveyPath);
    case inverted:
      return std::make_unique<CDBStructureInverted>(m_surveyPath, m_storageMode);
    case database: {
      auto store = std::make_unique<CDBStructureAdo>(m_connection);
      store->SetSurveyId(m_surveyId);
      return store;
    }
    case single: {
      auto store = std::make_unique<CDBStructureSingle>(m_connection, m_surveyId);
      // The keys are shared pointers, so the store can hold them without depending on the life of
      // this object.
      store->SetEncryptionKeys(m_firstKey, m_secondKey);
      return store;
    }
    case webInterview:
      return std::make_unique<CDBStructureWebInterview>(m_surveyPath, m_connection, m_webTable);
    default:
      if (why) *why = "unknown source type " + std::to_string(m_sourceType);
      return nullptr;
  }
}

void CToolsData::ResetInvertedDB() const { CInvertedDB(m_surveyPath, kModeCompressed).DeleteStoreHeader(); }

std::string CToolsData::GetDataDatabaseName() const {
  // Pads the id to at least four digits: 42 gives Nuvra0042Data, 12345 gives Nuvra12345Data. The
  // longest 32-bit id still fits the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "Nuvra%04dData", static_cast<int>(m_surveyId));
  return text;
}

std::string CToolsData::GetKeyName(int index) const {
  if (m_sourceType == questionnaireFile) return CDBStructureVirtual::GetQESKeyName(index);
  if (m_sourceType == database) return CDBStructureVirtual::GetSQLKeyName(index);
  return {};
}

std::string CToolsData::GetFieldName(std::int32_t questionId, int index) const {
  if (m_sourceType == questionnaireFile) return CDBStructureVirtual::GetQESFieldName(questionId, index);
  if (m_sourceType == database) return CDBStructureVirtual::GetSQLFieldName(questionId, index);
  return {};
}

std::string CToolsData::GetResponseTableName(int table) const {
  // For survey 42 and table 3 the server name is Nuvra0042Data.dbo.[NUV Reponse3]; the brackets
  // are needed because of the space.
  if (m_sourceType == questionnaireFile) return CDBStructureVirtual::GetQESResponseTableName(table);
  // The database server's table of a survey: its data database's name and the table number.
  if (m_sourceType == database) return GetDataDatabaseName() + ".dbo.[NUV Reponse" + std::to_string(table) + "]";
  return {};
}

std::string CToolsData::GetSingleTableName() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Nuvra%04dData", static_cast<int>(m_surveyId));
  return buf;
}

void ReadEachInterviewOnce(CDBStructureVirtual& store) {
  // A store of another type fails both casts and is left as it is.
  if (auto* qes = dynamic_cast<CDBStructure*>(&store)) qes->GetDatabase().ReadThroughCache();
  if (auto* inverted = dynamic_cast<CDBStructureInverted*>(&store)) inverted->StreamReads();
}

}  // namespace nuvratools
