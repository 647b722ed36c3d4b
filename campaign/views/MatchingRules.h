// The reconciliation page's rules on cells and re-matches, and the texts of
// its confirmations, over plain facts the page reads from the model.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tide {

// Keys of rows: a campaign key above 0 names a campaign item; the invalid
// source key names none.
inline constexpr long kInvalidKey = -999999999;
inline constexpr int kInvalidRow = -999999999;
inline const std::string kInvalidSourceKey = "-999999999";

bool IsCampaignResponseCell(long campaignKey, int column);
bool IsSourceResponseCell(const std::string& sourceKey, int column);
bool IsSourceQuestionCell(const std::string& sourceKey, int column);
inline bool IsCampaignQuestionTextColumn(int column) { return column >= 3 && column <= 6; }
inline bool IsCampaignResponseTextColumn(int column) { return column >= 2 && column <= 4; }

struct SQuestionRematchFacts {
  bool targetHasCampaignQuestion = true;
  bool sourceHasSourceQuestion = true;
  bool sameLoopDepth = true;
  bool campaignQuestionDeleted = false;  // in or before the shown wave
  bool checkTypes = true;                // "CheckQuesTypeForMatches"
  bool sameElementType = true;
  bool typesCompatible = true;
  int targetColumn = 3;
};

inline constexpr int kRematchAll = -1;
// 0: the re-match may go ahead; else flags 1 loops, 2 removed, 4 element
// type, 8 question type, 16 not dropped on the campaign side.
int QuestionRematchFlags(const SQuestionRematchFacts& facts);

using TextLoader = std::function<std::string(unsigned id)>;

// The reasons message, or empty when none is to be shown (0, or flag 16).
std::string QuestionRematchMessage(int flags, const TextLoader& load);

// Each "%s" of `format` replaced by the next argument, pasted as it is.
std::string FillPercentS(const std::string& format, const std::vector<std::string>& args);

// One bullet line: a format of two (or one) "%s" and its arguments.
struct SConfirmLine {
  unsigned id;
  std::vector<std::string> args;
};
// The lines, an empty line, then the closing question.
std::string BuildConfirmation(const std::vector<SConfirmLine>& lines, unsigned closingId,
                              const TextLoader& load);

// The string numbers of the confirmations and the reasons.
inline constexpr unsigned IDS_CONFIRM_BREAK_QUESTION = 63136;
inline constexpr unsigned IDS_CONFIRM_ADD_QUESTION = 63137;
inline constexpr unsigned IDS_CONFIRM_CLOSING = 63138;
inline constexpr unsigned IDS_CONFIRM_BREAK_RESPONSE = 63139;
inline constexpr unsigned IDS_CONFIRM_ADD_RESPONSE = 63140;
inline constexpr unsigned IDS_CONFIRM_MERGE = 63143;
inline constexpr unsigned IDS_CONFIRM_CLOSING_MERGE = 63144;
inline constexpr unsigned IDS_CONFIRM_REMOVE_RESPONSE = 63454;
inline constexpr unsigned IDS_CONFIRM_CLOSING_REMOVE = 63455;
inline constexpr unsigned IDS_REMATCH_REASONS = 65300;
inline constexpr unsigned IDS_REMATCH_LOOPS = 65301;
inline constexpr unsigned IDS_REMATCH_REMOVED = 65302;
inline constexpr unsigned IDS_REMATCH_VARIABLES = 65303;
inline constexpr unsigned IDS_REMATCH_TYPES = 65304;

}  // namespace tide
