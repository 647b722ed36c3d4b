// NuvraTools' settings in the program's profile. Nothing is cached: every
// accessor reads or writes the profile at once, so a value one dialog writes
// is what the next reader sees. A missing or malformed value reads as the
// key's default.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/settings/RTFFont.h"

namespace nuvratools {

// Column-binary type record (section "Settings").
struct SColBinaryType {
  int type = 0, idStart = 1, idEnd = 12, colStart = 13, colEnd = 15;
  bool swapped = true, isId = true;
};

// Data-map options of the fixed-column exports (section "DataMap").
struct SDataMapOption {
  bool unicode = false, isId = true;
  int idSize = 4;
  bool isOpen = false;
  int openSize = 50;
  bool isNumeric = true;
  int numericSize = 10;
  std::string numericDK;
  bool numericInEnglish = false, numericRightJustify = true, isBinary = false,
       isBinaryForMultiple = false;
  bool useEntryCode = true, closedDKAsZero = true;
  int emptyColumn = 0;
};

class CIniFile {
 public:
  // Typed reads shared by every key.
  bool GetBool(const std::string& section, const std::string& key, bool dflt) const;
  int GetIntInRange(const std::string& section, const std::string& key, int dflt, int lo,
                    int hi) const;
  double GetDoubleInRange(const std::string& section, const std::string& key, double dflt,
                          double lo, double hi) const;
  std::string GetText(const std::string& section, const std::string& key) const;
  void SetBool(const std::string& section, const std::string& key, bool value) const;
  void SetInt(const std::string& section, const std::string& key, int value) const;
  void SetText(const std::string& section, const std::string& key, const std::string& value) const;

  std::string GetFieldApiUrl() const;
  void SetFieldApiUrl(const std::string& v) const;
  std::string GetFieldApiLogin() const;
  void SetFieldApiLogin(const std::string& v) const;
  // The password is stored only enciphered (CredentialCipher.h); a damaged
  // or foreign stored value, or no pass phrase, reads as an empty password.
  std::string GetFieldApiPassword() const;
  void SetFieldApiPassword(const std::string& clear) const;
  // Connection strings are stored with their passwords sealed
  // (platform/credentials); one that does not open reads without it.
  std::string GetFieldDBConnectionString() const;
  void SetFieldDBConnectionString(const std::string& v) const;
  std::string GetDBConnectionString() const;
  void SetDBConnectionString(const std::string& v) const;
  std::string GetWebInterviewDBConnectionString() const;
  void SetWebInterviewDBConnectionString(const std::string& v) const;

  std::string GetTempDirectory() const;
  std::string GetScriptPath() const;
  bool IsSAVCreateScaled() const;
  bool IsTripleSAllowDK() const;
  SColBinaryType GetColBinaryType() const;
  void SetColBinaryType(const SColBinaryType& t) const;
  void GetPostCodePosition(int& x, int& y) const;
  void SetPostCodePosition(int x, int y) const;

  SDataMapOption GetDataMapOption() const;
  void SetDataMapOption(const SDataMapOption& o) const;
  bool IsTripleSExportLoopNumeric() const;

  // Section "ScriptGeneration": Single, Multiple, Open, Numeric, Date and
  // their Loop forms. A kind never saved reads as its shipped template; one
  // saved empty stays empty.
  std::string GetScriptGeneration(const std::string& kind) const;
  void SetScriptGeneration(const std::string& kind, const std::string& script) const;
  // The shipped template of a kind: one Assert that the answer is there and
  // within its responses ("%s" the shortcut) or its bounds ("%b").
  static std::string DefaultScriptGeneration(const std::string& kind);

  // The RTF style sections (RTFQuestion, RTFResponse, RTFChapter,
  // RTFRouting, RTFComment, RTFEntryBox). GetRTFFont starts from the
  // style's own defaults in `style`: without a stored font name only
  // "IsExported" is read; with one the whole font is, then the frame and
  // the colours (an older "FontShaded" gives a grey background).
  CPolice GetFont(const std::string& section) const;
  void SetFont(const std::string& section, const CPolice& font) const;
  void GetRTFFont(const std::string& section, duvodi::CRTFFont& style) const;
  void SetRTFFont(const std::string& section, const duvodi::CRTFFont& style) const;
};

// The six RTF style sections, in the export's order.
inline constexpr const char* kRTFStyleSections[6] = {"RTFQuestion", "RTFResponse", "RTFChapter",
                                                     "RTFRouting",  "RTFComment",  "RTFEntryBox"};

// The folder for temporary files, ending in a separator: "TempDirectory"
// of "Settings" when set, else the system's temporary folder.
std::string ToolsTempDirectory();

// `connection` without its Pwd= / Password= attributes.
std::string WithoutPassword(const std::string& connection);

// Where verification scripts are looked for when no folder is set.
inline constexpr const char* kDefaultScriptPath = "/var/lib/Nuvra/Scripts/";

}  // namespace nuvratools
