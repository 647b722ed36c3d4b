/*
 * Keeps one routing's data in step with its text and XML forms. VisitFields is the single field
 * list: Serialize hands it to the archive, and the exchange XML is written and read from the same
 * fields. Questions go into the XML by code and by shortcut, and the reader looks the shortcut up
 * in the receiving questionnaire to find the code used there. Reads fill a separate object or list
 * first and replace the target at the end.
 */
#include "nuvcmn/Filtre.h"

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

NUV_IMPLEMENT_SERIAL(CFiltre, CObjet, "CFiltre", 1)

using namespace nuv::detail;

namespace {
// The message getters return references, so a missing message needs a string that outlives the
// call.
const std::string kEmpty;
}

const std::string& CFiltre::GetMessageW() const {
  auto it = m_messages.find(0);
  if (it != m_messages.end()) return it->second;
  return m_messages.empty() ? kEmpty : m_messages.begin()->second;
}

// Unlike GetMessageW, this does not fall back to another language. With a message for language 12
// only, asking for 9 gives the empty string, while GetMessageW gives the text of 12.
const std::string& CFiltre::GetLocalisedMessage(std::uint32_t language) const {
  auto it = m_messages.find(language);
  if (it != m_messages.end()) return it->second;
  it = m_messages.find(0);
  return it != m_messages.end() ? it->second : kEmpty;
}

void CFiltre::SetLocalisedMessage(std::uint32_t language, std::string_view s) {
  // An empty text removes the entry. Stored as an empty string, it would be found first and hide
  // the neutral message.
  if (s.empty()) m_messages.erase(language);
  else m_messages[language] = std::string(s);
}

void CFiltre::SetBornes(double low, double high) {
  m_borne1 = low;
  m_borne2 = high;
  // Bounds and text are set together: SetBornes(1.5, 10) leaves m_modalites as "1.5@10".
  m_modalites = CStaticTools::FormatDoubleAsEnglish("%.16g", low) + "@" + CStaticTools::FormatDoubleAsEnglish("%.16g", high);
}

bool CFiltre::ReadBornes() {
  // A response list such as "1;2" has no '@' and is refused here. Both halves are parsed into
  // locals, so a bad second half leaves both bounds as they were.
  std::size_t at = m_modalites.find('@');
  if (at == std::string::npos) return false;
  double low, high;
  if (!CStaticTools::EstDouble(m_modalites.substr(0, at), low, true) ||
      !CStaticTools::EstDouble(m_modalites.substr(at + 1), high, true))
    return false;
  m_borne1 = low;
  m_borne2 = high;
  return true;
}

// The names are the keys of the stored forms, so renaming one cuts it off from existing data. No
// Since call appears, so every field counts as present from the start. A later field belongs at
// the end behind its own Since, which covers all fields visited after it.
void CFiltre::VisitFields(CFieldVisitor& v) {
  v.Field("Code", m_codeFiltre);
  v.Field("Type", m_typeFiltre);
  v.Field("Start", m_codeQuestionDepart);
  v.Field("Target", m_codeQuestionArrivee);
  v.Field("ConditionKind", m_conditionKind);
  v.Field("Condition", m_condition);
  v.Field("Responses", m_modalites);
  v.Field("Bound1", m_borne1);
  v.Field("Bound2", m_borne2);
  v.Field("Message", m_messages);
  v.Field("BlockingMessage", m_blockingMessage);
  v.Field("IgnoredResponses", m_ignoredReponses);
  v.Field("ListMode", m_listMode);
  v.Field("ValueIfTrue", m_valueIfTrue);
  v.Field("ValueIfFalse", m_valueIfFalse);
  v.Field("Before", m_avant);
  v.Field("During", m_pendant);
  v.Field("After", m_apres);
  v.Field("Edits", m_edits);
  v.Field("EvenWhenSkipped", m_evenWhenSkipped);
  v.Field("Language", m_languageId);
  v.Field("CharSet", m_charSet);
  v.Field("VersionId", m_versionId);
  v.Field("Versions", m_versions);
  v.Field("Description", m_description);
  v.Field("Order", m_orderNumber);
  v.Field("Deleted", m_deleted);
  v.Field("DebugCondition", m_debugCondition);
  v.Field("DebugValueIfTrue", m_debugValueIfTrue);
  v.Field("DebugValueIfFalse", m_debugValueIfFalse);
  v.Field("DatabaseId", m_databaseId);
}

