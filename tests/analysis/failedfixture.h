// A new installation with evaluated Fen/SBS exam 7, ÖSS exam 12 and DBS exam 5 whose result
// tables hold the students a test gives, the failed-question frames registered on a fake
// host, and a reader of the workbook's look (bold cells, margins, picture).
#pragma once

#include "analysis/failedquestionpane.h"
#include "lists/listsfixture.h"

#include <QXmlStreamReader>

namespace kuta::test {

// One result row: group, number, name, booklet, then the marks and the key of one subject
// (Fen/SBS Türkçe, ÖSS Sözel - 1, DBS the course). A group, marks or key without a value
// (QVariant()) is stored as Null.
struct FailedStudent
{
    QVariant group;
    QString number, name, booklet;
    QVariant marks, key;
};

// openers, host, state(), root() and the database accessors are used here as ListsFixture provides
// them.
struct FailedFixture : ListsFixture
{
    // Every path the panes from frame() were asked to open, in the order asked.
    std::vector<QString> documentsOpened;

    FailedFixture()
    {
        analysis::registerFailedQuestionOpeners(openers);
        // Each exam gets its number, institution and one fixed date; addStudents later builds the
        // table name from this exam number.
        const struct
        {
            app::ExamType type;
            const char* number;
            const char* institution;
        } exams[] = {{app::ExamType::Fen, "7", "Fen Okulu"},
                     {app::ExamType::Oss, "12", "Deneme Lisesi"},
                     {app::ExamType::Dbs, "5", "Ders Okulu"}};
        for (const auto& e : exams) {
            app::ExamContext& exam = state().exam(e.type);
            exam.examNo = QString::fromLatin1(e.number);
            exam.details.institutionName = QString::fromUtf8(e.institution);
            exam.details.examDate = QStringLiteral("14.03.2026");
        }
    }

    // The result table of the type's current exam with these students.
    void addStudents(app::ExamType type, const std::vector<FailedStudent>& students)
    {
        // DBS results go into the DBS database and all other types into the main one; the table is
        // the type's result prefix followed by the current exam number.
        const bool dbs = type == app::ExamType::Dbs, oss = type == app::ExamType::Oss;
        dao::Database* db = dbs ? dbsDb() : mainDb();
        const QString table = app::info(type).resultPrefix + state().exam(type).examNo;
        // The layout follows the type, and any type other than DBS or ÖSS gets the Fen/SBS layout.
        makeTable(db, dbs   ? db::dbsResultLayout(table)
                      : oss ? db::ossResultLayout(table)
                            : db::fenResultLayout(table));
        for (const FailedStudent& s : students) {
            // ÖSS rows use unprefixed fields and get an identity of "1000000" plus the number, so
            // number "3" gives "10000003"; the other types use E_ fields, DBS putting the key in
            // E_CevFen and Fen/SBS in DTUR.
            if (oss)
                addRow(db, table,
                       {{"Grno", s.group},
                        {"DERNO", s.number},
                        {"Adi", s.name},
                        {"KT", s.booklet},
                        {"Kimlik", QString("1000000" + s.number)},
                        {"C_Soz1", s.marks},
                        {"D_Soz1", s.key}});
            else
                addRow(db, table,
                       {{"E_Grno", s.group},
                        {"E_DERNO", s.number},
                        {"E_Adi", s.name},
                        {"E_KT", s.booklet},
                        {dbs ? "E_CEVSOS" : "E_CEVTUR", s.marks},
                        {dbs ? "E_CevFen" : "DTUR", s.key}});
        }
    }

