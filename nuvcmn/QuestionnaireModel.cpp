// CQuestionnaire's routings, screens, screen groups, media resources and web
// settings: access, copies, removal of deleted objects and the file parts.
#include "nuvcmn/QuestionnaireModel.h"

#include <algorithm>
#include <limits>
#include <map>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/XmlText.h"

using namespace nuv::detail;

// The access of the parts to the questionnaire's lists.
struct CQuestionnaireModelIO {
  // Read parts may hold any codes: the highest are found again.
  static ObArray<CFiltre>& Routings(CQuestionnaire& q) {
    q.ForgetHighestCodes();
    return q.m_filtres;
  }
  // Forgetting on each access also covers the writers, which come through here with a const_cast.
  // The price is one new scan of the list at the next numbering.
  static ObArray<CEcran>& Screens(CQuestionnaire& q) {
    q.ForgetHighestCodes();
    return q.m_ecrans;
  }
  static ObArray<CScreenGroup>& Groups(CQuestionnaire& q) { return q.m_screenGroups; }
  static ObArray<CMediaResource>& Resources(CQuestionnaire& q) { return q.m_resources; }
};

namespace {

// Access by index that answers a negative or too large index with null, so callers test the
// pointer. The list keeps ownership: the pointer is good until the object is removed or the list
// is replaced.
template <class T>
T* At(ObArray<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
template <class T>
const T* At(const ObArray<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
// The lists hold unique_ptr and can't be copied as they are, so each object is cloned by its copy
// constructor. A null entry would be dereferenced here; the Add methods and SerializeList keep
// nulls out of the lists.
template <class T>
ObArray<T> DeepCopy(const ObArray<T>& list) {
  ObArray<T> out;
  out.reserve(list.size());
  for (const auto& p : list) out.push_back(std::make_unique<T>(*p));
  return out;
}
// Compares by value and in order: the same objects in another order are unequal. The size test
// comes first because the loop indexes b up to a's size.
template <class T>
bool SameList(const ObArray<T>& a, const ObArray<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(*a[i] == *b[i])) return false;
  return true;
}

// Old index -> new index after dropping flagged objects (-1 for dropped ones).
template <class T>
std::vector<int> DropDeleted(ObArray<T>& list) {
  // With the second of three objects deleted, the map becomes 0, -1, 1. The objects kept stay in
  // their order, and the dropped ones are destroyed when the old list is overwritten at the end.
  std::vector<int> map(list.size(), -1);
  ObArray<T> kept;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i]->IsDeleted()) {
      // Taken before the push_back, while the size of the new list is still the position this
      // object is about to get.
      map[i] = static_cast<int>(kept.size());
      kept.push_back(std::move(list[i]));
    }
  list = std::move(kept);
  return map;
}

// Carries an index held by another object through an old-to-new map. Negative values stay as they
// are, and an index past the map's end becomes -1. With the map 0, -1, 1, index 2 becomes 1, index
// 1 becomes -1 and index 7 becomes -1.
template <class I>
void Remap(I& index, const std::vector<int>& map) {
  if (index >= 0) index = index < static_cast<I>(map.size()) ? static_cast<I>(map[static_cast<std::size_t>(index)]) : -1;
}

}  // namespace

// ---- Routings -------------------------------------------------------------------------

const CFiltre& CQuestionnaire::GetFiltre(int i) const { return nuv::ItemAt(m_filtres, i, "GetFiltre"); }
CFiltre* CQuestionnaire::GetAdrFiltre(int i) { return At(m_filtres, i); }

void CQuestionnaire::DeleteRoutings() {
  m_filtres.clear();
  // The cached highest code belongs to the list just emptied. After routings up to code 12 are
  // deleted, the next new one gets 1 and not 13.
  ForgetHighestCodes();
}
void CQuestionnaire::DeleteScreens() {
  m_ecrans.clear();
  ForgetHighestCodes();
}

// Found on demand and then kept: a negative cached value means not known yet. The scan starts from
// 0, so an empty list gives 0 and the first code handed out is 1.
std::int32_t CQuestionnaire::HighestRoutingCode() const {
  if (m_highestRoutingCode < 0) {
    m_highestRoutingCode = 0;
    for (const auto& f : m_filtres) m_highestRoutingCode = std::max(m_highestRoutingCode, f->GetCodeFiltre());
  }
  return m_highestRoutingCode;
}

