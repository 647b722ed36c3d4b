// The layer's one exception: a Jet error number, Jet's own description and
// the source ("DAO.Database", "Microsoft JET Database Engine" ...), plus the
// error texts the programs build around them.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::jet {

// Jet error numbers the layer raises (DAO numbering).
namespace err {
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int TypeMismatch = 13;
inline constexpr int Overflow = 6;
inline constexpr int CannotOpenDatabase = 3049;
inline constexpr int FileInUse = 3045;
inline constexpr int NoCurrentIndex = 3019;
inline constexpr int UpdateWithoutAddNew = 3020;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int InvalidPath = 3044;
inline constexpr int ReadOnly = 3027;
inline constexpr int CommitWithoutBegin = 3034;
inline constexpr int IndexNull = 3058;
inline constexpr int TooFewParameters = 3061;
inline constexpr int CannotExecuteSelect = 3065;
inline constexpr int SyntaxErrorExpr = 3075;
inline constexpr int InputTableNotFound = 3078;
inline constexpr int TableExists = 3010;
inline constexpr int InvalidName = 3125;
inline constexpr int InvalidSql = 3129;
inline constexpr int SyntaxErrorFrom = 3131;
inline constexpr int TooSmallField = 3163;
inline constexpr int RecordDeleted = 3167;
inline constexpr int TooManyFields = 3190;
inline constexpr int FieldDefinedTwice = 3191;
inline constexpr int RelatedRecordsExist = 3200;
inline constexpr int RelatedRecordRequired = 3201;
inline constexpr int DatabaseExists = 3204;
inline constexpr int NotSupported = 3251;
inline constexpr int ItemNotFound = 3265;
inline constexpr int FieldInIndex = 3280;
inline constexpr int IndexExists = 3284;
inline constexpr int SyntaxErrorDdl = 3290;
inline constexpr int SyntaxError = 3000;
inline constexpr int FieldRequired = 3314;
inline constexpr int ZeroLength = 3315;
inline constexpr int UnrecognizedFormat = 3343;
inline constexpr int NumericOverflow = 3349;
inline constexpr int FieldExists = 3380;
inline constexpr int ConversionError = 3421;
inline constexpr int ObjectClosed = 3420;
inline constexpr int TooManyTransactions = 3003;
inline constexpr int DataTypeMismatch = 3464;
inline constexpr int Reserved = 3000;
}  // namespace err

// What went wrong with a file, for the user's message: set where the cause
// is known (the engine's result code, errno, the lock), never read back from
// a text.
enum class FailCase {
  kOther = 0,   // none of the below (a rule broken, a bad statement ...)
  kHeld,        // another program holds the file's lock
  kReadOnly,    // no permission, an immutable file, a read-only medium
  kDamaged,
  kNotSurvey,   // not one of the suite's files
  kNewer,       // written by a newer version
  kDiskFull,
  kMissing,
  kCancelled,   // the user left the wait for another program's lock
};
// The case a Jet error number stands for by itself (kOther when the number
// says nothing of the file).
FailCase CaseOfNumber(int number);

class JetError : public std::runtime_error {
 public:
  JetError(int number, std::string description, std::string source = "DAO.Database")
      : std::runtime_error(description), m_number(number),
        m_description(std::move(description)), m_source(std::move(source)),
        m_case(CaseOfNumber(number)) {}
  JetError(int number, std::string description, FailCase fileCase, std::string file = {},
           std::string holder = {})
      : std::runtime_error(description), m_number(number),
        m_description(std::move(description)), m_source("DAO.Database"), m_case(fileCase),
        m_file(std::move(file)), m_holder(std::move(holder)) {}
  int Number() const { return m_number; }
  FailCase Case() const { return m_case; }
  // The file the case is about and, for kHeld, who holds it as the suite's
  // lock file names it; either may be empty.
  const std::string& File() const { return m_file; }
  const std::string& Holder() const { return m_holder; }
  const std::string& Description() const { return m_description; }
  const std::string& Source() const { return m_source; }
  // The description cut to at most n bytes on a character boundary (the
  // programs cut DAO texts to 254 or 255 characters).
  std::string Truncated(std::size_t n) const;

 private:
  int m_number;
  std::string m_description;
  std::string m_source;
  FailCase m_case = FailCase::kOther;
  std::string m_file;
  std::string m_holder;
};

// Builds Jet's text for an error number (with %s filled by arg) and throws.
[[noreturn]] void Throw(int number, std::string_view arg = {});
std::string JetText(int number, std::string_view arg = {});

// The texts the layer words itself, beside Jet's own (an open refused, a
// repair, a copy, an outside file): English as the engine gives them, each
// with its French entry for the French builders below.
enum class Own {
  kReadOnlyWal,          // path, path
  kReadOnlyUnfinished,   // path
  kOdbcNotSupported,
  kOutsideReadOnly,      // path
  kProviderMissing,      // provider
  kCompactedCopy,        // path
  kCopy,                 // from, to
  kConvert,              // from, to
  kRepair,               // path, what (a phrase below), the file library's words
  kRepairOpen,           // phrases for kRepair
  kRepairTableList,
  kRepairCatalogue,
  kRepairNewFile,
  kRepairWriting,
  kRepairDamagedAt,      // table
  kRepairCatalogueLost,  // path, table
  kStillDamaged,         // path, finding
  kMdbDamaged,           // path, table, what (a phrase below)
  kMdbCannotRead,
  kMdbDefinition,
  kMdbObjectUnnamed,
  kMdbPropertyList,
  kMdbNoFields,
  kMdbMirror,            // the reason
  kMdbFieldsChanged,
  kMdbLongValue,
  kMdbRow,               // the reason
  kMdbSystem,
  kMdbGaveRows,          // rows read, rows
  kOdbcNested,
  kOdbcIntegrated,
  kOdbcNoServer,
  kOdbcNoLogin,
  kOdbcNoSource,
  kFieldExistsIn,        // field, table
  kRelationViolated,     // table
  kWrongArguments,       // function
  kDateSyntax,           // date text
  kTopInUnion,           // statement
  kOuterJoinUpdate,      // statement
  kNumericOverflowIn,    // table, field
  kSeekKeys,
  kSeekComparison,       // operator
  kProviderNotHere,      // provider
  kCheckFailed,          // table
  kCheckNotRun,
  kLocked,               // path
  kRepairStopped,        // path
};
std::string OwnText(Own text, std::initializer_list<std::string_view> args = {});

// The texts callers build around the engine's message.
namespace texts {
// The engine's own text in French (its arguments kept, Jet's and the
// layer's own alike); any other text (an outside library's) as it stands.
// The French builders below use it.
std::string FrenchDescription(const JetError& e);
// "Error %s"
std::string ErrorS(const JetError& e);
// "Erreur de base de données '%s' dans '%s'"
std::string ErreurDansOperation(const JetError& e, std::string_view operation);
// "Erreur de base de données :'%s' in '%s'"
std::string ErreurInOperation(const JetError& e, std::string_view operation);
// "%s\n Error in SSS.\n\tSource: %s\n\tDescription %s"
std::string AdoErrorInSss(const JetError& e, std::string_view operation);
// "Erreur de base de données %s : %s" (source, description).
std::string ErreurSourceDescription(const JetError& e);
// "Error %s:%s\n" (source, description).
std::string ErrorSourceColon(const JetError& e);
// "Erreur système n° " + number + " !"
std::string ErreurSystemeNumero(const JetError& e);
}  // namespace texts

}  // namespace platform::jet
