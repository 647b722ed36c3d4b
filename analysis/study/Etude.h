// CEtude: the open study: the questionnaire as the analysis sees it, its
// levels, languages and options, the current sub-population, weighting,
// level and language, the calculation lists, the "Total" responses, the
// stored sub-populations and weightings and the caches of loaded answers.
// The application supplies the operations that need windows, and the two
// sources through which the study reaches the survey database.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/study/EtudeBase.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/ModaliteAna.h"
#include "authoring/settings/VersionInfo.h"

namespace zizuzoz {

class CRecodage;
class CSourceQuestionnaire;
class CSourceReponses;

class CEtude : public CEtudeBase {
 public:
  CEtude();
  ~CEtude() override;

  // What needs the user interface, supplied by the application.
  virtual void ShowQuestion(CQuestionAna* question) = 0;
  virtual void CloseStudy() = 0;
  virtual bool SaveAll() = 0;
  virtual void InsertRecodedQuestions(CRecodage& recode, bool updateTree) = 0;
  virtual void UpdateRecodedQuestions(CRecodage& recode, CQuestionAna* source) = 0;
  virtual void RemoveRecodedQuestions(CRecodage& recode) = 0;
  // The survey database's structure and response readers, short-lived.
  virtual std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() = 0;
  virtual std::unique_ptr<CSourceReponses> CreateResponseSource(bool useDataFiles) = 0;

  virtual std::string GetStructurePath() const { return m_databasePath; }
  virtual std::string GetResponsePath() const { return m_databasePath; }
  virtual std::string GetPath() const { return m_databasePath; }
  std::string GetLibraryPath();
  // Stored profiles and calculation styles of the survey database, read by
  // the table definitions: the lists (id and name) and one entry's text form.
  // The data access supplies them; by default there are none.
  virtual bool GetProfileList(bool numeric, std::vector<std::unique_ptr<CIdName>>& out) {
    (void)numeric, (void)out;
    return false;
  }
  virtual bool ReadProfileText(bool numeric, std::int32_t id, std::string& text) {
    (void)numeric, (void)id, (void)text;
    return false;
  }
  // Deletes a recode's stored record; the data access supplies it.
  virtual bool DeleteStoredRecode(std::int32_t id) { (void)id; return false; }
  virtual bool GetStyleList(std::vector<std::unique_ptr<CIdName>>& out) { (void)out; return false; }
  virtual bool ReadStyleText(std::int32_t id, std::string& text) { (void)id, (void)text; return false; }
  // A message the definitions show (a stored profile not found); the application shows it.
  virtual void ShowMessage(const std::string& text) { (void)text; }
  // A failure the table engine met; the application words and shows it.
  virtual void ShowMessage(const SMessage& message) { ShowMessage(Tx(message)); }
  // Answer codes that no response of the question carries were left out of
  // its answers: said once per question while the lists last (its name,
  // number and the first codes).
  void ReportUnknownCodes(const CQuestionAna& question, const std::vector<std::int32_t>& codes);
  static std::string UnknownCodesText(const CQuestionAna& question, const std::vector<std::int32_t>& codes);

  // Copies the start-up settings (caption type, significance) into the study.
  void CopyStartupSettings();
  // 1 on success; 0 with the reason in m_errorText (GetError), which the window shows.
  int Open();
  bool Load();
  void EmptyLists();
  void EmptyRetired() { m_retired.clear(); }
  void Retire(std::unique_ptr<CQuestionAna> question) { m_retired.push_back(std::move(question)); }

  std::int32_t GetInterviewCount() const { return m_interviewCount; }

  // Interview names.
  void LoadInterviewNames();
  void RefreshInterviewNames();
  std::string GetInterviewName(int index) const { return m_interviewNames[static_cast<std::size_t>(index)]; }
  int GetInterviewNameCount() const { return static_cast<int>(m_interviewNames.size()); }

  // Calculation lists: new copies appended to the caller's array.
  void GetCountCalculations(std::vector<std::unique_ptr<CCalcul>>& out);
  void GetCountCalculationsShort(std::vector<std::unique_ptr<CCalcul>>& out);
  // The "Total" operations of evolved tables: Counts, Percentage, Weighting coefficient, Mention rate, Total.
  void GetEvolvedTotalCalculations(std::vector<std::unique_ptr<CCalcul>>& out) { GetCountCalculationsShort(out); }
  void GetDefaultCalculations(std::vector<std::unique_ptr<CCalcul>>& out);
  void GetStatisticsCalculations(std::vector<std::unique_ptr<CCalcul>>& out);
  void GetCrossStatisticsCalculations(std::vector<std::unique_ptr<CCalcul>>& out);
  void RememberCountCalculations(const std::vector<std::unique_ptr<CCalcul>>& chosen);
  void RememberCrossCalculations(const std::vector<std::unique_ptr<CCalcul>>& chosen);
  void RememberStatisticsCalculations(const std::vector<std::unique_ptr<CCalcul>>& chosen);
  void RememberCrossStatisticsCalculations(const std::vector<std::unique_ptr<CCalcul>>& chosen);

  // "Total" responses and response choices.
  void CreateTotalModalites();
  void DeleteTotalModalites();
  CModaliteAna* GetTotalModalite(int which) const { return which == 0 ? m_total1.get() : m_total2.get(); }
  void RememberResponseChoices(CQuestionAna& question, const std::vector<std::unique_ptr<CLigne>>& lines, int which);

