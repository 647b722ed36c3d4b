// SQLite glue: the Jet text collation, the date functions, binding and
// reading values with Jet's types, and Jet's conversions on write.
#include "platform/jet/Internal.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace platform::jet {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the result is characters,
// not bytes: "é" is C3 A9 and counts 1. Text field sizes and jet_len depend on this.
std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Reads one code point and moves p past it. The first byte is read unchecked, so callers must
// ensure p < end. A sequence cut short, by the end or by a byte that is not a continuation, gives
// the bits collected so far. At least one byte is always consumed, so loops over damaged text
// still end.
static unsigned Decode(const unsigned char*& p, const unsigned char* end) {
  unsigned c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // The mask keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask 0x0F,
  // so cp goes 0x2, 0x82, 0x20AC.
  unsigned cp = c & (0x3F >> extra);
  while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

// The one case fold behind the collation, LIKE, InStr and LCase, so they agree on which letters
// are equal.
static unsigned Lower(unsigned c) { return FoldCodePoint(c); }

// The inverse of Decode: the size of the code point picks one to four bytes. U+00E9 becomes 0xC0 |
// 3 and 0x80 | 0x29, that is C3 A9.
void AppendUtf8(std::string& out, unsigned c) {
  if (c < 0x80) out += static_cast<char>(c);
  else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
  else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Base letter of a lower-case Latin-1 letter (accents removed).
static unsigned Base(unsigned c) {
  // Indexed by c - 0xE0, so the string must keep exactly 32 entries: U+00E9 is index 9, 'e'. The
  // argument must be folded already, since capitals are not in the table.
  static const char* map = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0..U+00FF
  if (c >= 0xE0 && c <= 0xFF) {
    char b = map[c - 0xE0];
    // The slash marks U+00F7, the division sign, which has no base letter and sorts as itself.
    return b == '/' ? c : static_cast<unsigned char>(b);
  }
  if (c == 0x153) return 'o';  // oe
  return c;
}

// Jet's general sort order, approximately: letters compare without case;
// accented letters sort with their base letter, after it on a tie.
static int JetCollate(void*, int n1, const void* v1, int n2, const void* v2) {
  // The lengths are in bytes and the texts need no terminating Nul. The first differing base
  // letter decides at once; a difference of accent alone is only remembered. So "côte" sorts
  // before "cotf": ô against o sets tie to 1, but e against f then returns -1.
  const unsigned char *a = static_cast<const unsigned char*>(v1), *ae = a + n1;
  const unsigned char *b = static_cast<const unsigned char*>(v2), *be = b + n2;
  int tie = 0;
  while (a < ae && b < be) {
    unsigned ca = Lower(Decode(a, ae)), cb = Lower(Decode(b, be));
    if (ca == cb) continue;
    unsigned ba = Base(ca), bb = Base(cb);
    if (ba != bb) return ba < bb ? -1 : 1;
    // Only the first accent difference counts; later ones must not overwrite it.
    if (!tie) tie = ca < cb ? -1 : 1;
  }
  // Length outranks the remembered accent: "côt" sorts before "cote" although its ô set tie to 1.
  // Zero comes back only when both texts fold to the same code points.
  if (a < ae) return 1;
  if (b < be) return -1;
  return tie;
}

// The capital that folds to a small letter, or the letter itself.
static unsigned CapitalOf(unsigned small) {
  // Latin-1 capitals stand 32 below their small letters. U+00F7 is a sign inside that range and
  // has no capital.
  if (small >= 0xE0 && small <= 0xFE && small != 0xF7) return small - 32;
  if (small == 0xFF) return 0x178;
  // Beyond Latin-1 a capital stands right beside its small letter, so only the two neighbours are
  // tried and the shared fold must confirm the pair. When neither qualifies the argument itself
  // comes back, which callers read as "no capital".
  for (unsigned u : {small - 1, small + 1})
    if (u >= 0x100 && u <= 0x17E && u != small && FoldCodePoint(u) == small) return u;
  return small;
}

// The UTF-8 length of the code point at key[i], 0 for a broken sequence.
static std::size_t Utf8Length(std::string_view key, std::size_t i, unsigned& cp) {
  // Stricter than Decode, because a search key must not be spelled from damaged bytes. A stray
  // continuation byte, a C0 or C1 lead, a sequence cut off by the end and a wrong continuation
  // byte all give 0. The index i must lie inside key.
  const auto* p = reinterpret_cast<const unsigned char*>(key.data()) + i;
  const std::size_t left = key.size() - i;
  std::size_t n = p[0] >= 0xF0 && p[0] < 0xF8 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 0;
  if (n == 0 || n > left) return 0;
  // cp is written before the continuation bytes are checked, so it means something only when the
  // returned length is not 0.
  cp = p[0] & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  return n;
}

// Turns a key into ranges from lo up to but not including hi, in NOCASE order. NOCASE folds only
// ASCII, so each other letter with a capital needs both spellings and doubles the list, up to
// eight. "Été" with letters 2 gives the prefixes "été", "Été", "étÉ" and "ÉtÉ". The ranges only
// narrow by prefix, so rows found in them may still differ from the key.
std::vector<TextPrefixRange> TextKeyRanges(std::string_view key, int letters) {
  std::vector<std::string> spellings(1);
  // Only the first three letters are spelled out: past them, a prefix
  // already narrows enough, and more ranges would cost more searches.
  constexpr int kFirstLetters = 3;
  int position = 0;
  // The position advances once per character, ASCII included, so the limit of three is on the
  // place in the key, not on the number of accented letters.
  for (std::size_t i = 0; i < key.size(); ++position) {
    const unsigned char c = static_cast<unsigned char>(key[i]);
    if (c < 0x80) {
      // The prefix must be in lower case before its last byte is raised below: 'z' + 1 is '{',
      // above every z, while 'Z' + 1 would be '[', which NOCASE sorts below z.
      for (auto& s : spellings) s += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    unsigned cp = 0;
    const std::size_t len = Utf8Length(key, i, cp);
    // Stopping early keeps the prefix built so far, which gives wider ranges but loses no matching
    // text. The letters budget is spent only by characters outside ASCII that stand within the
    // first three places.
    if (len == 0 || position >= kFirstLetters || letters-- <= 0) break;
    // The letters Jet's rule makes equal to this one: its case pair. Accents
    // count, so no other letter joins it.
    const unsigned small = FoldCodePoint(cp);
    const std::size_t had = spellings.size();
    if (const unsigned capital = CapitalOf(small); capital != small && FoldCodePoint(capital) == small)
      for (std::size_t k = 0; k < had; ++k) {
        // The copies with the capital are made before the small letter is added to the originals,
        // because both need the prefix without this letter. had is fixed beforehand, so the loop
        // does not run into its own additions.
        spellings.push_back(spellings[k]);
        AppendUtf8(spellings.back(), capital);
      }
    for (std::size_t k = 0; k < had; ++k) AppendUtf8(spellings[k], small);
    i += len;
  }
  std::vector<TextPrefixRange> out;
  out.reserve(spellings.size());
  for (auto& s : spellings) {
    // NOCASE compares lower-case ASCII and other bytes as they are: the
    // next byte after the prefix's last bounds every text that starts with it.
    TextPrefixRange r{std::move(s), {}};
    // "caf" gives the range from "caf" to "cag". The addition cannot wrap, because the last byte
    // is either ASCII or a continuation byte, at most 0xBF.
    r.hi = r.lo;
    // If the prefix is empty although the key is not, hi stays empty and stands for no upper
    // bound.
    if (!r.hi.empty()) r.hi.back() = static_cast<char>(r.hi.back() + 1);
    else if (key.empty()) r.hi = "\x01";  // only the empty text (and a leading Nul) sorts below
    out.push_back(std::move(r));
  }
  return out;
}

// jet_key_lo(key, letters, k), jet_key_hi(key, letters, k): the k-th of
// TextKeyRanges of a bound key, Null past the last (no row); an empty hi is
// an empty blob, which every text sorts before.
static const TextPrefixRange* KeyRangeArg(sqlite3_value** argv, std::vector<TextPrefixRange>& all) {
  // The returned pointer points into all, which the caller owns and must keep alive while it uses
  // the range. A Null key gives no range at all.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return nullptr;
  // The text is asked for before its length, because sqlite3_value_text may convert the value and
  // change the byte count.
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  all = TextKeyRanges(std::string_view(t ? t : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))),
                      sqlite3_value_int(argv[1]));
  // A negative k turns into a huge unsigned number and so ends as "past the last" too.
  const auto k = static_cast<std::size_t>(sqlite3_value_int(argv[2]));
  return k < all.size() ? &all[k] : nullptr;
}
static void FnKeyLo(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::vector<TextPrefixRange> all;
  const TextPrefixRange* r = KeyRangeArg(argv, all);
  if (!r) return sqlite3_result_null(ctx);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since the vector holding them dies when this
  // function returns.
  sqlite3_result_text(ctx, r->lo.data(), static_cast<int>(r->lo.size()), SQLITE_TRANSIENT);
}
static void FnKeyHi(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::vector<TextPrefixRange> all;
  const TextPrefixRange* r = KeyRangeArg(argv, all);
  if (!r) return sqlite3_result_null(ctx);
  // SQLite orders every blob after every text, so an empty blob as the upper bound leaves the
  // range open at the top.
  if (r->hi.empty()) return sqlite3_result_zeroblob(ctx, 0);
  sqlite3_result_text(ctx, r->hi.data(), static_cast<int>(r->hi.size()), SQLITE_TRANSIENT);
}

// Gives C++ code the very order SQLite uses for JETTEXT, so comparisons in memory and in
// statements agree.
int CompareJetText(std::string_view a, std::string_view b) {
  return JetCollate(nullptr, static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()),
                    b.data());
}

