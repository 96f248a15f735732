// Field values: Jet's type rules, Null, dates, and the Turkish text order.
#include "daofixture.h"

#include <QDate>

#include <cmath>

using namespace kuta::dao;
using kuta::dao::test::StudentDb;

namespace {

// A table with one field of each type.
struct TypesDb : StudentDb
{
    // The base StudentDb is built first, so db is already usable here. The fields go into the
    // unattached definition, then the table is written with one appendTableDef call.
    TypesDb()
    {
        TableDef def = db.createTableDef("Tipler");
        // T and TZ are both Text(5) and differ only in the third argument: TZ accepts "" and T
        // refuses it.
        for (const Field& f : {text("T", 5), text("TZ", 5, true), memo("M"), byteField("B"), integer("I"),
                               longField("L"), single("S"), doubleField("D"), date("DT"), boolean("BO")})
            def.appendField(f);
        // EXPECT rather than ASSERT: a failure is recorded and construction goes on, and each
        // later openTable("Tipler") in the test then fails.
        EXPECT_TRUE(db.appendTableDef(def));
    }
};

} // namespace

TEST(DaoValues, AssignmentsFollowTheFieldType)
{
    TypesDb t;
    auto rs = t.db.openTable("Tipler");
    // Each row holds a field, the value given to setValue, whether setValue must accept it, and
    // what is read back after saving.
    struct Case
    {
        const char* field;
        QVariant in;
        bool ok;
        QVariant out; // read back after update (when ok)
    };
    // The bounds are checked one past each end: Byte takes 0..255, Integer -32768..32767, and Long
    // up to 2147483647, so 256, 32768 and 2147483648.0 are refused. Numbers written into Text and
    // Memo fields use a decimal comma and a two-digit signed exponent: 63.5 gives "63,5" and
    // 1.5e-7 gives "1,5E-07".
    const std::vector<Case> cases = {
        {"T", "abcde", true, "abcde"},
        {"T", "abcdef", false, {}}, // longer than Text(5)
        {"T", "", false, {}},       // zero length not allowed
        {"TZ", "", true, ""},       // allowed here
        {"T", 12, true, "12"},      // numbers become text in the program's own form
        {"T", 63.5, true, "63,5"},
        {"T", 1e20, true, "1E+20"},
        {"M", -0.25, true, "-0,25"},
        {"M", 0.1 + 0.2, true, "0,3"},
        {"M", 1.5e-7, true, "1,5E-07"},
        {"M", float(12.1f), true, "12,1"},
        {"M", QString(300, u'ş'), true, QString(300, u'ş')},
        {"M", "", false, {}},
        {"B", 255, true, 255},
        {"B", 256, false, {}},
        {"B", -1, false, {}},
        {"I", 32767, true, 32767},
        {"I", -32768, true, -32768},
        {"I", 32768, false, {}},
        {"I", "12", true, 12}, // numeric text converts
        {"I", " 7 ", true, 7},
        {"I", "12a", false, {}},
        {"I", "", false, {}},
        {"I", 2.5, true, 2}, // rounds half to even
        {"I", 3.5, true, 4},
        {"L", 2147483647.0, true, 2147483647},
        {"L", 2147483648.0, false, {}},
        {"D", "3,5", true, 3.5}, // a decimal comma
        {"D", "1e400", false, {}},
        {"S", 0.1, true, double(float(0.1))}, // stored rounded to float
        {"S", 1e39, false, {}},
        {"DT", QDate(2024, 2, 29), true, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"DT", "15.06.2023", true, QDateTime(QDate(2023, 6, 15), QTime(0, 0))},
        {"DT", "yarın", false, {}},
        {"BO", true, true, true},
        {"BO", 0, true, false},
        {"BO", "x", false, {}},
    };
    // Each case adds a row of its own, so a refused value shows up as a Null field in that case's
    // row only.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.in.toString().left(20).toStdString());
        ASSERT_TRUE(rs->addNew());
        // update runs whether or not setValue was accepted, so a refused assignment never stops
        // the row from being saved.
        EXPECT_EQ(rs->setValue(c.field, c.in), c.ok);
        ASSERT_TRUE(rs->update());
        // This moves back to the row update just saved, so value() reads that row and not some
        // other current record.
        ASSERT_TRUE(rs->setBookmark(rs->lastModified()));
        const QVariant back = rs->value(c.field);
        if (c.ok) {
            EXPECT_EQ(back, c.out);
            // Checking typeId as well catches a value of another type that QVariant comparison
            // would still call equal, such as a number read back as a double.
            EXPECT_EQ(back.typeId(), c.out.typeId());
        } else {
            EXPECT_TRUE(back.isNull()); // refused: the row was saved without it
        }
    }
}

