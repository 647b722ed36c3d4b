// The token runner: a value stack over the postfix tokens.
#include <algorithm>
#include <optional>
#include <cmath>
#include <new>
#include <stdexcept>

#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/NuvraLanguage.h"
#include "platform/random/RandomSequence.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/ScriptHost.h"

namespace {

using T = CTokenRunValue;

// Array elements count by their number, so one holding text or no value gives the code 0. A text
// or an object that is not in an array gives an empty set.
std::vector<double> AsSet(const T& v) {
  if (v.GetType() == T::kArray) {
    std::vector<double> s;
    for (const T& e : v.GetArray()) T::AddToSet(s, e.GetNumber());
    return s;
  }
  return v.GetValue();
}

// Membership in a set in log time: sets keep entry order, so lookups use a sorted copy.
class CSetLookup {
 public:
  explicit CSetLookup(const std::vector<double>& set) {
    m_sorted.reserve(set.size());
    for (double v : set)
      if (!std::isnan(v)) m_sorted.push_back(v);  // NaN equals nothing and would break the order
    std::sort(m_sorted.begin(), m_sorted.end());
  }
  // NaN needs its own test: it compares false with everything, so the binary search would report
  // it as found in any list that is not empty.
  bool Has(double x) const { return !std::isnan(x) && std::binary_search(m_sorted.begin(), m_sorted.end(), x); }

