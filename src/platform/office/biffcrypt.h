// The encryption of old-format workbooks (.xls of Excel 97-2003). A book saved with a
// password to open, or with its structure protected and no password at all (it is then
// encrypted with the format's default password, "VelvetSweatshop", and opens without a
// question), holds a FILEPASS record after its first BOF, and the records after it are
// encrypted with RC4 in one of two forms: the RC4 of Excel 97 (keys made with MD5) and
// the RC4 CryptoAPI of later Excel (keys made with SHA-1, 40 to 128 bits long).
//
// Contract:
//  - openFilePass reads a FILEPASS record's data and checks `password` against the
//    verifier it holds: the key when they match; otherwise no key and why (the book has
//    another password, its encryption is of a form not read here - the XOR obfuscation
//    of older Excel, say -, or the record is cut short or damaged). Nothing is allocated
//    by a size the record states.
//  - The keystream runs over the whole workbook stream in blocks of kCryptBlock bytes:
//    block n is keyed anew from the password's hash and n, and byte o of the stream goes
//    with byte o mod kCryptBlock of the keystream of block o / kCryptBlock, whether that
//    byte is encrypted or not.
//  - decryptRecords decrypts, in place, the data of the records that begin at `from` and
//    after: not their headers (id and size), not the records that are never encrypted
//    (BOF, FILEPASS, INTERFACEHDR, FILELOCK, USREXCL, RRDINFO, RRDHEAD), and not the stream
//    position at the start of a BOUNDSHEET. A record that runs past the stream's end is
//    decrypted up to the end. The same call encrypts a plain stream.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace kuta::office {

inline constexpr qsizetype kCryptBlock = 1024;

// The password a book is encrypted with when its structure is protected without one.
QString defaultWorkbookPassword();

// The RC4 stream cipher.
class Rc4
{
public:
    explicit Rc4(QByteArrayView key);
    // XORs the next `size` bytes of the keystream into `bytes`.
    void apply(char* bytes, qsizetype size);

private:
    std::array<quint8, 256> s_{};
    quint8 i_ = 0, j_ = 0;
};

// What a password makes of a book's salt: the keys of its blocks.
class WorkbookKey
{
public:
    enum class Form { Rc4, CryptoApi };

    WorkbookKey() = default;
    // The RC4 of Excel 97: MD5 of the password (16-bit characters, low byte first), its
    // first 5 bytes and the salt 16 times over hashed again; a block's key is the MD5 of
    // the first 5 bytes of that and the block number (32 bits, low byte first).
    static WorkbookKey rc4(const QString& password, QByteArrayView salt);
    // The RC4 CryptoAPI: SHA-1 of the salt and the password; a block's key is the first
    // `keyBits` bits of the SHA-1 of that and the block number; a 40-bit key is padded
    // with zeros to 128 bits.
    static WorkbookKey cryptoApi(const QString& password, QByteArrayView salt, int keyBits);

    Form form() const { return form_; }
    QByteArray blockKey(quint32 block) const;

private:
    Form form_ = Form::Rc4;
    QByteArray hash_; // what a block's key is hashed from, with the block number
    int keyBytes_ = 16;
};

enum class FilePassOutcome {
    Opened,        // the password is the book's: the key is given
    OtherPassword, // the verifier does not match the password
    UnknownForm,   // an encryption not read here (XOR obfuscation, another version)
    Damaged,       // the record is cut short or holds values the form does not have
};

struct FilePassResult
{
    FilePassOutcome outcome = FilePassOutcome::Damaged;
    WorkbookKey key;
};

FilePassResult openFilePass(QByteArrayView data, const QString& password);

void decryptRecords(QByteArray& stream, qsizetype from, const WorkbookKey& key);

} // namespace kuta::office
