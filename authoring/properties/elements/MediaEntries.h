// The entries of the media page's resource list: "Aucun", the
// questionnaire's resources, then the installed extension controls the
// questionnaire does not hold yet, each with its icon and data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CElement;
class CKvcControl;
class CQuestionnaire;

namespace duvodi {

// The icon indexes beyond the resource kinds (0 to 7).
enum EMediaIcon : int {
  kMediaIconNone = -1,
  kMediaIconResourceControl = 5,  // a questionnaire resource with an extension control
  kMediaIconInstalledControl = 12,
  kMediaIconResourcePage = 13,  // a questionnaire resource whose control is a page
  kMediaIconInstalledPage = 16,
};

struct SMediaEntry {
  std::string text;
  int icon = kMediaIconNone;
  std::int32_t data = -1;  // resource index, or installed control index for icons 12 and 16
  bool operator==(const SMediaEntry&) const = default;
  bool IsInstalled() const {
    return icon == kMediaIconInstalledControl || icon == kMediaIconInstalledPage;
  }
  bool IsControl() const {
    return IsInstalled() || icon == kMediaIconResourceControl || icon == kMediaIconResourcePage;
  }
};

// Whether `control` suits every element of the selection (its kind, and its
// question when it has one).
bool IsControlCompatible(const CKvcControl& control, const std::vector<const CElement*>& elements,
                         const CQuestionnaire& questionnaire);

// The extension control a questionnaire resource carries (null when none).
const CKvcControl* ResourceControl(const CQuestionnaire& questionnaire, int resource);

// The list in order; `none` is the first entry's text.
std::vector<SMediaEntry> MediaEntries(const CQuestionnaire& questionnaire,
                                      const std::vector<const CElement*>& elements,
                                      const std::vector<const CKvcControl*>& installed,
                                      const std::string& none);

// The entry the page selects for a common resource index (-1 "Aucun"), or -1
// for none (the elements differ). A control resource the list does not show
// is found through the installed control of the same file name.
int MediaEntryOf(const std::vector<SMediaEntry>& entries, const CQuestionnaire& questionnaire,
                 std::int32_t resource, const std::vector<const CKvcControl*>& installed);

}  // namespace duvodi
