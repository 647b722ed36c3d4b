// The mailer's program-wide state, filled at start from the registry
// settings and the settings database, read by every window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace postrel {

inline constexpr const char* kVersion = "5.0.0";
inline constexpr const char* kVersionComment =
    "More faster. Cannot closed SMTP connection between two sending.";
inline constexpr int kVersionYear = 2006, kVersionMonth = 9, kVersionDay = 13;

extern std::string g_strVersion;
extern std::int16_t g_nLanguage;  // 0 French: nothing sets it to 1
extern bool g_isShowTip;
extern int g_nTipPos;
extern bool g_isHtml;
extern bool g_isSaveHeader;
extern bool g_isFirstUseDone;
extern std::string g_sSendTestTo;
extern std::string g_sSMTP;
extern int g_nSMTPPort;
// the one host allowed a log-in without TLS (a private address only); empty: none
extern std::string g_sSMTPPlainLoginHost;
// trusted certificates (a PEM file) for the server's TLS, beside the system's; empty: the system's only
extern std::string g_sSMTPCaFile;
extern int g_nMiliSecCheckConnect;
extern bool g_isUpdateDbDuringSending;
extern std::int32_t g_nMinInterval, g_nHourInterval, g_nMailInGroup;
extern bool g_isMsgForPic, g_isMsgForFormat;
extern std::string g_sFromName, g_sFromMail;
extern bool g_isUseDynamicAttachment;
extern std::int32_t g_nEmailValidation;
extern std::string g_sSMTPUserName, g_sSMTPPassword;
extern bool g_isIntegration;
extern std::vector<std::string> g_arrIntegrationFields;
extern std::string g_strLastPath;
extern bool g_isOpenRequest;
extern bool g_isScheduledMailing;  // one mailing at most is armed in the whole program

// Back to the values before any start (tests).
void ResetState();

// The mailer's per-user data folder, where the program folder's files live:
// $XDG_DATA_HOME/Quorlen/Postrel, else ~/.local/share/Quorlen/Postrel.
std::string ProgramFolder();
std::string ProgramFile(const std::string& name);

// The leading number of a text, 0 when it starts with none.
double LeadingNumber(const std::string& text);
// A whole number (blanks around allowed) that fits 32 bits.
std::optional<std::int32_t> WholeNumber(const std::string& text);

// The registry part of the start-up load. When no server is set,
// `askServer` is asked (empty answer or none: the program is to end, false).
bool LoadRegistrySettings(const std::function<std::optional<std::string>()>& askServer);

}  // namespace postrel
