#include "mailer/sending/ConfigDatabase.h"

#include "mailer/sending/ProtectedStore.h"
#include "mailer/sending/Settings.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace postrel {

namespace jet = platform::jet;

namespace {

const char* const kCreateStatements[] = {
    "CREATE TABLE  [CheckPop]        ([NumMail] AUTOINCREMENT CONSTRAINT NumMail PRIMARY KEY,[DateStart] DATE, [Subject] MEMO, [BasePath] MEMO,[TableInBase] TEXT(100),[FieldInBase]TEXT(100),[isBadAddress] YESNO,[isReceipt] YESNO,[isReply] YESNO, [isReplyText] YESNO);",
    "CREATE TABLE  [ConnectionPop]   ([POPUserName] TEXT(50),[PopPassword] TEXT(50),CheckMin INTEGER);",
    "CREATE TABLE  [ConnectionSMTP]  ([SMTPUserName] TEXT(50),[SMTPPassword] TEXT(50));",
    "CREATE TABLE  [History]         ([NumHistory] AUTOINCREMENT CONSTRAINT NumHistory PRIMARY KEY,[DateStart] DATE,[DateEnd] DATE, [Subject] MEMO, [BasePath] MEMO,[TableInBase] TEXT(100),[FieldInBase]TEXT(100),[isBadAddress] YESNO,[isReceipt] YESNO,[isReply] YESNO, [isReplyText] YESNO);",
    "CREATE TABLE  [Version]         ([NumVersion] TEXT(10),[DateVersion] DATE,[Description] MEMO);",
    "CREATE TABLE  [LibTag]          ([NumTag]INTEGER,[Tag] text(50),[Description] MEMO );",
    "CREATE TABLE  [LibTable]        ([TableName] TEXT(50),[WidthOfTable] INTEGER,[HeightOfTable] INTEGER, [CellPadding] INTEGER, [CellSpacing] INTEGER, [Border] INTEGER, [BgColor] TEXT(50), [HorizontalPosition] INTEGER,[VerticalPosition] INTEGER, [TableProperties] MEMO,[nRows] INTEGER, [nCols]INTEGER,[HorizontalAlign] INTEGER,[VerticalAlign] INTEGER,[TRProperties] MEMO, [TDProperties] MEMO,[Details] MEMO);",
};

void InsertVersionRow(jet::Database& db) {
  db.Execute("INSERT INTO Version (NumVersion,DateVersion,Description) VALUES (?,?,?)",
             jet::dbFailOnError,
             {g_strVersion,
              jet::Value::Date(jet::MakeDate(kVersionYear, kVersionMonth, kVersionDay)),
              std::string(kVersionComment)});
}

void ReadSmtpLogin(jet::Database& db) {
  g_sSMTPUserName.clear();
  g_sSMTPPassword.clear();
  std::string clear;
  try {
    jet::Recordset rs = db.OpenRecordset("Select * from ConnectionSMTP", jet::dbOpenSnapshot);
    if (rs.IsEOF()) return;
    g_sSMTPUserName = rs.GetText("SMTPUserName");
    clear = rs.GetText("SMTPPassword");
  } catch (const std::exception&) {
    return;  // no log-in: sending goes without authentication
  }
  g_sSMTPPassword = clear.empty() ? ReadSmtpPassword() : clear;
  if (clear.empty()) return;
  // An earlier version left the password in the clear: seal it now, and
  // empty the column only once it is safely sealed.
  if (!StoreSmtpPassword(clear)) return;
  try {
    db.Execute("Update ConnectionSMTP set SMTPPassword=?", jet::dbFailOnError, {std::string()});
  } catch (const std::exception&) {
  }
}

}  // namespace

std::string ConfigPath() { return ProgramFile("Config.ms"); }

bool CreateConfigDatabase(std::string* error) {
  // Made beside its place and linked in whole: a start killed while it is
  // made leaves no half-made Config.ms, and a file already there is kept.
  platform::files::CreateFolders(ProgramFolder());
  const std::string temp = ConfigPath() + ".new-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  try {
    jet::Database db = jet::Database::Create(temp, jet::dbLangGeneral);
    for (const char* sql : kCreateStatements) db.Execute(sql, jet::dbFailOnError);
    InsertVersionRow(db);
    db.Close();
  } catch (const std::exception& e) {
    ::unlink(temp.c_str());
    if (error) *error = e.what();
    return false;
  }
  int rc = ::link(temp.c_str(), ConfigPath().c_str());
  int saved = errno;
  ::unlink(temp.c_str());
  if (rc != 0) {
    if (error) *error = ConfigPath() + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

ConfigStart OpenConfigAtStart() {
  ConfigStart start;
  ::unlink(ProgramFile("configPop.ms").c_str());
  jet::Database db;
  try {
    db = jet::Database::Open(ConfigPath());
  } catch (const std::exception& e) {
    std::string why;
    if (platform::files::PathExists(ConfigPath()) || !CreateConfigDatabase(&why)) {
      // A file there that is not a settings database is left as it is.
      start.error = why.empty() ? e.what() : why;
      return start;
    }
    start.created = true;
    try {
      db = jet::Database::Open(ConfigPath());
    } catch (const std::exception& e2) {
      start.error = e2.what();
      return start;
    }
  }
  try {
    bool found = false;
    {
      jet::Recordset rs = db.OpenRecordset("Select * from version where NumVersion=?",
                                           jet::dbOpenSnapshot, {g_strVersion});
      found = !rs.IsEOF();
    }
    if (!found) {
      InsertVersionRow(db);
      for (const char* sql : {"CREATE TABLE [LibTag]([NumTag] INTEGER,[Tag] text(50),[Description] MEMO );",
                              kCreateStatements[6]}) {
        try {
          db.Execute(sql, jet::dbFailOnError);
        } catch (const std::exception&) {
          // already there
        }
      }
      ::unlink(ProgramFile("TipOfDay.txt").c_str());
      g_isShowTip = true;
      g_nTipPos = -1;
      start.newVersion = true;
    }
  } catch (const std::exception& e) {
    start.error = e.what();
    return start;
  }
  ReadSmtpLogin(db);
  start.opened = true;
  return start;
}

bool SaveSmtpLogin(const std::string& userName, const std::string& password, std::string* error) {
  // the password first, put back when the name cannot follow: never one without the other
  const std::string previous = ReadSmtpPassword();
  if (!StoreSmtpPassword(password, error)) return false;
  try {
    jet::Database db = jet::Database::Open(ConfigPath());
    bool hasRow = false;
    try {
      jet::Recordset rs = db.OpenRecordset("Select * from ConnectionSMTP", jet::dbOpenSnapshot);
      hasRow = !rs.IsEOF();
    } catch (const std::exception&) {
    }
    if (hasRow)
      db.Execute("Update ConnectionSMTP set SMTPUserName=?,SMTPPassword=?", jet::dbFailOnError,
                 {userName, std::string()});
    else
      db.Execute("Insert into ConnectionSMTP (SMTPUserName,SMTPPassword) values (?,?)",
                 jet::dbFailOnError, {userName, std::string()});
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    StoreSmtpPassword(previous);
    return false;
  }
  g_sSMTPUserName = userName;
  g_sSMTPPassword = password;
  return true;
}

}  // namespace postrel