// Numbers are taken as day counts as they are and text is parsed as a local date. Text that is no
// date gives Null here, where ArgNumber would raise a type mismatch.
static void FnCDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
      // SQLite has no date type, so the subtype marks the number as a date. TypeOfColumn looks for
      // it; without it the column would be reported as a Double.
      sqlite3_result_subtype(ctx, kDateSubtype);
      return;
    default: break;
  }
  const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  OleDate d;
  if (t && ParseLocalDate(t, d)) {
    sqlite3_result_double(ctx, d.days);
    sqlite3_result_subtype(ctx, kDateSubtype);
  } else {
    sqlite3_result_null(ctx);
  }
}

static void FnNow(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, Now().days);
  sqlite3_result_subtype(ctx, kDateSubtype);
}
// The whole part of the day count is the date and the fraction the time of day, so floor leaves
// midnight today.
static void FnToday(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, std::floor(Now().days));
  sqlite3_result_subtype(ctx, kDateSubtype);
}

// Rounds to four decimals, halves to even in the default rounding mode: 0.03125 becomes 312.5,
// then 312, then 0.0312. Text goes through SQLite's own conversion here and in the next three
// functions, so text that is not a number gives 0, not an error.
static void FnCCur(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::nearbyint(sqlite3_value_double(argv[0]) * 10000.0) / 10000.0);
}
static void FnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
static void FnCLng(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::nearbyint(sqlite3_value_double(argv[0]))));
}
// Rounds down, so -2.5 gives -3, where jet_fix gives -2.
static void FnInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::floor(sqlite3_value_double(argv[0]))));
}
static void FnCStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const unsigned char* t = sqlite3_value_text(argv[0]);
  sqlite3_result_text(ctx, reinterpret_cast<const char*>(t), -1, SQLITE_TRANSIENT);
}


// --- Jet's operators and functions -----------------------------------------

namespace {

bool IsNullArg(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Numbers are written by this code, not by SQLite, so reals keep at most 15 digits. Null reads as
// empty text; callers that must tell the two apart test IsNullArg first. The explicit length keeps
// embedded Nuls.
std::string ArgText(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return NumberText(sqlite3_value_double(v), 15);
    case SQLITE_NULL: return {};
    default: {
      const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return t ? std::string(t, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
    }
  }
}

// A number from an argument as Jet converts it: text must read as a number
// (or a date), else "Data type mismatch".
bool ArgNumber(sqlite3_context* ctx, sqlite3_value* v, double& out) {
  // False has two meanings: for Null nothing has been set, for unreadable text the error is
  // already set. Either way the caller just returns, and a function that sets no result yields
  // Null.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out = static_cast<double>(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
    case SQLITE_NULL: return false;
    default: {
      std::string t = ArgText(v);
      OleDate d;
      // Plain numbers are tried first, so text that could be read both as a number and as a date
      // counts as a number.
      if (ParseNumberText(t, out)) return true;
      // Jet's True is -1, the value jet_isnull and jet_cbool return and BindValue writes.
      if (SameName(t, "True")) { out = -1; return true; }
      if (SameName(t, "False")) { out = 0; return true; }
      if (ParseLocalDate(t, d)) { out = d.days; return true; }
      sqlite3_result_error(ctx, "jet:3464:", -1);
      return false;
    }
  }
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* ctx, double d) {
  if (d == std::nearbyint(d) && std::fabs(d) < 9.2e18) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
  else sqlite3_result_double(ctx, d);
}

// a & b: Null counts as "" unless both are Null.
void FnConcat(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0]) && IsNullArg(a[1])) return sqlite3_result_null(ctx);
  ResultText(ctx, ArgText(a[0]) + ArgText(a[1]));
}

// a \ b and a Mod b round both operands to whole numbers first (half to even).
bool WholeOperands(sqlite3_context* ctx, sqlite3_value** a, double& x, double& y) {
  // On false the result, Null or an error, is already set or left as Null, and the caller must set
  // nothing more.
  if (IsNullArg(a[0]) || IsNullArg(a[1])) { sqlite3_result_null(ctx); return false; }
  if (!ArgNumber(ctx, a[0], x) || !ArgNumber(ctx, a[1], y)) return false;
  x = std::nearbyint(x);
  y = std::nearbyint(y);
  // Zero is tested after rounding, since 5 Mod 0.4 also divides by zero: 0.4 rounds to 0.
  if (y == 0) { sqlite3_result_error(ctx, "jet:11:", -1); return false; }
  return true;
}
void FnIntDiv(sqlite3_context* ctx, int, sqlite3_value** a) {
  double x, y;
  if (WholeOperands(ctx, a, x, y)) ResultNumber(ctx, std::trunc(x / y));
}
// fmod keeps the sign of the left operand: -7 Mod 3 gives -1.
void FnMod(sqlite3_context* ctx, int, sqlite3_value** a) {
  double x, y;
  if (WholeOperands(ctx, a, x, y)) ResultNumber(ctx, std::fmod(x, y));
}
void FnPow(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0]) || IsNullArg(a[1])) return sqlite3_result_null(ctx);
  double x, y;
  if (ArgNumber(ctx, a[0], x) && ArgNumber(ctx, a[1], y)) sqlite3_result_double(ctx, std::pow(x, y));
}

