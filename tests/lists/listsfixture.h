// A program folder with a new installation, its shared state opened as at start, a
// fake host with the lists openers, the previews the lists area was asked for, and
// helpers that make result tables and read written workbooks back.
#pragma once

#include "app/startup.h"
#include "common/fakehost.h"
#include "common/installation.h"
#include "common/rows.h"
#include "common/testutil.h"
#include "common/windowutil.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "lists/listopeners.h"
#include "lists/listsarea.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace kuta::test {

// Collects one field of every record as text, in the table's stored order, or in the order of
// `index` when one is given. A null database or a table that does not open gives an empty list,
// not a failure.
inline QStringList column(dao::Database* db, const QString& table, const QString& field,
                          const QString& index = {})
{
    QStringList values;
    // The null check on `db` short-circuits, so `openTable` is never called on a null database.
    auto rs = db ? db->openTable(table) : nullptr;
    if (!rs)
        return values;
    // An empty index name keeps the table's default record order.
    if (!index.isEmpty())
        rs->setIndex(index);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        values << rs->value(field).toString();
    return values;
}

// A worksheet read back from the .xlsx: cell texts and numbers by address ("A1"),
// formulas as "=..." and the number format's presence, column widths by column.
struct Sheet
{
    QMap<QString, QString> cells;
    QMap<QString, QString> formulas;
    QMap<int, double> widths;
    QString name;
    bool ok = false;
    QString at(const QString& cell) const { return cells.value(cell); }
};

// Runs the external `unzip` tool with `-p`, which writes the entry's bytes to standard output. An
// entry that is absent, or an `unzip` that cannot start, gives empty bytes. The wait is capped at
// 30000 ms.
inline QByteArray unzipEntry(const QString& path, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// Reads the shared strings first, because cells of type "s" hold only an index into that list. It
// then takes the sheet name from workbook.xml and reads sheet1.xml alone; any other worksheet is
// not read.
inline Sheet readSheet(const QString& path)
{
    Sheet sheet;
    QStringList shared;
    {
        QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        // `inSi` limits `t` texts to those inside an `si`. A rich-text `si` with several runs, say
        // "Ad" and "ı", is joined to "Adı".
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inSi) {
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                // A string's position in `shared` is the order of its `si`, which is the number a
                // cell's `v` refers to.
                shared << current;
                inSi = false;
            }
        }
    }
    {
        QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/workbook.xml")));
        // If several `sheet` elements appear, the name ends up as the last one's.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                sheet.name = xml.attributes().value(QStringLiteral("name")).toString();
    }
    const QByteArray data = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // `ok` stays false when sheet1.xml could not be extracted, so a missing workbook reads as an
    // empty, failed sheet.
    sheet.ok = !data.isEmpty();
    QXmlStreamReader xml(data);
    // `cell` and `type` keep the current `c` element's attributes for its `f` and `v` children,
    // which are read after it.
    QString cell, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("col")) {
            const auto a = xml.attributes();
            // The width is stored under the `col` element's `min` only. A range with min 2 and max
            // 4 records column 2 alone.
            sheet.widths[a.value(QStringLiteral("min")).toInt()] =
                a.value(QStringLiteral("width")).toDouble();
        } else if (xml.name() == QLatin1String("c")) {
            cell = xml.attributes().value(QStringLiteral("r")).toString();
            type = xml.attributes().value(QStringLiteral("t")).toString();
        } else if (xml.name() == QLatin1String("f")) {
            sheet.formulas[cell] = "=" + xml.readElementText();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // A cell with a formula keeps only its "=..." text; its cached value is not put in
            // `cells`.
            if (!sheet.formulas.contains(cell))
                sheet.cells[cell] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return sheet;
}

// Construction order matters here. The installation is written into `folder` before the shared
// state opens from it. The state is then moved into the host. The openers are registered before
// the host is pointed at them.
struct ListsFixture
{
    TempFolder folder;
    ui::ScriptedDialogs dialogs;
    app::OpenerRegistry openers;
    // Declared after `openers`, so the host is destroyed before the registry it points to;
    // `folder` is destroyed last of all.
    std::unique_ptr<FakeHost> host;
    QStringList requested; // previews the lists area was asked for, in order

    ListsFixture()
    {
        QString error;
        // `EXPECT` rather than `ASSERT`, since gtest's fatal assertions cannot be used in a
        // constructor. A failure is recorded and construction continues.
        EXPECT_TRUE(newInstallation(folder.path(), &error)) << error.toStdString();
        auto state = std::make_unique<app::AppState>();
        state->programFolder = folder.path();
        EXPECT_EQ(app::openSharedState(*state), app::LoadResult::Loaded);
        host = std::make_unique<FakeHost>(std::move(state));
        lists::registerListOpeners(openers);
        host->openers = &openers;
        // The lambda captures `this` and appends each preview name in the order it was asked for.
        QObject::connect(&lists::ListsArea::of(*host), &lists::ListsArea::previewRequested,
                         [this](const QString& name) { requested << name; });
    }

    app::AppState& state() { return host->state(); }
    dao::Database* mainDb() { return state().MainDb.get(); }
    dao::Database* dbsDb() { return state().DbsDb.get(); }
    QWidget* root() { return host->owner(); }

    template <class W = QWidget>
    W* widget(const QString& name)
    {
        return ui::control<W>(root(), name);
    }
    void click(const QString& name) { test::click(root(), name); }

    // A null `examNo` (the default `{}`) leaves the exam number as it was. An empty but non-null
    // `""` overwrites it.
    void check(app::ExamType type, const QString& examNo = {})
    {
        state().checkedExamType = type;
        if (!examNo.isNull())
            state().exam(type).examNo = examNo;
    }
    void showLists(app::ExamType type)
    {
        check(type);
        host->runOpener(app::opener::ShowLists);
    }

    // A result table of the layout under its per-exam name.
    void makeTable(dao::Database* db, const db::TableLayout& layout)
    {
        // `ASSERT` only leaves this helper on failure, printing the database's last error; the
        // calling test goes on.
        ASSERT_TRUE(db::ops::createTableWhenMissing(db, layout)) << db->lastError().toStdString();
    }
    void addExam(dao::Database* db, const QString& constants, const QString& no, QDate date)
    {
        // The date is stored as a date-time at midnight.
        addRow(db, constants, {{"S_No", no}, {"tarih", QDateTime(date, QTime(0, 0))}});
    }
};

} // namespace kuta::test
