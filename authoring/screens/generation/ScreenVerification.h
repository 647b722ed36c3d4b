// Findings of the verification of generated screens against the changed
// questionnaire, and their repair by the generator.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuestion;

namespace duvodi {

class CVerifyAction {
 public:
  enum Kind : std::int32_t {
    kRegenerate = 0, kGenerateScreen = 1, kAddExclusive = 2, kAddResponse = 3, kChangeKind = 4,
    kAddElement = 5, kDeleteElement = 6, kDeleteScreen = 7, kAddRankEntry = 8, kAddExclusiveRank = 9,
  };
  CVerifyAction(std::int32_t kind, std::string message, const CQuestion* question, std::int32_t group,
                std::int32_t screen, std::int32_t detail = 0, std::int32_t newKind = 0)
      : m_kind(kind), m_message(std::move(message)), m_question(question), m_screen(screen), m_detail(detail),
        m_newKind(newKind), m_group(group) {}

  std::int32_t GetKind() const { return m_kind; }
  // 0 when the whole screen is to be regenerated instead.
  std::int32_t GetEffectiveKind() const { return m_regenerate ? kRegenerate : m_kind; }
  const std::string& GetMessage() const { return m_message; }
  const CQuestion* GetQuestion() const { return m_question; }
  std::int32_t GetScreen() const { return m_screen; }
  std::int32_t GetDetail() const { return m_detail; }
  std::int32_t GetNewKind() const { return m_newKind; }
  std::int32_t GetGroup() const { return m_group; }
  bool IsSelected() const { return m_selected; }
  void SetSelected(bool s) { m_selected = s; }
  bool IsRegenerate() const { return m_regenerate; }
  // Only findings on one element of a screen can become a regeneration of that screen.
  void SetRegenerate(bool r) {
    m_regenerate = r && ((m_kind >= kAddExclusive && m_kind <= kDeleteElement) || m_kind == kAddRankEntry);
  }

 private:
  std::int32_t m_kind;
  std::string m_message;
  const CQuestion* m_question;
  std::int32_t m_screen, m_detail, m_newKind;
  bool m_selected = true, m_regenerate = false;
  std::int32_t m_group;
};

using CVerifyActions = std::vector<std::unique_ptr<CVerifyAction>>;
// The review of the findings by the user (the verification dialog): false when cancelled.
using CVerifyReview = std::function<bool(CVerifyActions& findings)>;

}  // namespace duvodi