// Same scheme as for the routings. Screens flagged as deleted count too, so their codes are not
// given out again while they are still in the list.
std::int32_t CQuestionnaire::HighestScreenCode() const {
  if (m_highestScreenCode < 0) {
    m_highestScreenCode = 0;
    for (const auto& e : m_ecrans) m_highestScreenCode = std::max(m_highestScreenCode, e->GetCodeEcran());
  }
  return m_highestScreenCode;
}
void CQuestionnaire::DeleteScreenGroups() { m_screenGroups.clear(); }
void CQuestionnaire::DeleteResources() { m_resources.clear(); }
// The raw pointer forms take ownership at once. The object is freed even when it is refused with
// -1, so the caller must neither delete it nor use it after a failure.
int CQuestionnaire::AddFiltre(CFiltre* routing) { return AddFiltre(std::unique_ptr<CFiltre>(routing)); }
int CQuestionnaire::AddEcran(CEcran* screen) { return AddEcran(std::unique_ptr<CEcran>(screen)); }
int CQuestionnaire::AddScreenGroup(CScreenGroup* group) { return AddScreenGroup(std::unique_ptr<CScreenGroup>(group)); }
int CQuestionnaire::AddResource(CMediaResource* resource) {
  return AddResource(std::unique_ptr<CMediaResource>(resource));
}

// Appends the routing and returns its index, or -1 for null. Code 0 asks for a new code, the
// highest plus 1: with codes 3 and 7 present it becomes 8. A code that is already set is kept and
// not compared with the others.
int CQuestionnaire::AddFiltre(std::unique_ptr<CFiltre> routing) {
  if (!routing) return -1;
  const std::int32_t highest = HighestRoutingCode();
  if (routing->GetCodeFiltre() == 0) {
    // The highest code plus 1 would overflow here. The list and the cache stay as they were, and
    // the refused routing is destroyed on return.
    if (highest == std::numeric_limits<std::int32_t>::max()) {
      SetLastError(QuestionnaireError::NoIdLeft, InMessageLanguage("consigne", "routing"));
      return -1;
    }
    routing->SetCodeFiltre(highest + 1);
  }
  // Keeps the cache right without a new scan. It has to stand before the move below, which leaves
  // the local pointer null.
  m_highestRoutingCode = std::max(highest, routing->GetCodeFiltre());
  m_filtres.push_back(std::move(routing));
  return GetNbreFiltre() - 1;
}

// The first match wins when a code occurs twice. Routings flagged as deleted are found as well.
int CQuestionnaire::FindRoutingById(std::int32_t id) const {
  for (std::size_t i = 0; i < m_filtres.size(); ++i)
    if (m_filtres[i]->GetCodeFiltre() == id) return static_cast<int>(i);
  return -1;
}

// Gives the routing back to the caller, who owns it from then on; null for an index out of range.
// The routings behind it move down by one, so indexes kept elsewhere no longer fit.
std::unique_ptr<CFiltre> CQuestionnaire::RemoveRouting(int i) {
  if (!At(m_filtres, i)) return nullptr;
  // Moved out first, because the erase would destroy the object together with its slot.
  auto r = std::move(m_filtres[static_cast<std::size_t>(i)]);
  m_filtres.erase(m_filtres.begin() + i);
  // The routing taken out may have been the one with the highest code.
  ForgetHighestCodes();
  return r;
}

void CQuestionnaire::SortRoutings() {
  // By the position of the start question ("start of the questionnaire" first), then by order number.
  auto position = [this](std::int32_t code) {
    if (code == -1) return -1;
    int index = -1;
    // A code that no question has gives the question count, one past the last index, and so sorts
    // to the end. With 10 questions, starts at the beginning, at question index 4 and at an
    // unknown code rank as -1, 4 and 10.
    return FindQuestionById(code, index) ? index : GetNbreQuestion();
  };
  // A stable sort, so routings with the same start and the same order number keep the order they
  // have now.
  std::stable_sort(m_filtres.begin(), m_filtres.end(), [&](const auto& a, const auto& b) {
    int pa = position(a->GetCodeQuestionDepart()), pb = position(b->GetCodeQuestionDepart());
    if (pa != pb) return pa < pb;
    return a->m_orderNumber < b->m_orderNumber;
  });
}

