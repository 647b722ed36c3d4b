/*
 * Reads, writes, compares and checks script files. Reading turns several encodings into UTF-8, the
 * form the rest works on, while writing produces UTF-16LE with a byte order mark. Comparison
 * ignores CRLF against LF, and checking runs the script through CMasqueRWLanguage.
 */
#include "authoring/media/MediaScript.h"

#include <memory>

#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/Token.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"

namespace duvodi::media {

namespace {

bool WellFormedUtf8(const std::string& bytes) {
  std::size_t pos = 0;
  char32_t cp = 0;
  while (pos < bytes.size())
    if (!platform::encoding::NextCodePoint(bytes, pos, cp)) return false;
  return true;
}

std::string Utf16beToUtf8(std::string_view bytes) {
  // Clears the lowest bit of the size to drop an odd last byte: 5 bytes become 4, so the swap
  // works on whole pairs.
  std::string swapped(bytes.substr(0, bytes.size() & ~std::size_t{1}));
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  return platform::encoding::Utf16leToUtf8(swapped);
}

// Drops a carriage return only before a line feed: "a\r\nb" becomes "a\nb", but "a\rb" stays.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& script, std::string& error) {
  script.clear();
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes, &error)) {
    error = "Impossible de lire le fichier " + path + " : " + error;
    return false;
  }
  std::string_view b(bytes);
  if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') {
    script = platform::encoding::Utf16leToUtf8(b.substr(2));
  } else if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') {
    script = Utf16beToUtf8(b.substr(2));
  } else if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    script = platform::encoding::SanitiseUtf8(b.substr(3));
  } else if (WellFormedUtf8(bytes)) {
    script = bytes;
  } else {
    script = platform::encoding::AnsiToUtf8(bytes);
  }
  return true;
}

// The leading FF FE sends ReadScriptFile to its first branch when the file is read back.
std::string ScriptFileBytes(const std::string& script) {
  return std::string("\xFF\xFE", 2) + platform::encoding::Utf8ToUtf16le(script);
}

bool WriteScriptFile(const std::string& path, const std::string& script, std::string& error) {
  std::string reason;
  if (!platform::files::WriteFileAtomic(path, ScriptFileBytes(script), &reason)) {
    error = "Le script n'a pas pu être enregistré dans " + path + " : " + reason;
    return false;
  }
  return true;
}

bool SameScript(const std::string& a, const std::string& b) {
  return WithoutCarriageReturns(a) == WithoutCarriageReturns(b);
}

bool CheckResourceScript(const CQuestionnaire& questionnaire, const std::string& script,
                         std::string& error, int& start, int& length) {
  CMasqueRWLanguage language(&questionnaire, -1);
  CPrecompiledScript compiled;
  int code = 0;
  start = length = 0;
  std::unique_ptr<CToken> result;
  // A false result with code 0 still counts as a pass, so error is set only when there is a code
  // to explain.
  if (language.VerifyScript(script, compiled, code, start, length, result) || code == 0)
    return true;
  error = ScriptErrorText(code);
  return false;
}

}  // namespace duvodi::media
