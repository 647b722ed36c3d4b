/*
 * Tells which grid cells count as responses or questions, and turns the facts of a re-match first
 * into flags and then into text. QuestionRematchFlags gives each failed check its own bit, and
 * QuestionRematchMessage appends one reason for each of the bits 1 to 8. Texts come through the
 * caller's loader, and no state is kept between calls.
 */
#include "campaign/views/MatchingRules.h"

namespace tide {

bool IsCampaignResponseCell(long campaignKey, int column) {
  return campaignKey > 0 && IsCampaignResponseTextColumn(column);
}

bool IsSourceResponseCell(const std::string& sourceKey, int column) {
  return sourceKey != kInvalidSourceKey && column >= 6 && column <= 8;
}

bool IsSourceQuestionCell(const std::string& sourceKey, int column) {
  return sourceKey != kInvalidSourceKey && column >= 9 && column <= 12;
}

int QuestionRematchFlags(const SQuestionRematchFacts& facts) {
  if (!facts.targetHasCampaignQuestion || !facts.sourceHasSourceQuestion) return kRematchAll;
  int flags = 0;
  if (!facts.sameLoopDepth) flags |= 1;
  if (facts.campaignQuestionDeleted) flags |= 2;
  if (facts.checkTypes) {
    if (!facts.sameElementType) flags |= 4;
    if (!facts.typesCompatible) flags |= 8;
  }
  if (facts.targetColumn < 1 || facts.targetColumn > 6) flags |= 16;
  return flags;
}

std::string QuestionRematchMessage(int flags, const TextLoader& load) {
  // kRematchAll is -1, which has bit 16 set too, so a re-match lacking either question also gives
  // no message.
  if (flags == 0 || (flags & 16)) return {};
  std::string text = load(IDS_REMATCH_REASONS);
  const std::pair<int, unsigned> reasons[] = {{1, IDS_REMATCH_LOOPS},
                                              {2, IDS_REMATCH_REMOVED},
                                              {4, IDS_REMATCH_VARIABLES},
                                              {8, IDS_REMATCH_TYPES}};
  // Flags 9 (1 | 8) give the opening text, then the loops reason, then the types reason.
  for (const auto& [flag, id] : reasons)
    if (flags & flag) text += load(id);
  return text;
}

// Only "%s" is ever in these texts; the arguments are outside text and are
// never read as formats.
std::string FillPercentS(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next < args.size()) out += args[next];
      // Counted even when the arguments have run out, so a surplus "%s" vanishes from the text.
      ++next;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string BuildConfirmation(const std::vector<SConfirmLine>& lines, unsigned closingId,
                              const TextLoader& load) {
  std::string text;
  for (const SConfirmLine& line : lines) text += FillPercentS(load(line.id), line.args);
  text += "\n";
  text += load(closingId);
  return text;
}

}  // namespace tide
