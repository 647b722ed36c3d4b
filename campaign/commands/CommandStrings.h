// String-table numbers the command kernel reads (resources/tide/strings.*.txt).
#pragma once

namespace tide {

inline constexpr unsigned IDS_NO_ERROR_INFORMATION = 63477;  // "no error information available"
inline constexpr unsigned IDS_CHANGE_LANGUAGE = 63335;
inline constexpr unsigned IDS_CHANGE_CAMPAIGN = 63334;
inline constexpr unsigned IDS_MERGE_WAVES = 63593;
inline constexpr unsigned IDS_REMOVE_WAVE = 63351;
inline constexpr unsigned IDS_RECONCILE_WAVE = 63349;
inline constexpr unsigned IDS_RERECONCILE_WAVE = 63355;

}  // namespace tide
