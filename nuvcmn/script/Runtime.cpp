// The token runner: a value stack over the postfix tokens.
#include <algorithm>
#include <cmath>

#include "nuvcmn/script/Builtins.h"
#include "nuvcmn/script/NuvraLanguage.h"
#include "platform/random/RandomSequence.h"
#include "nuvcmn/script/ScriptErrors.h"
#include "nuvcmn/script/ScriptHost.h"

namespace {

using T = CTokenRunValue;

std::vector<double> AsSet(const T& v) {
  if (v.GetType() == T::kArray) {
    std::vector<double> s;
    for (const T& e : v.GetArray()) T::AddToSet(s, e.GetNumber());
    return s;
  }
  return v.GetValue();
}

bool Contains(const std::vector<double>& s, double x) { return std::find(s.begin(), s.end(), x) != s.end(); }

bool Compare(int code, const T& a, const T& b, int& error) {
  if (code >= 6) {
    std::vector<double> x = AsSet(a), y = AsSet(b);
    auto inter = std::count_if(x.begin(), x.end(), [&](double v) { return Contains(y, v); });
    bool xInY = std::all_of(x.begin(), x.end(), [&](double v) { return Contains(y, v); });
    bool yInX = std::all_of(y.begin(), y.end(), [&](double v) { return Contains(x, v); });
    switch (code) {
      case 6: return inter > 0;
      case 7: return inter == 0;
      case 8: return yInX;
      case 9: return yInX && xInY;
      case 10: return inter > 0 && xInY;
      case 11: return !x.empty() && xInY;
      default: return xInY;
    }
  }
  if (a.IsSet() || b.IsSet()) {
    std::vector<double> x = AsSet(a), y = AsSet(b);
    bool eq = x.size() == y.size() && std::all_of(x.begin(), x.end(), [&](double v) { return Contains(y, v); });
    if (code > 1) { error = 119; return false; }
    return code == 0 ? eq : !eq;
  }
  if (!a.IsValid() || !b.IsValid()) return code == 1 ? a.IsValid() != b.IsValid() : (code == 0 && a.IsValid() == b.IsValid());
  int c;
  if (a.GetType() == T::kString && b.GetType() == T::kString) {
    c = a.GetString().compare(b.GetString());
  } else if (a.GetType() != T::kString && b.GetType() != T::kString) {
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

bool Arith(int code, const T& a, const T& b, T& out, int& error) {
  bool num = (a.IsPlainNumber() || !a.IsValid()) && (b.IsPlainNumber() || !b.IsValid());
  double x = a.GetNumber(), y = b.GetNumber();
  switch (code) {
    case kArAdd:
      if (a.GetType() == T::kString || b.GetType() == T::kString) {
        out = T::String(a.GetValueAsString() + b.GetValueAsString());
        return true;
      }
      if (a.IsSet() || b.IsSet()) {
        std::vector<double> s = AsSet(a);
        for (double v : AsSet(b)) T::AddToSet(s, v);
        out = T::Set(s);
        return true;
      }
      if (a.IsPlainDate() || b.IsPlainDate()) { out = T::Date(x + y); return true; }
      if (!num) { error = 113; return false; }
      out = T::Number(x + y);
      return true;
    case kArSub:
      if (a.IsSet()) {
        std::vector<double> s, y2 = AsSet(b);
        for (double v : a.GetSet())
          if (!Contains(y2, v)) s.push_back(v);
        out = T::Set(s);
        return true;
      }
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
      if (!num || static_cast<long long>(y) == 0) { error = 118; return false; }
      out = T::Number(static_cast<double>(static_cast<long long>(x) % static_cast<long long>(y)));
      return true;
    case kArUnion: {
      std::vector<double> s = AsSet(a);
      for (double v : AsSet(b)) T::AddToSet(s, v);
      out = T::Set(s);
      return true;
    }
    case kArIntersection: {
      std::vector<double> s, y2 = AsSet(b);
      for (double v : AsSet(a))
        if (Contains(y2, v)) s.push_back(v);
      out = T::Set(s);
      return true;
    }
    case kArTo: {
      std::vector<double> s;
      long lo = std::lround(x), hi = std::lround(y);
      if (hi - lo > 100000) { error = 110; return false; }
      for (long v = lo; v <= hi; ++v) s.push_back(static_cast<double>(v));
      out = T::Set(s);
      return true;
    }
    default: error = 104; return false;
  }
}

T& Slot(CPrecompiledScript::CGlobalValues& v, const CToken& t) {
  if (t.m_attr16 == 1) return v.m_locals[v.m_frames.back().localBase + static_cast<std::size_t>(t.m_attr32)];
  return v.m_variables[static_cast<std::size_t>(t.m_attr32)];
}

T Pop(CPrecompiledScript::CGlobalValues& v) {
  if (v.m_stack.empty()) return T();
  T r = std::move(v.m_stack.back());
  v.m_stack.pop_back();
  return r;
}

}  // namespace

IScriptHost& CNuvraLanguage::Host() {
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
    if (t.m_kind == kTokUserFunction && (t.m_target < 0 || t.m_target >= n))
      return "Function without code at " + std::to_string(t.m_start);
    if (t.m_kind == kTokDim &&
        !(t.m_value >= 0 && t.m_value <= nuvscript::kMaxArraySize && t.m_value == std::floor(t.m_value)))
      return "Array size out of range: " + t.m_text;
    if (t.m_kind == kTokDim && t.m_attr16 == 0 && (t.m_attr32 < 0 || t.m_attr32 >= script.m_globalCount))
      return "Variable " + t.m_text + " has no place";
  }
  return {};
}

}  // namespace

