#include "stats/Calculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace stx {
namespace {

namespace mem = platform::memory;

enum : std::int16_t {
  kOuvrante = 1,
  kFermante = 2,
  kEnsemble = 4,
  kNombre = 6,
  kComparateur = 9,
  kArithmetique = 10,
  kLogique = 11,
  kIndice = 12,
  kFonction = 15,
  kSi = 16,
  kAlors = 17,
  kSinon = 18,
  kSinonSi = 19,
  kFinSi = 20,
  kNumerique = 21,
  kFermee = 22,
};

unsigned char Upper1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(Upper1252(static_cast<unsigned char>(c)));
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keywords in the order they are tried: a longer one that begins like a
// shorter one comes first (SINONSI, SINON, SIN, SI).
struct Keyword {
  const char* word;
  std::int16_t type;
  const char* text;
};
const Keyword kKeywords[] = {
    {"ET", kLogique, "ET"},
    {"OU", kLogique, "OU"},
    {"VRAI", kNombre, "-1"},
    {"FAUX", kNombre, "0"},
    {"NR", kNombre, "-999999,990000"},
    {"NI", kNombre, "-888888,880000"},
    {"AUTRE", kNombre, "-3"},
    {"COS", kFonction, "2"},
    {"EXP", kFonction, "4"},
    {"LOG", kFonction, "5"},
    {"LN", kFonction, "6"},
    {"RAC", kFonction, "7"},
    {"ALORS", kAlors, ""},
    {"SINONSI", kSinonSi, ""},
    {"SINON", kSinon, ""},
    {"SIN", kFonction, "3"},
    {"SI", kSi, ""},
    {"FINSI", kFinSi, ""},
};

bool StartsWithUpper(const std::string& s, std::size_t p, const char* word) {
  for (std::size_t k = 0; word[k] != '\0'; ++k) {
    if (p + k >= s.size() ||
        Upper1252(static_cast<unsigned char>(s[p + k])) != static_cast<unsigned char>(word[k]))
      return false;
  }
  return true;
}

bool IsMissing(double x) { return x == kNonRepondu || x == kNonInterroge; }

// Where each "(" and SI closes, and the SINON and SINONSI of each SI at its
// own level; one pass with explicit stacks, so depth costs no recursion.
struct Structure {
  std::vector<int> match;              // "(" -> ")", SI -> FINSI, else -1
  std::vector<std::vector<int>> seps;  // by SI token: its SINON and SINONSI
  std::vector<int> sepsOf;             // index into seps, or -1
  std::vector<int> alors;              // SI or SINONSI -> its ALORS, found by the check

  Structure(const std::int16_t* types, int count)
      : match(count, -1), sepsOf(count, -1), alors(count, -1) {
    std::vector<int> parens, sis;
    for (int i = 0; i < count; ++i) {
      switch (types[i]) {
        case kOuvrante:
          parens.push_back(i);
          break;
        case kFermante:
          if (!parens.empty()) {
            match[parens.back()] = i;
            parens.pop_back();
          }
          break;
        case kSi:
          sepsOf[i] = static_cast<int>(seps.size());
          seps.emplace_back();
          sis.push_back(i);
          break;
        case kSinon:
        case kSinonSi:
          if (!sis.empty()) seps[sepsOf[sis.back()]].push_back(i);
          break;
        case kFinSi:
          if (!sis.empty()) {
            match[sis.back()] = i;
            sis.pop_back();
          }
          break;
        default:
          break;
      }
    }
  }