 private:
  std::vector<double> m_sorted;
};

// `a` followed by the codes of `b` it lacks, in b's order; false when the
// result passes the set cap. n log n: lookups go through sorted copies.
bool MergeSets(std::vector<double>& a, const std::vector<double>& b) {
  // Taken before `a` grows, so it answers for the codes `a` had on entry.
  const CSetLookup seen(a);
  std::vector<double> added;
  for (double v : b)
    if (!std::isnan(v) && !seen.Has(v)) added.push_back(v);
  std::sort(added.begin(), added.end());
  added.erase(std::unique(added.begin(), added.end()), added.end());
  std::vector<char> taken(added.size(), 0);
  // The sorted list says what is new; this second walk over `b` restores its order. With a = {5,
  // 2} and b = {9, 2, 7, 9}, the new codes are {7, 9} and the result is {5, 2, 9, 7}: the last 9
  // finds its flag set.
  for (double v : b) {
    if (std::isnan(v)) {
      a.push_back(v);  // NaN equals nothing, so it is always new
    } else {
      auto it = std::lower_bound(added.begin(), added.end(), v);
      if (it == added.end() || *it != v) continue;
      char& t = taken[static_cast<std::size_t>(it - added.begin())];
      if (t) continue;
      t = 1;
      a.push_back(v);
    }
    // On refusal `a` is left partly merged, so callers work on a copy and drop it.
    if (a.size() > nuvscript::kMaxSetSize) return false;
  }
  return true;
}

// A value seen as a set without copying it when it is one (or a number).
class CSetView {
 public:
  CSetView(const double* data, std::size_t size) : m_data(data), m_size(size) {
    if (m_size > kLinear) m_lookup.emplace(std::vector<double>(m_data, m_data + m_size));
  }
  // The view points into the value, or into its own members for a number or an array, so the value
  // must outlive it. Text, objects and no value give an empty view.
  explicit CSetView(const T& v) {
    if (v.IsSet()) {
      m_data = v.GetSet().data();
      m_size = v.GetSet().size();
    } else if (v.GetType() == T::kNumber || v.GetType() == T::kDate) {
      m_one = v.GetNumber();
      m_data = &m_one;
      m_size = 1;
    } else if (v.GetType() == T::kArray) {
      m_copy = AsSet(v);
      m_data = m_copy.data();
      m_size = m_copy.size();
    }
    // Small sets are searched in place; larger ones through a sorted copy, in log time.
    if (m_size > kLinear) m_lookup.emplace(std::vector<double>(m_data, m_data + m_size));
  }
  // A copied view would keep pointing at the m_one or m_copy of the view it came from.
  CSetView(const CSetView&) = delete;
  CSetView& operator=(const CSetView&) = delete;
  const double* begin() const { return m_data; }
  const double* end() const { return m_data + m_size; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  bool Has(double x) const {
    if (m_lookup) return m_lookup->Has(x);
    for (std::size_t i = 0; i < m_size; ++i)
      if (m_data[i] == x) return true;  // NaN equals nothing
    return false;
  }

 private:
  static constexpr std::size_t kLinear = 16;
  const double* m_data = nullptr;
  std::size_t m_size = 0;
  double m_one = 0;
  std::vector<double> m_copy;
  std::optional<CSetLookup> m_lookup;
};

bool CompareSets(int code, const CSetView& x, const CSetView& y) {
  // Only what the comparison needs is looked at.
  auto any = [&] { return std::any_of(x.begin(), x.end(), [&](double v) { return y.Has(v); }); };
  auto xInY = [&] { return std::all_of(x.begin(), x.end(), [&](double v) { return y.Has(v); }); };
  auto yInX = [&] { return std::all_of(y.begin(), y.end(), [&](double v) { return x.Has(v); }); };
  // With x = {1, 3} and y = {3, 5}, code 6 holds because of the 3, while 10 and 11 fail because of
  // the 1. An empty x passes the plain inclusion of the default case but not 10 or 11.
  switch (code) {
    case 6: return any();
    case 7: return !any();
    case 8: return yInX();
    case 9: return yInX() && xInY();
    case 10: return any() && xInY();
    case 11: return !x.empty() && xInY();
    default: return xInY();
  }
}

// A value compared with a set literal, which is never copied: what Compare
// gives with the literal as its right operand, for the codes that cannot fail.
// Two small sets (a routing's answer and its literal), searched in place.
template <typename X>
bool CompareSmallSets(int code, const X* x, std::size_t nx, const double* y, std::size_t ny) {
  // Codes may come as 32-bit integers or as doubles; the cast lets one body serve both, and each
  // such integer fits a double exactly.
  auto in = [](const auto* set, std::size_t n, double v) {
    for (std::size_t i = 0; i < n; ++i)
      if (static_cast<double>(set[i]) == v) return true;  // NaN equals nothing
    return false;
  };
  // One count answers two questions: above zero the sets share a code, equal to nx all of x is in
  // y.
  std::size_t xInYCount = 0;
  for (std::size_t i = 0; i < nx; ++i) xInYCount += in(y, ny, x[i]) ? 1 : 0;
  const bool any = xInYCount > 0, xInY = xInYCount == nx;
  auto yInX = [&] {
    for (std::size_t i = 0; i < ny; ++i)
      if (!in(x, nx, y[i])) return false;
    return true;
  };
  switch (code) {
    case 0: case 1: {
      // Equal sizes and inclusion one way are enough because a set holds no code twice.
      const bool eq = nx == ny && xInY;
      return code == 0 ? eq : !eq;
    }
    case 6: return any;
    case 7: return !any;
    case 8: return yInX();
    case 9: return yInX() && xInY;
    case 10: return any && xInY;
    case 11: return nx > 0 && xInY;
    default: return xInY;
  }
}

// Meant for codes 0, 1 and from 6 up, which cannot fail. The ordering codes 2 to 5 have to be kept
// out by the caller, since the last line would answer them as "not equal".
bool CompareWithLiteral(int code, const T& a, const std::vector<double>& set) {
  constexpr std::size_t kSmall = 16;
  if (a.IsSet() && a.GetSet().size() <= kSmall && set.size() <= kSmall)
    return CompareSmallSets(code, a.GetSet().data(), a.GetSet().size(), set.data(), set.size());
  const CSetView x(a), y(set.data(), set.size());
  if (code >= 6) return CompareSets(code, x, y);
  const bool eq = x.size() == y.size() && std::all_of(x.begin(), x.end(), [&](double v) { return y.Has(v); });
  return code == 0 ? eq : !eq;
}

bool Compare(int code, const T& a, const T& b, int& error) {
  // From 6 up the comparison is between sets whatever the operands are; a plain number takes part
  // as a set of one.
  if (code >= 6) {
    const CSetView x(a), y(b);
    return CompareSets(code, x, y);
  }
  if (a.IsSet() || b.IsSet()) {
    const CSetView x(a), y(b);
    bool eq = x.size() == y.size() && std::all_of(x.begin(), x.end(), [&](double v) { return y.Has(v); });
    // Sets can be equal or different but have no order, so codes 2 to 5 are a run-time error.
    if (code > 1) { error = 119; return false; }
    return code == 0 ? eq : !eq;
  }
  // No value equals only another missing value. An ordering comparison with one is false and
  // raises no error.
  if (!a.IsValid() || !b.IsValid()) return code == 1 ? a.IsValid() != b.IsValid() : (code == 0 && a.IsValid() == b.IsValid());
  int c;
  if (a.GetType() == T::kString && b.GetType() == T::kString) {
    c = a.GetString().compare(b.GetString());
  } else if (a.GetType() != T::kString && b.GetType() != T::kString) {
    // Dates compare with numbers by their day number. Text against anything else falls to the
    // error below.
    c = a.GetNumber() < b.GetNumber() ? -1 : a.GetNumber() > b.GetNumber() ? 1 : 0;
  } else {
    error = 119;
    return false;
  }
  switch (code) {
    case 0: return c == 0;
    case 1: return c != 0;
    case 2: return c < 0;
    case 3: return c <= 0;
    case 4: return c > 0;
    default: return c >= 0;
  }
}

// The type a value has for the operator table: no value reads as a number.
int TableType(const T& v) {
  if (!v.IsValid()) return T::kNumber;
  return v.GetType() == T::kArray ? T::kArray : v.GetType();
}

bool Arith(int code, const T& a, const T& b, T& out, int& error) {
  // A missing value works as the number 0, since its number field is 0: 5 plus nothing gives 5.
  bool num = (a.IsPlainNumber() || !a.IsValid()) && (b.IsPlainNumber() || !b.IsValid());
  double x = a.GetNumber(), y = b.GetNumber();
  if (code == kArAdd || code == kArSub) {
    // The compiler's table decides here too.
    int e = 0;
    if (AdditiveType(code, TableType(a), TableType(b), e) == kTypeRefused) {
      error = e;
      return false;
    }
  }
  switch (code) {
    case kArAdd:
      // The order of these tests sets the result type: text is tried before sets, sets before
      // dates, and plain numbers come last.
      if (a.GetType() == T::kString || b.GetType() == T::kString) {
        std::string x1 = a.GetValueAsString(), y1 = b.GetValueAsString();
        // The size is tested before the join, so a refused text takes no memory for its result.
        if (x1.size() + y1.size() > nuvscript::kMaxTextSize) { error = nuvscript::kErrAllocate; return false; }
        out = T::String(x1 + y1);
        return true;
      }
      if (a.IsSet() || b.IsSet()) {
        std::vector<double> s = AsSet(a);
        if (!MergeSets(s, AsSet(b))) { error = nuvscript::kErrAllocate; return false; }
        out = T::Set(std::move(s));
        return true;
      }
      if (a.IsPlainDate() || b.IsPlainDate()) { out = T::Date(x + y); return true; }
      if (!num) { error = 113; return false; }
      out = T::Number(x + y);
      return true;
    case kArSub:
      if (a.IsSet()) {
        std::vector<double> s;
        // The result keeps the order of the left set: {5, 1, 3} minus {1} gives {5, 3}.
        const CSetLookup y2(AsSet(b));
        for (double v : a.GetSet())
          if (!y2.Has(v)) s.push_back(v);
        out = T::Set(std::move(s));
        return true;
      }
      // Two dates give a number of days; a date less a number gives an earlier or later date.
      if (a.IsPlainDate()) { out = b.IsPlainDate() ? T::Number(x - y) : T::Date(x - y); return true; }
      if (!num) { error = 114; return false; }
      out = T::Number(x - y);
      return true;
    case kArMul: if (!num) { error = 116; return false; } out = T::Number(x * y); return true;
    case kArDiv:
      if (!num || y == 0) { error = 117; return false; }
      out = T::Number(x / y);
      return true;
    case kArMod:
      // Both operands are cut to whole numbers, so a divisor of 0.5 becomes 0 and is refused. The
      // bound lies below the 64-bit limit of about 9.22e18, and NaN fails it too. For 7.9 and 3
      // the result is 7 % 3 = 1, and -7 with 3 gives -1.
      if (!num || !(std::fabs(x) < 9e18) || !(std::fabs(y) < 9e18) || static_cast<long long>(y) == 0) {
        error = 118;
        return false;
      }
      out = T::Number(static_cast<double>(static_cast<long long>(x) % static_cast<long long>(y)));
      return true;
    case kArUnion: {
      std::vector<double> s = AsSet(a);
      if (!MergeSets(s, AsSet(b))) { error = nuvscript::kErrAllocate; return false; }
      out = T::Set(std::move(s));
      return true;
    }
    case kArIntersection: {
      std::vector<double> s;
      const CSetLookup y2(AsSet(b));
      // Walking the left operand gives its order to the result: {5, 1, 3} with {3, 5} gives {5,
      // 3}.
      for (double v : AsSet(a))
        if (y2.Has(v)) s.push_back(v);
      out = T::Set(std::move(s));
      return true;
    }
    case kArTo: {
      std::vector<double> s;
      // The bounds are checked as numbers first: a huge one would not fit a long.
      if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e15 || std::fabs(y) > 1e15 ||
          std::round(y) - std::round(x) > static_cast<double>(nuvscript::kMaxArraySize)) {
        error = 110;
        return false;
      }
      // Bounds are rounded, halves away from zero: 1.5 to 4 gives {2, 3, 4}. A lower bound above
      // the upper one gives an empty set.
      long lo = std::lround(x), hi = std::lround(y);
      for (long v = lo; v <= hi; ++v) s.push_back(static_cast<double>(v));
      out = T::Set(s);
      return true;
    }
    default: error = 104; return false;
  }
}

// Whether a slot operand names a value of the run (a local one of the current frame).
bool SlotExists(const CPrecompiledScript::CGlobalValues& v, const CToken& t) {
  // Has to pass before Slot is called, which indexes without a check of its own. A local slot
  // number counts from the base of the current frame, so its place is known only at run time.
  if (t.m_attr32 < 0) return false;
  const std::size_t i = static_cast<std::size_t>(t.m_attr32);
  if (t.m_attr16 == 1) return !v.m_frames.empty() && v.m_frames.back().localBase + i < v.m_locals.size();
  return i < v.m_variables.size();
}

// Both the checks before a run and the check at each step depend on this list: a token kind that
// starts to use Slot has to be added here.
bool UsesSlot(const CToken& t) {
  switch (t.m_kind) {
    case kTokVariable: case kTokSetVariable: case kTokInitFor: case kTokDim: return true;
    case kTokJump: return t.m_value == 0 || t.m_value == 2;
    case kTokOther: return static_cast<int>(t.m_value) == kOtIndexAssign || static_cast<int>(t.m_value) == kOtForAccumulate;
    default: return false;
  }
}

// Array elements a value holds, nested ones included: what it takes of the run's memory cap.
std::size_t CellsOf(const T& value) { return value.GetWeight(); }

// The work of reading or copying a value, in steps: its array elements, twice
// its codes (set operations sort them), a sixteenth of its bytes.
long Work(const T& value) {
  // A text of 160 bytes costs 10 steps, and so does a set of 5 codes. A number or date costs
  // nothing beyond its token.
  switch (value.GetType()) {
    case T::kString: return static_cast<long>(value.GetString().size() / 16);
    case T::kSet: return static_cast<long>(value.GetSet().size() * 2);
    case T::kArray: return static_cast<long>(value.GetWeight());
    default: return 0;
  }
}

T& Slot(CPrecompiledScript::CGlobalValues& v, const CToken& t) {
  if (t.m_attr16 == 1) return v.m_locals[v.m_frames.back().localBase + static_cast<std::size_t>(t.m_attr32)];
  return v.m_variables[static_cast<std::size_t>(t.m_attr32)];
}

// A value of `added` cells replaces one of `removed`: false (201) past the run's memory cap.
bool Account(CPrecompiledScript::CGlobalValues& v, std::size_t removed, std::size_t added, int& error) {
  // The smaller of the two is taken off, so the unsigned count cannot wrap below zero.
  const std::size_t kept = v.m_cells - std::min(v.m_cells, removed);
  // Testing `added` alone first keeps the sum that follows from overflowing. The count changes
  // only when the new value is accepted.
  if (added > nuvscript::kMaxRunCells || kept + added > nuvscript::kMaxRunCells) {
    error = nuvscript::kErrAllocate;
    return false;
  }
  v.m_cells = kept + added;
  return true;
}

T Pop(CPrecompiledScript::CGlobalValues& v) {
  // An empty stack yields no value instead of an error; steps that need an exact number of
  // arguments test the size themselves.
  if (v.m_stack.empty()) return T();
  T r = std::move(v.m_stack.back());
  v.m_stack.pop_back();
  return r;
}

}  // namespace

