#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/script/RunValue.h"
#include "nuvcmn/script/Token.h"

// A compiled script: tokens in postfix order with jumps, its variables,
// functions, modules and asserts. Owned by its caller; compiling again replaces it.
class CPrecompiledScript {
 public:
  struct SParameter {
    std::string name;
    std::string type;
  };
  struct SFunction {
    std::string name;
    std::string type;
    std::vector<SParameter> args;
    int entry = -1;
    int localCount = 0;
  };
  struct SModule {
    std::string name;
    std::vector<SFunction> functions;
    std::vector<SParameter> variables;  // exported
  };

  // Run-time store, replaced for every interview or restart.
  class CGlobalValues {
   public:
    std::vector<CTokenRunValue> m_variables;
    std::vector<CTokenRunValue> m_stack;
    std::vector<CTokenRunValue> m_locals;
    struct SFrame {
      int returnIndex;
      std::size_t localBase;
    };
    std::vector<SFrame> m_frames;
    CTokenRunValue m_result;
    bool m_hasResult = false;
    long m_steps = 0;
    std::size_t m_cells = 0;  // array elements and locals taken so far (the run's memory cap)
  };

  void Clean();
  bool IsEmpty() const { return m_tokens.empty(); }
  int GetTokenCount() const { return static_cast<int>(m_tokens.size()); }
  const CToken& GetToken(int i) const { return m_tokens.at(static_cast<std::size_t>(i)); }
  const std::vector<CToken>& GetTokens() const { return m_tokens; }
  // The token of an assert by its index.
  const CToken* GetAssertToken(int assertIndex) const;

  std::vector<CToken> m_tokens;
  int m_globalCount = 0;
  std::vector<std::string> m_globalNames;
  std::vector<SModule> m_modules;
  std::vector<int> m_asserts;  // token index per assert
  int m_resultType = CTokenRunValue::kInvalid;  // static type of the result, kInvalid when unknown or none
  bool m_hasResult = false;
};