  // The token ending the branch value that starts after `from`.
  int NextSeparator(int si, int from) const {
    const auto& s = seps[sepsOf[si]];
    auto it = std::upper_bound(s.begin(), s.end(), from);
    return it != s.end() && *it < match[si] ? *it : match[si];
  }
};

// The ALORS of the branch starting at `start`, nested SI counted, before `finsi`.
int FindAlors(const std::int16_t* types, int start, int finsi) {
  int depth = 0;
  for (int i = start + 1; i < finsi; ++i) {
    if (types[i] == kSi) {
      ++depth;
    } else if (types[i] == kAlors) {
      if (depth == 0) return i;
      --depth;
    }
  }
  return -1;
}

// ---- the check -----------------------------------------------------------

bool ArithRule(char op, int a, int b, int& r) {
  int ka = a / 100, kb = b / 100;
  if (ka > 1 || kb > 1) return false;
  if (ka == 0 && kb == 0) {
    if (a % 100 != 6 || b % 100 != 6) return false;
    r = 6;
    return true;
  }
  if (a % 100 != 6 || b % 100 != 6 || (op != '+' && op != '-')) return false;
  r = a;
  return true;
}

bool CompareRule(int a, int b) {
  if (a / 100 > 1 || b / 100 > 1) return false;
  if (a / 100 == 0 && b / 100 == 0) return a % 100 == b % 100;
  return a % 100 == 6 && b % 100 == 6;
}

const char* ArithMessage(char op) {
  switch (op) {
    case '+':
      return "Vous ne pouvez additionner ces 2 valeurs";
    case '-':
      return "Vous ne pouvez soustraire ces 2 valeurs";
    case '*':
      return "Vous ne pouvez multiplier ces 2 valeurs";
    default:
      return "Vous ne pouvez diviser ces 2 valeurs";
  }
}

enum class Wait : std::uint8_t { None, Paren, SiCond, SiValue };

struct CheckFrame {
  int first, pos, end;
  bool siOk;
  bool seen = false, func = false;
  int cur = 0;
  bool arithOn = false;
  char arithOp = 0;
  int arithType = 0;
  bool cmpOn = false;
  int cmpLeft = 0;
  bool logicOn = false;
  std::string logicOp;
  int logicType = 0;
  int lastArith = -1, lastCmp = -1, lastLogic = -1;
  Wait wait = Wait::None;
  int resume = 0;  // the ")" or the token ending the branch value
  int si = -1;
  bool hadSinon = false;
};

struct Checker {
  const std::int16_t* types;
  const std::string* texts;
  const std::int16_t* positions;  // may be null
  const std::int16_t* lengths;
  Structure& structure;
  std::string& message;
  std::int16_t& position;
  std::int16_t& length;
  std::vector<CheckFrame> stack;

  bool Fail(const char* text, int token) {
    message = text;
    bool nested = stack.size() > 1;
    if (token >= 0) {
      position = nested || !positions ? 0 : positions[token];
      length = lengths ? lengths[token] : 0;
    } else if (nested) {
      position = 0;
    }
    return false;
  }

  // Closes the arithmetic chain; false on a type fault.
  bool CloseArith(CheckFrame& f, int& t) {
    t = f.cur;
    if (f.arithOn && !ArithRule(f.arithOp, f.arithType, f.cur, t))
      return Fail(ArithMessage(f.arithOp), f.lastArith);
    return true;
  }

  bool CloseAll(CheckFrame& f, int& t) {
    if (!CloseArith(f, t)) return false;
    if (f.cmpOn) {
      if (!CompareRule(f.cmpLeft, t))
        return Fail("Vous ne pouvez comparer ces deux valeurs", f.lastCmp);
      t = 6;
    }
    if (f.logicOn) {
      if (f.logicType != 6 || t != 6)
        return Fail("Les op\xE9rateurs logiques ne peuvent s'effectuer que sur des nombres",
                    f.lastLogic);
      t = 6;
    }
    return true;
  }

  void Operand(CheckFrame& f, int t) {
    f.cur = f.func ? 6 : t;
    f.func = false;
    f.seen = true;
  }

  void Push(int first, int end, bool siOk) {
    CheckFrame child;
    child.first = child.pos = first;
    child.end = end;
    child.siOk = siOk;
    stack.push_back(std::move(child));
  }