IScriptHost& CNuvraLanguage::Host() {
  // A host given by SetHost is borrowed and comes first. The default one is made on first need and
  // belongs to the language object.
  if (m_host) return *m_host;
  if (!m_defaultHost) m_defaultHost = std::make_unique<IScriptHost>();
  return *m_defaultHost;
}

namespace {

// Why the script cannot be set up to run, "" when it can: a call of a
// (module) function without code, an array size out of range, a variable
// slot outside the script's values.
std::string AllocationProblem(const CPrecompiledScript& script) {
  const int n = script.GetTokenCount();
  if (script.m_globalCount < 0 || script.m_globalCount > nuvscript::kMaxArraySize)
    return "Invalid number of variables: " + std::to_string(script.m_globalCount);
  for (const CToken& t : script.m_tokens) {
    // A call has to land on a real token, so its bound is stricter than a jump's, which may point
    // just past the last one to end the script.
    if (t.m_kind == kTokUserFunction && (t.m_target < 0 || t.m_target >= n))
      return "Function without code at " + std::to_string(t.m_start);
    // The cast to a size at run time relies on this: the value must be whole and within range, and
    // NaN fails the first comparison.
    if (t.m_kind == kTokDim &&
        !(t.m_value >= 0 && t.m_value <= nuvscript::kMaxArraySize && t.m_value == std::floor(t.m_value)))
      return "Array size out of range: " + t.m_text;
    if (t.m_kind == kTokDim && t.m_attr16 == 0 && (t.m_attr32 < 0 || t.m_attr32 >= script.m_globalCount))
      return "Variable " + t.m_text + " has no place";
    // Every jump lands on a token or just past the last; every global slot is one of the values.
    if (t.m_kind == kTokJump && (t.m_target < 0 || t.m_target > n))
      return "Jump outside the script at " + std::to_string(t.m_start);
    if (UsesSlot(t) && t.m_attr16 == 0 && (t.m_attr32 < 0 || t.m_attr32 >= script.m_globalCount))
      return "Value outside the script's values at " + std::to_string(t.m_start);
    if (UsesSlot(t) && t.m_attr16 == 1 && t.m_attr32 < 0)
      return "Local value out of place at " + std::to_string(t.m_start);
    // Argument and local counts are cast to unsigned sizes when the call runs, where a negative
    // one would turn into a huge number.
    if (t.m_kind == kTokUserFunction && (t.m_attr16 < 0 || t.m_attr32 < 0 || t.m_attr32 > nuvscript::kMaxArraySize))
      return "Function call out of shape at " + std::to_string(t.m_start);
  }
  return {};
}

}  // namespace