// Single 12.1 reads "12,1", not the float's wider decimal expansion, so Single values are
// formatted at float precision.
TEST(DaoValues, NumbersAsTextTakeTheProgramsForm)
{
    TypesDb t;
    auto rs = t.db.openTable("Tipler");
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue("D", 63.5));
    ASSERT_TRUE(rs->setValue("S", 12.1));
    ASSERT_TRUE(rs->setValue("I", -7));
    ASSERT_TRUE(rs->update());
    ASSERT_TRUE(rs->moveFirst());
    EXPECT_EQ(rs->text("D"), "63,5");
    EXPECT_EQ(rs->text("S"), "12,1");
    EXPECT_EQ(rs->text("I"), "-7");
    // While editing, text() already reflects values set but not yet updated: 3e8 shows as "3E+08"
    // before update.
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValue("D", 1e20));
    ASSERT_TRUE(rs->setValue("S", 3e8));
    EXPECT_EQ(rs->text("D"), "1E+20");
    EXPECT_EQ(rs->text("S"), "3E+08");
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(rs->text("D"), "1E+20");
}

TEST(DaoValues, RefusedValueKeepsTheOldOneAndTheRowStillSaves)
{
    TypesDb t;
    auto rs = t.db.openTable("Tipler");
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue("T", "eski"));
    ASSERT_TRUE(rs->setValue("I", 5));
    ASSERT_TRUE(rs->update());
    rs->moveFirst();
    ASSERT_TRUE(rs->edit());
    // The error is cleared so that the check below sees only the error left by the refused
    // setValue.
    t.db.clearError();
    EXPECT_FALSE(rs->setValue("T", "çok uzun"));
    EXPECT_FALSE(t.db.lastError().isEmpty());
    // 40000 is above Integer's 32767. As with T, the old value stays in the edit buffer.
    EXPECT_FALSE(rs->setValue("I", 40000));
    EXPECT_EQ(rs->value("T").toString(), "eski");
    EXPECT_EQ(rs->value("I").toInt(), 5);
    ASSERT_TRUE(rs->setValue("D", 1.25));
    EXPECT_TRUE(rs->update());
    EXPECT_EQ(rs->value("T").toString(), "eski");
    EXPECT_EQ(rs->value("D").toDouble(), 1.25);
}

// Null, empty text and zero are three different values, both in what is stored and in what a find
// matches.
TEST(DaoValues, NullEmptyAndZeroAreDistinct)
{
    TypesDb t;
    auto rs = t.db.openTable("Tipler");
    // There are three rows, tagged by L as 0..2. Row 0 has TZ and I Null; row 1 has TZ "" and I
    // Null; row 2 has TZ Null and I 0.
    const QVariantList tz = {QVariant(), "", QVariant()};
    const QVariantList in = {QVariant(), QVariant(), 0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rs->addNew());
        rs->setValue("TZ", tz[i]);
        rs->setValue("I", in[i]);
        rs->setValue("L", i);
        ASSERT_TRUE(rs->update());
    }
    // Counts matches by starting with findFirst and then calling findNext until it fails. Each
    // successful find moves the current record.
    auto count = [&](const Criteria& c) {
        int n = 0;
        for (bool found = rs->findFirst(c); found; found = rs->findNext(c))
            ++n;
        return n;
    };
    // "=" with a Null value matches Null fields, here rows 0 and 2. An empty text does not match
    // Null.
    EXPECT_EQ(count({{"TZ", "=", QVariant()}}), 2);
    EXPECT_EQ(count({{"TZ", "=", ""}}), 1);
    EXPECT_EQ(count({{"I", "=", 0}}), 1);
    EXPECT_EQ(count({{"I", "=", QVariant()}}), 2);
    EXPECT_EQ(count({{"I", "<>", QVariant()}}), 1);
    // text() turns Null into "", so only value().isNull() tells row 0 apart from row 1.
    rs->moveFirst();
    EXPECT_TRUE(rs->value("TZ").isNull());
    EXPECT_EQ(rs->text("TZ"), "");
    rs->moveNext();
    EXPECT_FALSE(rs->value("TZ").isNull());
    EXPECT_EQ(rs->value("TZ").toString(), "");
}

