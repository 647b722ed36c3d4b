/*
 * Stores survey transformations as macro actions, saves them as XML and replays them on a survey.
 * An action names its questions by shortcut, and Run looks these up again in the survey it is
 * given, so a macro can be applied to another survey. RunMacroFile ties it together: it decodes
 * the file, reads the actions, reports questions the survey lacks, then runs the actions in file
 * order through the shared engine.
 */
#include "tools/app/MacroActions.h"

#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/XMLTool.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "tools/app/RestructureVerbs.h"
#include "tools/app/ToolsDocument.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

namespace {

constexpr std::string_view kDeclaration = CQuestionnaire::kXmlDeclaration;

}  // namespace

// Built on the first call and shared from then on. The reference is mutable, so a change made
// through it affects every later Run.
CMacroEngine& MacroEngine() {
  static CMacroEngine engine = StandardMacroEngine();
  return engine;
}

CToolsMacroAction::CToolsMacroAction(int kind, const std::vector<std::int32_t>& indexes, std::string shortcut,
                                     std::string caption, std::string responses, bool deleteSource, bool yesNo,
                                     const CQuestionnaire& q)
    : m_kind(kind),
      m_shortcut(std::move(shortcut)),
      m_caption(std::move(caption)),
      m_responses(std::move(responses)),
      m_yesNo(yesNo),
      m_deleteSource(deleteSource) {
  // Indexes outside the questionnaire are dropped silently; the others are turned into shortcuts
  // straight away, while they still match this questionnaire.
  for (const std::int32_t i : indexes)
    if (i >= 0 && i < q.GetNbreQuestion()) m_questions.push_back(q.GetQuestion(i).GetShortcut());
}

// These names are the Type attribute in the file, and ReadMacroActions compares against the same
// words, so both must change together. An unknown kind gives an empty name.
std::string CToolsMacroAction::KindName(int kind) {
  if (kind == kMakeMultiple) return "MakeMultiple";
  if (kind == kMakeLoop) return "MakeLoop";
  return {};
}

void CToolsMacroAction::Write(CMarkup& xml) const {
  xml.AddElem("Action");
  CXMLTool::XMLWriteAttrib(xml, "Type", KindName(m_kind));
  CXMLTool::XMLWriteAttrib(xml, "DeleteSource", m_deleteSource);
  // YesNo concerns MakeMultiple only, and the reader looks for it under the same condition.
  if (m_kind == kMakeMultiple) CXMLTool::XMLWriteAttrib(xml, "YesNo", m_yesNo);
  CXMLTool::XMLWriteAttrib(xml, "Shortcut", m_shortcut);
  if (!m_questions.empty()) {
    xml.AddChildElem("Questions");
    xml.IntoElem();
    for (const auto& shortcut : m_questions) xml.AddChildElem("Question", shortcut);
    xml.OutOfElem();
  }
  CXMLTool::XMLWrite(xml, "Caption", m_caption);
  CXMLTool::XMLWrite(xml, "Responses", m_responses);
}

// Shortcuts are resolved at the moment of running, because an earlier action may have changed the
// questionnaire. Those no longer found are left out without an error, and the engine receives the
// remaining indexes.
bool CToolsMacroAction::Run(CToolsData& data, std::string& error) const {
  const CQuestionnaire* q = data.GetQuestionnaire();
  std::vector<std::int32_t> indexes;
  for (const auto& shortcut : m_questions) {
    const int index = q ? q->FindQuestionByShortcut(shortcut) : -1;
    if (index >= 0) indexes.push_back(index);
  }
  const CMacroEngine& engine = MacroEngine();
  bool ok = false;
  // An engine operation can be unset, so each is tested before the call; an unset one ends in the
  // "not available" error, as does an unknown kind.
  if (m_kind == kMakeLoop && engine.makeLoop)
    ok = engine.makeLoop(data, indexes, m_deleteSource, m_shortcut, m_caption, m_responses, true);
  else if (m_kind == kMakeMultiple && engine.makeMultiple)
    ok = engine.makeMultiple(data, indexes, m_deleteSource, m_shortcut, m_caption, m_responses, true, m_yesNo);
  else {
    error = KindName(m_kind) + ": this operation is not available in this version";
    return false;
  }
  if (!ok) error = KindName(m_kind) + ": the transformation failed";
  return ok;
}

void WriteMacroActions(CMarkup& xml, const MacroActionList& actions) {
  xml.AddElem("Actions");
  xml.IntoElem();
  for (const auto& action : actions) action->Write(xml);
  xml.OutOfElem();
}

