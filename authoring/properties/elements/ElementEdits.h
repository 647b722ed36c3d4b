// The rules of the element property sheet that need no window: which pages
// a selection gets, the edit set the pages share, and how a field shows a
// value that differs between the selected elements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <functional>

class CElement;
class CEcran;
class CQuestionnaire;

namespace duvodi {

// The pages of the sheet, in the order they are added.
enum class EElementPage {
  General,
  Html,
  Responses,
  EntryField,
  List,
  Slider,
  Button,
  Media,
  Recording,
  ResponseBlock,
  MediaCapture,
};

// The pages a selection of element kinds gets, in sheet order: the general,
// HTML and media pages always, each other page only when every kind serves it.
std::vector<EElementPage> ElementSheetPages(const std::vector<std::int16_t>& kinds);

// The page index the sheet opens on: the remembered one when the sheet has
// that many pages, else its last page.
int ElementSheetStartPage(int remembered, int pageCount);

// What the sheet needs of the screen view that opened it.
class IElementSheetHost {
 public:
  virtual ~IElementSheetHost() = default;
  // The copies' values for the elements at `positions`, as one undo step.
  virtual bool ApplyElementChanges(const std::vector<const CElement*>& values, const std::vector<int>& positions) = 0;
  virtual CQuestionnaire* GetEditedQuestionnaire() = 0;
};

// The program's memory of the element page last made active; the next sheet
// opens on it.
int& LastElementPage();

class CElementEdits;

// The copies of the selected elements and their positions in the screen:
// made once per sheet, shared by every page of it, freed with the sheet.
class CElementEditSet {
 public:
  // Copies of the elements at `positions` of `screen` (positions outside it are skipped).
  CElementEditSet(const CEcran& screen, const std::vector<int>& positions, IElementSheetHost* host);
  // Copies made elsewhere (the elements passed are copied).
  CElementEditSet(const std::vector<const CElement*>& elements, const std::vector<int>& positions,
                  IElementSheetHost* host);
  CElementEditSet(const CElementEditSet&) = delete;
  CElementEditSet& operator=(const CElementEditSet&) = delete;

  const std::vector<CElement*>& Copies() const { return m_copies; }
  const std::vector<int>& Positions() const { return m_positions; }
  IElementSheetHost* Host() const { return m_host; }
  std::vector<std::int16_t> Kinds() const;

 private:
  friend class CElementEdits;
  std::vector<std::unique_ptr<CElement>> m_owned;
  std::vector<CElement*> m_copies;
  std::vector<int> m_positions;
  IElementSheetHost* m_host;
  std::vector<CElementEdits*> m_pages;
};

// One page's hold on the edit set, with the page's changed flag.
class CElementEdits {
 public:
  explicit CElementEdits(std::shared_ptr<CElementEditSet> set);
  ~CElementEdits();
  CElementEdits(const CElementEdits&) = delete;
  CElementEdits& operator=(const CElementEdits&) = delete;

  const std::vector<CElement*>& Copies() const { return m_set->Copies(); }
  const std::vector<int>& Positions() const { return m_set->Positions(); }
  IElementSheetHost* Host() const { return m_set->Host(); }
  const std::shared_ptr<CElementEditSet>& Set() const { return m_set; }
  bool IsEmpty() const { return Copies().empty(); }
  bool IsSeveral() const { return Copies().size() > 1; }
  // The first selected element's copy; the pages show its values.
  const CElement& First() const;

  // Whether `value` gives the same on every copy.
  template <class F>
  bool AllEqual(F value) const {
    for (const CElement* e : Copies())
      if (!(value(*e) == value(First()))) return false;
    return true;
  }

  // Writes `change` into every copy and marks the page changed.
  void Edit(const std::function<void(CElement&)>& change);
  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed = true) { m_changed = changed; }
  // The page's apply step: when it changed something, every copy goes to the
  // host as one undo step. The copies hold every page's edits, so the other
  // pages of the sheet have nothing left to push: their flags are cleared too
  // and one OK gives one undo step. A later page of the set that changed
  // something pushes instead (the sheet applies in page order, and a page may
  // write the copies in its own apply). False when the host refused.
  bool Apply();

 private:
  std::shared_ptr<CElementEditSet> m_set;
  bool m_changed = false;
};

// A field over several elements: the first element's value, and whether
// every element has it. A field whose values differ shows nothing (empty
// text, no selection, the third state of a check box) until it is edited.
template <class T>
struct CMixed {
  T first{};
  bool allEqual = true;
  // What the field shows when it does not have the focus.
  T Shown(const T& nothing) const { return allEqual ? first : nothing; }
  // An edit sets the value on every element.
  void Edited(const T& value) {
    first = value;
    allEqual = true;
  }
};

// The value of `field` over the copies of `edits`.
template <class T, class F>
CMixed<T> MixedOf(const CElementEdits& edits, F field) {
  if (edits.IsEmpty()) return {};
  return CMixed<T>{static_cast<T>(field(edits.First())), edits.AllEqual(field)};
}

// A three-state check box after a click: the third state is not a value the
// user can choose, so a click that lands on it clears the box.
inline int CheckStateAfterClick(int state) { return state == 2 ? 0 : state; }

}  // namespace duvodi