  // Starts the branch with a condition at `start` (SI or SINONSI).
  bool StartCondition(CheckFrame& f, int start) {
    int finsi = structure.match[f.si];
    int a = FindAlors(types, start, finsi);
    if (a < 0) return Fail("ALORS attendu en fin de SI ou SINONSI", f.si);
    structure.alors[start] = a;
    f.wait = Wait::SiCond;
    f.resume = a;
    Push(start + 1, a, false);
    return true;
  }

  void StartValue(CheckFrame& f, int after) {
    int end = structure.NextSeparator(f.si, after);
    f.wait = Wait::SiValue;
    f.resume = end;
    bool siOk = f.siOk;
    Push(after + 1, end, siOk);
  }

  // A nested range gave type t to the frame on top of the stack.
  bool Deliver(int t) {
    CheckFrame& f = stack.back();
    switch (f.wait) {
      case Wait::Paren:
        f.wait = Wait::None;
        f.pos = f.resume + 1;
        Operand(f, t);
        return true;
      case Wait::SiCond:
        StartValue(f, f.resume);
        return true;
      case Wait::SiValue: {
        int at = f.resume, finsi = structure.match[f.si];
        if (at == finsi) {
          f.wait = Wait::None;
          f.pos = finsi + 1;
          Operand(f, t);
          return true;
        }
        if (types[at] == kSinon) {
          if (f.hadSinon) return Fail("Il ne peut y avoir que 1 seul SINON", f.si);
          f.hadSinon = true;
          StartValue(f, at);
          return true;
        }
        return StartCondition(f, at);
      }
      case Wait::None:
        break;
    }
    return true;
  }

  bool Step(CheckFrame& f) {
    int i = f.pos;
    std::int16_t type = types[i];
    if (!f.seen) {
      switch (type) {
        case kOuvrante: {
          int m = structure.match[i];
          if (m < 0 || m >= f.end) return Fail("Il manque une parenth\xE8se fermante", i);
          f.wait = Wait::Paren;
          f.resume = m;
          bool siOk = f.siOk;
          Push(i + 1, m, siOk);
          return true;
        }
        case kFermante:
          return Fail("Parenth\xE8se fermante inattendue", i);
        case kNombre:
        case kNumerique:
        case kFermee:
          Operand(f, 6);
          break;
        case kComparateur:
          return Fail("Comparateur inattendu", i);
        case kArithmetique:
          return Fail("Op\xE9rateur inattendu", i);
        case kLogique:
          return Fail("Op\xE9rateur logique inattendu", i);
        case kFonction:
          if (f.func) return Fail("Ambig\xFC. Parenth\xE9sez votre expression", i);
          f.func = true;
          break;
        case kSi: {
          if (!f.siOk || i != f.first) return Fail("SI inattendu en milieu d'expression", i);
          int finsi = structure.match[i];
          if (finsi < 0 || finsi >= f.end) return Fail("FINSI attendu en fin de SI", i);
          f.si = i;
          f.hadSinon = false;
          return StartCondition(f, i);
        }
        case kAlors:
        case kSinon:
        case kSinonSi:
        case kFinSi:
          return Fail("Erreur de syntaxe", i);
        default:
          break;
      }
      f.pos = i + 1;
      return true;
    }
    switch (type) {
      case kOuvrante:
        return Fail("Parenth\xE8se ouvrante inattendue", i);
      case kFermante:
        return Fail("Parenth\xE8se fermante inattendue", i);
      case kEnsemble:
        return Fail("Ensemble inattendu", i);
      case kNombre:
        return Fail("Valeur inattendue", i);
      case kComparateur: {
        if (f.cmpOn)
          return Fail("Ambig\xFC. S\xE9parez vos conditions avec des op\xE9rateurs logiques", i);
        int t;
        if (!CloseArith(f, t)) return false;
        f.cmpOn = true;
        f.cmpLeft = t;
        f.lastCmp = i;
        f.arithOn = false;
        f.seen = false;
        break;
      }
      case kArithmetique: {
        char op = texts[i].empty() ? 0 : texts[i][0];
        if (f.arithOn && op != f.arithOp)
          return Fail("Ambig\xFC. Parenth\xE8sez votre expression", i);
        if (!f.arithOn) {
          f.arithOn = true;
          f.arithOp = op;
          f.arithType = f.cur;
        } else if (!ArithRule(f.arithOp, f.arithType, f.cur, f.arithType)) {
          return Fail(ArithMessage(f.arithOp), f.lastArith);
        }
        f.lastArith = i;
        f.seen = false;
        break;
      }
      case kLogique: {
        if (f.logicOn && texts[i] != f.logicOp)
          return Fail("Ambig\xFC. Parenth\xE8sez votre expression", i);
        int t;
        if (!CloseAll(f, t)) return false;
        if (!f.logicOn) {
          f.logicOn = true;
          f.logicOp = texts[i];
        }
        f.logicType = t;
        f.lastLogic = i;
        f.arithOn = false;
        f.cmpOn = false;
        f.seen = false;
        break;
      }
      case kIndice:
        if (f.cur < 100) return Fail("Indice de tableau inattendu", i);
        f.cur -= 100;
        break;
      case kFonction:
        return Fail("Fonction inattendue", i);
      case kSi:
      case kAlors:
      case kSinon:
      case kSinonSi:
      case kFinSi:
        return Fail("Erreur de syntaxe", i);
      case kNumerique:
      case kFermee:
        return Fail("Question inattendue", i);
      default:
        break;
    }
    f.pos = i + 1;
    return true;
  }

