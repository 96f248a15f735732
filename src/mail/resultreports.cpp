// The text and HTML result reports (see resultreports.h).
#include "mail/resultreports.h"

#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/vb.h"

#include <array>
#include <cmath>

namespace kuta::mail {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// ---- ResultRow ----

ResultRow ResultRow::fromRecordset(const dao::Recordset& rs)
{
    ResultRow row;
    if (!rs.hasCurrent())
        return row;
    const QStringList names = rs.fieldNames();
    for (int i = 0; i < names.size(); ++i)
        row.values_.insert(names[i].toLower(), rs.value(i));
    return row;
}

ResultRow ResultRow::fromMap(const QVariantMap& values)
{
    ResultRow row;
    for (auto it = values.begin(); it != values.end(); ++it)
        row.values_.insert(it.key().toLower(), it.value());
    return row;
}

bool ResultRow::has(const QString& field) const
{
    return values_.contains(field.toLower());
}

std::optional<QVariant> ResultRow::value(const QString& field) const
{
    const auto it = values_.find(field.toLower());
    if (it == values_.end())
        return std::nullopt;
    return it.value();
}

// ---- number forms ----

QString plainNumberText(double value)
{
    QString s = text::CStrSingle(value);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s.startsWith(u'-') ? s : u' ' + s;
}

namespace {

QString scoreForm(double v)
{
    return text::FormatTr(v, QStringLiteral("#0.000"));
}

QString netForm(double v)
{
    return text::FormatTr(v, QStringLiteral("#0.00"));
}

QString countForm(double v)
{
    return plainNumberText(v);
}

} // namespace

QByteArray reportFileBytes(const QString& text)
{
    return text::encode(text + kCrLf, text::CodePage::Cp1254);
}

QString htmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// ---- text report ----

namespace {

struct TextLine
{
    const char* label; // the label's words, UTF-8
    const char* field;
    bool number;
};

const TextLine kTextLines[] = {
    {"Sınav No", "s_no", false},
    {"Adı Soyadı", "E_Adi", false},
    {"Grup", "E_Grno", false},
    {"Grup Adı", "GrupAdi", false},
    {"No", "E_DERNO", false},
    {"Kitapçık", "E_KT", false},
    {"TC Kimlik no", "E_TC", false},
    {"Türkçe Doğru", "E_TD", true},
    {"Türkçe Yanlış", "E_TY", true},
    {"Türkçe Net", "E_TN", true},
    {"Türkçe Puan", "E_TURPUAN", true},
    {"Sosyal Doğru", "E_SD", true},
    {"Sosyal Yanlış", "E_SY", true},
    {"Sosyal Puan", "E_SOSPUAN", true},
    {"Sosyal Net", "E_SN", true},
    {"Matematik Doğru", "E_MD", true},
    {"Matematik Yanlış", "E_MY", true},
    {"Matematik Net", "E_MN", true},
    {"Matematik Puan", "E_MATPUAN", true},
    {"Fen Doğru", "E_FD", true},
    {"Fen Yanlış", "E_FY", true},
    {"Fen Net", "E_FN", true},
    {"Fen Puan", "E_FENPUAN", true},
    {"Toplam Puan", "E_TOPPUANT", true},
    {"Fen Derece", "der_fen", true},
    {"Matematik Derece", "der_mat", true},
    {"Türkçe Derece", "der_tur", true},
    {"Sosyal Derece", "der_sos", true},
    {"Toplam Derece", "der_top", true},
    {"Fen Derece (Grup)", "gder_fen", true},
    {"Matematik Derece (Grup)", "gder_mat", true},
    {"Türkçe Derece (Grup)", "gder_tur", true},
    {"Sosyal Derece (Grup)", "gder_sos", true},
    {"Toplam Derece (Grup)", "gder_top", true},
    {"Öğr. Cevapları Tür", "E_CEVTUR", false},
    {"Türkçe Doğru", "DTUR", false},
    {"Tür Başarı Yüzdesi", "turbas", true},
    {"Öğr. Cevapları Sos", "E_CEVSOS", false},
    {"Sosyal Doğru", "DSOS", false},
    {"Sos Başarı Yüzdesi", "sosbas", true},
    {"Öğr. Cevapları Mat", "E_CEVMAT", false},
    {"Matematik Doğru", "DMAT", false},
    {"Mat Başarı Yüzdesi", "matbas", true},
    {"Öğr. Cevapları Fen", "E_CEVFEN", false},
    {"Fen Doğru", "DFEN", false},
    {"Fen Başarı Yüzdesi", "fenbas", true},
    {"Öğr. Cevapları İng.", "E_CEVING", false},
    {"İng Doğru", "DING", false},
    {"İng Başarı Yüzdesi", "ingbas", true},
    {"Toplam Başarı Yüzdesi", "topbas", true},
    {"Toplam Derece", "E_Top_Der", true},
    {"Toplam Derece (Grup)", "E_Top_Gr_Der", true},
    {"Yab. Dil Doğru", "E_ID", true},
    {"Yab. Dil Yanlış", "E_IY", true},
    {"Yab. Dil Net", "E_IN", true},
    {"Yab. Dil Puan", "E_INGPUAN", true},
    {"İng Derece", "der_ing", true},
    {"İng Derece (Grup)", "gder_ing", true},
};

} // namespace

QString textResultReport(const ResultRow& row)
{
    QString body = kCrLf + kCrLf;
    for (const TextLine& line : kTextLines) {
        const std::optional<QVariant> v = row.value(QLatin1String(line.field));
        if (!v || v->isNull())
            continue;
        body += QString::fromUtf8(line.label).leftJustified(23, u' ') + u':';
        body += line.number ? plainNumberText(v->toDouble()) : v->toString();
        body += kCrLf;
    }
    return kCrLf + body + QStringLiteral("---Mesaj Sonu---");
}

// ---- HTML page ----

namespace {

enum class Form { Text, Count, Score, Net };

QString formed(const QVariant& v, Form form)
{
    switch (form) {
    case Form::Text: return htmlEscaped(v.toString());
    case Form::Count: return countForm(v.toDouble());
    case Form::Score: return scoreForm(v.toDouble());
    case Form::Net: return netForm(v.toDouble());
    }
    return {};
}

const QString kBoldEnd = QStringLiteral("</B></FONT></TD>");
const QString kRowBreak = QStringLiteral("</TR><TR VALIGN=TOP><TD> </TD>");
const QString kSpacer2 = QStringLiteral("<TD COLSPAN=2> </TD>");

class Page
{
public:
    explicit Page(const ResultRow& row) : row_(row) { text_.reserve(12000); }