// ---- Screens and groups ----------------------------------------------------------------

const CEcran& CQuestionnaire::GetEcran(int i) const { return nuv::ItemAt(m_ecrans, i, "GetEcran"); }
CEcran* CQuestionnaire::GetAdrEcran(int i) { return At(m_ecrans, i); }

// Numbers the screen as AddFiltre numbers a routing: code 0 is replaced by the highest plus 1,
// another code is kept, and -1 means refused.
int CQuestionnaire::AddEcran(std::unique_ptr<CEcran> screen) {
  if (!screen) return -1;
  const std::int32_t highest = HighestScreenCode();
  if (screen->GetCodeEcran() == 0) {
    if (highest == std::numeric_limits<std::int32_t>::max()) {
      SetLastError(QuestionnaireError::NoIdLeft, InMessageLanguage("écran", "screen"));
      return -1;
    }
    screen->SetCodeEcran(highest + 1);
  }
  m_highestScreenCode = std::max(highest, screen->GetCodeEcran());
  // The screen points back to its questionnaire. AttachModelParts does the same for whole lists
  // that were copied or moved.
  screen->SetQuestionnaire(this);
  m_ecrans.push_back(std::move(screen));
  return GetNbreEcran() - 1;
}

const CScreenGroup& CQuestionnaire::GetScreenGroup(int i) const { return nuv::ItemAt(m_screenGroups, i, "GetScreenGroup"); }
CScreenGroup* CQuestionnaire::GetAdrScreenGroup(int i) { return At(m_screenGroups, i); }

// No id is given here, unlike for screens: the group keeps the one it came with, and a caller who
// needs a new one creates it first.
int CQuestionnaire::AddScreenGroup(std::unique_ptr<CScreenGroup> group) {
  if (!group) return -1;
  group->SetQuestionnaire(this);
  m_screenGroups.push_back(std::move(group));
  return GetScreenGroupCount() - 1;
}

int CQuestionnaire::AddScreenGroupFromSettings(const CGenerationSettings& settings, bool createId) {
  auto group = std::make_unique<CScreenGroup>();
  group->m_settings = settings;
  group->SetName(settings.GetTemplateName());
  // An id of 0 counts as none, so one is created even without createId. Any other id stays as it
  // came with the settings unless createId asks for a new one.
  if (createId || settings.m_id == 0) group->CreateID(this);
  return AddScreenGroup(std::move(group));
}

int CQuestionnaire::FindScreenGroupById(std::int32_t id) const {
  for (std::size_t i = 0; i < m_screenGroups.size(); ++i)
    if (m_screenGroups[i]->GetID() == id) return static_cast<int>(i);
  return -1;
}

// The index is written on a match alone, so the caller's value survives a failed search. Deleted
// groups are passed over here, while FindScreenGroupById still finds them.
bool CQuestionnaire::FindScreenGroupByName(std::string_view name, int& index) const {
  for (std::size_t i = 0; i < m_screenGroups.size(); ++i)
    if (!m_screenGroups[i]->IsDeleted() && m_screenGroups[i]->GetName() == name) {
      index = static_cast<int>(i);
      return true;
    }
  return false;
}

// Replaces the screens and groups by clones of the source's. Routings, resources and web settings
// stay this questionnaire's own.
void CQuestionnaire::CopyScreenInformation(const CQuestionnaire& source) {
  // Copying from itself would replace each screen and group by a clone and make pointers to the
  // present ones invalid.
  if (&source == this) return;
  m_ecrans = DeepCopy(source.m_ecrans);
  m_screenGroups = DeepCopy(source.m_screenGroups);
  ForgetHighestCodes();
  // The clones were made from the source's objects, so their back pointers are set to this
  // questionnaire.
  AttachModelParts();
}

