/*
 * Fills a property grid for the whole questionnaire, for a set of screens or for the elements
 * selected in a screen view, and carries edits back. The bar builds a manager for what is shown;
 * the manager makes the rows, SetData loads their values, and only then is the manager given to
 * the grid. An edit returns through OnItemChanged, where the row identifier tells which property
 * changed: questionnaire edits go to host callbacks, screen edits are made here and recorded as
 * one undo group. Identifiers are therefore a contract between the methods that add, load and
 * apply rows, and so is the order of list choices.
 */
#include "authoring/propertybar/SizingPropertyBar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <wx/sizer.h>

#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/InternetTheme.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

std::string S(unsigned id) { return platform::strings::LoadString(id); }

// Captions of the theme properties, by the theme's property identifier.
constexpr unsigned kThemeCaptions[CInternetTheme::PropCount] = {
    64197, 64198, 64230, 64199, 64231, 64200, 64204, 64205, 64206, 64207, 64196,
    64195, 64208, 64209, 64210, 64211, 64212, 64213, 64214, 64215, 64216, 64218};

// Succeeds only when strtol consumes the whole text, so "12" passes and "12a" fails. On empty text
// `value` is left untouched, but on a partly numeric text it already holds the leading number
// although the result is false. Leading blanks and a sign are accepted, as strtol accepts them.
bool IsWholeNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// "r,g,b" as a colour (red in the low byte); a lone whole number as it is.
std::uint32_t ColourOfText(const std::string& text) {
  std::vector<long> parts;
  std::size_t at = 0;
  // The bound is `<=` so that a trailing comma still yields a last, empty part, which strtol reads
  // as 0. Empty text never enters the loop and ends up as colour 0.
  while (at <= text.size() && !text.empty()) {
    const std::size_t comma = text.find(',', at);
    parts.push_back(std::strtol(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at).c_str(),
                                nullptr, 10));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // Each part keeps its low byte only. "255,128,0" gives 255 + 128 * 256 + 0 = 33023; parts after
  // the third are ignored.
  if (parts.size() >= 3)
    return static_cast<std::uint32_t>((parts[0] & 0xFF) | ((parts[1] & 0xFF) << 8) | ((parts[2] & 0xFF) << 16));
  // Exactly two parts form no colour and give 0, like empty text.
  return parts.size() == 1 ? static_cast<std::uint32_t>(parts[0]) : 0;
}

// The page extension a screen names of its own; -1 for none.
int ScreenKvp(const CQuestionnaire& q, const CEcran& screen) {
  // The stored name may be either the resource's file name or its display name, and the first
  // resource that matches and is not deleted wins. A name that matches nothing gives -1, just like
  // a screen that names no page.
  const std::string& name = screen.GetWebOptions().MainKvp;
  if (name.empty()) return -1;
  for (int i = 0; i < q.GetResourceCount(); ++i) {
    const CMediaResource& r = q.GetResource(i);
    if (!r.IsDeleted() && r.GetType() == CMediaResource::kKvp && (r.GetFileName() == name || r.GetName() == name))
      return i;
  }
  return -1;
}

}  // namespace

// ---- manager ----

CViewPropertyManager::CViewPropertyManager(CSizingPropertyBar& bar) : m_kind(kQuestionnaire), m_bar(bar) {
  // Remembered before the rows are made, because AddQuestionnaireRows goes through
  // Questionnaire(), which answers null unless the host's current questionnaire is this one.
  m_questionnaire = m_bar.Host().questionnaire ? m_bar.Host().questionnaire() : nullptr;
  AddQuestionnaireRows();
}

CViewPropertyManager::CViewPropertyManager(const std::vector<int>& screens, CSizingPropertyBar& bar)
    : m_kind(kScreens), m_bar(bar) {
  m_questionnaire = m_bar.Host().questionnaire ? m_bar.Host().questionnaire() : nullptr;
  // Positions outside the questionnaire are dropped here, since the later loops over m_screens
  // pass each position straight to GetEcran.
  if (m_questionnaire)
    for (int screen : screens)
      if (screen >= 0 && screen < m_questionnaire->GetNbreEcran()) m_screens.push_back(screen);
  AddScreenRows();
}

