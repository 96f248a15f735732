// The text and HTML result reports (see resultreports.h).
#include "mail/resultreports.h"

#include "platform/dao/dao.h"
#include "platform/text/codepage.h"
#include "platform/text/vb.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace kuta::mail {

namespace {

// Every line break in both reports is CR LF; the page's heading lines take one each, while the
// rest of the page is written as a single line.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// ---- ResultRow ----

namespace {

// The key a field is found by: its name in lower case, as UTF-8. Names in ASCII (all
// the reports ask for) are lowered in place, without a string made for them.
std::string fieldKey(QAnyStringView name)
{
    std::string key;
    // The visitor runs on the view's own type: a QStringView yields QChars, a Latin-1 or UTF-8
    // view yields chars read as unsigned bytes. Any code of 0x80 or more, including every byte of
    // a multi-byte UTF-8 character, ends the fast path. ASCII letters are lowered by hand, so
    // "E_FENPUAN" gives "e_fenpuan".
    const bool ascii = name.visit([&](auto text) {
        key.reserve(size_t(text.size()));
        for (const auto c : text) {
            char32_t code;
            if constexpr (std::is_same_v<std::remove_cv_t<decltype(c)>, QChar>)
                code = c.unicode();
            else
                code = static_cast<unsigned char>(c);
            if (code >= 0x80)
                return false;
            key += char(code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code);
        }
        return true;
    });
    // A name beyond ASCII is lowered whole by QString. This overwrites whatever the interrupted
    // loop had already put into key.
    if (!ascii)
        key = name.toString().toLower().toStdString();
    return key;
}

} // namespace

// The places of a row's values by field key; a name met twice keeps the later place.
struct ResultRow::Fields
{
    // Maps each field key to its place in the row's values; count is the next place to hand out.
    std::unordered_map<std::string, int> places;
    int count = 0;

    // The count grows even for a repeated key, so places keep matching the values appended one per
    // name; the earlier value stays in values_ but can no longer be found.
    void add(QAnyStringView name) { places[fieldKey(name)] = count++; }
    int find(QAnyStringView field) const
    {
        const auto it = places.find(fieldKey(field));
        return it == places.end() ? -1 : it->second;
    }
};

// The field table is built once, from the recordset's field names in their order, and shared by
// every row this reader makes.
ResultRow::Reader::Reader(const dao::Recordset& rs) : rs_(rs)
{
    auto fields = std::make_shared<Fields>();
    for (const QString& name : rs.fieldNames())
        fields->add(name);
    fields_ = std::move(fields);
}

// With no current record the row has no field table, so every lookup on it gives -1 or nullopt.
// Otherwise the i-th value is read by position, and it goes with the i-th name the Fields
// numbered.
ResultRow ResultRow::Reader::current() const
{
    ResultRow row;
    if (!rs_.hasCurrent())
        return row;
    row.fields_ = fields_;
    row.values_.reserve(fields_->count);
    for (int i = 0; i < fields_->count; ++i)
        row.values_.append(rs_.value(i));
    return row;
}

// Builds a new field table on each call; reading many rows through one Reader builds it once.
ResultRow ResultRow::fromRecordset(const dao::Recordset& rs)
{
    return Reader(rs).current();
}

// QVariantMap walks its keys in sorted order; names and values are added in that same step, so
// their places agree.
ResultRow ResultRow::fromMap(const QVariantMap& values)
{
    ResultRow row;
    auto fields = std::make_shared<Fields>();
    for (auto it = values.begin(); it != values.end(); ++it) {
        fields->add(it.key());
        row.values_.append(it.value());
    }
    row.fields_ = std::move(fields);
    return row;
}

// -1 both for a row without a field table and for a field it lacks.
int ResultRow::place(QAnyStringView field) const
{
    return fields_ ? fields_->find(field) : -1;
}

bool ResultRow::has(QAnyStringView field) const
{
    return place(field) >= 0;
}

// nullopt means the row has no such field, while a present Null comes back as a null QVariant. The
// page treats these two cases differently: a missing field writes nothing, a Null writes only the
// closing.
std::optional<QVariant> ResultRow::value(QAnyStringView field) const
{
    const int at = place(field);
    if (at < 0)
        return std::nullopt;
    return values_[at];
}

// ---- number forms ----

QString plainNumberText(double value)
{
    // Mimics the sign column of a BASIC Str: a negative keeps its "-", a positive gets a leading
    // blank, and a leading zero before the point is dropped. Thus "0.25" becomes " .25", "12"
    // becomes " 12" and "-0.5" becomes "-.5".
    QString s = text::CStrSingle(value);
    if (s.startsWith(u'-')) {
        if (s.startsWith(QLatin1StringView("-0.")))
            s.remove(1, 1);
        return s;
    }
    if (s.startsWith(QLatin1StringView("0.")))
        s[0] = u' ';
    else
        s.prepend(u' ');
    return s;
}

namespace {

// A stored Single as the text report writes it: the number its seven significant
// digits give. The page rounds that number, not the binary value behind it, so that
// both reports agree: a Single 49.9035 is 49.90349960... in binary, which would round
// down to 49,903 while the text report shows 49.9035.
double shownSingle(double v)
{
    // NaN and infinities skip the text round trip and pass through unchanged.
    if (!std::isfinite(v))
        return v;
    return text::Val(text::CStrSingle(v));
}

// The two forms of a number as shown (shownSingle of a stored value, or a sum of such).
QString scoreForm(double shown)
{
    // At least one integer digit and exactly three decimals, in the Turkish form with a decimal
    // comma (49,904 for 49.9035). netForm gives two decimals the same way.
    return text::FormatTr(shown, QStringLiteral("#0.000"));
}

QString netForm(double shown)
{
    return text::FormatTr(shown, QStringLiteral("#0.00"));
}

// Counts use the text report's form, so a count reads the same in both reports.
QString countForm(double v)
{
    return plainNumberText(v);
}

} // namespace

QByteArray reportFileBytes(const QString& text)
{
    // The text goes out in Windows-1254, the charset the page also declares, and gets a closing CR
    // LF, since the report text itself ends with its marker.
    QByteArray bytes = text::encode(text, text::CodePage::Cp1254);
    bytes.append("\r\n");
    return bytes;
}

namespace {

// Appends the text escaped for the page: & < > " become entities.
void appendEscaped(QString& out, QStringView text)
{
    // Only these four characters are replaced; every other character, line breaks included, is
    // copied as it is.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1StringView("&amp;"); break;
        case '<': out += QLatin1StringView("&lt;"); break;
        case '>': out += QLatin1StringView("&gt;"); break;
        case '"': out += QLatin1StringView("&quot;"); break;
        default: out += c;
        }
    }
}

} // namespace

