/*
 * Loads extension packages: the zip is opened from memory, package.xml is pulled out and its XML
 * fills the name, category and property members. Read brings a file's bytes to ReadFromMemory,
 * which ends in ReadDescription, and that calls the virtual ReadKindAttributes so that a control
 * can pick up its own flags. CKvcControl then answers which questions and elements it suits and
 * converts property text to a map and back. CMediaResource::PrepareKvxObject picks the class by
 * resource type and keeps the object only when the whole read succeeds.
 */
#include "nuvcmn/KvxObject.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/XMLTool.h"
#include "nuvcmn/Zip.h"

namespace {
constexpr const char* kPackageEntry = "package.xml";
}

int CKvxObject::CKvxProperty::GetOptionIndex(std::string_view value) const {
  for (std::size_t i = 0; i < m_options.size(); ++i)
    if (m_options[i].second == value) return static_cast<int>(i);
  return -1;
}

int CKvxObject::FindProperty(std::string_view name) const {
  for (std::size_t i = 0; i < m_properties.size(); ++i)
    if (m_properties[i].m_name == name) return static_cast<int>(i);
  return -1;
}

bool CKvxObject::ReadKindAttributes(const CMarkup&) { return true; }

bool CKvxObject::ReadDescription(std::string_view text) {
  CMarkup xml;
  if (!xml.SetDoc(text) || !xml.FindElem("KvxPackage")) {
    m_lastError = "the package description is not a <KvxPackage> document";
    return false;
  }
  m_name = xml.GetAttrib("Name");
  m_version = xml.GetAttrib("Version");
  m_date = xml.GetAttrib("Date");
  m_author = xml.GetAttrib("Author");
  // Called while the main position is still the root element, because an override reads the root's
  // attributes with GetAttrib.
  if (!ReadKindAttributes(xml)) return false;
  m_categories.clear();
  m_properties.clear();
  while (xml.FindChildElem("Category"))
    m_categories.push_back({xml.GetChildAttrib("Name"), xml.GetChildAttrib("Caption")});
  // The search goes forward from the last match, and after the loop above that is the last
  // Category. Without the reset, properties written before it would be missed.
  xml.ResetChildPos();
  while (xml.FindChildElem("Property")) {
    // Makes the property the main element, so GetAttrib reads it and the Option search runs over
    // its children. OutOfElem turns it back into the child position, from which the outer loop
    // goes on to the next Property.
    xml.IntoElem();
    CKvxProperty p;
    p.m_name = xml.GetAttrib("Name");
    p.m_defaultValue = xml.GetAttrib("Default");
    p.m_caption = xml.GetAttrib("Caption");
    CXMLTool::XMLReadAttrib(xml, "Type", p.m_type);
    CXMLTool::XMLReadAttrib(xml, "Category", p.m_category);
    CXMLTool::XMLReadAttrib(xml, "Visible", p.m_visible);
    while (xml.FindChildElem("Option")) p.m_options.emplace_back(xml.GetChildAttrib("Name"), xml.GetChildAttrib("Value"));
    xml.OutOfElem();
    // One nameless property fails the whole description; the properties read before it stay in
    // m_properties.
    if (p.m_name.empty()) {
      m_lastError = "a property of the package has no name";
      return false;
    }
    m_properties.push_back(std::move(p));
  }
  return true;
}

bool CKvxObject::ReadFromMemory(std::string_view bytes, const std::string& tempFolder) {
  HZIP zip = OpenZipU(bytes, true);
  if (!zip) {
    m_lastError = "the package is not a zip file";
    return false;
  }
  ZIPENTRY entry;
  std::string description;
  // The description is unpacked into its own string, so it can still be parsed after the zip is
  // closed.
  bool ok = FindZipItemW(zip, kPackageEntry, entry) == ZR_OK && UnzipItem(zip, entry.index, description) == ZR_OK;
  if (ok && !tempFolder.empty()) {
    ZIPENTRY count;
    // Index -1 asks for the archive itself: the entry's index field then holds the number of
    // items, which bounds the loop.
    GetZipItemW(zip, -1, count);
    for (int i = 0; i < count.index && ok; ++i) ok = UnzipItemToFolder(zip, i, tempFolder) == ZR_OK;
    if (!ok) m_lastError = "the package's files cannot be unpacked into " + tempFolder;
  } else if (!ok) {
    m_lastError = "the package has no readable package.xml";
  }
  CloseZipU(zip);
  return ok && ReadDescription(description);
}

bool CKvxObject::Read(const std::string& path, const std::string& tempFolder) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    m_lastError = "cannot open " + path;
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  // Both separators count, so "C:\ext\a.kvc" and "/ext/a.kvc" both give "a.kvc"; a path without
  // one is taken whole.
  std::size_t slash = path.find_last_of("/\\");
  m_fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  return ReadFromMemory(s.str(), tempFolder);
}

