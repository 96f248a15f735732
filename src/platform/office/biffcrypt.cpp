/*
 * Turns a password and the salt in a FILEPASS record into per-block RC4 keys, then decrypts a
 * workbook stream with them. openFilePass parses the record, builds a WorkbookKey through rc4 or
 * cryptoApi, and checks that key against the stored verifier. decryptRecords then walks the record
 * headers and has a Keystream XOR each record's data. Keystream makes a fresh Rc4 from blockKey
 * whenever the position enters another kCryptBlock block, so every byte's keystream depends only
 * on its absolute stream position.
 */
#include "platform/office/biffcrypt.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace kuta::office {

namespace {

// These are the records decryptRecords leaves plain, plus BOUNDSHEET, whose first four data bytes
// stay plain.
constexpr quint16 kBof = 0x0809, kFilePass = 0x002F, kInterfaceHdr = 0x00E1, kFileLock = 0x0195,
                  kUsrExcl = 0x0194, kRrdInfo = 0x0196, kRrdHead = 0x0138, kBoundSheet = 0x0085;

// The password as the hashes take it: 16-bit characters, low byte first.
QByteArray passwordBytes(const QString& password)
{
    // Every character gives two bytes, even below 0x100: "Ab" becomes 41 00 62 00.
    QByteArray out;
    out.reserve(2 * password.size());
    for (const QChar c : password) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// The block number as four little-endian bytes: block 1 gives 01 00 00 00.
QByteArray blockBytes(quint32 block)
{
    QByteArray out(4, Qt::Uninitialized);
    qToLittleEndian(block, out.data());
    return out;
}

// The hash a form makes its keys with: MD5 for the RC4 of Excel 97, SHA-1 for CryptoAPI.
QCryptographicHash::Algorithm hashOf(WorkbookKey::Form form)
{
    return form == WorkbookKey::Form::Rc4 ? QCryptographicHash::Md5 : QCryptographicHash::Sha1;
}

// These read without a bounds check, so callers check the size first.
quint16 le16(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.data() + at);
}
quint32 le32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.data() + at);
}

// Whether the verifier and its hash, decrypted one after the other with the key of block
// 0, agree: the hash of the one is the other.
bool verifies(const WorkbookKey& key, QByteArrayView verifier, QByteArrayView hash)
{
    // Both pieces go through one Rc4, so the hash is decrypted with the keystream that continues
    // after the verifier's bytes. Decrypting each from a fresh cipher would give other bytes.
    Rc4 rc4(key.blockKey(0));
    QByteArray plain = verifier.toByteArray(), expected = hash.toByteArray();
    rc4.apply(plain.data(), plain.size());
    rc4.apply(expected.data(), expected.size());
    return QCryptographicHash::hash(plain, hashOf(key.form())) == expected;
}

bool neverEncrypted(quint16 id)
{
    switch (id) {
    case kBof:
    case kFilePass:
    case kInterfaceHdr:
    case kFileLock:
    case kUsrExcl:
    case kRrdInfo:
    case kRrdHead: return true;
    default: return false;
    }
}

// The keystream by stream position, one block at a time.
class Keystream
{
public:
    // The key is held by reference and must outlive the Keystream.
    explicit Keystream(const WorkbookKey& key) : key_(key) {}

    // XORs the keystream into bytes[begin, end) of the stream.
    void apply(char* stream, qsizetype begin, qsizetype end)
    {
        for (qsizetype at = begin; at < end;) {
            // Example: at 2500 lies in block 2 at offset 452, so at most 572 bytes are taken from
            // this block.
            const qsizetype block = at / kCryptBlock, offset = at % kCryptBlock;
            // block_ starts at -1, so the first call always derives a block. Later records in the
            // same block reuse its bytes.
            if (block != block_) {
                block_ = block;
                // Encrypting zeros leaves the raw keystream of the block.
                bytes_.fill('\0', kCryptBlock);
                Rc4(key_.blockKey(quint32(block))).apply(bytes_.data(), kCryptBlock);
            }
            const qsizetype n = std::min(end - at, kCryptBlock - offset);
            for (qsizetype i = 0; i < n; ++i)
                stream[at + i] ^= bytes_[offset + i];
            at += n;
        }
    }

private:
    const WorkbookKey& key_;
    qsizetype block_ = -1;
    QByteArray bytes_;
};

} // namespace

QString defaultWorkbookPassword()
{
    return QStringLiteral("VelvetSweatshop");
}

Rc4::Rc4(QByteArrayView key)
{
    for (int i = 0; i < 256; ++i)
        s_[size_t(i)] = quint8(i);
    quint8 j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats every key.size() bytes. An empty key acts as all zeros instead of
        // dividing by zero.
        j = quint8(j + s_[size_t(i)] + (key.isEmpty() ? 0 : quint8(key[i % key.size()])));
        std::swap(s_[size_t(i)], s_[j]);
    }
}

void Rc4::apply(char* bytes, qsizetype size)
{
    for (qsizetype n = 0; n < size; ++n) {
        // i_, j_ and s_ persist, so successive calls continue one keystream.
        i_ = quint8(i_ + 1);
        j_ = quint8(j_ + s_[i_]);
        std::swap(s_[i_], s_[j_]);
        bytes[n] = char(quint8(bytes[n]) ^ s_[quint8(s_[i_] + s_[j_])]);
    }
}

