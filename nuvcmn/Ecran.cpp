/*
 * Implements a screen whose parts follow different copy rules: the plain fields of CEcranData are
 * copied by value, the elements are cloned, and the web options stay shared until EditWebOptions
 * has to change them. A null web options pointer stands for the defaults when comparing and
 * storing. Default captions are worked out from the elements that are not deleted. Archives hold
 * the fields and then the elements, while ReadXML fills a separate screen and moves it into this
 * one at the end.
 */
#include "nuvcmn/Ecran.h"

#include <algorithm>
#include <limits>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/QuestionnaireModel.h"
#include "nuvcmn/XmlText.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/TextForm.h"

NUV_IMPLEMENT_SERIAL(CEcran, CObjet, "CEcran", 1)

using namespace nuv::detail;

CEcran::CEcran(const CEcran& other)
    : CObjet(other), CEcranData(other), m_webOptions(other.m_webOptions), m_questionnaire(other.m_questionnaire) {
  m_elements.reserve(other.m_elements.size());
  for (const auto& e : other.m_elements) m_elements.push_back(std::make_unique<CElement>(*e));
}

CEcran& CEcran::operator=(const CEcran& other) {
  // Without this test, clearing the elements below would destroy the source before it is copied.
  if (this == &other) return *this;
  CEcranData::operator=(other);
  m_webOptions = other.m_webOptions;
  // A screen that already belongs to a questionnaire stays with it; only one without takes the
  // source's.
  if (!m_questionnaire) m_questionnaire = other.m_questionnaire;
  m_elements.clear();
  m_elements.reserve(other.m_elements.size());
  for (const auto& e : other.m_elements) m_elements.push_back(std::make_unique<CElement>(*e));
  return *this;
}

// Moving the CEcranData base touches only that part of `other`, so its remaining members are still
// intact for the initializers after it. The source ends with null web options, that is the
// defaults.
CEcran::CEcran(CEcran&& other) noexcept
    : CObjet(other),
      CEcranData(std::move(other)),
      m_webOptions(std::move(other.m_webOptions)),
      m_questionnaire(other.m_questionnaire),
      m_elements(std::move(other.m_elements)) {}

CEcran& CEcran::operator=(CEcran&& other) noexcept {
  if (this == &other) return *this;
  CEcranData::operator=(std::move(other));
  m_webOptions = std::move(other.m_webOptions);
  if (!m_questionnaire) m_questionnaire = other.m_questionnaire;
  m_elements = std::move(other.m_elements);
  return *this;
}

std::string CEcran::GetCaption(const CQuestionnaire& questionnaire) const {
  // The default caption is computed anew on each call; the text cached in m_caption is not
  // consulted.
  return m_userCaption ? m_caption : GetDefaultCaption(questionnaire);
}

void CEcran::SetCaption(std::string_view text, bool userText) {
  m_caption = CStaticTools::Left(text, kMaxCaption);
  m_userCaption = userText;
}

std::string CEcran::GetDefaultCaption(const CQuestionnaire& questionnaire) const {
  std::string caption;
  // The ids come in ascending order, so the caption follows question ids, not element positions.
  // Ids the questionnaire does not know are skipped; if none is left, a screen with code 7 is
  // called "Ecran 7".
  for (std::int32_t id : GetUsedQuestionIDs()) {
    const CQuestion* q = nullptr;
    if (!questionnaire.FindQuestionById(id, q)) continue;
    if (!caption.empty()) caption += ", ";
    caption += q->GetShortcut();
  }
  if (caption.empty()) caption = "Ecran " + std::to_string(m_codeEcran);
  return CStaticTools::Left(caption, kMaxCaption);
}

void CEcran::CheckDefaultCaption(const CQuestionnaire& questionnaire) {
  if (!m_userCaption) m_caption = GetDefaultCaption(questionnaire);
}

CElement* CEcran::GetAdrElement(int i) {
  return i >= 0 && i < GetNbreElement() ? m_elements[static_cast<std::size_t>(i)].get() : nullptr;
}
const CElement* CEcran::GetAdrElement(int i) const {
  return i >= 0 && i < GetNbreElement() ? m_elements[static_cast<std::size_t>(i)].get() : nullptr;
}

int CEcran::AddElement(std::unique_ptr<CElement> element) {
  if (!element) return -1;
  // A code other than 0 is kept as it comes, without comparing it to the others.
  if (element->m_codeElement == 0) {
    // Elements marked deleted count too, so their codes are not given out again: codes 3 and 9
    // lead to 10.
    std::int32_t highest = 0;
    for (const auto& e : m_elements) highest = std::max(highest, e->m_codeElement);
    // Checked before adding 1, which would overflow. The refused element is destroyed, since this
    // function owns it.
    if (highest == std::numeric_limits<std::int32_t>::max()) {
      if (m_questionnaire) m_questionnaire->SetLastError(
          QuestionnaireError::NoIdLeft, CQuestionnaire::InMessageLanguage("élément d'écran", "screen element"));
      return -1;
    }
    element->m_codeElement = highest + 1;
  }
  m_elements.push_back(std::move(element));
  return GetNbreElement() - 1;
}

