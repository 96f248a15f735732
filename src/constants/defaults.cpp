#include "constants/defaults.h"

#include "platform/text/lines.h"

namespace kuta::constants {

QStringList SplitSettingsLine(QString& working, QString& last, int count)
{
    QStringList values;
    const int eq = working.indexOf(QLatin1Char('='));
    if (eq >= 0)
        working = working.mid(eq + 1);
    for (int k = 1; k < count; ++k) {
        const int semi = working.indexOf(QLatin1Char(';'));
        if (semi >= 0)
            last = working.left(semi).trimmed();
        values << last;
        if (k < count - 1 && semi >= 0)
            working = working.mid(semi + 1);
    }
    const int semi = working.indexOf(QLatin1Char(';'));
    values << (semi >= 0 ? working.mid(semi + 1) : working);
    return values;
}

namespace {

const QString kTxt = QStringLiteral("txtFields");
const QString kGrid = QStringLiteral("Text1");

// What one line of a settings file gives: its values into these boxes (split into
// as many values as there are boxes), or the whole line into one box.
struct LineUse
{
    int line;
    std::vector<BoxRef> boxes;
    bool whole = false;
};

BoxRef txt(int i)
{
    return {kTxt, i};
}

// Reads the lines in order, as the loaders do: the working text and the last value
// run on from line to line; a missing line stops the placing of further boxes.
Defaults readByLines(const QStringList& lines, const std::vector<LineUse>& uses)
{
    Defaults out;
    QString working, last;
    for (const LineUse& use : uses) {
        if (use.line > lines.size()) {
            out.outcome = DefaultsOutcome::Short;
            out.firstMissingLine = int(lines.size()) + 1;
            return out;
        }
        working = lines.at(use.line - 1);
        if (use.whole) {
            out.values.push_back({use.boxes.front(), working});
            continue;
        }
        const QStringList values = SplitSettingsLine(working, last, int(use.boxes.size()));
        for (size_t i = 0; i < use.boxes.size(); ++i)
            out.values.push_back({use.boxes[i], values[int(i)]});
    }
    return out;
}

// The Fen/SBS grid boxes of a subject row, from Ortalama to TM Katsayı.
std::vector<BoxRef> gridRow(std::initializer_list<int> boxes)
{
    std::vector<BoxRef> row;
    for (int b : boxes)
        row.push_back({kGrid, b});
    return row;
}

} // namespace

Defaults ossDefaults(const QStringList& sinavIni)
{
    std::vector<LineUse> uses;
    const int rows1[6][2] = {{16, 15}, {18, 17}, {20, 19}, {24, 23}, {22, 21}, {26, 25}};
    for (int r = 0; r < 6; ++r)
        uses.push_back({2 + r, {txt(rows1[r][0]), txt(rows1[r][1])}});
    const int rows2[6][2] = {{63, 62}, {65, 64}, {67, 66}, {71, 70}, {69, 68}, {73, 72}};
    for (int r = 0; r < 6; ++r)
        uses.push_back({8 + r, {txt(rows2[r][0]), txt(rows2[r][1])}});
    uses.push_back({18, {txt(27), txt(28), txt(29), txt(30), txt(31), txt(32)}});
    uses.push_back({19, {txt(74), txt(75), txt(76), txt(77), txt(78), txt(79)}});
    uses.push_back({20, {txt(12)}, true});
    for (int r = 0; r < 3; ++r) {
        std::vector<BoxRef> row;
        for (int c = 0; c < 5; ++c)
            row.push_back(txt(33 + 5 * r + c));
        uses.push_back({22 + r, row});
    }
    return readByLines(sinavIni, uses);
}

Defaults konuIniValues(const QStringList& konuIni)
{
    std::vector<LineUse> uses;
    for (int line = 1; line <= 34; ++line)
        uses.push_back({line, {txt(47 + line)}, true});
    Defaults out = readByLines(konuIni, uses);
    // A list shorter than the boxes is a list, not a fault.
    if (out.outcome == DefaultsOutcome::Short && !konuIni.isEmpty())
        out.outcome = DefaultsOutcome::Loaded;
    return out;
}

Defaults fenGradeDefaults(const QStringList& sinavIni, int grade)
{
    const auto fen = gridRow({0, 1, 2, 3, 4, 23});
    const auto mat = gridRow({5, 6, 7, 8, 9, 22});
    const auto tur = gridRow({10, 11, 12, 13, 14, 21});
    const auto sos = gridRow({15, 16, 17, 18, 19, 20});
    const auto ing = gridRow({29, 28, 27, 26, 25, 24});
    const LineUse institution{20, {txt(6)}, true};
    auto bounds = [](int first) {
        std::vector<LineUse> b;
        for (int i = 0; i < 4; ++i)
            b.push_back({first + i, {txt(44 + i)}, true});
        return b;
    };
    std::vector<LineUse> uses;
    switch (grade) {
    case 6: {
        uses = {{14, fen}, {15, mat}, {16, tur}, {17, sos}, institution};
        const auto b = bounds(23);
        uses.insert(uses.end(), b.begin(), b.end());
        uses.push_back({28, ing});
        break;
    }
    case 7:
    case 8: {
        const int first = grade == 7 ? 30 : 35;
        uses = {institution,      {first, fen},     {first + 1, mat},
                {first + 2, tur}, {first + 3, sos}, {first + 4, ing}};
        const auto b = bounds(grade == 7 ? 40 : 44);
        uses.insert(uses.end(), b.begin(), b.end());
        break;
    }
    default: return {};
    }
    return readByLines(sinavIni, uses);
}

std::optional<QStringList> readSettingsLines(const QString& path)
{
    return text::readLines(path);
}

} // namespace kuta::constants
