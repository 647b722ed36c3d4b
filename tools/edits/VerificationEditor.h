// The verification script editor's page and texts, without its window: the
// page built from its template with every text escaped for where it goes,
// written to a file of its own, the calls the host sends the page, the
// commands the page sends back, compile errors as lines and columns, the
// script file's bytes and the generated default checks.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

class CQuestionnaire;
class CPrecompiledScript;

namespace nuvratools {

// Text inside an HTML element or a quoted attribute value: & < > " ' as
// character references, so that "</textarea>" stays text.
std::string HtmlText(std::string_view text);
// Text inside a JavaScript string literal in either quotes, in a page:
// backslashes, quotes and line ends escaped, and < > & as \u escapes so
// that no "</script>" ends the block.
std::string JsString(std::string_view text);

// A 0-based line and column (in letters) of the editor.
struct SLineCh {
  int line = 0;
  int ch = 0;
  bool operator==(const SLineCh&) const = default;
};
// The line and column of a 0-based letter position of `text`; a position at
// or past the end gives the end's.
SLineCh PositionToLineCh(std::string_view text, int position);

// "{shortcut : '...', type : '...'}" for each question, joined by ",\r\n".
std::string QuestionsAsJson(const CQuestionnaire& q);
// The template with its fields filled: ??ScriptPath??, ??QuestionsAsJSON??,
// ??Condition?? (the script, as the text area's content), ??CurrentQuestion??,
// ??NameSpace?? and ??ModulesAsJSON??.
std::string EditorPage(std::string_view pageTemplate, const std::string& scriptsFolder,
                       const std::string& questionsJson, const std::string& script);
// The template's path: ScriptPath's "Editor/TemplateAll.html" when the
// setting is given, else the suite's own under `resources`.
std::string EditorTemplatePath(const std::string& scriptPath, const std::string& resources);

// Writes the page as UTF-16 with its byte-order mark into `path`, a file
// created exclusively in `folder` with a name of its own at the first
// write (an empty `path`) and rewritten in place afterwards.
bool WriteEditorPage(const std::string& folder, const std::string& page, std::string& path,
                     std::string& error);

// The command a page navigation carries after "/admsg_" (or "\admsg_"),
// %-escapes decoded; false when the address carries none (the navigation
// goes on).
bool PageCommand(std::string_view url, std::string& command);

// A question described for the page, "{...}" with its shortcut, caption,
// script type, allowDk, parentLoop, bounds (min, max) and responses (index,
// entryCode, caption), the texts escaped by `JsonStringMember`; false when
// no question has the shortcut (each "\\" of it read as "/").
bool QuestionDescription(const CQuestionnaire& q, std::string shortcut, std::string& out);
// A member's text: backslashes doubled, quotes and apostrophes escaped,
// < and > as &lt; and &gt;, line ends as \n and \r.
std::string JsonStringMember(std::string_view text);
std::string DisplayQuestionCall(const std::string& description);

// The host's calls into the page.
std::string ClearCompilationErrorCall();
std::string ShowCompilationErrorCall(const std::string& message, SLineCh from, SLineCh to,
                                     bool live);
std::string SetSelectionCall(SLineCh from, SLineCh to);

// A compile of the editor's text (CR LF read as LF): on an error, its code,
// message and place.
struct SEditorCompile {
  bool ok = false;
  int code = 0;  // 0 with !ok: the script is empty
  std::string message;
  SLineCh from, to;
};
SEditorCompile CompileForEditor(CQuestionnaire& q, const std::string& text,
                                CPrecompiledScript& script);

// The script file: UTF-16 with its byte-order mark when a letter is above
// 255, else Windows-1252.
std::string ScriptFileBytes(const std::string& utf8);
// A script file's text, as the window and the batch run both read it:
// UTF-16 after FF FE or FE FF, UTF-8 when it reads as such (its mark
// dropped), else Windows-1252; lines end with LF.
std::string ScriptFromFile(std::string_view bytes);

// Appends to `text` the checks of the templates (ScriptGeneration's
// Single, Multiple, Open, Numeric, Date and their Loop forms) for every
// plain question the compiled script does not use; a declaration the
// script or an earlier check already makes is left out. In a template "%a"
// is when the routing asks the question (a condition), "%b" the question's
// bounds as a condition (" And $$Q$$ >= 1 ..."), "%q" its name as a script
// reads it and "%s" its shortcut; a loop's question gets its template once
// per occurrence, "%i" being its items ("|L=3"), "%h" the condition that
// the interview holds it and "%o" its name. The number of checks added.
int AppendDefaultChecks(const CQuestionnaire& q, const CPrecompiledScript& compiled,
                        const std::map<std::string, std::string>& templates, std::string& text);

}  // namespace nuvratools