    analysis::FailedQuestionPane* frame(const QString& name)
    {
        // When no child has that name nothing is hooked and null is returned.
        auto* pane = root()->findChild<analysis::FailedQuestionPane*>(name);
        if (pane)
            pane->openDocument = [this](const QString& path) {
                documentsOpened.push_back(path);
                return true;
            };
        return pane;
    }
    void choose(app::ExamType type, bool fromGraphsPane = false)
    {
        check(type);
        // The graphs pane and the main choice use different opener names, and a test picks which
        // path to exercise.
        host->runOpener(fromGraphsPane ? app::opener::PrepareFailedQuestionChoice
                                       : app::opener::FailedQuestionChoice);
        // Both frames are looked up only to hook their document openers; the returned pointers are
        // not needed.
        frame(QStringLiteral("Frame11"));
        frame(QStringLiteral("Frame12"));
    }
    // Closes the list's window as the user does; it is gone when the events have run.
    void closePreview()
    {
        if (auto* window = preview())
            window->close();
        // Windows deleted with deleteLater are destroyed only when deferred deletions run, so this
        // makes the closed preview really gone before the test goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    reports::ReportPreview* preview()
    {
        return lists::ListsArea::of(*host).previews().find(analysis::kFailedListPreview);
    }
};

// The look of the first sheet of a workbook: which cells are bold, the page margins in
// points, the pictures' anchors (column and row from 0, offsets and size in EMU).
struct SheetLook
{
    QSet<QString> bold;
    QMap<QString, double> margins;
    struct Picture
    {
        int column = -1, row = -1;
        qint64 columnOffset = 0, rowOffset = 0, width = 0, height = 0;
    };
    QList<Picture> pictures;
};

inline SheetLook readSheetLook(const QString& path)
{
    SheetLook look;
    // boldFonts holds one flag per font in the order of the fonts list, and boldStyles one flag
    // per cell format taken from the font it names; a cell's s attribute then indexes boldStyles.
    QList<bool> boldFonts, boldStyles;
    {
        QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/styles.xml")));
        QString list;
        while (!xml.atEnd()) {
            xml.readNext();
            // list records which of the two lists the reader is inside, so font and xf elements
            // outside them, such as in other style lists, are not counted.
            if (xml.isStartElement() &&
                (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("cellXfs")))
                list = xml.name().toString();
            else if (xml.isEndElement() &&
                     (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("cellXfs")))
                list.clear();
            else if (xml.isStartElement() && list == QLatin1String("fonts") &&
                     xml.name() == QLatin1String("font"))
                boldFonts << false;
            else if (xml.isStartElement() && list == QLatin1String("fonts") &&
                     xml.name() == QLatin1String("b"))
                boldFonts.last() = true;
            else if (xml.isStartElement() && list == QLatin1String("cellXfs") &&
                     xml.name() == QLatin1String("xf"))
                boldStyles << boldFonts.value(xml.attributes().value(QStringLiteral("fontId")).toInt());
        }
    }
    {
        QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            // A cell is recorded by its reference, such as B3, only when its style index points at
            // a bold format.
            if (xml.name() == QLatin1String("c") && boldStyles.value(a.value(QStringLiteral("s")).toInt()))
                look.bold.insert(a.value(QStringLiteral("r")).toString());
            else if (xml.name() == QLatin1String("pageMargins"))
                for (const char* side : {"left", "right", "top", "bottom"})
                    look.margins[side] = a.value(QLatin1String(side)).toDouble() * 72;
        }
    }
    QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/drawings/drawing1.xml")));
    QString in;
    while (!xml.atEnd()) {
        xml.readNext();
        // Each anchor starts a new picture, and the elements after it fill in the last one.
        if (xml.isStartElement() &&
            (xml.name() == QLatin1String("oneCellAnchor") || xml.name() == QLatin1String("twoCellAnchor")))
            look.pictures << SheetLook::Picture{};
        else if (xml.isStartElement() && xml.name() == QLatin1String("from"))
            in = "from";
        else if (xml.isEndElement() && xml.name() == QLatin1String("from"))
            in.clear();
        else if (xml.isStartElement() && !look.pictures.isEmpty()) {
            SheetLook::Picture& p = look.pictures.last();
            if (in == "from" && xml.name() == QLatin1String("col"))
                p.column = xml.readElementText().toInt();
            else if (in == "from" && xml.name() == QLatin1String("colOff"))
                p.columnOffset = xml.readElementText().toLongLong();
            else if (in == "from" && xml.name() == QLatin1String("row"))
                p.row = xml.readElementText().toInt();
            else if (in == "from" && xml.name() == QLatin1String("rowOff"))
                p.rowOffset = xml.readElementText().toLongLong();
            else if (xml.name() == QLatin1String("ext") && p.width == 0) {
                p.width = xml.attributes().value(QStringLiteral("cx")).toLongLong();
                p.height = xml.attributes().value(QStringLiteral("cy")).toLongLong();
            }
        }
    }
    return look;
}

} // namespace kuta::test