bool CNuvraLanguage::AllocateValuesAndModules(const CPrecompiledScript& script,
                                              CPrecompiledScript::CGlobalValues& values, std::string& error) {
  // Earlier values are dropped even when the script is then refused.
  values = CPrecompiledScript::CGlobalValues();
  error = AllocationProblem(script);
  if (!error.empty()) return false;
  values.m_variables.resize(static_cast<std::size_t>(script.m_globalCount));
  return true;
}

bool CNuvraLanguage::RunToken(const CPrecompiledScript& script, CPrecompiledScript::CGlobalValues& v, int& index,
                              int& error) {
  // Code -1 tells a caller that steps through tokens that the script is over, not that it failed.
  if (index < 0 || index >= script.GetTokenCount()) {
    error = -1;
    return false;
  }
  if (++v.m_steps > m_stepLimit) {
    error = nuvscript::kErrRecursion;
    return false;
  }
  const CToken& t = script.m_tokens[static_cast<std::size_t>(index)];
  // Jumps, calls and returns change `next`; `index` is written at the very end, so after an error
  // it still points at the failing token.
  int next = index + 1;
  // The limit counts work, not tokens: the values an operation reads, copies and makes.
  auto charge = [&](long work) {
    v.m_steps += work;
    if (v.m_steps <= m_stepLimit) return true;
    error = nuvscript::kErrRecursion;
    return false;
  };
  // A local operand outside the current frame (a jump that left a function) stops the run.
  if (UsesSlot(t) && !SlotExists(v, t)) {
    error = nuvscript::kErrAllocate;
    return false;
  }
  IScriptHost& host = Host();
  switch (t.m_kind) {
    case kTokNumber: v.m_stack.push_back(T::Number(t.m_value)); break;
    case kTokString: v.m_stack.push_back(T::String(t.m_text)); break;
    case kTokDate: v.m_stack.push_back(T::Date(t.m_value)); break;
    case kTokSet:
      if (!charge(static_cast<long>(t.m_set.size()))) return false;
      v.m_stack.push_back(T::Set(t.m_set));
      break;
    case kTokQuestion:
      v.m_stack.push_back(host.GetQuestionValue(t.m_question, t.m_loopItems, IScriptHost::kAnswer));
      // The size of an answer is unknown until the host has given it, so it is charged afterwards,
      // unlike a literal, which is charged before it is copied.
      if (!charge(Work(v.m_stack.back()))) return false;
      break;
    case kTokQuestionValue: v.m_stack.push_back(host.GetQuestionValue(t.m_question, t.m_loopItems, IScriptHost::kValue)); break;
    case kTokQuestionEntry: v.m_stack.push_back(host.GetQuestionValue(t.m_question, t.m_loopItems, IScriptHost::kEntryCode)); break;
    case kTokQuestionObject: v.m_stack.push_back(T::Object(t.m_question)); break;
    case kTokVariable: {
      const T& value = Slot(v, t);
      if (!charge(Work(value))) return false;
      // A copy of an array lives beside it: both must fit the cap.
      if (CellsOf(value) > 0 && v.m_cells + CellsOf(value) > nuvscript::kMaxRunCells) {
        error = nuvscript::kErrAllocate;
        return false;
      }
      v.m_stack.push_back(value);
      break;
    }
    case kTokSetVariable: {
      T value = Pop(v);
      T& slot = Slot(v, t);
      // Runs before the assignment, while the slot still holds the old value whose cells are given
      // back. When refused, the slot keeps that value.
      if (!Account(v, CellsOf(slot), CellsOf(value), error)) return false;
      slot = std::move(value);
      break;
    }
    case kTokInitFor:
      // A negative value clears the slot and takes nothing off the stack. That is the state in
      // which kOtForAccumulate takes its first item as it is.
      if (t.m_value < 0) Slot(v, t) = T();
      else Slot(v, t) = Pop(v);
      break;
    case kTokDim: {
      T init;
      T& slot = Slot(v, t);
      // The old array's cells are returned first, so declaring the variable again in a loop counts
      // one array and not one per pass. A size of 0 leaves the slot without a value.
      v.m_cells -= std::min(v.m_cells, CellsOf(slot));
      if (t.m_value > 0) {
        const std::size_t size = static_cast<std::size_t>(t.m_value);
        if (v.m_cells + size > nuvscript::kMaxRunCells) { error = nuvscript::kErrAllocate; return false; }
        v.m_cells += size;
        init = T::Array(size);
      }
      slot = std::move(init);
      break;
    }
    case kTokComparison: {
      // The right operand was pushed last, so it comes off first. Swapping the two would turn
      // "less than" into "greater than".
      T b = Pop(v), a = Pop(v);
      if (!charge(Work(a) + Work(b))) return false;
      int e = 0;
      bool r = Compare(static_cast<int>(t.m_value), a, b, e);
      if (e) { error = e; return false; }
      v.m_stack.push_back(T::Boolean(r));
      break;
    }
    case kTokArithmetic: {
      // Negation has a single operand, so it leaves before the two pops below.
      if (static_cast<int>(t.m_value) == kArNeg) {
        T a = Pop(v);
        v.m_stack.push_back(T::Number(-a.GetNumber()));
        break;
      }
      T b = Pop(v), a = Pop(v), r;
      if (!charge(Work(a) + Work(b))) return false;
      int e = 0;
      if (!Arith(static_cast<int>(t.m_value), a, b, r, e)) { error = e; return false; }
      if (!charge(Work(r))) return false;
      v.m_stack.push_back(std::move(r));
      break;
    }
    case kTokLogical: {
      if (t.m_value == 2) {
        T a = Pop(v);
        v.m_stack.push_back(T::Boolean(!a.IsTrue()));
        break;
      }
      T b = Pop(v), a = Pop(v);
      // Both sides are already on the stack, so this token does not skip the work of the right
      // one.
      v.m_stack.push_back(T::Boolean(t.m_value == 0 ? (a.IsTrue() && b.IsTrue()) : (a.IsTrue() || b.IsTrue())));
      break;
    }
    case kTokFunction:
    case kTokDynamic: {
      if (t.m_attr32 < 0) {  // CurrentKVC
        v.m_stack.push_back(host.GetField("CurrentKVC"));
        break;
      }
      std::size_t n = static_cast<std::size_t>(t.m_attr16);
      // Tested before the iterator arithmetic below, which would otherwise step in front of the
      // stack's start.
      if (n > v.m_stack.size()) { error = 104; return false; }
      // The top n values are moved out in the order they were pushed, so the first argument is
      // args[0]. The resize then removes the emptied places.
      std::vector<T> args(std::make_move_iterator(v.m_stack.end() - static_cast<long>(n)),
                          std::make_move_iterator(v.m_stack.end()));
      v.m_stack.resize(v.m_stack.size() - n);
      long work = 0;
      for (const T& a : args) work += Work(a);
      if (!charge(work)) return false;
      T r;
      int e = 0;
      if (!RunBuiltin(t.m_attr32, args, host, r, e)) { error = e; return false; }
      // A small call can make a large value, so the result is charged as well as the arguments.
      if (!charge(Work(r))) return false;
      v.m_stack.push_back(std::move(r));
      break;
    }
    case kTokProperty: {
      T obj = Pop(v), r;
      if (obj.GetType() != T::kObject) { error = 134; return false; }
      if (!host.GetQuestionProperty(obj.GetQuestion(), t.m_text, r)) { error = 136; return false; }
      v.m_stack.push_back(std::move(r));
      break;
    }
    case kTokJump:
      switch (static_cast<int>(t.m_value)) {
        case 0: {  // exit For when the variable passed the limit
          // The limit is taken off the stack at each test, so it has to be pushed again for each
          // pass.
          T limit = Pop(v);
          double x = Slot(v, t).GetNumber(), step = t.m_set.empty() ? 1 : t.m_set[0];
          // The sign of the step picks the direction. From 1 to 3 by 1 the loop leaves when the
          // variable is 4; from 3 to 1 by -1 it leaves at 0.
          if (step >= 0 ? x > limit.GetNumber() : x < limit.GetNumber()) next = t.m_target;
          break;
        }
        case 2: {
          T& s = Slot(v, t);
          // Moves the loop variable by its step, 1 when the token carries none, then goes to the
          // token's target.
          s = T::Number(s.GetNumber() + (t.m_set.empty() ? 1 : t.m_set[0]));
          next = t.m_target;
          break;
        }
        case 3: next = t.m_target; break;
        // Jumps when the popped condition is false, which includes 0, NaN, an empty text or set
        // and a missing value.
        default: if (!Pop(v).IsTrue()) next = t.m_target; break;
      }
      break;
    case kTokOther:
      switch (static_cast<int>(t.m_value)) {
        case kOtStoreResult: v.m_result = Pop(v); v.m_hasResult = true; break;
        case kOtDiscard: Pop(v); break;
        case kOtIndex: {
          T idx = Pop(v), base = Pop(v);
          if (!idx.IsPlainNumber()) { error = 121; return false; }
          // Positions count from 1 and are rounded: 2.5 reads the third element. In a set this is
          // the position in entry order.
          long i = std::lround(idx.GetNumber());
          if (base.IsSet()) {
            if (i < 1 || i > static_cast<long>(base.GetSet().size())) { error = 121; return false; }
            v.m_stack.push_back(T::Number(base.GetSet()[static_cast<std::size_t>(i - 1)]));
          } else if (base.GetType() == T::kArray) {
            if (i < 1 || i > static_cast<long>(base.GetArray().size())) { error = 121; return false; }
            const T& element = base.GetArray()[static_cast<std::size_t>(i - 1)];
            if (!charge(Work(element))) return false;
            v.m_stack.push_back(element);
          } else {
            error = 122;
            return false;
          }
          break;
        }
        case kOtIndexAssign: {
          // The value was pushed after the index, so it is popped first.
          T value = Pop(v), idx = Pop(v);
          T& arr = Slot(v, t);
          long i = std::lround(idx.GetNumber());
          // A slot that holds no array has zero elements, so any index into it ends in the same
          // error.
          if (!idx.IsPlainNumber() || i < 1 || i > static_cast<long>(arr.GetArray().size())) { error = 121; return false; }
          const std::size_t at = static_cast<std::size_t>(i - 1);
          // An array put in an element (itself, say) takes its elements of the cap.
          if (!Account(v, CellsOf(arr.GetArray()[at]), CellsOf(value), error)) return false;
          arr.SetElement(at, std::move(value));
          break;
        }
        case kOtAssignQuestion: host.SetQuestionValue(t.m_question, t.m_loopItems, Pop(v)); break;
        case kOtReturn:
        case kOtEndFunction: {
          // A function that ends without a return still leaves one value, an empty one, so a call
          // puts exactly one value on the stack either way.
          T r = static_cast<int>(t.m_value) == kOtReturn ? Pop(v) : T();
          if (v.m_frames.empty()) { error = 104; return false; }
          auto frame = v.m_frames.back();
          v.m_frames.pop_back();
          // Gives back what the call took: one cell per local plus the cells of arrays they hold.
          // Three locals, one of them an array of 10, free 13.
          std::size_t freed = v.m_locals.size() - frame.localBase;
          for (std::size_t i = frame.localBase; i < v.m_locals.size(); ++i) freed += CellsOf(v.m_locals[i]);
          v.m_cells -= std::min(v.m_cells, freed);
          v.m_locals.resize(frame.localBase);
          v.m_stack.push_back(std::move(r));
          // Execution goes on at the token after the call, as saved in the frame.
          next = frame.returnIndex;
          break;
        }
        case kOtForAccumulate: {
          T x = Pop(v);
          T& acc = Slot(v, t);
          const std::string& fn = t.m_text;
          if (!charge(Work(acc) + Work(x))) return false;
          // Sets are handled before the test for a missing value, because here an accumulator
          // without a set starts as an empty one.
          if (fn == "forset") {
            std::vector<double> s = acc.IsSet() ? acc.GetSet() : std::vector<double>();
            if (!MergeSets(s, AsSet(x))) { error = nuvscript::kErrAllocate; return false; }
            acc = T::Set(std::move(s));
          } else if (!acc.IsValid()) {
            // The first item is taken as it is, so a maximum of negative numbers or a minimum of
            // positive ones does not start from 0.
            acc = T::Number(x.GetNumber());
          } else if (fn == "forsum") {
            acc = T::Number(acc.GetNumber() + x.GetNumber());
          } else if (fn == "formax") {
            acc = T::Number(std::max(acc.GetNumber(), x.GetNumber()));
          } else {
            acc = T::Number(std::min(acc.GetNumber(), x.GetNumber()));
          }
          break;
        }
        default: break;
      }
      break;
    case kTokUserFunction: {
      // Bounds the depth of calls, so endless recursion ends in a script error long before the
      // step limit.
      if (v.m_frames.size() >= 200) { error = nuvscript::kErrRecursion; return false; }
      std::size_t argc = static_cast<std::size_t>(t.m_attr16);
      std::size_t base = v.m_locals.size();
      // Arguments take the first local slots, so there must be room for all of them even if the
      // function declares fewer locals.
      const std::size_t count = std::max<std::size_t>(static_cast<std::size_t>(t.m_attr32), argc);
      if (argc > v.m_stack.size() || v.m_cells + count > nuvscript::kMaxRunCells) {
        error = argc > v.m_stack.size() ? 104 : nuvscript::kErrAllocate;
        return false;
      }
      v.m_cells += count;
      v.m_locals.resize(base + count);
      // The last argument is on top, so the slots fill backwards: for a call with 1 and 2, the 2
      // goes to slot 1 and then the 1 to slot 0.
      for (std::size_t i = argc; i-- > 0;) {
        T arg = Pop(v);
        if (!Account(v, 0, CellsOf(arg), error)) return false;
        v.m_locals[base + i] = std::move(arg);
      }
      // Saves the return place before the next line replaces it with the function's first token.
      v.m_frames.push_back({next, base});
      next = t.m_target;
      break;
    }
    case kTokWrite: {
      T x = Pop(v);
      if (!charge(Work(x))) return false;
      host.Write(x.GetValueAsString(), t.m_value != 0);
      break;
    }
    case kTokAssert: {
      // The message lies above the condition. The host is told the outcome and the run goes on
      // whether the assert holds or not.
      T message = Pop(v), cond = Pop(v);
      host.RunAssert(t.m_attr32, cond.IsTrue(), message.GetString());
      break;
    }
    default: break;
  }
  index = next;
  return true;
}