// Finds on whole-number fields compare with the number as given: neither rounded to
// the field nor refused for being outside its range.
TEST(DaoValues, WholeNumberCriteriaCompareAsGiven)
{
    // Two rows: I=2 with B 200 and L 2000000, and I=3 with B 250 and L 3000000.
    TypesDb t;
    auto rs = t.db.openTable("Tipler");
    for (int i : {2, 3}) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("B", 100 + 50 * i)); // 200, 250
        ASSERT_TRUE(rs->setValue("I", i));
        ASSERT_TRUE(rs->setValue("L", 1000000 * i));
        ASSERT_TRUE(rs->update());
    }
    struct Case
    {
        Criterion criterion;
        int found; // the I of the first row found, 0 for none
    };
    // Some cases traced: I = 2.5 finds nothing, although setValue would round it to 2. "2,5" is
    // read with a decimal comma, so ">=" finds 3. 40000 and -40000 are outside Integer's range but
    // still compare, so both find row 2. B > -1 and L < 3e9 also work beyond their field's range.
    const std::vector<Case> cases = {
        {{"I", "=", 2.5}, 0},   {{"I", "=", 2.0}, 2},       {{"I", ">", 2.6}, 3},
        {{"I", "<", 2.4}, 2},   {{"I", "<>", 2.5}, 2},      {{"I", ">=", "2,5"}, 3},
        {{"I", "<", 40000}, 2}, {{"I", ">", -40000}, 2},    {{"I", "=", 40000}, 0},
        {{"B", "<", 300}, 2},   {{"B", ">", 225.5}, 3},     {{"B", ">", -1}, 2},
        {{"L", "<", 3e9}, 2},   {{"L", ">", 2500000.5}, 3}, {{"L", "=", 2000000.0}, 2},
        {{"I", "=", " 3 "}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            (c.criterion.field + " " + c.criterion.op + " " + c.criterion.value.toString()).toStdString());
        t.db.clearError();
        EXPECT_EQ(rs->findFirst({c.criterion}), c.found != 0);
        // None of these criteria may set an error, even when nothing is found.
        EXPECT_TRUE(t.db.lastError().isEmpty()) << t.db.lastError().toStdString();
        if (c.found) {
            EXPECT_EQ(rs->value("I").toInt(), c.found);
        }
    }
    // Text that is not a number fails the find and sets an error, unlike a number outside the
    // field's range.
    EXPECT_FALSE(rs->findFirst({{"I", "=", "iki"}}));
    EXPECT_FALSE(t.db.lastError().isEmpty());
}

