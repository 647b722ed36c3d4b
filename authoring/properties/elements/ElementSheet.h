// The element property sheet "Propriétés de l'élément": made by the screen
// designer's Properties command over the selected elements. The pages come
// from factories, so pages built in other libraries (the response pages, the
// extension-control page) join the sheet through the registration.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "authoring/properties/elements/ElementEdits.h"
#include "authoring/properties/elements/ElementPropertyPage.h"

class CEcran;
class wxWindow;

namespace platform::ui {
class CPropertySheet;
}

namespace duvodi {

using ElementPageFactory = std::function<std::unique_ptr<CElementPropertyPage>(std::shared_ptr<CElementEditSet>)>;

// The factory of `page`; a page without one is left out of the sheet. An
// empty factory takes the page out.
void RegisterElementPage(EElementPage page, ElementPageFactory factory);
bool IsElementPageRegistered(EElementPage page);
// The factory registered for `page` (empty when none).
ElementPageFactory ElementPageFactoryOf(EElementPage page);

class CElementPropertySheet {
 public:
  // Copies of the elements at `positions` of `screen`, and the pages their
  // kinds get, in order.
  CElementPropertySheet(IElementSheetHost& host, const CEcran& screen, const std::vector<int>& positions,
                        wxWindow* parent);
  CElementPropertySheet(std::shared_ptr<CElementEditSet> set, wxWindow* parent);
  // Only `pages` (those registered, in sheet order), whatever the kinds.
  CElementPropertySheet(std::shared_ptr<CElementEditSet> set, const std::vector<EElementPage>& pages,
                        wxWindow* parent);
  ~CElementPropertySheet();
  CElementPropertySheet(const CElementPropertySheet&) = delete;
  CElementPropertySheet& operator=(const CElementPropertySheet&) = delete;

  // Modal, on the remembered page (`start` when not negative).
  int DoModal(int start = -1);
  platform::ui::CPropertySheet& Sheet() { return *m_sheet; }
  const std::vector<EElementPage>& Pages() const { return m_kinds; }
  // The page of a kind, or null when the sheet does not hold it.
  CElementPropertyPage* Page(EElementPage page) const;
  const std::shared_ptr<CElementEditSet>& Set() const { return m_set; }
  // The sheet index of a kind's page, or -1.
  int IndexOf(EElementPage page) const;

 private:
  void Build(wxWindow* parent, const std::vector<EElementPage>& pages);

  std::shared_ptr<CElementEditSet> m_set;
  std::unique_ptr<platform::ui::CPropertySheet> m_sheet;
  std::vector<EElementPage> m_kinds;
  std::vector<std::unique_ptr<CElementPropertyPage>> m_pages;
};

}  // namespace duvodi