bool CKvxObject::ReadTextFileFromDirectory(const std::string& folder, const std::string& name, std::string& text) {
  text.clear();
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  std::ifstream in(path + name, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = CStaticTools::FromUTF8(s.str());
  return true;
}

// ---- CKvcControl ------------------------------------------------------------------

bool CKvcControl::ReadKindAttributes(const CMarkup& xml) {
  std::string kind = xml.GetAttrib("Kind");
  // Any value but "page", a missing attribute included, gives 0.
  m_kind = kind == "page" ? 1 : 0;
  struct Flag { const char* name; bool* value; } flags[] = {
      {"Single", &m_single}, {"Multiple", &m_multiple}, {"Numeric", &m_numeric}, {"Open", &m_open},
      {"Open2", &m_open2}, {"Chapter", &m_chapter}, {"RequiresLoop", &m_requiresLoop},
      {"WithoutElement", &m_withoutElement}, {"ResponseBlockA", &m_responseBlockA},
      {"ResponseBlockB", &m_responseBlockB}, {"AcceptsResponseBlocks", &m_acceptsResponseBlocks}};
  for (auto& f : flags) CXMLTool::XMLReadAttrib(xml, f.name, *f.value);
  CXMLTool::XMLReadAttrib(xml, "DefaultWidth", m_defaultWidth);
  CXMLTool::XMLReadAttrib(xml, "DefaultHeight", m_defaultHeight);
  return true;
}

bool CKvcControl::IsQuestionCompatible(std::int32_t questionId, const CQuestionnaire& questionnaire) const {
  const CQuestion* q = nullptr;
  // An id that finds no question stands for no element, so the answer is whether the control works
  // without one.
  if (!questionnaire.FindQuestionById(questionId, q)) return m_withoutElement;
  if (m_requiresLoop) {
    CListe loops;
    int index = -1;
    // IsQuestionInLoop takes a position, not an id, hence this second lookup. Only its result
    // counts here; the loops it lists are not used.
    questionnaire.FindQuestionById(questionId, index);
    if (!questionnaire.IsQuestionInLoop(index, loops)) return false;
  }
  if (q->GetTypeElement() == nuv::kElementChapter) return m_chapter;
  if (q->GetTypeElement() != nuv::kElementQuestion) return false;
  // The order decides: a question that reports itself as open is judged by the open flags alone,
  // even if a later test would match too.
  if (q->EstOuverte()) return m_open || m_open2;
  if (q->EstNumerique()) return m_numeric;
  if (q->GetTypeQuestion() == nuv::kTypeClosed) return q->EstMultiple() ? m_multiple : m_single;
  return false;
}

bool CKvcControl::IsControlCompatible(std::int16_t kind) const {
  switch (kind) {
    case 2: case 7: case 8: return m_single;
    case 3: return m_multiple;
    case 4: return m_numeric;
    case 5: return m_open || m_open2;
    case 18: return m_acceptsResponseBlocks;
    default: return false;
  }
}

bool CKvcControl::PropertiesToMap(std::string_view text, std::map<std::string, std::string>& out) {
  out.clear();
  // Blank text means no properties. It has to be caught here, since the parser refuses a document
  // without a root element.
  if (CStaticTools::Trim(text).empty()) return true;
  CMarkup xml;
  if (!xml.SetDoc(text) || !xml.FindElem("Control")) return false;
  while (xml.FindChildElem("Property")) out[xml.GetChildAttrib("Name")] = xml.GetChildAttrib("Value");
  return true;
}

// The map iterates in name order, so equal maps give equal text whatever order they were filled
// in.
std::string CKvcControl::PropertiesToString(const std::map<std::string, std::string>& properties) {
  CMarkup xml;
  xml.AddElem("Control");
  for (const auto& [name, value] : properties) {
    xml.AddChildElem("Property");
    xml.SetChildAttrib("Name", name);
    xml.SetChildAttrib("Value", value);
  }
  return xml.GetDoc();
}

std::vector<std::int32_t> CZodObject::GetQuestionsInProperties(std::string_view propertyText) const {
  std::vector<std::int32_t> ids;
  std::map<std::string, std::string> values;
  if (!PropertiesToMap(propertyText, values)) return ids;
  for (const auto& p : m_properties) {
    if (p.m_type != CKvxProperty::kQuestion) continue;
    auto it = values.find(p.m_name);
    long id;
    // Absent, non-numeric, zero and negative values are passed over without an error.
    if (it != values.end() && CStaticTools::EstLong(it->second, id) && id > 0) ids.push_back(static_cast<std::int32_t>(id));
  }
  // unique drops only neighbouring repeats, so the sort must come first: 12, 7, 12 becomes 7, 12,
  // 12 and then 7, 12.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// ---- CMediaResource's extension object ---------------------------------------------

bool CMediaResource::PrepareKvxObject(const std::string& tempFolder) {
  if (m_type != kKvc && m_type != kKvp) {
    m_lastError = "the resource is not an extension package";
    return false;
  }
  // The old object goes first, so after a failure further down m_kvx is empty rather than out of
  // date.
  m_kvx.reset();
  // Remembers whether the bytes are loaded by this call: a failed read then clears only those and
  // leaves bytes that were already in memory.
  bool fromFolder = m_memory.empty();
  if (fromFolder && !ReadToMemory(tempFolder)) return false;
  std::unique_ptr<CKvxObject> object;
  if (m_type == kKvp) object = std::make_unique<CKvxPage>();
  else object = std::make_unique<CZodObject>();
  // Set by hand because only Read derives a file name; ReadFromMemory has no path to take it from.
  object->m_fileName = GetFileName();
  if (!object->ReadFromMemory(m_memory, tempFolder)) {
    m_lastError = object->GetLastError();
    if (fromFolder) m_memory.clear();
    return false;
  }
  m_kvx = std::move(object);
  return true;
}
