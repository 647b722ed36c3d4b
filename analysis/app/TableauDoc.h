// CTableauDoc: the document of a table window (template 2). It opens on the
// computed table it shows, handed over as a typed argument, never on a path,
// and gives the table to its window when the window is made.
#pragma once

#include <memory>

#include "platform/ui/DocTemplates.h"

namespace zizuzoz {

class CTableau;
class CTableauView;

class CTableauDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentTable = 2;

  CTableauDoc();
  ~CTableauDoc() override;
  // Takes the table the argument points at (released by the caller for this).
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  std::unique_ptr<CTableau> TakeTable() { return std::move(m_pending); }
  CTableauView* GetView() const { return m_view; }
  void SetView(CTableauView* view) { m_view = view; }
  // The table shown, whether still here or in the window.
  CTableau* GetTable() const;

 private:
  std::unique_ptr<CTableau> m_pending;
  CTableauView* m_view = nullptr;  // the toolkit's
};

}  // namespace zizuzoz
