#include "platform/ui/Prompter.h"

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

#include <cctype>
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

namespace {

// The patterns of each filter of "Text (*.txt)|*.txt|All|*.*||", lower case, without "*.".
std::vector<std::vector<std::string>> FilterExtensions(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= filter.size()) {
    const std::size_t bar = filter.find('|', from);
    parts.push_back(filter.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 1; i < parts.size(); i += 2) {
    if (parts[i - 1].empty() && parts[i].empty()) break;
    std::vector<std::string> extensions;
    std::size_t start = 0;
    const std::string& patterns = parts[i];
    while (start <= patterns.size()) {
      const std::size_t semi = patterns.find(';', start);
      std::string pattern = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      if (pattern.rfind("*.", 0) == 0) pattern.erase(0, 2);
      for (char& c : pattern) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!pattern.empty() && pattern.find_first_of("*?") == std::string::npos) extensions.push_back(pattern);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    out.push_back(std::move(extensions));
  }
  return out;
}

}  // namespace

std::string PathForChosenFilter(const std::string& path, const std::string& filter, int chosen,
                                const std::string& defaultExtension) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  std::string extension = hasExtension ? path.substr(dot + 1) : std::string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto filters = FilterExtensions(filter);
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < filters.size() && filters[chosen].size() == 1) {
    const std::string& wanted = filters[chosen].front();
    if (hasExtension && extension == wanted) return path;
    bool known = false;
    for (const auto& f : filters)
      for (const std::string& e : f) known = known || (hasExtension && e == extension);
    return (known ? path.substr(0, dot) : path) + "." + wanted;
  }
  if (!hasExtension && !defaultExtension.empty()) return path + "." + defaultExtension;
  return path;
}

int FilterIndexForPath(const std::string& path, const std::string& filter) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto filters = FilterExtensions(filter);
  for (std::size_t i = 0; i < filters.size(); ++i)
    if (filters[i].size() == 1 && filters[i].front() == extension) return static_cast<int>(i);
  return 0;
}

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