  // Sub-populations and weightings, loaded on first use.
  bool LoadSubPopulations();
  void GetSubPopulationNames(std::vector<std::unique_ptr<CIdName>>& out);
  bool FindSubPopulation(std::int32_t code, CChampEtude& out);
  void StoreSubPopulation(const CChampEtude& definition);
  void RemoveSubPopulation(std::int32_t code);
  bool LoadWeightings();
  void GetWeightingNames(std::vector<std::unique_ptr<CIdName>>& out);
  bool FindWeighting(std::int32_t code, CRedressement& out);
  void StoreWeighting(const CRedressement& definition);
  void RemoveWeighting(std::int32_t code);

  // Caches.
  void CreateCaches();
  void DeleteCaches();
  void InvalidateQuestionData(const CQuestionAna* question);
  // The loaded answers, weights and level keys are dropped when the data
  // they came from may have changed (the response source's mark, or the
  // completed-only setting): true when they were. Looked at before each
  // command; a failure to reload the interviews leaves the reason in
  // m_errorText and the count at 0.
  bool CheckLoadedData();
  void DropLoadedData();

  // Questions. Names compare byte by byte.
  bool FindQuestionIndex(const CQuestionAna* question, int& index) const;
  CQuestionAna* FindQuestionByName(const std::string& name) const;
  bool QuestionNameExists(const std::string& name) const;
  bool QuestionNameTaken(const std::string& name, const CQuestionAna* question) const;
  bool RecodeNameClashes(const std::string& recodeName, std::int32_t code, std::int32_t recodeId) const;
  int GetParentQuestionIndex(int index) const;
  CQuestionAna* FindParentQuestion(const CQuestionAna* question) const;
  CQuestionAna* FindSourceQuestion(const CQuestionAna* question) const;
  static void EncodeQuestionKeys(const CQuestionAna* question, std::int32_t& code, std::string& keys,
                                 std::int32_t& recodeId);
  CQuestionAna* DecodeQuestionKeys(std::int32_t code, const std::string& keys, std::int32_t recodeId) const;
  void FindQuestionByKeys(std::int32_t code, const std::string& keys, std::int32_t recodeId, int& index) const;
  std::int32_t NewId() { return ++m_idCounter; }
  void LoadResponseCounts(CQuestionAna& question);
  // The level index of a question (its level code looked up; 0 when unknown).
  int GetQuestionLevelIndex(const CQuestionAna& question) const;

  // Services for the computed-variable compiler, by list index.
  bool ResolveVariable(const std::string& text, int& index, long& suffix) const;
  bool IsVariableClosed(int index) const { return GetQuestionAt(index)->IsClosed(); }
  bool IsVariableNumeric(int index) const { return GetQuestionAt(index)->EstNumerique(); }
  int GetVariableResponseCount(int index) const { return GetQuestionAt(index)->GetNbreModalite(); }
  std::int32_t GetVariableInterviewCount() const { return m_interviewCount; }
  bool ReadVariableClosed(int index, int level, CMatriceReponses& matrix);
  bool ReadVariableNumeric(int index, int level, CVecteur& vector);

  // Captions of the special responses, one per study language.
  void SetDontKnowCaptions(CModalite& response) const;
  void SetOtherCaptions(CModalite& response) const;
  void SetTotalCaptions(CModalite& response) const;
  void SetNotAskedCaptions(CModalite& response) const;
  void SetLessThanCaptions(CModalite& response, double bound, const std::string& unit) const;
  void SetOrLessCaptions(CModalite& response, double bound, const std::string& unit) const;
  void SetMoreThanCaptions(CModalite& response, double bound, const std::string& unit) const;
  void SetOrMoreCaptions(CModalite& response, double bound, const std::string& unit) const;
  void SetFromToCaptions(CModalite& response, double lower, double upper, const std::string& unit) const;
  void SetBeforeCaptions(CModalite& response, const std::string& date) const;
  void SetOrBeforeCaptions(CModalite& response, const std::string& date) const;
  void SetAfterCaptions(CModalite& response, const std::string& date) const;
  void SetOrAfterCaptions(CModalite& response, const std::string& date) const;
  void SetFromToTimeCaptions(CModalite& response, const std::string& first, const std::string& second) const;

  std::string m_databasePath;
  std::int32_t m_subPopulation = -1;
  std::string m_subPopulationName;
  std::int32_t m_weighting = -1;
  std::string m_weightingName;
  CQuestionAna* m_interviewNameQuestion = nullptr;  // not owned
  duvodi::CVersionInfo m_versionInfo;
  std::uint32_t m_oldFileLanguage = 0;

 private:
  using CalculList = std::vector<std::unique_ptr<CCalcul>>;
  void BuildCountCalculations();
  void BuildCrossCalculations();
  void BuildStatisticsCalculations();
  void BuildCrossStatisticsCalculations();
  static void Remember(CalculList& list, const CalculList& chosen);
  std::string CurrentDataMark();
  static void CopyEntries(const CalculList& list, std::initializer_list<int> entries, CalculList& out);

  ObArray<CQuestionAna> m_retired;
  std::string m_libraryPath;
  bool m_interviewNamesBuilt = false;
  std::vector<std::string> m_interviewNames;
  std::unique_ptr<CalculList> m_countCalculations;
  std::unique_ptr<CalculList> m_crossCalculations;
  std::unique_ptr<CalculList> m_statisticsCalculations;
  std::unique_ptr<CalculList> m_crossStatisticsCalculations;
  std::unique_ptr<CModaliteAna> m_total1;
  std::unique_ptr<CModaliteAna> m_total2;
  std::string m_loadedDataMark;
 private:
  std::set<const CQuestionAna*> m_unknownCodesReported;
};

}  // namespace zizuzoz
