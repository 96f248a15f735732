/*
 * Builds a scored exam in a fresh installation's kbr.mdb, and supplies the deterministic helpers
 * that both exam fixtures share. The ÖSS, YGS and FEN result rows, the topic tallies, the groups,
 * the answer-key copy and the constants all derive from a student's number and a salt through
 * rights and wrongs, so tests can recompute any expected cell. Row builders fill every row before
 * rank adds class and group ranks. insert then writes the rows into tables that the constructor
 * has already created from their layouts. The destructor restores the working folder saved at
 * construction.
 */
#include "exam_fixture.h"

#include "common/installation.h"
#include "db/layouts.h"
#include "db/schema.h"
#include "platform/dao/dao.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <functional>
#include <map>

namespace kuta::reports::test {

// name() indexes this table with student − 1, so student numbers run from 1 to 30.
static const char* const kNames[] = {
    "AKSOY ELİF",  "ARSLAN MERT", "AYDIN ZEYNEP", "BALCI ÖMER", "ÇELİK AYŞE",  "DEMİR CAN",
    "DOĞAN İREM",  "ERDEM BURAK", "GÜLER SELİN",  "GÜNEŞ EMRE", "IŞIK DERYA",  "KARA YUSUF",
    "KAYA MELİS",  "KILIÇ ONUR",  "KOÇ ŞEYMA",    "KURT BERK",  "ÖZDEMİR NAZ", "ÖZTÜRK UMUT",
    "POLAT ECE",   "ŞAHİN KEREM", "ŞİMŞEK DİLA",  "TAŞ ARDA",   "TEKİN BENGÜ", "TUNÇ EGE",
    "UYSAL IRMAK", "VURAL TUNA",  "YALÇIN BUSE",  "YAVUZ ALP",  "YILDIZ ESRA", "YÜCEL KAAN"};

// A count of right answers that spreads over the class: deterministic, 0..questions.
int rights(int student, int salt, int questions)
{
    // The result always lies in 0..questions because of the final modulo. For example, rights(1,
    // 1, 20) = (7 + 5 + 1) % 21 = 13.
    return (student * 7 + salt * 5 + (student * salt) % 11) % (questions + 1);
}

int wrongs(int student, int salt, int questions, int right)
{
    // The result lies in 0..questions − right, so rights plus wrongs never exceed the question
    // count. For example, wrongs(1, 1, 20, 13) = (3 + 1) % 8 = 4.
    return (student * 3 + salt) % (questions - right + 1);
}

// Ranks over the class (1 = highest, equal scores share a rank) and within each group.
void rank(std::vector<QVariantMap>& rows, const QString& score, const QString& rankField,
          const QString& groupRankField, const QString& groupField)
{
    // Each row counts the rows that scored strictly higher, so equal scores share a rank and the
    // next rank skips. Scores 90, 80, 80 and 70 rank 1, 2, 2 and 4. The group rank counts only
    // higher scorers with the same group value. An empty groupRankField skips the group rank.
    for (auto& r : rows) {
        int above = 0, groupAbove = 0;
        for (const auto& o : rows) {
            if (o[score].toDouble() > r[score].toDouble()) {
                ++above;
                if (o[groupField] == r[groupField])
                    ++groupAbove;
            }
        }
        r[rankField] = above + 1;
        if (!groupRankField.isEmpty())
            r[groupRankField] = groupAbove + 1;
    }
}

void insert(dao::Database& db, const QString& table, const std::vector<QVariantMap>& rows)
{
    // ASSERT_TRUE inside this void helper records a fatal failure and returns from insert only;
    // the calling test keeps running.
    auto rs = db.openTable(table);
    ASSERT_TRUE(rs) << table.toStdString();
    for (const auto& row : rows) {
        ASSERT_TRUE(rs->addNew());
        for (auto it = row.begin(); it != row.end(); ++it)
            if (it.value() != QVariant(QString())) { // an empty text stays Null
                ASSERT_TRUE(rs->setValue(it.key(), it.value()))
                    << table.toStdString() << " " << it.key().toStdString();
            }
        ASSERT_TRUE(rs->update()) << db.lastError().toStdString();
    }
}

// Marks as a sheet shows them: right ones as the key, wrong ones in lower case, blanks.
QString marks(const QString& key, int right, int wrong)
{
    // Positions before right copy the key. The next wrong positions get a lower-case letter
    // different from the key ('b' where the key is A, otherwise 'a'). The rest are blanks. Key
    // "ABCDE" with 2 right and 2 wrong gives "ABaa ".
    QString out;
    for (int i = 0; i < key.size(); ++i)
        out += i < right           ? key[i]
               : i < right + wrong ? QChar(key[i].toLower() == 'a' ? 'b' : 'a')
                                   : QChar(' ');
    return out;
}

QString keyOf(int salt, int length)
{
    QString key;
    for (int i = 0; i < length; ++i)
        key += QChar('A' + (i * 3 + salt) % 5);
    return key;
}

namespace {

// Builds the ÖSS rows. Each of the 21 subjects takes the next salt, starting from 1, so no two
// subjects share counts. The first five subjects of each level add into the SAY sums and the rest
// into the SOZ sums. Nets divide wrongs by 4 and are floored at 0.
std::vector<QVariantMap> ossRows()
{
    struct Subject
    {
        const char* prefix;
        int questions;
    };
    const Subject level1[] = {{"MAT1", 30}, {"GEO1", 15}, {"FIZ1", 14}, {"KIM1", 13}, {"BIY1", 13},
                              {"TUR1", 30}, {"TAR1", 12}, {"COG1", 11}, {"FEL1", 7}};
    const Subject level2[] = {{"MAT2", 30}, {"GEO2", 15}, {"FIZ2", 14}, {"KIM2", 13},
                              {"BIY2", 13}, {"TUR2", 24}, {"COG2", 6},  {"PSI2", 5},
                              {"TAR2", 10}, {"UCOG2", 9}, {"SOS2", 5},  {"MAN2", 5}};
    std::vector<QVariantMap> rows;
    for (int s = 1; s <= ExamFixture::kStudents; ++s) {
        QVariantMap r;
        r["s_no"] = "12";
        r["Adi"] = ExamFixture::name(s).left(18);
        r["Grno"] = ExamFixture::group(s);
        r["DERNO"] = ExamFixture::number(s);
        // Every sixth student gets an empty booklet, which insert leaves Null.
        r["KT"] = QStringList{"A", "B", "C", "D", "E", ""}[s % 6];
        r["Bolum"] = QStringList{"A", "B", "C", "1", "2", "3", "X"}[s % 7];
        r["Kimlik"] = QString("1000000%1").arg(s, 4, 10, QChar('0'));
        int salt = 1;
        std::map<QString, double> sums;
        auto subject = [&](const Subject& sub, const QString& section) {
            const int d = rights(s, salt, sub.questions);
            const int y = wrongs(s, salt, sub.questions, d);
            ++salt;
            r[QString(sub.prefix) + "D"] = d;
            r[QString(sub.prefix) + "Y"] = y;
            r[QString(sub.prefix) + "N"] = std::max(0.0, d - y / 4.0);
            sums[section + "D"] += d;
            sums[section + "Y"] += y;
            sums[section + "N"] += std::max(0.0, d - y / 4.0);
        };
        // The SOZ1 subjects total 60 questions (30 + 12 + 11 + 7) and the SAY1 subjects 85.
        for (int i = 0; i < 9; ++i)
            subject(level1[i], i < 5 ? "SAY1" : "SOZ1");
        for (int i = 0; i < 12; ++i)
            subject(level2[i], i < 5 ? "SAY2" : "SOZ2");
        for (const auto& [k, v] : sums)
            r[k] = v;
        r["SAY1PUAN"] = 100 + sums["SAY1N"] * 2.1;
        r["SOZ1PUAN"] = 100 + sums["SOZ1N"] * 2.3;
        r["EA1PUAN"] = 100 + (sums["SAY1N"] + sums["SOZ1N"]) * 1.2;
        r["SAY2PUAN"] = 100 + (sums["SAY1N"] + sums["SAY2N"]) * 1.4;
        r["SOZ2PUAN"] = 100 + (sums["SOZ1N"] + sums["SOZ2N"]) * 1.5;
        r["EA2PUAN"] = 100 + (sums["SAY1N"] + sums["SOZ2N"]) * 1.3;
        // Each answer string covers a 60-character key, and marks stops at the key's length. The
        // level-2 counts are reduced modulo 60 and 10 before marking.
        r["C_Soz1"] = marks(keyOf(1, 30) + keyOf(2, 30), int(sums["SOZ1D"]), int(sums["SOZ1Y"]));
        r["C_Say1"] = marks(keyOf(3, 30) + keyOf(4, 30), int(sums["SAY1D"]), int(sums["SAY1Y"]));
        r["C_Soz2"] = marks(keyOf(5, 30) + keyOf(6, 30), int(sums["SOZ2D"]) % 60, int(sums["SOZ2Y"]) % 10);
        r["C_Say2"] = marks(keyOf(7, 30) + keyOf(8, 30), int(sums["SAY2D"]) % 60, int(sums["SAY2Y"]) % 10);
        rows.push_back(r);
    }
    // Each of the six scores gets der_ and gder_ ranks, for example SAY1PUAN into der_say1 and
    // gder_say1 grouped by Grno.
    for (const char* score : {"say1", "soz1", "ea1", "say2", "soz2", "ea2"}) {
        const QString s = QString(score);
        rank(rows, s.toUpper() + "PUAN", "der_" + s, "gder_" + s, "Grno");
    }
    return rows;
}

// Builds the FEN rows. Salts start at 3 for the earlier exam and 1 for the current one, nets
// divide wrongs by 3, and a subject's score is 100 + 10 × net. Each subject's key uses the salt
// after it has been incremented. Per-unit counts split d and y into thirds for every subject but
// English (I).
std::vector<QVariantMap> fenRows(bool earlier)
{
    const struct
    {
        const char *k, *s;
        int questions;
    } subjects[] = {{"F", "FEN", 20}, {"M", "MAT", 20}, {"T", "TUR", 20}, {"S", "SOS", 20}, {"I", "ING", 10}};
    std::vector<QVariantMap> rows;
    for (int s = 1; s <= ExamFixture::kStudents - (earlier ? 1 : 0); ++s) {
        QVariantMap r;
        r["s_no"] = earlier ? "11" : "12";
        r["E_Adi"] = ExamFixture::name(s);
        r["E_Grno"] = ExamFixture::group(s);
        r["E_DERNO"] = ExamFixture::number(s);
        r["E_TelNo"] = QString("55512%1").arg(s, 5, 10, QChar('0'));
        r["E_TC"] = QString("2000000%1").arg(s, 4, 10, QChar('0'));
        r["E_KT"] = s % 2 ? "A" : "B";
        r["E_Gr2"] = s % 4 < 2 ? "101" : "102";
        double total = 0, totalT = 0, right = 0, all = 0;
        int salt = earlier ? 3 : 1;
        for (const auto& sub : subjects) {
            const int d = rights(s, salt, sub.questions);
            const int y = wrongs(s, salt, sub.questions, d);
            ++salt;
            const double n = std::max(0.0, d - y / 3.0);
            const QString k = sub.k, lower = QString(sub.s).toLower();
            r["E_" + k + "D"] = d;
            r["E_" + k + "Y"] = y;
            r["E_" + k + "N"] = n;
            const double p = 100 + n * 10, pt = 100 + n * 8.5;
            r["E_" + QString(sub.s) + "PUAN"] = p;
            r["E_" + QString(sub.s) + "PUANT"] = pt;
            r[lower + "bas"] = 100.0 * d / sub.questions;
            total += p;
            totalT += pt;
            right += d;
            all += sub.questions;
            const QString key = keyOf(salt, sub.questions);
            const QString keyField = k == "I" ? "DING" : "D" + QString(sub.s);
            r[keyField] = key;
            r["E_CEV" + QString(sub.s)] = marks(key, d, y);
            if (k != "I")
                for (int u = 1; u <= 3; ++u) {
                    const int ud = d * u / 6, uy = y * (4 - u) / 6;
                    r[QString("%1%2d").arg(lower).arg(u)] = ud;
                    r[QString("%1%2y").arg(lower).arg(u)] = uy;
                    r[QString("%1%2n").arg(lower).arg(u)] = std::max(0.0, ud - uy / 3.0);
                }
        }
        r["E_TOPPUAN"] = total / 5;
        r["E_TOPPUANT"] = totalT / 5;
        // topbas is the percentage right over all 90 questions.
        r["topbas"] = 100 * right / all;
        // Group 1 becomes "8-A", 2 becomes "8-B" and 3 becomes "8-C".
        r["GrupAdi"] = QString("8-%1").arg(QChar('A' + ExamFixture::group(s).toInt() - 1));
        rows.push_back(r);
    }
    for (const char* s : {"fen", "mat", "tur", "sos", "ing", "top"})
        rank(rows, QString("E_%1PUAN").arg(s).toUpper(), QString("der_") + s, QString("gder_") + s, "E_Grno");
    rank(rows, "E_TOPPUANT", "E_Top_Der", "E_Top_Gr_Der", "E_Grno");
    return rows;
}

// The YGS result rows: the level-1 counts of the ÖSS rows, six YGS scores with their
// ranks, and answer strings of 100 characters (a blank in every tenth student's last
// marks).
std::vector<QVariantMap> ygsRows()
{
    // Only the ÖSS fields that the ygs12 layout has are copied. Each YGS score is 100 + SAY1N × w0
    // + SOZ1N × w1 with its own pair of weights.
    const db::TableLayout layout = db::ygsResultLayout("ygs12");
    std::vector<QVariantMap> rows;
    for (const QVariantMap& oss : ossRows()) {
        QVariantMap r;
        for (auto it = oss.begin(); it != oss.end(); ++it)
            if (layout.field(it.key()))
                r[it.key()] = it.value();
        const double say = r["SAY1N"].toDouble(), soz = r["SOZ1N"].toDouble();
        const double weights[][2] = {{3.1, 1.2}, {2.8, 1.5}, {1.1, 3.2}, {1.4, 2.9}, {2.2, 2.2}, {2.0, 2.4}};
        for (int i = 0; i < 6; ++i)
            r[QString("YGS%1P").arg(i + 1)] = 100 + say * weights[i][0] + soz * weights[i][1];
        r["C_Soz1"] = marks(keyOf(1, 100), r["SOZ1D"].toInt(), r["SOZ1Y"].toInt());
        r["C_Say1"] = marks(keyOf(3, 100), r["SAY1D"].toInt(), r["SAY1Y"].toInt());
        r["D_Soz1"] = keyOf(1, 100);
        r["D_Say1"] = keyOf(3, 100);
        rows.push_back(r);
    }
    for (int i = 1; i <= 6; ++i)
        rank(rows, QString("YGS%1P").arg(i), QString("der%1").arg(i), QString("gder%1").arg(i), "Grno");
    return rows;
}

} // namespace

// Builds 10 students × 3 topics with 8, 6 and 0 questions. Rights are s % (questions + 1), and
// wrongs are half of the rest, rounded down. Student 7 gets 7 right and 0 wrong on the first
// topic, and 0 right and 3 wrong on the second. A missing code yields an empty text, which insert
// leaves Null.
std::vector<QVariantMap> topicTally(const QStringList& codes)
{
    const int questions[] = {8, 6, 0};
    std::vector<QVariantMap> tally;
    for (int s = 1; s <= 10; ++s)
        for (int t = 0; t < 3; ++t) {
            const int right = questions[t] ? s % (questions[t] + 1) : 0;
            tally.push_back({{"E_DERNO", ExamFixture::number(s)},
                             {"Sec_Kod", codes.value(t)},
                             {"Sor", questions[t]},
                             {"Dog", right},
                             {"Yan", questions[t] ? (questions[t] - right) / 2 : 0}});
        }
    return tally;
}

QString ExamFixture::name(int student)
{
    return QString::fromUtf8(kNames[student - 1]);
}

QString ExamFixture::number(int student)
{
    // Numbers are zero-padded to five digits, so 7 becomes "00007".
    return QString("%1").arg(student, 5, 10, QChar('0'));
}

QString ExamFixture::group(int student)
{
    // Groups cycle 1, 2, 3, so students 1 and 4 share group 1.
    return QString::number((student - 1) % 3 + 1);
}

ExamFixture::ExamFixture(bool earlierExam) : previousFolder(QDir::currentPath())
{
    QString error;
    EXPECT_TRUE(kuta::test::newInstallation(folder.path(), &error)) << error.toStdString();
    dao::Database db;
    EXPECT_TRUE(db.open(folder.file("kbr.mdb")));
    // The tables are created from their layouts before any insert. fen11 is made only for the
    // earlier-exam variant.
    for (const db::TableLayout& layout :
         {db::ossResultLayout("oss12"), db::fenResultLayout("fen12"), db::topicTallyLayout("Madde12")})
        EXPECT_TRUE(db::ops::createTableWhenMissing(&db, layout)) << layout.name.toStdString();
    insert(db, "oss12", ossRows());
    EXPECT_TRUE(db::ops::createTableWhenMissing(&db, db::ygsResultLayout("ygs12")));
    EXPECT_TRUE(db::ops::createTableWhenMissing(&db, db::topicTallyLayout("MaddeY12")));
    insert(db, "ygs12", ygsRows());
    insert(db, "fen12", fenRows(false));
    if (earlierExam) {
        EXPECT_TRUE(db::ops::createTableWhenMissing(&db, db::fenResultLayout("fen11")));
        insert(db, "fen11", fenRows(true));
    }
    EXPECT_TRUE(db.execute("DELETE FROM Gruplar"));
    insert(db, "Gruplar",
           {{{"E_Grno", "1"}, {"E_GrAd", "8-A Sınıfı"}},
            {{"E_Grno", "2"}, {"E_GrAd", "8-B Sınıfı"}},
            {{"E_Grno", "3"}, {"E_GrAd", "8-C Sınıfı"}}});
    // The answer-key copy of the ÖSS exam: one row, keys by booklet, question counts.
    EXPECT_TRUE(db.execute("DELETE FROM GeciciCevap"));
    QVariantMap key{{"S_No", "12"}};
    const char* stems[] = {"Tur1", "Sos1", "Mat1", "Fen1", "Tur2", "Sos2", "Mat2", "Fen2"};
    // Each field name is a stem plus the booklet letter A–E. Its value is the booklet letter, the
    // lower-case stem, and 25 key letters from keyOf(i + b, 30) starting at index 5; Tur1A starts
    // "Atur1".
    for (int b = 0; b < 5; ++b)
        for (int i = 0; i < 8; ++i)
            key[QString(stems[i]) + QChar('A' + b)] =
                QString(QChar('A' + b)) + QString(stems[i]).toLower() + keyOf(i + b, 30).mid(5);
    const std::pair<const char*, const char*> counts[] = {
        {"MatSS", "30"}, {"geoss", "15"}, {"fizikss", "14"}, {"kimyass", "13"}, {"biyoss", "13"},
        {"TurSS", "30"}, {"tarss", "12"}, {"Cogss", "11"},   {"felss", "7"},    {"Mat2", "30"},
        {"Geo2", "15"},  {"fiz2", "14"},  {"kim2", "13"},    {"biy2", "13"},    {"Tur2", "24"},
        {"Cog2", "6"},   {"Psi2", "5"},   {"Tar2", "10"},    {"Ucog2", "9"},    {"Sos2", "5"},
        {"Man2", "5"}};
    for (const auto& [field, value] : counts)
        key[field] = value;
    insert(db, "GeciciCevap", {key});
    insert(db, "sabit1",
           {{{"S_No", "11"}, {"der_adi", "Eski"}, {"funit1", "Yanlış"}},
            {{"S_No", "12"},
             {"der_adi", "Atatürk İlköğretim Okulu"},
             {"funit1", "Madde"},
             {"funit2", "Kuvvet"},
             {"funit3", "Enerji"},
             {"munit1", "Sayılar"},
             {"munit2", "Cebir"},
             {"munit3", "Geometri"},
             {"tunit1", "Sözcük"},
             {"tunit2", "Cümle"},
             {"tunit3", "Paragraf"},
             {"sunit1", "Tarih"},
             {"sunit2", "Coğrafya"},
             {"sunit3", "Vatandaş"}}});
    insert(db, "Konular",
           {{{"E_GrNo", "F01"}, {"E_GrAd", "Maddenin Yapısı"}, {"E_Ders", "Fen"}},
            {{"E_GrNo", "M01"}, {"E_GrAd", "Üslü Sayılar"}, {"E_Ders", "Matematik"}},
            {{"E_GrNo", "T01"}, {"E_GrAd", "Fiilimsiler"}, {"E_Ders", "Türkçe"}}});
    // The Türkçe topic had no questions in this exam.
    insert(db, "Madde12", topicTally({"F01", "M01", "T01"}));
    // The YGS tallies of the first five students on the topics the start-up gives KonularY;
    // Türkçe had no questions.
    std::vector<QVariantMap> ygsTally;
    // The first five students get M with 10 questions, F with 6 and T with 0; Dog is s + 1 and Yan
    // is 1 wherever a topic has questions.
    for (int s = 1; s <= 5; ++s)
        for (const auto& [code, questions] : {std::pair{"M", 10}, {"F", 6}, {"T", 0}})
            ygsTally.push_back({{"E_DERNO", number(s)},
                                {"Sec_Kod", code},
                                {"Sor", questions},
                                {"Dog", questions ? s + 1 : 0},
                                {"Yan", questions ? 1 : 0}});
    insert(db, "MaddeY12", ygsTally);
    // The YGS topic list is created after the tallies have been written.
    db::CreateKonularYTable(&db); // the YGS topic list the program's start-up makes
    db.close();
}

ExamFixture::~ExamFixture()
{
    QDir::setCurrent(previousFolder);
}

// Question counts are handed over as text. Verbal1's 60 and Numeric1's 85 equal the SOZ1 and SAY1
// subject totals. The English count is empty. logoOnLists and listLayoutMode read logo and mode
// each time they are called, and they capture this.
PreviewContext ExamFixture::context(const QString& index, const QString& caption) const
{
    PreviewContext c;
    c.folder = folder.path();
    c.examNumber = "12";
    c.sortIndexName = index;
    c.sortCaption = caption;
    c.institution = "Atatürk İlköğretim Okulu";
    c.examDate = "12.03.2026";
    c.logoOnLists = [this] { return logo; };
    c.listLayoutMode = [this] { return mode; };
    const std::pair<const char*, const char*> counts[] = {
        {"ScienceQuestionCount", "20"},   {"MathQuestionCount", "20"},       {"TurkishQuestionCount", "20"},
        {"SocialQuestionCount", "20"},    {"EnglishQuestionCount", ""},      {"HistoryQuestionCount", "12"},
        {"GeographyQuestionCount", "11"}, {"PhilosophyQuestionCount", "7"},  {"Verbal1QuestionCount", "60"},
        {"GeometryQuestionCount", "15"},  {"PhysicsQuestionCount", "14"},    {"ChemistryQuestionCount", "13"},
        {"BiologyQuestionCount", "13"},   {"Numeric1QuestionCount", "85"},   {"Turkish2QuestionCount", "24"},
        {"Geography2QuestionCount", "6"}, {"Psychology2QuestionCount", "5"}, {"History2QuestionCount", "10"},
        {"Ucog2QuestionCount", "9"},      {"Sociology2QuestionCount", "5"},  {"Logic2QuestionCount", "5"},
        {"Verbal2QuestionCount", "64"},   {"Math2QuestionCount", "30"},      {"Geometry2QuestionCount", "15"},
        {"Physics2QuestionCount", "14"},  {"Chemistry2QuestionCount", "13"}, {"Biology2QuestionCount", "13"},
        {"Numeric2QuestionCount", "85"},  {"LessonName", "Fen Bilgisi"}};
    for (const auto& [k, v] : counts)
        c.values[k] = v;
    return c;
}

} // namespace kuta::reports::test
