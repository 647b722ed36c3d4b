#include "analysis/mvresults/TableauFactoriel.h"

namespace zizuzoz {

std::string FactorialHeaderText(CSourceAnalyse& source, std::int16_t kind, int index) {
  static const char* const kEigen[] = {"Eigen value", "%", "Cumulated %"};
  switch (kind) {
    case kHeaderLines: return source.GetLineCaption(index);
    case kHeaderColumns: return source.GetColumnCaption(index);
    case kHeaderAxes: return "Axe " + std::to_string(index + 1);
    case kHeaderEigenFigures: return index >= 0 ? kEigen[index % 3] : "";
    case kHeaderRanks: return std::to_string(index + 1);
    default: return {};
  }
}

CTableauFactoriel::CTableauFactoriel(CEtude* study, std::int32_t rows, std::int32_t columns, CSourceAnalyse* source,
                                     std::int16_t lineKind, std::int16_t columnKind)
    : CTableau(study, 1, 1, rows, columns, 1), m_source(source), m_lineKind(lineKind), m_columnKind(columnKind) {}

CLigne* CTableauFactoriel::GetLineHeader(int level, int row) const {
  return m_source ? m_source->GetHeader(m_lineKind, level, row) : nullptr;
}

CLigne* CTableauFactoriel::GetColumnHeader(int level, int column) const {
  return m_source ? m_source->GetHeader(m_columnKind, level, column) : nullptr;
}

}  // namespace zizuzoz