  bool Run(int first, int end, int& result) {
    Push(first, end, true);
    while (!stack.empty()) {
      CheckFrame& f = stack.back();
      if (f.wait != Wait::None)
        return false;  // cannot happen: a waiting frame has a child above it
      if (f.pos < f.end) {
        if (!Step(f)) return false;
        continue;
      }
      if (f.first >= f.end) return Fail("Caract\xE8re inattendu", -1);
      if (!f.seen) return Fail("Operateur inattendu", f.end - 1);
      int t;
      if (!CloseAll(f, t)) return false;
      stack.pop_back();
      if (stack.empty()) {
        result = t;
        return true;
      }
      if (!Deliver(t)) return false;
    }
    return false;
  }
};

// ---- evaluation ----------------------------------------------------------

struct EvalFrame {
  int pos, end;
  bool seen = false;
  int func = 0;
  double cur = 0;
  bool arithOn = false;
  char arithOp = 0;
  double arith = 0;
  bool cmpOn = false;
  int cmpOp = 0;
  double left = 0;
  bool logicOn = false;
  bool logicEt = false;
  double logic = 0;
  Wait wait = Wait::None;
  int resume = 0;
  int si = -1;
};

double Arith(char op, double a, double b) {
  if (IsMissing(a) || IsMissing(b)) return kNonRepondu;
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return b == 0 ? kNonRepondu : a / b;
    default:
      return b;
  }
}

enum : int { kLt = 1, kLe, kNe, kEq, kGt, kGe };

int ComparatorCode(const std::string& t) {
  if (t == "<") return kLt;
  if (t == "<=") return kLe;
  if (t == "<>") return kNe;
  if (t == "=") return kEq;
  if (t == ">") return kGt;
  return kGe;
}

double Compare(int op, double a, double b) {
  if (op == kEq) return a == b ? 1 : 0;
  if (op == kNe) return a != b ? 1 : 0;
  if (IsMissing(a) || IsMissing(b)) return kNonRepondu;
  switch (op) {
    case kLt:
      return a < b ? 1 : 0;
    case kLe:
      return a <= b ? 1 : 0;
    case kGt:
      return a > b ? 1 : 0;
    default:
      return a >= b ? 1 : 0;
  }
}

double Logic(bool et, double a, double b) {
  if (IsMissing(a) || IsMissing(b)) return kNonRepondu;
  if (et) return a == 0 ? 0 : (b != 0 ? 1 : 0);
  return a != 0 ? 1 : (b != 0 ? 1 : 0);
}

