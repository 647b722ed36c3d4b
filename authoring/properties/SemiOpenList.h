// The rules of the semi-open answers dialog and of the select-response
// dialog, without their windows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Objet.h"

class CQuestion;

namespace duvodi {

// The codes a semi-open answer can be recoded into, with their captions:
// the responses, then no answer (-1), other (-3) and the validated answers
// (minus their identifier).
std::vector<std::pair<std::int32_t, std::string>> RecodeTargets(const CQuestion& question);

class CSemiOpenList {
 public:
  CSemiOpenList(const CQuestion& question, std::uint32_t language);
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  CSemiOpen& Row(int row) { return *m_copies[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])]; }
  const CSemiOpen& Row(int row) const {
    return *m_copies[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])];
  }
  std::string Caption(int row) const;
  // A new validated answer at the end; its identifier is unused by the others.
  int Add();
  // False with the message for an empty text.
  bool Rename(int row, const std::string& text, std::string& message);
  void Delete(int row);
  void Validate(int row);
  void Recode(int row, std::int32_t code);
  // The row with an empty caption, or -1; the answers kept otherwise.
  int FirstEmptyRow() const;
  ObArray<CSemiOpen> Result() const;
  bool IsChanged() const { return m_changed; }

 private:
  const CQuestion& m_question;
  std::uint32_t m_language;
  ObArray<CSemiOpen> m_copies;
  std::vector<int> m_rows;
  bool m_changed = false;
};

}  // namespace duvodi