WorkbookKey WorkbookKey::rc4(const QString& password, QByteArrayView salt)
{
    const QByteArray first =
        QCryptographicHash::hash(passwordBytes(password), QCryptographicHash::Md5).left(5);
    QByteArray repeated;
    // Sixteen copies of 5 + 16 bytes: 336 bytes hashed for a 16-byte salt.
    for (int i = 0; i < 16; ++i)
        repeated += first + salt.toByteArray();
    WorkbookKey key;
    key.form_ = Form::Rc4;
    key.hash_ = QCryptographicHash::hash(repeated, QCryptographicHash::Md5).left(5);
    key.keyBytes_ = 16;
    return key;
}

WorkbookKey WorkbookKey::cryptoApi(const QString& password, QByteArrayView salt, int keyBits)
{
    WorkbookKey key;
    key.form_ = Form::CryptoApi;
    key.hash_ =
        QCryptographicHash::hash(salt.toByteArray() + passwordBytes(password), QCryptographicHash::Sha1);
    // openFilePass allows only 40 to 128 bits in steps of 8, so this is 5 to 16 bytes.
    key.keyBytes_ = keyBits / 8;
    return key;
}

QByteArray WorkbookKey::blockKey(quint32 block) const
{
    // For the Excel 97 form this keeps the whole 16-byte MD5. A 40-bit CryptoAPI key keeps 5 bytes
    // of the SHA-1.
    QByteArray key = QCryptographicHash::hash(hash_ + blockBytes(block), hashOf(form_)).left(keyBytes_);
    // A key of 40 bits is used as one of 128 whose last 88 bits are zero.
    if (form_ == Form::CryptoApi && keyBytes_ == 5)
        key.append(11, '\0');
    return key;
}

FilePassResult openFilePass(QByteArrayView data, const QString& password)
{
    FilePassResult result;
    // The copy carries any key already stored in result, so the key is returned with OtherPassword
    // too.
    const auto outcome = [&](FilePassOutcome o) {
        result.outcome = o;
        return result;
    };
    if (data.size() < 2)
        return outcome(FilePassOutcome::Damaged);
    const quint16 type = le16(data, 0);
    if (type == 0)
        return outcome(FilePassOutcome::UnknownForm); // XOR obfuscation
    if (type != 1 || data.size() < 6)
        return outcome(FilePassOutcome::Damaged);
    const quint16 major = le16(data, 2), minor = le16(data, 4);
    if (major == 1 && minor == 1) {
        // Salt, verifier and the verifier's MD5, 16 bytes each.
        if (data.size() < 6 + 48)
            return outcome(FilePassOutcome::Damaged);
        result.key = WorkbookKey::rc4(password, data.sliced(6, 16));
        // Salt at 6 to 21, verifier at 22 to 37, its hash at 38 to 53.
        return outcome(verifies(result.key, data.sliced(22, 16), data.sliced(38, 16))
                           ? FilePassOutcome::Opened
                           : FilePassOutcome::OtherPassword);
    }
    if (major < 2 || major > 4 || minor != 2)
        return outcome(FilePassOutcome::UnknownForm);
    // Flags and the header's size, the header (flags, extra size, cipher, hash, key size,
    // provider type, two reserved fields, the provider's name), then the verifier (the
    // salt's size and the salt, the verifier, the hash's size and the hash).
    if (data.size() < 14)
        return outcome(FilePassOutcome::Damaged);
    // The size follows flags at offset 6. The upper bound keeps the slice inside data, and 32
    // bytes covers every header field read below.
    const quint32 headerSize = le32(data, 10);
    if (headerSize < 32 || headerSize > quint32(data.size() - 14))
        return outcome(FilePassOutcome::Damaged);
    const QByteArrayView header = data.sliced(14, headerSize);
    constexpr quint32 kCryptoApi = 0x04, kAes = 0x20;
    const quint32 flags = le32(header, 0), cipher = le32(header, 8), hash = le32(header, 12);
    // Zero is accepted for cipher and hash alongside the one other value each.
    if (!(flags & kCryptoApi) || (flags & kAes) || (cipher != 0 && cipher != 0x6801) ||
        (hash != 0 && hash != 0x8004))
        return outcome(FilePassOutcome::UnknownForm);
    quint32 keyBits = le32(header, 16);
    if (keyBits == 0)
        keyBits = 40;
    const QByteArrayView verifier = data.sliced(14 + headerSize);
    // 4 + 16 + 16 + 4 + 20 = 60 bytes. The salt size must be 16 and the hash size 20.
    if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0 || verifier.size() < 60 ||
        le32(verifier, 0) != 16 || le32(verifier, 36) != 20)
        return outcome(FilePassOutcome::Damaged);
    result.key = WorkbookKey::cryptoApi(password, verifier.sliced(4, 16), int(keyBits));
    return outcome(verifies(result.key, verifier.sliced(20, 16), verifier.sliced(40, 20))
                       ? FilePassOutcome::Opened
                       : FilePassOutcome::OtherPassword);
}

void decryptRecords(QByteArray& stream, qsizetype from, const WorkbookKey& key)
{
    Keystream keystream(key);
    char* bytes = stream.data();
    // A negative start counts from 0. The walk stops once fewer than four bytes are left for a
    // header.
    for (qsizetype at = std::max<qsizetype>(from, 0); at + 4 <= stream.size();) {
        const quint16 id = le16(stream, at), size = le16(stream, at + 2);
        const qsizetype end = std::min(at + 4 + size, stream.size());
        qsizetype begin = at + 4;
        // A never-encrypted record gets an empty range. Its bytes still occupy keystream
        // positions, because the keystream goes by stream position.
        if (neverEncrypted(id))
            begin = end;
        else if (id == kBoundSheet)
            begin = std::min(begin + 4, end);
        keystream.apply(bytes, begin, end);
        // A record cut by the stream's end moves past it, and the loop ends.
        at += 4 + size;
    }
}

} // namespace kuta::office
