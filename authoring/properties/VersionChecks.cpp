/*
 * Keeps the tick state behind a version chooser and converts it from and to lists of version ids.
 * FillVersions must run first, as it builds the lines the other methods index; the same
 * questionnaire is then expected by GetSelectedVersions, which maps line i back to version i - 1.
 * An empty id list stands for all versions in both directions.
 */
#include "authoring/properties/VersionChecks.h"

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {
constexpr unsigned kAllVersions = 63805;
}

void CVersionChecks::FillVersions(const CQuestionnaire& questionnaire, const CDWordArray& ids) {
  m_lines.clear();
  m_lines.push_back({platform::strings::LoadString(kAllVersions), false});
  for (int i = 0; i < questionnaire.GetVersionCount(); ++i)
    m_lines.push_back({questionnaire.GetVersion(i).GetShortCaption(), false});
  bool any = false;
  for (std::uint32_t id : ids) {
    const int at = questionnaire.FindVersionById(static_cast<std::int32_t>(id));
    // Ids the questionnaire does not know are passed over and do not count as a tick.
    if (at < 0 || at + 1 >= GetCount()) continue;
    m_lines[static_cast<std::size_t>(at) + 1].ticked = true;
    any = true;
  }
  if (!any) m_lines[0].ticked = true;
}

void CVersionChecks::GetSelectedVersions(const CQuestionnaire& questionnaire, CDWordArray& ids) const {
  const std::size_t before = ids.size();
  for (int line = 1; line < GetCount(); ++line)
    if (m_lines[static_cast<std::size_t>(line)].ticked && line - 1 < questionnaire.GetVersionCount())
      ids.push_back(static_cast<std::uint32_t>(questionnaire.GetVersion(line - 1).GetId()));
  // With three versions ticked, 3 ids were added and GetCount() - 1 is 3, so the array is emptied,
  // including what the caller had in it.
  if (static_cast<int>(ids.size() - before) == GetCount() - 1) ids.clear();
}

bool CVersionChecks::SetCheck(int line, bool ticked) {
  if (line < 0 || line >= GetCount()) return false;
  bool others = false;
  m_lines[static_cast<std::size_t>(line)].ticked = ticked;
  // Unticking touches this line alone, so the list can end up without a tick.
  if (!ticked) return false;
  if (line == 0) {
    for (std::size_t i = 1; i < m_lines.size(); ++i)
      if (m_lines[i].ticked) m_lines[i].ticked = false, others = true;
  } else if (m_lines[0].ticked) {
    m_lines[0].ticked = false;
    others = true;
  }
  return others;
}

void CVersionChecks::SetCheckAll(bool ticked) {
  for (int i = 0; i < GetCount(); ++i) SetCheck(i, ticked);
}

bool CVersionChecks::GetCheck(int line) const {
  return line >= 0 && line < GetCount() && m_lines[static_cast<std::size_t>(line)].ticked;
}

std::string CVersionChecks::JoinedText(std::string separator) const {
  while (!separator.empty() && separator.back() == ' ') separator.pop_back();
  // ", " was trimmed to "," above and gets its space back below; a blank separator becomes ";".
  if (separator.empty()) separator = ";";
  std::string text;
  for (const Line& line : m_lines) {
    if (!line.ticked) continue;
    if (!text.empty()) text += separator + " ";
    text += line.text;
  }
  return text;
}

std::string GetVersionListText(const CQuestionnaire& questionnaire, const CDWordArray& ids) {
  std::string text;
  for (std::uint32_t id : ids) {
    const int at = questionnaire.FindVersionById(static_cast<std::int32_t>(id));
    if (at < 0) continue;
    if (!text.empty()) text += ", ";
    text += questionnaire.GetVersion(at).GetShortCaption();
  }
  return text.empty() ? platform::strings::LoadString(kAllVersions) : text;
}

}  // namespace duvodi
