// Encrypted workbooks: a book whose structure is protected without a password is saved
// encrypted with the format's default password, and is read as the plain book would be,
// in either form of the encryption; a book with a password of its own, or encrypted in a
// way not read here, is refused. The keys, the keystream and an encrypted stream are
// pinned by answers worked out from the published algorithm apart from this code, so that
// a mistake made alike in the encryption of the fixtures and in the reader cannot pass.
#include "common/testutil.h"
#include "platform/office/biffcrypt.h"
#include "platform/office/xls.h"
#include "students/roster.h"
#include "workbookbytes.h"
#include "workbookreaders.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace kuta;
using office::WorkbookKey;
using test::BiffBook;
using test::builtReader;
using test::Encryption;

namespace {

const QString kOkul = QStringLiteral(STUDENTS_FIXTURES "/okul.xls");

Encryption cryptoApi(int keyBits, quint16 major = 4)
{
    Encryption e;
    e.form = WorkbookKey::Form::CryptoApi;
    e.keyBits = keyBits;
    e.major = major;
    return e;
}

// A stream of hand-made records over three blocks of the keystream: globals with a
// record that stays plain and a sheet's place, a sheet with a number and a text.
QByteArray smallBook()
{
    const auto bof = [](const char* type) {
        return test::record(0x0809, QByteArray::fromHex("0006") + QByteArray::fromHex(type) +
                                        QByteArray::fromHex("bb0dcc070000000000000000"));
    };
    QByteArray filler, filler2;
    for (int i = 0; i < 1500; ++i)
        filler += char(i % 251);
    for (int i = 0; i < 700; ++i)
        filler2 += char(i * 7 % 256);
    QByteArray globals = bof("0500") + test::record(0x00E1, QByteArray::fromHex("b004")) +
                         test::record(0x0042, QByteArray::fromHex("b004")) +
                         test::record(0x0012, QByteArray::fromHex("0100"));
    QByteArray sheetEntry = QByteArray::fromHex("00000000000006005361796661") + "1";
    const qsizetype sheetAt = globals.size() + 4 + sheetEntry.size() + 4 + filler.size() + 4;
    test::put32(sheetEntry, 0, quint32(sheetAt));
    QByteArray label = BiffBook::cellHead(1, 0) + QByteArray::fromHex("040000") + "AYSE";
    return globals + test::record(0x0085, sheetEntry) + test::record(0x0999, filler) +
           test::record(0x000A, {}) + bof("1000") + BiffBook::number(0, 0, 4512) +
           test::record(0x0999, filler2) + test::record(0x0204, label) + test::record(0x000A, {});
}

// The workbook stream of okul.xls, as a spreadsheet program saves a roster.
QByteArray okulStream()
{
    return test::recordsFrom(test::readBytes(kOkul).mid(512, 4096));
}

// `stream` with its structure and windows protected, as the globals record it.
QByteArray protectedStructure(QByteArray stream)
{
    for (qsizetype at = 0; at + 4 <= stream.size(); at += 4 + test::get16(stream, at + 2)) {
        const quint16 id = test::get16(stream, at);
        if (id == 0x000A)
            break;
        if ((id == 0x0012 || id == 0x0019) && test::get16(stream, at + 2) == 2)
            test::put16(stream, at + 4, 1);
    }
    return stream;
}

} // namespace