bool CNuvraLanguage::Run(const CPrecompiledScript& script, CTokenRunValue& result, int& errorCode, int& errorStart,
                         int& errorLength) {
  errorCode = 0;
  errorStart = errorLength = 0;
  CTokenRunValue scratch;
  // Tried first because it needs no variables, stack or checks of the script. When it declines,
  // the general run below starts from the beginning.
  if (RunAnswerComparison(script, Host(), result, scratch)) return true;
  CPrecompiledScript::CGlobalValues values;
  // The values are new: only the script's checks and its variables are needed.
  if (!AllocationProblem(script).empty()) {
    // These problems concern the script's setup, so the error's start and length stay 0.
    errorCode = nuvscript::kErrAllocate;
    result = CTokenRunValue();
    return false;
  }
  values.m_variables.resize(static_cast<std::size_t>(script.m_globalCount));
  // The value stack keeps its room from one run to the next on this thread.
  static thread_local std::vector<CTokenRunValue> spare;
  // The swap leaves the shared spare empty, so a run started from within this one on the same
  // thread gets a stack of its own.
  values.m_stack.swap(spare);
  values.m_stack.clear();
  int index = 0;
  const int n = script.GetTokenCount();
  const std::vector<CToken>& tokens = script.m_tokens;
  while (index < n) {
    int at = index;
    bool ok = false;
    try {
      // A value compared with a set literal (the commonest condition): the
      // literal is not copied onto the stack. Two steps, as token by token.
      const CToken& t = tokens[static_cast<std::size_t>(index)];
      const CToken* c = t.m_kind == kTokSet && index + 1 < n ? &tokens[static_cast<std::size_t>(index) + 1] : nullptr;
      const int code = c && c->m_kind == kTokComparison ? static_cast<int>(c->m_value) : -1;
      // If the cost would pass the limit, or there is no left operand, the tokens go through
      // RunToken, which reports any error at the right token. Codes 2 to 5 go that way too, as
      // they fail on sets.
      if (code >= 0 && (code <= 1 || code >= 6) && !values.m_stack.empty() &&
          values.m_steps + 2 + Work(values.m_stack.back()) + static_cast<long>(t.m_set.size()) <= m_stepLimit) {
        CTokenRunValue& top = values.m_stack.back();
        // An answer of 3 codes against a literal of 2 costs 2 + 6 + 2 = 10 steps.
        values.m_steps += 2 + Work(top) + static_cast<long>(t.m_set.size());
        top = CTokenRunValue::Boolean(CompareWithLiteral(code, top, t.m_set));
        index += 2;
        continue;
      }
      ok = RunToken(script, values, index, errorCode);
    } catch (const std::bad_alloc&) {
      // Running out of memory becomes a script error like the others, so it does not leave Run as
      // an exception.
      errorCode = nuvscript::kErrAllocate;
    } catch (const std::length_error&) {
      errorCode = nuvscript::kErrAllocate;
    }
    if (!ok) {
      errorStart = script.m_tokens[static_cast<std::size_t>(at)].m_start;
      errorLength = script.m_tokens[static_cast<std::size_t>(at)].m_length;
      result = CTokenRunValue();
      values = CPrecompiledScript::CGlobalValues();  // what the run held is given back now
      return false;
    }
  }
  // A script that stores no result still succeeds; its result is then an invalid value.
  result = values.m_hasResult ? std::move(values.m_result) : CTokenRunValue();
  values.m_stack.clear();
  // A stack that grew past 64 places is released, so one heavy run does not tie up memory on the
  // thread.
  if (values.m_stack.capacity() <= 64) spare.swap(values.m_stack);
  return true;
}