void CQuestionnaire::UpgradeScreenGroups() {
  // A questionnaire of version 499 is upgraded, one of version 500 is not. The version must
  // therefore be known before this is called.
  if (GetFileVersion() >= 500) return;
  for (auto& g : m_screenGroups) {
    // The values below replace whatever the group held; nothing is merged, and deleted groups are
    // treated like the others.
    CGenerationSettings& s = g->m_settings;
    s.SetTemplateName("Ecrans");
    s.SetInternetScreens(true);
    s.SetWindowsScreens(true);
    s.SetScripts("true");
    s.m_changed = true;
  }
}

// ---- Resources ------------------------------------------------------------------------------

const CMediaResource& CQuestionnaire::GetResource(int i) const { return nuv::ItemAt(m_resources, i, "GetResource"); }
CMediaResource* CQuestionnaire::GetAdrResource(int i) { return At(m_resources, i); }

// Screens, elements and responses refer to resources by index, so a new one goes to the end and
// leaves those indexes valid.
int CQuestionnaire::AddResource(std::unique_ptr<CMediaResource> resource) {
  if (!resource) return -1;
  m_resources.push_back(std::move(resource));
  return GetResourceCount() - 1;
}

// The path must match exactly, including case and separators. Deleted resources are passed over.
int CQuestionnaire::FindResourceByPath(std::string_view path) const {
  for (std::size_t i = 0; i < m_resources.size(); ++i)
    if (!m_resources[i]->IsDeleted() && m_resources[i]->GetPath() == path) return static_cast<int>(i);
  return -1;
}

// Numbers the resources as if the deleted ones were gone, but removes nothing, and returns how
// many remain. With the second of three deleted, the numbers are 0, -1, 1 and the result is 2.
// They go stale once a resource is added or its deleted flag changes, so call this again before
// FindResourceByNewIndex.
int CQuestionnaire::FindResourcesNewIndex() {
  int next = 0;
  for (auto& r : m_resources) r->SetNewIndex(r->IsDeleted() ? -1 : next++);
  return next;
}

int CQuestionnaire::FindResourceByNewIndex(int newIndex) const {
  // Deleted resources carry -1, so a search for -1 would otherwise return one of them.
  if (newIndex < 0) return -1;
  for (std::size_t i = 0; i < m_resources.size(); ++i)
    if (m_resources[i]->GetNewIndex() == newIndex) return static_cast<int>(i);
  return -1;
}

int CQuestionnaire::FindSurveyKvp() const {
  const std::string& main = m_internetOptions->MainKvp;
  // Without this test, a resource with an empty name would match the empty setting.
  if (main.empty()) return -1;
  for (std::size_t i = 0; i < m_resources.size(); ++i) {
    const CMediaResource& r = *m_resources[i];
    if (!r.IsDeleted() && r.GetType() == CMediaResource::kKvp && (r.GetFileName() == main || r.GetName() == main))
      return static_cast<int>(i);
  }
  return -1;
}

// Goes on after a failure so that the remaining resources are still prepared. With several
// failures, the last error names the last one.
bool CQuestionnaire::PrepareExtensions() {
  bool ok = true;
  for (auto& r : m_resources) {
    if (r->IsDeleted() || (r->GetType() != CMediaResource::kKvc && r->GetType() != CMediaResource::kKvp)) continue;
    if (!r->PrepareKvxObject(m_temporaryPath)) {
      ok = false;
      m_lastError = r->GetName() + ": " + r->GetLastError();
    }
  }
  return ok;
}

// ---- Copies, comparison, removal -------------------------------------------------------------

void CQuestionnaire::CopyModelParts(const CQuestionnaire& o) {
  // Back pointers are not set here: the copied screens and groups need AttachModelParts
  // afterwards.
  m_filtres = DeepCopy(o.m_filtres);
  m_ecrans = DeepCopy(o.m_ecrans);
  m_screenGroups = DeepCopy(o.m_screenGroups);
  m_resources = DeepCopy(o.m_resources);
  m_internetOptions = std::make_unique<CInternetOptions>(*o.m_internetOptions);
  ForgetHighestCodes();
}

