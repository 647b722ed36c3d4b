// Captions with answers, and the debug messages posted for callers.
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

void CMasqueSaisie::PostInLineScriptDebug(const std::string& script, int position, int pageState) {
  if (m_debugWindow) m_debugWindow->PostInLineScriptDebug({script, this, position, pageState});
}

void CMasqueSaisie::ReportOdbcError(bool duringImport, const std::string& query, const std::string& error) {
  if (m_debugWindow)
    m_debugWindow->PostOdbcError(duringImport ? IMasqueDebugWindow::kOdbcImportError : IMasqueDebugWindow::kOdbcQueryError,
                                 error, query);
}

std::string CMasqueSaisie::TraduireLibelle(const std::string& caption, int position) {
  if (!m_questionnaire) return caption;
  std::string out;
  std::size_t i = 0;
  while (i < caption.size()) {
    std::size_t open = caption.find_first_of("?$%", i);
    if (open == std::string::npos || open + 1 >= caption.size() || caption[open + 1] != caption[open]) {
      std::size_t stop = open == std::string::npos ? caption.size() : open + 1;
      out.append(caption, i, stop - i);
      i = stop;
      continue;
    }
    const std::string mark = caption.substr(open, 2);
    std::size_t close = caption.find(mark, open + 2);
    if (close == std::string::npos) {
      out.append(caption, i, std::string::npos);
      break;
    }
    out.append(caption, i, open - i);
    std::string inner = caption.substr(open + 2, close - open - 2);
    std::string shortcut = inner.substr(0, inner.find('|'));
    i = close + 2;
    if (m_questionnaire->FindQuestionByShortcut(shortcut) < 0) {
      if (m_debugWindow) m_debugWindow->PostDebugMessage(IMasqueDebugWindow::kUnknownShortcutInCaption, 0, shortcut);
      continue;
    }
    // The reference is read by the script language, so captions and scripts
    // agree on what an answer looks like.
    CMasqueLanguage lang(m_questionnaire, -1);
    CMasqueScriptHost host(*this, position);
    lang.SetHost(&host);
    CPrecompiledScript script;
    CTokenRunValue value;
    int code = 0, start = 0, length = 0;
    if (!lang.Compile(mark + inner + mark, 1, script, false, code, start, length) ||
        !lang.Run(script, value, code, start, length))
      continue;
    if (mark == "??" && value.IsSet()) {  // a closed answer reads as its responses' captions
      std::string text;
      int qi = m_questionnaire->FindQuestionByShortcut(shortcut);
      for (double c : value.GetValue()) text += (text.empty() ? "" : ", ") + host.ResponseCaption(qi, c);
      out += text;
    } else {
      out += value.GetValueAsString();
    }
  }
  return out;
}
