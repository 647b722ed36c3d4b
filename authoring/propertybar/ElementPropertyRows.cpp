// The element view of the property pane: the rows of the elements selected
// in a screen view, and their edits, each one undo step of that view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include <wx/utils.h>

#include "authoring/propertybar/SizingPropertyBar.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

std::string S(unsigned id) { return platform::strings::LoadString(id); }

// ApplyElementChange tests kLeft to kHeight and kHtmlLine to kHtmlInputType as ranges, so the
// order within them matters. These identifiers must also stay clear of those from kFirstKvx on,
// because the fixed rows are tested first and would hide a control property with the same number.
enum : std::int16_t {
  kLeft = 22, kTop, kWidth, kHeight, kSubForm,
  kHtmlLine, kHtmlCell, kHtmlBefore, kHtmlAfter, kHtmlControl, kHtmlInputType, kHtmlFont, kErrorControl,
  kColumns, kLines, kResponseBlock,
};

// Decides whether the columns and lines rows are offered; one selected element of another kind is
// enough to leave them out.
bool IsEntryKind(std::int16_t kind) {
  return kind == kElemNumeric || kind == kElemOpen || kind == kElemResponseCombo || kind == kElemDate ||
         kind == kElemTime;
}

// The rectangle's value a row shows, in whole pixels.
int Pixels(const CElement& e, std::int16_t id) {
  // Rows show and compare converted pixels, so elements whose stored twips differ but convert to
  // the same pixel count as equal.
  const CRectPixels r = e.m_rect.ToRect();
  switch (id) {
    case kLeft: return r.left;
    case kTop: return r.top;
    case kWidth: return r.right - r.left;
    default: return r.bottom - r.top;
  }
}

// Anything outside the first five cases falls through to the input type, so callers must pass
// identifiers from the HTML text range.
const std::string& HtmlText(const CElement& e, std::int16_t id) {
  switch (id) {
    case kHtmlLine: return e.m_htmlLine;
    case kHtmlCell: return e.m_htmlCell;
    case kHtmlBefore: return e.m_htmlBefore;
    case kHtmlAfter: return e.m_htmlAfter;
    case kHtmlControl: return e.m_htmlControl;
    default: return e.m_htmlInputType;
  }
}

std::string& HtmlText(CElement& e, std::int16_t id) {
  // Casting const away is legal because the element came in as non-const; the cast lets both
  // overloads share one switch.
  return const_cast<std::string&>(HtmlText(static_cast<const CElement&>(e), id));
}

// Gives list rows their index, with yes as 1 and no as 0, the same coding that ApplyElementChange
// uses when it writes the flag back.
int Number(const CElement& e, std::int16_t id) {
  switch (id) {
    case kSubForm: return e.m_subFormPosition;
    case kHtmlFont: return e.m_htmlFont ? 1 : 0;
    case kErrorControl: return e.m_errorControl ? 1 : 0;
    case kColumns: return e.m_columns;
    default: return e.m_lines;
  }
}

}  // namespace

CViewPropertyManager::CViewPropertyManager(IScreenSelectionView& view, const std::vector<int>& elements,
                                           CSizingPropertyBar& bar)
    : m_kind(kElements), m_bar(bar) {
  // Fetched before the rows are built, since AddElementRows adds nothing without a questionnaire.
  // That method also looks the screen up again through the bar, so the bar must already offer its
  // selection view.
  m_questionnaire = m_bar.Host().questionnaire ? m_bar.Host().questionnaire() : nullptr;
  if (const CEcran* screen = view.SelectionScreen())
    for (int e : elements)
      if (e >= 0 && e < screen->GetNbreElement()) {
        // Positions outside the screen are dropped, and the two vectors grow together so that each
        // kind stays at the index of its element.
        m_elements.push_back(e);
        m_elementKinds.push_back(screen->GetAdrElement(e)->GetType());
      }
  AddElementRows();
}

// Looks the screen up afresh on each call instead of keeping a pointer, because the view or its
// screen can change while the pane is open. Null means that there is nothing to show or edit, and
// callers must check for it.
CEcran* CViewPropertyManager::ElementScreen() const {
  IScreenSelectionView* view = m_bar.GetSelectionView();
  if (!view || !Questionnaire()) return nullptr;
  CEcran* screen = view->SelectionScreen();
  if (!screen) return nullptr;
  // One position past the end discards the whole selection, so an edit is never applied to part of
  // it.
  for (int e : m_elements)
    if (e >= screen->GetNbreElement()) return nullptr;
  return screen;
}

