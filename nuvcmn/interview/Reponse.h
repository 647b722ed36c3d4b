// CReponse: one answer slot of an interview (a question, a chapter, a loop
// or one iteration of a loop), with its state, its answer and its place in
// the slot tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Objet.h"

class CReponse : public CObjet {
  NUV_DECLARE_SERIAL(CReponse)
 public:
  // Slot states. 1-3 are the routing's skip kinds (set by the walk); 4 and 5
  // hold an answer (checked / stored without checking).
  static constexpr std::int16_t kNotReached = 0;
  static constexpr std::int16_t kSkipped = 1;
  static constexpr std::int16_t kNotAsked = 2;
  static constexpr std::int16_t kHidden = 3;
  static constexpr std::int16_t kAnswered = 4;
  static constexpr std::int16_t kStored = 5;
  static constexpr std::int16_t kReadOnly = 6;

  CReponse() = default;
  CReponse(int questionIndex, int parent) : m_questionIndex(questionIndex), m_parent(parent) {}

  // Codes in entry order; the single-value form gives the first (-2 when none).
  void GetReponseAModalite(std::vector<std::int32_t>& codes) const { codes = m_codes; }
  std::int32_t GetReponseAModalite() const { return m_codes.empty() ? -2 : m_codes.front(); }
  const std::vector<std::int32_t>& GetCodes() const { return m_codes; }
  void SetReponseAModalite(std::int32_t code) { m_codes.assign(1, code); }
  void SetReponseAModalite(const std::vector<std::int32_t>& codes) { m_codes = codes; }
  // `append`: adds the code to those already there.
  void SetReponseAModalite(std::int32_t code, bool append);
  const std::string& GetReponse() const { return m_text; }
  void SetReponse(std::string_view text) { m_text = text; }
  // `changed` tells whether the text differed.
  void SetReponse(std::string_view text, bool& changed);
  std::int32_t GetDuration() const { return m_duration; }
  void SetDuration(std::int32_t seconds) { m_duration = seconds; }
  std::int16_t GetState() const { return m_state; }
  void SetState(std::int16_t state) { m_state = state; }
  int GetQuestionIndex() const { return m_questionIndex; }
  int GetParent() const { return m_parent; }
  int GetChildCount() const { return m_childCount; }
  bool IsIteration() const { return m_isIteration; }
  // Clears the answer and the state (the slot's place stays).
  void Clear();

  bool EstTypeReponseLisible() const {
    return m_state == kAnswered || m_state == kStored || m_state == kReadOnly;
  }
  bool EstTypeReponseSautee() const { return m_state >= kSkipped && m_state <= kHidden; }
  bool EstTypeReponseModifiable() const {
    return m_state == kNotReached || m_state == kAnswered || m_state == kStored;
  }
  bool EstTypeReponseARemplir() const { return m_toFill != 0 && m_state == kNotReached; }
  bool EstTypeReponseAvecInformation() const {
    return EstTypeReponseLisible() && (!m_codes.empty() || !m_text.empty());
  }

  void Serialize(CArchiveVersion& ar) override;
  // Becomes a copy of `o`, without touching buffers that are empty on both
  // sides (an interview's slots set back to the layout, slot by slot).
  void AssignFrom(const CReponse& o) {
    // A layout slot is mostly empty: emptied in place, the room kept.
    if (o.m_text.empty()) m_text.clear();
    else m_text = o.m_text;
    if (o.m_codes.empty()) m_codes.clear();
    else m_codes = o.m_codes;
    // In declaration order.
    m_questionIndex = o.m_questionIndex;
    m_childCount = o.m_childCount;
    m_parent = o.m_parent;
    m_iterationCode = o.m_iterationCode;
    m_duration = o.m_duration;
    m_routingLog = o.m_routingLog;
    m_state = o.m_state;
    m_iterationOrder = o.m_iterationOrder;
    m_isIteration = o.m_isIteration;
    m_visited = o.m_visited;
    m_flag1 = o.m_flag1;
    m_flag2 = o.m_flag2;
    m_prefill = o.m_prefill;
    m_toFill = o.m_toFill;
  }
  // Slot equality: place, state, answer and flags.
  bool operator==(const CReponse& o) const;
  bool operator!=(const CReponse& o) const { return !(*this == o); }

  std::string m_text;                 // open, numeric and date answers; media "ext:" + bytes
  std::vector<std::int32_t> m_codes;  // closed answers; an iteration's own item code
  // The place and state after the buffers, in one run of plain fields, so
  // that setting a slot back copies them in a few moves.
  int m_questionIndex = -1;           // index in the questionnaire, -1 = none
  int m_childCount = 0;               // slots nested in this one
  int m_parent = -1;                  // enclosing slot, -1 at top level
  std::int32_t m_iterationCode = 0;   // the item code of an iteration (1..n for counter loops)
  std::int32_t m_duration = 0;        // seconds
  std::int32_t m_routingLog = 0;
  std::int16_t m_state = kNotReached;
  std::int16_t m_iterationOrder = 0;  // 1-based position of the iteration in the loop's list
  bool m_isIteration = false;         // one iteration of the loop at m_questionIndex
  std::uint8_t m_visited = 0;
  std::uint8_t m_flag1 = 0;
  std::uint8_t m_flag2 = 0;
  std::uint8_t m_prefill = 0;
  std::uint8_t m_toFill = 0;          // to be filled from an outside source
  // A new field goes into AssignFrom and operator== too.
};
