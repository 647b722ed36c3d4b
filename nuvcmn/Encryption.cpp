/*
 * Recovers an RSA-enciphered data key and uses it to encrypt and decrypt texts with AES-256-GCM
 * through OpenSSL. The CEncryptionKey constructor deciphers the key, and CEncryption::Initialize
 * accepts it only when it is valid and of the right length. DecryptString and EncryptString then
 * read it through the shared pointer, and refuse to work before Initialize has succeeded. Failures
 * there are told by an empty result or false rather than by an exception. The OpenSSL handles are
 * held in unique_ptr aliases, so an early return releases them.
 */
#include "nuvcmn/Encryption.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include "nuvcmn/StaticTools.h"

namespace {

struct PKeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CtxFree { void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct CipherFree { void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); } };
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

constexpr std::size_t kNonce = 12, kTag = 16, kKeySize = 32;

// The memory belongs to the BIO, so the text is copied out while the BIO is still alive.
std::string BioText(BIO* b) {
  char* data = nullptr;
  long n = BIO_get_mem_data(b, &data);
  return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

// Shared by both directions, since decryption works only with the padding and digests used to
// encrypt. It must run after the encrypt or decrypt init call, which sets the operation these
// settings apply to.
bool SetOaep(EVP_PKEY_CTX* c) {
  return EVP_PKEY_CTX_set_rsa_padding(c, RSA_PKCS1_OAEP_PADDING) > 0 &&
         EVP_PKEY_CTX_set_rsa_oaep_md(c, EVP_sha256()) > 0 && EVP_PKEY_CTX_set_rsa_mgf1_md(c, EVP_sha256()) > 0;
}

}  // namespace