void CViewPropertyManager::AddElementRows() {
  const CEcran* screen = ElementScreen();
  CQuestionnaire* q = Questionnaire();
  // The selection must not be empty from here on: all_of is true for an empty range, and front()
  // below would be undefined.
  if (!screen || !q || m_elements.empty()) return;
  auto add = [](CPropertyItemCategory* category, std::int16_t id, std::unique_ptr<CPropertyItem> item) {
    // The identifier is set before the move, after which item no longer holds anything.
    item->SetIdentifier(id);
    category->AddItem(std::move(item));
  };
  CPropertyItemCategory* place = AddCategory(S(63477));
  add(place, kLeft, std::make_unique<CPropertyItemDouble>(S(63508)));
  add(place, kTop, std::make_unique<CPropertyItemDouble>(S(63510)));
  add(place, kWidth, std::make_unique<CPropertyItemDouble>(S(64154)));
  add(place, kHeight, std::make_unique<CPropertyItemDouble>(S(64155)));
  add(place, kSubForm, std::make_unique<CPropertyItemDynamicList>(S(64164), &m_bar));
  CPropertyItemCategory* html = AddCategory(S(64156));
  const std::pair<std::int16_t, unsigned> codes[] = {
      {kHtmlLine, 64157}, {kHtmlCell, 64158}, {kHtmlBefore, 64159}, {kHtmlAfter, 63597}, {kHtmlControl, 64160}};
  for (const auto& [id, caption] : codes) add(html, id, std::make_unique<CPropertyItemStringMultiLine>(S(caption)));
  add(html, kHtmlInputType, std::make_unique<CPropertyItemString>(S(64161)));
  add(html, kHtmlFont, std::make_unique<CPropertyItemListYesNoProp>(S(64162)));
  add(html, kErrorControl, std::make_unique<CPropertyItemListYesNoProp>(S(64163)));

  if (std::all_of(m_elementKinds.begin(), m_elementKinds.end(), IsEntryKind)) {
    CPropertyItemCategory* entry = AddCategory(S(64165));
    add(entry, kColumns, std::make_unique<CPropertyItemInt>(S(64166)));
    add(entry, kLines, std::make_unique<CPropertyItemInt>(S(64167)));
  }
  // The library blocks have to be loaded before the elements are compared with them, or each block
  // would look like a custom one.
  m_bar.LoadLibraryResponseBlocks();
  if (std::all_of(m_elementKinds.begin(), m_elementKinds.end(),
                  [](std::int16_t kind) { return kind == kElemResponseBlock; })) {
    // A block that matches no library block is offered under a name of its own.
    auto& blocks = m_bar.ResponseBlocks();
    int custom = 0;
    for (int e : m_elements) {
      const std::string definition = screen->GetAdrElement(e)->GetResponseBlockAsString();
      // Blocks added by earlier rounds are searched too, so two elements with the same custom
      // definition share one name.
      const bool known = std::any_of(blocks.begin(), blocks.end(), [&](const auto& b) { return b.second == definition; });
      if (known) continue;
      char name[64];
      std::string format = S(64168);
      // The number goes into the loaded format, or into "{%d}" when that has no place for it,
      // giving "{1}" for the first custom block. Longer names are cut to fit the buffer.
      std::snprintf(name, sizeof name, format.find("%d") != std::string::npos ? format.c_str() : "{%d}", ++custom);
      // The name goes into the bar's shared collection, so the list indexes used later by
      // SetElementData and ApplyElementChange count it too.
      blocks[name] = definition;
    }
    CPropertyItemCategory* block = AddCategory(S(63903));
    add(block, kResponseBlock, std::make_unique<CPropertyItemDynamicList>(S(63450), &m_bar));
  }
  // One extension control for every element.
  const std::int32_t resource = screen->GetAdrElement(m_elements.front())->GetResource();
  const bool sameControl = std::all_of(m_elements.begin(), m_elements.end(), [&](int e) {
    return screen->GetAdrElement(e)->GetResource() == resource;
  });
  // The resource number is checked against both ends before it is used, as an element may carry
  // one that matches no resource.
  if (sameControl && resource >= 0 && resource < q->GetResourceCount() &&
      q->GetResource(resource).GetType() == CMediaResource::kKvc)
    if (const CKvxObject* control = q->GetResource(resource).GetKvxObject()) {
      // Points to an object held by the questionnaire's resource, not a copy. Being set also tells
      // SetElementData that control rows exist.
      m_kvc = control;
      AddKvxCategories(*control, S(64172), kFirstKvx, false);
    }
}

