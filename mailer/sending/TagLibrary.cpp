#include "mailer/sending/TagLibrary.h"

#include "mailer/sending/ConfigDatabase.h"
#include "mailer/sending/Texts.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace postrel {

namespace jet = platform::jet;

bool WriteDefaultTags(std::string* error) {
  static const char* const kTags[] = {"&nbsp;", "<p>", "</p>", "<hr>"};
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    try {
      db.Execute("Delete * from LibTag", jet::dbFailOnError);
    } catch (const std::exception&) {
    }
    for (int i = 0; i < 4; ++i)
      db.Execute("Insert into LibTag (NumTag,Tag,Description) values (?,?,?)", jet::dbFailOnError,
                 {i + 1, kTags[i], LoadResString(306 + i)});
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool LoadTagLibrary(std::vector<TagItem>& items, std::string* error) {
  for (int round = 0; round < 2; ++round) {
    items.clear();
    try {
      jet::Database db = jet::Database::Open(ConfigPath());
      jet::Recordset rs = db.OpenRecordset("Select * from LibTag order by NumTag", jet::dbOpenSnapshot);
      for (; !rs.IsEOF(); rs.MoveNext())
        items.push_back({rs.GetText("Tag"), rs.GetText("Description")});
    } catch (const std::exception& e) {
      if (error) *error = e.what();
      return false;
    }
    if (!items.empty()) return true;
    if (!WriteDefaultTags(error)) return false;
  }
  return !items.empty();
}

bool LibraryTags(std::vector<std::string>& tags, std::string* error) {
  tags.clear();
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    jet::Recordset rs = db.OpenRecordset("Select * from LibTag", jet::dbOpenSnapshot);
    for (; !rs.IsEOF(); rs.MoveNext()) tags.push_back(rs.GetText("Tag"));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace postrel
