// The question-topic entry members and what their windows share.
#include "topics/entrymembers.h"

#include "app/anawidgets.h"
#include "platform/dao/dao.h"
#include "platform/text/turkish.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace kuta::topics {

namespace {

struct Subject
{
    const char* name;
    const char* prefix;
};
const Subject kSubjects[] = {
    {"Türkçe", "Tur"}, {"Matematik", "Mat"}, {"Fen", "Fen"}, {"Sosyal", "Sos"}, {"Yab. Dil", "Ing"}};

// The rule table of a map with subjects: the subject's prefix and the booklet's letter.
std::vector<MapColumn> subjectColumns(int subjects, const QStringList& booklets)
{
    std::vector<MapColumn> rules;
    for (int s = 0; s < subjects; ++s)
        for (const QString& b : booklets)
            rules.push_back(
                {QString::fromUtf8(kSubjects[s].name), b, QLatin1String(kSubjects[s].prefix) + b});
    return rules;
}

QStringList subjectNames(int subjects)
{
    QStringList names;
    for (int s = 0; s < subjects; ++s)
        names << QString::fromUtf8(kSubjects[s].name);
    return names;
}

} // namespace

const EntryMember& konuGirisMember()
{
    static const EntryMember m = [] {
        EntryMember e;
        e.formName = QStringLiteral("KonuGiris");
        e.caption = QStringLiteral("Konu Madde Girişi");
        e.type = app::ExamType::Fen;
        e.mapPrefix = QStringLiteral("Konu");
        e.codeList = QStringLiteral("Konular");
        e.questions = 30;
        e.rows = 15;
        e.subjects = subjectNames(5);
        e.booklets = {QStringLiteral("A"), QStringLiteral("B")};
        e.columns = subjectColumns(5, e.booklets);
        return e;
    }();
    return m;
}

const EntryMember& konuGirisYMember()
{
    static const EntryMember m = [] {
        EntryMember e;
        e.formName = QStringLiteral("KonuGirisY");
        e.caption = QStringLiteral("Konu Madde Girişi");
        e.type = app::ExamType::Ygs;
        e.mapPrefix = QStringLiteral("KonuY");
        e.codeList = QStringLiteral("KonularY");
        e.questions = 40;
        e.rows = 20;
        e.subjects = subjectNames(4);
        e.booklets = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                      QStringLiteral("E")};
        e.columns = subjectColumns(4, e.booklets);
        return e;
    }();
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
        for (int b = 0; b < 6; ++b)
            e.columns.push_back({QString(), e.booklets[b], columns[b]});
        return e;
    }();
    return m;
}

std::vector<TopicChoice> readTopicList(dao::Database* db, const QString& table)
{
    std::vector<TopicChoice> topics;
    auto rs = db && db->tableExists(table) ? db->openTable(table) : nullptr;
    if (!rs)
        return topics;
    rs->setIndex(QStringLiteral("E_GrNo"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString name = rs->text(QStringLiteral("E_GrAd")).trimmed();
        if (!name.isEmpty())
            topics.push_back({rs->text(QStringLiteral("E_GrNo")), name, rs->text(QStringLiteral("E_Ders"))});
    }
    return topics;
}

void fillTopicBox(QComboBox* box, const std::vector<TopicChoice>& topics)
{
    std::vector<const TopicChoice*> sorted;
    for (const TopicChoice& t : topics)
        sorted.push_back(&t);
    std::stable_sort(sorted.begin(), sorted.end(), [](const TopicChoice* a, const TopicChoice* b) {
        return text::CompareTurkish(a->name, b->name) < 0;
    });
    box->clear();
    for (const TopicChoice* t : sorted)
        box->addItem(t->name, t->code);
    box->setCurrentIndex(-1);
}

QString listedCode(const std::vector<TopicChoice>& topics, const QString& code)
{
    if (code.trimmed().isEmpty())
        return {};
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
        for (int i = 0; i < box->count() && chosen < 0; ++i)
            if (text::FoldTurkish(box->itemData(i).toString()) == folded)
                chosen = i;
    }
    box->setCurrentIndex(chosen);
}

QString chosenCode(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

QLabel* addEntryCommand(QWidget* parent, int imageNo, const QString& kind, const QString& caption, int left,
                        int top)
{
    auto* icon = new app::NavIcon(app::commandPicture(kind, ui::twips(480)), QString(), parent);
    icon->setObjectName(QStringLiteral("Image%1").arg(imageNo));
    icon->setGeometry(ui::twipsRect(left, top, 480, 480));
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("lblImage%1").arg(imageNo));
    ui::placeTwips(label, left + 540, top + 112, 1215, 255);
    return icon;
}

QString mapTableName(const app::AppState& state, const EntryMember& member)
{
    const QString examNo = state.exam(member.type).examNo;
    return examNo.isEmpty() ? QString() : member.mapPrefix + examNo;
}

dao::Database* entryDatabase(app::AppState& state, const EntryMember& member)
{
    return member.db == app::WhichDb::Dbs ? state.DbsDb.get() : state.MainDb.get();
}

bool saveColumnAndSay(QWidget* window, app::AppState& state, const EntryMember& member, const QString& column,
                      const QStringList& codes)
{
    const QString table = mapTableName(state, member);
    const MapSave saved =
        saveTopicColumn(entryDatabase(state, member), table, state.exam(member.type).examNo, column, codes);
    const QString br = state.messages.LineBreak;
    switch (saved.outcome) {
    case MapOutcome::Done: return true;
    case MapOutcome::NoMap:
    case MapOutcome::NoColumn:
        ui::msgBox(window,
                   QStringLiteral("Bu sınavın konu tablosu%1 açılamadı; hiçbir şey kaydedilmedi.")
                       .arg(table.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(table)),
                   ui::Buttons::Ok, ui::Icon::Warning);
        return false;
    case MapOutcome::WriteFailed:
        ui::msgBox(window,
                   QStringLiteral("Konular kaydedilemedi; tablo olduğu gibi kaldı.") + br + saved.error,
                   ui::Buttons::Ok, ui::Icon::Warning);
        return false;
    }
    return false;
}

} // namespace kuta::topics
