// Runs scripts over studies read from standard input, for the outside
// evaluator (script_oracle.py). Lines, texts in hex:
//   study <interviews>            starts a new study
//   q <name> <kind> <responses>   kind: numeric single multiple date text open
//   n <v>...                      the last question's numbers, one per interview
//   c <codes>...                  the last question's codes of one interview ("-" none, "a,b")
//   C <text> | E <text>           a condition script or an expression
// Prints one line per script: "ok" and the results, or "err" and code, position, length.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/Expression.h"
#include "analysis/variables/tests/MemoryStudy.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return out;
}

std::string ToHex(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out = "x";
  for (unsigned char c : text) out += digits[c >> 4], out += digits[c & 15];
  return out;
}

}  // namespace

int main() {
  using namespace zizuzoz;
  using S = test::CMemoryStudy;
  std::setlocale(LC_ALL, "C");
  S study;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "study") {
      study = S();
      in >> study.interviews;
    } else if (what == "q") {
      std::string name, kind;
      int responses = 0;
      in >> name >> kind >> responses;
      S::Kind k = kind == "numeric"    ? S::kNumeric
                  : kind == "single"   ? S::kSingle
                  : kind == "multiple" ? S::kMultiple
                  : kind == "date"     ? S::kDate
                  : kind == "text"     ? S::kText
                                       : S::kOpen;
      study.Add(FromHex(name), k, responses);
    } else if (what == "n") {
      double v = 0;
      while (in >> v) study.questions.back().values.push_back(v);
    } else if (what == "c") {
      std::string codes;
      in >> codes;
      std::vector<int> row;
      if (codes != "-") {
        std::istringstream parts(codes);
        std::string part;
        while (std::getline(parts, part, ',')) row.push_back(std::stoi(part));
      }
      study.questions.back().answers.push_back(row);
    } else if (what == "C") {
      std::string hex;
      in >> hex;
      SScriptError error;
      std::vector<std::string> results;
      if (CompileAndRunScript(FromHex(hex), error, study, results)) {
        std::cout << "ok";
        for (const std::string& r : results) std::cout << ' ' << ToHex(r);
      } else {
        std::cout << "err " << error.code << ' ' << error.position << ' ' << error.length;
      }
      std::cout << '\n';
    } else if (what == "E") {
      std::string hex;
      in >> hex;
      SExpressionError error;
      std::vector<double> values;
      if (ComputeExpressionValues(FromHex(hex), study, values, error)) {
        std::cout << "ok";
        char buffer[64];
        for (double v : values)
          std::snprintf(buffer, sizeof buffer, " %.17g", v), std::cout << buffer;
      } else {
        std::cout << "err " << error.message << ' ' << error.position << ' ' << error.length;
      }
      std::cout << '\n';
    }
  }
  return 0;
}
