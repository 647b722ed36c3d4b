// The closed-response analysis: codes stored in the interviews of closed
// questions that are not responses of their question, each with its count
// and a diagnosis; a deleted response can be undeleted, a code rewritten to
// an existing response, and the questionnaire written as an exchange file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"

class wxListCtrl;
class wxMenu;
class CDBStructureVirtual;
class CQuestion;

namespace platform::jet {
class Database;
class Value;
}  // namespace platform::jet

namespace nuvratools {

class CToolsData;

// A response flagged deleted in the questionnaire file.
struct CDeletedResponse {
  std::int32_t m_responseId = 0;
  std::int32_t m_questionId = 0;
  std::string m_caption;
};

// One row of the result.
struct CUnknownCode {
  std::int32_t m_code = 0;
  std::int32_t m_questionId = 0;
  std::int32_t m_occurrences = 1;
  // (table, field) where the code sits; not kept for a single-table survey.
  std::set<std::pair<std::string, std::string>> m_locations;
  // 0 a response of another question, 1 deleted from this question (or a
  // parent), 2 deleted from another question, 3 unknown.
  std::int32_t m_kind = 3;
  std::string m_caption;
};

class CAnalyseClosedDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 347,
    IDC_ALL = 1029,
    IDC_SELECTION = 1030,
    IDC_LIST = 1088,
    IDC_ANALYSE = 1094,
    IDC_RESTORE = 1096,
    IDC_ASSIGN = 1097,
    IDC_QEX = 1098,
    kFirstAssignCommand = 10000,
  };

  CAnalyseClosedDlg(CToolsData& data, wxWindow* parent);
  ~CAnalyseClosedDlg() override;

  const std::vector<std::unique_ptr<CUnknownCode>>& GetResults() const { return m_results; }
  const std::map<std::int32_t, CDeletedResponse>& GetDeletedResponses() const { return m_deleted; }
  // The popup menu of the last assignment and its codes, in menu order.
  const std::vector<std::int32_t>& GetMenuCodes() const { return m_menuCodes; }

  static std::int32_t VariantToLong(const platform::jet::Value& value, std::int32_t dflt);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  void OnAnalyse();
  void OnRestoreResponse();
  void OnAssignToExisting();
  void OnAssignCode(int command);
  void OnGenerateQex();
  void OnItemChanged();

  bool LoadDeletedResponses();
  void AnalyseQuestionTables(const CQuestion& question, platform::jet::Database& db,
                             std::vector<CUnknownCode*>& found);
  void AnalyseQuestionSingle(const CQuestion& question, platform::jet::Database& db,
                             std::vector<CUnknownCode*>& found);
  void ClassifyCode(CUnknownCode& result) const;
  void ClearResults();
  std::string CellText(const CUnknownCode& result, int column) const;
  // The store of the analysis and the assignment with the connection its
  // statements run on; null (after a message) when it cannot be had.
  std::unique_ptr<CDBStructureVirtual> OpenStructure(bool readOnly, platform::jet::Database*& db,
                                                     std::unique_ptr<platform::jet::Database>& own);
  std::vector<long> TickedRows() const;
  CUnknownCode* ResultOfRow(long row) const;

  CToolsData& m_data;
  bool m_deletedLoaded = false;
  std::map<std::int32_t, CDeletedResponse> m_deleted;
  std::vector<std::unique_ptr<CUnknownCode>> m_results;
  std::vector<std::int32_t> m_menuCodes;
  CUnknownCode* m_menuResult = nullptr;
  long m_menuRow = -1;
  int m_choice = 0;
  wxListCtrl* m_list = nullptr;
  std::unique_ptr<wxMenu> m_menu;
};

}  // namespace nuvratools
