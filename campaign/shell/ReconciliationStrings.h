// The string numbers of the campaign tree, the right pane and the
// reconciliation page.
#pragma once

namespace tide {

// Gives names to string-table numbers, so that code asks for a text by name while the number picks
// the entry. A number changed here must change in the string table too, or the name brings up
// another text or none.
inline constexpr unsigned IDS_NOT_MATCHED = 65305;
inline constexpr unsigned IDS_NO_ENTRY_CODE = 65306;
inline constexpr unsigned IDS_CAMPAIGN_QUESTIONS = 65307;
inline constexpr unsigned IDS_SOURCE_QUESTIONS = 65308;
inline constexpr unsigned IDS_CAMPAIGN_RESPONSES = 65309;
inline constexpr unsigned IDS_SOURCE_RESPONSES = 65310;
inline constexpr unsigned IDS_CODE = 65311;
inline constexpr unsigned IDS_SHORTCUT = 65312;
inline constexpr unsigned IDS_SHORT_CAPTION = 65313;
inline constexpr unsigned IDS_LONG_CAPTION = 65314;
inline constexpr unsigned IDS_VOLUME = 65315;
inline constexpr unsigned IDS_ENTRY_CODE = 65316;
inline constexpr unsigned IDS_MERGED_TO = 65317;
inline constexpr unsigned IDS_SOURCE_RESPONSE_MISSING = 65318;
inline constexpr unsigned IDS_NO_OPEN_NUMERIC_EQUIVALENTS = 65319;
// From here the numbers leave the run 65305 to 65319. The list is not sorted by number, so search
// all of it before adding one.
inline constexpr unsigned IDS_SOURCE_FILE_UNREADABLE = 63181;
inline constexpr unsigned IDS_SOURCE_QUESTION_MISSING = 63206;
inline constexpr unsigned IDS_UNNAMED_CAMPAIGN = 63581;
inline constexpr unsigned IDS_UNNAMED_WAVE = 63584;
inline constexpr unsigned IDS_UNNAMED_VOLUME = 63585;
// These two carry on the first run, which ends at 65321.
inline constexpr unsigned IDS_CREATE_NEW_QUESTION = 65320;
inline constexpr unsigned IDS_CREATE_NEW_RESPONSE = 65321;
// A separate run, 65400 to 65403, whose last two numbers stand at the end of the list.
inline constexpr unsigned IDS_FIX_ALL_DIFFERENCES = 65400;
inline constexpr unsigned IDS_APPLY_CAPTION_LIBRARIES = 65401;
inline constexpr unsigned IDS_REMOVE_QUESTION_CONFIRM = 63134;
inline constexpr unsigned IDS_REMOVE_SUB_QUESTIONS = 63216;
inline constexpr unsigned IDS_REMOVE_CAMPAIGN_RESPONSE = 63322;
inline constexpr unsigned IDS_REMOVE_QUESTION = 63354;
inline constexpr unsigned IDS_REORDER_QUESTIONS = 63499;
inline constexpr unsigned IDS_MISSING_MATCHED_QUESTION = 63556;
inline constexpr unsigned IDS_REMATCH_RESPONSE = 63342;
inline constexpr unsigned IDS_MERGE_RESPONSES = 63325;
inline constexpr unsigned IDS_NEW_QUESTION_FROM_SOURCE = 63315;
inline constexpr unsigned IDS_NEW_RESPONSE_FROM_SOURCE = 63319;
inline constexpr unsigned IDS_REMATCH_QUESTION = 63343;
inline constexpr unsigned IDS_OFFER_QUESTION_REMOVAL = 65402;
inline constexpr unsigned IDS_OFFER_RESPONSE_REMOVAL = 65403;

}  // namespace tide