void CFiltre::Serialize(CArchiveVersion& ar) { SerializeFields(ar, *this); }

// ---- Exchange XML ---------------------------------------------------------------

namespace {

std::string ShortcutOf(const CQuestionnaire& q, std::int32_t code) {
  // Zero and the -1 marks for start and end name no question, so they get no shortcut.
  if (code <= 0) return {};
  const CQuestion* question = nullptr;
  return q.FindQuestionById(code, question) ? question->GetShortcut() : std::string();
}

// The code of the question with that shortcut here, else the code as written.
std::int32_t CodeHere(const CQuestionnaire& q, const std::string& shortcut, std::int32_t code) {
  // Without a shortcut the code stays as written, which carries -1 through unchanged.
  if (shortcut.empty()) return code;
  int index = -1;
  return q.FindQuestionByShortcut(shortcut, index) ? q.GetQuestion(index).GetCodeQuestion() : code;
}

}  // namespace

void CFiltre::ToXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire) const {
  xml.AddChildElem("Routing");
  xml.IntoElem();
  WriteFields(xml, const_cast<CFiltre&>(*this));
  // The shortcuts are added while Routing is still the current element; after OutOfElem they would
  // land on its parent.
  std::string start = ShortcutOf(questionnaire, m_codeQuestionDepart);
  std::string target = ShortcutOf(questionnaire, m_codeQuestionArrivee);
  if (!start.empty()) xml.SetAttrib("StartShortcut", start);
  if (!target.empty()) xml.SetAttrib("TargetShortcut", target);
  xml.OutOfElem();
}

bool CFiltre::FromXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire) {
  if (!xml.FindChildElem("Routing")) return false;
  xml.IntoElem();
  CFiltre read;
  int warnings = 0;
  ReadFields(xml, read, warnings);
  // If the source had question 12 with shortcut AGE and AGE is question 40 here, the routing ends
  // up pointing to 40.
  read.m_codeQuestionDepart = CodeHere(questionnaire, xml.GetAttrib("StartShortcut"), read.m_codeQuestionDepart);
  read.m_codeQuestionArrivee = CodeHere(questionnaire, xml.GetAttrib("TargetShortcut"), read.m_codeQuestionArrivee);
  xml.OutOfElem();
  // Assigns the CFiltreData part alone; the CObjet part stays this object's own.
  CFiltreData::operator=(read);
  return true;
}

std::string CFiltre::RoutingsToXML(const ObArray<CFiltre>& routings, const CQuestionnaire& questionnaire) {
  CMarkup xml;
  xml.AddElem("Routings");
  for (const auto& r : routings) r->ToXMLForExchange(xml, questionnaire);
  return xml.GetDoc();
}

bool CFiltre::RoutingsFromXML(std::string_view doc, const CQuestionnaire& questionnaire, ObArray<CFiltre>& out,
                              std::string& error) {
  CMarkup xml;
  if (!xml.SetDoc(doc)) {
    error = "the routings are not well-formed XML: " + xml.GetError();
    return false;
  }
  if (!xml.FindElem() || xml.GetTagName() != "Routings") {
    error = "the text is not a list of routings (root <Routings> expected)";
    return false;
  }
  ObArray<CFiltre> read;
  // Each pass takes the next Routing child, and the first miss ends the list. A root without
  // children is therefore a successful read that empties `out`.
  for (;;) {
    auto r = std::make_unique<CFiltre>();
    if (!r->FromXMLForExchange(xml, questionnaire)) break;
    read.push_back(std::move(r));
  }
  out = std::move(read);
  return true;
}
