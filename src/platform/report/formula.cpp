/*
 * Turns a report formula's text into a tree of Nodes and evaluates that tree for one record at a
 * time. tokenize splits the whole text first, then FormulaParser, a recursive-descent parser,
 * builds the tree and writes into the Formula the fields, formula names, parameter names and
 * distinct summaries the text refers to. Formula::parse catches any ParseError and turns its
 * character position into a line and column message. evaluateNode walks the tree and asks a
 * FormulaContext for fields, previous values, variables, page data and summary results.
 * SummaryAccumulator folds values into the Sum, Average, Count, Maximum and Minimum that summaries
 * produce.
 */
#include "platform/report/formula.h"

#include "platform/report/formula_value.h"
#include "platform/text/turkish.h"
#include "platform/text/vb.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace kuta::report {

namespace detail {

// The operation of a tree node; evaluateNode has a case for each of these, and keyOf writes its
// numeric value into summary keys.
enum class Op {
    Constant,
    Field,
    Previous,
    FormulaRef,
    Parameter,
    RecordNumber,
    PageNumber,
    OnFirstRecord,
    Variable, // reads a number variable
    Declare,  // NumberVar x (reads it, 0 when it has no value yet)
    Assign,   // x := value
    Sequence, // statements; the last one's value
    If,
    Negate,
    Not,
    And,
    Or,
    Add,
    Subtract,
    Multiply,
    Divide,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    // {t.f} = Previous ({t.f}) and {t.f} <> Previous ({t.f}), either way round: kids
    // are the two sides as written.
    SameAsPrevious,
    ChangedFromPrevious,
    Summary, // index = summary number
    IsNull,
    Mid,
    Length,
    Trim,
    Uppercase,
    Round,
    Val,
    ToText,
};

// One node of a parsed formula. Each node owns its kids, so freeing the root frees the whole tree.
struct Node
{
    Op op = Op::Constant;
    QVariant value; // Constant
    QString a, b;   // alias/field, formula or parameter name, variable name (lower case)
    // The position in the Formula's summaries; identical summaries written twice share one index.
    int index = -1; // Summary
    // Kept up to date by adopt, which lets the parser refuse a tree that would recurse too deeply
    // during evaluation or destruction.
    int height = 1; // levels of the tree from here down, this node included
    std::vector<std::unique_ptr<Node>> kids;
};

} // namespace detail

using detail::Node;
using detail::Op;

// ---------------------------------------------------------------------------------------------
// Lexer

namespace {

// For operator tokens, `a` keeps the characters as written so that describe can quote them in
// messages.
enum class Tok {
    End,
    Number,
    String,
    Field,      // {alias.field}: a, b
    FormulaRef, // {@name}: a
    Parameter,  // {?name}: a
    Name,       // identifiers and keywords: a (as written)
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Assign,
    LParen,
    RParen,
    Comma,
    Semicolon,
};

// `pos` is the character offset in the formula text; Formula::parse converts it into a line and
// column.
struct Token
{
    Tok kind = Tok::End;
    int pos = 0;
    double number = 0;
    QString a, b;
};

// Thrown by the tokenizer and the parser, and caught only in Formula::parse.
struct ParseError
{
    int pos;
    QString message;
};

// Names a token for an error message: a number or text by its kind alone, braces rebuilt from
// their parts, and names and operators quoted as written.
QString describe(const Token& t)
{
    switch (t.kind) {
    case Tok::End: return QStringLiteral("formülün sonu");
    case Tok::Number: return QStringLiteral("sayı");
    case Tok::String: return QStringLiteral("metin");
    case Tok::Field: return QStringLiteral("{%1.%2}").arg(t.a, t.b);
    case Tok::FormulaRef: return QStringLiteral("{@%1}").arg(t.a);
    case Tok::Parameter: return QStringLiteral("{?%1}").arg(t.a);
    case Tok::Name: return QStringLiteral("'%1'").arg(t.a);
    default: return QStringLiteral("'%1'").arg(t.a);
    }
}

// Reads the whole text before any parsing starts, so a bad character anywhere fails the formula.
// The vector always ends with one End token, positioned after any trailing blanks, and peek and
// take rely on that token.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    auto isNameStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    while (true) {
        while (i < n && s[i].isSpace())
            ++i;
        Token t;
        t.pos = i;
        if (i >= n) {
            out.push_back(t);
            return out;
        }
        const QChar c = s[i];
        // A number is digits with at most one fractional part, with no exponent and no sign, since
        // minus is a token of its own. A leading dot is allowed before a digit: ".5" reads 0.5,
        // and "1.2.3" gives the two numbers 1.2 and .3.
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            t.kind = Tok::Number;
            t.number = s.mid(i, j - i).toDouble();
            i = j;
        } else if (c == u'"' || c == u'\'') {
            // A quote inside the text is written twice.
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                throw ParseError{i, QStringLiteral("Metin kapanmamış: %1 eksik").arg(c)};
            t.kind = Tok::String;
            t.a = text;
            i = j;
        } else if (c == u'{') {
            // The first closing brace ends the reference; braces do not nest. {@name} refers to a
            // formula and {?name} to a parameter. Anything else is split at its first dot, so
            // {Orders.Total} gives alias Orders and field Total, and {a.b.c} gives alias a and
            // field b.c.
            const int close = int(s.indexOf(u'}', i + 1));
            if (close < 0)
                throw ParseError{i, QStringLiteral("'{' kapanmamış: '}' eksik")};
            const QString inner = s.mid(i + 1, close - i - 1).trimmed();
            if (inner.startsWith(u'@') || inner.startsWith(u'?')) {
                t.kind = inner.startsWith(u'@') ? Tok::FormulaRef : Tok::Parameter;
                t.a = inner.mid(1).trimmed();
                if (t.a.isEmpty())
                    throw ParseError{i, QStringLiteral("Küme parantezinde ad eksik")};
            } else {
                const int dot = int(inner.indexOf(u'.'));
                t.kind = Tok::Field;
                t.a = dot < 0 ? QString() : inner.left(dot).trimmed();
                t.b = dot < 0 ? QString() : inner.mid(dot + 1).trimmed();
                if (t.a.isEmpty() || t.b.isEmpty())
                    throw ParseError{
                        i, QStringLiteral("Alan {tablo.alan} biçiminde yazılmalı: {%1}").arg(inner)};
            }
            i = close + 1;
        } else if (isNameStart(c)) {
            int j = i + 1;
            while (j < n && isNameChar(s[j]))
                ++j;
            t.kind = Tok::Name;
            t.a = s.mid(i, j - i);
            i = j;
        } else {
            // Two-character operators are found by looking one character ahead. A lone ':' or any
            // other unknown character fails at its own position, and "==" becomes two Equal
            // tokens.
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            int len = 1;
            switch (c.unicode()) {
            case '+': t.kind = Tok::Plus; break;
            case '-': t.kind = Tok::Minus; break;
            case '*': t.kind = Tok::Star; break;
            case '/': t.kind = Tok::Slash; break;
            case '=': t.kind = Tok::Equal; break;
            case '(': t.kind = Tok::LParen; break;
            case ')': t.kind = Tok::RParen; break;
            case ',': t.kind = Tok::Comma; break;
            case ';': t.kind = Tok::Semicolon; break;
            case '<':
                if (next == u'>') {
                    t.kind = Tok::NotEqual;
                    len = 2;
                } else if (next == u'=') {
                    t.kind = Tok::LessEqual;
                    len = 2;
                } else {
                    t.kind = Tok::Less;
                }
                break;
            case '>':
                if (next == u'=') {
                    t.kind = Tok::GreaterEqual;
                    len = 2;
                } else {
                    t.kind = Tok::Greater;
                }
                break;
            case ':':
                if (next != u'=')
                    throw ParseError{i, QStringLiteral("':' yerine ':=' bekleniyordu")};
                t.kind = Tok::Assign;
                len = 2;
                break;
            default: throw ParseError{i, QStringLiteral("Beklenmeyen karakter '%1'").arg(c)};
            }
            t.a = s.mid(i, len);
            i += len;
        }
        out.push_back(t);
    }
}

