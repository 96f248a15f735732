// The import run behind "&Aktar" as plain functions: a source without a student changes
// nothing, and a stop (the program's end) at any moment of the run leaves the register as
// it was.
#include "students/roster.h"
#include "studentsfixture.h"
#include "workbookbytes.h"
#include "workbookreaders.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace kuta;
using namespace kuta::students;

namespace {

const QString kOkul = QStringLiteral(STUDENTS_FIXTURES "/okul.xls");

// A register of 40 students and the requests that replace it.
struct ImportFixture : test::StudentsFixture
{
    ImportFixture() { EXPECT_TRUE(oldRegister()); }
    // The register of 40 students in place of what it holds; false when what it held
    // could not be deleted.
    bool oldRegister()
    {
        if (!dbs()->execute("DELETE FROM Ogrenci"))
            return false;
        for (int i = 1; i <= 40; ++i)
            test::addRow(dbs(), "Ogrenci",
                         {{"E_Adi", "ESKİ"},
                          {"E_Grno", "901"},
                          {"E_DERNO", QString::number(i).rightJustified(5, u'0')}});
        return true;
    }
    // Rows in the register as the import's own connection sees them (uncommitted ones too).
    int count() { return dbs()->openTable("Ogrenci")->recordCount(); }

    // A text roster: group in columns 1-3, number in 4-8, name from 9 on.
    ImportRequest text(const QByteArray& bytes)
    {
        const QString path = folder.file(QStringLiteral("liste.txt"));
        EXPECT_TRUE(test::writeBytes(path, bytes));
        ImportRequest request;
        request.path = path;
        request.deleteOld = true;
        request.textColumns = {1, 3, 4, 8, 9, 30, 0, 0};
        return request;
    }
    ImportRequest workbook(const QString& path, const QString& reader = QStringLiteral(KUTA_PROGRAM))
    {
        ImportRequest request;
        request.workbook = true;
        request.path = path;
        request.deleteOld = true;
        request.separateSurname = true;
        request.reader.program = reader;
        return request;
    }
    // A stand-in for the reader that leaves `marker` once it runs, then runs `rest`.
    QString readerScript(const QString& marker, const QByteArray& rest)
    {
        return test::readerScript(folder, QStringLiteral("reader"),
                                  "touch '" + QFile::encodeName(marker) + "'\n" + rest);
    }
};

QByteArray rosterLines(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += "9A " + QByteArray::number(i).rightJustified(5, '0') + "OGRENCI " + QByteArray::number(i) +
               "\r\n";
    return out;
}

// A workbook whose first sheet is `first` and whose second holds a student in row 3.
QByteArray twoSheets(const QByteArray& first)
{
    test::BiffBook book;
    book.sheet();
    book.add(first);
    book.sheet();
    book.add(book.label(0, 1, QStringLiteral("Numara")) + book.label(2, 1, QStringLiteral("4512")) +
             book.label(2, 2, QStringLiteral("9A")) + book.label(2, 3, QStringLiteral("ALİ")));
    return test::compoundFile(book.stream());
}

} // namespace

// A stop at each point the import asks: before the roster is read, once it is read,
// while its rows are stored (the register then holds them, uncommitted) and before they
// are committed. Each leaves the 40 old rows, though the old rows were to be deleted.
TEST(Import, StopAtEveryMomentLeavesTheRegister)
{
    ImportFixture f;
    const ImportRequest base = f.text(rosterLines(2500));
    const struct
    {
        const char* moment;
        int seen; // rows in the register when the stop comes
    } moments[] = {{"before the read", 40},
                   {"after the read", 40},
                   {"after 1000 rows", 1000},
                   {"after 2000 rows", 2000},
                   {"before the commit", 2500}};
    for (int stopAt = 1; stopAt <= 5; ++stopAt) {
        const auto& m = moments[stopAt - 1];
        ImportRequest request = base;
        int asked = 0, seen = -1;
        request.shouldStop = [&] {
            if (++asked != stopAt)
                return false;
            seen = f.count();
            return true;
        };
        const ImportResult result = importRoster(request, f.dbs());
        EXPECT_EQ(result.outcome, ImportOutcome::Stopped) << m.moment;
        EXPECT_EQ(result.added, 0) << m.moment;
        EXPECT_EQ(seen, m.seen) << m.moment;
        EXPECT_EQ(f.count(), 40) << m.moment;
        EXPECT_EQ(f.dbs()->transactionDepth(), 0) << m.moment;
    }
    ImportRequest request = base;
    int asked = 0;
    request.shouldStop = [&] { return ++asked < 0; };
    EXPECT_EQ(importRoster(request, f.dbs()).outcome, ImportOutcome::Imported);
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(f.count(), 2500);
}