std::unique_ptr<CElement> CEcran::RemoveElement(int i) {
  if (i < 0 || i >= GetNbreElement()) return nullptr;
  // Ownership is taken out first, so erase drops only an empty slot. The elements after it move
  // down one index.
  auto e = std::move(m_elements[static_cast<std::size_t>(i)]);
  m_elements.erase(m_elements.begin() + i);
  return e;
}

void CEcran::CopyProperties(const CEcran& s) {
  // The assignment overwrites every field of CEcranData, the code included, so the code is put
  // aside and restored.
  std::int32_t code = m_codeEcran;
  CEcranData::operator=(s);
  m_codeEcran = code;
  m_webOptions = s.m_webOptions;
}

bool CEcran::EstPourCodeQuestion(std::int32_t questionId) const {
  return std::any_of(m_elements.begin(), m_elements.end(),
                     [&](const auto& e) { return !e->m_deleted && e->m_codeQuestion == questionId; });
}

void CEcran::FindEntryPositions(CListeTriee& positions, const CMasqueSaisie*) const {
  // The caller's list is emptied first. Position 0 is a real slot; only negative positions mean
  // that the element answers none.
  positions.RemoveAll();
  for (const auto& e : m_elements)
    if (!e->EstSupprime() && e->m_interviewPosition >= 0) positions.Add(e->m_interviewPosition);
}

int CEcran::GetFirstPositionSaisie() const {
  CListeTriee positions;
  FindEntryPositions(positions);
  return positions.empty() ? -1 : positions.GetAt(0);
}

