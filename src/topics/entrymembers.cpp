// The question-topic entry members and what their windows share.
#include "topics/entrymembers.h"

#include "platform/dao/dao.h"
#include "platform/text/turkish.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace kuta::topics {

namespace {

// Builds each entry member once, as a function-local static, and gives the entry windows helpers
// that read a topic code list, fill and read choice boxes by code, and filter focus and space-bar
// events. A subject member gets one map column per subject and booklet, named by the subject's
// prefix and the booklet letter. The DBS member instead ties six booklets to fixed columns. Codes
// are compared only after FoldTurkish on both sides. The map table name is the member's prefix
// plus the current exam number of its exam type.
struct Subject
{
    const char* name;
    const char* prefix;
};
// The order here is the subject order; subjectMember takes the first `subjects` entries, so
// KonuGirisY (4) has no "Yab. Dil".
const Subject kSubjects[] = {
    {"Türkçe", "Tur"}, {"Matematik", "Mat"}, {"Fen", "Fen"}, {"Sosyal", "Sos"}, {"Yab. Dil", "Ing"}};

// A member whose map has a column per subject (the first `subjects` of kSubjects) and
// booklet: the subject's prefix and the booklet's letter.
EntryMember subjectMember(const char* formName, app::ExamType type, const char* mapPrefix,
                          const char* codeList, int questions, int subjects, const QString& booklets)
{
    EntryMember e;
    e.formName = QString::fromLatin1(formName);
    e.caption = QStringLiteral("Konu Madde Girişi");
    e.type = type;
    e.mapPrefix = QString::fromLatin1(mapPrefix);
    e.codeList = QString::fromLatin1(codeList);
    e.questions = questions;
    // For 30 questions this gives 15 boxes per column; for 40 it gives 20.
    e.rows = questions / 2; // two columns of boxes
    for (const QChar b : booklets)
        e.booklets << QString(b);
    // Columns go subject by subject, then booklet: five subjects over "AB" give TurA, TurB, MatA,
    // MatB and so on, ten columns in all.
    for (int s = 0; s < subjects; ++s) {
        e.subjects << QString::fromUtf8(kSubjects[s].name);
        for (const QString& b : e.booklets)
            e.columns.push_back({e.subjects.last(), b, QLatin1String(kSubjects[s].prefix) + b});
    }
    return e;
}

} // namespace

const EntryMember& konuGirisMember()
{
    static const EntryMember m =
        subjectMember("KonuGiris", app::ExamType::Fen, "Konu", "Konular", 30, 5, QStringLiteral("AB"));
    return m;
}

const EntryMember& konuGirisYMember()
{
    static const EntryMember m =
        subjectMember("KonuGirisY", app::ExamType::Ygs, "KonuY", "KonularY", 40, 4, QStringLiteral("ABCDE"));
    return m;
}

const EntryMember& konuDbsMember()
{
    static const EntryMember m = [] {
        EntryMember e;
        e.formName = QStringLiteral("KonuDBS");
        e.caption = QStringLiteral("Konu Bilgi Girişi");
        e.type = app::ExamType::Dbs;
        e.db = app::WhichDb::Dbs;
        e.mapPrefix = QStringLiteral("KonuD");
        e.codeList = QStringLiteral("Konular");
        e.questions = 120;
        e.rows = 20;
        e.booklets = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                      QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
        // Booklets A to E in TurA..TurE, F in MatA, as the DBS evaluation reads them.
        const QStringList columns{"TurA", "TurB", "TurC", "TurD", "TurE", "MatA"};
        // The subject of each column is left empty, since the DBS window has no subject box.
        for (int b = 0; b < 6; ++b)
            e.columns.push_back({QString(), e.booklets[b], columns[b]});
        return e;
    }();
    return m;
}

std::vector<TopicChoice> readTopicList(dao::Database* db, const QString& table)
{
    std::vector<TopicChoice> topics;
    // A null database or a missing table gives the empty list without opening anything.
    auto rs = db && db->tableExists(table) ? db->openTable(table) : nullptr;
    if (!rs)
        return topics;
    rs->setIndex(QStringLiteral("E_GrNo"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString name = rs->text(QStringLiteral("E_GrAd")).trimmed();
        // Only the name is trimmed; the code and subject are kept as read.
        if (!name.isEmpty())
            topics.push_back({rs->text(QStringLiteral("E_GrNo")), name, rs->text(QStringLiteral("E_Ders"))});
    }
    return topics;
}

void fillTopicBox(QComboBox* box, const std::vector<TopicChoice>& topics)
{
    // The pointers are sorted and the list is not, so callers keep the E_GrNo order; stable_sort
    // keeps that order among equal names.
    std::vector<const TopicChoice*> sorted;
    for (const TopicChoice& t : topics)
        sorted.push_back(&t);
    std::stable_sort(sorted.begin(), sorted.end(), [](const TopicChoice* a, const TopicChoice* b) {
        return text::CompareTurkish(a->name, b->name) < 0;
    });
    box->clear();
    for (const TopicChoice* t : sorted)
        box->addItem(t->name, t->code);
    // Every fill leaves the box with no entry chosen.
    box->setCurrentIndex(-1);
}

QString listedCode(const std::vector<TopicChoice>& topics, const QString& code)
{
    if (code.trimmed().isEmpty())
        return {};
    // The code is folded once; the first topic that matches wins, and its own spelling is
    // returned.
    const QString folded = text::FoldTurkish(code);
    for (const TopicChoice& t : topics)
        if (text::FoldTurkish(t.code) == folded)
            return t.code;
    return {};
}

void chooseCode(QComboBox* box, const QString& code)
{
    int chosen = -1;
    if (!code.trimmed().isEmpty()) {
        const QString folded = text::FoldTurkish(code);
        // The `chosen < 0` test stops the loop at the first matching entry.
        for (int i = 0; i < box->count() && chosen < 0; ++i)
            if (text::FoldTurkish(box->itemData(i).toString()) == folded)
                chosen = i;
    }
    box->setCurrentIndex(chosen);
}

QString chosenCode(const QComboBox* box)
{
    // The index test makes an emptied box give an empty code instead of the data of an old entry.
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

bool entersBox(const QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // These two reasons mark the focus coming back from the box's own list or from reactivation of
    // the window, not a real entry.
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

bool spaceEmptiesBox(QEvent* event, QComboBox* box, const std::function<void()>& emptied)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space)
        return false;
    // The press is also reported as handled so it never opens the list; only the release empties
    // the box.
    if (event->type() == QEvent::KeyRelease) {
        box->setCurrentIndex(-1);
        emptied();
    }
    return true;
}

QString mapTableName(const app::AppState& state, const EntryMember& member)
{
    const QString examNo = state.exam(member.type).examNo;
    // With no exam number the table name is empty, and callers pass it on as it is.
    return examNo.isEmpty() ? QString() : member.mapPrefix + examNo;
}

dao::Database* entryDatabase(app::AppState& state, const EntryMember& member)
{
    // Only a member marked for the DBS database reads and writes DbsDb; every other member uses
    // MainDb.
    return member.db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
}

} // namespace kuta::topics