void CQuestionnaire::MoveModelParts(CQuestionnaire& o) {
  m_filtres = std::move(o.m_filtres);
  m_ecrans = std::move(o.m_ecrans);
  m_screenGroups = std::move(o.m_screenGroups);
  m_resources = std::move(o.m_resources);
  m_internetOptions = std::move(o.m_internetOptions);
  // A source that was itself moved from has no settings object left. Readers dereference this
  // pointer without a test, so it must not stay null.
  if (!m_internetOptions) m_internetOptions = std::make_unique<CInternetOptions>();
  ForgetHighestCodes();
  // The other questionnaire's codes no longer describe its lists. It is also left without web
  // settings until it is cleared or assigned again.
  o.ForgetHighestCodes();
}

void CQuestionnaire::ClearModelParts() {
  m_filtres.clear();
  m_ecrans.clear();
  m_screenGroups.clear();
  m_resources.clear();
  // A default object and not null, for the same reason as in MoveModelParts.
  m_internetOptions = std::make_unique<CInternetOptions>();
  ForgetHighestCodes();
}

void CQuestionnaire::AttachModelParts() {
  for (auto& e : m_ecrans) e->SetQuestionnaire(this);
  for (auto& g : m_screenGroups) g->SetQuestionnaire(this);
}

// The cached highest codes are left out: they tell what has been scanned so far and not what the
// questionnaire holds.
bool CQuestionnaire::EqualModelParts(const CQuestionnaire& o) const {
  return SameList(m_filtres, o.m_filtres) && SameList(m_ecrans, o.m_ecrans) &&
         SameList(m_screenGroups, o.m_screenGroups) && SameList(m_resources, o.m_resources) &&
         *m_internetOptions == *o.m_internetOptions;
}

// Takes the flagged objects out for good and rewrites the indexes that refer to them. Pointers to
// the removed objects and indexes held by callers are no longer valid afterwards.
void CQuestionnaire::RemoveDeletedModelParts() {
  ForgetHighestCodes();
  DropDeleted(m_filtres);
  // Elements first, then screens and groups (groups and screens refer to each other by index).
  for (auto& e : m_ecrans) {
    // Goes backward, so that a removal does not shift the elements still to be tested.
    for (int i = e->GetNbreElement(); i-- > 0;)
      if (e->GetAdrElement(i)->EstSupprime()) e->RemoveElement(i);
  }
  // Both lists are shortened first, so the loops below touch the survivors alone, each with the
  // map of the other list.
  std::vector<int> groups = DropDeleted(m_screenGroups);
  std::vector<int> screens = DropDeleted(m_ecrans);
  for (auto& g : m_screenGroups) {
    std::vector<std::int32_t> kept;
    // A group that lists screens 0, 1 and 2, with screen 1 deleted, ends up with 0 and 1: the
    // dropped one goes and screen 2 takes its new index.
    for (std::int32_t s : g->m_screens) {
      Remap(s, screens);
      if (s >= 0) kept.push_back(s);
    }
    g->m_screens = std::move(kept);
  }
  // A screen whose group was deleted ends up with group -1.
  for (auto& e : m_ecrans) Remap(e->m_group, groups);
  // Resources are referred to by index from responses, screens and elements.
  std::vector<int> resources = DropDeleted(m_resources);
  for (auto& q : m_questions)
    for (int i = 0; i < q->GetNbreModalite(); ++i) Remap(q->GetAdrModalite(i)->m_picture, resources);
  for (auto& e : m_ecrans) {
    for (std::int32_t* r : {&e->m_backgroundPicture, &e->m_toolbarPicture, &e->m_media1, &e->m_media2}) Remap(*r, resources);
    for (int i = 0; i < e->GetNbreElement(); ++i) Remap(e->GetAdrElement(i)->m_resource, resources);
  }
}

// Gives the index of each screen as the file will number it, with -1 for deleted ones: four
// screens with the second deleted give 0, -1, 1, 2. An empty result means that no screen is
// deleted and the present indexes can be written as they are.
std::vector<int> CQuestionnaire::WrittenScreenIndexes() const {
  std::vector<int> written;
  if (std::none_of(m_ecrans.begin(), m_ecrans.end(), [](const auto& e) { return e->IsDeleted(); })) return written;
  written.reserve(m_ecrans.size());
  int next = 0;
  for (const auto& e : m_ecrans) written.push_back(e->IsDeleted() ? -1 : next++);
  return written;
}

