/*
 * Builds portfolio elements and moves them to and from their stored form. Loading marks every
 * element as not computed; under a read context it also keeps the exact bytes of the table.
 * SetComputed replaces the table and drops those bytes, while a save at the same archive version
 * writes them back unchanged. The context has to be set on the thread before loading, because
 * without it the table gets a null study and no bytes are kept.
 */
#include "analysis/portfolio/ElementDossier.h"

#include "analysis/portfolio/ReadContext.h"

namespace zizuzoz {

NUV_IMPLEMENT_SERIAL(CElementDossier, CObjet, "CElementDossier", 1)

CElementDossier::CElementDossier(const CTableau& table) : CElementDossier(std::make_unique<CTableau>(table)) {}

// Members initialise in declaration order, so the kind and title are read before the table is
// moved away and m_computed is set after it.
CElementDossier::CElementDossier(std::unique_ptr<CTableau> table)
    : m_kind(table && table->m_asChart ? kChart : kTable),
      m_title(table ? table->m_title : std::string()),
      m_table(std::move(table)),
      m_computed(m_table != nullptr) {}

CElementDossier::CElementDossier(std::string title) : m_title(std::move(title)) {}

CElementDossier::CElementDossier(const CElementDossier& other)
    : CObjet(other),
      m_kind(other.m_kind),
      m_level(other.m_level),
      m_title(other.m_title),
      m_table(other.m_table ? std::make_unique<CTableau>(*other.m_table) : nullptr),
      m_kept(other.m_kept),
      m_keptVersion(other.m_keptVersion),
      m_computed(other.m_computed) {}

void CElementDossier::SetComputed(std::unique_ptr<CTableau> table) {
  m_table = std::move(table);
  m_kept.clear();
  m_keptVersion = 0;
  m_computed = m_table != nullptr;
}

void CElementDossier::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring()) {
    ar << m_kind << m_level << m_title;
    // Kept bytes are valid at the version they were read at. For another version the table
    // definition is serialized afresh instead.
    if (!m_kept.empty() && m_keptVersion == ar.GetVersion()) {
      ar << std::int16_t(1);
      ar.Write(m_kept.data(), m_kept.size());
    } else if (m_table && IsTableKind()) {
      ar << std::int16_t(1);
      m_table->Serialize(ar);
    } else {
      ar << std::int16_t(0);
    }
    return;
  }
  ar >> m_kind >> m_level >> m_title;
  std::int16_t present = 0;
  ar >> present;
  m_table.reset();
  m_kept.clear();
  m_keptVersion = 0;
  m_computed = false;
  if (present == 0) return;
  const portfolio_detail::SReadContext* context = portfolio_detail::CurrentReadContext();
  auto table = std::make_unique<CTableau>(context ? context->study : nullptr);
  const std::size_t start = context ? context->stream->Position() : 0;
  table->Serialize(ar);
  // The element's own title and kind win over whatever the table's form held.
  table->m_title = m_title;
  table->m_asChart = m_kind == kChart ? 1 : 0;
  // Kept until the table is computed on the open study.
  if (context) {
    m_kept = context->stream->Bytes().substr(start, context->stream->Position() - start);
    m_keptVersion = ar.GetVersion();
  }
  m_table = std::move(table);
}

}  // namespace zizuzoz
