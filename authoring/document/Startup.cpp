/*
 * Prepares the process-wide settings used before any window exists, and runs a file conversion
 * from the command line. RunCommandLineConversion calls InitStartupCore itself, but only once the
 * arguments prove to ask for a conversion. While it runs, a console prompter replaces the current
 * one, so nothing waits for a user.
 */
#include "authoring/document/Startup.h"

#include <cstdio>
#include <memory>

#include "authoring/settings/VersionInfo.h"
#include "authoring/document/CommandLine.h"
#include "authoring/document/DuvodiStrings.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace {

// A conversion runs without windows: what it would show goes to the console
// and takes the box's first button; file dialogs are cancelled.
class CConsolePrompter : public platform::ui::CPrompter {
 public:
  // Writes the message to stderr and answers at once, so a conversion never stops at a question.
  int MessageBox(const std::string& text, const std::string&, unsigned type) override {
    std::fprintf(stderr, "Duvodi: %s\n", text.c_str());
    return platform::ui::DefaultButton(type);
  }
  // False means cancelled, and the output arguments stay untouched.
  bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override { return false; }
  bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override { return false; }
  bool ColourDialog(std::uint32_t&) override { return false; }
};

}  // namespace

// Works on global state: profile keys, string table, application title and questionnaire reader.
// The reader must be installed before a document is loaded.
void InitStartupCore() {
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("Duvodi");
  RegisterDuvodiStrings();
  platform::ui::SetAppTitle("Duvodi");
  CDBStructure::InstallQuestionnaireReader();
}

std::optional<int> RunCommandLineConversion(const std::vector<std::string>& args) {
  const CCommandLine line = CCommandLine::Parse(args);
  // Both a source and a target are needed. With either one missing nothing has been initialised
  // yet, and the caller gets no exit code.
  if (line.m_file.empty() || line.m_saveAs.empty()) return std::nullopt;
  InitStartupCore();
  // The former prompter is kept and put back after the conversion.
  auto previous = platform::ui::SetPrompter(std::make_unique<CConsolePrompter>());
  CVersionInfo version;
  // Language 0 is passed when the version information cannot be read.
  const std::uint32_t language = version.Read() ? version.GetTranslation().language : 0;
  CQuestionnaireDocument document(language);
  const bool converted = ConvertFromCommandLine(document, line) == ConversionResult::Converted;
  platform::ui::SetPrompter(std::move(previous));
  // A refusal has said why, in one line.
  return converted ? 0 : 1;
}

}  // namespace duvodi
