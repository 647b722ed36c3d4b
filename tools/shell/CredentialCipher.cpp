#include "tools/shell/CredentialCipher.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <fstream>
#include <vector>

#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"

namespace nuvratools {

// RC2 lives in OpenSSL's legacy provider; a library context of our own keeps
// it from changing what the rest of the process gets.
struct CCredentialCipher::Impl {
  std::string passPhrase;
  OSSL_LIB_CTX* library = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
  OSSL_PROVIDER* base = nullptr;
  EVP_CIPHER* rc2 = nullptr;
  unsigned char key[16] = {};
  bool haveKey = false;
};

namespace {

bool Run(EVP_CIPHER* rc2, const unsigned char* key, bool encrypt,
         const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return false;
  const unsigned char iv[8] = {};
  bool ok = EVP_CipherInit_ex2(ctx, rc2, nullptr, nullptr, encrypt ? 1 : 0, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_key_length(ctx, 16) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_SET_RC2_KEY_BITS, 128, nullptr) == 1 &&
            EVP_CipherInit_ex2(ctx, nullptr, key, iv, encrypt ? 1 : 0, nullptr) == 1;
  std::vector<unsigned char> buffer(in.size() + 16);
  int n = 0, tail = 0;
  ok = ok &&
       EVP_CipherUpdate(ctx, buffer.data(), &n, in.data(), static_cast<int>(in.size())) == 1 &&
       EVP_CipherFinal_ex(ctx, buffer.data() + n, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return false;
  buffer.resize(static_cast<std::size_t>(n + tail));
  out = std::move(buffer);
  return true;
}

}  // namespace

CCredentialCipher::CCredentialCipher() : m_impl(new Impl) {}

CCredentialCipher::~CCredentialCipher() {
  ReleaseCipher();
  delete m_impl;
}

void CCredentialCipher::SetPassPhrase(std::string passPhrase) {
  m_impl->passPhrase = std::move(passPhrase);
  m_impl->haveKey = false;
}

void CCredentialCipher::ReleaseCipher() {
  EVP_CIPHER_free(m_impl->rc2);
  if (m_impl->legacy) OSSL_PROVIDER_unload(m_impl->legacy);
  if (m_impl->base) OSSL_PROVIDER_unload(m_impl->base);
  OSSL_LIB_CTX_free(m_impl->library);
  m_impl->rc2 = nullptr;
  m_impl->legacy = m_impl->base = nullptr;
  m_impl->library = nullptr;
  m_impl->haveKey = false;
}

bool CCredentialCipher::MakeKey(std::string_view extra) {
  Impl& d = *m_impl;
  if (d.haveKey) return true;
  if (d.passPhrase.empty()) return false;
  if (!d.library) {
    d.library = OSSL_LIB_CTX_new();
    if (!d.library) return false;
    d.legacy = OSSL_PROVIDER_load(d.library, "legacy");
    d.base = OSSL_PROVIDER_load(d.library, "default");
    d.rc2 = EVP_CIPHER_fetch(d.library, "RC2-CBC", nullptr);
  }
  if (!d.rc2) return false;
  std::string text = d.passPhrase;
  if (!extra.empty())
    text = extra.size() < text.size() ? text.substr(extra.size()) + std::string(extra)
                                      : std::string(extra);
  EVP_MD* md5 = EVP_MD_fetch(d.library, "MD5", nullptr);
  unsigned int length = 0;
  const bool ok = md5 && EVP_Digest(text.data(), text.size(), d.key, &length, md5, nullptr) == 1 &&
                  length == 16;
  EVP_MD_free(md5);
  d.haveKey = ok;
  return ok;
}

bool CCredentialCipher::SetKeyText(const std::string& text) {
  m_impl->haveKey = false;
  return MakeKey(text);
}

bool CCredentialCipher::EncryptPasswordText(const std::string& password, std::string& letters) {
  if (!MakeKey({})) return false;
  const std::u16string units = CStaticTools::ToUTF16(password);
  std::vector<unsigned char> clear;
  clear.reserve(units.size() * 2);
  for (char16_t u : units) {
    clear.push_back(static_cast<unsigned char>(u & 0xFF));
    clear.push_back(static_cast<unsigned char>(u >> 8));
  }
  std::vector<unsigned char> sealed;
  if (!Run(m_impl->rc2, m_impl->key, true, clear, sealed)) return false;
  std::string out;
  out.reserve(sealed.size() * 2);
  for (unsigned char b : sealed) {
    out += static_cast<char>('A' + (b >> 4));
    out += static_cast<char>('A' + (b & 15));
  }
  letters = std::move(out);
  return true;
}

bool CCredentialCipher::DecryptPasswordText(const std::string& letters, std::string& password) {
  if (letters.size() % 2 != 0 || letters.size() > kMaxPasswordLetters) return false;
  std::vector<unsigned char> sealed(letters.size() / 2);
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    const int first = static_cast<unsigned char>(letters[2 * i]);
    const int second = static_cast<unsigned char>(letters[2 * i + 1]);
    sealed[i] = static_cast<unsigned char>(((second - 1) & 15) | ((first - 'A') << 4));
  }
  if (!MakeKey({})) return false;
  std::vector<unsigned char> clear;
  if (!Run(m_impl->rc2, m_impl->key, false, sealed, clear)) return false;
  clear.push_back(0);
  clear.push_back(0);
  std::u16string units;
  for (std::size_t i = 0; i + 1 < clear.size(); i += 2) {
    const char16_t u = static_cast<char16_t>(clear[i] | (clear[i + 1] << 8));
    if (u == 0) break;
    units += u;
  }
  password = CStaticTools::ToUTF8(units);
  return true;
}

std::string InstallationPassPhrase() {
  std::string phrase = platform::profile::GetProfileString("Settings", "CredentialPassPhrase", "");
  if (!phrase.empty()) return phrase;
  std::ifstream in(platform::files::ProgramFolder() + "nuvratools-passphrase.txt");
  std::getline(in, phrase);
  while (!phrase.empty() && (phrase.back() == '\r' || phrase.back() == ' ')) phrase.pop_back();
  return phrase;
}

CCredentialCipher& CredentialCipher() {
  static CCredentialCipher cipher;
  static const bool loaded = [] {
    cipher.SetPassPhrase(InstallationPassPhrase());
    return true;
  }();
  (void)loaded;
  return cipher;
}

}  // namespace nuvratools