double Function(int code, double x) {
  if (IsMissing(x)) return kNonRepondu;
  switch (code) {
    case 2:
      return std::cos(x);
    case 3:
      return std::sin(x);
    case 4:
      return std::exp(x);
    case 5:
      return x <= 0 ? kNonRepondu : std::log10(x);
    case 6:
      return x <= 0 ? kNonRepondu : std::log(x);
    case 7:
      return x < 0 ? kNonRepondu : std::sqrt(x);
    default:
      return x;
  }
}

// The tokens read once: numbers, function codes, answer columns.
struct Plan {
  const std::int16_t* types;
  const Structure& structure;
  std::vector<double> number;
  std::vector<int> code;            // function, comparator or question slot
  std::vector<char> op;             // arithmetic operator, or 'E'/'O'
  std::vector<const void*> column;  // by question slot
  std::vector<std::size_t> rows;    // persons the block holds
  std::vector<EvalFrame> stack;

  double Answer(int i, std::int32_t person) const {
    int slot = code[i];
    if (slot < 0 || static_cast<std::size_t>(person) >= rows[slot]) return kNonRepondu;
    if (types[i] == kNumerique) {
      double v;
      std::memcpy(&v, static_cast<const char*>(column[slot]) + person * sizeof(double), sizeof v);
      return v;
    }
    std::int16_t v;
    std::memcpy(&v, static_cast<const char*>(column[slot]) + person * sizeof v, sizeof v);
    return v + 1.0;
  }

  static double CloseAll(EvalFrame& f) {
    double t = f.arithOn ? Arith(f.arithOp, f.arith, f.cur) : f.cur;
    if (f.cmpOn) t = Compare(f.cmpOp, f.left, t);
    if (f.logicOn) t = Logic(f.logicEt, f.logic, t);
    return t;
  }

  static void Operand(EvalFrame& f, double v) {
    f.cur = f.func ? Function(f.func, v) : v;
    f.func = 0;
    f.seen = true;
  }

  void Push(int first, int end) {
    EvalFrame child;
    child.pos = first;
    child.end = end;
    stack.push_back(child);
  }

  void StartCondition(EvalFrame& f, int start) {
    f.wait = Wait::SiCond;
    f.resume = structure.alors[start];
    Push(start + 1, f.resume);
  }

  void StartValue(EvalFrame& f, int after) {
    f.wait = Wait::SiValue;
    f.resume = structure.NextSeparator(f.si, after);
    Push(after + 1, f.resume);
  }

  void EndConstruct(EvalFrame& f, double v) {
    f.wait = Wait::None;
    f.pos = structure.match[f.si] + 1;
    Operand(f, v);
  }

  void Deliver(double v) {
    EvalFrame& f = stack.back();
    switch (f.wait) {
      case Wait::Paren:
        f.wait = Wait::None;
        f.pos = f.resume + 1;
        Operand(f, v);
        break;
      case Wait::SiCond:
        // A condition on a missing answer decides nothing.
        if (IsMissing(v)) {
          EndConstruct(f, kNonRepondu);
        } else if (v != 0) {
          StartValue(f, f.resume);
        } else {
          int sep = structure.NextSeparator(f.si, f.resume);
          if (sep == structure.match[f.si]) {
            EndConstruct(f, kNonRepondu);
          } else if (types[sep] == kSinon) {
            StartValue(f, sep);
          } else {
            StartCondition(f, sep);
          }
        }
        break;
      case Wait::SiValue:
        EndConstruct(f, v);
        break;
      case Wait::None:
        break;
    }
  }

