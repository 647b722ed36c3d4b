/*
 * Turns a profile into a closed variable: a caption text that names the categories and a block of
 * 16-bit category numbers with a fixed number of slots per interview. RecomputeProfile checks a
 * stored definition and hands over to ComputeProfileData, which reads one answer matrix per item
 * and passes them to ProfileData to build the block. ProfileCaptions and ProfileData walk items
 * and responses in the same order, so the nth caption belongs to category n; a change of order in
 * one must be made in the other.
 */
#include "analysis/variables/ProfileVariable.h"

#include <algorithm>
#include <memory>

#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Profil.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/SourceReponses.h"

namespace zizuzoz {

std::string ProfileCaptions(const CProfil& profile) {
  std::string text;
  for (const auto& item : profile.m_items)
    for (const auto& r : item->m_responses) text += r->GetCaption() + "|";
  return text;
}

std::vector<std::int16_t> ProfileData(const CProfil& profile, const std::vector<CMatriceReponses>& answers,
                                      int& width) {
  // The matrices may differ in height, so the tallest one sets the number of rows.
  std::int32_t rows = 0;
  for (const CMatriceReponses& m : answers) rows = std::max(rows, m.GetRowCount());
  std::vector<std::vector<std::int16_t>> categories(static_cast<std::size_t>(rows));
  int first = 0;  // the category of the item's first selected response
  for (std::size_t k = 0; k < profile.m_items.size(); ++k) {
    const CSousProfil& item = *profile.m_items[k];
    const CQuestionAna* q = item.m_question;
    if (q && k < answers.size()) {
      const CMatriceReponses& m = answers[k];
      for (std::int32_t row = 0; row < m.GetRowCount(); ++row)
        for (std::int32_t c = 0; c < m.GetColumnCount(); ++c) {
          const std::int16_t position = m.GetAt(row, c);
          // Negative or out-of-range positions point at no response of the question and give no
          // category.
          if (position < 0 || position >= q->GetNbreModalite()) continue;
          const std::int32_t code = q->ResponseAt(position).GetCode();
          for (std::size_t s = 0; s < item.m_responses.size(); ++s)
            if (item.m_responses[s]->GetCode() == code) {
              categories[static_cast<std::size_t>(row)].push_back(static_cast<std::int16_t>(first + static_cast<int>(s)));
              break;
            }
        }
    }
    // Blank items advance the numbering too. With items of 3 and 2 responses, the second response
    // of the second item is category 3 + 1 = 4.
    first += static_cast<int>(item.m_responses.size());
  }
  width = 1;
  for (const auto& list : categories) width = std::max(width, static_cast<int>(list.size()));
  // Rows are stored one after another, each padded with -2 up to the longest list; the width is at
  // least 1 even without answers.
  std::vector<std::int16_t> block(static_cast<std::size_t>(rows) * static_cast<std::size_t>(width), -2);
  for (std::size_t row = 0; row < categories.size(); ++row)
    std::copy(categories[row].begin(), categories[row].end(), block.begin() + static_cast<std::ptrdiff_t>(row * width));
  return block;
}

bool ComputeProfileData(CEtude& study, const CProfil& profile, std::vector<std::int16_t>& block, int& width) {
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(true);
  if (!reader) return false;
  std::vector<CMatriceReponses> answers(profile.m_items.size());
  for (std::size_t k = 0; k < profile.m_items.size(); ++k)
    if (const CQuestionAna* q = profile.m_items[k]->m_question; q && !reader->ReadClosedAtLevel(*q, 0, answers[k]))
      return false;
  block = ProfileData(profile, answers, width);
  // Interviews no item's question has a row for still get their empty row.
  const auto rows = static_cast<std::size_t>(std::max(0, study.GetInterviewCount()));
  // Growing at the end adds whole rows, because the width stays the same.
  if (block.size() < rows * static_cast<std::size_t>(width)) block.resize(rows * static_cast<std::size_t>(width), -2);
  return true;
}

bool RecomputeProfile(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                      int& width) {
  if (!definition.HasProfile()) return false;
  const CProfil& profile = definition.GetProfile();
  bool any = false;
  for (int i = 0; i < profile.GetCount(); ++i) any = any || !profile.IsEmptyItem(i);
  return any && ComputeProfileData(study, profile, block, width);
}

}  // namespace zizuzoz