std::string MacroFileBytes(const MacroActionList& actions) {
  CMarkup xml;
  WriteMacroActions(xml, actions);
  // The byte order mark FF FE announces UTF-16 little endian, which MacroFileText recognises when
  // reading the file back.
  return "\xFF\xFE" + platform::encoding::Utf8ToUtf16le(std::string(kDeclaration) + xml.GetDoc());
}

// False only when there is no Actions element. An action of unknown type is skipped without a
// warning. A question missing from the target gives a warning and is dropped, but its action is
// kept with the questions that remain.
bool ReadMacroActions(CMarkup& xml, MacroActionList& actions, std::vector<std::string>& warnings,
                      const CQuestionnaire& target) {
  xml.ResetPos();
  if (!xml.FindElem("Actions")) return false;
  xml.IntoElem();
  while (xml.FindElem("Action")) {
    auto action = std::make_unique<CToolsMacroAction>();
    const std::string type = CXMLTool::XMLReadAttrib(xml, "Type");
    if (type == "MakeMultiple")
      action->m_kind = CToolsMacroAction::kMakeMultiple;
    else if (type == "MakeLoop")
      action->m_kind = CToolsMacroAction::kMakeLoop;
    else
      continue;
    CXMLTool::XMLReadAttrib(xml, "DeleteSource", action->m_deleteSource);
    if (action->m_kind == CToolsMacroAction::kMakeMultiple) CXMLTool::XMLReadAttrib(xml, "YesNo", action->m_yesNo);
    CXMLTool::XMLReadAttrib(xml, "Shortcut", action->m_shortcut);
    // The child position is reset before each lookup, so Questions, Caption and Responses may come
    // in any order.
    xml.ResetChildPos();
    if (xml.FindChildElem("Questions")) {
      xml.IntoElem();
      while (xml.FindChildElem("Question")) {
        const std::string shortcut = xml.GetChildData();
        if (target.FindQuestionByShortcut(shortcut) >= 0)
          action->m_questions.push_back(shortcut);
        else
          warnings.push_back(ToolsText(63949, {shortcut}));
      }
      xml.OutOfElem();
    }
    xml.ResetChildPos();
    CXMLTool::XMLRead(xml, "Caption", action->m_caption);
    xml.ResetChildPos();
    CXMLTool::XMLRead(xml, "Responses", action->m_responses);
    actions.push_back(std::move(action));
  }
  xml.OutOfElem();
  return true;
}

// Files edited elsewhere are accepted too: UTF-16 and UTF-8 are known by their marks, and unmarked
// text counts as UTF-8 if it is valid, otherwise as ANSI.
std::string MacroFileText(const std::string& bytes) {
  using namespace platform::encoding;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    return Utf16leToUtf8(std::string_view(bytes).substr(2));
  std::string_view text(bytes);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return IsValidUtf8(text) ? std::string(text) : AnsiToUtf8(text);
}

SMacroRun RunMacroFile(CToolsData& data, const std::string& path, bool exitOnError, bool force) {
  SMacroRun run;
  // Records the error and returns the result so far; the box appears only when someone is there to
  // answer it.
  auto fail = [&](std::string text, bool show) {
    if (show && !exitOnError) AfxMessageBox(text, MB_OK);
    run.errors.push_back(std::move(text));
    run.failed = true;
    return run;
  };
  std::string bytes, why;
  if (!platform::files::ReadFile(path, bytes, &why)) return fail("Le fichier de macro " + path + " ne peut pas être lu : « " + why + " »", true);
  CMarkup xml;
  if (!xml.SetDoc(MacroFileText(bytes))) return fail(ToolsText(61551), true);
  MacroActionList actions;
  std::vector<std::string> warnings;
  const CQuestionnaire* target = data.GetQuestionnaire();
  if (!target || !ReadMacroActions(xml, actions, warnings, *target)) return fail(ToolsText(61551), true);
  // force skips this question and runs the actions with whatever questions were found. Answering
  // no returns without recording an error or setting ran.
  if (!force && !warnings.empty()) {
    std::string joined;
    for (const auto& w : warnings) joined += w + "\r\n";
    // Unattended, a macro that does not fit the survey runs nothing.
    if (exitOnError) return fail(joined, false);
    if (AfxMessageBox(ToolsText(64059, {joined}), MB_YESNO) != IDYES) return run;
  }
  for (const auto& action : actions) {
    std::string error;
    // A failing action is reported; the others still run.
    if (!action->Run(data, error)) {
      run.failed = true;
      run.errors.push_back(error);
    }
  }
  // Means the actions were attempted, not that they succeeded: ran and failed can both be true.
  run.ran = true;
  return run;
}

}  // namespace nuvratools
