/*
 * Changes, compares and archives one answer slot of an interview. The setters here touch only the
 * text or the codes and leave the state to the caller. Serialize keeps one field order in both
 * directions, so a field added to one branch needs the same place in the other.
 */
#include "nuvcmn/interview/Reponse.h"

#include <algorithm>

#include "nuvcmn/ArchiveVersion.h"

NUV_IMPLEMENT_SERIAL(CReponse, CObjet, "CReponse", 1)

void CReponse::SetReponseAModalite(std::int32_t code, bool append) {
  if (!append) m_codes.clear();
  // No duplicate check: appending 3 to {1, 3} gives {1, 3, 3}.
  m_codes.push_back(code);
}

void CReponse::SetReponse(std::string_view text, bool& changed) {
  // Compared first, since the assignment makes both sides equal.
  changed = m_text != text;
  m_text = text;
}

void CReponse::Clear() {
  m_state = kNotReached;
  m_text.clear();
  m_codes.clear();
  m_duration = 0;
  // m_toFill is left alone, so a cleared slot that has it set answers true to
  // EstTypeReponseARemplir again.
  m_visited = m_flag1 = m_flag2 = m_prefill = 0;
  m_routingLog = 0;
}

bool CReponse::operator==(const CReponse& o) const {
  // Code order counts: {1, 2} differs from {2, 1}.
  return m_questionIndex == o.m_questionIndex && m_state == o.m_state && m_text == o.m_text &&
         m_codes == o.m_codes && m_childCount == o.m_childCount && m_parent == o.m_parent &&
         m_isIteration == o.m_isIteration && m_iterationCode == o.m_iterationCode &&
         m_iterationOrder == o.m_iterationOrder && m_visited == o.m_visited &&
         m_flag1 == o.m_flag1 && m_flag2 == o.m_flag2 && m_prefill == o.m_prefill &&
         m_toFill == o.m_toFill && m_duration == o.m_duration && m_routingLog == o.m_routingLog;
}

void CReponse::Serialize(CArchiveVersion& ar) {
  std::int32_t question = m_questionIndex, children = m_childCount, parent = m_parent;
  std::uint8_t iteration = m_isIteration ? 1 : 0;
  if (ar.IsStoring()) {
    ar << question << m_state << children << parent << iteration << m_iterationCode
       << m_iterationOrder << m_visited << m_flag1 << m_flag2 << m_prefill << m_toFill << m_duration
       << m_routingLog;
    ar.WriteString(m_text);
    ar.WriteCount(static_cast<std::uint32_t>(m_codes.size()));
    for (std::int32_t c : m_codes) ar << c;
  } else {
    ar >> question >> m_state >> children >> parent >> iteration >> m_iterationCode >>
        m_iterationOrder >> m_visited >> m_flag1 >> m_flag2 >> m_prefill >> m_toFill >>
        m_duration >> m_routingLog;
    m_questionIndex = question;
    m_childCount = children;
    m_parent = parent;
    m_isIteration = iteration != 0;
    m_text = ar.ReadString();
    // A lying count ends at the real end of the bytes, never in one allocation.
    std::uint32_t n = ar.ReadCount();
    m_codes.clear();
    // At most 256 codes are reserved up front; past that the vector grows only as codes are read.
    m_codes.reserve(std::min<std::uint32_t>(n, 256));
    for (std::uint32_t k = 0; k < n; ++k) {
      std::int32_t c;
      ar >> c;
      m_codes.push_back(c);
    }
  }
}
