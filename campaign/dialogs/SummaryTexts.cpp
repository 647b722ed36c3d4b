/*
 * Turns model values into the single lines of text the summary pane shows, and hides and restores
 * the passwords in connection strings. The two password functions share SplitPairs, which reports
 * where each value lies in the original string, so they replace just those characters and leave
 * spacing, order and other keys untouched.
 */
#include "campaign/dialogs/SummaryTexts.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Wave.h"

namespace tide {

// The first language flagged as default wins; DefaultLanguageID is consulted only if none is
// flagged. A language that cannot be found leaves its name empty, but its tag is still written.
std::string LanguagesText(const nuvra_wave::CCampaign& campaign) {
  const nuvra_wave::CLanguage* defaultLanguage = nullptr;
  for (const auto& language : campaign.Languages)
    if (language && language->IsDefault && !defaultLanguage) defaultLanguage = language.get();
  if (!defaultLanguage) defaultLanguage = campaign.FindLanguage(campaign.DefaultLanguageID);
  const nuvra_wave::CLanguage* current = campaign.FindLanguage(campaign.CurrentLanguageID);
  const std::string defaultName = defaultLanguage ? defaultLanguage->LanguageName : "";
  std::string text;
  // Compares pointers, so this means the same record, or neither one found.
  if (defaultLanguage == current)
    text = defaultName + " [default, current]";
  else
    text = defaultName + " [default]; " + (current ? current->LanguageName : "") + " [current]";
  for (const auto& language : campaign.Languages)
    if (language && language.get() != defaultLanguage && language.get() != current)
      text += "; " + language->LanguageName;
  return text;
}

std::string MatchingMethodsText(MatchingKind kind, const nuvra_wave::IdArray& codes) {
  // Every known code's name, from the table an empty list builds.
  const std::vector<SMatchingMethodRow> rows =
      BuildMatchingMethodTable(kind, {}, kDialogEmptyDefault);
  // The literal code gets its name here in case the table has no row for it; a row with that code
  // overrides the name. Codes left without a name are skipped.
  const std::uint32_t literal =
      kind == MatchingKind::Questions ? kQuestionLiteralCode : kResponseLiteralCode;
  std::string text;
  for (std::uint32_t code : codes) {
    std::string name = code == literal ? "Internal Code (Literal)" : "";
    for (const SMatchingMethodRow& row : rows)
      if (row.code == code) name = row.name;
    if (name.empty()) continue;
    text += (text.empty() ? "" : "; ") + name;
  }
  return text;
}

std::string SelectedQuestionsText(const std::set<std::int32_t>& ids) {
  if (ids.empty()) return "(None)";
  std::string text;
  for (std::int32_t id : ids) text += (text.empty() ? "" : "; ") + std::to_string(id);
  return text;
}

bool IsNoDate(const nuvra_wave::SOleDate& date);

// Unset dates are first turned into one null form with Status 1. Any start replaces a null held
// date, while a null start never replaces a real one. With starts unset, 45000 and 44990, `first`
// gives 44990 and otherwise 45000.
nuvra_wave::SOleDate WaveStartBound(const nuvra_wave::CCampaign& campaign, bool first) {
  nuvra_wave::SOleDate held{0.0, 1};
  for (const auto& wave : campaign.Waves) {
    if (!wave) continue;
    const nuvra_wave::SOleDate start =
        IsNoDate(wave->WaveStart) ? nuvra_wave::SOleDate{0.0, 1} : wave->WaveStart;
    if (held.Status != 0) {
      held = start;
    } else if (start.Status == 0 && (first ? start.Date < held.Date : start.Date > held.Date)) {
      held = start;
    }
  }
  return held;
}

bool IsNoDate(const nuvra_wave::SOleDate& date) { return date.Status != 0 || date.Date == 0.0; }

std::string SourceTypeText(std::int32_t type) {
  switch (type) {
    case 0:
      return "QES file";
    case 1:
      return "Dimensions";
    case 2:
      return "Triple-S";
    case 3:
      return "Excel";
    default:
      return {};
  }
}

namespace {

// One key with the range of its value, as offsets into the string that was split; valueEnd is one
// past the last character.
struct SPair {
  std::string key;  // lower case, trimmed
  std::size_t valueStart = 0, valueEnd = 0;
};

// Also lowers the case, which is what makes key comparison ignore case.
std::string Trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  std::string out(text.substr(a, b - a));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "key=value;..." with values in braces holding ";" ("}}" for a brace).
std::vector<SPair> SplitPairs(const std::string& text) {
  std::vector<SPair> pairs;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    const std::size_t semicolon = text.find(';', at);
    // A piece with no "=" before its semicolon is skipped: in "abc;PWD=x" the scan restarts at
    // offset 4.
    if (equals == std::string::npos || (semicolon != std::string::npos && semicolon < equals)) {
      if (semicolon == std::string::npos) break;
      at = semicolon + 1;
      continue;
    }
    SPair pair;
    pair.key = Trimmed(std::string_view(text).substr(at, equals - at));
    std::size_t v = equals + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    pair.valueStart = v;
    // The braces belong to the range. In "PWD={a;b}}c};X=1" the doubled brace is stepped over and
    // the value is 4 to 12, so the semicolon inside does not end it. An unclosed brace runs to the
    // end of the text.
    if (v < text.size() && text[v] == '{') {
      std::size_t e = v + 1;
      while (e < text.size()) {
        if (text[e] == '}') {
          if (e + 1 < text.size() && text[e + 1] == '}') {
            e += 2;
            continue;
          }
          ++e;
          break;
        }
        ++e;
      }
      pair.valueEnd = e;
      const std::size_t next = text.find(';', e);
      at = next == std::string::npos ? text.size() : next + 1;
    } else {
      const std::size_t next = text.find(';', v);
      pair.valueEnd = next == std::string::npos ? text.size() : next;
      at = next == std::string::npos ? text.size() : next + 1;
    }
    pairs.push_back(pair);
  }
  return pairs;
}

bool IsPasswordKey(const std::string& key) { return key == "pwd" || key == "password"; }

}  // namespace

// An empty password value stays empty rather than showing the mask.
std::string MaskConnectionPasswords(const std::string& connection) {
  std::string out = connection;
  const std::vector<SPair> pairs = SplitPairs(connection);
  // Works from the back because a replacement can change the length. In "PWD=abc;Password=xy"
  // masking the first value adds five characters, which would shift the offsets of the second.
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    if (IsPasswordKey(it->key) && it->valueEnd > it->valueStart)
      out.replace(it->valueStart, it->valueEnd - it->valueStart, kPasswordMask);
  return out;
}

std::string RestoreMaskedPasswords(const std::string& edited, const std::string& stored) {
  const std::vector<SPair> storedPairs = SplitPairs(stored);
  std::string out = edited;
  const std::vector<SPair> pairs = SplitPairs(edited);
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    // Only a value that is exactly the mask is restored; a newly typed password stays as typed.
    if (!IsPasswordKey(it->key) ||
        edited.compare(it->valueStart, it->valueEnd - it->valueStart, kPasswordMask) != 0)
      continue;
    // Stays empty if `stored` lacks the key. "pwd" and "password" count as different keys here,
    // and of duplicates the last one stored wins. The copied range includes any braces, so the
    // quoting returns too.
    std::string value;
    for (const SPair& s : storedPairs)
      if (s.key == it->key) value = stored.substr(s.valueStart, s.valueEnd - s.valueStart);
    out.replace(it->valueStart, it->valueEnd - it->valueStart, value);
  }
  return out;
}

}  // namespace tide
