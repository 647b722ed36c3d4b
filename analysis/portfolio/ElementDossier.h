// CElementDossier: one element of a portfolio (a chapter, a table, a table
// shown as a chart) with its depth in the tree. A table keeps only its
// definition on file; it is computed again on the open study. A table that
// cannot be computed there keeps the exact bytes it was read from, so saving
// the portfolio on the wrong survey gives it back whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/tables/Tableau.h"
#include "nuvcmn/ArchiveVersion.h"

namespace zizuzoz {

class CEtude;

class CElementDossier : public CObjet {
  NUV_DECLARE_SERIAL(CElementDossier)

 public:
  enum Kind : std::int32_t { kChapter = 0, kTable = 1, kChart = 2, kMap = 3, kDendrogram = 4 };

  CElementDossier() = default;
  // A copy of a computed table: kind 2 when it carries the chart flag.
  explicit CElementDossier(const CTableau& table);
  explicit CElementDossier(std::unique_ptr<CTableau> table);
  // A chapter.
  explicit CElementDossier(std::string title);
  CElementDossier(const CElementDossier& other);

  const std::string& GetTitle() const { return m_title; }
  CTableau* GetTable() const { return m_table.get(); }
  // A table element whose table is not computed on the open study.
  bool IsTableKind() const { return m_kind == kTable || m_kind == kChart; }
  bool IsComputed() const { return IsTableKind() && m_table && m_kept.empty() && m_computed; }
  // The bytes of the table's stored form kept because it was not computed,
  // and the archive version they were read at (0 when none are kept).
  const std::string& KeptBytes() const { return m_kept; }
  int KeptVersion() const { return m_keptVersion; }
  void SetComputed(std::unique_ptr<CTableau> table);
  void SetNotComputed() { m_computed = false; }

  // kind, level, title, 16-bit table flag, the table's form.
  void Serialize(CArchiveVersion& ar) override;

  std::int32_t m_kind = kChapter;
  std::int32_t m_level = 0;
  std::string m_title;
  std::unique_ptr<CTableau> m_table;

 private:
  std::string m_kept;
  int m_keptVersion = 0;
  bool m_computed = false;
};

}  // namespace zizuzoz
