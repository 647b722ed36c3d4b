// Storing and checking a live screen's answers when it is left, as every
// run window does: position by position through the interview engine, with
// the engine's messages shown through the prompter. The window hands over
// what its controls hold through IScreenAnswerSource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CListeTriee;
class CMasqueSaisie;

namespace duvodi {

class IScreenAnswerSource {
 public:
  virtual ~IScreenAnswerSource() = default;
  // The answer of a position as the controls hold it; false when the
  // controls refuse it themselves (their message shown when `report`).
  virtual bool CollectAnswerCodes(int position, std::vector<std::int32_t>& codes, bool report) = 0;
  virtual bool GetNumericText(int position, std::string& text, bool report) = 0;
  virtual bool GetOpenText(int position, std::string& text, bool report) = 0;
  virtual std::string ReadDateTimeText(int position) = 0;
  // False when the question wants its open answer in its lookup list and
  // the list does not hold `text`.
  virtual bool IsInLookupList(int /*position*/, const std::string& /*text*/) { return true; }
  // After a stored answer: skipped positions and dynamic captions refreshed.
  virtual void AfterStore(int /*position*/) {}
};

// One position's answer stored at once (a control changed); -1 is nothing
// to store. False when it was refused (shown when `report`).
bool StoreScreenPosition(CMasqueSaisie& engine, IScreenAnswerSource& source, int position, bool report);

// The whole screen, leaving it: `check` forward (a refusal keeps the screen:
// false), unchecked backward and on stop (never refuses).
bool StoreScreen(CMasqueSaisie& engine, IScreenAnswerSource& source, const CListeTriee& positions,
                 bool check, bool report);

}  // namespace duvodi
