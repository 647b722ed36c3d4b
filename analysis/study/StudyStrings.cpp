/*
 * Builds the user's messages from the registered string tables: an SMessage carries only ids and
 * arguments, and Tx words it at the end, inner messages first, through FormatText.
 * RegisterStudyStrings supplies the French and English tables these lookups read.
 */
#include "analysis/study/StudyStrings.h"

#include "nuvcmn/ArchiveVersion.h"
#include "platform/strings/StringTable.h"

extern const char* const kStrings_zizuzoz_fr;
extern const char* const kStrings_zizuzoz_en;

namespace zizuzoz {

void RegisterStudyStrings() {
  platform::strings::RegisterTable(platform::strings::kLangFrench, kStrings_zizuzoz_fr);
  platform::strings::RegisterTable(platform::strings::kLangEnglish, kStrings_zizuzoz_en);
}

}  // namespace zizuzoz

namespace zizuzoz {

std::string FormatText(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  // One pass over the text: an inserted argument is not scanned again, so a file named "%2" prints
  // as it stands. A mark without an argument stays in the text, and "%10" reads as %1 followed by
  // 0.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

SMessage UnknownError(const std::string& file, unsigned what) {
  // The file fills %1 and the phrase, worded later by Tx, fills %2.
  return {kStrUnknownError, {file}, {SMessage{what, {}, {}}}};
}

std::string UnknownErrorText(const std::string& file, unsigned what) { return Tx(UnknownError(file, what)); }

std::ostream& operator<<(std::ostream& out, const SMessage& message) { return out << Tx(message); }

SMessage ArchiveFailure(const CArchiveException& e) {
  switch (e.m_cause) {
    case CArchiveException::endOfFile: return {64478};
    case CArchiveException::writeFailed: return {64484};
    default: return {64479};
  }
}

std::string Tx(const SMessage& message) {
  if (message.Empty()) return {};
  std::vector<std::string> args = message.args;
  // Inner texts go after the plain arguments: with one argument, the first inner message becomes
  // %2.
  for (const SMessage& inner : message.inner) args.push_back(Tx(inner));
  return FormatText(Tx(message.id), args);
}

}  // namespace zizuzoz
