// SQLite glue: the Jet text collation, the date functions, binding and
// reading values with Jet's types, and Jet's conversions on write.
#include "platform/jet/Internal.h"

#include <cmath>
#include <cstdlib>

namespace platform::jet {

std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

static unsigned Decode(const unsigned char*& p, const unsigned char* end) {
  unsigned c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  unsigned cp = c & (0x3F >> extra);
  while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

static unsigned Lower(unsigned c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F && (c & 1) == 0) return c + 1;  // Latin Extended-A pairs (most)
  return c;
}

// Base letter of a lower-case Latin-1 letter (accents removed).
static unsigned Base(unsigned c) {
  static const char* map = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0..U+00FF
  if (c >= 0xE0 && c <= 0xFF) {
    char b = map[c - 0xE0];
    return b == '/' ? c : static_cast<unsigned char>(b);
  }
  if (c == 0x153) return 'o';  // oe
  return c;
}

// Jet's general sort order, approximately: letters compare without case;
// accented letters sort with their base letter, after it on a tie.
static int JetCollate(void*, int n1, const void* v1, int n2, const void* v2) {
  const unsigned char *a = static_cast<const unsigned char*>(v1), *ae = a + n1;
  const unsigned char *b = static_cast<const unsigned char*>(v2), *be = b + n2;
  int tie = 0;
  while (a < ae && b < be) {
    unsigned ca = Lower(Decode(a, ae)), cb = Lower(Decode(b, be));
    if (ca == cb) continue;
    unsigned ba = Base(ca), bb = Base(cb);
    if (ba != bb) return ba < bb ? -1 : 1;
    if (!tie) tie = ca < cb ? -1 : 1;
  }
  if (a < ae) return 1;
  if (b < be) return -1;
  return tie;
}

static void FnCDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return;
    default: break;
  }
  const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  OleDate d;
  if (t && ParseLocalDate(t, d)) sqlite3_result_double(ctx, d.days);
  else sqlite3_result_null(ctx);
}

static void FnNow(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, Now().days); }
static void FnToday(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, std::floor(Now().days));
}

static void FnCCur(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::nearbyint(sqlite3_value_double(argv[0]) * 10000.0) / 10000.0);
}
static void FnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}
static void FnCLng(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::nearbyint(sqlite3_value_double(argv[0]))));
}
static void FnInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::floor(sqlite3_value_double(argv[0]))));
}
static void FnCStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const unsigned char* t = sqlite3_value_text(argv[0]);
  sqlite3_result_text(ctx, reinterpret_cast<const char*>(t), -1, SQLITE_TRANSIENT);
}

void RegisterFunctions(sqlite3* db) {
  sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, JetCollate);
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "jet_cdate", 1, flags, nullptr, FnCDate, nullptr, nullptr);
  sqlite3_create_function(db, "jet_ccur", 1, flags, nullptr, FnCCur, nullptr, nullptr);
  sqlite3_create_function(db, "jet_cdbl", 1, flags, nullptr, FnCDbl, nullptr, nullptr);
  sqlite3_create_function(db, "jet_clng", 1, flags, nullptr, FnCLng, nullptr, nullptr);
  sqlite3_create_function(db, "jet_int", 1, flags, nullptr, FnInt, nullptr, nullptr);
  sqlite3_create_function(db, "jet_cstr", 1, flags, nullptr, FnCStr, nullptr, nullptr);
  sqlite3_create_function(db, "jet_now", 0, SQLITE_UTF8, nullptr, FnNow, nullptr, nullptr);
  sqlite3_create_function(db, "jet_today", 0, SQLITE_UTF8, nullptr, FnToday, nullptr, nullptr);
}

void BindValue(sqlite3_stmt* s, int idx, const Value& v) {
  switch (v.Type()) {
    case VarType::Null: case VarType::Empty: sqlite3_bind_null(s, idx); break;
    case VarType::Bool: sqlite3_bind_int(s, idx, v.RawInt() ? -1 : 0); break;
    case VarType::UI1: case VarType::I2: case VarType::I4: sqlite3_bind_int64(s, idx, v.RawInt()); break;
    case VarType::Currency: sqlite3_bind_double(s, idx, static_cast<double>(v.RawInt()) / 10000.0); break;
    case VarType::R4: case VarType::R8: case VarType::Date: case VarType::Decimal:
      sqlite3_bind_double(s, idx, v.RawReal());
      break;
    case VarType::Text:
      sqlite3_bind_text(s, idx, v.RawText().data(), static_cast<int>(v.RawText().size()), SQLITE_STATIC);
      break;
    case VarType::Bytes: {
      const auto& b = v.AsBytes();
      sqlite3_bind_blob(s, idx, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
      break;
    }
  }
}

Value ColumnValue(sqlite3_stmt* s, int col, FieldType type) {
  int st = sqlite3_column_type(s, col);
  if (st == SQLITE_NULL) return Value();
  switch (type) {
    case FieldType::Boolean: return Value::Bool(sqlite3_column_int64(s, col) != 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
      if (st == SQLITE_TEXT || st == SQLITE_BLOB) break;
      // A value beyond the field's range (a damaged or foreign file) is an
      // error, never a silently wrapped number.
      double x = st == SQLITE_FLOAT ? std::nearbyint(sqlite3_column_double(s, col))
                                    : static_cast<double>(sqlite3_column_int64(s, col));
      double lo = type == FieldType::Byte ? 0 : type == FieldType::Integer ? -32768.0 : -2147483648.0;
      double hi = type == FieldType::Byte ? 255 : type == FieldType::Integer ? 32767.0 : 2147483647.0;
      if (!(x >= lo && x <= hi)) Throw(err::NumericOverflow);
      auto i = static_cast<std::int32_t>(x);
      if (type == FieldType::Byte) return Value::Byte(static_cast<std::uint8_t>(i));
      if (type == FieldType::Integer) return Value::Int16(static_cast<std::int16_t>(i));
      return Value::Long(i);
    }
    case FieldType::Currency: return Value::Money(Currency::FromDouble(sqlite3_column_double(s, col)));
    case FieldType::Single: return Value::Single(static_cast<float>(sqlite3_column_double(s, col)));
    case FieldType::Double: return Value::Double(sqlite3_column_double(s, col));
    case FieldType::Decimal: return Value::Decimal(sqlite3_column_double(s, col));
    case FieldType::Date:
      if (st == SQLITE_TEXT) {
        OleDate d;
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        if (ParseDate(t, d)) return Value::Date(d);
        return Value::Text(t);
      }
      return Value::Date(OleDate{sqlite3_column_double(s, col)});
    case FieldType::Binary: case FieldType::LongBinary: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, col));
      int n = sqlite3_column_bytes(s, col);
      return Value::Bytes(std::vector<std::uint8_t>(p, p + n));
    }
    default: break;
  }
  switch (st) {
    case SQLITE_INTEGER: {
      std::int64_t i = sqlite3_column_int64(s, col);
      if (i >= INT32_MIN && i <= INT32_MAX) return Value::Long(static_cast<std::int32_t>(i));
      return Value::Double(static_cast<double>(i));
    }
    case SQLITE_FLOAT: return Value::Double(sqlite3_column_double(s, col));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, col));
      int n = sqlite3_column_bytes(s, col);
      return Value::Bytes(std::vector<std::uint8_t>(p, p + n));
    }
    default: {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
      return Value::Text(std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
    }
  }
}