// Run without setting up a run's values; anything else (or an error) takes the general way.
bool CNuvraLanguage::CompareCodesWithLiteral(int code, const std::int32_t* codes, std::size_t count,
                                             const std::vector<double>& set) {
  constexpr std::size_t kSmall = 16;
  // Up to 16 codes on each side are compared straight from the caller's array; beyond that a set
  // value is built, which also drops repeated codes.
  if (count <= kSmall && set.size() <= kSmall) return CompareSmallSets(code, codes, count, set.data(), set.size());
  return CompareWithLiteral(code, T::Set(std::vector<double>(codes, codes + count)), set);
}

int CNuvraLanguage::AnswerComparison(const CPrecompiledScript& script, IScriptHost& host, CTokenRunValue& scratch) {
  const std::vector<CToken>& t = script.m_tokens;
  // The form is exactly four tokens: the answer, the literal, the comparison and the storing of
  // the result. Anything longer, such as two conditions joined, gives -1.
  if (t.size() != 4 || t[2].m_kind != kTokComparison || t[3].m_kind != kTokOther ||
      static_cast<int>(t[3].m_value) != kOtStoreResult)
    return -1;
  const CToken& answer = t[0];
  const CToken& literal = t[1];
  IScriptHost::EForm form;
  switch (answer.m_kind) {
    case kTokQuestion: form = IScriptHost::kAnswer; break;
    case kTokQuestionValue: form = IScriptHost::kValue; break;
    case kTokQuestionEntry: form = IScriptHost::kEntryCode; break;
    default: return -1;
  }
  const int code = static_cast<int>(t[2].m_value);
  // A set literal is accepted just for codes that cannot fail. With an ordering code the script is
  // declined here, before the host is asked for anything.
  const bool set = literal.m_kind == kTokSet && (code <= 1 || code >= 6);
  if (!set && literal.m_kind != kTokNumber) return -1;
  host.GetQuestionValueInto(answer.m_question, answer.m_loopItems, form, scratch);
  if (set) return CompareWithLiteral(code, scratch, literal.m_set) ? 1 : 0;
  int error = 0;
  const bool holds = Compare(code, scratch, T::Number(literal.m_value), error);
  // The answer has then been read once already, and the general run reads it again.
  if (error) return -1;  // the general run reports it where it stands
  return holds ? 1 : 0;
}

bool CNuvraLanguage::RunAnswerComparison(const CPrecompiledScript& script, IScriptHost& host, CTokenRunValue& result,
                                         CTokenRunValue& scratch) {
  const int holds = AnswerComparison(script, host, scratch);
  // `result` is left untouched when the script is declined.
  if (holds < 0) return false;
  result = T::Boolean(holds == 1);
  return true;
}

// The base language knows no questions, so names resolve only in a derived class that is bound to
// some.
bool CNuvraLanguage::LookupQuestion(std::string_view, SScriptQuestion&) const { return false; }

// Defined here, where the host type is complete: the header only declares it, and the owned
// default host needs the full type to be destroyed.
CNuvraLanguage::CNuvraLanguage() = default;
CNuvraLanguage::~CNuvraLanguage() = default;