// Keys, keystream and verifiers of the default password over the salt
// 0f1e2d3c4b5a69788796a5b4c3d2e1f0, and a whole encrypted stream, as worked out apart
// from this code (MD5, SHA-1 and a plain RC4 in another language).
TEST(WorkbookEncryption, KnownAnswers)
{
    // RC4 itself: the keystream of the key 0102030405.
    QByteArray keystream(16, '\0');
    office::Rc4(QByteArray::fromHex("0102030405")).apply(keystream.data(), keystream.size());
    EXPECT_EQ(keystream.toHex(), "b2396305f03dc027ccc3524a0a1118a8");

    const Encryption e;
    const WorkbookKey rc4 = test::keyOf(e);
    EXPECT_EQ(rc4.blockKey(0).toHex(), "1c3c787d4d3e93db55a96fff866f2c70");
    EXPECT_EQ(rc4.blockKey(1).toHex(), "064f80e12c22ddc60d47c4cbb3e46ea9");
    keystream.fill('\0');
    office::Rc4(rc4.blockKey(0)).apply(keystream.data(), keystream.size());
    EXPECT_EQ(keystream.toHex(), "7cb7b63b9f78173776dc77277f779752");
    const WorkbookKey strong = test::keyOf(cryptoApi(128));
    EXPECT_EQ(strong.blockKey(0).toHex(), "f8405bf1c4d2b1b1729c45b2b510cf9c");
    EXPECT_EQ(strong.blockKey(3).toHex(), "4adf558c83fba191a5bd9767205c43b0");
    EXPECT_EQ(test::keyOf(cryptoApi(40)).blockKey(0).toHex(), "f8405bf1c40000000000000000000000");
    EXPECT_EQ(test::keyOf(cryptoApi(56)).blockKey(2).toHex(), "009e6192a06d43");

    // The verifier 00112233445566778899aabbccddeeff and its hash, encrypted.
    const QByteArray pass = test::filePassOf(e);
    EXPECT_EQ(pass.mid(22).toHex(), "7ca69408db2d7140fe45dd9cb3aa79adfdc3b68ee2b8571df62ba94cfabade4a");
    EXPECT_EQ(office::openFilePass(pass, office::defaultWorkbookPassword()).outcome,
              office::FilePassOutcome::Opened);
    const QByteArray strongPass = test::filePassOf(cryptoApi(128));
    EXPECT_EQ((strongPass.right(40).left(16) + strongPass.right(20)).toHex(),
              "e2e9b1832f844f53e98d28c77edec8e0349e8317d7d13a2ed373e360498a7a69bd543bc8");
    EXPECT_EQ(office::openFilePass(strongPass, office::defaultWorkbookPassword()).outcome,
              office::FilePassOutcome::Opened);

    // A stream of 2327 bytes encrypted whole, and read back.
    const QByteArray plain = smallBook();
    ASSERT_EQ(plain.size(), 2327);
    ASSERT_EQ(QCryptographicHash::hash(plain, QCryptographicHash::Sha1).toHex(),
              "8a813b8b2141df9cfd140a21efa6d8587cddf745");
    const QByteArray encrypted = test::encryptedWorkbook(plain, e);
    EXPECT_EQ(QCryptographicHash::hash(encrypted, QCryptographicHash::Sha1).toHex(),
              "33b6a9eafacdc44012ecd9e3c345004d07266753");
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    ASSERT_TRUE(test::writeBytes(path, test::compoundFile(encrypted)));
    QString error;
    const auto rows = office::readFirstSheet(path, {0}, &error);
    ASSERT_TRUE(rows) << error.toStdString();
    EXPECT_EQ(test::shown(*rows), (QStringList{"n:4512", "t:AYSE"}));
}

// Books saved with their structure protected, in each form and key length, read cell by
// cell as the same books saved plain: a roster as a spreadsheet program saves it, and a
// book whose records split at odd places and run over many blocks of the keystream.
TEST(WorkbookEncryption, ProtectedBooksAreReadAsThePlainOnes)
{
    std::vector<std::vector<QString>> roster{{QStringLiteral("Sıra"), QStringLiteral("Numara"),
                                              QStringLiteral("Şube"), QStringLiteral("Adı"),
                                              QStringLiteral("Soyadı")},
                                             {}};
    for (int i = 1; i <= 40; ++i)
        roster.push_back({QString::number(i), QString::number(1000 + i), QStringLiteral("9A"),
                          QStringLiteral("ÖĞRENCİ %1").arg(i), QStringLiteral("ŞİMŞEK")});
    BiffBook split;
    split.splitSharedTexts(13, true);
    split.sheet();
    for (int i = 0; i < 3000; ++i)
        split.add(split.labelSst(quint16(i), 0, split.shared(QStringLiteral("ÇAĞLA %1").arg(i))) +
                  BiffBook::number(quint16(i), 1, i + 0.5));
    split.add(split.splitLabel(3000, 0, QString(900, u'Ü') + QStringLiteral("SON"), {1, 450, 451}, {},
                               {false, true, false, true}) +
              BiffBook::formula(3000, 1, BiffBook::special(0)) + split.string(QStringLiteral("ŞEKER"), 2) +
              split.embeddedChart());
    const struct Book
    {
        const char* what;
        QByteArray stream;
    } books[] = {
        {"a roster", protectedStructure(test::workbookOf(okulStream(), roster))},
        {"split records", split.stream()},
    };
    const Encryption forms[] = {Encryption{}, cryptoApi(128), cryptoApi(40, 2), cryptoApi(56, 3)};
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    for (const Book& book : books) {
        ASSERT_TRUE(test::writeBytes(path, test::compoundFile(book.stream)));
        const auto plain = office::readFirstSheet(path, {0, 1, 2, 3, 4});
        ASSERT_TRUE(plain) << book.what;
        for (const Encryption& e : forms) {
            const std::string what =
                book.what + (e.form == WorkbookKey::Form::Rc4
                                 ? std::string(", RC4")
                                 : ", CryptoAPI of " + std::to_string(e.keyBits) + " bits");
            ASSERT_TRUE(test::writeBytes(path, test::compoundFile(test::encryptedWorkbook(book.stream, e))));
            QString error;
            const auto rows = office::readFirstSheet(path, {0, 1, 2, 3, 4}, &error);
            ASSERT_TRUE(rows) << what << ": " << error.toStdString();
            EXPECT_EQ(test::shown(*rows), test::shown(*plain)) << what;
        }
    }

    // The roster reaches the register through the reader process.
    ASSERT_TRUE(test::writeBytes(path, test::compoundFile(test::encryptedWorkbook(books[0].stream, {}))));
    const students::ReadResult read = students::readRosterWorkbook(path, {2, 3, 4, 5}, true, builtReader());
    ASSERT_TRUE(read.ok) << read.reason.toStdString();
    ASSERT_EQ(read.rows.size(), 40u);
    EXPECT_EQ(read.rows[0].number, "1001");
    EXPECT_EQ(read.rows[39].name, QStringLiteral("ÖĞRENCİ 40"));
    EXPECT_EQ(read.rows[39].surname, QStringLiteral("ŞİMŞEK"));
}

