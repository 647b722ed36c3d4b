// CTypeFusion: how the results of one table definition are laid out (merged
// by columns or lines, or one tab per calculation; tabs per question; legend;
// empty line per question) and where they go (new window or portfolio).
// New objects start from the user's saved defaults (section "Fusion").
#pragma once

#include <cstdint>

#include "nuvcmn/Objet.h"

namespace zizuzoz {

class CTypeFusion : public CObjet {
  NUV_DECLARE_SERIAL(CTypeFusion)

 public:
  CTypeFusion();
  struct NoDefaults {};
  explicit CTypeFusion(NoDefaults) {}
  CTypeFusion(const CTypeFusion&) = default;
  CTypeFusion& operator=(const CTypeFusion&) = default;
  // 22 bytes: the merge type as 16 bits, then five 32-bit words.
  void Serialize(CArchiveVersion& ar) override;

  std::int32_t m_mergeType = 1;  // 0 one tab per calculation, 1 columns, 2 lines
  std::int32_t m_tabPerLineQuestion = 0;
  std::int32_t m_tabPerColumnQuestion = 0;
  std::int32_t m_showLegend = 1;
  std::int32_t m_toPortfolio = 0;
  std::uint8_t m_emptyLinePerQuestion = 0;
};

}  // namespace zizuzoz