// Characters of a UTF-8 text, as code points.
std::vector<unsigned> CodePoints(const std::string& s) {
  // The text functions work on this vector so that positions and lengths count characters; cutting
  // the bytes could split a letter.
  std::vector<unsigned> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* e = p + s.size();
  while (p < e) out.push_back(Decode(p, e));
  return out;
}

void PutUtf8(std::string& out, unsigned c) { AppendUtf8(out, c); }

// Differs from CapitalOf in also raising ASCII letters. Characters without a single capital in
// these ranges, such as U+00DF, stay as they are, so the text keeps its number of characters.
unsigned Upper(unsigned c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // The capital whose small letter this is, by the shared rule.
  for (unsigned u : {c - 1, c + 1})
    if (u >= 0x100 && u <= 0x17E && u != c && FoldCodePoint(u) == c) return u;
  return c;
}

// Jet's LIKE: * or % any run, ? or _ one character, # one digit, [abc],
// [a-z], [!a-z]; letters match without case, as the text collation compares.
bool LikeMatch(const std::vector<unsigned>& p, std::size_t pi, const std::vector<unsigned>& s, std::size_t si,
               int& budget) {
  // Walks pattern and text together. Every token except a star consumes exactly one character; a
  // star tries each possible rest of the text by recursion. pi and si are the places to start
  // from, so a recursive call matches only what is left.
  while (pi < p.size()) {
    // The budget is shared by reference across the whole recursion and so bounds the total work,
    // not the depth. Once it is spent every level returns false, and the answer is "no match".
    if (--budget < 0) return false;
    unsigned c = p[pi];
    if (c == '*' || c == '%') {
      while (pi < p.size() && (p[pi] == '*' || p[pi] == '%')) ++pi;
      // A star at the end takes whatever remains, without trying each length.
      if (pi == p.size()) return true;
      for (std::size_t k = si; k <= s.size(); ++k)
        if (LikeMatch(p, pi, s, k, budget)) return true;
      return false;
    }
    // From here on each token needs a character, so a pattern longer than its text fails.
    if (si >= s.size()) return false;
    if (c == '?' || c == '_') { ++pi; ++si; continue; }
    if (c == '#') {
      if (s[si] < '0' || s[si] > '9') return false;
      ++pi; ++si;
      continue;
    }
    // Inside brackets *, ?, # and the other wildcards stand for themselves, so [*] matches a real
    // star.
    if (c == '[') {
      std::size_t q = pi + 1;
      bool negate = q < p.size() && p[q] == '!';
      if (negate) ++q;
      bool any = false, closed = false;
      unsigned ch = Lower(s[si]);
      // A ] directly after [ or [! is a member of the set, not its end: []a] matches "]" or "a".
      bool first = true;
      while (q < p.size()) {
        if (p[q] == ']' && !first) { closed = true; break; }
        first = false;
        unsigned lo = Lower(p[q]);
        // A dash makes a range only with a character other than ] after it; in [a-] both a and the
        // dash are plain members.
        if (q + 2 < p.size() && p[q + 1] == '-' && p[q + 2] != ']') {
          unsigned hi = Lower(p[q + 2]);
          // Both ends and the character are folded, so [A-Z] matches "q". The comparison is by
          // code point, so é (U+00E9) lies outside [a-z].
          if (ch >= lo && ch <= hi) any = true;
          q += 3;
        } else {
          if (ch == lo) any = true;
          ++q;
        }
      }
      // A set that is never closed matches nothing; the [ is not taken literally.
      if (!closed) return false;
      // Covers both kinds of set: "b" against [!a-c] has any and negate both true and fails, "x"
      // has any false and passes.
      if (any == negate) return false;
      pi = q + 1;
      ++si;
      continue;
    }
    if (Lower(c) != Lower(s[si])) return false;
    ++pi;
    ++si;
  }
  // The pattern is used up, so the text must be as well: "ab" does not match "abc".
  return si == s.size();
}

void FnLike(sqlite3_context* ctx, int, sqlite3_value** a) {  // like(pattern, text)
  // SQLite turns "x LIKE y" into like(y, x), so registering this function under that name replaces
  // the operator itself, and the pattern comes first.
  if (IsNullArg(a[0]) || IsNullArg(a[1])) return sqlite3_result_null(ctx);
  int budget = 1 << 20;  // bounded work on hostile patterns
  sqlite3_result_int(ctx, LikeMatch(CodePoints(ArgText(a[0])), 0, CodePoints(ArgText(a[1])), 0, budget) ? 1 : 0);
}

void FnUCase(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  std::string out;
  for (unsigned c : CodePoints(ArgText(a[0]))) PutUtf8(out, Upper(c));
  ResultText(ctx, out);
}
void FnLCase(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  std::string out;
  for (unsigned c : CodePoints(ArgText(a[0]))) PutUtf8(out, Lower(c));
  ResultText(ctx, out);
}

std::string Substr(const std::vector<unsigned>& cp, std::size_t from, std::size_t count) {
  std::string out;
  // Comparing i - from with count, not i with from + count, cannot overflow for the huge count Mid
  // passes for "to the end". A start past the end gives empty text.
  for (std::size_t i = from; i < cp.size() && i - from < count; ++i) PutUtf8(out, cp[i]);
  return out;
}

// Shared check for counts: rounds halves to even, so 2.5 characters means 2, and refuses negative
// numbers. For a Null count it returns false without an error, and the calling function then
// yields Null.
bool CountArg(sqlite3_context* ctx, sqlite3_value* v, double& n) {
  if (!ArgNumber(ctx, v, n)) return false;
  n = std::nearbyint(n);
  if (n < 0) { sqlite3_result_error(ctx, "jet:5:", -1); return false; }
  return true;
}

void FnLeft(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  double n;
  if (!CountArg(ctx, a[1], n)) return;
  ResultText(ctx, Substr(CodePoints(ArgText(a[0])), 0, static_cast<std::size_t>(n)));
}
void FnRight(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  double n;
  if (!CountArg(ctx, a[1], n)) return;
  auto cp = CodePoints(ArgText(a[0]));
  // The count is capped at the length, or cp.size() - k would wrap below zero for Right("abc", 5).
  std::size_t k = std::min(cp.size(), static_cast<std::size_t>(n));
  ResultText(ctx, Substr(cp, cp.size() - k, k));
}
void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  // The huge default length means "to the end of the text"; a Null third argument leaves it in
  // place.
  double start, len = 1e18;
  if (!ArgNumber(ctx, a[1], start)) return;
  start = std::nearbyint(start);
  if (start < 1) return sqlite3_result_error(ctx, "jet:5:", -1);
  if (argc > 2 && !IsNullArg(a[2]) && !CountArg(ctx, a[2], len)) return;
  auto cp = CodePoints(ArgText(a[0]));
  // Positions start at 1, so Mid("abcdef", 3, 2) takes two characters from index 2, "cd". The caps
  // keep very large numbers within what the cast to size_t can hold.
  ResultText(ctx, Substr(cp, static_cast<std::size_t>(std::min<double>(start - 1, 1e15)),
                         static_cast<std::size_t>(std::min(len, 1e15))));
}
void FnLen(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(CharCount(ArgText(a[0]))));
}
// InStr([start,] text, find): 1-based position, 0 when absent; case-blind.
void FnInStr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  // The optional start comes first, so with three arguments text and find shift by one and t is
  // the index of the text. A Null start is an error, whereas a Null text or find gives Null.
  double start = 1;
  int t = 0;
  if (argc == 3) {
    if (IsNullArg(a[0])) return sqlite3_result_error(ctx, "jet:94:", -1);
    if (!ArgNumber(ctx, a[0], start)) return;
    t = 1;
  }
  if (IsNullArg(a[t]) || IsNullArg(a[t + 1])) return sqlite3_result_null(ctx);
  auto s = CodePoints(ArgText(a[t])), f = CodePoints(ArgText(a[t + 1]));
  if (start < 1) return sqlite3_result_error(ctx, "jet:5:", -1);
  // Both sides are folded in place before the search, which makes it blind to case but not to
  // accents.
  for (auto* v : {&s, &f})
    for (auto& c : *v) c = Lower(c);
  // The position counts from the beginning of the text, not from start: InStr(3, "Abcab", "AB")
  // gives 4. An empty find matches where the search begins. The condition also ends the search
  // when find is longer than what is left.
  for (std::size_t i = static_cast<std::size_t>(start) - 1; i + f.size() <= s.size(); ++i)
    if (std::equal(f.begin(), f.end(), s.begin() + static_cast<long>(i)))
      return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i + 1));
  sqlite3_result_int(ctx, 0);
}

