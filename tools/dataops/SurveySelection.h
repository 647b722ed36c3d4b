// Which interviews of a survey a task takes: completed and incomplete ones,
// a window of start times and a filter script, read over the survey's store
// (the filter as one SQL query where it translates, else run interview by
// interview). Every export, batch verb and data task chooses through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/interview/MasqueSaisie.h"

namespace nuvratools {

class CToolsData;
class IProgress;

class CSurveySelection {
 public:
  bool completes = true, incompletes = true;
  bool useFrom = false, useTo = false;  // started at `from` or later, at `to` or earlier
  CInterviewTime from, to;
  std::string filter;

  // The export dialogs' choice: completed ones only or all, started after a
  // time; a filter the store's SQL refuses fails it.
  static CSurveySelection ForExports(bool completedOnly, bool useStartedAfter, const CInterviewTime& startedAfter,
                                     const std::string& filter);

  void SetProgress(IProgress* progress) { m_progress = progress; }
  // The chosen ids in the store's order, appended to `ids` (and their
  // completed flags to `completed`); false with the error set.
  bool Choose(const CToolsData& source, std::vector<std::int32_t>& ids,
              std::vector<std::uint8_t>* completed = nullptr);
  // The interviews of the survey the last choice left out.
  std::int32_t CountLeft() const { return m_countLeft; }
  // Whether the last choice ran the filter as SQL (for tests and the log).
  bool UsedSql() const { return m_usedSql; }
  const std::string& GetLastError() const { return m_lastError; }

 private:
  enum class Walk { done, failed, sqlFailed };
  Walk Select(const CToolsData& source, bool trySql, std::vector<std::int32_t>& ids,
              std::vector<std::uint8_t>* completed, std::int32_t& total);
  Walk Fail(std::string text, Walk w) {
    m_lastError = std::move(text);
    return w;
  }

  IProgress* m_progress = nullptr;
  std::string m_lastError;
  std::int32_t m_countLeft = 0;
  bool m_usedSql = false;
  bool m_retryWithoutSql = true;  // false in the export dialogs' form
};

}  // namespace nuvratools