void CViewPropertyManager::AddScreenRows() {
  CQuestionnaire* q = Questionnaire();
  if (!q || m_screens.empty()) return;
  std::string captions;
  for (int screen : m_screens)
    captions += (captions.empty() ? "" : ", ") + q->GetEcran(screen).GetCaption(*q);
  std::string title = S(64202);
  if (const auto at = title.find("%s"); at != std::string::npos) title.replace(at, 2, captions);
  CPropertyItemCategory* theme = AddCategory(title);
  for (std::int16_t n = 0; n < CInternetTheme::PropCount; ++n) {
    std::unique_ptr<CPropertyItem> item;
    if (CInternetTheme::IsPropertyColor(n))
      item = std::make_unique<CPropertyItemColorInherited>(S(kThemeCaptions[n]));
    else
      item = std::make_unique<CPropertyItemStringInherited>(S(kThemeCaptions[n]));
    // The offset keeps these rows apart from the questionnaire's own theme rows, which use the
    // bare property number. ApplyScreenTheme subtracts it again to get the property.
    item->SetIdentifier(static_cast<std::int16_t>(kFirstScreenTheme + n));
    theme->AddItem(std::move(item));
  }
  // One page extension for all the screens: a screen without one of its own agrees with any.
  int common = ScreenKvp(*q, q->GetEcran(m_screens.front()));
  // A first screen without a page of its own stands for the survey's page. With survey page 2, a
  // first screen without one and a second naming page 4 give no common page; a first screen naming
  // 4 and a second naming none give 4.
  if (common < 0) common = q->FindSurveyKvp();
  // Once `common` is -1 it stays so: a page index found later is never negative and therefore
  // always differs from it. The extension rows are then left out and only the theme rows remain.
  for (std::size_t i = 1; i < m_screens.size(); ++i) {
    const int own = ScreenKvp(*q, q->GetEcran(m_screens[i]));
    if (own >= 0 && own != common) common = -1;
  }
  if (common < 0) return;
  if (const CKvxObject* page = q->GetResource(common).GetKvxObject()) {
    m_kvp = page;
    std::string caption = S(64226);
    if (const auto at = caption.find("%s"); at != std::string::npos) caption.replace(at, 2, captions);
    AddKvxCategories(*page, caption, kFirstKvx, true);
  }
}

// Turns a resource name into its entry number in ResourceChoices. Entry 0 is the fixed first text
// and no resource, so the search starts at 1, and an empty or unknown name falls back to 0.
int CViewPropertyManager::ResourceChoiceIndex(const std::string& name) const {
  if (name.empty()) return 0;
  const std::vector<std::string> names = ResourceChoices();
  for (std::size_t i = 1; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return 0;
}

// A question is stored by its id but listed by its position, shifted by one for the fixed first
// entry. An id found at position 2 gives entry 3; text that is no number, or an id that is not
// found, gives 0.
int CViewPropertyManager::QuestionChoiceIndex(const std::string& value) const {
  CQuestionnaire* q = Questionnaire();
  long id = 0;
  int position = -1;
  if (q && IsWholeNumber(value, id) && q->FindQuestionById(static_cast<std::int32_t>(id), position)) return position + 1;
  return 0;
}

void CViewPropertyManager::SetScreenKvxValues() {
  CQuestionnaire* q = Questionnaire();
  if (!q || !m_kvp) return;
  const CKvxObject& object = *m_kvp;
  if (CPropertyItem* item = FindPropertyItem(kVersion)) item->SetValueText(object.m_version);
  if (CPropertyItem* item = FindPropertyItem(kDate)) item->SetValueText(object.m_date);
  if (CPropertyItem* item = FindPropertyItem(kAuthor)) item->SetValueText(object.m_author);
  // What a screen inherits is the value set for the whole survey or, when the survey has none, the
  // default declared by the page.
  const auto& survey = q->GetInternetOptions().KvpProperties;
  for (int p = 0; p < object.GetPropertyCount(); ++p) {
    CPropertyItem* item = FindPropertyItem(static_cast<std::int16_t>(kFirstKvx + p));
    // AddKvxCategories makes no row for hidden properties or for types it does not handle, so a
    // property without an item is normal here.
    if (!item) continue;
    const CKvxObject::CKvxProperty& property = object.GetProperty(p);
    const auto found = survey.find(property.m_name);
    const std::string inherited = found != survey.end() ? found->second : property.m_defaultValue;
    std::string value;
    int state = 0;
    for (int screen : m_screens) {
      const CEcran& e = q->GetEcran(screen);
      const bool own = e.IsKvpPropertyDefined(property.m_name);
      // The value is read only when the screen defines the property, because at() throws on a
      // missing key.
      const std::string text = own ? e.GetWebOptions().KvpProperties.at(property.m_name) : std::string();
      // States: 0 no screen seen yet, 1 all so far inherit, 2 all so far have the same own value,
      // 3 mixed. Screens with "5", "5" and nothing go 0, 2, 2, 3 and end with the inherited value;
      // nothing followed by "5" goes 0, 1, 3 and ends with "5". State 3 is final, so later screens
      // no longer change the value.
      switch (state) {
        case 0: state = own ? 2 : 1; if (own) value = text; break;
        case 1: if (own) value = text, state = 3; break;
        case 2: if (!own || text != value) value = inherited, state = 3; break;
        default: break;
      }
    }
    const int style = state == 1 ? kStyleInherited : state == 2 ? kStyleOwn : kStyleNoCommonValue;
    // While all screens inherit, `value` is still empty from the loop, so the inherited text is
    // put in before the row is filled.
    if (state == 1) value = inherited;
    if (auto* colour = dynamic_cast<CPropertyItemColorInherited*>(item)) {
      colour->SetValue(ColourOfText(value), style, ColourOfText(inherited));
    } else if (auto* list = dynamic_cast<CPropertyItemDynamicListInherited*>(item)) {
      // Translates stored text into a list entry, for the current value and the inherited one
      // alike. The entry numbers must follow the order in which FillChoices adds the choices.
      auto index = [&](const std::string& text) {
        switch (property.m_type) {
          case CKvxObject::CKvxProperty::kYesNo: return text == "1" ? 1 : 0;
          case CKvxObject::CKvxProperty::kResource: return ResourceChoiceIndex(text);
          case CKvxObject::CKvxProperty::kQuestion: return QuestionChoiceIndex(text);
          // A negative index from the lookup becomes the first option, so the row has an entry to
          // show.
          default: return std::max(property.GetOptionIndex(text), 0);
        }
      };
      list->SetValue(index(value), style, index(inherited));
    } else if (auto* text = dynamic_cast<CPropertyItemStringInherited*>(item)) {
      text->SetValue(value, style, inherited);
    }
  }
}

// Reads the edited row back into stored text, the reverse of SetScreenKvxValues, and writes it to
// each shown screen. When the row says it is inherited, that flag goes to SetKvpProperty together
// with the text. A row of another class is ignored.
void CViewPropertyManager::ApplyScreenKvx(const CKvxObject::CKvxProperty& property, CPropertyItem& item) {
  CQuestionnaire* q = Questionnaire();
  const SPropertyBarHost& host = m_bar.Host();
  if (!q || !host.addUndoAction) return;
  bool inherited = false;
  std::string text;
  if (auto* colour = dynamic_cast<CPropertyItemColorInherited*>(&item)) {
    const std::uint32_t c = colour->GetValue(inherited);
    if (!inherited)
      text = std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," + std::to_string((c >> 16) & 0xFF);
  } else if (auto* list = dynamic_cast<CPropertyItemDynamicListInherited*>(&item)) {
    // The choices are requested first because the resource case below reads the chosen name from
    // the list by index.
    list->RequestChoices();
    const int index = list->GetValue(inherited);
    switch (property.m_type) {
      case CKvxObject::CKvxProperty::kYesNo: text = index == 1 ? "1" : "0"; break;
      case CKvxObject::CKvxProperty::kResource:
        if (!inherited && index > 0) text = list->GetChoiceText(index);
        break;
      case CKvxObject::CKvxProperty::kQuestion:
        // Entry 0 is no question, so entry n is the question at position n - 1. Its code is stored
        // rather than its position; an index beyond the questionnaire leaves the text empty.
        if (!inherited && index > 0 && index <= q->GetNbreQuestion())
          text = std::to_string(q->GetQuestion(index - 1).GetCodeQuestion());
        break;
      default:
        if (index >= 0 && index < property.GetOptionCount()) text = property.GetOptionValueFromIndex(index);
        break;
    }
  } else if (auto* string = dynamic_cast<CPropertyItemStringInherited*>(&item)) {
    text = string->GetValue(inherited);
  } else {
    return;
  }
  ObArray<CObjet> records;
  for (int screen : m_screens) {
    CEcran* e = q->GetAdrEcran(screen);
    if (!e) continue;
    // The copy of the screen must be taken before SetKvpProperty changes it, as it is the state
    // that undo brings back. The record takes ownership of the copy.
    auto before = std::make_unique<CEcran>(q);
    before->CopyProperties(*e);
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(before), screen));
    e->SetKvpProperty(property.m_name, text, inherited);
  }
  // With no screen changed there is nothing to undo, so no empty group is recorded.
  if (records.empty()) return;
  // The records of all screens go into one group, so a single undo reverts the edit on every one
  // of them.
  host.addUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  if (host.updateScreenDocuments) host.updateScreenDocuments();
}