// Passes the chosen argument on as a SQLite value, so its type survives. Without a replacement
// Null becomes 0.
void FnNz(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (!IsNullArg(a[0])) return sqlite3_result_value(ctx, a[0]);
  if (argc > 1) return sqlite3_result_value(ctx, a[1]);
  sqlite3_result_int(ctx, 0);
}
// SQLite computes all three arguments before the call, so an error in the branch not chosen still
// fails the statement. A Null condition counts as false and picks the third argument.
void FnIIf(sqlite3_context* ctx, int, sqlite3_value** a) {
  double c = 0;
  bool truth = !IsNullArg(a[0]) && ArgNumber(ctx, a[0], c) && c != 0;
  if (!IsNullArg(a[0]) && sqlite3_value_type(a[0]) == SQLITE_TEXT) {
    double tmp;
    if (!ParseNumberText(ArgText(a[0]), tmp) && !SameName(ArgText(a[0]), "True") && !SameName(ArgText(a[0]), "False"))
      return;  // ArgNumber set the error
  }
  sqlite3_result_value(ctx, truth ? a[1] : a[2]);
}
void FnIsNull(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_int(ctx, IsNullArg(a[0]) ? -1 : 0); }

// Part is the index into v, from 0 for the year to 5 for the second; 6 is the weekday, which is
// computed from the day count instead.
template <int Part>
void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  double d;
  if (!ArgNumber(ctx, a[0], d)) return;
  int y, mo, da, h, mi, s;
  SplitDate(OleDate{d}, y, mo, da, h, mi, s);
  int v[] = {y, mo, da, h, mi, s};
  if (Part == 6) {  // Weekday: Sunday 1
    // Day 0 is 30 December 1899, a Saturday: (0 + 7 + 6) % 7 + 1 gives 7, and day 1 gives 1,
    // Sunday. The added 7 keeps days before that from leaving a negative remainder: day -1 gives
    // 6, Friday.
    long days = static_cast<long>(std::floor(d));
    sqlite3_result_int(ctx, static_cast<int>(((days % 7) + 7 + 6) % 7) + 1);
    return;
  }
  sqlite3_result_int(ctx, v[Part]);
}

void FnDateSerial(sqlite3_context* ctx, int, sqlite3_value** a) {
  double y, m, d;
  if (IsNullArg(a[0]) || IsNullArg(a[1]) || IsNullArg(a[2])) return sqlite3_result_null(ctx);
  if (!ArgNumber(ctx, a[0], y) || !ArgNumber(ctx, a[1], m) || !ArgNumber(ctx, a[2], d)) return;
  int yy = static_cast<int>(y), mm = static_cast<int>(m) - 1;
  // Short years are completed before the months carry over: 0 to 29 mean 2000 to 2029, 30 to 99
  // mean 1930 to 1999.
  if (yy >= 0 && yy < 30) yy += 2000;
  else if (yy >= 30 && yy < 100) yy += 1900;
  // Months outside 1 to 12 move the year. Month 14 is mm 13: one year on and February. Month 0 is
  // mm -1: -((11 + 1) / 12) takes one year off, and the next line makes it December.
  yy += mm >= 0 ? mm / 12 : -((11 - mm) / 12);
  mm = ((mm % 12) + 12) % 12;
  // The day is added as an offset to the first of the month, so day 0 is the last day of the month
  // before and 31 April is 1 May.
  sqlite3_result_double(ctx, MakeDate(yy, mm + 1, 1).days + (d - 1));
  sqlite3_result_subtype(ctx, kDateSubtype);
}

void FnVal(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_error(ctx, "jet:94:", -1);
  // Blanks are dropped everywhere, not only in front, so "12 3x" is read as "123x" and gives 123.
  std::string t = ArgText(a[0]), digits;
  for (char c : t)
    if (c != ' ' && c != '\t') digits += c;
  // The longest leading run that reads as a number.
  double best = 0;
  // Tries the whole text and then ever shorter beginnings; the first that parses is the longest.
  // If none does, the result is 0.
  for (std::size_t n = digits.size(); n > 0; --n) {
    double d;
    if (ParseNumberText(std::string_view(digits).substr(0, n), d)) { best = d; break; }
  }
  ResultNumber(ctx, best);
}

void FnSgn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  double d;
  if (ArgNumber(ctx, a[0], d)) sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}
// Cuts toward zero, so -2.5 gives -2.
void FnFix(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  double d;
  if (ArgNumber(ctx, a[0], d)) ResultNumber(ctx, std::trunc(d));
}
void FnSqr(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  double d;
  if (!ArgNumber(ctx, a[0], d)) return;
  if (d < 0) return sqlite3_result_error(ctx, "jet:5:", -1);
  sqlite3_result_double(ctx, std::sqrt(d));
}
void FnCInt(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_error(ctx, "jet:94:", -1);
  double d;
  if (!ArgNumber(ctx, a[0], d)) return;
  // Rounded before the range test: 32767.4 passes as 32767, while 32767.5 rounds to 32768 and
  // overflows.
  d = std::nearbyint(d);
  if (d < -32768 || d > 32767) return sqlite3_result_error(ctx, "jet:6:", -1);
  sqlite3_result_int(ctx, static_cast<int>(d));
}
void FnCBool(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_error(ctx, "jet:94:", -1);
  double d;
  if (ArgNumber(ctx, a[0], d)) sqlite3_result_int(ctx, d != 0 ? -1 : 0);
}
void FnSpace(sqlite3_context* ctx, int, sqlite3_value** a) {
  double n;
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  if (!CountArg(ctx, a[0], n)) return;
  // The cap keeps one call from asking for an enormous string.
  if (n > 1e7) return sqlite3_result_error(ctx, "jet:7:", -1);
  ResultText(ctx, std::string(static_cast<std::size_t>(n), ' '));
}
void FnReplace(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_error(ctx, "jet:94:", -1);
  std::string s = ArgText(a[0]), f = ArgText(a[1]), r = ArgText(a[2]), out;
  // An empty search text matches everywhere and would never advance i, so the text goes back
  // unchanged. A Null in the second or third argument reads as empty.
  if (f.empty()) return ResultText(ctx, s);
  for (std::size_t i = 0; i < s.size();) {
    // Compares bytes, so unlike InStr it respects case. The scan goes on behind the match and
    // inserted text is not searched again: Replace("aaa", "aa", "b") gives "ba".
    if (s.compare(i, f.size(), f) == 0) { out += r; i += f.size(); }
    else out += s[i++];
  }
  ResultText(ctx, out);
}

