#include "mailer/editor/PostrelApp.h"

#include "mailer/editor/MainWindow.h"
#include "mailer/sending/CommandLine.h"
#include "mailer/sending/Texts.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/ToolkitLanguage.h"
#include "platform/ui/WxPrompter.h"
#include "platform/ui/forms/FormsWx.h"
#include "platform/ui/forms/InputBox.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include <cstdlib>

namespace postrel {

void InitPostrel() {
  InitTexts();
  platform::ui::SetAppTitle("Postrel");
  // The toolkit would caption the input box's Cancel in its own language.
  platform::ui::forms::SetInputBoxCancelLabel(LoadResString(186));
}

void UseToolkitLanguage() { platform::ui::UseToolkitLanguage(); }

bool CPostrelApp::OnInit() {
  InitPostrel();
  UseToolkitLanguage();
  platform::ui::UseWxPrompterByDefault();
  platform::ui::InstallLockWaitWindow();
  platform::ui::forms::UseWxInputBox();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(std::string(argv[i].utf8_str()));
  std::vector<const char*> raw;
  for (const std::string& a : args) raw.push_back(a.c_str());
  m_main = StartPostrel(JoinArguments(static_cast<int>(raw.size()), raw.data()));
  return m_main != nullptr;
}

CMdiMenu* StartPostrel(const std::string& commandLine) {
  auto* main = new CMdiMenu;
  wxTheApp->SetTopWindow(main);
  // The load asks for the server before the window is on the screen: the
  // question is then the only window, never one a window manager stacks
  // under the main window (mapped at the same moment, it would be).
  if (!main->Load(commandLine)) {
    main->Destroy();
    return nullptr;
  }
  main->Show();
  return main;
}

}  // namespace postrel
