// CImportChangesValidationDlg ("Validation des modifications"): the questions
// and responses an import of changes deletes and adds, deletions first, each in
// the order found. Only shows: OK confirms the whole import, "Annuler" drops it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"

class CQuestionnaire;
namespace nuv::library {
struct ImportPlan;
struct ImportRoutingChange;
}

namespace duvodi {

class CImportChangesValidationDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 361, IDC_LIST = 1335 };
  using ResponseRefs =
      std::vector<std::pair<std::int32_t, std::int32_t>>;  // (question id, response id)

  // One line: kind 0 question to delete, 1 response to delete, 2 question to
  // add, 3 response to add; the question's index (in the tree questionnaire
  // for 0 and 1, in the source for 2 and 3) and the response's (-1 for none).
  struct CChangeAction {
    std::int16_t kind = 0;
    int question = -1;
    int response = -1;
    bool operator==(const CChangeAction&) const = default;
  };

  CImportChangesValidationDlg(const CQuestionnaire& tree,
                              std::vector<std::int32_t> questionsToDelete,
                              ResponseRefs responsesToDelete, const CQuestionnaire& source,
                              std::vector<std::int32_t> questionsToAdd, ResponseRefs responsesToAdd,
                              wxWindow* parent = nullptr);

  // Shows the plan's deletions and additions; true on OK. The confirmation
  // an import of changes passes to the document's ImportChanges.
  static bool Confirm(const CQuestionnaire& tree, const nuv::library::ImportPlan& plan,
                      const CQuestionnaire& source, wxWindow* parent = nullptr);

  // The lines, ids neither side knows left out.
  static std::vector<CChangeAction> BuildChangeActions(
      const CQuestionnaire& tree, const std::vector<std::int32_t>& questionsToDelete,
      const ResponseRefs& responsesToDelete, const CQuestionnaire& source,
      const std::vector<std::int32_t>& questionsToAdd, const ResponseRefs& responsesToAdd);
  const std::vector<CChangeAction>& Actions() const { return m_actions; }
  // The text of a line's column (0 kind, 1 question shortcut, 2 response caption).
  std::string ColumnText(const CChangeAction& action, int column) const;
  // The section's routings deleted, changed and added, listed after the
  // questions and responses: kind, start question, action.
  void SetRoutingChanges(const std::vector<nuv::library::ImportRoutingChange>& changes);
  const std::vector<std::vector<std::string>>& RoutingLines() const { return m_routingLines; }

 protected:
  bool OnInitDialog() override;

 private:
  const CQuestionnaire& m_tree;
  const CQuestionnaire& m_source;
  std::vector<std::int32_t> m_questionsToDelete, m_questionsToAdd;
  ResponseRefs m_responsesToDelete, m_responsesToAdd;
  std::vector<CChangeAction> m_actions;
  std::vector<std::vector<std::string>> m_routingLines;
};

}  // namespace duvodi