bool CNuvraLanguage::AllocateValuesAndModules(const CPrecompiledScript& script,
                                              CPrecompiledScript::CGlobalValues& values, std::string& error) {
  values = CPrecompiledScript::CGlobalValues();
  error = AllocationProblem(script);
  if (!error.empty()) return false;
  values.m_variables.resize(static_cast<std::size_t>(script.m_globalCount));
  return true;
}

bool CNuvraLanguage::RunToken(const CPrecompiledScript& script, CPrecompiledScript::CGlobalValues& v, int& index,
                              int& error) {
  if (index < 0 || index >= script.GetTokenCount()) {
    error = -1;
    return false;
  }
  if (++v.m_steps > m_stepLimit) {
    error = nuvscript::kErrRecursion;
    return false;
  }
  const CToken& t = script.m_tokens[static_cast<std::size_t>(index)];
  int next = index + 1;
  IScriptHost& host = Host();
  switch (t.m_kind) {
    case kTokNumber: v.m_stack.push_back(T::Number(t.m_value)); break;
    case kTokString: v.m_stack.push_back(T::String(t.m_text)); break;
    case kTokDate: v.m_stack.push_back(T::Date(t.m_value)); break;
    case kTokSet: v.m_stack.push_back(T::Set(t.m_set)); break;
    case kTokQuestion: v.m_stack.push_back(host.GetQuestionValue(t.m_question, t.m_loopItems, IScriptHost::kAnswer)); break;
    case kTokQuestionValue: v.m_stack.push_back(host.GetQuestionValue(t.m_question, t.m_loopItems, IScriptHost::kValue)); break;
    case kTokQuestionEntry: v.m_stack.push_back(host.GetQuestionValue(t.m_question, t.m_loopItems, IScriptHost::kEntryCode)); break;
    case kTokQuestionObject: v.m_stack.push_back(T::Object(t.m_question)); break;
    case kTokVariable: v.m_stack.push_back(Slot(v, t)); break;
    case kTokSetVariable: Slot(v, t) = Pop(v); break;
    case kTokInitFor:
      if (t.m_value < 0) Slot(v, t) = T();
      else Slot(v, t) = Pop(v);
      break;
    case kTokDim: {
      T init;
      if (t.m_value > 0) init = T::Array(static_cast<std::size_t>(t.m_value));
      Slot(v, t) = std::move(init);
      break;
    }
    case kTokComparison: {
      T b = Pop(v), a = Pop(v);
      int e = 0;
      bool r = Compare(static_cast<int>(t.m_value), a, b, e);
      if (e) { error = e; return false; }
      v.m_stack.push_back(T::Boolean(r));
      break;
    }
    case kTokArithmetic: {
      if (static_cast<int>(t.m_value) == kArNeg) {
        T a = Pop(v);
        v.m_stack.push_back(T::Number(-a.GetNumber()));
        break;
      }
      T b = Pop(v), a = Pop(v), r;
      int e = 0;
      if (!Arith(static_cast<int>(t.m_value), a, b, r, e)) { error = e; return false; }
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
      if (n > v.m_stack.size()) { error = 104; return false; }
      std::vector<T> args(std::make_move_iterator(v.m_stack.end() - static_cast<long>(n)),
                          std::make_move_iterator(v.m_stack.end()));
      v.m_stack.resize(v.m_stack.size() - n);
      T r;
      int e = 0;
      if (!RunBuiltin(t.m_attr32, args, host, r, e)) { error = e; return false; }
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
          T limit = Pop(v);
          double x = Slot(v, t).GetNumber(), step = t.m_set.empty() ? 1 : t.m_set[0];
          if (step >= 0 ? x > limit.GetNumber() : x < limit.GetNumber()) next = t.m_target;
          break;
        }
        case 2: {
          T& s = Slot(v, t);
          s = T::Number(s.GetNumber() + (t.m_set.empty() ? 1 : t.m_set[0]));
          next = t.m_target;
          break;
        }
        case 3: next = t.m_target; break;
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
          long i = std::lround(idx.GetNumber());
          if (base.IsSet()) {
            if (i < 1 || i > static_cast<long>(base.GetSet().size())) { error = 121; return false; }
            v.m_stack.push_back(T::Number(base.GetSet()[static_cast<std::size_t>(i - 1)]));
          } else if (base.GetType() == T::kArray) {
            if (i < 1 || i > static_cast<long>(base.GetArray().size())) { error = 121; return false; }
            v.m_stack.push_back(base.GetArray()[static_cast<std::size_t>(i - 1)]);
          } else {
            error = 122;
            return false;
          }
          break;
        }
        case kOtIndexAssign: {
          T value = Pop(v), idx = Pop(v);
          T& arr = Slot(v, t);
          long i = std::lround(idx.GetNumber());
          if (!idx.IsPlainNumber() || i < 1 || i > static_cast<long>(arr.GetArray().size())) { error = 121; return false; }
          arr.GetArray()[static_cast<std::size_t>(i - 1)] = std::move(value);
          break;
        }
        case kOtAssignQuestion: host.SetQuestionValue(t.m_question, t.m_loopItems, Pop(v)); break;
        case kOtReturn:
        case kOtEndFunction: {
          T r = static_cast<int>(t.m_value) == kOtReturn ? Pop(v) : T();
          if (v.m_frames.empty()) { error = 104; return false; }
          auto frame = v.m_frames.back();
          v.m_frames.pop_back();
          v.m_locals.resize(frame.localBase);
          v.m_stack.push_back(std::move(r));
          next = frame.returnIndex;
          break;
        }
        case kOtForAccumulate: {
          T x = Pop(v);
          T& acc = Slot(v, t);
          const std::string& fn = t.m_text;
          if (fn == "forset") {
            std::vector<double> s = acc.IsSet() ? acc.GetSet() : std::vector<double>();
            for (double d : AsSet(x)) T::AddToSet(s, d);
            acc = T::Set(s);
          } else if (!acc.IsValid()) {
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
      if (v.m_frames.size() >= 200) { error = nuvscript::kErrRecursion; return false; }
      std::size_t argc = static_cast<std::size_t>(t.m_attr16);
      std::size_t base = v.m_locals.size();
      v.m_locals.resize(base + std::max<std::size_t>(static_cast<std::size_t>(t.m_attr32), argc));
      for (std::size_t i = argc; i-- > 0;) v.m_locals[base + i] = Pop(v);
      v.m_frames.push_back({next, base});
      next = t.m_target;
      break;
    }
    case kTokWrite: {
      T x = Pop(v);
      host.Write(x.GetValueAsString(), t.m_value != 0);
      break;
    }
    case kTokAssert: {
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
  CPrecompiledScript::CGlobalValues values;
  std::string err;
  errorCode = 0;
  errorStart = errorLength = 0;
  if (!AllocateValuesAndModules(script, values, err)) {
    errorCode = nuvscript::kErrAllocate;
    result = CTokenRunValue();
    return false;
  }
  int index = 0;
  const int n = script.GetTokenCount();
  while (index < n) {
    int at = index;
    if (!RunToken(script, values, index, errorCode)) {
      errorStart = script.m_tokens[static_cast<std::size_t>(at)].m_start;
      errorLength = script.m_tokens[static_cast<std::size_t>(at)].m_length;
      result = CTokenRunValue();
      return false;
    }
  }
  result = values.m_hasResult ? values.m_result : CTokenRunValue();
  return true;
}

bool CNuvraLanguage::LookupQuestion(std::string_view, SScriptQuestion&) const { return false; }

CNuvraLanguage::CNuvraLanguage() = default;
CNuvraLanguage::~CNuvraLanguage() = default;