// Only a Name token can match, and the match ignores case, so IF, If and if are one word, while
// the text "if" never is.
bool isWord(const Token& t, const char* word)
{
    return t.kind == Tok::Name && t.a.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Words that cannot name a variable.
bool isReserved(const QString& name)
{
    static const QSet<QString> words = {
        QStringLiteral("if"),           QStringLiteral("then"),       QStringLiteral("else"),
        QStringLiteral("and"),          QStringLiteral("or"),         QStringLiteral("not"),
        QStringLiteral("numbervar"),    QStringLiteral("local"),      QStringLiteral("global"),
        QStringLiteral("shared"),       QStringLiteral("true"),       QStringLiteral("false"),
        QStringLiteral("recordnumber"), QStringLiteral("pagenumber"), QStringLiteral("onfirstrecord"),
    };
    // Compared in lower case, the form variableName stores.
    return words.contains(name.toLower());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parser

class FormulaParser
{
public:
    // Tokenizes in the initializer, so a lexical ParseError already leaves the constructor, inside
    // the try block of Formula::parse.
    FormulaParser(const QString& text, Formula& f) : f_(f), tokens_(tokenize(text)) {}

    // parseSequence stops at End or at ')'. Anything left afterwards is an error, and a stray ')'
    // gets its own message.
    std::unique_ptr<Node> parseAll()
    {
        auto root = parseSequence();
        if (peek().kind != Tok::End) {
            if (peek().kind == Tok::RParen)
                fail(QStringLiteral("Fazladan ')'"));
            fail(QStringLiteral("Beklenmeyen %1").arg(describe(peek())));
        }
        return root;
    }

private:
    Formula& f_;
    std::vector<Token> tokens_;
    // Index of the next token. It never moves past the final End token, so looking beyond the end
    // keeps returning End.
    size_t at_ = 0;
    // A bare name is accepted only after a declaration or assignment earlier in the text. The set
    // has no scopes, so a name declared inside one if branch stays readable after it.
    QSet<QString> variables_; // declared or assigned so far, lower case
    // Set while a summary's argument is parsed, so that a summary nested inside it is refused.
    bool inSummary_ = false;
    // Counts the parseExpression, parseNot and parseUnary frames now open, through DepthGuard.
    int depth_ = 0;

    // Nesting is bounded so that a runaway text cannot exhaust the stack, here or when the
    // tree is evaluated or freed: the parser's own recursion, and the height of the tree,
    // which a long chain of operators (1+1+1…) builds without recursing.
    static constexpr int kMaxHeight = 500;
    // A parent's height is one more than its tallest kid. In a left-deep chain 1+1+…, k additions
    // give height k+1, so 499 additions parse and the 500th fails.
    void adopt(Node& parent, std::unique_ptr<Node> kid)
    {
        parent.height = std::max(parent.height, kid->height + 1);
        parent.kids.push_back(std::move(kid));
        if (parent.height > kMaxHeight)
            fail(QStringLiteral("Formül çok derin iç içe: çok uzun bir işlem zinciri"));
    }

    // Raises the depth on entry and lowers it when the scope ends. More than 200 nested frames
    // fail at the current token.
    struct DepthGuard
    {
        FormulaParser& p;
        explicit DepthGuard(FormulaParser& parser) : p(parser)
        {
            if (++p.depth_ > 200)
                p.fail(QStringLiteral("Formül çok derin iç içe"));
        }
        ~DepthGuard() { --p.depth_; }
    };

    // Clamps to the last token, End, so lookahead past the end is harmless.
    const Token& peek(size_t ahead = 0) const { return tokens_[std::min(at_ + ahead, tokens_.size() - 1)]; }
    Token take()
    {
        Token t = peek();
        if (at_ < tokens_.size() - 1)
            ++at_;
        return t;
    }
    // Blames the token under peek, not the one just taken; callers that must point at an earlier
    // token step at_ back before calling.
    [[noreturn]] void fail(const QString& message) const { throw ParseError{peek().pos, message}; }
    // Consumes a token of the given kind, or fails naming what was wanted and what was found.
    void expect(Tok kind, const QString& what)
    {
        if (peek().kind != kind)
            fail(QStringLiteral("%1 bekleniyordu, %2 bulundu").arg(what, describe(peek())));
        take();
    }

    static std::unique_ptr<Node> node(Op op)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        return n;
    }
    // The left side becomes kids[0] and the right side kids[1]; markChangeTest and evaluation
    // depend on that order.
    std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = node(op);
        adopt(*n, std::move(l));
        adopt(*n, std::move(r));
        return n;
    }

    // Records each alias and field pair once, ignoring case, keeping the first spelling and the
    // order of first use. Fields inside Previous and summary group fields are recorded as well.
    void noteField(const QString& alias, const QString& field)
    {
        for (const auto& p : f_.fields_)
            if (p.first.compare(alias, Qt::CaseInsensitive) == 0 &&
                p.second.compare(field, Qt::CaseInsensitive) == 0)
                return;
        f_.fields_.append({alias, field});
    }
    // Like noteField, for formula and parameter names.
    static void noteName(QStringList& list, const QString& name)
    {
        if (!list.contains(name, Qt::CaseInsensitive))
            list.append(name);
    }

    // statement { ';' statement } [';'] — an empty text or statement list yields Null.
    std::unique_ptr<Node> parseSequence()
    {
        auto seq = node(Op::Sequence);
        while (true) {
            while (peek().kind == Tok::Semicolon)
                take();
            // Stops at ')' so that the parenthesised form and parseAll can each handle it.
            if (peek().kind == Tok::End || peek().kind == Tok::RParen)
                break;
            adopt(*seq, parseExpression());
            if (peek().kind != Tok::Semicolon)
                break;
        }
        // A single statement is returned bare, so "(x)" and "x" build the same tree and give the
        // same summary key.
        if (seq->kids.size() == 1)
            return std::move(seq->kids.front());
        // An empty text or a text of only semicolons becomes a constant holding Null.
        if (seq->kids.empty()) {
            auto null = node(Op::Constant);
            return null;
        }
        return seq;
    }

    // Declarations and assignments are expressions, so they may stand in if branches.
    std::unique_ptr<Node> parseExpression()
    {
        const DepthGuard guard(*this);
        // A scope word is accepted only before NumberVar and is otherwise dropped; the tree keeps
        // no scope, and variables are looked up by name alone.
        if (isWord(peek(), "local") || isWord(peek(), "global") || isWord(peek(), "shared")) {
            if (!isWord(peek(1), "numbervar"))
                fail(QStringLiteral("'%1' sonrasında NumberVar bekleniyordu").arg(peek().a));
            take();
        }
        if (isWord(peek(), "numbervar")) {
            take();
            const QString name = variableName();
            // Registered before the right-hand side is parsed, so "NumberVar x := x + 1" parses,
            // and x reads 0 there while it has no value yet.
            variables_.insert(name);
            if (peek().kind == Tok::Assign) {
                take();
                auto n = node(Op::Assign);
                n->a = name;
                adopt(*n, parseExpression());
                return n;
            }
            auto n = node(Op::Declare);
            n->a = name;
            return n;
        }
        // Two tokens of lookahead tell "x := …" apart from an expression that starts with a name.
        // The right side is parsed as a full expression, so "a := b := 1" assigns from right to
        // left.
        if (peek().kind == Tok::Name && peek(1).kind == Tok::Assign) {
            const QString name = variableName();
            take(); // :=
            // Inserted before the right side is parsed, as for NumberVar, so "x := x + 1" parses
            // without an earlier declaration.
            variables_.insert(name);
            auto n = node(Op::Assign);
            n->a = name;
            adopt(*n, parseExpression());
            return n;
        }
        return parseOr();
    }

    // Lower-cases the name, which makes variables case-insensitive, and refuses the reserved
    // words.
    QString variableName()
    {
        if (peek().kind != Tok::Name)
            fail(QStringLiteral("Değişken adı bekleniyordu, %1 bulundu").arg(describe(peek())));
        if (isReserved(peek().a))
            fail(QStringLiteral("'%1' değişken adı olamaz").arg(peek().a));
        return take().a.toLower();
    }

    // Precedence from loosest to tightest: or, and, not, comparisons, + and -, * and /, unary
    // signs, then primaries. Each binary loop is left-associative.
    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (isWord(peek(), "or")) {
            take();
            l = binary(Op::Or, std::move(l), parseAnd());
        }
        return l;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (isWord(peek(), "and")) {
            take();
            l = binary(Op::And, std::move(l), parseNot());
        }
        return l;
    }

    // Not binds more loosely than a comparison, so "not a = b" means not (a = b). It recurses to
    // allow "not not x".
    std::unique_ptr<Node> parseNot()
    {
        if (isWord(peek(), "not")) {
            const DepthGuard guard(*this);
            take();
            auto n = node(Op::Not);
            adopt(*n, parseNot());
            return n;
        }
        return parseComparison();
    }

    // Comparisons chain from the left, so "a < b < c" compares the truth value of (a < b) with c.
    std::unique_ptr<Node> parseComparison()
    {
        auto l = parseAdditive();
        while (true) {
            Op op;
            switch (peek().kind) {
            case Tok::Equal: op = Op::Equal; break;
            case Tok::NotEqual: op = Op::NotEqual; break;
            case Tok::Less: op = Op::Less; break;
            case Tok::LessEqual: op = Op::LessEqual; break;
            case Tok::Greater: op = Op::Greater; break;
            case Tok::GreaterEqual: op = Op::GreaterEqual; break;
            default: return l;
            }
            take();
            l = binary(op, std::move(l), parseAdditive());
            if (op == Op::Equal || op == Op::NotEqual)
                markChangeTest(*l);
        }
    }

    // A field compared with its own previous value tests for a change between records:
    // it compares as the report's groups compare their values (see evaluation).
    static void markChangeTest(Node& n)
    {
        const Node& x = *n.kids[0];
        const Node& y = *n.kids[1];
        const bool pair =
            (x.op == Op::Field && y.op == Op::Previous) || (x.op == Op::Previous && y.op == Op::Field);
        // The alias and field must match ignoring case. {o.Code} <> Previous ({O.code}) becomes
        // ChangedFromPrevious, while a comparison with another field's Previous stays a plain
        // comparison.
        if (pair && x.a.compare(y.a, Qt::CaseInsensitive) == 0 && x.b.compare(y.b, Qt::CaseInsensitive) == 0)
            n.op = n.op == Op::Equal ? Op::SameAsPrevious : Op::ChangedFromPrevious;
    }

    std::unique_ptr<Node> parseAdditive()
    {
        auto l = parseMultiplicative();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const Op op = take().kind == Tok::Plus ? Op::Add : Op::Subtract;
            l = binary(op, std::move(l), parseMultiplicative());
        }
        return l;
    }

    std::unique_ptr<Node> parseMultiplicative()
    {
        auto l = parseUnary();
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash) {
            const Op op = take().kind == Tok::Star ? Op::Multiply : Op::Divide;
            l = binary(op, std::move(l), parseUnary());
        }
        return l;
    }

    std::unique_ptr<Node> parseUnary()
    {
        // A unary plus adds no node at all. "--5" becomes Negate(Negate(5)), and DepthGuard limits
        // long runs of signs.
        if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
            const DepthGuard guard(*this);
            const bool minus = take().kind == Tok::Minus;
            auto inner = parseUnary();
            if (!minus)
                return inner;
            auto n = node(Op::Negate);
            adopt(*n, std::move(inner));
            return n;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> constant(const QVariant& v)
    {
        auto n = node(Op::Constant);
        n->value = v;
        return n;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        const Token t = peek();
        switch (t.kind) {
        // Every number literal is stored as a double.
        case Tok::Number: take(); return constant(t.number);
        case Tok::String: take(); return constant(t.a);
        case Tok::Field: {
            take();
            noteField(t.a, t.b);
            auto n = node(Op::Field);
            n->a = t.a;
            n->b = t.b;
            return n;
        }
        case Tok::FormulaRef: {
            take();
            noteName(f_.formulas_, t.a);
            auto n = node(Op::FormulaRef);
            n->a = t.a;
            return n;
        }
        case Tok::Parameter: {
            take();
            noteName(f_.parameters_, t.a);
            auto n = node(Op::Parameter);
            n->a = t.a;
            return n;
        }
        case Tok::LParen: {
            take();
            // Empty parentheses are refused here, because parseSequence would otherwise turn them
            // into Null.
            if (peek().kind == Tok::RParen)
                fail(QStringLiteral("Parantezin içi boş"));
            // Parentheses may hold a whole statement list, such as "(x := 1; x + 1)", which
            // evaluates to its last value.
            auto inner = parseSequence();
            expect(Tok::RParen, QStringLiteral("')'"));
            return inner;
        }
        case Tok::Name: return parseName();
        case Tok::End: fail(QStringLiteral("Formül yarım kalmış: bir değer bekleniyordu"));
        default: fail(QStringLiteral("Bir değer bekleniyordu, %1 bulundu").arg(describe(t)));
        }
    }

    // The kids are the condition, the then branch and the optional else branch. Branches are
    // single expressions, so a list of statements needs parentheses. An else binds to the nearest
    // if, because the inner if takes it first.
    std::unique_ptr<Node> parseIf()
    {
        take(); // if
        auto n = node(Op::If);
        adopt(*n, parseExpression());
        if (!isWord(peek(), "then"))
            fail(QStringLiteral("'then' bekleniyordu, %1 bulundu").arg(describe(peek())));
        take();
        adopt(*n, parseExpression());
        if (isWord(peek(), "else")) {
            take();
            adopt(*n, parseExpression());
        }
        return n;
    }

    // The count is checked only after the closing ')' has been consumed. Stepping back one token
    // makes the error point at that ')'.
    std::vector<std::unique_ptr<Node>> arguments(const QString& name, int min, int max)
    {
        std::vector<std::unique_ptr<Node>> args;
        expect(Tok::LParen, QStringLiteral("'%1' sonrasında '('").arg(name));
        if (peek().kind != Tok::RParen) {
            args.push_back(parseExpression());
            while (peek().kind == Tok::Comma) {
                take();
                args.push_back(parseExpression());
            }
        }
        expect(Tok::RParen, QStringLiteral("')'"));
        if (int(args.size()) < min || int(args.size()) > max) {
            --at_; // point at the closing parenthesis
            const QString count =
                min == max ? QString::number(min) : QStringLiteral("%1 ya da %2").arg(min).arg(max);
            fail(
                QStringLiteral("%1 %2 bağımsız değişken alır, %3 verildi").arg(name, count).arg(args.size()));
        }
        return args;
    }

    // Keywords are checked first, then calls, then variables. A name that is none of these fails
    // where it is written, not when the formula is evaluated.
    std::unique_ptr<Node> parseName()
    {
        const Token t = peek();
        const QString word = t.a.toLower();
        if (word == u"if")
            return parseIf();
        if (word == u"true" || word == u"false") {
            take();
            return constant(word == u"true");
        }
        if (word == u"recordnumber") {
            take();
            return node(Op::RecordNumber);
        }
        if (word == u"pagenumber") {
            take();
            return node(Op::PageNumber);
        }
        if (word == u"onfirstrecord") {
            take();
            return node(Op::OnFirstRecord);
        }
        // These words can only follow a value, so meeting one where a value should start is an
        // error.
        if (word == u"then" || word == u"else" || word == u"and" || word == u"or")
            fail(QStringLiteral("Beklenmeyen '%1'").arg(t.a));

        // Maps the lower-case name to the spelling stored in SummaryRef.function, which is what
        // SummaryAccumulator receives.
        static const QHash<QString, QString> summaries = {
            {QStringLiteral("sum"), QStringLiteral("Sum")},
            {QStringLiteral("average"), QStringLiteral("Average")},
            {QStringLiteral("count"), QStringLiteral("Count")},
            {QStringLiteral("maximum"), QStringLiteral("Maximum")},
            {QStringLiteral("minimum"), QStringLiteral("Minimum")},
        };
        struct Function
        {
            Op op;
            int min, max;
        };
        // Each function with its node operation and its smallest and largest argument count; cstr
        // is a second name for totext.
        static const QHash<QString, Function> functions = {
            {QStringLiteral("isnull"), {Op::IsNull, 1, 1}},
            {QStringLiteral("mid"), {Op::Mid, 2, 3}},
            {QStringLiteral("length"), {Op::Length, 1, 1}},
            {QStringLiteral("trim"), {Op::Trim, 1, 1}},
            {QStringLiteral("uppercase"), {Op::Uppercase, 1, 1}},
            {QStringLiteral("round"), {Op::Round, 1, 2}},
            {QStringLiteral("val"), {Op::Val, 1, 1}},
            {QStringLiteral("totext"), {Op::ToText, 1, 1}},
            {QStringLiteral("cstr"), {Op::ToText, 1, 1}},
        };

        // A name followed by '(' is a call. Previous is special-cased because its single argument
        // must be a database field, not an expression.
        if (peek(1).kind == Tok::LParen) {
            take();
            if (word == u"previous") {
                expect(Tok::LParen, QStringLiteral("'('"));
                const Token f = peek();
                if (f.kind != Tok::Field)
                    fail(QStringLiteral(
                        "Previous yalnızca bir veritabanı alanı alır: Previous ({tablo.alan})"));
                take();
                expect(Tok::RParen, QStringLiteral("')'"));
                noteField(f.a, f.b);
                auto n = node(Op::Previous);
                n->a = f.a;
                n->b = f.b;
                return n;
            }
            if (auto s = summaries.find(word); s != summaries.end())
                return parseSummary(*s);
            if (auto fn = functions.find(word); fn != functions.end()) {
                auto n = node(fn->op);
                for (auto& argument : arguments(t.a, fn->min, fn->max))
                    adopt(*n, std::move(argument));
                return n;
            }
            // Steps back to the name so that the error points at the unknown function, not at its
            // '('.
            --at_;
            fail(QStringLiteral("Bilinmeyen işlev '%1'").arg(t.a));
        }
        // A function or summary name used without '(' is refused rather than read as a variable.
        if (summaries.contains(word) || functions.contains(word) || word == u"previous")
            fail(QStringLiteral("'%1' sonrasında '(' bekleniyordu").arg(t.a));
        if (!variables_.contains(word))
            fail(QStringLiteral("Bilinmeyen ad '%1'").arg(t.a));
        take();
        auto n = node(Op::Variable);
        n->a = word;
        return n;
    }

    // Parses Sum(expr) or Sum(expr, {t.groupfield}). The argument may be any expression except
    // another summary, and the optional second argument must be a field.
    std::unique_ptr<Node> parseSummary(const QString& function)
    {
        if (inSummary_) {
            // The name has been taken and '(' is under peek; stepping back makes the error point
            // at the nested summary's name.
            --at_;
            fail(QStringLiteral("Bir özetin içinde başka bir özet kullanılamaz"));
        }
        expect(Tok::LParen, QStringLiteral("'('"));
        inSummary_ = true;
        auto argument = parseExpression();
        inSummary_ = false;
        SummaryRef ref;
        ref.function = function;
        if (peek().kind == Tok::Comma) {
            take();
            const Token g = peek();
            if (g.kind != Tok::Field)
                fail(QStringLiteral("Özetin ikinci bağımsız değişkeni grup alanı olmalı: {tablo.alan}"));
            take();
            noteField(g.a, g.b);
            ref.groupAlias = g.a;
            ref.groupField = g.b;
        }
        expect(Tok::RParen, QStringLiteral("')'"));

        // The same summary written twice (the slice formulas repeat Maximum and Minimum) is
        // computed once.
        const QString key = function + u'|' + ref.groupAlias.toLower() + u'.' + ref.groupField.toLower() +
                            u'|' + keyOf(*argument);
        // Linear search over the keys already seen. In "Maximum({t.x}) - Minimum({t.x}) +
        // Maximum({t.x})" the third call reuses index 0, giving two summaries in all.
        int index = -1;
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key)
                index = int(i);
        if (index < 0) {
            index = int(f_.summaries_.size());
            f_.summaries_.push_back(ref);
            // A raw pointer into the tree. It stays valid because the argument is adopted below
            // and the tree is owned by the Formula's root. A repeated summary keeps the pointer to
            // its first occurrence.
            f_.summaryArguments_.push_back(argument.get());
            keys_.push_back(key);
        }
        auto n = node(Op::Summary);
        n->index = index;
        adopt(*n, std::move(argument)); // keeps the argument alive in the tree
        return n;
    }

    // A text that is equal for two trees exactly when they compute the same thing.
    static QString keyOf(const Node& n)
    {
        // Constants are keyed by type id and text, so 1 and "1" differ. Fields, formulas and
        // parameters are keyed in lower case. Other nodes add `a`, which is already lower case for
        // variables. A summary's key includes its argument but not its index.
        QString k = QString::number(int(n.op));
        switch (n.op) {
        case Op::Constant:
            k += u'<' + QString::number(n.value.typeId()) + u':' + n.value.toString() + u'>';
            break;
        case Op::Field:
        case Op::Previous: k += u'<' + n.a.toLower() + u'.' + n.b.toLower() + u'>'; break;
        case Op::FormulaRef:
        case Op::Parameter: k += u'<' + n.a.toLower() + u'>'; break;
        default: k += u'<' + n.a + u'>'; break;
        }
        k += u'(';
        for (const auto& kid : n.kids)
            k += keyOf(*kid) + u',';
        return k + u')';
    }
    std::vector<QString> keys_;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