    void add(const QString& piece) { text_ += piece; }
    // A field's value followed by its closing: nothing when the table lacks the field,
    // the closing alone when the value is Null.
    void field(const char* name, Form form, const QString& closing)
    {
        const std::optional<QVariant> v = row_.value(QLatin1String(name));
        if (!v)
            return;
        if (!v->isNull())
            text_ += formed(*v, form);
        text_ += closing;
    }
    // A sum of fields in the given form, with the same rules over all its terms.
    void sum(std::initializer_list<const char*> names, Form form, const QString& closing)
    {
        double total = 0;
        bool null = false;
        for (const char* name : names) {
            const std::optional<QVariant> v = row_.value(QLatin1String(name));
            if (!v)
                return;
            null = null || v->isNull();
            if (!v->isNull())
                total += v->toDouble();
        }
        if (!null)
            text_ += formed(total, form);
        text_ += closing;
    }
    QString& text() { return text_; }

private:
    const ResultRow& row_;
    QString text_;
};

QString arial(int colspan, const QString& label)
{
    return QLatin1String("<TD COLSPAN=") + QString::number(colspan) +
           QLatin1String("><FONT SIZE=2 FACE='Arial'>") + label + QLatin1String("</FONT></TD>");
}

QString boldOpen(int colspan)
{
    return QLatin1String("<TD COLSPAN=") + QString::number(colspan) +
           QLatin1String("><FONT SIZE=2 FACE='Arial'><B>");
}

const QString kRightOpen = QStringLiteral("<TD ALIGN=RIGHT COLSPAN=6><FONT SIZE=2 FACE='Arial'><B>");
const QString kRightOpenNowrap =
    QStringLiteral("<TD ALIGN=RIGHT COLSPAN=6 NOWRAP><FONT SIZE=2 FACE='Arial'><B>");

void startPage(Page& p, const PageContext& c)
{
    const QStringList head = {
        QStringLiteral("<HTML>"),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<title>Sınav Sonucu</title>"),
        QStringLiteral("<html xmlns='http://www.w3.org/1999/xhtml' dir='ltr' lang='tr-TR'>"),
        QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=windows-1254' />"),
        QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=ISO-8859-9' />"),
        QStringLiteral("<meta http-equiv='content-language' content='TR'>"),
        QStringLiteral("</HEAD>"),
        QStringLiteral("<BODY BGCOLOR='FFFFFF'>"),
    };
    for (const QString& line : head)
        p.add(line + kCrLf);
    p.add(QStringLiteral("<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=2 CELLPADDING=4 BORDER=1>"));

    // Heading block, row 1.
    p.add(QStringLiteral("<TR VALIGN=TOP><TD> </TD>"));
    p.add(QStringLiteral("<TD COLSPAN=42><FONT SIZE=3 FACE='Arial'><B>"));
    p.add(htmlEscaped(c.institutionName) + kBoldEnd);
    p.add(kSpacer2);
    p.add(boldOpen(29));
    p.field("GrupAdi", Form::Text, kBoldEnd);
    p.add(kSpacer2);
    p.add(arial(8, QStringLiteral("Kitapçık")));
    p.add(boldOpen(3));
    p.field("E_KT", Form::Text, kBoldEnd);
    // Row 2.
    p.add(QStringLiteral("<TD> </TD>") + kRowBreak);
    p.add(arial(6, QStringLiteral("GRUP NO")));
    p.add(boldOpen(6));
    p.field("E_Grno", Form::Text, kBoldEnd);
    p.add(QStringLiteral("<TD COLSPAN=3> </TD>"));
    p.add(arial(6, QStringLiteral("DERSANE NO")));
    p.add(boldOpen(6));
    p.field("E_DERNO", Form::Text, kBoldEnd);
    p.add(QStringLiteral("<TD COLSPAN=3> </TD>"));
    p.add(arial(6, QStringLiteral("SINAV NO")));
    p.add(boldOpen(6));
    p.field("s_no", Form::Text, kBoldEnd + kSpacer2);
    p.add(arial(12, QStringLiteral("SINAV TARİHİ")));
    p.add(boldOpen(6));
    p.add(htmlEscaped(c.examDate) + kBoldEnd);
    p.add(QStringLiteral("<TD COLSPAN=13> </TD>"));
    p.add(arial(6, QStringLiteral("TOPLAM")));
    p.add(QStringLiteral("<TD ALIGN=RIGHT COLSPAN=5 NOWRAP><FONT SIZE=2 FACE='Arial'><B>"));
    p.add(countForm(c.rowCount) + kBoldEnd);
    // Row 3.
    p.add(kRowBreak);
    p.add(arial(6, QStringLiteral("Soyadı Adı")));
    p.add(boldOpen(36));
    p.field("E_Adi", Form::Text, kBoldEnd);
    p.add(kSpacer2 + arial(6, QStringLiteral("&nbsp")));
    p.add(arial(6, QStringLiteral("Puanı")));

    // Score table, row 4: column headings and the science score.
    p.add(QStringLiteral("<TD COLSPAN=30> </TD>") + kRowBreak);
    p.add(arial(6, QStringLiteral("DERS ADI")));
    for (const char* heading : {"Fen Bil.", "Mat.", "Türkçe", "Sosyal", "Yab.Dil.", "Genel"})
        p.add(QStringLiteral("<TD ALIGN=RIGHT COLSPAN=6><FONT SIZE=2 FACE='Arial'>%1</FONT></TD>")
                  .arg(QString::fromUtf8(heading)));
    p.add(kSpacer2);
    p.add(arial(6, QStringLiteral("Fen Bilgisi")));
    p.add(kRightOpenNowrap);
    p.field("E_FENPUAN", Form::Score, kBoldEnd);

    // Row 5: question counts.
    p.add(kRowBreak);
    p.add(arial(6, QStringLiteral("Soru Sayısı")));
    double countSum = 0;
    for (const QString* count :
         {&c.scienceCount, &c.mathCount, &c.turkishCount, &c.socialCount, &c.englishCount}) {
        const double n = text::Val(*count);
        countSum += n;
        p.add(kRightOpen);
        p.add(countForm(n) + kBoldEnd);
    }
    p.add(kRightOpen);
    p.add(countForm(countSum) + kBoldEnd);
    p.add(kSpacer2);
    p.add(arial(6, QStringLiteral("Matematik")));
    p.add(kRightOpenNowrap);
    p.field("E_MATPUAN", Form::Score, kBoldEnd);

    // Rows 6 to 8: right, wrong, net.
    struct SubjectRow
    {
        const char* label;
        Form form;
        std::array<const char*, 5> fields;
        const char* rightLabel;
        const char* rightScore;
    };
    const SubjectRow rows[] = {
        {"Doğru Sayısı", Form::Count, {"E_FD", "E_MD", "E_TD", "E_SD", "E_ID"}, "Türkçe", "E_TURPUAN"},
        {"Yanlış Sayısı", Form::Count, {"E_FY", "E_MY", "E_TY", "E_SY", "E_IY"}, "Sosyal", "E_SOSPUAN"},
        {"Net", Form::Net, {"E_FN", "E_MN", "E_TN", "E_SN", "E_IN"}, "Yab.Dil.", "E_INGPUAN"},
    };
    for (const SubjectRow& r : rows) {
        p.add(kRowBreak);
        p.add(arial(6, QString::fromUtf8(r.label)));
        for (const char* f : r.fields) {
            p.add(kRightOpenNowrap);
            p.field(f, r.form, kBoldEnd);
        }
        p.add(kRightOpenNowrap);
        p.sum({r.fields[0], r.fields[1], r.fields[2], r.fields[3], r.fields[4]}, r.form, kBoldEnd);
        p.add(kSpacer2);
        p.add(arial(6, QString::fromUtf8(r.rightLabel)));
        p.add(kRightOpenNowrap);
        p.field(r.rightScore, Form::Score, kBoldEnd);
    }

    // Row 9: the total score.
    p.add(kRowBreak);
    p.add(arial(42, QStringLiteral("&nbsp")));
    p.add(kSpacer2);
    p.add(arial(6, QStringLiteral("Toplam")));
    p.add(kRightOpenNowrap);
    p.field("E_TOPPUANT", Form::Score, kBoldEnd);
    p.add(QStringLiteral("<TD COLSPAN=6> </TD>"));
}

void appendAnswerRows(Page& p)
{
    const QString answerOpen = QStringLiteral("<TD COLSPAN=30><FONT SIZE=2 FACE='Courier New'>");
    const QString answerClose = QStringLiteral("</FONT></TD>");
    const QString ruler = answerOpen + QStringLiteral("123456789012345678901234567890") + answerClose;
    auto label = [](const char* text) { return arial(12, QString::fromUtf8(text)); };
    auto answer = [&](const char* field) {
        p.add(answerOpen);
        p.field(field, Form::Text, answerClose);
    };

    p.add(kRowBreak);
    p.add(label("Soru No"));
    p.add(ruler);
    p.add(kSpacer2);
    p.add(label("Soru No"));
    p.add(ruler);
    struct Pair
    {
        const char *leftLabel, *leftField, *rightLabel, *rightField;
    };
    const Pair pairs[] = {
        {"Fen Bilgisi (Doğru)", "DFEN", "Türkçe (Doğru)", "DTUR"},
        {"Fen Bilgisi (Öğrenci)", "E_CEVFEN", "Türkçe (Öğrenci)", "E_CEVTUR"},
        {"Matematik (Doğru)", "DMAT", "Sosyal (Doğru)", "DSOS"},
        {"Matematik (Öğrenci)", "E_CEVMAT", "Sosyal (Öğrenci)", "E_CEVSOS"},
        {"Yab.Dil. (Doğru)", "DING", nullptr, nullptr},
        {"Yab.Dil. (Öğrenci)", "E_CEVING", nullptr, nullptr},
    };
    for (const Pair& pair : pairs) {
        p.add(kRowBreak);
        p.add(label(pair.leftLabel));
        answer(pair.leftField);
        if (pair.rightLabel) {
            p.add(kSpacer2);
            p.add(label(pair.rightLabel));
            answer(pair.rightField);
        }
    }

    p.add(kRowBreak);
    p.add(arial(6, QStringLiteral("Baş. Yüzde")));
    p.add(kSpacer2);
    const std::pair<const char*, const char*> rates[] = {{"Fen Bil.", "fenbas"}, {"Mat.", "matbas"},
                                                         {"Türkçe", "turbas"},   {"Sosyal", "sosbas"},
                                                         {"Yab Dil.", "ingbas"}, {"Toplam", "topbas"}};
    for (const auto& [rateLabel, field] : rates) {
        p.add(arial(6, QString::fromUtf8(rateLabel)));
        p.add(kRightOpenNowrap);
        p.field(field, Form::Net, kBoldEnd);
    }
    p.add(QStringLiteral("</TR>"));
    p.add(QStringLiteral("</TABLE>"));
}

void appendScoreChart(Page& p, const ResultRow& row, const PageContext& c)
{
    const QString white =
        QStringLiteral("<td><img src='%1/eposta/beyaz.jpg' width = 89></td>").arg(c.pictureBase);
    auto barPicture = [&](const char* file) {
        return QStringLiteral("<img src='%1/eposta/%2' height=").arg(c.pictureBase, QLatin1String(file));
    };
    auto heightText = [](double score) { return countForm(std::floor(score / 2.0)); };

    p.add(QStringLiteral("<center>"));
    p.add(QStringLiteral("<table height=350 width=801 border=1>"));
    p.add(QStringLiteral("<tr>") + white);
    const char* colours[] = {"kirmizi.jpg", "mavi.jpg", "sari.jpg"};
    for (int k = 0; k < 3; ++k) {
        const ChartColumn* col = k < int(c.earlier.size()) ? &c.earlier[size_t(k)] : nullptr;
        if (!col || !col->found) {
            p.add(white);
        } else {
            p.add(QStringLiteral("<td valign='bottom'>"));
            p.add(barPicture(colours[k]));
            const bool value = col->hasScore && !col->score.isNull();
            if (value)
                p.add(heightText(col->score.toDouble()));
            p.add(QStringLiteral(" width = 89><center>"));
            if (col->hasScore)
                p.add((value ? scoreForm(col->score.toDouble()) : QString()) + QStringLiteral("<p>"));
            p.add(htmlEscaped(col->dateLabel));
            p.add(QStringLiteral("</center></td>"));
        }
        p.add(white);
    }

    p.add(QStringLiteral("<td valign='bottom'>"));
    p.add(barPicture("yesil.jpg"));
    const std::optional<QVariant> total = row.value(QStringLiteral("E_TOPPUAN"));
    if (total && !total->isNull())
        p.add(heightText(total->toDouble()));
    p.add(QStringLiteral(" width = 89>"));
    p.add(QStringLiteral("<center>"));
    p.field("E_TOPPUAN", Form::Score, QStringLiteral("<p>"));
    p.add(htmlEscaped(c.examDate));
    p.add(QStringLiteral("</center></td>") + white);
    p.add(QStringLiteral("</Tr></TABLE></center>"));
    p.add(QStringLiteral("</BODY></HTML>"));
}

} // namespace

QString htmlResultPage(const ResultRow& row, const PageContext& context)
{
    Page page(row);
    startPage(page, context);
    appendAnswerRows(page);
    appendScoreChart(page, row, context);
    return page.text();
}

} // namespace kuta::mail