// Per theme property: inherited while no screen has its own value, own while
// all that have one agree and none inherits, differing otherwise.
bool CViewPropertyManager::SetScreenData() {
  CQuestionnaire* q = Questionnaire();
  if (!q) return true;
  const CInternetTheme theme = q->GetInternetOptions().Theme;
  for (std::int16_t n = 0; n < CInternetTheme::PropCount; ++n) {
    CPropertyItem* item = FindPropertyItem(static_cast<std::int16_t>(kFirstScreenTheme + n));
    if (!item) continue;
    const std::string inherited = theme.GetPropertyString(n);
    std::string value;
    int state = 0;
    for (int screen : m_screens) {
      const CEcran& e = q->GetEcran(screen);
      const bool own = e.IsThemePropertyDefined(n);
      const std::string text = own ? e.GetWebOptions().Theme.GetPropertyString(n) : std::string();
      // The same four states as in SetScreenKvxValues: nothing seen, all inherit, all own and
      // equal, mixed. Here the inherited text for state 1 is put in where the item is filled, not
      // before.
      switch (state) {
        case 0: state = own ? 2 : 1; if (own) value = text; break;
        case 1: if (own) value = text, state = 3; break;
        case 2: if (!own || text != value) value = inherited, state = 3; break;
        default: break;
      }
    }
    const int style = state == 1 ? kStyleInherited : state == 2 ? kStyleOwn : kStyleNoCommonValue;
    if (auto* colour = dynamic_cast<CPropertyItemColorInherited*>(item)) {
      // Theme colours are kept as one decimal number, unlike the "r,g,b" text of extension
      // properties. The start value 0 remains when the text is empty, because IsWholeNumber then
      // writes nothing.
      long own = 0;
      IsWholeNumber(state == 1 ? inherited : value, own);
      colour->SetValue(static_cast<std::uint32_t>(own), style, theme.GetPropertyColor(n));
    } else if (auto* text = dynamic_cast<CPropertyItemStringInherited*>(item)) {
      text->SetValue(state == 1 ? inherited : value, style, inherited);
    }
  }
  SetScreenKvxValues();
  return true;
}

