/*
 * Builds table lines from responses and gives calculations their archive form.
 */
#include "analysis/study/Ligne.h"

#include "analysis/study/ModaliteAna.h"
#include "nuvcmn/ArchiveVersion.h"

namespace zizuzoz {

NUV_IMPLEMENT_SERIAL(CLigne, CObjet, "CLigne", 1)
NUV_IMPLEMENT_SERIAL(CCalcul, CLigne, "CCalcul", 1)

void CCalcul::Serialize(CArchiveVersion& ar) {
  // Both branches must list the same fields in the same order, because the archive is read back by
  // position.
  if (ar.IsStoring()) {
    ar << m_code << m_caption << m_selected << m_bold << m_italic << m_underline << m_shaded;
  } else {
    ar >> m_code >> m_caption >> m_selected >> m_bold >> m_italic >> m_underline >> m_shaded;
  }
}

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
  // Each entry is dereferenced, so the source may hold no null pointer.
  for (const auto& r : responses) target.push_back(std::make_unique<CLigne>(*r));
}

}  // namespace zizuzoz
