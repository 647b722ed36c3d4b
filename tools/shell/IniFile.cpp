#include "tools/shell/IniFile.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/credentials/Credentials.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "tools/shell/CredentialCipher.h"

namespace nuvratools {

namespace pp = platform::profile;
using platform::credentials::ProtectConnectionString;
using platform::credentials::UnprotectConnectionString;

namespace {

const std::string kSettings = "Settings";
const std::string kDataMap = "DataMap";
// The key that seals the connection strings' passwords, in the profile's folder.
constexpr std::string_view kKeyFile = "nuvratools-credentials.key";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::string WithoutPassword(const std::string& connection) {
  std::string out;
  std::size_t start = 0;
  while (start <= connection.size()) {
    std::size_t end = connection.find(';', start);
    if (end == std::string::npos) end = connection.size();
    const std::string item = connection.substr(start, end - start);
    const auto eq = item.find('=');
    const std::string name = Lower(Trim(eq == std::string::npos ? item : item.substr(0, eq)));
    const bool secret =
        name == "pwd" || name == "password" || name == "jet oledb:database password";
    if (!secret && !item.empty()) {
      if (!out.empty()) out += ';';
      out += item;
    }
    if (end == connection.size()) break;
    start = end + 1;
  }
  return out;
}

bool CIniFile::GetBool(const std::string& section, const std::string& key, bool dflt) const {
  const int v = pp::GetProfileInt(section, key, dflt ? 1 : 0);
  return v == 0 ? false : v == 1 ? true : dflt;
}

int CIniFile::GetIntInRange(const std::string& section, const std::string& key, int dflt, int lo,
                            int hi) const {
  const int v = pp::GetProfileInt(section, key, dflt);
  return v < lo || v > hi ? dflt : v;
}

double CIniFile::GetDoubleInRange(const std::string& section, const std::string& key, double dflt,
                                  double lo, double hi) const {
  const std::string text = pp::GetProfileString(section, key, "");
  if (text.empty()) return dflt;
  double v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return dflt;
  return v < lo || v > hi ? dflt : v;
}

std::string CIniFile::GetText(const std::string& section, const std::string& key) const {
  return pp::GetProfileString(section, key, "");
}

void CIniFile::SetBool(const std::string& section, const std::string& key, bool value) const {
  pp::WriteProfileInt(section, key, value ? 1 : 0);
}

void CIniFile::SetInt(const std::string& section, const std::string& key, int value) const {
  pp::WriteProfileInt(section, key, value);
}

void CIniFile::SetText(const std::string& section, const std::string& key,
                       const std::string& value) const {
  pp::WriteProfileString(section, key, value);
}

std::string CIniFile::GetFieldApiUrl() const { return GetText(kSettings, "FieldAPiUrl"); }
void CIniFile::SetFieldApiUrl(const std::string& v) const { SetText(kSettings, "FieldAPiUrl", v); }
std::string CIniFile::GetFieldApiLogin() const { return GetText(kSettings, "FieldAPiLogin"); }
void CIniFile::SetFieldApiLogin(const std::string& v) const {
  SetText(kSettings, "FieldAPiLogin", v);
}

// Without the credential cipher, enciphering fails: what is written is the
// empty text, and no stored text deciphers.
std::string CIniFile::GetFieldApiPassword() const {
  std::string clear;
  if (!CredentialCipher().DecryptPasswordText(GetText(kSettings, "FieldAPiPassword"), clear))
    return {};
  return clear;
}
void CIniFile::SetFieldApiPassword(const std::string& clear) const {
  // Without a cipher nothing is stored rather than the clear text.
  std::string letters;
  if (!CredentialCipher().EncryptPasswordText(clear, letters)) letters.clear();
  SetText(kSettings, "FieldAPiPassword", letters);
}

std::string CIniFile::GetFieldDBConnectionString() const {
  return UnprotectConnectionString(GetText(kSettings, "FieldDBConnectionString"), kKeyFile);
}
void CIniFile::SetFieldDBConnectionString(const std::string& v) const {
  SetText(kSettings, "FieldDBConnectionString", ProtectConnectionString(v, kKeyFile));
}
std::string CIniFile::GetDBConnectionString() const {
  return UnprotectConnectionString(GetText(kSettings, "DBConnectionString"), kKeyFile);
}
void CIniFile::SetDBConnectionString(const std::string& v) const {
  SetText(kSettings, "DBConnectionString", ProtectConnectionString(v, kKeyFile));
}
std::string CIniFile::GetWebInterviewDBConnectionString() const {
  return UnprotectConnectionString(GetText(kSettings, "WebInterviewDBConnectionString"), kKeyFile);
}
void CIniFile::SetWebInterviewDBConnectionString(const std::string& v) const {
  SetText(kSettings, "WebInterviewDBConnectionString", ProtectConnectionString(v, kKeyFile));
}

std::string CIniFile::GetTempDirectory() const { return GetText(kSettings, "TempDirectory"); }

std::string CIniFile::GetScriptPath() const {
  const std::string v = GetText(kSettings, "ScriptPath");
  return v.empty() ? kDefaultScriptPath : v;
}

std::string ToolsTempDirectory() {
  std::string folder = CIniFile().GetTempDirectory();
  if (folder.empty()) return platform::files::TempFolder();
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool CIniFile::IsSAVCreateScaled() const { return GetBool(kSettings, "IsSAVCreateScaled", true); }
bool CIniFile::IsTripleSAllowDK() const { return GetBool(kSettings, "TripleSAllowDK", true); }

SColBinaryType CIniFile::GetColBinaryType() const {
  SColBinaryType t;
  t.type = GetIntInRange(kSettings, "Type", 0, 0, 3);
  t.idStart = GetIntInRange(kSettings, "IdStart", 1, 1, 80);
  t.idEnd = GetIntInRange(kSettings, "IdEnd", 12, 1, 80);
  t.colStart = GetIntInRange(kSettings, "ColStart", 13, 1, 80);
  t.colEnd = GetIntInRange(kSettings, "ColEnd", 15, 1, 80);
  t.swapped = GetBool(kSettings, "IsSwapped", true);
  t.isId = GetBool(kSettings, "IsId", true);
  return t;
}

void CIniFile::SetColBinaryType(const SColBinaryType& t) const {
  SetInt(kSettings, "Type", t.type);
  SetInt(kSettings, "IdStart", t.idStart);
  SetInt(kSettings, "IdEnd", t.idEnd);
  SetInt(kSettings, "ColStart", t.colStart);
  SetInt(kSettings, "ColEnd", t.colEnd);
  SetBool(kSettings, "IsSwapped", t.swapped);
  SetBool(kSettings, "IsId", t.isId);
}

void CIniFile::GetPostCodePosition(int& x, int& y) const {
  x = GetIntInRange(kSettings, "PostCodeX", 0, 0, 2000);
  y = GetIntInRange(kSettings, "PostCodeY", 0, 0, 2000);
}

void CIniFile::SetPostCodePosition(int x, int y) const {
  SetInt(kSettings, "PostCodeX", x);
  SetInt(kSettings, "PostCodeY", y);
}

SDataMapOption CIniFile::GetDataMapOption() const {
  SDataMapOption o;
  o.unicode = GetBool(kDataMap, "Unicode", false);
  o.isId = GetBool(kDataMap, "IsId", true);
  o.idSize = GetIntInRange(kDataMap, "IdSize", 4, 1, 20);
  o.isOpen = GetBool(kDataMap, "IsOpen", false);
  o.openSize = GetIntInRange(kDataMap, "OpenSize", 50, 1, 32768);
  o.isNumeric = GetBool(kDataMap, "IsNumeric", true);
  o.numericSize = GetIntInRange(kDataMap, "NumericSize", 10, 1, 20);
  o.numericDK = GetText(kDataMap, "NumericDK");
  o.numericInEnglish = GetBool(kDataMap, "NumericInEnglish", false);
  o.numericRightJustify = GetBool(kDataMap, "NumericRightJustify", true);
  o.isBinary = GetBool(kDataMap, "IsBinary", false);
  o.isBinaryForMultiple = GetBool(kDataMap, "IsBinaryForMultiple", false);
  o.useEntryCode = GetBool(kDataMap, "UseEntryCode", true);
  o.closedDKAsZero = GetBool(kDataMap, "ClosedDKAsZero", true);
  o.emptyColumn = GetIntInRange(kDataMap, "EmptyColumn", 0, 0, 30);
  return o;
}

void CIniFile::SetDataMapOption(const SDataMapOption& o) const {
  SetBool(kDataMap, "Unicode", o.unicode);
  SetBool(kDataMap, "IsId", o.isId);
  SetInt(kDataMap, "IdSize", o.idSize);
  SetBool(kDataMap, "IsOpen", o.isOpen);
  SetInt(kDataMap, "OpenSize", o.openSize);
  SetBool(kDataMap, "IsNumeric", o.isNumeric);
  SetInt(kDataMap, "NumericSize", o.numericSize);
  SetText(kDataMap, "NumericDK", o.numericDK);
  SetBool(kDataMap, "NumericInEnglish", o.numericInEnglish);
  SetBool(kDataMap, "NumericRightJustify", o.numericRightJustify);
  SetBool(kDataMap, "IsBinary", o.isBinary);
  SetBool(kDataMap, "IsBinaryForMultiple", o.isBinaryForMultiple);
  SetBool(kDataMap, "UseEntryCode", o.useEntryCode);
  SetBool(kDataMap, "ClosedDKAsZero", o.closedDKAsZero);
  SetInt(kDataMap, "EmptyColumn", o.emptyColumn);
}

bool CIniFile::IsTripleSExportLoopNumeric() const {
  return GetBool(kDataMap, "TripleSExportLoopNumeric", false);
}

std::string CIniFile::DefaultScriptGeneration(const std::string& kind) {
  // "%a" is when the routing asks the question, so a question it skipped
  // passes; a loop's checks repeat for each occurrence ("%i"), and count
  // only where the interview holds it ("%h").
  if (kind == "Single")
    return "Assert Not (%a) Or Size(??%s??) = 1, \"%s : une réponse parmi ses modalités est attendue\"\r\n";
  if (kind == "Multiple")
    return "Assert Not (%a) Or (Size(??%s??) >= 1 And Size(??%s??) <= ^%s^.Count), "
           "\"%s : des réponses parmi ses modalités sont attendues\"\r\n";
  if (kind == "Open") return "Assert Not (%a) Or Len(??%s??) > 0, \"%s : une réponse est attendue\"\r\n";
  if (kind == "Numeric" || kind == "Date")
    return "Assert Not (%a) Or (Len(%%%s%%) > 0%b), \"%s : une réponse dans ses bornes est attendue\"\r\n";
  if (kind == "LoopSingle")
    return "Assert Not (%h And %a) Or Size(??%s%i??) = 1, "
           "\"%s (%o) : une réponse parmi ses modalités est attendue\"\r\n";
  if (kind == "LoopMultiple")
    return "Assert Not (%h And %a) Or (Size(??%s%i??) >= 1 And Size(??%s%i??) <= ^%s^.Count), "
           "\"%s (%o) : des réponses parmi ses modalités sont attendues\"\r\n";
  if (kind == "LoopOpen")
    return "Assert Not (%h And %a) Or Len(??%s%i??) > 0, \"%s (%o) : une réponse est attendue\"\r\n";
  if (kind == "LoopNumeric" || kind == "LoopDate")
    return "Assert Not (%h And %a) Or (Len(%%%s%i%%) > 0%b), "
           "\"%s (%o) : une réponse dans ses bornes est attendue\"\r\n";
  return {};
}

std::string CIniFile::GetScriptGeneration(const std::string& kind) const {
  // A value no setting can hold: the key is absent.
  static const std::string absent(1, '\x01');
  const std::string stored = pp::GetProfileString("ScriptGeneration", kind, absent);
  return stored == absent ? DefaultScriptGeneration(kind) : stored;
}
void CIniFile::SetScriptGeneration(const std::string& kind, const std::string& script) const {
  SetText("ScriptGeneration", kind, script);
}

CPolice CIniFile::GetFont(const std::string& section) const {
  std::string name = GetText(section, "FontName");
  if (name.empty()) name = "Times New Roman";
  return CPolice(name, GetDoubleInRange(section, "FontSize", 10, 5, 128),
                 GetBool(section, "FontBold", false), GetBool(section, "FontItalic", false),
                 GetBool(section, "FontUnderline", false),
                 static_cast<std::int16_t>(pp::GetProfileInt(section, "FontCharSet", 0)));
}

void CIniFile::SetFont(const std::string& section, const CPolice& font) const {
  SetText(section, "FontName", font.GetFaceName());
  // "%g": six significant digits, the shortest form.
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, font.GetSize(), std::chars_format::general, 6).ptr;
  SetText(section, "FontSize", std::string(text, end));
  SetBool(section, "FontBold", font.IsBold());
  SetBool(section, "FontItalic", font.IsItalic());
  SetBool(section, "FontUnderline", font.IsUnderline());
  SetInt(section, "FontCharSet", font.GetCharSet());
}

void CIniFile::GetRTFFont(const std::string& section, duvodi::CRTFFont& style) const {
  style.m_isExported = GetBool(section, "IsExported", true) ? 1 : 0;
  if (GetText(section, "FontName").empty()) return;
  style.m_font = GetFont(section);
  style.m_frame = GetBool(section, "FontFrame", false) ? 1 : 0;
  style.m_textColor = static_cast<duvodi::Colorref>(pp::GetProfileInt(section, "FontColor", 0));
  style.m_backColor =
      static_cast<duvodi::Colorref>(pp::GetProfileInt(section, "FontBackColor", 0xFFFFFF));
  // Settings from before the colours only knew a shading flag.
  if (style.m_backColor == 0xFFFFFF && GetBool(section, "FontShaded", false))
    style.m_backColor = 0x646464;
}

void CIniFile::SetRTFFont(const std::string& section, const duvodi::CRTFFont& style) const {
  SetFont(section, style.m_font);
  SetBool(section, "IsExported", style.m_isExported != 0);
  SetBool(section, "FontFrame", style.m_frame != 0);
  SetInt(section, "FontColor", static_cast<int>(style.m_textColor));
  SetInt(section, "FontBackColor", static_cast<int>(style.m_backColor));
}

}  // namespace nuvratools