void CViewPropertyManager::ApplyScreenTheme(CPropertyItem& item) {
  CQuestionnaire* q = Questionnaire();
  const SPropertyBarHost& host = m_bar.Host();
  if (!q || m_screens.empty() || !host.addUndoAction) return;
  // Undoes the offset given in AddScreenRows. OnItemChanged has already checked that the
  // identifier lies in the theme range.
  const int n = item.GetIdentifier() - kFirstScreenTheme;
  bool inherited = false;
  std::string text;
  if (const auto* colour = dynamic_cast<const CPropertyItemColorInherited*>(&item)) {
    const std::uint32_t value = colour->GetValue(inherited);
    // Written as a single decimal number to match what SetScreenData reads: red 255 with green 128
    // becomes "33023", where an extension property would store "255,128,0".
    text = inherited ? std::string() : std::to_string(value);
  } else if (const auto* string = dynamic_cast<const CPropertyItemStringInherited*>(&item)) {
    text = string->GetValue(inherited);
  } else {
    return;
  }
  ObArray<CObjet> records;
  for (int screen : m_screens) {
    CEcran* e = q->GetAdrEcran(screen);
    if (!e) continue;
    // As in ApplyScreenKvx, the old properties are copied before the change, and all the screens
    // share one undo step.
    auto before = std::make_unique<CEcran>(q);
    before->CopyProperties(*e);
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(before), screen));
    e->SetThemeProperty(n, text, inherited);
  }
  if (records.empty()) return;
  host.addUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  if (host.updateScreenDocuments) host.updateScreenDocuments();
}

// Answers only while the host still has the questionnaire this manager was built for. After
// another one is opened the result is null and the callers stop, so screen positions and property
// rows of the old questionnaire are not applied to the new one.
CQuestionnaire* CViewPropertyManager::Questionnaire() const {
  CQuestionnaire* current = m_bar.Host().questionnaire ? m_bar.Host().questionnaire() : nullptr;
  return current == m_questionnaire ? current : nullptr;
}

// The kept pointer is compared with the objects the questionnaire's resources hold now, and is not
// dereferenced before a match is found. Once its resource is deleted, or holds another object
// after a reload, the result is null and edits of the extension rows are dropped.
const CKvxObject* CViewPropertyManager::GetExtensionObject() const {
  CQuestionnaire* q = Questionnaire();
  const CKvxObject* object = m_kind == kElements ? m_kvc : m_kvp;
  if (!q || !object) return nullptr;
  for (int i = 0; i < q->GetResourceCount(); ++i)
    if (!q->GetResource(i).IsDeleted() && q->GetResource(i).GetKvxObject() == object) return object;
  return nullptr;
}

void CViewPropertyManager::AddQuestionnaireRows() {
  CQuestionnaire* q = Questionnaire();
  if (!q) return;
  CPropertyItemCategory* theme = AddCategory(S(64194));
  for (std::int16_t n = 0; n < CInternetTheme::PropCount; ++n) {
    std::unique_ptr<CPropertyItem> item;
    if (CInternetTheme::IsPropertyColor(n))
      item = std::make_unique<CPropertyItemColor>(S(kThemeCaptions[n]));
    else
      item = std::make_unique<CPropertyItemString>(S(kThemeCaptions[n]));
    // The identifier is the theme property number itself; SetData and OnItemChanged use it
    // directly as the property index.
    item->SetIdentifier(n);
    theme->AddItem(std::move(item));
  }
  // Without a survey page only the theme rows are shown, and m_kvp stays unset, which SetData
  // tests before it loads extension values.
  const int kvp = q->FindSurveyKvp();
  if (kvp < 0) return;
  if (const CKvxObject* page = q->GetResource(kvp).GetKvxObject()) {
    m_kvp = page;
    AddKvxCategories(*page, S(64201), kFirstKvx, false);
  }
}