// The workbook's reader process: a stop before it starts starts none, a stop while it
// runs ends it at once, a stop after it has answered stores nothing of the answer.
TEST(Import, StopAroundTheReaderLeavesTheRegister)
{
    ImportFixture f;
    const QString marker = f.folder.file(QStringLiteral("started"));

    ImportRequest before = f.workbook(kOkul, f.readerScript(marker, "exec sleep 60"));
    before.shouldStop = [] { return true; };
    EXPECT_EQ(importRoster(before, f.dbs()).outcome, ImportOutcome::Stopped);
    EXPECT_FALSE(QFile::exists(marker)) << "the reader was started";

    ImportRequest running = f.workbook(kOkul, f.readerScript(marker, "exec sleep 60"));
    running.shouldStop = [&] { return QFile::exists(marker); };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(importRoster(running, f.dbs()).outcome, ImportOutcome::Stopped);
    EXPECT_LT(clock.elapsed(), 20000) << "the reader was not ended";
    EXPECT_EQ(f.count(), 40);

    // The reader's own stop question says no: the import's questions are then only the
    // ones before the read (1), after it (2) and before the commit of its 3 rows (3).
    for (int stopAt : {2, 3}) {
        ImportRequest after = f.workbook(kOkul);
        after.reader.stopped = [] { return false; };
        int asked = 0;
        after.shouldStop = [&] { return ++asked == stopAt; };
        EXPECT_EQ(importRoster(after, f.dbs()).outcome, ImportOutcome::Stopped) << stopAt;
        EXPECT_EQ(asked, stopAt);
        EXPECT_EQ(f.count(), 40) << stopAt;
    }
}

// A source without a student (a cover sheet first, notes where the columns hold nothing,
// an empty file, columns that miss the data) changes nothing, though the old rows were
// to be deleted; one student among the same is imported.
TEST(Import, NoStudentChangesNothing)
{
    ImportFixture f;
    test::BiffBook cover;
    const QByteArray title = cover.label(0, 0, QStringLiteral("OKUL ÖĞRENCİ LİSTESİ")) +
                             cover.label(1, 0, QStringLiteral("2024-2025"));
    const QByteArray notes = title + cover.label(2, 0, QStringLiteral("Hazırlayan: Müdür Yardımcısı")) +
                             cover.label(4, 0, QStringLiteral("Sayfa 2'de"));
    const QByteArray student =
        title + cover.label(2, 1, QStringLiteral("4512")) + cover.label(2, 3, QStringLiteral("ALİ"));
    const QString okul = f.folder.file(QStringLiteral("Okul.xls"));
    const struct
    {
        const char* what;
        QByteArray workbook; // empty: the text below
        QByteArray text;
        ImportOutcome outcome;
    } cases[] = {
        {"a cover sheet first", twoSheets(title), {}, ImportOutcome::NoStudents},
        {"notes in a column the import does not read", twoSheets(notes), {}, ImportOutcome::NoStudents},
        {"a student on the first sheet", twoSheets(student), {}, ImportOutcome::Imported},
        {"an empty file", {}, "", ImportOutcome::NoStudents},
        {"blank lines", {}, "\r\n   \r\n\r\n", ImportOutcome::NoStudents},
        {"lines shorter than the columns", {}, "9A\r\n10B\r\n", ImportOutcome::Imported},
        {"one student", {}, "9A 00007CAN\r\n", ImportOutcome::Imported},
    };
    for (const auto& c : cases) {
        ImportRequest request;
        if (!c.workbook.isEmpty()) {
            ASSERT_TRUE(test::writeBytes(okul, c.workbook));
            request = f.workbook(okul);
        } else {
            request = f.text(c.text);
        }
        const ImportResult result = importRoster(request, f.dbs());
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        if (c.outcome == ImportOutcome::NoStudents) {
            EXPECT_EQ(result.added, 0) << c.what;
            EXPECT_EQ(f.count(), 40) << c.what;
        } else {
            EXPECT_GT(result.added, 0) << c.what;
            EXPECT_EQ(f.count(), result.added) << c.what;
            // The old rows back for the next case.
            ASSERT_TRUE(f.oldRegister());
        }
    }
    // Columns that miss every field of the lines find no student either.
    ImportRequest past = f.text(rosterLines(3));
    past.textColumns = {40, 42, 43, 47, 48, 60, 0, 0};
    EXPECT_EQ(importRoster(past, f.dbs()).outcome, ImportOutcome::NoStudents);
    EXPECT_EQ(f.count(), 40);
}
