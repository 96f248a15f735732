// The headless evaluation of a program folder (eval_bench --folder) reads the folder's
// sinav.ini as the program's start does.
#include "dbsfixture.h"
#include "evalrun.h"

using namespace kuta;
using namespace kuta::test;

TEST(EvalBenchFolder, EvaluatesWithTheFoldersSettings)
{
    struct Case
    {
        const char* what;
        QByteArray sinavIni;
        QString name; // of student 01001, in the register as "KAYITLI AD"
    };
    QByteArray namesOn, namesOff;
    for (int n = 1; n <= 48; ++n) {
        namesOn += (n == 22 ? QByteArray("Isim=1") : "Satir" + QByteArray::number(n)) + "\r\n";
        namesOff += (n == 22 ? QByteArray("Isim=0") : "Satir" + QByteArray::number(n)) + "\r\n";
    }
    // The one-line file has no Isim line at all, and the name is still taken from the sheet, as
    // with Isim=0.
    const Case cases[] = {
        {"names from the register", namesOn, "KAYITLI AD"},
        {"names from the sheets", namesOff, QStringLiteral("ALİ")},
        {"a new installation's one line", "Ossfen=1\r\n", QStringLiteral("ALİ")},
    };
    for (const Case& c : cases) {
        DbsFixture f;
        f.prepareDbsExam();
        // The register names student 01001 differently from the sheet, so the stored name shows
        // which source the evaluation used.
        f.addDbsRow("Ogrenci", {{"E_Grno", "01"}, {"E_DERNO", "01001"}, {"E_Adi", "KAYITLI AD"}});
        ASSERT_TRUE(writeBytes(f.folder.file("sinav.ini"), c.sinavIni));
        const QString data = f.writeDbsData({{"ALİ", "01", "1001", "A", "ABCDE"}});
        // A return of 0 counts as success.
        EXPECT_EQ(bench::evaluateInFolder("DBS", app::ExamType::Dbs, f.folder.path(), "5", data), 0)
            << c.what;
        const QVariantList names = f.dbsColumn("E_Adi");
        ASSERT_EQ(names.size(), 1) << c.what;
        // The name is trimmed, so blank padding on the stored value does not fail the comparison.
        EXPECT_EQ(names.at(0).toString().trimmed(), c.name) << c.what;
    }
}
