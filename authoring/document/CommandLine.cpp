#include "authoring/document/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "authoring/document/QuestionnaireDocument.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

constexpr unsigned kTargetInUse = 64971;
constexpr unsigned kCannotReadSource = 67000;
constexpr unsigned kCannotWriteTarget = 67001;
constexpr unsigned kNewerSource = 67003;
constexpr unsigned kDamagedSource = 67004;

// The one line of a refusal: what the open or the save kept back, else the
// string-table sentence naming `path`.
void TellRefusal(unsigned fallback, const std::string& path) {
  std::string text = CQuestionnaireDocument::TakeSilentMessage();
  if (text.empty()) {
    text = platform::strings::LoadString(fallback);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  }
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

CCommandLine CCommandLine::Parse(const std::vector<std::string>& args) {
  CCommandLine line;
  if (args.empty()) return line;
  line.m_file = args[0];
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) arg.erase(0, 1);
    const auto colon = arg.find(':');
    if (colon == std::string::npos) continue;
    std::string key = arg.substr(0, colon);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key == "saveas") line.m_saveAs = arg.substr(colon + 1);  // a later one wins
  }
  return line;
}

ConversionResult ConvertFromCommandLine(CQuestionnaireDocument& document, const CCommandLine& line) {
  if (line.m_file.empty() || line.m_saveAs.empty()) return ConversionResult::NotAsked;
  CQuestionnaireDocument::TakeSilentMessage();
  if (!document.OpenQuestionnaire(line.m_file, true)) {
    TellRefusal(kCannotReadSource, line.m_file);
    return ConversionResult::Failed;
  }
  // What the open repaired is written repaired; its note is no refusal.
  CQuestionnaireDocument::TakeSilentMessage();
  // What was salvaged of a damaged file is not written as if whole.
  if (document.WasReadDamaged()) {
    TellRefusal(kDamagedSource, line.m_file);
    return ConversionResult::Failed;
  }
  if (document.IsNewerFile()) {
    CQuestionnaireDocument::TakeSilentMessage();
    std::fprintf(stderr, "%s\n", document.NewerFileText(kNewerSource).c_str());
    return ConversionResult::Failed;
  }
  // A conversion is no sitting: the target gets the source's revisions only.
  document.DropSittingRevision();
  // The target's lock, as an open takes it: a file another Duvodi edits is not written over.
  if (!document.LockFile(line.m_saveAs)) {
    std::string text = platform::strings::LoadString(kTargetInUse);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, line.m_saveAs);
    std::fprintf(stderr, "%s\n", text.c_str());
    return ConversionResult::Failed;
  }
  if (document.ChangeFilePath(line.m_saveAs, true) && document.SaveQuestionnaire()) return ConversionResult::Converted;
  TellRefusal(kCannotWriteTarget, line.m_saveAs);
  return ConversionResult::Failed;
}

}  // namespace duvodi