// Makes a heading with version, date and author, then one category per property category of the
// object. `inherited` selects the item classes that can also show a value taken over from the
// survey; the methods that load and apply values cast to these classes, so a change of class here
// must be followed there.
void CViewPropertyManager::AddKvxCategories(const CKvxObject& object, const std::string& caption,
                                            std::int16_t first, bool inherited) {
  CPropertyItemCategory* head = AddCategory(caption);
  const std::pair<std::int16_t, unsigned> fixed[] = {{kVersion, 63803}, {kDate, 64170}, {kAuthor, 64171}};
  for (const auto& [id, text] : fixed) {
    auto item = std::make_unique<CPropertyItem>(S(text));
    item->SetIdentifier(id);
    head->AddItem(std::move(item));
  }
  const bool showAll = CIniFile().GetKvxShowAll();
  for (int c = 0; c < object.GetPropCategoryCount(); ++c) {
    CPropertyItemCategory* category = nullptr;
    for (int p = 0; p < object.GetPropertyCount(); ++p) {
      const CKvxObject::CKvxProperty& property = object.GetProperty(p);
      // A property hidden by its author still gets a row when the setting to show all is on.
      if (property.m_category != c || (!showAll && !property.m_visible)) continue;
      if (property.m_type < 0 || property.m_type > CKvxObject::CKvxProperty::kQuestion) continue;
      std::unique_ptr<CPropertyItem> item;
      const bool list = property.m_type == CKvxObject::CKvxProperty::kResource ||
                        property.m_type == CKvxObject::CKvxProperty::kQuestion || property.GetOptionCount() > 0;
      // Colour and yes/no are tested before `list`, so a property of those types keeps its special
      // row even if it also declares options. Any other type becomes a list as soon as it has
      // options, and plain text otherwise.
      if (property.m_type == CKvxObject::CKvxProperty::kColour) {
        if (inherited) item = std::make_unique<CPropertyItemColorInherited>(property.m_name);
        else item = std::make_unique<CPropertyItemThemeColor>(property.m_name);
      } else if (property.m_type == CKvxObject::CKvxProperty::kYesNo) {
        if (inherited) item = std::make_unique<CPropertyItemDynamicListInherited>(property.m_name, &m_bar);
        else item = std::make_unique<CPropertyItemListYesNoProp>(property.m_name);
      } else if (list) {
        if (inherited) item = std::make_unique<CPropertyItemDynamicListInherited>(property.m_name, &m_bar);
        else item = std::make_unique<CPropertyItemDynamicList>(property.m_name, &m_bar);
      } else if (inherited) {
        item = std::make_unique<CPropertyItemStringInherited>(property.m_name);
      } else {
        item = std::make_unique<CPropertyItemString>(property.m_name);
      }
      // The category is added only when its first row is about to go in, so a category whose
      // properties are all hidden leaves no empty heading.
      if (!category) {
        const std::string& name = object.GetPropCategory(c).m_name;
        category = AddCategory(name.empty() ? S(63994) : name);
      }
      // The number counts every property of the object, including the skipped ones: if property 1
      // is hidden, property 2 still gets first + 2. That lets the other methods recover the
      // property by subtracting kFirstKvx.
      item->SetIdentifier(static_cast<std::int16_t>(first + p));
      category->AddItem(std::move(item));
    }
  }
}

bool CViewPropertyManager::SetData() {
  if (m_kind == kScreens) return SetScreenData();
  if (m_kind == kElements) return SetElementData();
  CQuestionnaire* q = Questionnaire();
  if (!q) return true;
  const CInternetOptions& web = q->GetInternetOptions();
  for (std::int16_t n = 0; n < CInternetTheme::PropCount; ++n) {
    CPropertyItem* item = FindPropertyItem(n);
    if (!item) continue;
    // The questionnaire is the level that screens inherit from, so its theme rows are loaded with
    // the own style throughout.
    if (auto* colour = dynamic_cast<CPropertyItemColor*>(item)) {
      colour->SetColour(web.Theme.GetPropertyColor(n));
      colour->SetStyle(kStyleOwn);
    } else {
      item->SetValueText(web.Theme.GetPropertyString(n), kStyleOwn);
    }
  }
  if (m_kvp) SetKvxValues(*m_kvp, web.KvpProperties, nullptr, web.Theme);
  return true;
}

// The order of this list defines the entry numbers of every resource property, and these are not
// resource indexes: with a page, a control and a picture at 0, 1 and 2, the picture is entry 1. A
// change of the filter shifts the entries for filling, loading and reading alike.
std::vector<std::string> CViewPropertyManager::ResourceChoices() const {
  std::vector<std::string> names{S(63456)};
  if (CQuestionnaire* q = Questionnaire())
    for (int i = 0; i < q->GetResourceCount(); ++i) {
      const CMediaResource& r = q->GetResource(i);
      // Extension controls and pages are no values of a property.
      if (r.IsDeleted() || r.GetType() == CMediaResource::kKvc || r.GetType() == CMediaResource::kKvp) continue;
      names.push_back(r.GetName());
    }
  return names;
}