// Fills the rows with the first element's values and marks those on which the selection disagrees.
// With no usable screen it leaves the rows alone and still returns true.
bool CViewPropertyManager::SetElementData() {
  const CEcran* screen = ElementScreen();
  CQuestionnaire* q = Questionnaire();
  if (!screen || !q || m_elements.empty()) return true;
  const CElement& first = *screen->GetAdrElement(m_elements.front());
  // Applies one getter to each selected element and compares the result with the first element's,
  // so a single selected element agrees with itself.
  auto agree = [&](auto value) {
    return std::all_of(m_elements.begin(), m_elements.end(),
                       [&](int e) { return value(*screen->GetAdrElement(e)) == value(first); });
  };
  auto style = [](bool same) { return same ? kStyleOwn : kStyleNoCommonValue; };
  for (std::int16_t id : {kLeft, kTop, kWidth, kHeight})
    if (auto* item = dynamic_cast<CPropertyItemDouble*>(FindPropertyItem(id))) {
      item->SetValue(Pixels(first, id));
      item->SetStyle(style(agree([id](const CElement& e) { return Pixels(e, id); })));
    }
  for (std::int16_t id : {kHtmlLine, kHtmlCell, kHtmlBefore, kHtmlAfter, kHtmlControl, kHtmlInputType})
    if (CPropertyItem* item = FindPropertyItem(id))
      item->SetValueText(HtmlText(first, id), style(agree([id](const CElement& e) { return HtmlText(e, id); })));
  for (std::int16_t id : {kSubForm, kHtmlFont, kErrorControl})
    if (auto* item = dynamic_cast<CPropertyItemList*>(FindPropertyItem(id))) {
      item->SetSelectedIndex(Number(first, id));
      item->SetStyle(style(agree([id](const CElement& e) { return Number(e, id); })));
    }
  // These rows exist just for entry elements; otherwise the lookup yields null and the cast skips
  // the row.
  for (std::int16_t id : {kColumns, kLines})
    if (auto* item = dynamic_cast<CPropertyItemInt*>(FindPropertyItem(id))) {
      item->SetValue(Number(first, id));
      item->SetStyle(style(agree([id](const CElement& e) { return Number(e, id); })));
    }
  if (auto* item = dynamic_cast<CPropertyItemDynamicList*>(FindPropertyItem(kResponseBlock))) {
    const std::string definition = first.GetResponseBlockAsString();
    // The list index is the entry's position in the bar's collection. Without a match it stays 0,
    // the first entry.
    int index = 0, at = 0;
    for (const auto& entry : m_bar.ResponseBlocks()) {
      if (entry.second == definition) {
        index = at;
        break;
      }
      ++at;
    }
    item->SetSelectedIndex(index);
    item->SetStyle(style(agree([](const CElement& e) { return e.GetResponseBlockAsString(); })));
  }
  if (m_kvc) {
    // The first element's values; a name whose value another element does
    // not share shows no value.
    std::map<std::string, std::string> values;
    std::vector<std::string> differing;
    // Stored names that the control does not declare are ignored, as no row could show them.
    auto known = [&](const std::string& name) {
      for (int p = 0; p < m_kvc->GetPropertyCount(); ++p)
        if (m_kvc->GetProperty(p).m_name == name) return true;
      return false;
    };
    bool firstDone = false;
    for (int e : m_elements) {
      std::map<std::string, std::string> own;
      CKvcControl::PropertiesToMap(screen->GetAdrElement(e)->m_mmInControl, own);
      if (!firstDone) {
        for (const auto& [name, value] : own)
          if (known(name)) values[name] = value;
        firstDone = true;
        continue;
      }
      // Names from both sides are compared, so a property stored in just one element is noticed. A
      // missing name counts as an empty text: "1" against nothing differs, while an empty text
      // against nothing agrees.
      std::set<std::string> names;
      for (const auto& entry : values) names.insert(entry.first);
      for (const auto& entry : own)
        if (known(entry.first)) names.insert(entry.first);
      for (const std::string& name : names) {
        const auto a = values.find(name);
        const auto b = own.find(name);
        const std::string mine = a == values.end() ? std::string() : a->second;
        const std::string theirs = b == own.end() ? std::string() : b->second;
        // A name already listed is not added again when a third element differs as well.
        if (mine != theirs && std::find(differing.begin(), differing.end(), name) == differing.end())
          differing.push_back(name);
      }
    }
    SetKvxValues(*m_kvc, values, &differing, q->GetInternetOptions().Theme);
  }
  return true;
}