  double Run(int count, std::int32_t person) {
    stack.clear();
    Push(0, count);
    for (;;) {
      EvalFrame& f = stack.back();
      if (f.pos >= f.end) {
        double v = CloseAll(f);
        stack.pop_back();
        if (stack.empty()) return v;
        Deliver(v);
        continue;
      }
      int i = f.pos++;
      if (!f.seen) {
        switch (types[i]) {
          case kOuvrante:
            f.wait = Wait::Paren;
            f.resume = structure.match[i];
            Push(i + 1, f.resume);
            break;
          case kNombre:
            Operand(f, number[i]);
            break;
          case kFonction:
            f.func = code[i];
            break;
          case kNumerique:
          case kFermee:
            Operand(f, Answer(i, person));
            break;
          case kSi:
            f.si = i;
            StartCondition(f, i);
            break;
          default:
            break;
        }
        continue;
      }
      switch (types[i]) {
        case kComparateur:
          f.left = f.arithOn ? Arith(f.arithOp, f.arith, f.cur) : f.cur;
          f.cmpOn = true;
          f.cmpOp = code[i];
          f.arithOn = false;
          f.seen = false;
          break;
        case kArithmetique:
          if (f.arithOn) {
            f.arith = Arith(f.arithOp, f.arith, f.cur);
          } else {
            f.arithOn = true;
            f.arithOp = op[i];
            f.arith = f.cur;
          }
          f.seen = false;
          break;
        case kLogique: {
          double t = f.arithOn ? Arith(f.arithOp, f.arith, f.cur) : f.cur;
          if (f.cmpOn) t = Compare(f.cmpOp, f.left, t);
          if (f.logicOn) {
            f.logic = Logic(f.logicEt, f.logic, t);
          } else {
            f.logicOn = true;
            f.logicEt = op[i] == 'E';
            f.logic = t;
          }
          f.arithOn = false;
          f.cmpOn = false;
          f.seen = false;
          break;
        }
        default:
          break;
      }
    }
  }
};