TEST(DaoValues, DatesSortAndCompareAsDates)
{
    TypesDb t;
    auto def = t.db.tableDef("Tipler");
    // The index is added to the table after it was stored, through its definition.
    ASSERT_TRUE(def->appendIndex({"DT", {"DT"}}));
    auto rs = t.db.openTable("Tipler");
    const QList<QDateTime> dates = {
        QDateTime(QDate(2023, 12, 1), QTime(8, 30)), QDateTime(QDate(999, 1, 2), QTime()),
        QDateTime(QDate(2023, 2, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 1), QTime(0, 0))};
    for (const QDateTime& d : dates) {
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("DT", d));
        ASSERT_TRUE(rs->update());
    }
    ASSERT_TRUE(rs->setIndex("DT"));
    QList<QDateTime> order;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        order << rs->value("DT").toDateTime();
    // The year-999 row comes first and the times order rows on the same date, so the index orders
    // by date value and not by the text form.
    EXPECT_EQ(order, QList<QDateTime>({dates[1], dates[2], dates[0], dates[3]}));
    // The seek lands on the first key not below 1 June 2023: the 1 December 08:30 row.
    EXPECT_TRUE(rs->seek(">=", QDate(2023, 6, 1)));
    EXPECT_EQ(rs->value("DT").toDateTime(), dates[0]);
    EXPECT_EQ(rs->text("DT"), "01.12.2023 08:30:00");
    // Both the year-999 row and the 1 February 2023 row match; the one found is the year-999 row.
    EXPECT_TRUE(rs->findFirst({{"DT", "<", QDate(2023, 3, 1)}}));
    EXPECT_EQ(rs->value("DT").toDateTime(), dates[1]);
}

TEST(DaoValues, TurkishOrderWithoutCase)
{
    StudentDb s;
    for (const char* name : {"Çelik", "Cem", "Ceyda", "İnce", "Irmak", "Işık", "ılgaz", "iğde", "Zeki",
                             "Ümit", "Uğur", "ağaç", "Âdem", "12", "1 2"})
        s.add(QString::fromUtf8(name), 1);
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    // Digits come before letters, and "1 2" before "12". Â sorts with A, and C before Ç. Dotless
    // ı/I is one letter and comes before dotted i/İ, so ılgaz, Irmak, Işık follow each other by
    // their next letters. Ü comes after U.
    EXPECT_EQ(StudentDb::column(*rs, "E_ADI"),
              QStringList({"1 2", "12", "Âdem", "ağaç", "Cem", "Ceyda", "Çelik", "ılgaz", "Irmak", "Işık",
                           "iğde", "İnce", "Uğur", "Ümit", "Zeki"}));
    // The same order from a query.
    auto q = s.db.openQuery("select * from [Ogrenci] where [E_ADI] >= ? order by [E_ADI] desc", {"ırmak"});
    ASSERT_TRUE(q);
    EXPECT_EQ(StudentDb::column(*q, "E_ADI"),
              QStringList({"Zeki", "Ümit", "Uğur", "İnce", "iğde", "Işık", "Irmak"}));
}

