// The catalogue of a damaged survey file made again: the layer's own
// tables (fields, indexes, tables) from the tables' statements, and a
// table's spoilt statement from the catalogue.
#pragma once

#include "platform/jet/Internal.h"

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

namespace platform::jet::repair {

// The layer's catalogue made whole again from the tables' and indexes' own
// statements in the new file: a field, index or table the damage took from
// it is described again as its statement makes it (the rows that were read
// keep what they say). Types come from the column types and the rules the
// layer writes: a REAL with the type rule is a Double, without it a Date; an
// INTEGER is a Byte, Integer or Long by its range, a Boolean without one; a
// TEXT with a length rule is a Text of that size, else a Memo.
void RebuildCatalogue(sqlite3* db);

// The tables as the damaged file's catalogue describes them (what of it
// reads), by folded name.
std::map<std::string, TableDef> CatalogueDefs(sqlite3* src);

// The columns a CREATE TABLE statement makes of the table `name`, in
// order (none when it does not run or makes another table).
std::vector<std::string> ColumnsMade(const std::string& sql, const std::string& name);

// A spoilt statement's table as the catalogue describes it, its fields in
// the order of the file's records: the order the statement still gives
// (one column whose name the damage changed takes the one field left), or
// where it no longer runs, the order its text names the fields in, or the
// catalogue's where the names it still holds are in that order (a
// field named by no readable column keeps its place only where its name
// reads in UTF-8 in the catalogue). Empty
// when the order cannot be told, or the statement is sound.
std::vector<FieldDef> FieldsInFileOrder(const std::string& sql, const std::string& name, const TableDef& def);

}  // namespace platform::jet::repair