bool ParseIndex(const std::string& text, long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool CALLireNombre(const std::string& texte, double& valeur) {
  std::string s = texte;
  for (char& c : s) {
    if (c == ',')
      c = '.';
    else if (c == '.')
      c = ',';
  }
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  std::size_t e = s.find_last_not_of(' ');
  const char* first = s.data() + b;
  const char* last = s.data() + e + 1;
  auto [end, ec] = std::from_chars(first, last, valeur, std::chars_format::general);
  return ec == std::errc() && end == last;
}

std::int16_t CALEstVocabulaireExpression(const std::string* expression, std::string& message,
                                         std::int16_t& position, std::int16_t& longueur,
                                         std::int16_t& nbTokens, std::vector<std::int16_t>& types,
                                         std::vector<std::string>& textes,
                                         std::vector<std::int16_t>& positions,
                                         std::vector<std::int16_t>& longueurs,
                                         std::int16_t nbQuestions,
                                         std::span<const QuestionCalcul> questions) {
  nbTokens = 0;
  auto fail = [&](std::string text, std::size_t p, std::size_t len) -> std::int16_t {
    message = std::move(text);
    position = static_cast<std::int16_t>(p);
    longueur = static_cast<std::int16_t>(std::min<std::size_t>(len, kLongueurMaxExpression));
    return 0;
  };
  if (expression == nullptr) return fail("Expression vide", 1, 0);
  const std::string& s = *expression;
  if (s.size() > kLongueurMaxExpression) return fail("Expression trop longue", 1, 0);
  if (s.empty()) return fail("Caract\xE8re inattendu", 1, 1);

  std::size_t nq = std::min<std::size_t>(nbQuestions < 0 ? 0 : nbQuestions, questions.size());
  std::vector<std::string> names;  // upper-cased low bytes, made on the first reference
  bool unknown = false;
  std::string unknownMessage;
  std::size_t unknownPos = 0, unknownLen = 0;

  auto store = [&](std::int16_t type, std::string text, std::size_t p, std::size_t len) {
    std::size_t k = static_cast<std::size_t>(nbTokens) + 1;
    if (types.size() < k || types.size() > k) types.resize(k);
    if (textes.size() != k) textes.resize(k);
    if (positions.size() != k) positions.resize(k);
    if (longueurs.size() != k) longueurs.resize(k);
    types[k - 1] = type;
    textes[k - 1] = std::move(text);
    positions[k - 1] = static_cast<std::int16_t>(p + 1);
    longueurs[k - 1] = static_cast<std::int16_t>(len);
    ++nbTokens;
  };

  std::size_t p = 0;
  while (p < s.size()) {
    char c = s[p];
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      ++p;
      continue;
    }
    if (c == '(' || c == ')') {
      store(c == '(' ? kOuvrante : kFermante, "", p, 1);
      ++p;
      continue;
    }
    if (c == '*' || c == '+' || c == '/' ||
        (c == '-' && !(p + 1 < s.size() && IsDigit(s[p + 1])))) {
      store(kArithmetique, std::string(1, c), p, 1);
      ++p;
      continue;
    }
    if (c == '-' || c == ',' || IsDigit(c)) {
      std::size_t e = p + 1;
      while (e < s.size() && (IsDigit(s[e]) || s[e] == ',')) ++e;
      std::string run = s.substr(p, e - p);
      double v;
      if (!CALLireNombre(run, v)) return fail("Expression num\xE9rique non valide", p + 1, e - p);
      store(kNombre, std::move(run), p, e - p);
      p = e;
      continue;
    }
    if (c == '<' || c == '>' || c == '=') {
      std::string op(1, c);
      char next = p + 1 < s.size() ? s[p + 1] : '\0';
      if ((c == '<' && (next == '=' || next == '>')) || (c == '>' && next == '=')) op += next;
      store(kComparateur, op, p, op.size());
      p += op.size();
      continue;
    }
    if (c == '?') {
      if (p + 1 >= s.size() || s[p + 1] != '?')
        return fail("Caract\xE8re inattendu (utiliser ?\?)", p + 1, 1);
      std::size_t q = s.find("??", p + 2);
      if (q == std::string::npos)
        return fail("Manque d\xE9limiteur de fin de question '?\?'", p + 1, 2);
      if (q + 2 < s.size() && s[q + 2] == '?') ++q;
      std::string name = s.substr(p + 2, q - (p + 2));
      std::size_t len = name.size() + 4;
      if (names.empty() && nq > 0) {
        names.reserve(nq);
        for (std::size_t k = 0; k < nq; ++k) {
          std::string low;
          for (char16_t u : questions[k].nom) low += static_cast<char>(u & 0xFF);
          names.push_back(Upper(std::move(low)));
        }
      }
      std::string key = Upper(name);
      auto it = std::find(names.begin(), names.end(), key);
      if (it == names.end()) {
        unknown = true;
        unknownMessage = "La question '" + name + "' n'existe pas";
        unknownPos = p + 1;
        unknownLen = len;
        store(kNumerique, "0", p, len);
      } else {
        std::size_t index = static_cast<std::size_t>(it - names.begin());
        const QuestionCalcul& qr = questions[index];
        std::int16_t type;
        if (qr.estQuestion == 0)
          return fail("Vous ne pouvez faire de calcul sur un chapitre", p + 1, len);
        if (qr.type == 1) {
          if (qr.multiple != 0)
            return fail("Vous ne pouvez faire de calcul sur une question multiple", p + 1, len);
          type = kFermee;
        } else if (qr.type >= 5 && qr.type <= 7) {
          type = kNumerique;
        } else {
          return fail("Vous ne pouvez faire de calcul sur ce type de question", p + 1, len);
        }
        store(type, std::to_string(index), p, len);
      }
      p += len;
      continue;
    }
    const Keyword* found = nullptr;
    for (const Keyword& k : kKeywords) {
      if (StartsWithUpper(s, p, k.word)) {
        found = &k;
        break;
      }
    }
    if (found == nullptr) return fail("Caract\xE8re inattendu", p + 1, 1);
    std::size_t len = std::strlen(found->word);
    store(found->type, found->text, p, len);
    p += len;
  }
  if (unknown) return fail(unknownMessage, unknownPos, unknownLen);
  return -1;
}

