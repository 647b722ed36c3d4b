// The fast-entry form's rules without windows: the entry codes of a closed
// question, the reading and checking of the closed page's code boxes, the
// answer texts of the question list, the numeric page's automatic advance,
// the first unanswered question and the go-to dialog's refusal rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMasqueSaisie;
class CQuestion;
class CQuestionnaire;

namespace duvodi {

// One response as the closed page and the list show it.
struct SEntryResponse {
  std::int32_t id = 0;  // the response's id; -3 other (specify), -1 no answer
  std::string caption;
  std::string code;
  bool exclusive = false;
};

struct SEntryCodes {
  std::vector<SEntryResponse> responses;  // in list order
  int width = 0;
  // The list position of a typed code (padded with zeros to the width), -1
  // when none; when two responses share a code the later one is found.
  int FindCode(const std::string& text) const;
  // The code of a position, "" outside the list.
  std::string CodeText(int position) const;
  int IndexOfId(std::int32_t id) const;
};

// The responses of `question` (or a loop's items) with their entry codes,
// plus other (specify) and no answer when the question offers them.
SEntryCodes BuildEntryCodes(const CQuestion& question, std::uint32_t language, const std::string& otherCaption,
                            const std::string& noAnswerCaption);

// What the closed page's boxes hold when the answer is stored.
struct SCollectResult {
  enum Kind { kOk, kInvalid, kRepeated, kExclusive } kind = kOk;
  int box = -1;                // the offending box
  std::string caption;         // the exclusive response's caption
};
// Reads every box (texts trimmed, empty ones passed over) into `codes`;
// `slots` keeps a chosen semi-open answer (id below -3) in its box.
// `excluded` flags list positions the question's link excludes now.
SCollectResult CollectClosedCodes(const SEntryCodes& codes, const std::vector<std::uint8_t>& excluded,
                                  const std::vector<std::string>& boxes, std::vector<std::int32_t>& slots,
                                  std::vector<std::int32_t>& out);

// Stored answer values into list positions and box slot values.
void ConvertStoredAnswer(const SEntryCodes& codes, const std::vector<std::int32_t>& values,
                         std::vector<int>& positions, std::vector<std::int32_t>& slotValues);

// The answer column of the question list for slot `i`.
std::string AnswerText(const CMasqueSaisie& engine, int i, const std::string& otherCaption,
                       const std::string& noAnswerCaption);

// Characters after which the numeric page moves on by itself (-1: never).
int NumericAdvanceLength(const CQuestion& question);

// F10: the slot that becomes current before the form moves on, or -1 when
// the current one stays.
int FirstUnansweredTarget(const CMasqueSaisie& engine);

// The go-to dialog's rule: whether `position` may be jumped to.
bool GotoAccepts(const CMasqueSaisie& engine, int position, bool freeJump);
// Why not: the slot of the earliest question not reached yet that holds the
// jump back, -1 when nothing does.
int GotoBlockingSlot(const CMasqueSaisie& engine, int position, bool freeJump);

// Whether an interview's version is the user's to choose: the questionnaire
// has versions and no routing (type "scénario courant") sets one.
bool AsksInterviewVersion(const CQuestionnaire& q);

// A date typed on the date page, read in the order of `localeFormat` (the
// locale's D_FMT, such as "%d/%m/%Y"): three numbers separated by '/', '-'
// or '.', the year in two or four digits (two digits: 00 to 29 are 2000 to
// 2029, 30 to 99 are 1930 to 1999), or an ISO date (year first, four
// digits) in any locale. False for anything else or a day that does not
// exist; `oleDate` is then left alone.
bool ParseTypedDate(const std::string& text, const std::string& localeFormat, double& oleDate);
// The locale's date form (LC_TIME's D_FMT), "%d/%m/%Y" when it has none.
std::string LocaleDateFormat();
// A date written in the order of `localeFormat`, the year in four digits:
// what the date page shows and what ParseTypedDate reads back.
std::string FormatTypedDate(double oleDate, const std::string& localeFormat);
// A time typed on the date page: H:MM or H:MM:SS, hours 0 to 23, as a
// fraction of a day.
bool ParseTypedTime(const std::string& text, double& dayFraction);

// "%0*d": `value` written with at least `width` digits.
std::string ZeroPadded(long value, int width);

}  // namespace duvodi