FieldType TypeOfColumn(sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER: return FieldType::Long;
    case SQLITE_FLOAT: return FieldType::Double;
    case SQLITE_BLOB: return FieldType::LongBinary;
    default: return FieldType::Text;
  }
}

static double Number(const Value& v) {
  try {
    if (v.Type() == VarType::Text) {
      OleDate d;
      const std::string& t = v.RawText();
      double x = 0;
      if (ParseNumberText(t, x)) return x;
      if (SameName(t, "True") || SameName(t, "Yes")) return -1;
      if (SameName(t, "False") || SameName(t, "No")) return 0;
      if (ParseLocalDate(t, d)) return d.days;
      Throw(err::ConversionError);
    }
    return v.AsDouble();
  } catch (const JetError& e) {
    if (e.Number() == err::ConversionError) throw;
    Throw(err::ConversionError);
  }
}

static std::int64_t Integral(const Value& v, std::int64_t lo, std::int64_t hi) {
  std::int64_t i;
  switch (v.Type()) {
    case VarType::Bool: i = v.RawInt() ? -1 : 0; break;
    case VarType::UI1: case VarType::I2: case VarType::I4: i = v.RawInt(); break;
    default: {
      double d = Number(v);
      if (!(d >= static_cast<double>(lo) - 0.5 && d <= static_cast<double>(hi) + 0.5)) Throw(err::NumericOverflow);
      i = static_cast<std::int64_t>(std::nearbyint(d));
    }
  }
  if (i < lo || i > hi) Throw(err::NumericOverflow);
  return i;
}

Value ToStorage(const FieldDef& f, const Value& v) {
  if (v.IsNull()) return Value();
  switch (f.type) {
    case FieldType::Boolean:
      if (v.Type() == VarType::Text) return Value::Bool(Number(v) != 0);
      return Value::Bool(v.AsDouble() != 0);
    case FieldType::Byte: return Value::Byte(static_cast<std::uint8_t>(Integral(v, 0, 255)));
    case FieldType::Integer: return Value::Int16(static_cast<std::int16_t>(Integral(v, -32768, 32767)));
    case FieldType::Long: return Value::Long(static_cast<std::int32_t>(Integral(v, INT32_MIN, INT32_MAX)));
    case FieldType::Currency:
      if (v.Type() == VarType::Currency) return v;
      return Value::Money(Currency::FromDouble(Number(v)));
    case FieldType::Single: {
      double d = Number(v);
      if (std::fabs(d) > 3.402823466e38) Throw(err::NumericOverflow);
      return Value::Single(static_cast<float>(d));
    }
    case FieldType::Double: return Value::Double(Number(v));
    case FieldType::Decimal: return Value::Decimal(Number(v));
    case FieldType::Date: {
      if (v.Type() == VarType::Text) {
        OleDate d;
        if (!ParseLocalDate(v.RawText(), d)) Throw(err::ConversionError);
        return Value::Date(d);
      }
      return Value::Date(OleDate{Number(v)});
    }
    case FieldType::Text: {
      std::string t = v.Type() == VarType::Text ? v.RawText() : v.ToText(true);
      if (CharCount(t) > static_cast<std::size_t>(f.EffectiveSize())) Throw(err::TooSmallField);
      if (v.Type() == VarType::Text) return v;
      return Value::Text(std::move(t));
    }
    case FieldType::Memo: case FieldType::Guid:
      if (v.Type() == VarType::Text) return v;
      return Value::Text(v.ToText(true));
    case FieldType::Binary: case FieldType::LongBinary:
      if (v.Type() == VarType::Bytes) return v;
      if (v.Type() == VarType::Text) return Value::Bytes(std::vector<std::uint8_t>(v.RawText().begin(), v.RawText().end()));
      Throw(err::ConversionError);
  }
  return v;
}

}  // namespace platform::jet
