/*
 * Builds the message for a Jet error number, throws it inside a JetError, and words the longer
 * texts made around such an error. Throw asks JetText for the message; JetText takes a template by
 * number and puts the caller's argument in it. The functions in texts work from an existing
 * JetError and fill their own templates through Fill. Nothing here keeps state between calls, so a
 * result depends on the arguments alone.
 */
#include "platform/jet/Error.h"

#include <string>

namespace platform::jet {

// The limit n counts bytes, not characters, and the cut never falls inside a UTF-8 character, so
// the result may be shorter than n.
std::string JetError::Truncated(std::size_t n) const {
  // This return also keeps the index below in range: past it, n is smaller than the size.
  if (m_description.size() <= n) return m_description;
  // Bytes of the form 10xxxxxx continue a character, so the cut moves back to that character's
  // first byte. With "aé" (61 C3 A9) and n = 2, the byte at 2 is A9, the cut moves to 1 and "a" is
  // left. A first character longer than n gives an empty string.
  std::size_t cut = n;
  while (cut > 0 && (static_cast<unsigned char>(m_description[cut]) & 0xC0) == 0x80) --cut;
  return m_description.substr(0, cut);
}

// A template holds at most one %s, because JetText fills only the first; a second one would stay
// in the message.
static const char* Template(int number) {
  switch (number) {
    case 6: return "Overflow";
    case 5: return "Invalid procedure call or argument";
    case 7: return "Out of memory";
    case 11: return "Division by zero";
    case 3085: return "Undefined function '%s' in expression.";
    case 13: return "Type mismatch";
    case 94: return "Invalid use of Null";
    case 3003: return "Could not start transaction; too many transactions already nested.";
    case 3010: return "Table '%s' already exists.";
    case 3019: return "Operation invalid without a current index.";
    case 3020: return "Update or CancelUpdate without AddNew or Edit.";
    case 3021: return "No current record.";
    case 3022:
      return "The changes you requested to the table were not successful because they would "
             "create duplicate values in the index, primary key, or relationship. Change the data "
             "in the field or fields that contain duplicate data, remove the index, or redefine "
             "the index to permit duplicate entries and try again.";
    case 3024: return "Could not find file '%s'.";
    case 3026: return "Not enough space on disk.";
    case 3027: return "Cannot update. Database or object is read-only.";
    case 3034: return "You tried to commit or rollback a transaction without first beginning a transaction.";
    case 3044:
      return "'%s' isn't a valid path. Make sure that the path name is spelled correctly and that "
             "you are connected to the server on which the file resides.";
    case 3045: return "Could not use '%s'; file already in use.";
    case 3049:
      return "Cannot open database '%s'. It may not be a database that your application "
             "recognizes, or the file may be corrupt.";
    case 3058: return "Index or primary key cannot contain a Null value.";
    case 3061: return "Too few parameters. Expected %s.";
    case 3065: return "Cannot execute a select query.";
    case 3075: return "Syntax error (missing operator) in query expression '%s'.";
    case 3078:
      return "The Microsoft Jet database engine cannot find the input table or query '%s'. Make "
             "sure it exists and that its name is spelled correctly.";
    case 3125:
      return "'%s' isn't a valid name. Make sure that it does not include invalid characters or "
             "punctuation and that it is not too long.";
    case 3129: return "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.";
    case 3163: return "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.";
    case 3167: return "Record is deleted.";
    case 3190: return "Too many fields defined.";
    case 3191: return "Cannot define field more than once.";
    case 3200: return "The record cannot be deleted or changed because table '%s' includes related records.";
    case 3201: return "You cannot add or change a record because a related record is required in table '%s'.";
    case 3204: return "Database already exists.";
    case 3218: return "Could not update; currently locked.";
    case 3251: return "Operation is not supported for this type of object.";
    case 3265: return "Item not found in this collection.";
    case 3280: return "Can't delete a field that is part of an index or is needed by the system.";
    case 3284: return "Index already exists.";
    case 3290: return "Syntax error in CREATE TABLE statement.";
    case 3293: return "Syntax error in ALTER TABLE statement.";
    case 3314:
      return "The field '%s' cannot contain a Null value because the Required property for this "
             "field is set to True. Enter a value in this field.";
    case 3315: return "Field '%s' cannot be a zero-length string.";
    case 3343: return "Unrecognized database format '%s'.";
    case 3349: return "Numeric field overflow.";
    case 3380: return "Field '%s' already exists in table.";
    case 3420: return "Object invalid or no longer set.";
    case 3421: return "Data type conversion error.";
    case 3464: return "Data type mismatch in criteria expression.";
    // A number without a template gets the argument as its whole message, which is empty when the
    // argument is.
    default: return "%s";
  }
}

// JetText(3061, "2") gives "Too few parameters. Expected 2." A template without %s, such as 3021,
// drops the argument.
std::string JetText(int number, std::string_view arg) {
  std::string t = Template(number);
  auto pos = t.find("%s");
  if (pos != std::string::npos) t.replace(pos, 2, arg);
  return t;
}

void Throw(int number, std::string_view arg) { throw JetError(number, JetText(number, arg)); }

namespace texts {
// Arguments fill the placeholders from left to right; spare arguments are ignored, and a
// placeholder without one stays as %s.
static std::string Fill(std::string t, std::initializer_list<std::string_view> args) {
  std::size_t from = 0;
  for (auto a : args) {
    auto pos = t.find("%s", from);
    if (pos == std::string::npos) break;
    t.replace(pos, 2, a);
    // The search resumes after the inserted text, so a %s inside an argument is not taken for a
    // placeholder. In "Error %s:%s\n" with the source "Jet", the first is found at 6, the search
    // goes on from 9 and finds the second at 10.
    from = pos + a.size();
  }
  return t;
}
// Fill receives a view of the temporary string from Truncated, which lives until the return
// expression ends; Fill returns its own copy.
std::string ErrorS(const JetError& e) { return Fill("Error %s", {e.Truncated(254)}); }
// Only the description is limited, to 255 bytes; op goes in whole.
std::string ErreurDansOperation(const JetError& e, std::string_view op) {
  return Fill("Erreur de base de données '%s' dans '%s'", {e.Truncated(255), op});
}
std::string ErreurInOperation(const JetError& e, std::string_view op) {
  return Fill("Erreur de base de données :'%s' in '%s'", {e.Truncated(255), op});
}
// The operation comes first here, and the description is not shortened.
std::string AdoErrorInSss(const JetError& e, std::string_view op) {
  return Fill("%s\n Error in SSS.\n\tSource: %s\n\tDescription %s", {op, e.Source(), e.Description()});
}
std::string ErreurSourceDescription(const JetError& e) {
  return Fill("Erreur de base de données %s : %s", {e.Source(), e.Description()});
}
std::string ErrorSourceColon(const JetError& e) {
  return Fill("Error %s:%s\n", {e.Source(), e.Description()});
}
std::string ErreurSystemeNumero(const JetError& e) {
  return "Erreur système n° " + std::to_string(e.Number()) + " !";
}
}  // namespace texts

}  // namespace platform::jet
