// The tag library of Config.ms (table LibTag) as the editor's tag list
// shows it, and its four default tags.
#pragma once

#include <string>
#include <vector>

namespace postrel {

struct TagItem {
  std::string tag;
  std::string description;
};

// The tags in NumTag order; an empty table is first filled with the defaults.
bool LoadTagLibrary(std::vector<TagItem>& items, std::string* error = nullptr);
// Replaces the whole table with the four defaults, described in the
// interface language (texts 306 to 309).
bool WriteDefaultTags(std::string* error = nullptr);
// The Tags library tab's edits. A new tag goes last (NumTag count + 1), an
// edited one is row `numTag`; a tag over 50 characters, or an empty tag or
// comment, is refused with nothing written.
bool SaveTag(bool isNew, int numTag, const std::string& tag, const std::string& comment,
             std::string* error = nullptr);
// Row `numTag` goes and the rows after it move down one, in the same order.
bool DeleteTag(int numTag, std::string* error = nullptr);
inline constexpr size_t kMaxTagChars = 50;

// The Tag texts in the table's order, for the tag removal.
bool LibraryTags(std::vector<std::string>& tags, std::string* error = nullptr);

}  // namespace postrel
