// Small helpers of the mailer: path parts, a file's data, HTML attributes,
// the text between two marks, and the removal of every tag of a body.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace postrel {

// "/" and "\" both separate; the last "/" wins, the last "\" only without one.
std::string FileNamePart(std::string_view path);
std::string FolderPart(std::string_view path);
std::string FileExtension(std::string_view path);
bool FileHasData(const std::string& path);

// The value of `attribute` in the first tag `tag` (without regard to case);
// `tag` receives the whole tag found. "-2": no such tag; "-1": no attribute.
std::string GetTagAttribute(std::string_view html, std::string& tag, std::string_view attribute);
// From the start text to the first character of the end text, or "-1".
std::string GetTextBetween(std::string_view text, std::string_view start, std::string_view end);

// Finds `needle` without regard to ASCII case, from `from`; npos when none.
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from = 0);
// Removes every occurrence of `piece` without regard to case; an empty piece removes nothing.
void RemoveAllNoCase(std::string& text, std::string_view piece);

// The tag removal over the tag library's texts (in the library's order); the
// text passed in receives the result, which is also returned.
std::string RemoveAllTags(std::string& text, const std::vector<std::string>& libraryTags);

}  // namespace postrel