// Loads the rows of an extension object from `values`, falling back to each property's default.
// `differing` names the properties whose elements disagree and may be null, which means none do;
// those rows get the no-common-value style.
void CViewPropertyManager::SetKvxValues(const CKvxObject& object, const std::map<std::string, std::string>& values,
                                        const std::vector<std::string>* differing, const CInternetTheme& theme) {
  if (CPropertyItem* item = FindPropertyItem(kVersion)) item->SetValueText(object.m_version);
  if (CPropertyItem* item = FindPropertyItem(kDate)) item->SetValueText(object.m_date);
  if (CPropertyItem* item = FindPropertyItem(kAuthor)) item->SetValueText(object.m_author);
  CQuestionnaire* q = Questionnaire();
  for (int p = 0; p < object.GetPropertyCount(); ++p) {
    CPropertyItem* item = FindPropertyItem(static_cast<std::int16_t>(kFirstKvx + p));
    if (!item) continue;
    const CKvxObject::CKvxProperty& property = object.GetProperty(p);
    const auto found = values.find(property.m_name);
    const std::string value = found != values.end() ? found->second : property.m_defaultValue;
    bool differs = false;
    if (differing)
      for (const std::string& name : *differing) differs = differs || name == property.m_name;
    const int style = differs ? kStyleNoCommonValue : kStyleOwn;
    auto* list = dynamic_cast<CPropertyItemList*>(item);
    switch (property.m_type) {
      case CKvxObject::CKvxProperty::kColour:
        if (auto* colour = dynamic_cast<CPropertyItemThemeColor*>(item)) colour->SetValue(value, theme);
        item->SetStyle(style);
        break;
      case CKvxObject::CKvxProperty::kYesNo:
        if (list) list->SetSelectedIndex(value == "1" ? 1 : 0);
        item->SetStyle(style);
        break;
      case CKvxObject::CKvxProperty::kResource: {
        int index = 0;
        if (!value.empty()) {
          const std::vector<std::string> names = ResourceChoices();
          for (std::size_t i = 1; i < names.size(); ++i)
            if (names[i] == value) {
              index = static_cast<int>(i);
              break;
            }
        }
        if (list) list->SetSelectedIndex(index);
        // A stored name that matches no listed resource shows as empty text with entry 0, not as
        // the old name.
        item->SetValueText(index > 0 ? value : std::string(), style);
        break;
      }
      case CKvxObject::CKvxProperty::kQuestion: {
        int index = 0;
        std::string shortcut;
        long id = 0;
        int position = -1;
        // The row shows the question's shortcut while the stored value is its id, so both the
        // entry and the text are derived from the position found. If the question no longer
        // exists, the text stays empty and entry 0 is selected.
        if (q && IsWholeNumber(value, id) && q->FindQuestionById(static_cast<std::int32_t>(id), position)) {
          index = position + 1;
          shortcut = q->GetQuestion(position).GetShortcut();
        }
        if (list) list->SetSelectedIndex(index);
        item->SetValueText(shortcut, style);
        break;
      }
      default:
        if (property.GetOptionCount() > 0) {
          if (list) list->SetSelectedIndex(property.GetOptionIndex(value));
          item->SetStyle(style);
        } else {
          item->SetValueText(value, style);
        }
        break;
    }
  }
}

// Adds the entries of a list row when the grid asks for them. Their order must agree with the
// indexes set by SetKvxValues and SetScreenKvxValues and read back by KvxValueText and
// ApplyScreenKvx.
void CViewPropertyManager::FillChoices(std::int16_t id, std::vector<std::string>& choices) const {
  if (m_kind == kElements && id == 26) {
    for (unsigned text : {63542u, 63543u, 63544u}) choices.push_back(S(text));
    return;
  }
  if (m_kind == kElements && id == 37) {
    for (const auto& entry : m_bar.ResponseBlocks()) choices.push_back(entry.first);
    return;
  }
  const CKvxObject* object = GetExtensionObject();
  // The tests run from left to right, so the property count is read only when the object exists,
  // and GetProperty below gets a valid index.
  if (id < kFirstKvx || !object || id - kFirstKvx >= object->GetPropertyCount()) return;
  const CKvxObject::CKvxProperty& property = object->GetProperty(id - kFirstKvx);
  switch (property.m_type) {
    // The second entry, index 1, is the one stored as "1"; swapping the two would invert every
    // yes/no property.
    case CKvxObject::CKvxProperty::kYesNo:
      choices.push_back(S(63539));
      choices.push_back(S(63555));
      break;
    case CKvxObject::CKvxProperty::kResource:
      for (std::string& name : ResourceChoices()) choices.push_back(std::move(name));
      break;
    case CKvxObject::CKvxProperty::kQuestion:
      choices.push_back(S(63456));
      if (CQuestionnaire* q = Questionnaire())
        for (int i = 0; i < q->GetNbreQuestion(); ++i) choices.push_back(q->GetQuestion(i).GetShortcut());
      break;
    default:
      for (int i = 0; i < property.GetOptionCount(); ++i) choices.push_back(property.GetOptionName(i));
      break;
  }
}

