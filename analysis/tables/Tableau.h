// CTableau: a computed table (values, format codes, header lines, merge maps,
// marks, notes, captions, presentations) with the definition that produced
// it; CFusion: a merge map of the header area. Only the definition is stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/BorduresTableau.h"
#include "analysis/tables/Traitement.h"

namespace zizuzoz {

class CFusion {
 public:
  CFusion(std::int32_t headerRows, std::int32_t headerColumns, std::int32_t rows,
          std::int32_t columns);
  CFusion(const CFusion&) = default;
  // Outside the grid nothing happens; the grid is made on the first non-zero value.
  void Set(std::int32_t row, std::int32_t column, std::int16_t value);
  std::int16_t Get(std::int32_t row, std::int32_t column) const;
  bool HasGrid() const { return !m_grid.empty(); }
  static void MergeCorner(CFusion& rowSpans, CFusion& columnSpans, std::int32_t headerRows,
                          std::int32_t headerColumns);

  std::int32_t m_headerRows, m_headerColumns, m_rows, m_columns;

 private:
  bool Inside(std::int32_t row, std::int32_t column) const;
  std::vector<std::int16_t> m_grid;
};

class CTableau : public CObjet {
  NUV_DECLARE_SERIAL(CTableau)

 public:
  CTableau() : CTableau(nullptr) {}
  explicit CTableau(CEtude* study);
  CTableau(CEtude* study, std::int32_t columnHeaderLevels, std::int32_t lineHeaderLevels,
           std::int32_t rows, std::int32_t columns, std::int32_t codeMode);
  CTableau(const CTableau& other);
  CTableau& operator=(const CTableau& other);
  ~CTableau() override;

  void SetLineHeader(int level, int row, const CLigne* line);
  void SetColumnHeader(int level, int column, const CLigne* line);
  // Slots 8 and 9; a multivariate table answers them its own way.
  virtual CLigne* GetLineHeader(int level, int row) const;
  virtual CLigne* GetColumnHeader(int level, int column) const;
  // Slots 6 and 7: the headers as shown (exchanged when the presentation swaps).
  virtual CLigne* GetDisplayLineHeader(int level, int row) const;
  virtual CLigne* GetDisplayColumnHeader(int level, int column) const;
  // A copy of any table-like object whose headers are rebuilt from their
  // captions (read through slots 8 and 9): styles are not carried.
  static std::unique_ptr<CTableau> CopyCaptionsOnly(const CTableau& source);
  void SetValue(int row, int column, double value) { m_values[Index(row, column)] = value; }
  double GetValue(int row, int column) const { return m_values[Index(row, column)]; }
  void SetCodeAt(int index, std::int16_t code) { m_codes[static_cast<std::size_t>(index)] = code; }
  void SetCellCode(int row, int column, std::int16_t code) { m_codes[Index(row, column)] = code; }
  std::int16_t GetCode(int row, int column) const;
  void SetPresentation(const CPresentationTableau& p);
  void SetGraphPresentation(const CPresentationGraphique& g);
  void SetRowSpans(std::unique_ptr<CFusion> map) {
    if (map) m_rowSpans = std::move(map);
  }
  void SetColumnSpans(std::unique_ptr<CFusion> map) {
    if (map) m_columnSpans = std::move(map);
  }
  void SetMarks(std::unique_ptr<CBorduresTableau> marks) {
    if (marks) m_marks = std::move(marks);
  }
  void SetDefinition(std::unique_ptr<CTraitement> definition) {
    m_definition = std::move(definition);
  }
  CTraitement* GetDefinition() const { return m_definition.get(); }
  int AddNote(const std::string& text);
  void BuildSample();
  // An int16 flag, then the definition's own form.
  void Serialize(CArchiveVersion& ar) override;

  CEtude* m_etude;  // not owned
  std::int32_t m_rows = 0, m_columns = 0, m_columnHeaderLevels = 0, m_lineHeaderLevels = 0,
               m_codeMode = 1;
  std::string m_title;
  std::vector<double> m_values;
  std::vector<std::int16_t> m_codes;
  std::vector<std::string> m_notes;
  std::string m_subPopulationText, m_weightingText, m_baseText;
  double m_baseTotal = 0;
  CPresentationTableau m_presentation;
  CPresentationGraphique m_graphPresentation;
  std::unique_ptr<CTraitement> m_definition;
  std::unique_ptr<CFusion> m_rowSpans, m_columnSpans;
  std::unique_ptr<CBorduresTableau> m_marks;
  std::int32_t m_ownedByWindow = 1;
  std::int32_t m_asChart = 0;
  void* m_owner = nullptr;             // not owned
  std::vector<Lines> m_lineHeaders;    // per level, m_rows entries
  std::vector<Lines> m_columnHeaders;  // per level, m_columns entries

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(column) +
           static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns);
  }
  void CopyFrom(const CTableau& other);
};

}  // namespace zizuzoz
