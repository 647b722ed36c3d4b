/*
 * Reads web templates from up to two library files into parallel lists and keeps one editable copy
 * beside the chosen entry. Fill takes the local path before the global one, and Save relies on
 * that order when it places a new item. Shown items refer to templates by index, so a template's
 * slot is never removed, only emptied. Select and NewTemplate pass through ConfirmTemplateChange
 * first, since both may replace the edited copy. Save, and Delete for a listed template, write to
 * the library first and touch the lists only once that has worked.
 */
#include "authoring/websettings/WebTemplates.h"

#include "authoring/library/DBLibrary.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/TemplateTables.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi::websettings {

namespace {

// The French text stands in when LoadString fails, so a message box still has something to show.
std::string Text(unsigned id, const char* french) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : std::string(french);
}

// Plain replacement, not printf: a percent sign inside the value has no effect. Just the first %s
// is filled, and a pattern without one comes back unchanged.
std::string Format(std::string pattern, const std::string& value) {
  const auto at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

constexpr const char* kNewName = "Nouveau";

}  // namespace

CWebTemplates::CWebTemplates(const CInternetOptions& settings, std::string localPath,
                             std::string globalPath)
    : m_localPath(std::move(localPath)), m_globalPath(std::move(globalPath)), m_working(settings) {}

// A kind other than kLocal counts as global. The working copy holds default values until Fill
// meets the wanted id.
CWebTemplates::CWebTemplates(int libraryKind, std::int32_t templateId, std::string localPath,
                             std::string globalPath)
    : m_libraryForm(true),
      m_wantedKind(libraryKind == kLocal ? kLocal : kGlobal),
      m_wantedId(templateId),
      m_localPath(std::move(localPath)),
      m_globalPath(std::move(globalPath)) {}

const CInternetOptions* CWebTemplates::Template(int index) const {
  return index >= 0 && index < static_cast<int>(m_templates.size()) ? m_templates[index].get()
                                                                    : nullptr;
}

void CWebTemplates::Fill() {
  FillList(m_localPath, true, kLocal);
  FillList(m_globalPath, false, kGlobal);
}