// Works on a copy, so saving leaves the group in memory with its indexes and its deleted screens.
// The map must come from WrittenScreenIndexes with no change to the screens in between.
std::unique_ptr<CScreenGroup> CQuestionnaire::WrittenScreenGroup(int group, const std::vector<int>& written) const {
  auto copy = std::make_unique<CScreenGroup>(GetScreenGroup(group));
  if (written.empty()) return copy;
  std::vector<std::int32_t> kept;
  for (std::int32_t s : copy->m_screens) {
    Remap(s, written);
    if (s >= 0) kept.push_back(s);
  }
  copy->m_screens = std::move(kept);
  return copy;
}

// ---- File parts ------------------------------------------------------------------------------

namespace nuv::detail {

using IO2 = CQuestionnaireModelIO;

namespace {

// Writers share their field visits with the readers and so need non-const access. It is meant for
// the writing side, where field values stay as they are.
template <class T>
T& Mut(const T& t) { return const_cast<T&>(t); }

// An empty list writes nothing, not even its tag. Flagged objects are not filtered out here;
// WriteScreens does that for the screens.
template <class Sink, class T>
void WriteSimpleList(Sink& out, const char* listTag, const char* itemTag, const ObArray<T>& items) {
  if (items.empty()) return;
  out.Open(listTag);
  for (const auto& item : items) {
    out.Open(itemTag);
    out.Fields(*item);
    out.Close();
  }
  out.Close();
}

template <class Sink>
void WriteRoutings(const CQuestionnaire& q, Sink& out) {
  WriteSimpleList(out, "Routings", "Routing", IO2::Routings(Mut(q)));
}
template <class Sink>
void WriteResources(const CQuestionnaire& q, Sink& out) {
  WriteSimpleList(out, "Resources", "Resource", IO2::Resources(Mut(q)));
}
template <class Sink>
void WriteScreenGroups(const CQuestionnaire& q, Sink& out) {
  // The groups must use the numbering that WriteScreens produces. Without deleted screens the list
  // is written directly, which saves copying the groups.
  const std::vector<int> written = q.WrittenScreenIndexes();
  if (written.empty()) {
    WriteSimpleList(out, "ScreenGroups", "ScreenGroup", IO2::Groups(Mut(q)));
    return;
  }
  ObArray<CScreenGroup> groups;
  for (int i = 0; i < q.GetScreenGroupCount(); ++i) groups.push_back(q.WrittenScreenGroup(i, written));
  WriteSimpleList(out, "ScreenGroups", "ScreenGroup", groups);
}
// Deleted screens are left out: the groups above number the others.
template <class Sink>
void WriteScreens(const CQuestionnaire& q, Sink& out) {
  // The tag is opened at the first screen really written, so a list of deleted screens alone
  // leaves no empty element.
  bool open = false;
  for (int i = 0; i < q.GetNbreEcran(); ++i) {
    const CEcran& s = q.GetEcran(i);
    if (s.IsDeleted()) continue;
    if (!open) out.Open("Screens");
    open = true;
    WriteScreen(out, s);
  }
  if (open) out.Close();
}
template <class Sink>
void WriteInternetOptions(const CQuestionnaire& q, Sink& out) {
  if (q.GetInternetOptions() == CInternetOptions()) return;
  out.Open("InternetOptions");
  out.Fields(Mut(q.GetInternetOptions()));
  out.Close();
}

// Expects the list element as the current one. The cursor goes into each item so that ReadFields
// sees it as current, and comes out again to look for the next; children with other tags are
// passed over.
template <class T>
void ReadSimpleList(CMarkup& xml, const char* itemTag, ObArray<T>& items, int& warnings) {
  items.clear();
  xml.ResetChildPos();
  while (xml.FindChildElem(itemTag)) {
    xml.IntoElem();
    auto item = std::make_unique<T>();
    ReadFields(xml, *item, warnings);
    items.push_back(std::move(item));
    xml.OutOfElem();
  }
}

template <class T>
void SerializeList(CArchiveVersion& ar, ObArray<T>& items) {
  ar.SerializeArray(items);
  // An archive can yield a null object. It is stopped here because the copies, comparisons and
  // searches dereference the items without a test.
  if (ar.IsLoading())
    for (const auto& p : items)
      if (!p) throw CArchiveException(CArchiveException::generic, "an object is missing in the archive");
}

}  // namespace

// The functions from here on are the entries of the table in GetQuestionnaireParts. Tree and text
// use the same template, so a change to one form reaches the other.
void WriteRoutingsPart(const CQuestionnaire& q, CMarkup& xml) {
  MarkupSink out(xml);
  WriteRoutings(q, out);
}
void WriteRoutingsText(const CQuestionnaire& q, TextSink& out) { WriteRoutings(q, out); }
void ReadRoutingsPart(CQuestionnaire& q, CMarkup& xml, int& w) { ReadSimpleList(xml, "Routing", IO2::Routings(q), w); }
void SerializeRoutingsPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string&) {
  SerializeList(ar, IO2::Routings(q));
}