namespace {

QVariant evaluateNode(const Node& n, const Formula& f, FormulaContext& ctx);

// Null on either side gives Null. With + and a text, both sides must be text or number, and they
// are joined: "No " + 5 gives "No " followed by valueToText(5). Any other mix gives Null, and
// dividing by zero gives Null rather than an infinity.
QVariant arithmetic(Op op, const QVariant& l, const QVariant& r)
{
    if (l.isNull() || r.isNull())
        return {};
    if (op == Op::Add && (isText(l) || isText(r))) {
        // Joining texts; a number joined to a text reads as the program writes numbers.
        if ((isText(l) || isNumber(l)) && (isText(r) || isNumber(r)))
            return valueToText(l) + valueToText(r);
        return {};
    }
    if (!isNumber(l) || !isNumber(r))
        return {};
    const double a = l.toDouble();
    const double b = r.toDouble();
    switch (op) {
    case Op::Add: return a + b;
    case Op::Subtract: return a - b;
    case Op::Multiply: return a * b;
    case Op::Divide:
        if (b == 0)
            return {};
        return a / b;
    default: return {};
    }
}

// When compareValues cannot order the two values, every comparison is false, so a = b and a <> b
// can both be false.
QVariant compare(Op op, const QVariant& l, const QVariant& r)
{
    const std::optional<int> c = compareValues(l, r);
    if (!c)
        return false;
    switch (op) {
    case Op::Equal: return *c == 0;
    case Op::NotEqual: return *c != 0;
    case Op::Less: return *c < 0;
    case Op::LessEqual: return *c <= 0;
    case Op::Greater: return *c > 0;
    case Op::GreaterEqual: return *c >= 0;
    default: return false;
    }
}

// Positions count from 1. mid("ABCDE", 2, 3) sets from=2 and to=5 and returns s.mid(1, 3) = "BCD".
// mid("ABCDE", 0, 3) sets from=0, to=3 and first=1 and returns "AB", because position 0 is simply
// missing. Without a length the text runs to its end.
QVariant mid(const QVariant& text, const QVariant& start, const QVariant* length)
{
    if (text.isNull() || start.isNull() || (length && length->isNull()))
        return {};
    if (!isNumber(start) || (length && !isNumber(*length)))
        return {};
    const QString s = valueToText(text);
    // Positions count from 1; positions outside the text are simply not there. Numbers
    // far outside it (1e80, infinities) are brought near it before they become whole
    // numbers, which leaves the result unchanged.
    const double fromValue = std::floor(start.toDouble());
    const double toValue = length ? fromValue + std::floor(length->toDouble()) : double(s.size()) + 1;
    if (std::isnan(fromValue) || std::isnan(toValue))
        return {};
    // Clamping to the text's size plus 2 keeps the conversions to qint64 defined, and any value
    // beyond that already lies outside the text.
    const double limit = double(s.size()) + 2;
    const qint64 from = qint64(std::clamp(fromValue, -limit, limit));
    qint64 to = qint64(std::clamp(toValue, -limit, limit));
    const qint64 first = std::max<qint64>(from, 1);
    to = std::min<qint64>(to, qint64(s.size()) + 1);
    if (to <= first)
        return QString();
    return s.mid(first - 1, to - first);
}

// Recursion depth is bounded by the parser's height limit.
QVariant evaluateNode(const Node& n, const Formula& f, FormulaContext& ctx)
{
    // Kids are evaluated only when asked for, so And and Or stop early and If runs just one
    // branch.
    const auto kid = [&](size_t i) { return evaluateNode(*n.kids[i], f, ctx); };
    switch (n.op) {
    case Op::Constant: return n.value;
    case Op::Field: return ctx.field(n.a, n.b);
    case Op::Previous: return ctx.previousField(n.a, n.b);
    case Op::FormulaRef: return ctx.formula(n.a);
    case Op::Parameter: return ctx.parameter(n.a);
    case Op::RecordNumber: return double(ctx.recordNumber());
    case Op::PageNumber: return double(ctx.pageNumber());
    case Op::OnFirstRecord: return ctx.onFirstRecord();
    // Number variables start from 0 and never hold Null: an assignment whose value is
    // Null (a Null field in a running total) leaves the variable as it was.
    case Op::Variable:
    case Op::Declare: {
        QVariant& v = ctx.variable(n.a);
        // ctx.variable returns the context's own storage. A Declare of a variable that already
        // holds a value reads it unchanged, so running totals carry over as long as the context
        // keeps them.
        if (v.isNull())
            v = 0.0;
        return v;
    }
    case Op::Assign: {
        const QVariant value = kid(0);
        QVariant& v = ctx.variable(n.a);
        if (!value.isNull())
            v = value;
        else if (v.isNull())
            v = 0.0;
        // Returns the variable's value, so "x := {t.f}" with a Null field yields x's previous
        // value.
        return v;
    }
    // Every statement runs for its effect on variables, and the value of the last one is the
    // result.
    case Op::Sequence: {
        QVariant last;
        for (const auto& k : n.kids)
            last = evaluateNode(*k, f, ctx);
        return last;
    }
    case Op::If:
        if (truthValue(kid(0)))
            return kid(1);
        if (n.kids.size() > 2)
            return kid(2);
        // No else branch: the kind of the then branch decides what "nothing" is.
        return n.kids[1]->op == Op::Constant && isText(n.kids[1]->value) ? QVariant(QString()) : QVariant();
    case Op::Negate: {
        const QVariant v = kid(0);
        // Null, texts and anything else that is not a number give Null.
        if (!isNumber(v))
            return {};
        return -v.toDouble();
    }
    // All three go through truthValue. The lazy kid evaluation together with && and || means the
    // right side of And and Or may never be evaluated.
    case Op::Not: return !truthValue(kid(0));
    case Op::And: return truthValue(kid(0)) && truthValue(kid(1));
    case Op::Or: return truthValue(kid(0)) || truthValue(kid(1));
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide: return arithmetic(n.op, kid(0), kid(1));
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual: return compare(n.op, kid(0), kid(1));
    // A record has changed from the one printed before it exactly where a group of the
    // field would begin: Null is a value of its own, texts compare without trailing
    // blanks in the Turkish order. The first record has no record before it to compare.
    case Op::SameAsPrevious:
    case Op::ChangedFromPrevious: {
        // On the first record both tests are false, so the first record is neither the same as nor
        // changed from anything.
        if (!ctx.hasPreviousRecord())
            return false;
        const bool same = compareGroupValues(kid(0), kid(1)) == 0;
        return n.op == Op::SameAsPrevious ? same : !same;
    }
    // The result comes from the context by summary index. The kid here is not evaluated; it exists
    // only to own the argument that summaryArguments_ points to.
    case Op::Summary: return ctx.summary(f, n.index);
    case Op::IsNull: return kid(0).isNull();
    case Op::Mid: {
        const QVariant len = n.kids.size() > 2 ? kid(2) : QVariant();
        return mid(kid(0), kid(1), n.kids.size() > 2 ? &len : nullptr);
    }
    case Op::Length: {
        const QVariant v = kid(0);
        if (v.isNull())
            return {};
        // Counts the UTF-16 units of the text form, so a number is measured as valueToText writes
        // it.
        return double(valueToText(v).size());
    }
    case Op::Trim: {
        const QVariant v = kid(0);
        if (v.isNull())
            return {};
        return valueToText(v).trimmed();
    }
    case Op::Uppercase: {
        const QVariant v = kid(0);
        if (v.isNull())
            return {};
        return text::UpperCaseTurkish(valueToText(v));
    }
    case Op::Round: {
        const QVariant x = kid(0);
        // The digits default to 0. They are clamped to -15..15 and then truncated by int, so 40
        // becomes 15 and 2.9 becomes 2.
        const QVariant digits = n.kids.size() > 1 ? kid(1) : QVariant(0.0);
        if (!isNumber(x) || !isNumber(digits))
            return {};
        // Beyond 15 digits a double has nothing left to round.
        const double d = digits.toDouble();
        if (std::isnan(d))
            return {};
        return roundHalfAway(x.toDouble(), int(std::clamp(d, -15.0, 15.0)));
    }
    case Op::Val: {
        const QVariant v = kid(0);
        if (v.isNull())
            return {};
        // A number passes through as a double. A text is read by text::Val with the PointOrComma
        // decimal mark.
        if (isNumber(v))
            return v.toDouble();
        return text::Val(valueToText(v), text::DecimalMark::PointOrComma);
    }
    case Op::ToText: {
        const QVariant v = kid(0);
        if (v.isNull())
            return {};
        return valueToText(v);
    }
    }
    // Reached only for an operation that has no case above.
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Formula

Formula::Formula() = default;
Formula::~Formula() = default;

// On failure this returns null and, when `error` is given, a message with a line and column; on
// success it clears `error`. The parser writes fields, names and summaries directly into the new
// Formula.
std::shared_ptr<Formula> Formula::parse(const QString& text, QString* error)
{
    auto f = std::make_shared<Formula>();
    f->text_ = text;
    try {
        FormulaParser parser(text, *f);
        f->root_ = parser.parseAll();
    } catch (const ParseError& e) {
        if (error) {
            int line = 1;
            int column = 1;
            for (int i = 0; i < e.pos && i < text.size(); ++i) {
                if (text[i] == u'\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            *error =
                QStringLiteral("Formül hatası (satır %1, sütun %2): %3").arg(line).arg(column).arg(e.message);
        }
        return nullptr;
    }
    if (error)
        error->clear();
    return f;
}

QVariant Formula::evaluate(FormulaContext& ctx) const
{
    // Only a Formula that was never parsed has no root; it evaluates to Null.
    return root_ ? evaluateNode(*root_, *this, ctx) : QVariant();
}

const std::vector<SummaryRef>& Formula::summaries() const
{
    return summaries_;
}

QVariant Formula::evaluateSummaryArgument(int summaryIndex, FormulaContext& ctx) const
{
    // An index outside the summaries gives Null. Otherwise this evaluates just that summary's
    // argument against the given context, apart from the rest of the formula.
    if (summaryIndex < 0 || summaryIndex >= int(summaryArguments_.size()))
        return {};
    return evaluateNode(*summaryArguments_[summaryIndex], *this, ctx);
}

bool Formula::summaryArgumentIsField(int summaryIndex, QString* alias, QString* field) const
{
    if (summaryIndex < 0 || summaryIndex >= int(summaryArguments_.size()))
        return false;
    const Node& n = *summaryArguments_[size_t(summaryIndex)];
    // True only when the argument is a bare field, not an expression. alias and field are written
    // only in that case, and both must point to valid strings.
    if (n.op != Op::Field)
        return false;
    *alias = n.a;
    *field = n.b;
    return true;
}

QList<QPair<QString, QString>> Formula::fields() const
{
    return fields_;
}

QStringList Formula::formulas() const
{
    return formulas_;
}

QStringList Formula::parameters() const
{
    return parameters_;
}

QString Formula::text() const
{
    return text_;
}

bool Formula::isTrue(const QVariant& v)
{
    // The same truth test that if, and, or and not use.
    return truthValue(v);
}

// ---------------------------------------------------------------------------------------------
// SummaryAccumulator

SummaryAccumulator::SummaryAccumulator(const QString& function)
{
    // The name is matched in lower case. An unknown name becomes Invalid, which ignores every
    // value and yields Null.
    const QString f = function.toLower();
    if (f == u"sum")
        kind_ = Kind::Sum;
    else if (f == u"average")
        kind_ = Kind::Average;
    else if (f == u"count")
        kind_ = Kind::Count;
    else if (f == u"maximum")
        kind_ = Kind::Maximum;
    else if (f == u"minimum")
        kind_ = Kind::Minimum;
    else
        kind_ = Kind::Invalid;
}

void SummaryAccumulator::add(const QVariant& v)
{
    // Every kind skips Null, so Count counts values that are not Null, including texts. Sum and
    // Average skip anything that is not a number.
    if (v.isNull())
        return;
    switch (kind_) {
    case Kind::Sum:
    case Kind::Average:
        // Only numbers can be added up; a text in a number column is not a value.
        if (isNumber(v))
            addNumber(v.toDouble());
        return;
    case Kind::Count: ++count_; return;
    case Kind::Maximum:
    case Kind::Minimum: {
        // Numbers become doubles, so integer and floating values compare alike and the result is a
        // double. The first value that is not Null becomes the extreme, even when it is a text.
        const QVariant value = isNumber(v) ? QVariant(v.toDouble()) : v;
        if (extreme_.isNull()) {
            extreme_ = value;
            return;
        }
        // A value that compareValues cannot order against the current extreme leaves that extreme
        // in place.
        const std::optional<int> c = compareValues(value, extreme_);
        if (c && ((kind_ == Kind::Maximum && *c > 0) || (kind_ == Kind::Minimum && *c < 0)))
            extreme_ = value;
        return;
    }
    case Kind::Invalid: return;
    }
}

// Feeds a number that is already known: Sum and Average add it, Count counts it, and Maximum and
// Minimum compare it as a double through add.
void SummaryAccumulator::addNumber(double d)
{
    switch (kind_) {
    case Kind::Sum:
    case Kind::Average:
        sum_ += d;
        ++count_;
        return;
    case Kind::Count: ++count_; return;
    case Kind::Maximum:
    case Kind::Minimum: add(QVariant(d)); return;
    case Kind::Invalid: return;
    }
}

QVariant SummaryAccumulator::result() const
{
    // After adding 2, Null and 4, Sum gives 6, Average 3 and Count 2. With no values Sum gives 0,
    // Average Null, Count 0, and Maximum and Minimum Null.
    switch (kind_) {
    case Kind::Sum: return sum_;
    case Kind::Average:
        if (count_ == 0)
            return {};
        return sum_ / double(count_);
    case Kind::Count: return double(count_);
    case Kind::Maximum:
    case Kind::Minimum: return extreme_;
    case Kind::Invalid: break;
    }
    return {};
}

void SummaryAccumulator::reset()
{
    // Clears the running values but keeps the kind, so one accumulator can serve group after
    // group.
    sum_ = 0;
    count_ = 0;
    extreme_ = QVariant();
}

} // namespace kuta::report
