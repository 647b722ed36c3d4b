// The string-table ids of NuvraEntry's own messages (resources/nuvraentry).
#pragma once

namespace nuvraentry {

enum : unsigned {
  IDS_SELECT_AGENT = 61001,
  IDS_AGENT_QES_ONLY = 61002,
  IDS_AGENT_EXISTS = 61003,
  IDS_ENTER_NAME = 61004,
  IDS_ADMIN_NO_INTERVIEW = 61005,
  IDS_CANNOT_CREATE = 61006,
  IDS_CANNOT_READ = 61007,
  IDS_SAVE_INTERVIEW = 61008,
  IDS_SCREEN_FAILED = 61009,
  IDS_INTERVIEW_MODIFIED = 61010,
  IDS_FILTER_EMPTY = 61011,
  IDS_ENTER_VALUE = 61012,
  IDS_SELECTING = 61013,
  IDS_DELETE_INTERVIEW = 61014,
  IDS_SELECT_QES = 61015,
  IDS_SURVEY_CONNECTION = 61016,
  IDS_NO_HELP = 61017,
  IDS_FIELD_AGENTS = 61018,
  IDS_NO_RESPONSE_TABLES = 61019,
  IDS_NO_ANSWER_FIELDS = 61020,
  IDS_LAST_SURVEY_GONE = 61021,
  IDS_NO_QUESTION = 61022,
  IDS_WAITING_FOR_FILE = 61023,
  IDS_SURVEY_UNREADABLE = 61024,
  // In the suite's shared table (resources/files), in both languages.
  IDS_ABANDON_INTERVIEW = 66900,
  IDS_VERSION_NOT_KEPT = 66901,
  IDS_SURVEY_DAMAGED_READ_ONLY = 66902,
  IDS_FILTER_UNREADABLE = 66904,
  IDS_SURVEY_DAMAGED_ALL_READ = 66905,
  // The shared windows' Cancel in this program's words.
  IDS_CANCEL = 64408,
};

// Registers the English table and makes it the one LoadString reads.
void RegisterEntryStrings();

// The user's locale for dates and times; numbers stay in the C form the
// files write and read, and messages (the toolkit's too) stay English.
void UseUserLocale();

}  // namespace nuvraentry
