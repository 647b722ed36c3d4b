/*
 * Builds the messages about failed file operations from a French and an English table. A failure
 * case is mapped to a text id, FileText looks the id up and Fill puts in the file and holder
 * names; FileFailureMessage then adds the cleaned detail. The overload taking a JetError chooses
 * the language and hands over to the general one.
 */
#include "platform/ui/FileCases.h"

#include <unordered_map>

#include "platform/strings/StringTable.h"

extern const char* const kStrings_files_fr;
extern const char* const kStrings_files_en;

namespace platform::ui {

namespace {

using Table = std::unordered_map<unsigned, std::string>;

// The shared table is read into its own maps, apart from the program's
// tables, so a program's ids and its language switches leave it alone.
const Table& TableOf(bool french) {
  // Both tables are parsed once, on the first call in either language, and live until the program
  // ends, so the returned reference stays valid.
  static const Table fr = platform::strings::ParseTable(kStrings_files_fr);
  static const Table en = platform::strings::ParseTable(kStrings_files_en);
  return french ? fr : en;
}

// Replaces %1 to %9 in a single pass, so inserted text is not scanned again: a file named "a%2"
// appears as it is. With two arguments "%3" vanishes, while "%0", "%%" and a final "%" are copied
// unchanged.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < args.size()) out += *(args.begin() + n);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

unsigned CaseTextId(FailCase c) {
  switch (c) {
    case FailCase::kHeld: return filetexts::kHeld;
    case FailCase::kReadOnly: return filetexts::kReadOnly;
    case FailCase::kDamaged: return filetexts::kDamaged;
    case FailCase::kNotSurvey: return filetexts::kNotSurvey;
    case FailCase::kNewer: return filetexts::kNewer;
    case FailCase::kDiskFull: return filetexts::kDiskFull;
    case FailCase::kMissing: return filetexts::kMissing;
    case FailCase::kCancelled: return filetexts::kCancelled;
    case FailCase::kOther: break;
  }
  // Reached by kOther and by any value without a case above, so a failure still gets a general
  // sentence.
  return filetexts::kOther;
}

std::string FileText(bool french, unsigned id, std::initializer_list<std::string_view> args) {
  const Table& t = TableOf(french);
  auto found = t.find(id);
  return found == t.end() ? std::string() : Fill(found->second, args);
}

std::string HolderName(bool french, std::string_view holder) {
  if (holder == "duvodi") return FileText(french, filetexts::kDuvodi);
  // Tide's window and its unattended runs.
  if (holder == "window" || holder == "unattended") return FileText(french, filetexts::kTide);
  // An empty or unknown holder ends here too, so the raw name is not shown to the user.
  return FileText(french, filetexts::kAnotherProgram);
}

std::string FileFailureMessage(bool french, FailCase c, std::string_view file, std::string_view holder,
                               std::string_view detail) {
  std::string text = FileText(french, CaseTextId(c), {file, HolderName(french, holder)});
  // A copy, since the view cannot be edited. "x\r\n" becomes "x" plus two spaces and is trimmed to
  // "x"; a detail of nothing but breaks ends up empty and adds no line.
  std::string line(detail);
  for (char& ch : line)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (!line.empty()) text += "\n" + FileText(french, filetexts::kDetail, {line});
  return text;
}

// Any language other than English counts as French.
bool ProgramSpeaksFrench() { return platform::strings::GetLanguage() != platform::strings::kLangEnglish; }

std::string FileFailureMessage(const platform::jet::JetError& e, std::string_view file) {
  const bool french = ProgramSpeaksFrench();
  return FileFailureMessage(french, e.Case(), file, e.Holder(),
                            french ? platform::jet::texts::FrenchDescription(e) : e.Description());
}

}  // namespace platform::ui
