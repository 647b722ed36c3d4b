#include "mailer/editor/CommandRules.h"

#include <utility>

namespace postrel {

namespace {
using N = CommandNeed;
// tiling and cascading mean nothing to
// GTK's tabbed mail windows.
constexpr std::pair<std::string_view, CommandNeed> kNeeds[] = {
    {"mnuNew", N::Always},
    {"mnuOpen", N::Always},
    {"mnuClose", N::Mail},
    {"mnuSave", N::Mail},
    {"mnuSaveAs", N::Mail},
    {"mnuSendTest", N::Mail},
    {"mnuSendMailing", N::Mailing},
    {"mnuRecentFile", N::Always},
    {"mnuInTask", N::TaskArea},
    {"mnuEnd", N::Always},
    {"mnuCut", N::Mail},
    {"mnuCopy", N::Mail},
    {"mnuPaste", N::Mail},
    {"mnuDelAllTag", N::Mail},
    {"mnuFind", N::Mail},
    {"mnuFindNext", N::Mail},
    {"mnuReplace", N::Mail},
    {"mnuSelAll", N::Mail},
    {"mnuBold", N::HtmlMail},
    {"mnuItalic", N::HtmlMail},
    {"mnuUnderlign", N::HtmlMail},
    {"mnuStyle", N::HtmlMail},
    {"mnuEditLinkStyle", N::HtmlMail},
    {"mnuInsertTable", N::HtmlMail},
    {"mnuInsertLink", N::HtmlMail},
    {"mnuInsertMailLink", N::HtmlMail},
    {"mnuInsertPicture", N::HtmlMail},
    {"mnuInsertSign", N::Mail},
    {"mnuSign", N::Mail},
    {"mnuPrevious", N::Mail},
    {"mnuRefresh", N::Mail},
    {"mnuShowMail", N::Mail},
    {"mnuToolBar", N::Always},
    {"mnuStatusBar", N::Always},
    {"mnuTagLibrary", N::Always},
    {"mnuDelTempFile", N::Always},
    {"mnuOption", N::Always},
    {"mnuArrangeWindowHori", N::NotBuilt},
    {"mnuArrangeWindowVerti", N::NotBuilt},
    {"mnuArrangeWindow", N::NotBuilt},
    {"mnuWindowList", N::Always},
    {"mnuViewHelp", N::Always},
    {"mnuTipOfDay", N::Always},
    {"mnuAbout", N::Always},
    {"mnuMergeWithFromName", N::FieldSelected},
    {"mnuMergeWithFrom", N::FieldSelected},
    {"mnuMergeWithText", N::FieldSelected},
    {"mnuMergeWithSubject", N::FieldSelected},
    {"mnuMergeWithAttachment", N::FieldSelected},
    // the main tool bar
    {"cmdNew", N::Always},
    {"cmdOpen", N::Always},
    {"cmdSave", N::Mail},
    {"cmdCut", N::Mail},
    {"cmdCopy", N::Mail},
    {"cmdPaste", N::Mail},
    {"cmdFind", N::Mail},
    {"cmdPrevious", N::Mail},
    {"cmdRefresh", N::Mail},
    {"cmdViewEml", N::Mail},
    {"cmdSendTest", N::Mail},
    {"cmdSend", N::Mailing},
    // the mail window's formatting tool bar
    {"cmdBold", N::HtmlMail},
    {"cmdItalic", N::HtmlMail},
    {"cmdUnderlign", N::HtmlMail},
    {"cmdLeft", N::HtmlMail},
    {"cmdCenter", N::HtmlMail},
    {"cmdRight", N::HtmlMail},
    {"cmdList", N::HtmlMail},
    {"cmdSpace", N::HtmlMail},
    {"cmdFontColor", N::HtmlMail},
    {"cmdBodyColor", N::HtmlMail},
    {"cmdImg", N::HtmlMail},
    {"cmdLinkUrl", N::HtmlMail},
    {"cmdInsertSign", N::Mail},
};
}  // namespace

CommandNeed NeedOf(std::string_view name) {
  for (const auto& [command, need] : kNeeds)
    if (command == name) return need;
  return N::NotBuilt;
}

bool IsCommandEnabled(std::string_view name, const CommandState& state) {
  switch (NeedOf(name)) {
    case N::Always:
      return true;
    case N::Mail:
      return state.hasMail;
    case N::HtmlMail:
      return state.hasMail && state.isHtml;
    case N::Mailing:
      return state.hasMail && !state.trackingUnwritable;
    case N::FieldSelected:
      return state.hasMail && state.fieldSelected;
    case N::TaskArea:
      return state.taskArea;
    case N::NotBuilt:
      return false;
  }
  return false;
}

}  // namespace postrel