// Format(value, format): the date and number forms queries use.
std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Reads the pattern in runs of the same letter, regardless of case; the length of a run picks the
// form, as d, dd, ddd and dddd do. Characters that are no code are copied, and a backslash copies
// the one after it.
std::string FormatDateWith(double days, const std::string& f, const NumberLocale& loc) {
  int y, mo, d, h, mi, s;
  SplitDate(OleDate{days}, y, mo, d, h, mi, s);
  // Counts from 0 for Sunday, the order in which the day names are loaded from the locale.
  int wd = static_cast<int>(((static_cast<long>(std::floor(days)) % 7) + 7 + 6) % 7);
  // "AMPM" puts the hours on a 12-hour clock with the locale's designators.
  const bool ampm = FoldName(f).find("ampm") != std::string::npos;
  std::string out;
  // "m" is ambiguous: right after an hour it means minutes, otherwise the month. In "hh:mm" the
  // flag is set by hh and the colon leaves it alone; any other date or time code clears it.
  bool afterHour = false;
  for (std::size_t i = 0; i < f.size();) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
    std::size_t n = 1;
    while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c) ++n;
    // Must come before the single letters, or the m's in AMPM would be taken for months or
    // minutes.
    if (ampm && c == 'a' && FoldName(f.substr(i, 4)) == "ampm") {
      out += h < 12 ? loc.am : loc.pm;
      i += 4;
      continue;
    }
    if (c == 'y') { out += n >= 3 ? Pad(y, 4) : Pad(y % 100, 2); afterHour = false; }
    else if (c == 'm' && !afterHour) {
      out += n >= 4 ? loc.months[mo - 1] : n == 3 ? loc.shortMonths[mo - 1] : Pad(mo, static_cast<int>(n));
    } else if (c == 'm' || c == 'n') { out += Pad(mi, n >= 2 ? 2 : 1); afterHour = false; }
    else if (c == 'd') {
      out += n >= 4 ? loc.days[wd] : n == 3 ? loc.shortDays[wd] : Pad(d, static_cast<int>(n));
      afterHour = false;
    } else if (c == 'h') {
      // On the 12-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
      const int hh = ampm ? (h % 12 == 0 ? 12 : h % 12) : h;
      out += Pad(hh, n >= 2 ? 2 : 1);
      afterHour = true;
    }
    else if (c == 's') { out += Pad(s, n >= 2 ? 2 : 1); afterHour = false; }
    else if (f[i] == '\\' && i + 1 < f.size()) { out += f[i + 1]; i += 2; continue; }
    else { out.append(f, i, n); }
    i += n;
  }
  return out;
}

// A number with the given decimals, grouped by threes with group (none when
// empty), its decimal mark written as decimal.
std::string Digits(double v, int decimals, int minInt, const std::string& group, const std::string& decimal) {
  // Format rounds a half away from zero, on the decimal as written (2.125 is 2.13).
  const double scale = std::pow(10.0, decimals);
  // The sign is dropped here; callers add a minus themselves after asking ShowsMinus.
  double y = std::fabs(v) * scale;
  if (y < 1e15) {
    // Going through 15 digits of text removes binary noise before rounding: 1.005 * 100 is
    // 100.49999999999999, reads back as 100.5 and rounds to 101, so 1.01. From 1e15 up, 15 digits
    // would lose whole units, so such values skip this step.
    ParseNumberText(NumberText(y, 15), y);
    y = std::round(y);
  }
  char buf[400];
  // to_chars ignores the process locale, so the mark searched for below is always a dot.
  auto r = std::to_chars(buf, buf + sizeof buf, y / scale, std::chars_format::fixed, decimals);
  std::string num(buf, r.ptr);
  std::size_t dot = num.find('.');
  std::string ip = num.substr(0, dot), fp = dot == std::string::npos ? "" : num.substr(dot + 1);
  // Without a 0 before the point in the pattern a lone zero is left out: 0.5 with two decimals
  // gives ".50".
  if (ip == "0" && minInt == 0) ip.clear();
  while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
  // Works from the right so that earlier insertions do not move later places: "1234567" becomes
  // "1234,567", then "1,234,567". Stopping above 0 avoids a separator in front.
  if (!group.empty())
    for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3) ip.insert(static_cast<std::size_t>(i), group);
  return fp.empty() ? ip : ip + decimal + fp;
}

bool ShowsMinus(double v, int decimals) {
  // Asks whether any digit survives rounding, so that -0.004 with two decimals shows as 0.00 and
  // not -0.00, while -0.006 keeps its minus.
  return v < 0 && std::round(std::fabs(v) * std::pow(10.0, decimals)) != 0;
}

std::string NamedCurrency(double v, const NumberLocale& loc) {
  std::string n = Digits(v, loc.currencyDigits, 1, loc.monGroup, loc.monDecimal);
  std::string sym = loc.currency, space = loc.currencySpace ? " " : "";
  std::string body = loc.currencyFirst ? sym + space + n : n + space + sym;
  if (!ShowsMinus(v, loc.currencyDigits)) return body;
  // The sign encloses or precedes the finished body, symbol included.
  return loc.negativeInParens ? "(" + body + ")" : "-" + body;
}

std::string NamedScientific(double v, const NumberLocale& loc) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2E", v);
  std::string s = buf;
  auto dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, loc.decimal);
  return s;
}

}  // namespace