QString htmlEscaped(const QString& text)
{
    QString out;
    // Escaping only lengthens the text, so the plain length is a lower bound worth reserving.
    out.reserve(text.size());
    appendEscaped(out, text);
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

// The report's lines come in this order; a label may repeat (such as "Türkçe Doğru" for both E_TD
// and DTUR), and each line appears on its own when its field is present.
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

// Three blank lines open the report. Each field that exists and is not Null then gives one "label:
// value" line, and the text closes with "---Mesaj Sonu---" and no break after it. For example, a
// number field whose Single text is 12.5 gives its label padded to 23 characters, then ":", then "
// 12.5".
QString textResultReport(const ResultRow& row)
{
    // Each line's label, blank-padded to its colon.
    static const std::vector<QString> labels = [] {
        // The longest label, "Matematik Derece (Grup)", is exactly 23 characters, so every colon
        // stands in the same column; labels are built once, and their indexes match kTextLines.
        std::vector<QString> padded;
        for (const TextLine& line : kTextLines)
            padded.push_back(QString::fromUtf8(line.label).leftJustified(23, u' ') + u':');
        return padded;
    }();
    QString body;
    body.reserve(4000);
    body += kCrLf + kCrLf + kCrLf;
    for (size_t i = 0; i < std::size(kTextLines); ++i) {
        const TextLine& line = kTextLines[i];
        // The field names are plain ASCII, so a Latin-1 view of the UTF-8 text names them exactly.
        const std::optional<QVariant> v = row.value(QLatin1StringView(line.field));
        if (!v || v->isNull())
            continue;
        body += labels[i];
        // Text fields are written as they are, with no escaping, since this report is not markup.
        body += line.number ? plainNumberText(v->toDouble()) : v->toString();
        body += kCrLf;
    }
    body += QStringLiteral("---Mesaj Sonu---");
    return body;
}

// ---- HTML page ----

namespace {

// How a field's value is written: Text escaped, Count as plainNumberText, Score with three
// decimals, Net with two.
enum class Form { Text, Count, Score, Net };

const QString kBoldEnd = QStringLiteral("</B></FONT></TD>");
// Closes a row and opens the next one, whose first cell is always an empty margin cell.
const QString kRowBreak = QStringLiteral("</TR><TR VALIGN=TOP><TD> </TD>");
const QString kSpacer2 = QStringLiteral("<TD COLSPAN=2> </TD>");
const QString kBoldEndSpacer2 = kBoldEnd + kSpacer2;
const QString kRightOpen = QStringLiteral("<TD ALIGN=RIGHT COLSPAN=6><FONT SIZE=2 FACE='Arial'><B>");
const QString kRightOpenNowrap =
    QStringLiteral("<TD ALIGN=RIGHT COLSPAN=6 NOWRAP><FONT SIZE=2 FACE='Arial'><B>");

// The page's text, appended to in place: the markup goes in piece by piece, never
// through strings made for one cell.
class Page
{
public:
    // Keeps a reference to the row, so the Page must not outlive it.
    explicit Page(const ResultRow& row) : row_(row) { text_.reserve(12000); }

    void add(QStringView piece) { text_ += piece; }
    void addEscaped(QStringView value) { appendEscaped(text_, value); }
    // A cell with a label in Arial.
    void arial(int colspan, QStringView label)
    {
        cellOpen(colspan);
        text_ += u"><FONT SIZE=2 FACE='Arial'>";
        text_ += label;
        text_ += u"</FONT></TD>";
    }
    // The opening of a cell whose value is bold.
    void boldOpen(int colspan)
    {
        cellOpen(colspan);
        text_ += u"><FONT SIZE=2 FACE='Arial'><B>";
    }
    // A field's value followed by its closing: nothing when the table lacks the field,
    // the closing alone when the value is Null.
    void field(const char* name, Form form, QStringView closing)
    {
        const std::optional<QVariant> v = row_.value(QLatin1StringView(name));
        if (!v)
            return;
        if (!v->isNull())
            formed(*v, form);
        text_ += closing;
    }
    // A sum of fields in the given form, with the same rules over all its terms.
    void sum(const std::array<const char*, 5>& names, Form form, QStringView closing)
    {
        // A missing term returns before anything is written. A Null term writes the closing
        // without a number. Otherwise the shown values are added, so the total agrees with the
        // cells: nets 12.25 and 7.5 give 19,75.
        double total = 0;
        bool null = false;
        for (const char* name : names) {
            const std::optional<QVariant> v = row_.value(QLatin1StringView(name));
            if (!v)
                return;
            null = null || v->isNull();
            if (!v->isNull())
                total += shownSingle(v->toDouble());
        }
        if (!null)
            formedNumber(total, form);
        text_ += closing;
    }
    QString& text() { return text_; }

private:
    // Leaves the tag open after the number; each caller adds the ">" with its own markup, so 42
    // gives "<TD COLSPAN=42". Twelve chars hold any int with its sign.
    void cellOpen(int colspan)
    {
        text_ += u"<TD COLSPAN=";
        char digits[12];
        const char* end = std::to_chars(std::begin(digits), std::end(digits), colspan).ptr;
        text_ += QLatin1StringView(digits, end);
    }
    void formed(const QVariant& v, Form form)
    {
        // Count writes the raw double the way the text report does, while Score and Net first
        // round through shownSingle.
        if (form == Form::Text)
            appendEscaped(text_, v.toString());
        else if (form == Form::Count)
            text_ += countForm(v.toDouble()); // already the text report's form
        else
            formedNumber(shownSingle(v.toDouble()), form);
    }
    // A number as shown (see shownSingle) in a number form.
    void formedNumber(double shown, Form form)
    {
        // Text and Count both fall to the count form here; sum reaches this with Count, never with
        // Text.
        switch (form) {
        case Form::Text:
        case Form::Count: text_ += countForm(shown); break;
        case Form::Score: text_ += scoreForm(shown); break;
        case Form::Net: text_ += netForm(shown); break;
        }
    }

    const ResultRow& row_;
    QString text_;
};

// Writes the head, then opens the outer table: heading rows 1 to 3 and score rows 4 to 9. From row
// 3 on, each row ends with a label and a bold score, so the right-hand column lists the subject
// scores and the total down the page.
void startPage(Page& p, const PageContext& c)
{
    const QStringView head[] = {
        u"<HTML>",
        u"<HEAD>",
        u"<title>Sınav Sonucu</title>",
        u"<html xmlns='http://www.w3.org/1999/xhtml' dir='ltr' lang='tr-TR'>",
        u"<meta http-equiv='Content-Type' content='text/html; charset=windows-1254' />",
        u"<meta http-equiv='Content-Type' content='text/html; charset=ISO-8859-9' />",
        u"<meta http-equiv='content-language' content='TR'>",
        u"</HEAD>",
        u"<BODY BGCOLOR='FFFFFF'>",
    };
    for (const QStringView line : head) {
        p.add(line);
        p.add(kCrLf);
    }
    // The table stays open; appendAnswerRows closes it.
    p.add(u"<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=2 CELLPADDING=4 BORDER=1>");

    // Heading block, row 1.
    p.add(u"<TR VALIGN=TOP><TD> </TD>");
    p.add(u"<TD COLSPAN=42><FONT SIZE=3 FACE='Arial'><B>");
    p.addEscaped(c.institutionName);
    p.add(kBoldEnd);
    p.add(kSpacer2);
    p.boldOpen(29);
    p.field("GrupAdi", Form::Text, kBoldEnd);
    p.add(kSpacer2);
    p.arial(8, u"Kitapçık");
    p.boldOpen(3);
    p.field("E_KT", Form::Text, kBoldEnd);
    // Row 2.
    p.add(u"<TD> </TD>");
    p.add(kRowBreak);
    p.arial(6, u"GRUP NO");
    p.boldOpen(6);
    p.field("E_Grno", Form::Text, kBoldEnd);
    p.add(u"<TD COLSPAN=3> </TD>");
    p.arial(6, u"DERSANE NO");
    p.boldOpen(6);
    p.field("E_DERNO", Form::Text, kBoldEnd);
    p.add(u"<TD COLSPAN=3> </TD>");
    p.arial(6, u"SINAV NO");
    p.boldOpen(6);
    p.field("s_no", Form::Text, kBoldEndSpacer2);
    p.arial(12, u"SINAV TARİHİ");
    p.boldOpen(6);
    p.addEscaped(c.examDate);
    p.add(kBoldEnd);
    p.add(u"<TD COLSPAN=13> </TD>");
    p.arial(6, u"TOPLAM");
    p.add(u"<TD ALIGN=RIGHT COLSPAN=5 NOWRAP><FONT SIZE=2 FACE='Arial'><B>");
    // The TOPLAM cell shows the context's rowCount in the count form, blank-led like every count.
    p.add(countForm(c.rowCount));
    p.add(kBoldEnd);
    // Row 3.
    p.add(kRowBreak);
    p.arial(6, u"Soyadı Adı");
    p.boldOpen(36);
    p.field("E_Adi", Form::Text, kBoldEnd);
    p.add(kSpacer2);
    // Labels pass into arial unescaped, so "&nbsp" reaches the page as an entity, not as literal
    // text.
    p.arial(6, u"&nbsp");
    p.arial(6, u"Puanı");

    // Score table, row 4: column headings and the science score.
    p.add(u"<TD COLSPAN=30> </TD>");
    p.add(kRowBreak);
    p.arial(6, u"DERS ADI");
    const QStringView headings[] = {u"Fen Bil.", u"Mat.", u"Türkçe", u"Sosyal", u"Yab.Dil.", u"Genel"};
    for (const QStringView heading : headings) {
        p.add(u"<TD ALIGN=RIGHT COLSPAN=6><FONT SIZE=2 FACE='Arial'>");
        p.add(heading);
        p.add(u"</FONT></TD>");
    }
    p.add(kSpacer2);
    p.arial(6, u"Fen Bilgisi");
    p.add(kRightOpenNowrap);
    p.field("E_FENPUAN", Form::Score, kBoldEnd);

    // Row 5: question counts.
    p.add(kRowBreak);
    p.arial(6, u"Soru Sayısı");
    // Each subject's count comes from the context text through Val, and their sum fills the Genel
    // column: "20", "20", "20", "20" and "10" give " 20" four times, " 10", and " 90".
    double countSum = 0;
    for (const QString* count :
         {&c.scienceCount, &c.mathCount, &c.turkishCount, &c.socialCount, &c.englishCount}) {
        const double n = text::Val(*count);
        countSum += n;
        p.add(kRightOpen);
        p.add(countForm(n));
        p.add(kBoldEnd);
    }
    p.add(kRightOpen);
    p.add(countForm(countSum));
    p.add(kBoldEnd);
    p.add(kSpacer2);
    p.arial(6, u"Matematik");
    p.add(kRightOpenNowrap);
    p.field("E_MATPUAN", Form::Score, kBoldEnd);

    // Rows 6 to 8: right, wrong, net.
    struct SubjectRow
    {
        QStringView label;
        Form form;
        std::array<const char*, 5> fields;
        QStringView rightLabel;
        const char* rightScore;
    };
    // The five fields follow the headings' order (Fen, Mat, Türkçe, Sosyal, Yab.Dil.), and their
    // sum fills Genel; the right label and score carry the score column on.
    const SubjectRow rows[] = {
        {u"Doğru Sayısı", Form::Count, {"E_FD", "E_MD", "E_TD", "E_SD", "E_ID"}, u"Türkçe", "E_TURPUAN"},
        {u"Yanlış Sayısı", Form::Count, {"E_FY", "E_MY", "E_TY", "E_SY", "E_IY"}, u"Sosyal", "E_SOSPUAN"},
        {u"Net", Form::Net, {"E_FN", "E_MN", "E_TN", "E_SN", "E_IN"}, u"Yab.Dil.", "E_INGPUAN"},
    };
    for (const SubjectRow& r : rows) {
        p.add(kRowBreak);
        p.arial(6, r.label);
        for (const char* f : r.fields) {
            p.add(kRightOpenNowrap);
            p.field(f, r.form, kBoldEnd);
        }
        p.add(kRightOpenNowrap);
        p.sum(r.fields, r.form, kBoldEnd);
        p.add(kSpacer2);
        p.arial(6, r.rightLabel);
        p.add(kRightOpenNowrap);
        p.field(r.rightScore, Form::Score, kBoldEnd);
    }

    // Row 9: the total score.
    p.add(kRowBreak);
    // Row 9 leaves the whole left block blank, so only the total score stands in it.
    p.arial(42, u"&nbsp");
    p.add(kSpacer2);
    p.arial(6, u"Toplam");
    p.add(kRightOpenNowrap);
    p.field("E_TOPPUANT", Form::Score, kBoldEnd);
    p.add(u"<TD COLSPAN=6> </TD>");
}

void appendAnswerRows(Page& p)
{
    // The 30-digit ruler and the answer strings share Courier New, so the n-th answer character
    // stands under question n's digit.
    const QStringView answerOpen = u"<TD COLSPAN=30><FONT SIZE=2 FACE='Courier New'>";
    const QStringView answerClose = u"</FONT></TD>";
    auto ruler = [&] {
        p.add(answerOpen);
        p.add(u"123456789012345678901234567890");
        p.add(answerClose);
    };
    auto label = [&](QStringView text) { p.arial(12, text); };
    auto answer = [&](const char* field) {
        p.add(answerOpen);
        // A missing answer field leaves its opened cell without content or closing, just as field
        // does.
        p.field(field, Form::Text, answerClose);
    };

    p.add(kRowBreak);
    label(u"Soru No");
    ruler();
    p.add(kSpacer2);
    label(u"Soru No");
    ruler();
    struct Pair
    {
        QStringView leftLabel;
        const char* leftField;
        QStringView rightLabel;
        const char* rightField;
    };
    const Pair pairs[] = {
        {u"Fen Bilgisi (Doğru)", "DFEN", u"Türkçe (Doğru)", "DTUR"},
        {u"Fen Bilgisi (Öğrenci)", "E_CEVFEN", u"Türkçe (Öğrenci)", "E_CEVTUR"},
        {u"Matematik (Doğru)", "DMAT", u"Sosyal (Doğru)", "DSOS"},
        {u"Matematik (Öğrenci)", "E_CEVMAT", u"Sosyal (Öğrenci)", "E_CEVSOS"},
        {u"Yab.Dil. (Doğru)", "DING", {}, nullptr},
        {u"Yab.Dil. (Öğrenci)", "E_CEVING", {}, nullptr},
    };
    for (const Pair& pair : pairs) {
        p.add(kRowBreak);
        label(pair.leftLabel);
        answer(pair.leftField);
        // The foreign-language pairs have no right side, so their rows end after the left answer.
        if (pair.rightField) {
            p.add(kSpacer2);
            label(pair.rightLabel);
            answer(pair.rightField);
        }
    }

    p.add(kRowBreak);
    p.arial(6, u"Baş. Yüzde");
    p.add(kSpacer2);
    const std::pair<QStringView, const char*> rates[] = {{u"Fen Bil.", "fenbas"}, {u"Mat.", "matbas"},
                                                         {u"Türkçe", "turbas"},   {u"Sosyal", "sosbas"},
                                                         {u"Yab Dil.", "ingbas"}, {u"Toplam", "topbas"}};
    for (const auto& [rateLabel, field] : rates) {
        p.arial(6, rateLabel);
        p.add(kRightOpenNowrap);
        // Success rates use the Net form, two decimals.
        p.field(field, Form::Net, kBoldEnd);
    }
    // Ends the last row and the outer table; the chart follows as a separate table.
    p.add(u"</TR>");
    p.add(u"</TABLE>");
}

void appendScoreChart(Page& p, const ResultRow& row, const PageContext& c)
{
    // A white picture cell, 89 wide, spaces the bars; one stands first, one after each column, and
    // one after the green bar.
    const QString white = QStringLiteral("<td><img src='") + chartPictureAddress(c, u"beyaz.jpg") +
                          QStringLiteral("' width = 89></td>");
    auto barPicture = [&](QStringView file) {
        p.add(u"<img src='");
        p.add(chartPictureAddress(c, file));
        p.add(u"' height=");
    };
    // A bar's height in pixels is half the shown score, floored: 450.25 gives 225, written
    // blank-led as "height= 225".
    auto height = [&](double score) { p.add(countForm(std::floor(shownSingle(score) / 2.0))); };

    p.add(u"<center>");
    p.add(u"<table height=350 width=801 border=1>");
    p.add(u"<tr>");
    p.add(white);
    const QStringView colours[] = {u"kirmizi.jpg", u"mavi.jpg", u"sari.jpg"};
    for (int k = 0; k < 3; ++k) {
        const ChartColumn* col = k < int(c.earlier.size()) ? &c.earlier[size_t(k)] : nullptr;
        // An earlier exam that is absent or not found takes a white cell in place of its bar. The
        // colours stay bound to positions: red, blue, yellow.
        if (!col || !col->found) {
            p.add(white);
        } else {
            p.add(u"<td valign='bottom'>");
            barPicture(colours[k]);
            // A score field that exists but is Null gives a bar with no height and no score, yet
            // keeps the "<p>" before the date; a column without a score field shows only its date.
            const bool value = col->hasScore && !col->score.isNull();
            if (value)
                height(col->score.toDouble());
            p.add(u" width = 89><center>");
            if (col->hasScore) {
                if (value)
                    p.add(scoreForm(shownSingle(col->score.toDouble())));
                p.add(u"<p>");
            }
            p.addEscaped(col->dateLabel);
            p.add(u"</center></td>");
        }
        p.add(white);
    }

    p.add(u"<td valign='bottom'>");
    barPicture(u"yesil.jpg");
    // The green bar uses E_TOPPUAN, a field apart from the E_TOPPUANT shown in the score table.
    // When it is missing, field writes neither the score nor the "<p>".
    const std::optional<QVariant> total = row.value(QLatin1StringView("E_TOPPUAN"));
    if (total && !total->isNull())
        height(total->toDouble());
    p.add(u" width = 89>");
    p.add(u"<center>");
    p.field("E_TOPPUAN", Form::Score, u"<p>");
    p.addEscaped(c.examDate);
    p.add(u"</center></td>");
    p.add(white);
    p.add(u"</Tr></TABLE></center>");
    p.add(u"</BODY></HTML>");
}

} // namespace

QString chartPictureContentId(QStringView file)
{
    return file.toString() + QStringLiteral("@kuta.eposta");
}

QString chartPictureAddress(const PageContext& context, QStringView file)
{
    if (context.pictureBase.isEmpty())
        return QStringLiteral("cid:") + chartPictureContentId(file);
    return context.pictureBase + QStringLiteral("/eposta/") + file.toString();
}

QString htmlResultPage(const ResultRow& row, const PageContext& context)
{
    // The order is required: startPage opens the page and the table, appendAnswerRows closes that
    // table, and appendScoreChart closes the body and the page.
    Page page(row);
    startPage(page, context);
    appendAnswerRows(page);
    appendScoreChart(page, row, context);
    return page.text();
}

} // namespace kuta::mail
