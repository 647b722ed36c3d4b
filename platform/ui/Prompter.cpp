#include "platform/ui/Prompter.h"

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace platform::ui {

namespace {

std::unique_ptr<CPrompter>& Current() {
  static std::unique_ptr<CPrompter> prompter;
  return prompter;
}

PrompterFactory& Factory() {
  static PrompterFactory factory = nullptr;
  return factory;
}

// Nobody to ask: the question is logged and gets the default button; file,
// folder and colour dialogs are cancelled.
class CNoUserPrompter : public CPrompter {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return DefaultButton(type);
  }
  bool FileDialog(const FileDialogRequest&, std::vector<std::string>&) override { return false; }
  bool FolderDialog(const FolderDialogRequest&, std::string&) override { return false; }
  bool ColourDialog(std::uint32_t&) override { return false; }
};

std::string& Title() {
  static std::string title;
  return title;
}

}  // namespace

CPrompter& Prompter() {
  auto& p = Current();
  if (!p && Factory()) p = Factory()();
  if (!p) p = std::make_unique<CNoUserPrompter>();
  return *p;
}

std::unique_ptr<CPrompter> SetPrompter(std::unique_ptr<CPrompter> prompter) {
  auto previous = std::move(Current());
  Current() = std::move(prompter);
  return previous;
}

void SetDefaultPrompterFactory(PrompterFactory factory) { Factory() = factory; }

void SetAppTitle(const std::string& title) { Title() = title; }
const std::string& AppTitle() { return Title(); }

int DefaultButton(unsigned type) {
  int buttons[3];
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons[0] = IDOK; buttons[1] = IDCANCEL; buttons[2] = IDCANCEL; break;
    case MB_ABORTRETRYIGNORE: buttons[0] = IDABORT; buttons[1] = IDRETRY; buttons[2] = IDIGNORE; break;
    case MB_YESNOCANCEL: buttons[0] = IDYES; buttons[1] = IDNO; buttons[2] = IDCANCEL; break;
    case MB_YESNO: buttons[0] = IDYES; buttons[1] = IDNO; buttons[2] = IDNO; break;
    case MB_RETRYCANCEL: buttons[0] = IDRETRY; buttons[1] = IDCANCEL; buttons[2] = IDCANCEL; break;
    default: return IDOK;
  }
  unsigned def = (type & MB_DEFMASK) >> 8;
  return buttons[def < 3 ? def : 0];
}

}  // namespace platform::ui

int AfxMessageBox(const std::string& text, unsigned type) {
  return platform::ui::Prompter().MessageBox(text, platform::ui::AppTitle(), type);
}

int AfxMessageBox(unsigned id, unsigned type) {
  return AfxMessageBox(platform::strings::LoadString(id), type);
}