std::vector<std::int32_t> CEcran::GetUsedQuestionIDs() const {
  std::vector<std::int32_t> ids;
  for (const auto& e : m_elements)
    if (!e->m_deleted && e->m_codeQuestion > 0) ids.push_back(e->m_codeQuestion);
  // unique removes only neighbouring duplicates, so the ids must be sorted first.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

const CInternetOptions& CEcran::DefaultWebOptions() {
  static const CInternetOptions defaults;
  return defaults;
}

CInternetOptions& CEcran::EditWebOptions() {
  // Null gets a fresh default object, a shared one is cloned, and one held by this screen alone is
  // changed in place. After B is copied from A, the first edit of B clones; A is then the sole
  // holder and edits its own without a copy.
  if (!m_webOptions) m_webOptions = std::make_shared<CInternetOptions>();
  else if (m_webOptions.use_count() > 1) m_webOptions = std::make_shared<CInternetOptions>(*m_webOptions);
  return *m_webOptions;
}

void CEcran::SetWebOptions(const CInternetOptions& options) {
  // Handing a screen its current settings changes nothing; in particular, a null pointer stays
  // null when given the defaults.
  if (&options == &GetWebOptions()) return;
  // Puts a new object in place of the old one, so copies that share the old one keep their values.
  m_webOptions = std::make_shared<CInternetOptions>(options);
}

bool CEcran::IsThemePropertyDefined(int id) const {
  return std::find(m_definedThemeProperties.begin(), m_definedThemeProperties.end(), static_cast<std::uint32_t>(id)) !=
         m_definedThemeProperties.end();
}

void CEcran::SetThemeProperty(int id, std::string_view text, bool inherited) {
  if (id < 0 || id >= CInternetTheme::PropCount) return;
  auto& d = m_definedThemeProperties;
  // The old entry goes first, so that setting a property twice lists its id once.
  d.erase(std::remove(d.begin(), d.end(), static_cast<std::uint32_t>(id)), d.end());
  if (inherited) {
    // Puts the default value back as well, so that options without other changes can equal the
    // defaults again and be stored as the default text.
    EditWebOptions().Theme.SetPropertyString(id, CInternetTheme().GetPropertyString(id));
    return;
  }
  if (!EditWebOptions().Theme.SetPropertyString(id, text)) return;
  d.push_back(static_cast<std::uint32_t>(id));
  // Equality compares the list entry by entry, so sorting makes the order of the calls irrelevant.
  std::sort(d.begin(), d.end());
}

void CEcran::SetKvpProperty(std::string_view name, std::string_view value, bool inherited) {
  if (inherited) EditWebOptions().RemoveKvpProperty(name);
  else EditWebOptions().SetKvpProperty(name, value);
}

namespace {

// Most screens keep the default web options: their text form is made once.
const std::string& DefaultWebOptionsText() {
  static const std::string text = CEcran::DefaultWebOptions().ToString();
  return text;
}

std::string WebOptionsText(const CInternetOptions& options) {
  const CInternetOptions& defaults = CEcran::DefaultWebOptions();
  // The address test spares a full comparison when the screen has no options of its own.
  return &options == &defaults || options == defaults ? DefaultWebOptionsText() : options.ToString();
}

}  // namespace

// The elements are not among these fields: Serialize and ReadXML handle them separately.
void CEcran::VisitFields(CFieldVisitor& v) {
  v.Field("Code", m_codeEcran);
  v.Field("Caption", m_caption);
  v.Field("UserCaption", m_userCaption);
  v.Field("Group", m_group);
  v.Field("Deleted", m_deleted);
  v.Field("BackColour", m_backColour);
  v.Field("ForeColour", m_foreColour);
  v.Field("ToolbarColour", m_toolbarColour);
  v.Field("ToolbarPosition", m_toolbarPosition);
  v.Field("BackgroundPicture", m_backgroundPicture);
  v.Field("BackgroundPlacement", m_backgroundPlacement);
  v.Field("ToolbarPicture", m_toolbarPicture);
  v.Field("ToolbarPicturePosition", m_toolbarPicturePosition);
  v.Field("Media1", m_media1);
  v.Field("Media2", m_media2);
  v.Field("TabOrder", m_tabOrder);
  v.Field("SubFormMode", m_subFormMode);
  v.Field("MaxSubForms", m_maxSubForms);
  v.Field("ShiftElementsUp", m_shiftElementsUp);
  v.Field("ShowDisabledElements", m_showDisabledElements);
  v.Field("DefinedTheme", m_definedThemeProperties);
  v.Field("DatabaseId", m_databaseId);
  TextField(
      v, "WebOptions", [&] { return WebOptionsText(GetWebOptions()); },
      [&](const std::string& t) {
        // Going back to null lets screens with default options do without an object of their own.
        if (t == DefaultWebOptionsText()) {
          m_webOptions.reset();
          return true;
        }
        // Reads into a new object, so that copies sharing the previous options are not changed.
        auto read = std::make_shared<CInternetOptions>();
        const bool ok = read->FromString(t);
        // What this gets out of a refused text is kept, while the false result still reports the
        // failure.
        if (!ok) FieldsFromDamagedText(t, *read);
        m_webOptions = std::move(read);
        return ok;
      });
}

void CEcran::Serialize(CArchiveVersion& ar) {
  SerializeFields(ar, *this);
  ar.SerializeArray(m_elements);
  // Copying and comparing dereference the elements without a test, so an empty slot must fail the
  // load here.
  if (ar.IsLoading())
    for (const auto& e : m_elements)
      if (!e) throw CArchiveException(CArchiveException::generic, "a screen element is missing in the archive");
}

void CEcran::WriteXML(CMarkup& xml) const {
  MarkupSink out(xml, 1);
  WriteScreen(out, *this);
}

void CEcran::ReadXML(CMarkup& xml, int& warnings) {
  xml.IntoElem();  // main = <Screen>
  // Starting from a new screen gives fields absent from the XML their defaults instead of this
  // screen's old values.
  CEcran read(m_questionnaire);
  ReadFields(xml, read, warnings);
  // Searching from the first child again finds <Elements> wherever the field reading left the
  // position.
  xml.ResetChildPos();
  if (xml.FindChildElem("Elements")) {
    xml.IntoElem();
    xml.ResetChildPos();
    while (xml.FindChildElem("Element")) {
      xml.IntoElem();
      auto e = std::make_unique<CElement>();
      // An element's reals are its rectangle, which the designer checks on
      // open: a value that is no number must reach that check as damaged.
      XmlFieldReader fields(xml, warnings, &FieldNames<CElement>());
      fields.SetUnreadableRealsDamaged();
      e->VisitFields(fields);
      // Added directly, not through AddElement, so a code of 0 stays 0.
      read.m_elements.push_back(std::move(e));
      // Steps back out so that the next search continues among the sibling elements.
      xml.OutOfElem();
    }
    xml.OutOfElem();
  }
  xml.OutOfElem();
  *this = std::move(read);
}

bool CEcran::operator==(const CEcran& o) const {
  // Options are equal when shared or when their values match, so null equals an object holding the
  // defaults. The questionnaire is not compared.
  if (!(CEcranData::operator==(o) && (m_webOptions == o.m_webOptions || GetWebOptions() == o.GetWebOptions()) &&
        m_elements.size() == o.m_elements.size()))
    return false;
  // The sizes are known to match here, so one index serves both lists; the order of the elements
  // counts.
  for (std::size_t i = 0; i < m_elements.size(); ++i)
    if (!(*m_elements[i] == *o.m_elements[i])) return false;
  return true;
}