// Appends without clearing, so a second Fill would list the same templates twice. An empty path,
// or a library that does not open, adds nothing, not even a heading.
void CWebTemplates::FillList(const std::string& path, bool reportErrors, Kind kind) {
  if (path.empty()) return;
  CDBLibrary library(path);
  if (!library.Open(true)) {
    if (reportErrors)
      AfxMessageBox(Format(Text(63686,
                                "Ne peut pas ouvrir le fichier de biblioth\xC3\xA8que. "
                                "Erreur '%s'"),
                           library.GetLastError()),
                    MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<CInternetOptions> read;
  // A library that never held a template has no table: its heading alone.
  if (CTblInternetSetting(CQuestionnaire::kNewestFileVersion, library.GetDatabase())
          .IsTableExisting() &&
      !library.GetInternetTemplateList(read) && reportErrors)
    AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
  m_items.push_back({kind == kLocal ? Text(63829, "Locale") : Text(63830, "Globale"),
                     kind == kLocal ? 0 : 1, 0, kind == kLocal ? -1 : -2});
  const std::size_t firstItem = m_items.size();
  for (auto& t : read) {
    // The index is taken before the template is pushed, so the item and its template agree. The
    // name is copied here because t is moved from just after.
    m_items.push_back({t.Name, 2, 1, static_cast<int>(m_templates.size())});
    m_templates.push_back(std::make_unique<CInternetOptions>(std::move(t)));
    m_kinds.push_back(kind);
  }
  // Choose sets m_currentItem, which ends the loop and also keeps the later global pass from
  // choosing again. A local match therefore wins over an equal global one.
  for (std::size_t i = firstItem; i < m_items.size() && m_currentItem < 0; ++i) {
    const CInternetOptions& t = *m_templates[m_items[i].data];
    if (!m_libraryForm && t == m_working) {
      Choose(static_cast<int>(i));
    } else if (m_libraryForm && kind == m_wantedKind && t.TemplateId == m_wantedId) {
      m_working = t;
      Choose(static_cast<int>(i));
    }
  }
}

void CWebTemplates::Choose(int item) {
  // Headings carry negative data and deleted templates are null. Both clear the choice but leave
  // the working copy and the edit text as they were.
  if (item < 0 || item >= static_cast<int>(m_items.size()) || m_items[item].data < 0 ||
      !m_templates[m_items[item].data]) {
    m_current = -1;
    m_currentItem = -1;
    return;
  }
  m_currentItem = item;
  m_current = m_items[item].data;
  m_working = *m_templates[m_current];
  m_editText = m_working.Name;
  // Comes last so that the callback sees the new choice, working copy and name together.
  if (m_onLoaded) m_onLoaded();
}

bool CWebTemplates::Select(int item) {
  if (item == m_currentItem && item >= 0) return true;
  // The save question may add an item: the choice is kept by what it shows.
  const bool valid = item >= 0 && item < static_cast<int>(m_items.size());
  // Example: with Locale, Globale and X (data 0, item 2), saving a new local template inserts it
  // at 1 and moves X to 3. Looking for data 0 again finds X there, while the old position would
  // give the Globale heading.
  const int data = valid ? m_items[item].data : 0;
  if (!ConfirmTemplateChange()) return false;
  int now = -1;
  for (std::size_t i = 0; valid && i < m_items.size(); ++i)
    if (m_items[i].data == data) now = static_cast<int>(i);
  Choose(now);
  return true;
}

void CWebTemplates::Rename(const std::string& name) {
  m_editText = name;
  m_working.SetName(name);
}

bool CWebTemplates::ConfirmTemplateChange() {
  const CInternetOptions* current = Template(m_current);
  // Any difference counts, not only a new name: page edits are not lost
  // without a word.
  if (!current || *current == m_working) return true;
  switch (AfxMessageBox(Text(63769,
                             "Le mod\xC3\xA8le a \xC3\xA9t\xC3\xA9 modifi\xC3\xA9. "
                             "Souhaitez vous sauver les changements dans la "
                             "biblioth\xC3\xA8que?"),
                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
    // A save that fails or is refused returns false, so the caller stays put and the edits are not
    // overwritten.
    case IDYES:
      return Save();
    case IDNO:
      return true;
    default:
      return false;
  }
}

bool CWebTemplates::NewTemplate() {
  if (!ConfirmTemplateChange()) return false;
  auto created = std::make_unique<CInternetOptions>(m_working);
  created->TemplateId = 0;
  created->SetName(kNewName);
  // Both copies are equal now, so leaving a new template untouched raises no save question. It has
  // no item until Save gives it one.
  m_working = *created;
  m_current = static_cast<int>(m_templates.size());
  m_templates.push_back(std::move(created));
  m_kinds.push_back(kNew);
  m_currentItem = -1;
  m_editText = kNewName;
  return true;
}

bool CWebTemplates::Save() {
  if (m_current < 0 || !m_templates[m_current]) return false;
  Kind target = m_kinds[m_current];
  if (target == kNew)
    target = m_globalPath.empty() ||
                     AfxMessageBox(Text(63831,
                                        "Souhaitez-vous ajouter le mod\xC3\xA8le \xC3\xA0 la "
                                        "biblioth\xC3\xA8que globale ou \xC3\xA0 votre "
                                        "biblioth\xC3\xA8que locale ?"),
                                   MB_YESNO | MB_ICONQUESTION) != IDYES
                 ? kLocal
                 : kGlobal;
  // The name is compared with the templates in memory, within the target library alone. The
  // current one is skipped, or saving under an unchanged name would be refused.
  for (std::size_t i = 0; i < m_templates.size(); ++i)
    if (static_cast<int>(i) != m_current && m_templates[i] && m_kinds[i] == target &&
        m_templates[i]->Name == m_editText) {
      // The literal is split because a hex escape takes in as many hex digits as follow, and "e"
      // is one.
      AfxMessageBox(Text(63834,
                         "Un mod\xC3\xA8le avec le m\xC3\xAAme nom existe d\xC3\xA9j\xC3\xA0 "
                         "dans la base de donn\xC3\xA9"
                         "es"),
                    MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  m_working.SetName(m_editText);
  CDBLibrary library(PathOf(target));
  // The library works on a copy, so a failed save leaves the ids in the working copy and in the
  // list alone.
  CInternetOptions stored = m_working;
  if (m_kinds[m_current] != target) stored.TemplateId = 0;
  if (!library.Open(false) || !library.SaveInternetTemplate(stored)) {
    AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_working = stored;
  *m_templates[m_current] = m_working;
  m_kinds[m_current] = target;
  if (m_currentItem >= 0) {
    m_items[m_currentItem].text = m_working.Name;
    return true;
  }
  // A template stored for the first time gets its item under its library's
  // heading (the heading too when its library had none).
  const int heading = target == kLocal ? -1 : -2;
  // A local item goes just before the Globale heading, or at the end without one; a global item
  // goes at the end. Locale, Globale becomes Locale, Sobre, Globale, with the new item at 1.
  auto at = m_items.end();
  bool hasHeading = false;
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    hasHeading = hasHeading || it->data == heading;
    if (target == kLocal && it->data == -2) {
      at = it;
      break;
    }
  }
  // Inserting invalidates iterators, so the position is taken from the result; adding 1 steps past
  // the new heading.
  if (!hasHeading)
    at = m_items.insert(at, {target == kLocal ? Text(63829, "Locale") : Text(63830, "Globale"),
                             target == kLocal ? 0 : 1, 0, heading}) +
         1;
  at = m_items.insert(at, {m_working.Name, 2, 1, m_current});
  m_currentItem = static_cast<int>(at - m_items.begin());
  return true;
}

bool CWebTemplates::Delete() {
  if (m_current < 0 || !m_templates[m_current]) return false;
  // A template without an item was never stored, so it is dropped without a question or a library
  // call.
  if (m_currentItem >= 0) {
    if (AfxMessageBox(Text(63770,
                           "Etes-vous sur de vouloir supprimer ce mod\xC3\xA8le de la "
                           "biblioth\xC3\xA8que?"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
      return false;
    CDBLibrary library(PathOf(m_kinds[m_current]));
    if (!library.Open(false) || !library.DeleteInternetTemplate(*m_templates[m_current])) {
      AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    m_items.erase(m_items.begin() + m_currentItem);
  }
  // The working copy keeps the deleted template's values.
  m_templates[m_current].reset();
  m_current = -1;
  m_currentItem = -1;
  m_editText.clear();
  return true;
}

}  // namespace duvodi::websettings