NumberLocale NumberLocaleOf(const std::string& name) {
  std::string key = name;
  // For the empty name, the user's own locale, the key is built from the environment variables
  // that define it. If one of them changes, the next call misses the cache and reads the locale
  // again.
  if (name.empty())
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LC_MONETARY", "LC_TIME", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      key += std::string(var) + "=" + (v ? v : "") + ";";
    }
  static std::mutex lock;
  static std::map<std::string, NumberLocale> known;
  // Held to the end of the function, since both the lookup and the store below touch the shared
  // map. The result is returned as a copy, so callers need no lock.
  std::lock_guard<std::mutex> hold(lock);
  if (auto it = known.find(key); it != known.end()) return it->second;
  NumberLocale out;
  // If the system does not know the locale, the defaults of NumberLocale stay, and that outcome is
  // cached as well.
  if (locale_t l = ::newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {
    // Each item is copied at once, because the pointer from nl_langinfo_l is not sure to outlast
    // later calls or freelocale.
    auto text = [&](nl_item item) { return std::string(::nl_langinfo_l(item, l)); };
    // These items are one small number stored in a byte, not text; values meaning "not given" fall
    // outside what the tests below accept.
    auto number = [&](nl_item item) { return static_cast<int>(static_cast<signed char>(*::nl_langinfo_l(item, l))); };
    // The C locale names no grouping and no currency: Jet's own defaults stay.
    if (!text(RADIXCHAR).empty()) out.decimal = text(RADIXCHAR);
    if (!text(THOUSEP).empty()) out.group = text(THOUSEP);
    if (!text(CRNCYSTR).empty() && text(CRNCYSTR) != "-") {
      std::string c = text(CRNCYSTR);
      // The first character of CRNCYSTR tells where the symbol goes, a minus meaning before the
      // number; the rest is the symbol. A minus alone means there is none.
      out.currencyFirst = c[0] == '-';
      out.currency = c.substr(1);
      out.monDecimal = text(MON_DECIMAL_POINT).empty() ? out.decimal : text(MON_DECIMAL_POINT);
      out.monGroup = text(MON_THOUSANDS_SEP);
      out.currencySpace = number(P_SEP_BY_SPACE) == 1;
      int digits = number(FRAC_DIGITS);
      if (digits >= 0 && digits <= 6) out.currencyDigits = digits;
      // By the C library's convention, position 0 puts parentheses around negative amounts.
      out.negativeInParens = number(N_SIGN_POSN) == 0;
    }
    // The C locale's names are English, as Jet's defaults.
    for (int i = 0; i < 12; ++i) {
      if (!text(MON_1 + i).empty()) out.months[i] = text(MON_1 + i);
      if (!text(ABMON_1 + i).empty()) out.shortMonths[i] = text(ABMON_1 + i);
    }
    // DAY_1 is Sunday, which fits the index FormatDateWith computes.
    for (int i = 0; i < 7; ++i) {
      if (!text(DAY_1 + i).empty()) out.days[i] = text(DAY_1 + i);
      if (!text(ABDAY_1 + i).empty()) out.shortDays[i] = text(ABDAY_1 + i);
    }
    // The short date in the locale's order and separator, with the century.
    const std::string dfmt = text(D_FMT);
    // Builds Jet's pattern from strftime codes. For "%d/%m/%Y" the first field gives "dd" and sets
    // dayFirst, the second finds "/" between the fields, and the result is "dd/mm/yyyy".
    std::string pattern, sep;
    for (std::size_t i = 0; i + 1 < dfmt.size(); ++i) {
      if (dfmt[i] != '%') continue;
      const char k = dfmt[i + 1];
      const char* piece = k == 'd' || k == 'e' ? "dd" : k == 'm' ? "mm" : k == 'y' || k == 'Y' ? "yyyy" : nullptr;
      if (!piece) continue;
      if (pattern.empty() && k != 'm') out.dayFirst = k == 'd' || k == 'e';
      if (!pattern.empty() && sep.empty() && i > 0) {
        // The separator is what stands between the first two fields.
        std::size_t prev = dfmt.rfind('%', i - 1);
        // prev + 2 skips the percent sign and letter of the field before, leaving just the
        // characters between the two.
        if (prev != std::string::npos) sep = dfmt.substr(prev + 2, i - prev - 2);
      }
      pattern += (pattern.empty() ? "" : (sep.empty() ? "/" : sep)) + std::string(piece);
      ++i;
    }
    // Day, month, four-digit year and two separators need at least ten characters. A shorter
    // pattern lacks a field, so the default stays.
    if (pattern.size() >= 10) out.shortDate = pattern;
    const std::string tfmt = text(T_FMT);
    out.twelveHours = tfmt.find("%r") != std::string::npos || tfmt.find("%I") != std::string::npos ||
                      tfmt.find("%p") != std::string::npos;
    out.am = text(AM_STR);
    out.pm = text(PM_STR);
    ::freelocale(l);
  }
  // The truth words in the language of the user's messages.
  std::string lang = name;
  // Follows the usual precedence: the first of these variables that is set and not empty names the
  // language.
  if (name.empty())
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
      if (const char* v = std::getenv(var); v && *v) { lang = v; break; }
  if (lang.rfind("fr", 0) == 0) {
    out.yes = "Oui", out.no = "Non", out.truth = "Vrai", out.falsity = "Faux", out.on = "Actif",
    out.off = "Inactif";
  }
  known[key] = out;
  return out;
}

// Names are tried before patterns, because a name read as a pattern would give nonsense. Whatever
// is no known name is treated as a pattern of digits.
std::string FormatJetNumber(double v, const std::string& format, const NumberLocale& loc) {
  std::string f = format;
  auto named = [&](const char* n) { return SameName(f, n); };
  if (named("General Number")) {
    std::string s = NumberText(v, 15);
    auto dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, loc.decimal);
    return s;
  }
  if (named("Currency")) return NamedCurrency(v, loc);
  if (named("Fixed") || named("Standard")) {
    // Fixed and Standard differ only in the grouping.
    std::string n = Digits(v, 2, 1, named("Standard") ? loc.group : std::string(), loc.decimal);
    return (ShowsMinus(v, 2) ? "-" : "") + n;
  }
  if (named("Percent")) return (ShowsMinus(v * 100, 2) ? "-" : "") + Digits(v * 100, 2, 1, "", loc.decimal) + "%";
  if (named("Scientific")) return NamedScientific(v, loc);
  if (named("Yes/No")) return v != 0 ? loc.yes : loc.no;
  if (named("True/False")) return v != 0 ? loc.truth : loc.falsity;
  if (named("On/Off")) return v != 0 ? loc.on : loc.off;
  // A pattern: 0 and # digits, "." and "," as written.
  bool percent = f.find('%') != std::string::npos;
  bool group = f.find(',') != std::string::npos;
  // Done before the digits and the sign are worked out, so both see the value that is shown: 0.256
  // under "0%" gives "26%".
  if (percent) v *= 100;
  auto dot = f.find('.');
  int decimals = 0;
  if (dot != std::string::npos)
    for (std::size_t i = dot + 1; i < f.size() && (f[i] == '0' || f[i] == '#'); ++i) ++decimals;
  int minInt = 0;
  // Each 0 before the point demands a digit: 7 under "000" gives "007". For 1234.5 and "#,##0.00"
  // this counts one, the loop above two decimals, and a "," locale group yields 1,234.50.
  for (std::size_t i = 0; i < (dot == std::string::npos ? f.size() : dot); ++i) minInt += f[i] == '0';
  // The pattern's "," and "." stand for the locale's separators, as in Jet.
  std::string digits = Digits(v, decimals, minInt, group ? loc.group : "", loc.decimal);
  std::string out = (ShowsMinus(v, decimals) ? "-" : "") + digits;
  return percent ? out + "%" : out;
}

namespace {

bool IsDateFormat(const std::string& f) {
  // The number names must be ruled out first: Fixed and Standard contain a d, Percent an n and
  // Yes/No a y, so the letter test below would take them for dates.
  for (const char* number : {"Fixed", "Standard", "Percent", "General Number", "Currency", "Scientific", "Yes/No",
                             "True/False", "On/Off"})
    if (SameName(f, number)) return false;
  static const char* const named[] = {"General Date", "Long Date", "Medium Date", "Short Date",
                                      "Long Time", "Medium Time", "Short Time"};
  for (auto n : named)
    if (SameName(f, n)) return true;
  // A digit placeholder settles it as a number pattern, even with date letters beside it.
  if (f.find_first_of("0#") != std::string::npos) return false;
  return f.find_first_of("yYdDhHnNsS") != std::string::npos || f.find_first_of("mM") != std::string::npos;
}

void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNullArg(a[0])) return sqlite3_result_null(ctx);
  std::string f = argc > 1 && !IsNullArg(a[1]) ? ArgText(a[1]) : "";
  if (f.empty()) return ResultText(ctx, ArgText(a[0]));
  double d;
  if (IsDateFormat(f)) {
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
      OleDate od;
      // Text that cannot be read as a date comes back unchanged rather than failing the query; the
      // number branch below does the same.
      if (!ParseLocalDate(ArgText(a[0]), od)) return ResultText(ctx, ArgText(a[0]));
      d = od.days;
    } else if (!ArgNumber(ctx, a[0], d)) {
      return;
    }
    return ResultText(ctx, FormatJetDate(d, f, NumberLocaleOf("")));
  }
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT && !ParseNumberText(ArgText(a[0]), d))
    return ResultText(ctx, ArgText(a[0]));
  if (!ArgNumber(ctx, a[0], d)) return;
  ResultText(ctx, FormatJetNumber(d, f, NumberLocaleOf("")));
}

}  // namespace