// A book with a password of its own, or encrypted in a way not read here, or whose
// encryption record is damaged, is refused with its reason, through the reader process
// too.
TEST(WorkbookEncryption, OtherPasswordsAndDamagedRecordsAreRefused)
{
    Encryption own;
    own.password = QStringLiteral("gizli");
    Encryption ownStrong = cryptoApi(128);
    ownStrong.password = QStringLiteral("gizli");
    const QByteArray strong = test::filePassOf(cryptoApi(128));
    // Fields of the CryptoAPI record: the header's size at 10, its flags at 14, its
    // cipher at 22, its key size at 30; after the header the salt's size, and 36 bytes
    // on the hash's size.
    const qsizetype verifier = 14 + qsizetype(test::get32(strong, 10));
    ASSERT_EQ(test::get32(strong, verifier), 16u);
    ASSERT_EQ(test::get32(strong, verifier + 36), 20u);
    const auto changed = [&](qsizetype at, quint32 value) {
        QByteArray pass = strong;
        test::put32(pass, at, value);
        return pass;
    };
    QByteArray badHash = test::filePassOf({});
    badHash[53] = char(badHash[53] ^ 1);
    BiffBook biff5(false, 1254);
    biff5.addGlobals(test::record(0x002F, QByteArray::fromHex("12345678")));
    biff5.sheet();
    biff5.add(BiffBook::number(0, 0, 1));
    struct Case
    {
        const char* what;
        Encryption e;
        QByteArray filePass; // the record's data, when not that of `e`
        const char* reason;
        bool biff5 = false;
    };
    const char* password = "parolayla korunuyor";
    const char* unknown = "parolayla korunuyor (bu okuyucunun bilmediği bir şifrelemeyle)";
    const char* damaged = "şifreleme bilgisi (FILEPASS kaydı) bozuk";
    const Case cases[] = {
        {"a password of its own, RC4", own, {}, password},
        {"a password of its own, CryptoAPI", ownStrong, {}, password},
        {"a verifier's hash changed", {}, badHash, password},
        {"XOR obfuscation", {}, QByteArray::fromHex("000012345678"), unknown},
        {"RC4 of version 1.2",
         {},
         QByteArray::fromHex("010001000200") + test::filePassOf({}).mid(6),
         unknown},
        {"AES", cryptoApi(128), changed(14, 0x24), unknown},
        {"a cipher of AES", cryptoApi(128), changed(22, 0x660E), unknown},
        {"a type 2", {}, QByteArray::fromHex("0200") + test::filePassOf({}).mid(2), damaged},
        {"one byte", {}, QByteArray(1, '\1'), damaged},
        {"RC4 cut short", {}, test::filePassOf({}).left(40), damaged},
        {"CryptoAPI cut short", cryptoApi(128), strong.left(strong.size() - 1), damaged},
        {"a header larger than the record", cryptoApi(128), changed(10, 0xFFFFFFF0), damaged},
        {"a header of 8 bytes", cryptoApi(128), changed(10, 8), damaged},
        {"a key of 36 bits", cryptoApi(128), changed(30, 36), damaged},
        {"a key of 136 bits", cryptoApi(128), changed(30, 136), damaged},
        {"a salt of 8 bytes", cryptoApi(128), changed(verifier, 8), damaged},
        {"a hash of 16 bytes", cryptoApi(128), changed(verifier + 36, 16), damaged},
        {"BIFF5", {}, {}, unknown, true},
    };
    BiffBook book;
    book.sheet();
    book.add(BiffBook::number(0, 0, 1));
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("Okul.xls"));
    for (const Case& c : cases) {
        const QByteArray stream =
            c.biff5 ? biff5.stream() : test::encryptedWorkbook(book.stream(), c.e, c.filePass);
        ASSERT_TRUE(test::writeBytes(path, test::compoundFile(stream)));
        QString error;
        EXPECT_FALSE(office::readFirstSheet(path, {0}, &error)) << c.what;
        EXPECT_EQ(error, path + QStringLiteral(": ") + QString::fromUtf8(c.reason)) << c.what;
        const office::SheetResult sheet = office::readFirstSheetApart(path, {0}, builtReader());
        EXPECT_EQ(sheet.outcome, office::SheetOutcome::Refused) << c.what;
        EXPECT_EQ(sheet.reason, error) << c.what;
    }
}