// The reverse of SetKvxValues: turns the state of a row into the text to store. Resources give
// their name, questions their code, yes/no "1" or "0"; the first entry of a resource or question
// list gives empty text.
std::string CViewPropertyManager::KvxValueText(const CKvxObject::CKvxProperty& property,
                                               const CPropertyItem& item) const {
  const auto* list = dynamic_cast<const CPropertyItemList*>(&item);
  const int index = list ? list->GetSelectedIndex() : 0;
  switch (property.m_type) {
    case CKvxObject::CKvxProperty::kColour:
      if (const auto* colour = dynamic_cast<const CPropertyItemThemeColor*>(&item)) return colour->GetText();
      return {};
    case CKvxObject::CKvxProperty::kYesNo:
      return index == 1 ? "1" : "0";
    case CKvxObject::CKvxProperty::kResource:
      if (const auto* dynamic = dynamic_cast<const CPropertyItemDynamicList*>(&item); dynamic && index > 0)
        return dynamic->GetSelectedText();
      return {};
    case CKvxObject::CKvxProperty::kQuestion: {
      CQuestionnaire* q = Questionnaire();
      if (!q || index <= 0 || index > q->GetNbreQuestion()) return {};
      return std::to_string(q->GetQuestion(index - 1).GetCodeQuestion());
    }
    default:
      // An index outside the options, such as when nothing is selected, yields the declared
      // default instead of reaching the option lookup.
      if (property.GetOptionCount() > 0)
        return index >= 0 && index < property.GetOptionCount() ? property.GetOptionValueFromIndex(index)
                                                                : property.m_defaultValue;
      return item.GetValueText();
  }
}

// Sends an edited row to the code that stores it, first by what the manager shows and then by
// identifier range. In the screens case the theme range is tested before the extension range, and
// rows outside both, such as version or author, store nothing.
void CViewPropertyManager::OnItemChanged(CPropertyItem* item, CPropertyListCtrl&, int) {
  if (!item) return;
  const std::int16_t id = item->GetIdentifier();
  if (m_kind == kScreens) {
    if (id >= kFirstScreenTheme && id < kFirstScreenTheme + CInternetTheme::PropCount) {
      ApplyScreenTheme(*item);
    } else if (const CKvxObject* page = GetExtensionObject();
               page && id >= kFirstKvx && id < 1000 && id - kFirstKvx < page->GetPropertyCount()) {
      ApplyScreenKvx(page->GetProperty(id - kFirstKvx), *item);
    }
    return;
  }
  if (m_kind == kElements) {
    ApplyElementChange(*item);
    return;
  }
  if (m_kind != kQuestionnaire) return;
  const SPropertyBarHost& host = m_bar.Host();
  if (id >= 0 && id < CInternetTheme::PropCount) {
    std::string text = item->GetValueText();
    // A colour is turned into its decimal number so that it can be compared with the theme's
    // stored text below.
    if (const auto* colour = dynamic_cast<const CPropertyItemColor*>(item)) text = std::to_string(colour->GetColour());
    // Leaving a row unchanged makes no undo step.
    CQuestionnaire* q = Questionnaire();
    if (q && q->GetInternetOptions().Theme.GetPropertyString(id) == text) return;
    if (host.setThemeProperty) host.setThemeProperty(id, text);
    return;
  }
  const CKvxObject* object = GetExtensionObject();
  if (id >= kFirstKvx && id < 1000 && object && id - kFirstKvx < object->GetPropertyCount()) {
    const CKvxObject::CKvxProperty& property = object->GetProperty(id - kFirstKvx);
    const std::string value = KvxValueText(property, *item);
    if (CQuestionnaire* q = Questionnaire()) {
      const auto& stored = q->GetInternetOptions().KvpProperties;
      const auto found = stored.find(property.m_name);
      // The comparison uses the effective value: a property that is not stored and has default "1"
      // makes no undo step when the row says "1" again.
      if ((found != stored.end() ? found->second : property.m_defaultValue) == value) return;
    }
    if (host.setWebExtensionProperty) host.setWebExtensionProperty(property.m_name, property.m_defaultValue, value);
  }
}

// ---- bar ----

CSizingPropertyBar::CSizingPropertyBar(wxWindow* parent, int id, SPropertyBarHost host)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(250, 100)), m_host(std::move(host)) {
  m_grid = new CPropertyListCtrl(this, kIdGrid);
  m_grid->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  m_description = new CPropertyDescriptionWnd(this, kIdDescription);
  m_description->SetMinSize(wxSize(-1, 80));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 7);
  sizer->Add(m_description, 0, wxEXPAND | wxALL, 7);
  SetSizer(sizer);
  // The grid sends the row identifier in wParam and a vector to fill in lParam. The manager fills
  // the caller's vector in place, so the choices are there when the send returns.
  ui::BindMessage(*this, WM_PROPERTY_REQUEST_CHOICES, [this](ui::WPARAM wParam, ui::LPARAM lParam) -> ui::LRESULT {
    auto* choices = ui::FromParam<std::vector<std::string>>(lParam);
    if (m_manager && choices) m_manager->FillChoices(static_cast<std::int16_t>(wParam), *choices);
    return 1;
  });
  ui::BindMessage(*this, WM_PROPERTY_ROW_SELECTED, [this](ui::WPARAM wParam, ui::LPARAM) -> ui::LRESULT {
    OnRowSelected(static_cast<int>(wParam));
    return 0;
  });
}

CSizingPropertyBar::~CSizingPropertyBar() {
  // The grid's editor and rows go before the manager that owns the items.
  m_grid->ResetContent();
  m_grid->SetPropertyItemManager(nullptr);
}

// Forgets the screen view as well, so a later Refresh shows the questionnaire again and not the
// elements of an earlier selection.
void CSizingPropertyBar::ShowQuestionnaire() {
  m_viewWindow = nullptr;
  m_view = nullptr;
  m_kind = CViewPropertyManager::kQuestionnaire;
  Rebuild(std::make_unique<CViewPropertyManager>(*this));
}

