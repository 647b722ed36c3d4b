#include "analysis/data/Inversion.h"

#include "analysis/data/DataFolder.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "platform/files/Files.h"

namespace zizuzoz {

namespace {

bool IsFreeNumeric(const CQuestionAna& q) { return !q.IsClosed() && q.m_typeQuestion == nuv::kTypeNumeric; }

}  // namespace

bool InvertDatabase(CTablesReponses& tables, const std::string& folder, const InvertPlan& plan, std::string& error,
                    const std::function<bool(std::size_t)>& progress) {
  if (folder.empty() || plan.levels.empty()) {
    error = "No data folder";
    return false;
  }
  platform::files::CreateFolders(folder);
  std::vector<KeyMap> keys(plan.levels.size());
  std::size_t item = 0;
  auto step = [&]() {
    if (progress && !progress(item)) {
      error = "Stopped";
      return false;
    }
    ++item;
    return true;
  };
  for (std::size_t l = 0; l < plan.levels.size(); ++l) {
    const LevelSpec& level = plan.levels[l];
    if (!tables.BuildKeyMap(level.table, level.depth, l == 0 && plan.completedOnly, keys[l])) {
      error = tables.GetErrorText();
      return false;
    }
    if (!datafolder::WriteLevelFile(datafolder::GetLevelFileName(folder, level.code, level.depth), keys[l],
                                    level.depth + 1, error) ||
        !step())
      return false;
  }
  for (const auto& [question, level] : plan.questions) {
    const std::string name = datafolder::GetDataFileName(folder, *question);
    const LevelSpec& spec = plan.levels[static_cast<std::size_t>(level)];
    const KeyMap& map = keys[static_cast<std::size_t>(level)];
    if (question->IsClosed()) {
      CMatriceReponses m;
      if (!tables.ReadClosed(*question, spec.depth, map, m)) {
        error = tables.GetErrorText();
        return false;
      }
      if (!datafolder::WriteClosedDataFile(name, m, error)) return false;
    } else if (IsFreeNumeric(*question)) {
      CVecteur v;
      if (!tables.ReadNumeric(*question, spec.depth, map, v)) {
        error = tables.GetErrorText();
        return false;
      }
      if (!datafolder::WriteNumericDataFile(name, v, error)) return false;
    }
    if (!step()) return false;
  }
  return datafolder::WriteStamp(folder, static_cast<std::int32_t>(keys[0].size()), error);
}

CLecteurReponses::CLecteurReponses(CTablesReponses& tables, std::string folder, const InvertPlan& plan,
                                   bool checkInversion)
    : m_tables(tables), m_folder(std::move(folder)), m_plan(plan) {
  KeyMap interviews;
  if (!plan.levels.empty() && tables.BuildKeyMap(plan.levels[0].table, 0, plan.completedOnly, interviews))
    m_interviews = static_cast<std::int32_t>(interviews.size());
  std::int32_t count = m_interviews;
  m_useFolder = datafolder::CheckStamp(m_folder, checkInversion, count);
}

bool CLecteurReponses::BuildKeyMap(int level, KeyMap& keys) {
  const LevelSpec& spec = m_plan.levels[static_cast<std::size_t>(level)];
  if (m_useFolder && datafolder::ReadLevelFile(datafolder::GetLevelFileName(m_folder, spec.code, spec.depth), keys))
    return true;
  keys.clear();
  return m_tables.BuildKeyMap(spec.table, spec.depth, level == 0 && m_plan.completedOnly, keys);
}

bool CLecteurReponses::ReadClosed(const CQuestionAna& question, int level, CMatriceReponses& answers) {
  if (m_useFolder && datafolder::ReadClosedDataFile(datafolder::GetDataFileName(m_folder, question), answers))
    return true;
  KeyMap keys;
  return BuildKeyMap(level, keys) &&
         m_tables.ReadClosed(question, m_plan.levels[static_cast<std::size_t>(level)].depth, keys, answers);
}

bool CLecteurReponses::ReadNumeric(const CQuestionAna& question, int level, CVecteur& answers) {
  if (m_useFolder && datafolder::ReadNumericDataFile(datafolder::GetDataFileName(m_folder, question), answers))
    return true;
  KeyMap keys;
  return BuildKeyMap(level, keys) &&
         m_tables.ReadNumeric(question, m_plan.levels[static_cast<std::size_t>(level)].depth, keys, answers);
}

}  // namespace zizuzoz