std::string FormatJetDate(double d, const std::string& format, const NumberLocale& loc) {
  // A 12-hour clock without designators could not tell morning from evening, so it is used only if
  // the locale has both.
  const bool ampm = !loc.am.empty() && !loc.pm.empty();
  const std::string longTime = loc.twelveHours && ampm ? "h:nn:ss AMPM" : "hh:nn:ss";
  std::string f = format;
  if (SameName(f, "Short Date")) {
    f = loc.shortDate;
  } else if (SameName(f, "Long Date")) {
    f = loc.dayFirst ? "dddd d mmmm yyyy" : "dddd, mmmm d, yyyy";
  } else if (SameName(f, "Medium Date")) {
    f = "dd-mmm-yy";
  } else if (SameName(f, "Long Time")) {
    f = longTime;
  } else if (SameName(f, "Medium Time")) {
    f = ampm ? "hh:nn AMPM" : "hh:nn";
  } else if (SameName(f, "Short Time")) {
    f = "hh:nn";
  } else if (SameName(f, "General Date")) {
    // The date alone when there is no time, the time alone when no date.
    const bool date = std::floor(d) != 0, time = d != std::floor(d);
    // Day count 0 with no fraction has neither part and shows as a date; 0.5 shows only the time,
    // noon.
    f = date && time ? loc.shortDate + " " + longTime : time ? longTime : loc.shortDate;
  }
  return FormatDateWith(d, f, loc);
}

namespace {

// First and Last: the group's first and last value in reading order.
struct Pick { sqlite3_value* v; };
template <bool Last>
void FnPickStep(sqlite3_context* ctx, int, sqlite3_value** a) {
  // SQLite hands out zeroed memory on a group's first row, so a null v means no value has been
  // kept yet.
  auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, sizeof(Pick)));
  if (!p) return;
  // Tests the pointer, not the value: a Null in the first row is kept as a value too, and First
  // then returns Null.
  if (p->v && !Last) return;
  if (p->v) sqlite3_value_free(p->v);
  // The argument is valid only during this call, so the value must be duplicated to last until the
  // group ends.
  p->v = sqlite3_value_dup(a[0]);
}
void FnPickFinal(sqlite3_context* ctx) {
  // Size 0 asks for the existing memory without allocating any, so a group without rows gives a
  // null pointer and the result Null.
  auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, 0));
  if (!p || !p->v) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, p->v);
  // Freed only after sqlite3_result_value has taken its copy.
  sqlite3_value_free(p->v);
  p->v = nullptr;
}

// jet_raise(number, text): fails the statement with that Jet error.
void FnRaise(sqlite3_context* ctx, int, sqlite3_value** a) {
  std::string msg = "jetmsg:" + ArgText(a[0]) + ":" + ArgText(a[1]);
  sqlite3_result_error(ctx, msg.c_str(), -1);
}

}  // namespace

void RegisterJetFunctions(sqlite3* db) {
  // Registered without the deterministic flag: SQLite may compute a deterministic call with
  // constant arguments ahead of the rows, and the statement could then fail though no row reached
  // it.
  sqlite3_create_function(db, "jet_raise", 2, SQLITE_UTF8, nullptr, FnRaise, nullptr, nullptr);
  // Deterministic means that equal arguments give equal results within a statement, which lets
  // SQLite reuse a result.
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  struct F { const char* name; int args; void (*fn)(sqlite3_context*, int, sqlite3_value**); };
  static const F table[] = {
      {"jet_concat", 2, FnConcat}, {"jet_idiv", 2, FnIntDiv}, {"jet_mod", 2, FnMod}, {"jet_pow", 2, FnPow},
      {"like", 2, FnLike},         {"jet_ucase", 1, FnUCase}, {"jet_lcase", 1, FnLCase}, {"jet_left", 2, FnLeft},
      {"jet_right", 2, FnRight},   {"jet_mid", 2, FnMid},     {"jet_mid", 3, FnMid},    {"jet_len", 1, FnLen},
      {"jet_instr", 2, FnInStr},   {"jet_instr", 3, FnInStr}, {"jet_nz", 1, FnNz},      {"jet_nz", 2, FnNz},
      {"jet_iif", 3, FnIIf},       {"jet_isnull", 1, FnIsNull},
      {"jet_year", 1, FnDatePart<0>}, {"jet_month", 1, FnDatePart<1>}, {"jet_day", 1, FnDatePart<2>},
      {"jet_hour", 1, FnDatePart<3>}, {"jet_minute", 1, FnDatePart<4>}, {"jet_second", 1, FnDatePart<5>},
      {"jet_weekday", 1, FnDatePart<6>}, {"jet_dateserial", 3, FnDateSerial}, {"jet_val", 1, FnVal},
      {"jet_sgn", 1, FnSgn}, {"jet_fix", 1, FnFix}, {"jet_sqr", 1, FnSqr}, {"jet_cint", 1, FnCInt},
      {"jet_cbool", 1, FnCBool}, {"jet_space", 1, FnSpace}, {"jet_replace", 3, FnReplace},
      {"jet_format", 1, FnFormat}, {"jet_format", 2, FnFormat},
  };
  // A name listed with two argument counts becomes two overloads, both served by one function that
  // looks at argc.
  for (const auto& f : table) sqlite3_create_function(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr);
  RegisterJetMoreFunctions(db);
  // The result depends on the order in which rows arrive, so neither of the two aggregates is
  // marked deterministic.
  sqlite3_create_function(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, FnPickStep<false>, FnPickFinal);
  sqlite3_create_function(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, FnPickStep<true>, FnPickFinal);
}

void RegisterFunctions(sqlite3* db) {
  RegisterJetFunctions(db);
  RegisterRowSink(db);
  // Jet's order under a name of the suite's own, named by its statements,
  // sorts and table-type walks; never by a schema. The schema's NOCASE stays
  // SQLite's own, so every client keeps the indexes in the same order.
  sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, JetCollate);
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "jet_cdate", 1, flags, nullptr, FnCDate, nullptr, nullptr);
  sqlite3_create_function(db, "jet_key_lo", 3, flags, nullptr, FnKeyLo, nullptr, nullptr);
  sqlite3_create_function(db, "jet_key_hi", 3, flags, nullptr, FnKeyHi, nullptr, nullptr);
  sqlite3_create_function(db, "jet_ccur", 1, flags, nullptr, FnCCur, nullptr, nullptr);
  sqlite3_create_function(db, "jet_cdbl", 1, flags, nullptr, FnCDbl, nullptr, nullptr);
  sqlite3_create_function(db, "jet_clng", 1, flags, nullptr, FnCLng, nullptr, nullptr);
  sqlite3_create_function(db, "jet_int", 1, flags, nullptr, FnInt, nullptr, nullptr);
  sqlite3_create_function(db, "jet_cstr", 1, flags, nullptr, FnCStr, nullptr, nullptr);
  // The clock moves between calls, so these two must go without the deterministic flag.
  sqlite3_create_function(db, "jet_now", 0, SQLITE_UTF8, nullptr, FnNow, nullptr, nullptr);
  sqlite3_create_function(db, "jet_today", 0, SQLITE_UTF8, nullptr, FnToday, nullptr, nullptr);
}

