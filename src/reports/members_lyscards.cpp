// The LYS1-LYS4 pre-printed A5 cards: one card per student of the exam's result table,
// beside it the student's nets in the linked YGS exam (or the YGS nets typed into
// OgrenciDB) and in the companion LYS exams chosen in the companion-exam picker, and the
// question counts of every block read from the constants row of its own exam.
//
// Every table is linked from the student number as a left lookup: each own row gives a
// card, a student missing from a linked table gets that block empty, and a student found
// only in a linked table gets no card. A linked slot left unchosen binds no rows; a
// linked exam whose result table is missing does the same and the user is told which
// exam was not evaluated. The cards read nothing into the shared state and apply no
// selection formula another preview may have left: they cover the whole result table in
// the order the user chose.

#include "reports/memberareas.h"

#include "db/layouts.h"
#include "platform/dao/dao.h"
#include "platform/text/vb.h"
#include "platform/ui/dialogs.h"

namespace kuta::reports {

namespace {

// A text object and the constants field it shows.
struct BlockText
{
    const char* object;
    const char* field;
};

// The linked exam of a report table: the YGS exam (lysNo 0) or an LYS companion.
struct Companion
{
    int reportTable;
    int lysNo;
};

// The question counts of one block, from the constants row of its exam: the card's own
// exam (keyValue null) or the linked exam the shared value names.
struct ConstantsBlock
{
    int lysNo; // 0: the YGS constants sabit2; 1..4: sabit3..sabit6
    const char* keyValue;
    std::vector<BlockText> texts;
};

struct LysCard
{
    const char* name;
    int lysNo;
    std::vector<Companion> companions; // the YGS slot and the LYS companions
    std::vector<ConstantsBlock> blocks;
};

const char* const kYgsCounts[] = {"TurSS", "MatSS",   "geoss",   "tarss", "Cogss",
                                  "felss", "fizikss", "kimyass", "biyoss"};

// The YGS block of a card: its nine count cells in the order of the grid's rows.
ConstantsBlock ygsBlock(std::array<const char*, 9> objects)
{
    ConstantsBlock b{0, "LinkedYgsExamNo", {}};
    for (size_t i = 0; i < objects.size(); ++i)
        b.texts.push_back({objects[i], kYgsCounts[i]});
    return b;
}

const QString kLinkedYgs = QStringLiteral("LinkedYgsExamNo");

QString linkedValue(int lysNo)
{
    return lysNo == 0 ? kLinkedYgs : QStringLiteral("LinkedLys%1ExamNo").arg(lysNo);
}

const std::vector<LysCard>& lysCards()
{
    static const std::vector<LysCard> cards = {
        {"PreKarneLYS1yarimMatbu",
         1,
         {{2, 0}, {3, 2}, {4, 3}},
         {ygsBlock(
              {"Text15", "Text16", "Text20", "Text65", "Text66", "Text67", "Text70", "Text71", "Text72"}),
          {1, nullptr, {{"Text64", "MatSS"}, {"Text69", "geoss"}}},
          {2, "LinkedLys2ExamNo", {{"Text9", "Fizss"}, {"Text10", "Kimss"}, {"Text12", "Biyss"}}},
          {3, "LinkedLys3ExamNo", {{"Text13", "TDEss"}, {"Text14", "Cogss"}}}}},
        {"PreKarneLYS2yarimMatbu",
         2,
         {{2, 0}, {3, 1}},
         {ygsBlock({"Text3", "Text4", "Text7", "Text65", "Text66", "Text67", "Text70", "Text71", "Text72"}),
          {2, nullptr, {{"Text64", "Fizss"}, {"Text69", "Kimss"}, {"Text20", "Biyss"}}},
          {1, "LinkedLys1ExamNo", {{"Text8", "MatSS"}, {"Text9", "geoss"}}}}},
        {"PreKarneLYS3yarimMatbu",
         3,
         {{2, 0}, {3, 1}, {4, 4}},
         {ygsBlock({"Text4", "Text3", "Text1", "Text65", "Text66", "Text67", "Text70", "Text71", "Text72"}),
          {3, nullptr, {{"Text64", "TDEss"}, {"Text69", "Cogss"}}},
          {1, "LinkedLys1ExamNo", {{"Text20", "MatSS"}, {"Text7", "geoss"}}},
          {4, "LinkedLys4ExamNo", {{"Text8", "tarss"}, {"Text9", "Cog2ss"}, {"Text10", "felss"}}}}},
        {"PreKarneLYS4yarimMatbu",
         4,
         {{2, 0}, {3, 3}},
         {ygsBlock({"Text64", "Text69", "Text20", "Text65", "Text3", "Text4", "Text7", "Text71", "Text72"}),
          {4, nullptr, {{"Text66", "tarss"}, {"Text67", "Cog2ss"}, {"Text70", "felss"}}},
          {3, "LinkedLys3ExamNo", {{"Text8", "TDEss"}, {"Text9", "Cogss"}}}}},
    };
    return cards;
}

// "... nolu LYS2 sınavı değerlendirilmemiş": the linked exam's block stays empty.
QString linkedNotEvaluatedMessage(const QString& examType, const QString& number)
{
    return QStringLiteral("%1 nolu %2 sınavı değerlendirilmemiş. Karnelerde bu sınavın bölümü boş kalacak.")
        .arg(text::Trim(number), examType);
}

// Opens the linked exam's table "prefix" + number, as held or, when only that table
// exists, without the number's trailing blanks (a number picked from a list keeps them).
bool openLinked(PreviewLoad& load, const QString& prefix, const QString& number, int reportTable)
{
    if (load.open({prefix + number, PreviewDb::Main, "", Opening::AfterCheck, reportTable}))
        return true;
    const QString trimmed = text::RTrim(number);
    return trimmed != number &&
           load.open({prefix + trimmed, PreviewDb::Main, "", Opening::AfterCheck, reportTable});
}

void bindNoRows(PreviewLoad& load, int reportTable)
{
    QStringList fields;
    for (const auto& f : load.report().design().tables.value(reportTable - 1).fields)
        fields.append(f.name);
    load.bindEmpty(reportTable, fields);
}

// Binds every linked slot; returns the linked values whose exams were bound.
QStringList bindCompanions(PreviewLoad& load, const LysCard& card)
{
    QStringList bound;
    for (const Companion& c : card.companions) {
        const QString key = linkedValue(c.lysNo);
        const QString number = load.context().value(key);
        bool opened = false;
        if (text::Trim(number).isEmpty()) {
            // no exam chosen for the slot
        } else if (c.lysNo == 0 && number == QLatin1String("....")) {
            opened = load.open({"OgrenciDB",
                                PreviewDb::Main,
                                "",
                                Opening::AfterCheck,
                                c.reportTable,
                                {},
                                db::ogrenciDbAsYgsResult()});
            if (!opened)
                ui::msgBox(load.window(), missingTableMessage("OgrenciDB"));
        } else {
            const QString prefix =
                c.lysNo == 0 ? QStringLiteral("ygs") : QStringLiteral("lys%1").arg(c.lysNo);
            opened = openLinked(load, prefix, number, c.reportTable);
            if (!opened)
                ui::msgBox(load.window(),
                           linkedNotEvaluatedMessage(c.lysNo == 0 ? QStringLiteral("YGS")
                                                                  : QStringLiteral("LYS%1").arg(c.lysNo),
                                                     number));
        }
        if (opened)
            bound.append(key);
        else
            bindNoRows(load, c.reportTable);
    }
    return bound;
}

void setCounts(PreviewLoad& load, const LysCard& card, const QStringList& bound)
{
    for (const ConstantsBlock& b : card.blocks) {
        const bool own = b.keyValue == nullptr;
        if (!own && !bound.contains(QLatin1String(b.keyValue)))
            continue; // the block of an exam not linked stays empty
        const QString key = own ? load.context().examNumber : load.context().value(QLatin1String(b.keyValue));
        QStringList fields;
        for (const BlockText& t : b.texts)
            fields.append(QLatin1String(t.field));
        const QHash<QString, QString> values = readConstantsTexts(
            load.database(PreviewDb::Main),
            b.lysNo == 0 ? QStringLiteral("sabit2") : QStringLiteral("sabit%1").arg(b.lysNo + 2), key,
            fields);
        for (const BlockText& t : b.texts)
            load.report().setText(t.object, values.value(QLatin1String(t.field)));
    }
}

} // namespace

QHash<QString, QString> readConstantsTexts(dao::Database* db, const QString& table, const QString& examNo,
                                           const QStringList& fields)
{
    QHash<QString, QString> texts;
    if (!db || text::Trim(examNo).isEmpty())
        return texts;
    auto rs = db->openTable(table);
    if (!rs || !rs->setIndex(QStringLiteral("S_NO")) || !rs->seek(QStringLiteral("="), examNo))
        return texts;
    for (const QString& field : fields) {
        const QVariant v = rs->value(field);
        if (v.isNull() || v.toString().isEmpty())
            continue;
        const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ||
                            v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
        texts.insert(field, number ? text::CStrTr(v.toDouble()) : v.toString());
    }
    return texts;
}

void addLysCardMembers(QList<PreviewMember>& out)
{
    for (const LysCard& card : lysCards()) {
        PreviewMember m;
        m.name = card.name;
        m.caption = "Karne";
        m.templateName = QStringLiteral("KarneLYS%1yarimMatbu").arg(card.lysNo);
        m.tables = {{QStringLiteral("lys%1{no}").arg(card.lysNo), PreviewDb::Main, "{sort}"}};
        m.texts = {institutionText("Text32"), examDateText("Text31")};
        m.check = [&card](PreviewLoad& load) { setCounts(load, card, bindCompanions(load, card)); };
        m.prepare = halfCardHooks();
        m.namesUsed = {"Section3"};
        for (const ConstantsBlock& b : card.blocks)
            for (const BlockText& t : b.texts)
                m.namesUsed.append(QLatin1String(t.object));
        out.append(m);
    }
}

} // namespace kuta::reports
