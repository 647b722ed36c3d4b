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
    if (error) *error = LoadResString(1079) + " (" + e.what() + ")";
    return false;
  }
}

bool LoadTagLibrary(std::vector<TagItem>& items, std::string* error) {
  for (int round = 0; round < 2; ++round) {
    items.clear();
    try {
      jet::Database db = jet::Database::Open(ConfigPath());
      jet::Recordset rs =
          db.OpenRecordset("Select * from LibTag order by NumTag", jet::dbOpenSnapshot);
      for (; !rs.IsEOF(); rs.MoveNext())
        items.push_back({rs.GetText("Tag"), rs.GetText("Description")});
    } catch (const std::exception& e) {
      if (error) *error = LoadResString(1079) + " (" + e.what() + ")";
      return false;
    }
    if (!items.empty()) return true;
    if (!WriteDefaultTags(error)) return false;
  }
  return !items.empty();
}

namespace {
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

bool SaveTag(bool isNew, int numTag, const std::string& tag, const std::string& comment,
             std::string* error) {
  if (tag.empty() || comment.empty()) {
    if (error) *error = LoadResString(1077);
    return false;
  }
  if (CharCount(tag) > kMaxTagChars) {
    if (error) *error = LoadResString(1078);
    return false;
  }
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    if (isNew) {
      int count = 0;
      {
        jet::Recordset rs = db.OpenRecordset("Select * from LibTag", jet::dbOpenSnapshot);
        for (; !rs.IsEOF(); rs.MoveNext()) ++count;
      }
      db.Execute("Insert into LibTag (NumTag,Tag,Description) values (?,?,?)", jet::dbFailOnError,
                 {count + 1, tag, comment});
    } else {
      db.Execute("Update LibTag set Tag=?, Description=? where NumTag=?", jet::dbFailOnError,
                 {tag, comment, numTag});
    }
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LoadResString(1079) + " (" + e.what() + ")";
    return false;
  }
}

bool DeleteTag(int numTag, std::string* error) {
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    db.Execute("Delete * from LibTag where NumTag=?", jet::dbFailOnError, {numTag});
    std::vector<int> numbers;
    {
      jet::Recordset rs =
          db.OpenRecordset("Select NumTag from LibTag order by NumTag", jet::dbOpenSnapshot);
      for (; !rs.IsEOF(); rs.MoveNext())
        numbers.push_back(static_cast<int>(rs.GetField("NumTag").ToLong()));
    }
    int i = 1;
    for (int n : numbers) {
      if (n != i)
        db.Execute("Update LibTag set NumTag=? where NumTag=?", jet::dbFailOnError, {i, n});
      ++i;
    }
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LoadResString(1079) + " (" + e.what() + ")";
    return false;
  }
}

bool LibraryTags(std::vector<std::string>& tags, std::string* error) {
  tags.clear();
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    jet::Recordset rs = db.OpenRecordset("Select * from LibTag", jet::dbOpenSnapshot);
    for (; !rs.IsEOF(); rs.MoveNext()) tags.push_back(rs.GetText("Tag"));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = LoadResString(1079) + " (" + e.what() + ")";
    return false;
  }
}

}  // namespace postrel