// Turns one edited row into a function on an element, runs it on copies of the selected elements
// and hands the copies to the view in a single call. The screen's own elements are not written
// here.
void CViewPropertyManager::ApplyElementChange(CPropertyItem& item) {
  CEcran* screen = ElementScreen();
  IScreenSelectionView* view = m_bar.GetSelectionView();
  if (!screen || !view) return;
  const std::int16_t id = item.GetIdentifier();
  // Returning false leaves that element out of the update, while the others still go through.
  std::function<bool(CElement&)> change;
  if (id >= kLeft && id <= kHeight) {
    const auto* number = dynamic_cast<const CPropertyItemDouble*>(&item);
    if (!number) return;
    const double twips = number->GetValue() * CRectDouble::kTwipsPerPixel;
    // A size must stay above nothing; a place may be anywhere.
    if (!std::isfinite(twips) || ((id == kWidth || id == kHeight) && twips <= 0)) {
      wxBell();
      return;
    }
    change = [id, twips](CElement& e) {
      switch (id) {
        case kLeft: e.m_rect.m_x = twips; break;
        case kTop: e.m_rect.m_y = twips; break;
        case kWidth: e.m_rect.m_width = twips; break;
        default: e.m_rect.m_height = twips; break;
      }
      return true;
    };
  } else if (id == kSubForm || id == kHtmlFont || id == kErrorControl) {
    const auto* list = dynamic_cast<const CPropertyItemList*>(&item);
    // An index below 0 means no row is chosen, so there is no value to write.
    if (!list || list->GetSelectedIndex() < 0) return;
    const int index = list->GetSelectedIndex();
    change = [id, index](CElement& e) {
      if (id == kSubForm) e.m_subFormPosition = static_cast<std::int16_t>(index);
      else if (id == kHtmlFont) e.m_htmlFont = index == 1;
      else e.m_errorControl = index == 1;
      return true;
    };
  } else if (id == kColumns || id == kLines) {
    const auto* number = dynamic_cast<const CPropertyItemInt*>(&item);
    if (!number) return;
    const int value = number->GetValue();
    // The entry field's own bounds: 1 to 140 columns, 0 (all) to 20 lines.
    if ((id == kColumns && (value < 1 || value > 140)) || (id == kLines && (value < 0 || value > 20))) {
      wxBell();
      return;
    }
    change = [id, value](CElement& e) {
      (id == kColumns ? e.m_columns : e.m_lines) = static_cast<std::int16_t>(value);
      return true;
    };
  } else if (id >= kHtmlLine && id <= kHtmlInputType) {
    const std::string text = item.GetValueText();
    change = [id, text](CElement& e) {
      HtmlText(e, id) = text;
      return true;
    };
  } else if (id == kResponseBlock) {
    const auto* list = dynamic_cast<const CPropertyItemList*>(&item);
    const auto& blocks = m_bar.ResponseBlocks();
    // The index is checked against the current collection, because advancing an iterator past its
    // end would be undefined.
    if (!list || list->GetSelectedIndex() < 0 || list->GetSelectedIndex() >= static_cast<int>(blocks.size())) return;
    const auto chosen = std::next(blocks.begin(), list->GetSelectedIndex());
    const std::string definition = chosen->second;
    // The element reports whether it could take the definition, and that result decides whether it
    // joins the update.
    change = [definition](CElement& e) { return e.SetResponseBlockFromString(definition); };
  } else if (const CKvxObject* control = GetExtensionObject();
             control && id >= kFirstKvx && id < 1000 && id - kFirstKvx < control->GetPropertyCount()) {
    // The row identifier less kFirstKvx is the property's index, so kFirstKvx + 3 is the property
    // at index 3.
    const CKvxObject::CKvxProperty& property = control->GetProperty(id - kFirstKvx);
    const std::string name = property.m_name, defaultValue = property.m_defaultValue;
    const std::string value = KvxValueText(property, item);
    // Each element keeps its own other values: only this name changes.
    change = [name, defaultValue, value](CElement& e) {
      std::map<std::string, std::string> values;
      // Writing back a map that was not fully read could lose the element's other values, so this
      // element is skipped.
      if (!CKvcControl::PropertiesToMap(e.m_mmInControl, values)) {
        std::fprintf(stderr, "Duvodi: an element's control properties do not read; left as they are\n");
        return false;
      }
      // A default value is stored by leaving the name out. With a default of "10", choosing "10"
      // erases the entry and choosing "12" stores it.
      if (value == defaultValue)
        values.erase(name);
      else
        values[name] = value;
      e.SetMMInControl(CKvcControl::PropertiesToString(values));
      return true;
    };
  } else {
    return;
  }
  // The copies own the elements and values points at them. Each one has its own heap allocation,
  // so growth of the vector does not move it, but copies must live until the view's call returns.
  std::vector<std::unique_ptr<CElement>> copies;
  std::vector<const CElement*> values;
  std::vector<int> positions;
  bool changed = false;
  for (int e : m_elements) {
    const CElement& original = *screen->GetAdrElement(e);
    auto copy = std::make_unique<CElement>(original);
    // Skipping before anything is pushed keeps values and positions in step.
    if (!change(*copy)) continue;
    // One real difference is enough. The copies that came out equal are then passed along with the
    // changed ones.
    changed = changed || !(*copy == original);
    values.push_back(copy.get());
    positions.push_back(e);
    copies.push_back(std::move(copy));
  }
  // Leaving a row as it was makes no undo step.
  if (!changed) return;
  // Both vectors run in parallel: the element at positions[i] is to take the content of values[i].
  view->ApplyElementChanges(values, positions);
}

}  // namespace duvodi