TEST(DaoValues, TextEqualityIgnoresCaseAndTrailingBlanks)
{
    StudentDb s;
    s.add("Irmak", 1);
    s.add("İSTANBUL", 2);
    s.add("12  ", 3);
    s.add("Âşık", 4);
    s.add("istanbul", 5);
    auto rs = s.db.openTable("Ogrenci");
    ASSERT_TRUE(rs->setIndex("E_ADI"));
    struct Case
    {
        const char* key;
        int no; // 0: no match
    };
    for (const Case& c :
         {Case{"ırmak", 1}, Case{"IRMAK", 1}, Case{"irmak", 0}, Case{"istanbul", 2}, Case{"ISTANBUL", 0},
          Case{"12", 3}, Case{"12   ", 3}, Case{" 12", 0}, Case{"AŞIK", 4}, Case{"aşik", 0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(rs->seek("=", QString::fromUtf8(c.key)), c.no != 0);
        // A failed seek sets noMatch, and a successful one clears it.
        EXPECT_EQ(rs->noMatch(), c.no == 0);
        if (c.no) {
            EXPECT_EQ(rs->value("E_NO").toInt(), c.no); // first of equal keys in table order
        }
        EXPECT_EQ(rs->findFirst({{"E_ADI", "=", QString::fromUtf8(c.key)}}), c.no != 0);
        if (c.no) {
            EXPECT_EQ(rs->value("E_NO").toInt(), c.no);
        }
    }
}

TEST(DaoValues, LikeWithJetWildcards)
{
    StudentDb s;
    for (const char* name : {"Işıl", "ışık", "İpek", "Ali Can", "Ali", "Ayla7"})
        s.add(QString::fromUtf8(name), 1);
    auto rs = s.db.openTable("Ogrenci");
    auto matches = [&](const char* pattern) {
        QStringList out;
        const Criteria c = {{"E_ADI", "Like", QString::fromUtf8(pattern)}};
        for (bool f = rs->findFirst(c); f; f = rs->findNext(c))
            out << rs->text("E_ADI");
        return out.join(',');
    };
    // * matches any run of characters and ? matches one. Both patterns find the two names in
    // either case.
    EXPECT_EQ(matches("ışı*"), "Işıl,ışık");
    EXPECT_EQ(matches("IŞI?"), "Işıl,ışık");
    // Dotted i matches İpek only, not the dotless Işıl or ışık.
    EXPECT_EQ(matches("i*"), "İpek");
    EXPECT_EQ(matches("Ali*"), "Ali Can,Ali");
    EXPECT_EQ(matches("Ali"), "Ali");
    // # stands for one digit.
    EXPECT_EQ(matches("*#"), "Ayla7");
    EXPECT_EQ(matches("[A-B]*"), "Ali Can,Ali,Ayla7");
    // [!A] matches one character that is not A.
    EXPECT_EQ(matches("[!A]*"), "Işıl,ışık,İpek");
    // % has no special meaning here, so it matches only a name that is literally "%", and there is
    // none.
    EXPECT_EQ(matches("%"), "");
}

// A half of a surrogate pair without its other half is stored as U+FFFD on every way
// into the database (a recordset, a bound value, the text of a statement) and never takes
// the next character with it; a NUL stays in its text, which is read back whole. A text
// that begins with what UTF-16 takes for a byte-order mark is stored as given: U+FEFF
// kept, U+FFFE (wherever it stands) as U+FFFD, never the rest byte-swapped.
TEST(DaoValues, TextsAreStoredCharacterForCharacter)
{
    // The four UTF-8 bytes give one character beyond U+FFFF, which QString holds as a valid
    // surrogate pair.
    const QString low(QChar(0xDC00)), high(QChar(0xD800));
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString nul(QChar(u'\0'));
    struct Case
    {
        QString in, stored;
    };
    const std::vector<Case> cases{
        {"low" + low + "only", QStringLiteral("low\uFFFDonly")},
        {high + "a", QStringLiteral("\uFFFDa")},
        {"son" + high, QStringLiteral("son\uFFFD")},
        {low + high + pair, QStringLiteral("\uFFFD\uFFFD") + pair},
        {"a" + nul + "b", "a" + nul + "b"},
        {QStringLiteral("\uFFFEALİ"), QStringLiteral("\uFFFDALİ")},
        {QStringLiteral("\uFEFFALİ"), QStringLiteral("\uFEFFALİ")},
        {QStringLiteral("\uFEFF\uFEFF"), QStringLiteral("\uFEFF\uFEFF")},
        {QStringLiteral("\uFEFF"), QStringLiteral("\uFEFF")},
        {QStringLiteral("VELİ\uFFFE\uFEFF"), QStringLiteral("VELİ\uFFFD\uFEFF")},
    };
    TypesDb t;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in.toUcs4()));
        auto rs = t.db.openTable("Tipler");
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue("M", c.in));
        // value() already returns the replaced text from the edit buffer, before update writes it.
        EXPECT_EQ(rs->value("M").toString(), c.stored); // as it will be stored
        ASSERT_TRUE(rs->update());
        // A second row comes through a bound parameter and is tagged 'b' in TZ.
        ASSERT_TRUE(t.db.execute("INSERT INTO [Tipler] (M, TZ) VALUES (?1, 'b')", {c.in}));
        // A literal in the statement's text (which ends at a NUL).
        const bool literal = !c.in.contains(nul);
        if (literal) {
            ASSERT_TRUE(t.db.execute("INSERT INTO [Tipler] (M, TZ) VALUES ('" + c.in + "', 'c')"));
        }
        // The recordset's row has TZ Null, which sorts before 'b' and 'c' in ascending order, so
        // the rows come back as recordset, bound value, then literal.
        auto back = t.db.openQuery("SELECT M, TZ FROM [Tipler] ORDER BY TZ");
        ASSERT_TRUE(back->moveFirst());
        QStringList got;
        for (; !back->eof(); back->moveNext())
            got << back->value("M").toString();
        ASSERT_EQ(got.size(), literal ? 3 : 2);
        EXPECT_EQ(got[0], c.stored) << "recordset";
        EXPECT_EQ(got[1], c.stored) << "bound value";
        if (literal) {
            EXPECT_EQ(got[2], c.stored) << "statement text";
        }
        // The table is emptied so that the next case's rows are the only ones read back.
        ASSERT_TRUE(t.db.execute("DELETE FROM [Tipler]"));
    }
}