// Both outputs are cleared first, so a failure to generate or write the keys leaves no earlier
// pair in them.
bool CEncryptionKey::GeneratePublicPrivateKeyPairRSA(std::string& privateKey, std::string& publicKey, bool) {
  privateKey.clear();
  publicKey.clear();
  PKey key(EVP_RSA_gen(2048));
  if (!key) return false;
  Bio priv(BIO_new(BIO_s_mem())), pub(BIO_new(BIO_s_mem()));
  if (!priv || !pub || PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
    return false;
  privateKey = BioText(priv.get());
  publicKey = BioText(pub.get());
  return !privateKey.empty() && !publicKey.empty();
}

// OAEP with SHA-256 limits the data to the modulus size less 66 bytes: 256 - 66 = 190 bytes for a
// 2048-bit key. Longer data makes the call return false.
bool CEncryptionKey::EncryptWithPublicKey(std::string_view publicKey, std::string_view data, std::string& out) {
  Bio b(BIO_new_mem_buf(publicKey.data(), static_cast<int>(publicKey.size())));
  PKey key(b ? PEM_read_bio_PUBKEY(b.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) return false;
  Ctx c(EVP_PKEY_CTX_new(key.get(), nullptr));
  std::size_t n = 0;
  auto in = reinterpret_cast<const unsigned char*>(data.data());
  // The call with a null output only asks for the room needed; `out` is untouched if it fails.
  if (!c || EVP_PKEY_encrypt_init(c.get()) <= 0 || !SetOaep(c.get()) ||
      EVP_PKEY_encrypt(c.get(), nullptr, &n, in, data.size()) <= 0)
    return false;
  out.resize(n);
  if (EVP_PKEY_encrypt(c.get(), reinterpret_cast<unsigned char*>(out.data()), &n, in, data.size()) <= 0) return false;
  out.resize(n);
  return true;
}

// Does not report failure by throwing: m_key stays empty, IsValid is false and m_lastError says
// which step failed.
CEncryptionKey::CEncryptionKey(const std::uint8_t* bytes, std::size_t count, std::string_view privateKey) {
  Bio b(BIO_new_mem_buf(privateKey.data(), static_cast<int>(privateKey.size())));
  PKey key(b ? PEM_read_bio_PrivateKey(b.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) {
    m_lastError = "the private key is not a PEM RSA key";
    return;
  }
  Ctx c(EVP_PKEY_CTX_new(key.get(), nullptr));
  std::size_t n = 0;
  if (!c || EVP_PKEY_decrypt_init(c.get()) <= 0 || !SetOaep(c.get()) ||
      EVP_PKEY_decrypt(c.get(), nullptr, &n, bytes, count) <= 0) {
    m_lastError = "the data key cannot be deciphered";
    return;
  }
  // n is an upper bound here, 256 for a 2048-bit key; the second call sets it to the real length,
  // and the resize below cuts the key to that, for instance 32.
  std::string key2(n, '\0');
  if (EVP_PKEY_decrypt(c.get(), reinterpret_cast<unsigned char*>(key2.data()), &n, bytes, count) <= 0) {
    m_lastError = "the data key cannot be deciphered with this private key";
    return;
  }
  key2.resize(n);
  m_key = std::move(key2);
}

// OPENSSL_cleanse is used because a plain overwrite just before the memory is freed may be
// optimised away.
CEncryptionKey::~CEncryptionKey() {
  // Do not leave the data key in freed memory.
  if (!m_key.empty()) OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool CEncryption::Initialize(std::shared_ptr<CEncryptionKey> key, bool, bool) {
  // Dropped first, so a failed call leaves the object uninitialised instead of working on with the
  // previous key.
  m_key.reset();
  if (!key || !key->IsValid()) {
    m_lastError = key ? key->GetLastError() : "no encryption key";
    return false;
  }
  // OpenSSL gets a bare pointer and reads 32 bytes for this cipher, so the length has to be
  // settled here.
  if (key->GetKey().size() != kKeySize) {
    m_lastError = "the data key is not a 256-bit key";
    return false;
  }
  m_key = std::move(key);
  return true;
}

std::string CEncryption::Base64ToByteArray(std::string_view text) { return CStaticTools::DecodeToBinary(text); }

std::string CEncryption::DecryptString(std::string_view bytes) {
  if (!m_key) {
    m_lastError = "the encryption is not initialised";
    return {};
  }
  // 28 bytes is the least possible and stands for an empty text; this also keeps the subtraction
  // below from wrapping.
  if (bytes.size() < kNonce + kTag) {
    m_lastError = "the cipher text is too short";
    return {};
  }
  auto in = reinterpret_cast<const unsigned char*>(bytes.data());
  // 33 bytes in all leave 33 - 12 - 16 = 5 bytes of cipher text.
  std::size_t bodySize = bytes.size() - kNonce - kTag;
  Cipher c(EVP_CIPHER_CTX_new());
  std::string out(bodySize, '\0');
  int n = 0, tail = 0;
  auto key = reinterpret_cast<const unsigned char*>(m_key->GetKey().data());
  // The order is fixed: choose the cipher, set the nonce length, then give key and nonce. The tag
  // must be set before the final call, which checks it.
  bool ok = c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
            EVP_DecryptInit_ex(c.get(), nullptr, nullptr, key, in) == 1 &&
            EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char*>(out.data()), &n, in + kNonce,
                              static_cast<int>(bodySize)) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTag,
                                const_cast<unsigned char*>(in + kNonce + bodySize)) == 1 &&
            EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
  if (!ok) {
    // GCM hands out clear bytes before the tag is checked, so on failure they are wiped and not
    // returned.
    OPENSSL_cleanse(out.data(), out.size());
    m_lastError = "the cipher text is damaged or was not made with this key";
    return {};
  }
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

// The result is raw bytes, not Base64, laid out as DecryptString expects: a 5-byte text gives 12 +
// 5 + 16 = 33 bytes.
std::string CEncryption::EncryptString(std::string_view clear) {
  if (!m_key) {
    m_lastError = "the encryption is not initialised";
    return {};
  }
  std::string out(kNonce + clear.size() + kTag, '\0');
  auto o = reinterpret_cast<unsigned char*>(out.data());
  // A new random nonce for each text, written straight into its place at the front. Repeating a
  // nonce under the same key would break GCM.
  if (RAND_bytes(o, kNonce) != 1) return {};
  Cipher c(EVP_CIPHER_CTX_new());
  int n = 0, tail = 0;
  auto key = reinterpret_cast<const unsigned char*>(m_key->GetKey().data());
  // The tag exists only once the final call has run, so it is fetched last, into the 16 bytes kept
  // at the end.
  bool ok = c && EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) == 1 &&
            EVP_EncryptInit_ex(c.get(), nullptr, nullptr, key, o) == 1 &&
            EVP_EncryptUpdate(c.get(), o + kNonce, &n, reinterpret_cast<const unsigned char*>(clear.data()),
                              static_cast<int>(clear.size())) == 1 &&
            EVP_EncryptFinal_ex(c.get(), o + kNonce + n, &tail) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTag, o + kNonce + clear.size()) == 1;
  if (!ok) {
    m_lastError = "the text cannot be encrypted";
    return {};
  }
  return out;
}