std::int16_t CALEstGrammaireExpression(std::int16_t premier, std::int16_t fin, std::string& message,
                                       std::int16_t& position, std::int16_t& longueur,
                                       const std::vector<std::int16_t>& types,
                                       const std::vector<std::string>& textes,
                                       const std::vector<std::int16_t>& positions,
                                       const std::vector<std::int16_t>& longueurs,
                                       std::int16_t& typeResultat, std::int32_t, std::int32_t) {
  int count =
      static_cast<int>(std::min({types.size(), textes.size(), positions.size(), longueurs.size()}));
  int first = std::max<int>(premier, 0);
  int end = std::min<int>(fin, count);
  if (end < first) end = first;
  Structure structure(types.data(), count);
  Checker checker{types.data(),     textes.data(), positions.data(),
                  longueurs.data(), structure,     message,
                  position,         longueur,      {}};
  int result = 0;
  if (!checker.Run(first, end, result)) return 0;
  typeResultat = static_cast<std::int16_t>(result);
  return -1;
}

HGLOBAL CALCalculerExpression(std::int16_t nbTokens, const std::vector<std::int16_t>& types,
                              const std::vector<std::string>& textes,
                              std::span<const HGLOBAL> reponses, std::int32_t n) {
  if (n < 0) n = 0;
  HGLOBAL result = mem::GlobalAlloc(mem::GHND, static_cast<std::size_t>(n) * sizeof(double));
  if (result == 0) return 0;
  auto* out = static_cast<double*>(mem::GlobalLock(result));
  int count = std::clamp<int>(nbTokens, 0, static_cast<int>(std::min(types.size(), textes.size())));

  Structure structure(types.data(), count);
  std::string message;
  std::int16_t position = 0, length = 0;
  Checker checker{types.data(), textes.data(), nullptr, nullptr, structure,
                  message,      position,      length,  {}};
  int resultType = 0;
  if (count == 0 || !checker.Run(0, count, resultType)) {
    std::fill(out, out + n, kNonRepondu);
    mem::GlobalUnlock(result);
    return result;
  }

  Plan plan{types.data(),
            structure,
            std::vector<double>(count, kNonRepondu),
            std::vector<int>(count, -1),
            std::vector<char>(count, 0),
            {},
            {},
            {}};
  std::vector<int> slotOf(reponses.size(), -1);
  std::vector<HGLOBAL> locked;
  for (int i = 0; i < count; ++i) {
    const std::string& text = textes[i];
    switch (types[i]) {
      case kNombre: {
        double v;
        if (CALLireNombre(text, v)) plan.number[i] = v;
        break;
      }
      case kFonction: {
        long code;
        plan.code[i] =
            ParseIndex(text, code) && code >= 0 && code < 100 ? static_cast<int>(code) : 0;
        break;
      }
      case kComparateur:
        plan.code[i] = ComparatorCode(text);
        break;
      case kArithmetique:
        plan.op[i] = text.empty() ? 0 : text[0];
        break;
      case kLogique:
        plan.op[i] = text == "ET" ? 'E' : 'O';
        break;
      case kNumerique:
      case kFermee: {
        long q;
        if (!ParseIndex(text, q) || q < 0 || static_cast<std::size_t>(q) >= reponses.size()) break;
        HGLOBAL h = reponses[q];
        void* data = h != 0 ? mem::GlobalLock(h) : nullptr;
        if (data == nullptr) break;
        locked.push_back(h);
        plan.code[i] = static_cast<int>(plan.column.size());
        plan.column.push_back(data);
        std::size_t width = types[i] == kNumerique ? sizeof(double) : sizeof(std::int16_t);
        plan.rows.push_back(mem::GlobalSize(h) / width);
        break;
      }
      default:
        break;
    }
  }
  for (std::int32_t person = 0; person < n; ++person) out[person] = plan.Run(count, person);
  for (HGLOBAL h : locked) mem::GlobalUnlock(h);
  mem::GlobalUnlock(result);
  return result;
}

}  // namespace stx