void WriteResourcesPart(const CQuestionnaire& q, CMarkup& xml) {
  MarkupSink out(xml);
  WriteResources(q, out);
}
void WriteResourcesText(const CQuestionnaire& q, TextSink& out) { WriteResources(q, out); }
void ReadResourcesPart(CQuestionnaire& q, CMarkup& xml, int& w) { ReadSimpleList(xml, "Resource", IO2::Resources(q), w); }
void SerializeResourcesPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string&) {
  SerializeList(ar, IO2::Resources(q));
}

void WriteScreenGroupsPart(const CQuestionnaire& q, CMarkup& xml) {
  MarkupSink out(xml);
  WriteScreenGroups(q, out);
}
void WriteScreenGroupsText(const CQuestionnaire& q, TextSink& out) { WriteScreenGroups(q, out); }
void ReadScreenGroupsPart(CQuestionnaire& q, CMarkup& xml, int& w) {
  ReadSimpleList(xml, "ScreenGroup", IO2::Groups(q), w);
}
void SerializeScreenGroupsPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string&) {
  SerializeList(ar, IO2::Groups(q));
}

void WriteScreensPart(const CQuestionnaire& q, CMarkup& xml) {
  MarkupSink out(xml);
  WriteScreens(q, out);
}
void WriteScreensText(const CQuestionnaire& q, TextSink& out) { WriteScreens(q, out); }
void ReadScreensPart(CQuestionnaire& q, CMarkup& xml, int& warnings) {
  auto& screens = IO2::Screens(q);
  screens.clear();
  xml.ResetChildPos();
  while (xml.FindChildElem("Screen")) {
    // The screen reads itself from the child position, so the cursor does not enter the element
    // here as it does in ReadSimpleList.
    auto s = std::make_unique<CEcran>(&q);
    s->ReadXML(xml, warnings);
    screens.push_back(std::move(s));
  }
}
void SerializeScreensPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string&) {
  SerializeList(ar, IO2::Screens(q));
  // Needed after loading, when the list holds newly read screens. When storing, it sets the
  // pointer to the questionnaire being written.
  for (auto& s : IO2::Screens(q)) s->SetQuestionnaire(&q);
}

void WriteInternetOptionsPart(const CQuestionnaire& q, CMarkup& xml) {
  MarkupSink out(xml);
  WriteInternetOptions(q, out);
}
void WriteInternetOptionsText(const CQuestionnaire& q, TextSink& out) { WriteInternetOptions(q, out); }
void ReadInternetOptionsPart(CQuestionnaire& q, CMarkup& xml, int& warnings) {
  // Read into a fresh object, so a field that is absent takes its default and not the value of
  // earlier settings.
  CInternetOptions o;
  ReadFields(xml, o, warnings);
  q.GetInternetOptions() = o;
}
void SerializeInternetOptionsPart(CQuestionnaire& q, CArchiveVersion& ar, const std::string&) {
  if (ar.IsStoring()) {
    ar.WriteString(q.GetInternetOptions().ToString());
    return;
  }
  std::string error;
  CInternetOptions o;
  // The archive holds the settings as one string. A string that can't be parsed throws before the
  // questionnaire's own settings are touched.
  if (!o.FromString(ar.ReadString(), &error)) throw CArchiveException(CArchiveException::generic, error);
  q.GetInternetOptions() = o;
}

}  // namespace nuv::detail