void CSizingPropertyBar::ShowScreens(const std::vector<int>& screens) {
  m_viewWindow = nullptr;
  m_view = nullptr;
  m_kind = CViewPropertyManager::kScreens;
  Rebuild(std::make_unique<CViewPropertyManager>(screens, *this));
}

// The window reference is tested before m_view is handed out: the plain interface pointer cannot
// tell by itself that the view is gone.
IScreenSelectionView* CSizingPropertyBar::GetSelectionView() const { return m_viewWindow ? m_view : nullptr; }

void CSizingPropertyBar::ShowSelection(IScreenSelectionView* view) {
  if (!view) {
    ShowQuestionnaire();
    return;
  }
  const std::vector<int> elements = view->SelectedElements();
  if (elements.empty()) {
    ShowScreens({view->SelectionScreenIndex()});
    // The view is kept: its next selection, or a refresh, shows its elements.
    m_viewWindow = view->SelectionWindow();
    // Set after ShowScreens, which clears both members; assigned earlier, the view would be lost.
    m_view = view;
    return;
  }
  std::vector<std::int16_t> kinds;
  // The element types are compared along with the positions, because after a deletion or a reorder
  // the same position can hold an element of another type that needs other rows.
  if (const CEcran* screen = view->SelectionScreen())
    for (int e : elements)
      if (e >= 0 && e < screen->GetNbreElement()) kinds.push_back(screen->GetAdrElement(e)->GetType());
  // The same elements again (after an edit): only the values change, so the
  // row being edited stays where it is.
  if (m_kind == CViewPropertyManager::kElements && m_manager && GetSelectionView() == view &&
      m_manager->GetElements() == elements && m_manager->GetElementKinds() == kinds) {
    m_manager->SetData();
    m_grid->Refresh();
    return;
  }
  m_viewWindow = view->SelectionWindow();
  m_view = view;
  m_kind = CViewPropertyManager::kElements;
  Rebuild(std::make_unique<CViewPropertyManager>(*view, elements, *this));
}

// The screen view's selection again; a screens selection of the list is
// not rebuilt here: the list shows it again.
void CSizingPropertyBar::Refresh() {
  if (IScreenSelectionView* view = GetSelectionView()) {
    // Values an undo put back: the rows are made again.
    m_kind = CViewPropertyManager::kQuestionnaire;
    // With m_kind no longer kElements, the shortcut in ShowSelection for an unchanged selection
    // does not apply and the rows are rebuilt. ShowSelection then sets the real kind again.
    ShowSelection(view);
    return;
  }
  ShowQuestionnaire();
}

void CSizingPropertyBar::LoadLibraryResponseBlocks() {
  // Both libraries are loaded into the same collection, so it is emptied once before the first
  // load and not between the two.
  m_responseBlocks.clear();
  const CIniFile ini;
  m_libraryBlocks.Load(ini.GetLibraryPath(), true, true, m_responseBlocks);
  m_libraryBlocks.Load(ini.GetGlobalLibraryPath(), false, false, m_responseBlocks);
}

// Swaps the manager under the grid. The grid is emptied and detached first because the assignment
// destroys the old manager and with it the items the rows refer to. The new manager's values are
// loaded before it is attached, so the grid takes over rows that are already filled.
void CSizingPropertyBar::Rebuild(std::unique_ptr<CViewPropertyManager> manager) {
  m_grid->ResetContent();
  m_grid->SetPropertyItemManager(nullptr);
  m_manager = std::move(manager);
  m_manager->SetData();
  m_grid->SetValueFraction(0.5);
  m_grid->SetWholeCaptions(true);
  m_grid->ResetContent();
  m_grid->SetPropertyItemManager(m_manager.get());
  m_description->SetDescription({}, {});
}

void CSizingPropertyBar::OnRowSelected(int row) {
  CPropertyItem* item = m_grid->GetPropertyItem(row);
  if (!item) return;
  const std::int16_t id = item->GetIdentifier();
  // Theme rows return here and set no description text; the second range is that of the theme rows
  // of screens.
  if (id < CInternetTheme::PropCount || (id >= 1000 && id < 1000 + CInternetTheme::PropCount)) return;
  std::string text;
  if (id == 26) {
    text = S(64169);
  } else if (id == 40) {
    text = S(64173);
  } else if (id >= CViewPropertyManager::kFirstKvx && m_manager && m_manager->GetExtensionObject() &&
             m_manager->GetKind() == CViewPropertyManager::kElements) {
    // A property's own caption is used as description only for the control of a selected element.
    // Rows of a survey or screen page reach the call below with an empty text, so just their name
    // is shown.
    const CKvxObject& control = *m_manager->GetExtensionObject();
    if (id - CViewPropertyManager::kFirstKvx < control.GetPropertyCount())
      text = control.GetProperty(id - CViewPropertyManager::kFirstKvx).m_caption;
  }
  m_description->SetDescription(item->GetCaption(), text);
}

}  // namespace duvodi
