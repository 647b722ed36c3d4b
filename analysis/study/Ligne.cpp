#include "analysis/study/Ligne.h"

#include "analysis/study/ModaliteAna.h"

namespace zizuzoz {

CLigne::CLigne(const CModaliteAna& response)
    : m_code(response.GetCode()),
      m_caption(response.GetCaption()),
      m_selected(response.m_ticked ? 1 : 0),
      m_bold(response.m_bold),
      m_italic(response.m_italic),
      m_underline(response.m_underline),
      m_shaded(response.m_shaded),
      m_fromResponse(1) {}

void MakeLines(std::vector<std::unique_ptr<CLigne>>& target,
               const std::vector<std::unique_ptr<CModaliteAna>>& responses) {
  target.clear();
  for (const auto& r : responses) target.push_back(std::make_unique<CLigne>(*r));
}

}  // namespace zizuzoz
