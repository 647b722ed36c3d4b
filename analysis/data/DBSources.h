// The study's two sources over a survey database (.qes): CDBQuestionnaire
// loads the questionnaire and the stored analysis objects; CDBReponses reads
// the keys of every level and the answers, from the data folder while its
// stamp holds and from the response tables otherwise, and brings answers to
// another level through the study's levels.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/data/Inversion.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "platform/jet/Database.h"

namespace zizuzoz {

class CEtude;
class CRecodage;

class CDBQuestionnaire : public CSourceQuestionnaire {
 public:
  // The recodes read are kept in `recodes` (the derived questions point at
  // them, so it must outlive the study's questions); null reads none.
  CDBQuestionnaire(CEtude* study, std::string path, std::vector<std::unique_ptr<CRecodage>>* recodes);
  bool Open() override;
  bool LoadQuestionnaire(CQuestionnaire& questionnaire) override;
  bool HasComputedVariables() override;
  bool ReadComputedVariables(std::vector<std::unique_ptr<CQuestionCalculee>>& definitions) override;
  bool LoadRecodes(ObArray<CQuestionAna>& questions, ObArray<CNiveau>& levels) override;
  bool ReadSubPopulationList(ObArray<CChampEtude>& list) override;
  bool GetWeightingList(ObArray<CRedressement>& list) override;

 private:
  std::string m_path;
  std::vector<std::unique_ptr<CRecodage>>* m_recodes;
  platform::jet::Database m_db;
};

class CDBReponses : public CSourceReponses {
 public:
  // Reads `path`; with `useDataFiles` the study's data folder is used while
  // its stamp holds (checked against the interview count when the study
  // asks for it).
  CDBReponses(CEtude& study, std::string path, bool useDataFiles);
  bool Open();
  bool UsesDataFolder() const { return m_reader && m_reader->UsesDataFolder(); }

  bool BuildKeyMap(int levelIndex, std::map<CCleReponse, std::int32_t>& keys) override;
  // The survey's DateModifSaisie, whether the data folder serves, and its
  // stamp's and mark's sizes and times.
  std::string DataMark() override;
  // Closed and numeric answers at the question's own level go through the
  // study's caches.
  bool ReadClosed(const CQuestionAna& question, CMatriceReponses& answers) override;
  bool ReadNumeric(const CQuestionAna& question, CVecteur& answers);
  bool ReadOpen(const CQuestionAna& question, std::vector<std::string>& answers) override;
  bool ReadClosedAtLevel(const CQuestionAna& question, int levelIndex, CMatriceReponses& answers) override;
  bool ReadNumericAtLevel(const CQuestionAna& question, int levelIndex, CVecteur& answers) override;

  // One system field per interview (selectors as CTablesReponses::ReadSystemField).
  bool ReadSystemField(int selector, std::vector<platform::jet::Value>& values);
  // Per interview, 0 plus the whole number stored in the question's field (q, 0).
  bool AddFieldZeroValues(const CQuestionAna& question, CVecteur& values);

  // Computed variables' answers at the interviews, through a writable
  // connection of their own: blocks as CTablesReponses::WriteClosedBlock and
  // WriteNumericBlock take them, or a closed matrix (`closed`) or a numeric or
  // date vector (`numeric`); other kinds write nothing.
  bool WriteClosedResponses(const CQuestionAna& question, std::span<const std::int16_t> block);
  bool WriteNumericResponses(const CQuestionAna& question, std::span<const double> block);
  bool WriteQuestionData(const CQuestionAna& question, const CMatriceReponses* closed, const CVecteur* numeric);

  // The levels of the study as the tables hold them (table and key depth).
  static InvertPlan LevelPlan(const CEtude& study);
  // The whole invert plan: the levels, then every closed or free numeric
  // question of the study (loop items, recodes and loops themselves left
  // out) with the loops around it and its records under each interview.
  bool BuildInvertPlan(InvertPlan& plan);

 private:
  bool Ready();
  bool Writer(const KeyMap*& interviews);
  bool ReadClosedUncached(const CQuestionAna& question, CMatriceReponses& answers);
  bool ReadNumericUncached(const CQuestionAna& question, CVecteur& answers);
  // A level recode of responses: its source's answers gathered at the arrival level.
  bool ReadLevelRecoded(const CQuestionAna& question, CMatriceReponses& answers);
  // A loop's own question: each record's item, its last key value.
  bool ReadLoopClosed(const CQuestionAna& question, CMatriceReponses& answers);
  bool ReadLoopNumeric(const CQuestionAna& question, CVecteur& answers);
  bool ReadRecodedClosed(const CQuestionAna& question, CMatriceReponses& answers);
  bool RecodeSource(const CQuestionAna& question, const CQuestionAna*& source);
  // The source level's records under each record of the arrival level.
  bool LevelRecodeCounts(const CQuestionAna& question, std::vector<std::int32_t>& counts);
  bool LevelKeys(int levelIndex, const KeyMap*& keys);
  bool Converted(const CQuestionAna& question, int from, int to);

  CEtude& m_study;
  std::string m_path;
  bool m_useDataFiles;
  platform::jet::Database m_db;
  std::unique_ptr<CTablesReponses> m_tables;
  InvertPlan m_plan;
  std::unique_ptr<CLecteurReponses> m_reader;
  platform::jet::Database m_writeDb;
  std::unique_ptr<CTablesReponses> m_writeTables;
};

}  // namespace zizuzoz
