/*
 * Chooses the pages of the element sheet and carries their edits back to the screen. A
 * CElementEditSet holds copies of the selected elements, and each page reaches them through its
 * own CElementEdits, which registers itself in the set. Edit changes the copies and raises that
 * page's flag; the screen's elements are touched only through the host. Apply looks at the flags
 * of all registered pages, so that one of them hands over the copies for the whole sheet.
 */
#include "authoring/properties/elements/ElementEdits.h"

#include <algorithm>
#include <stdexcept>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"

namespace duvodi {

namespace {

struct SPageKinds {
  EElementPage page;
  std::vector<std::int16_t> kinds;
};

// The kinds each optional page serves.
const std::vector<SPageKinds>& OptionalPages() {
  // A kind may stand in several rows, and a selection needs all its kinds in one row. A response
  // combo alone gets the entry field and list pages; together with an open field it keeps only the
  // entry field page.
  static const std::vector<SPageKinds> pages = {
      {EElementPage::Responses, {kElemSingle, kElemMultiple}},
      {EElementPage::EntryField, {kElemNumeric, kElemOpen, kElemResponseCombo, kElemDate, kElemTime}},
      {EElementPage::List, {kElemResponseCombo, kElemResponseList}},
      {EElementPage::Slider, {kElemGauge}},
      {EElementPage::Button, {kElemActionButton}},
      {EElementPage::Recording, {kElemRecording}},
      {EElementPage::ResponseBlock, {kElemResponseBlock}},
      {EElementPage::MediaCapture, {kElemPictureCapture, kElemVideoCapture, kElemSoundCapture}},
  };
  return pages;
}

}  // namespace

std::vector<EElementPage> ElementSheetPages(const std::vector<std::int16_t>& kinds) {
  auto allowed = [&](EElementPage page) {
    // Needed because all_of is true for an empty range: without it, no selection would get every
    // optional page.
    if (kinds.empty()) return false;
    for (const SPageKinds& p : OptionalPages())
      if (p.page == page)
        return std::all_of(kinds.begin(), kinds.end(), [&](std::int16_t k) {
          return std::find(p.kinds.begin(), p.kinds.end(), k) != p.kinds.end();
        });
    return true;
  };
  std::vector<EElementPage> pages;
  // The order of this list is the order of the pages returned.
  for (EElementPage page : {EElementPage::General, EElementPage::Html, EElementPage::Responses, EElementPage::EntryField,
                            EElementPage::List, EElementPage::Slider, EElementPage::Button, EElementPage::Media,
                            EElementPage::Recording, EElementPage::ResponseBlock, EElementPage::MediaCapture}) {
    const bool fixed = page == EElementPage::General || page == EElementPage::Html || page == EElementPage::Media;
    if (fixed || allowed(page)) pages.push_back(page);
  }
  return pages;
}

// With 4 pages, a remembered 5 gives 3 and a remembered 2 stays 2. A sheet without pages gives 0,
// which is then no valid index.
int ElementSheetStartPage(int remembered, int pageCount) {
  if (pageCount <= 0) return 0;
  return remembered >= 0 && remembered < pageCount ? remembered : pageCount - 1;
}

int& LastElementPage() {
  // Lives until the program ends and starts at the first page; callers write through the returned
  // reference.
  static int page = 0;
  return page;
}

CElementEditSet::CElementEditSet(const CEcran& screen, const std::vector<int>& positions, IElementSheetHost* host)
    : m_host(host) {
  for (int position : positions) {
    const CElement* element = position >= 0 && position < screen.GetNbreElement() ? screen.GetAdrElement(position) : nullptr;
    // A skipped position adds to none of the vectors, so copy i always belongs to position i.
    if (!element) continue;
    m_owned.push_back(std::make_unique<CElement>(*element));
    // The plain pointer stays valid as m_owned grows, since the vector moves the unique_ptr and
    // not the element it owns.
    m_copies.push_back(m_owned.back().get());
    m_positions.push_back(position);
  }
}

CElementEditSet::CElementEditSet(const std::vector<const CElement*>& elements, const std::vector<int>& positions,
                                 IElementSheetHost* host)
    : m_host(host) {
  if (elements.size() != positions.size()) throw std::invalid_argument("CElementEditSet: one position per element");
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Each pointer passed must be non-null, as it is dereferenced here without a test.
    m_owned.push_back(std::make_unique<CElement>(*elements[i]));
    m_copies.push_back(m_owned.back().get());
    m_positions.push_back(positions[i]);
  }
}

std::vector<std::int16_t> CElementEditSet::Kinds() const {
  std::vector<std::int16_t> kinds;
  for (const CElement* e : m_copies) kinds.push_back(e->GetType());
  return kinds;
}

CElementEdits::CElementEdits(std::shared_ptr<CElementEditSet> set) : m_set(std::move(set)) {
  if (!m_set) throw std::invalid_argument("CElementEdits: no edit set");
  // Pages are listed in the order they are built, and Apply takes that as the order they are
  // applied in. The sheet must therefore create them in page order.
  m_set->m_pages.push_back(this);
}

// The set is still alive here, because m_set is released only after this body has run.
CElementEdits::~CElementEdits() {
  auto& pages = m_set->m_pages;
  pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
}

const CElement& CElementEdits::First() const {
  if (Copies().empty()) throw std::logic_error("CElementEdits: no element");
  return *Copies().front();
}

void CElementEdits::Edit(const std::function<void(CElement&)>& change) {
  for (CElement* copy : Copies()) change(*copy);
  // Set even when the change left the values as they were.
  m_changed = true;
}

bool CElementEdits::Apply() {
  if (!m_changed) return true;
  // The sheet applies its pages in order, and a page may still write the
  // copies in its own apply (the capture settings): the last changed page
  // pushes for every page.
  auto self = std::find(m_set->m_pages.begin(), m_set->m_pages.end(), this);
  // If the first and third of three pages changed, the first returns true without pushing and
  // keeps its flag; the third then pushes the copies and clears both flags. True can thus mean
  // that a later page will do the work.
  if (self != m_set->m_pages.end() &&
      std::any_of(self + 1, m_set->m_pages.end(), [](const CElementEdits* page) { return page->m_changed; }))
    return true;
  bool applied = true;
  // Without a host there is nobody to refuse, so the edits count as applied and the flags are
  // cleared.
  if (IElementSheetHost* host = Host()) {
    const std::vector<const CElement*> values(Copies().begin(), Copies().end());
    applied = host->ApplyElementChanges(values, Positions());
  }
  // A refusal leaves every flag set, so the next Apply offers the same copies again.
  if (!applied) return false;
  for (CElementEdits* page : m_set->m_pages) page->m_changed = false;
  return true;
}

}  // namespace duvodi
