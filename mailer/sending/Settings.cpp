#include "mailer/sending/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "mailer/sending/Registry.h"

namespace postrel {

std::string g_strVersion = kVersion;
std::int16_t g_nLanguage = 0;
bool g_isShowTip = true;
int g_nTipPos = 0;
bool g_isHtml = true;
bool g_isSaveHeader = true;
bool g_isFirstUseDone = false;
std::string g_sSendTestTo;
std::string g_sSMTP;
int g_nSMTPPort = 25;
std::string g_sSMTPPlainLoginHost;
std::string g_sSMTPCaFile;
int g_nMiliSecCheckConnect = 1000;
bool g_isUpdateDbDuringSending = false;
std::int32_t g_nMinInterval = 5, g_nHourInterval = 0, g_nMailInGroup = 50;
bool g_isMsgForPic = true, g_isMsgForFormat = true;
std::string g_sFromName, g_sFromMail;
bool g_isUseDynamicAttachment = false;
std::int32_t g_nEmailValidation = 1;
std::string g_sSMTPUserName, g_sSMTPPassword;
bool g_isIntegration = false;
std::vector<std::string> g_arrIntegrationFields;
std::string g_strLastPath;
bool g_isOpenRequest = false;
bool g_isScheduledMailing = false;

void ResetState() {
  g_strVersion = kVersion;
  g_nLanguage = 0;
  g_isShowTip = true;
  g_nTipPos = 0;
  g_isHtml = g_isSaveHeader = true;
  g_isFirstUseDone = false;
  g_sSendTestTo.clear();
  g_sSMTP.clear();
  g_nSMTPPort = 25;
  g_sSMTPPlainLoginHost.clear();
  g_sSMTPCaFile.clear();
  g_nMiliSecCheckConnect = 1000;
  g_isUpdateDbDuringSending = false;
  g_nMinInterval = 5;
  g_nHourInterval = 0;
  g_nMailInGroup = 50;
  g_isMsgForPic = g_isMsgForFormat = true;
  g_sFromName.clear();
  g_sFromMail.clear();
  g_isUseDynamicAttachment = false;
  g_nEmailValidation = 1;
  g_sSMTPUserName.clear();
  g_sSMTPPassword.clear();
  g_isIntegration = false;
  g_arrIntegrationFields.clear();
  g_strLastPath.clear();
  g_isOpenRequest = false;
  g_isScheduledMailing = false;
}

std::string ProgramFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && *data) {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : ".") + "/.local/share";
  }
  return base + "/Quorlen/Postrel";
}

std::string ProgramFile(const std::string& name) { return ProgramFolder() + "/" + name; }

double LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double v = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  if (first < last && *first == '+') ++first;
  auto [p, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

std::optional<std::int32_t> WholeNumber(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  if (a == b) return std::nullopt;
  std::int32_t v = 0;
  auto [p, ec] = std::from_chars(text.data() + a, text.data() + b, v);
  if (ec != std::errc() || p != text.data() + b) return std::nullopt;
  return v;
}

namespace {

const char* kSettings = "Settings";

int RoundedInt(const std::string& text, int missing) {
  if (text.empty()) return missing;
  double v = std::nearbyint(LeadingNumber(text));
  if (v > 32767 || v < -32768) return missing;
  return static_cast<int>(v);
}

// Switches read "strictly as numbers": missing or not a number gives `dflt`.
bool NumericSwitch(const std::string& text, bool whenZero, bool dflt) {
  auto n = WholeNumber(text);
  if (!n) return dflt;
  return *n == 0 ? whenZero : !whenZero;
}

std::int32_t WholeOrDefault(const char* name, std::int32_t dflt, const char* written,
                            std::int32_t minimum) {
  auto n = WholeNumber(ReadSetting(kSettings, name));
  if (n && *n >= minimum) return *n;
  WriteSetting(kSettings, name, written);
  return dflt;
}

bool NoticeSwitch(const char* name) {
  std::string text = ReadSetting(kSettings, name);
  auto n = WholeNumber(text);
  bool on = !n || *n == 1;
  if (on) WriteSetting(kSettings, name, "1");
  return on;
}

}  // namespace

bool LoadRegistrySettings(const std::function<std::optional<std::string>()>& askServer) {
  g_isShowTip = RoundedInt(ReadSetting(kSettings, "DontViewTip"), 0) == 0;
  g_nTipPos = RoundedInt(ReadSetting(kSettings, "nTipPos"), 0);
  g_isHtml = NumericSwitch(ReadSetting(kSettings, "isNotHtml"), true, true);
  g_isSaveHeader = NumericSwitch(ReadSetting(kSettings, "isSaveHeader"), false, true);
  g_isFirstUseDone = NumericSwitch(ReadSetting(kSettings, "isFirstUse"), false, false);
  g_sSendTestTo = ReadSetting(kSettings, "sSendTestTo");
  g_sSMTP = ReadSetting(kSettings, "sSMTP");
  if (g_sSMTP.empty()) {
    std::optional<std::string> answer = askServer ? askServer() : std::nullopt;
    std::string server = answer ? *answer : std::string();
    size_t a = server.find_first_not_of(' ');
    server = a == std::string::npos ? std::string()
                                    : server.substr(a, server.find_last_not_of(' ') - a + 1);
    if (server.empty()) return false;
    g_sSMTP = server;
    WriteSetting(kSettings, "sSMTP", server);
  }
  g_nSMTPPort = RoundedInt(ReadSetting(kSettings, "nSMTPPort"), 25);
  g_sSMTPPlainLoginHost = ReadSetting(kSettings, "sSMTPPlainLoginHost");
  g_sSMTPCaFile = ReadSetting(kSettings, "sSMTPCaFile");
  g_nMiliSecCheckConnect = RoundedInt(ReadSetting(kSettings, "nMiliSecCheckConnect"), 1000);
  std::string update = ReadSetting(kSettings, "isUpdateDbDuringSending");
  g_isUpdateDbDuringSending = !update.empty() && update != "0";
  g_nMinInterval = WholeOrDefault("nMinInterval", 5, "05", 0);
  g_nHourInterval = WholeOrDefault("nHourInterval", 0, "00", 0);
  // A group needs at least one mail; a size below 1 reads as 50.
  g_nMailInGroup = WholeOrDefault("nMailInGroup", 50, "50", 1);
  g_isMsgForPic = NoticeSwitch("isMsgForPic");
  g_isMsgForFormat = NoticeSwitch("isMsgForFormat");
  g_sFromName = ReadSetting("Header Default", "sFromName");
  g_sFromMail = ReadSetting("Header Default", "sFromMail");
  g_isUseDynamicAttachment = WholeNumber(ReadSetting("Options", "isUseDynamicAttachment")) == 1;
  std::string validation = ReadSetting("Options", "EmailValidation");
  g_nEmailValidation = validation.empty() ? 1 : (LeadingNumber(validation) == 1 ? 1 : 0);
  return true;
}

}  // namespace postrel
