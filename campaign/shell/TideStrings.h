// Tide's string tables and the numbers of its own texts.
#pragma once

namespace tide {

// Registers the string and command tables; English is the program's language.
void RegisterTideStrings();

// Each number is the key under which a text is looked up in the string table, so it must match the
// table's entry and stay unique. The list is not sorted by number, so the whole block has to be
// searched before a new one is chosen. A gap does not prove a number free, because other code
// declares keys of its own, as Unattended.cpp does.
inline constexpr unsigned IDS_APP_TITLE = 57344;
inline constexpr unsigned IDS_DAT = 63002;
inline constexpr unsigned IDS_DESIGNER_REGISTRY_KEY = 63110;
// Unattended.cpp uses the same number under the name kSaveFailed, so the two must change together.
inline constexpr unsigned IDS_SAVE_DB_ERROR = 63130;
inline constexpr unsigned IDS_OPEN_DB_ERROR = 63131;
inline constexpr unsigned IDS_COPYING_FILE = 63369;
// The unattended run fills this text with the program's version first and the campaign's second;
// the placeholders have to keep that order.
inline constexpr unsigned IDS_NEWER_VERSION = 63414;
inline constexpr unsigned IDS_UPGRADE_QUESTION = 63466;
inline constexpr unsigned IDS_FILE_FILTER = 63500;
inline constexpr unsigned IDS_OPENING_FILE = 63543;
inline constexpr unsigned IDS_DUVODI = 63562;
inline constexpr unsigned IDS_ZIZUZOZ = 63563;
inline constexpr unsigned IDS_ANALYSIS_REGISTRY_KEY = 63564;
inline constexpr unsigned IDS_TIDE_BACKUPS = 63598;
inline constexpr unsigned IDS_BACKUP_FILE_FORMAT = 63599;
inline constexpr unsigned IDS_UPGRADE_WITHOUT_BACKUP = 63696;
inline constexpr unsigned IDS_BACKUP_FOLDER_ERROR = 63697;
inline constexpr unsigned IDS_BACKUP_COPY_ERROR = 63698;
inline constexpr unsigned IDS_VOLUME_NAME_LENGTH = 63712;
inline constexpr unsigned IDS_WAVE_NAME_LENGTH = 63713;
inline constexpr unsigned IDS_CAMPAIGN_NAME_LENGTH = 63715;
// The numbers directly after this one, 63276 to 63278, name and describe new waves and volumes in
// Unattended.cpp.
inline constexpr unsigned IDS_NO_TUTORIAL_FOLDER = 63275;
inline constexpr unsigned IDS_HELP_ADDRESS = 63356;
inline constexpr unsigned IDS_WIKI_ADDRESS = 63357;
inline constexpr unsigned IDS_USER_APP_START_FAILED = 63566;
inline constexpr unsigned IDS_CHANGE_LANGUAGE_DESCRIPTION = 63335;
inline constexpr unsigned IDS_QUESTIONS_UPDATED_COUNTS = 63554;
inline constexpr unsigned IDS_QUESTIONS_UPDATED_DECIMALS = 63709;
inline constexpr unsigned IDS_KEEP_HIGHER_DECIMALS = 65231;
// There are 40 numbers from this base to the next one, enough for the question property indices 0
// to 26 that the settings use. From the modality base to 65200 there are 60, for the indices 0 to
// 12.
inline constexpr unsigned IDS_QUESTION_PROPERTY_BASE = 65100;
inline constexpr unsigned IDS_MODALITY_PROPERTY_BASE = 65140;
inline constexpr unsigned IDS_SAVE_CHANGES = 65200;
inline constexpr unsigned IDS_UNTITLED = 65201;
inline constexpr unsigned IDS_UNDO = 65202;
inline constexpr unsigned IDS_UNDO_FORMAT = 65203;
inline constexpr unsigned IDS_REDO = 65204;
inline constexpr unsigned IDS_REDO_FORMAT = 65205;
inline constexpr unsigned IDS_TRUE = 65206;
inline constexpr unsigned IDS_FALSE = 65207;
inline constexpr unsigned IDS_NOT_YET_SAVED = 65208;
inline constexpr unsigned IDS_DUPLICATE_FAILED = 65209;
inline constexpr unsigned IDS_PACKAGE_FOLDER_TITLE = 65210;
inline constexpr unsigned IDS_PACKAGING = 65211;
inline constexpr unsigned IDS_CREATING_PACKAGE = 65212;
inline constexpr unsigned IDS_INVALID_PACKAGE_PATH = 65213;
inline constexpr unsigned IDS_CREATING_WAVE_FOLDER = 65214;
inline constexpr unsigned IDS_CREATING_VOLUME_FOLDER = 65215;
inline constexpr unsigned IDS_PACKAGE_FAILED = 65216;
inline constexpr unsigned IDS_CREATING_VAD = 65217;
inline constexpr unsigned IDS_SAVING_CAMPAIGN = 65218;
inline constexpr unsigned IDS_PACKAGED = 65219;
inline constexpr unsigned IDS_BACKED_UP = 65220;
inline constexpr unsigned IDS_DELETE_BEFORE_WRITE = 65221;
inline constexpr unsigned IDS_NO_REPORT_FOLDER = 65222;
inline constexpr unsigned IDS_WRITE_FILE_ERROR = 65223;
inline constexpr unsigned IDS_BROWSER_ERROR = 65224;
inline constexpr unsigned IDS_UNKNOWN_TITLE = 65225;
inline constexpr unsigned IDS_SAVE_FILE_ERROR = 65226;
inline constexpr unsigned IDS_SOURCE_FILE_PROBLEMS = 65228;
inline constexpr unsigned IDS_HTML_FILTER = 65229;
inline constexpr unsigned IDS_REPORT = 65230;
inline constexpr unsigned IDS_CAPTION_LIBRARY_DECLARATION = 63463;
inline constexpr unsigned IDS_LOCAL_OPTIONS_FILE = 65240;
inline constexpr unsigned IDS_CAPTION_LIBRARY_UNREADABLE = 65241;
inline constexpr unsigned IDS_CAPTION_LIBRARY_WRITE_ERROR = 65242;
inline constexpr unsigned IDS_LOCAL_OPTIONS_WRITE_ERROR = 65243;
inline constexpr unsigned IDS_LOCAL_OPTIONS_UNREADABLE = 65244;
inline constexpr unsigned IDS_CAMPAIGN_CHANGED_ELSEWHERE = 65245;
inline constexpr unsigned IDS_CAMPAIGN_IN_USE = 65246;
inline constexpr unsigned IDS_CAMPAIGN_IN_UNATTENDED_RUN = 65272;
inline constexpr unsigned IDS_READ_ONLY_ELSEWHERE = 65273;
inline constexpr unsigned IDS_SAVE_AS_TITLE = 65274;
inline constexpr unsigned IDS_HELD_BY_WINDOW_SAVE_AS = 65278;
inline constexpr unsigned IDS_HELD_BY_RUN_SAVE_AS = 65279;
// Who holds a campaign's lock, as its lock file tells the others.
inline constexpr const char* kWindowHolder = "window";
// Both words pass between running programs through the lock file, so programs that share a
// campaign have to agree on their exact spelling.
inline constexpr const char* kUnattendedHolder = "unattended";

}  // namespace tide