void BindValue(sqlite3_stmt* s, int idx, const Value& v) {
  switch (v.Type()) {
    case VarType::Null: case VarType::Empty: sqlite3_bind_null(s, idx); break;
    case VarType::Bool: sqlite3_bind_int(s, idx, v.RawInt() ? -1 : 0); break;
    case VarType::UI1: case VarType::I2: case VarType::I4: sqlite3_bind_int64(s, idx, v.RawInt()); break;
    // Money is held as a whole number of ten-thousandths: 12500 is bound as 1.25.
    case VarType::Currency: sqlite3_bind_double(s, idx, static_cast<double>(v.RawInt()) / 10000.0); break;
    case VarType::R4: case VarType::R8: case VarType::Date: case VarType::Decimal:
      sqlite3_bind_double(s, idx, v.RawReal());
      break;
    case VarType::Text:
      // SQLITE_STATIC makes no copy, for text here and for bytes below. The Value must stay alive
      // and unchanged until the statement has run and is reset or the parameter is bound again.
      sqlite3_bind_text(s, idx, v.RawText().data(), static_cast<int>(v.RawText().size()), SQLITE_STATIC);
      break;
    case VarType::Bytes: {
      const auto& b = v.AsBytes();
      sqlite3_bind_blob(s, idx, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
      break;
    }
  }
}

// The declared field type decides how a stored value is read. Types without a case of their own,
// and text or blobs in a whole-number field, fall through to the second switch, which goes by what
// SQLite actually stored.
Value StoredValue(sqlite3_value* v, FieldType type) {
  int st = sqlite3_value_type(v);
  if (st == SQLITE_NULL) return Value();
  switch (type) {
    case FieldType::Boolean:
      return Value::Bool(sqlite3_value_int64(v) != 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
      if (st == SQLITE_TEXT || st == SQLITE_BLOB) break;
      // A value beyond the field's range (a damaged or foreign file) is an
      // error, never a silently wrapped number.
      double x = st == SQLITE_FLOAT ? std::nearbyint(sqlite3_value_double(v))
                                    : static_cast<double>(sqlite3_value_int64(v));
      double lo = type == FieldType::Byte ? 0 : type == FieldType::Integer ? -32768.0 : -2147483648.0;
      double hi = type == FieldType::Byte ? 255 : type == FieldType::Integer ? 32767.0 : 2147483647.0;
      // Written as a negated range so that a value that compares false with everything is refused
      // too. The narrowing casts below rely on it.
      if (!(x >= lo && x <= hi)) Throw(err::NumericOverflow);
      auto i = static_cast<std::int32_t>(x);
      if (type == FieldType::Byte) return Value::Byte(static_cast<std::uint8_t>(i));
      if (type == FieldType::Integer) return Value::Int16(static_cast<std::int16_t>(i));
      return Value::Long(i);
    }
    case FieldType::Currency:
      return Value::Money(Currency::FromDouble(sqlite3_value_double(v)));
    case FieldType::Single:
      return Value::Single(static_cast<float>(sqlite3_value_double(v)));
    case FieldType::Double:
      return Value::Double(sqlite3_value_double(v));
    case FieldType::Decimal:
      return Value::Decimal(sqlite3_value_double(v));
    case FieldType::Date:
      if (st == SQLITE_TEXT) {
        OleDate d;
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // Text that is no date is returned as text, so the content is still visible to the reader.
        if (ParseDate(t, d)) return Value::Date(d);
        return Value::Text(t);
      }
      return Value::Date(OleDate{sqlite3_value_double(v)});
    case FieldType::Binary: case FieldType::LongBinary: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      int n = sqlite3_value_bytes(v);
      return Value::Bytes(std::vector<std::uint8_t>(p, p + n));
    }
    default: break;
  }
  switch (st) {
    case SQLITE_INTEGER: {
      std::int64_t i = sqlite3_value_int64(v);
      // Whole numbers beyond 32 bits do not fit a Long and become Doubles; TypeOfColumn draws the
      // same line.
      if (i >= INT32_MIN && i <= INT32_MAX) return Value::Long(static_cast<std::int32_t>(i));
      return Value::Double(static_cast<double>(i));
    }
    case SQLITE_FLOAT:
      return Value::Double(sqlite3_value_double(v));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      int n = sqlite3_value_bytes(v);
      return Value::Bytes(std::vector<std::uint8_t>(p, p + n));
    }
    default: {
      const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return Value::Text(std::string(t, static_cast<std::size_t>(sqlite3_value_bytes(v))));
    }
  }
}

Value ColumnValue(sqlite3_stmt* s, int col, FieldType type) {
  return StoredValue(sqlite3_column_value(s, col), type);
}

// Judges by the value in the current row, so the statement must stand on one. The subtype is
// looked at first, because a date is stored as an ordinary number. Null is reported as Text.
FieldType TypeOfColumn(sqlite3_stmt* s, int col) {
  if (sqlite3_value_subtype(sqlite3_column_value(s, col)) == kDateSubtype) return FieldType::Date;
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER: {
      auto i = sqlite3_column_int64(s, col);
      return i >= INT32_MIN && i <= INT32_MAX ? FieldType::Long : FieldType::Double;
    }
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
      // Yes and No are accepted when writing, in addition to the words ArgNumber takes in
      // expressions.
      if (SameName(t, "True") || SameName(t, "Yes")) return -1;
      if (SameName(t, "False") || SameName(t, "No")) return 0;
      if (ParseLocalDate(t, d)) return d.days;
      Throw(err::ConversionError);
    }
    return v.AsDouble();
  } catch (const JetError& e) {
    // Any other Jet error from the conversion is turned into a conversion error, so callers see
    // one kind of failure.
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
      // Checked before the cast, which is undefined for numbers too large and for NaN. The half on
      // either side admits values that may still round into range: for a Byte, 255.4 becomes 255,
      // while 255.5 passes here, rounds to 256 and fails the test below.
      if (!(d >= static_cast<double>(lo) - 0.5 && d <= static_cast<double>(hi) + 0.5)) Throw(err::NumericOverflow);
      i = static_cast<std::int64_t>(std::nearbyint(d));
    }
  }
  if (i < lo || i > hi) Throw(err::NumericOverflow);
  return i;
}

// Converts a value to the type of its field before it is written, and throws rather than store
// something cut short or wrapped. Null passes for every type; whether the field allows it is not
// tested here.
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
      // Money that is already money is kept as it is, without a detour through a double.
      if (v.Type() == VarType::Currency) return v;
      return Value::Money(Currency::FromDouble(Number(v)));
    case FieldType::Single: {
      double d = Number(v);
      // Beyond the range of a float the cast could not give a finite number.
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
      // The limit counts characters, so accented letters use one place each, whatever their bytes.
      // Too long a text is refused, not cut.
      if (CharCount(t) > static_cast<std::size_t>(f.EffectiveSize())) Throw(err::TooSmallField);
      if (v.Type() == VarType::Text) return v;
      return Value::Text(std::move(t));
    }
    case FieldType::Memo: case FieldType::Guid:
      if (v.Type() == VarType::Text) return v;
      return Value::Text(v.ToText(true));
    case FieldType::Binary: case FieldType::LongBinary:
      if (v.Type() == VarType::Bytes) return v;
      // Text goes into a binary field as its UTF-8 bytes.
      if (v.Type() == VarType::Text) return Value::Bytes(std::vector<std::uint8_t>(v.RawText().begin(), v.RawText().end()));
      Throw(err::ConversionError);
  }
  return v;
}

}  // namespace platform::jet
