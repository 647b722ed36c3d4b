/*
 * Builds a property sheet over one shared set of element copies, taking its pages from a table
 * that maps a page kind to a factory. The registration functions and Build both fill that table
 * with the standard pages before they use it, and callers can then add, replace or remove entries.
 * The constructors store the set first, then Build makes the wanted pages in order and hands each
 * the same set. Page and IndexOf search the result, and DoModal chooses the start page and runs
 * the sheet.
 */
#include "authoring/properties/elements/ElementSheet.h"

#include <map>

#include "authoring/properties/elements/ButtonPropertyPage.h"
#include "authoring/properties/elements/CapturePropertyPage.h"
#include "authoring/properties/elements/EditPropertyPage.h"
#include "authoring/properties/elements/ElementPage.h"
#include "authoring/properties/elements/HTMLPropertyPage.h"
#include "authoring/properties/elements/ListPropertyPage.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/properties/elements/RecordingPropertyPage.h"
#include "authoring/properties/elements/SliderPropertyPage.h"
#include "authoring/properties/elements/ResponseBlockPropertyPage.h"
#include "authoring/properties/elements/ResponsePropertyPage.h"
#include "nuvcmn/Ecran.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PropertySheet.h"

namespace duvodi {

namespace {

constexpr unsigned kIdsElementProperties = 63455;

// A function-local static is constructed on the first call, so a registration made while another
// source file's globals are being initialised still finds a constructed map.
std::map<EElementPage, ElementPageFactory>& Factories() {
  static std::map<EElementPage, ElementPageFactory> factories;
  return factories;
}

// The pages this library builds; the others are registered by their owners.
void RegisterStandardPages() {
  static bool done = false;
  // The flag is set before the table is filled because RegisterElementPage, called below, comes
  // back into this function; the nested call must return here rather than recurse. It also means a
  // standard page that was replaced or erased is not put back later.
  if (done) return;
  done = true;
  // element pages
  Factories()[EElementPage::EntryField] = &CEditPropertyPage::Make;
  Factories()[EElementPage::List] = &CListPropertyPage::Make;
  Factories()[EElementPage::Slider] = &CSliderPropertyPage::Make;
  Factories()[EElementPage::Recording] = &CRecordingPropertyPage::Make;
  Factories()[EElementPage::Button] = &CButtonPropertyPage::Make;
  Factories()[EElementPage::Media] = [](std::shared_ptr<CElementEditSet> set) {
    return std::make_unique<CMultimediaPropertyPage>(std::move(set));
  };
  Factories()[EElementPage::MediaCapture] = [](std::shared_ptr<CElementEditSet> set) {
    return std::make_unique<CCapturePropertyPage>(std::move(set));
  };
  Factories()[EElementPage::General] = [](auto set) { return std::make_unique<CElementPage>(std::move(set)); };
  Factories()[EElementPage::Html] = [](auto set) { return std::make_unique<CHTMLPropertyPage>(std::move(set)); };
  RegisterElementPage(EElementPage::Responses, [](std::shared_ptr<CElementEditSet> set) { return std::make_unique<CResponsePropertyPage>(std::move(set)); });
  RegisterElementPage(EElementPage::ResponseBlock, [](std::shared_ptr<CElementEditSet> set) { return std::make_unique<CResponseBlockPropertyPage>(std::move(set)); });
}

}  // namespace

void RegisterElementPage(EElementPage page, ElementPageFactory factory) {
  // The standard pages go in first, so that the caller's factory replaces the standard one instead
  // of being overwritten by a later fill.
  RegisterStandardPages();
  if (factory)
    Factories()[page] = std::move(factory);
  else
    Factories().erase(page);
}

ElementPageFactory ElementPageFactoryOf(EElementPage page) {
  RegisterStandardPages();
  auto found = Factories().find(page);
  return found == Factories().end() ? ElementPageFactory{} : found->second;
}

bool IsElementPageRegistered(EElementPage page) {
  RegisterStandardPages();
  return Factories().count(page) > 0;
}

CElementPropertySheet::CElementPropertySheet(IElementSheetHost& host, const CEcran& screen,
                                             const std::vector<int>& positions, wxWindow* parent)
    : m_set(std::make_shared<CElementEditSet>(screen, positions, &host)) {
  Build(parent, ElementSheetPages(m_set->Kinds()));
}

CElementPropertySheet::CElementPropertySheet(std::shared_ptr<CElementEditSet> set, wxWindow* parent)
    : m_set(std::move(set)) {
  // The set parameter has been moved from, so the kinds must be read through m_set.
  Build(parent, ElementSheetPages(m_set->Kinds()));
}

CElementPropertySheet::CElementPropertySheet(std::shared_ptr<CElementEditSet> set,
                                             const std::vector<EElementPage>& pages, wxWindow* parent)
    : m_set(std::move(set)) {
  Build(parent, pages);
}

CElementPropertySheet::~CElementPropertySheet() {
  // The pages go before the sheet that lists them.
  m_sheet.reset();
  m_pages.clear();
}

void CElementPropertySheet::Build(wxWindow* parent, const std::vector<EElementPage>& pages) {
  RegisterStandardPages();
  m_sheet = std::make_unique<platform::ui::CPropertySheet>(platform::strings::LoadString(kIdsElementProperties), parent);
  // With no copies the sheet exists but has no pages: Sheet() stays usable, and DoModal returns
  // -1.
  if (m_set->Copies().empty()) return;
  for (EElementPage kind : pages) {
    auto found = Factories().find(kind);
    if (found == Factories().end()) continue;
    std::unique_ptr<CElementPropertyPage> page = found->second(m_set);
    // A factory may decline by returning null; the kind is then left out just like an unregistered
    // one.
    if (!page) continue;
    m_sheet->AddPage(page.get());
    // m_kinds and m_pages grow together, so one index serves both and is also the order of
    // AddPage. The sheet gets a raw pointer; ownership stays in m_pages.
    m_kinds.push_back(kind);
    m_pages.push_back(std::move(page));
  }
}

CElementPropertyPage* CElementPropertySheet::Page(EElementPage page) const {
  const int index = IndexOf(page);
  return index < 0 ? nullptr : m_pages[static_cast<std::size_t>(index)].get();
}

int CElementPropertySheet::IndexOf(EElementPage page) const {
  for (std::size_t i = 0; i < m_kinds.size(); ++i)
    if (m_kinds[i] == page) return static_cast<int>(i);
  return -1;
}

int CElementPropertySheet::DoModal(int start) {
  if (m_pages.empty()) return -1;
  const int count = static_cast<int>(m_pages.size());
  // A start of 0 or more is used as given; a negative one falls back to LastElementPage(). Both go
  // through ElementSheetStartPage with the page count, since this sheet may hold fewer pages than
  // the one last shown.
  m_sheet->SetActivePage(start >= 0 ? ElementSheetStartPage(start, count) : ElementSheetStartPage(LastElementPage(), count));
  return m_sheet->DoModal();
}

}  // namespace duvodi
