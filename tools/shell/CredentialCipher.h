// The stored-credential cipher: a password turned into a text of capital
// letters ('A' + nibble, high nibble first) and back, RC2-CBC under the MD5
// digest of the installation's pass phrase (128 effective bits, zero IV,
// PKCS#5 padding), so values other installations stored read here. The pass
// phrase is a setting of the installation (`InstallationPassPhrase`), never
// part of the program.
#pragma once

#include <string>
#include <string_view>

namespace nuvratools {

class CCredentialCipher {
 public:
  CCredentialCipher();
  ~CCredentialCipher();
  CCredentialCipher(const CCredentialCipher&) = delete;
  CCredentialCipher& operator=(const CCredentialCipher&) = delete;

  // The pass phrase the key is derived from; dropping the key made so far.
  void SetPassPhrase(std::string passPhrase);
  // Drops any key and derives one at once from the pass phrase with `text`
  // in its tail (the pass phrase alone when `text` is empty).
  bool SetKeyText(const std::string& text);
  // False, `letters` untouched, when there is no pass phrase or the
  // library refuses.
  bool EncryptPasswordText(const std::string& password, std::string& letters);
  // False, `password` untouched, on an odd length, a text longer than any
  // stored password, no pass phrase or a refused (damaged) text.
  bool DecryptPasswordText(const std::string& letters, std::string& password);
  void ReleaseCipher();

 private:
  bool MakeKey(std::string_view extra);
  struct Impl;
  Impl* m_impl;
};

// The process's cipher, its pass phrase read from the installation on
// first use.
CCredentialCipher& CredentialCipher();

// The installation's pass phrase: "CredentialPassPhrase" of the program's
// profile section "Settings" when set, else the first line of
// "nuvratools-passphrase.txt" beside the program; empty when neither.
std::string InstallationPassPhrase();

// Letters longer than this are refused before any work.
inline constexpr std::size_t kMaxPasswordLetters = 1 << 20;

}  // namespace nuvratools
