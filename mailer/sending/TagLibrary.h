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
// The Tag texts in the table's order, for the tag removal.
bool LibraryTags(std::vector<std::string>& tags, std::string* error = nullptr);

}  // namespace postrel