// A Text field and the values a find, a seek and a query compare with keep a leading
// U+FEFF, and take U+FFFE as U+FFFD, as the stored texts do: each finds its own row only.
TEST(DaoValues, ByteOrderMarksInTextFieldsAndCriteria)
{
    StudentDb s;
    const QString bom = QStringLiteral("\uFEFFALİ"), swapped = QStringLiteral("\uFFFEALİ");
    s.add(QStringLiteral("ALİ"), 1);
    s.add(bom, 2);
    s.add(swapped, 3);
    auto rs = s.db.openTable("Ogrenci");
    // The column is read back in table order. U+FFFE has already become U+FFFD, while the leading
    // U+FEFF is kept.
    EXPECT_EQ(StudentDb::column(*rs, "E_ADI"),
              (QStringList{QStringLiteral("ALİ"), bom, QStringLiteral("\uFFFDALİ")}));

    auto numberFound = [&](const QString& name) {
        if (!rs->findFirst({{"E_ADI", "=", name}}))
            return -1;
        return rs->value("E_NO").toInt();
    };
    EXPECT_EQ(numberFound(QStringLiteral("ALİ")), 1);
    EXPECT_EQ(numberFound(bom), 2);
    // The criterion text goes through the same replacement, so both the U+FFFE form and the U+FFFD
    // form find row 3.
    EXPECT_EQ(numberFound(swapped), 3);
    EXPECT_EQ(numberFound(QStringLiteral("\uFFFDALİ")), 3);
    ASSERT_TRUE(rs->findFirst({{"E_ADI", "Like", QStringLiteral("\uFEFF*")}}));
    EXPECT_EQ(rs->value("E_NO").toInt(), 2);
    EXPECT_FALSE(rs->findNext({{"E_ADI", "Like", QStringLiteral("\uFEFF*")}}));

    ASSERT_TRUE(rs->setIndex("E_ADI"));
    ASSERT_TRUE(rs->seek("=", bom));
    EXPECT_EQ(rs->value("E_NO").toInt(), 2);
    ASSERT_TRUE(rs->seek("=", swapped));
    EXPECT_EQ(rs->value("E_NO").toInt(), 3);

    auto query = s.db.openQuery("SELECT E_NO, E_ADI FROM Ogrenci WHERE E_ADI = ?1", {bom});
    ASSERT_TRUE(query && query->moveFirst());
    EXPECT_EQ(query->value("E_NO").toInt(), 2);
    EXPECT_EQ(query->text("E_ADI"), bom);
    // The bound value matched one row only.
    query->moveNext();
    EXPECT_TRUE(query->eof());

    // Edited in place, the text keeps its mark.
    ASSERT_TRUE(rs->seek("=", QStringLiteral("ALİ")));
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(rs->setValue("E_ADI", QStringLiteral("\uFEFFVELİ")));
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(numberFound(QStringLiteral("\uFEFFVELİ")), 1);
    EXPECT_EQ(rs->text("E_ADI"), QStringLiteral("\uFEFFVELİ"));
}
