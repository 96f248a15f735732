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

// The lines of sinav.ini placed by `uses`; a file without lines is Unreadable, one
// that ends before the first of them NotEntered.
Defaults readSinavIni(const app::SinavIni& ini, const std::vector<LineUse>& uses)
{
    if (ini.lines().isEmpty()) {
        Defaults out;
        out.outcome = DefaultsOutcome::Unreadable;
        return out;
    }
    Defaults out = readByLines(ini.lines(), uses);
    if (out.outcome == DefaultsOutcome::Short && out.values.empty())
        out.outcome = DefaultsOutcome::NotEntered;
    return out;
}

} // namespace

Defaults ossDefaults(const app::SinavIni& sinavIni)
{
    std::vector<LineUse> uses;
    const int rows1[6][2] = {{16, 15}, {18, 17}, {20, 19}, {24, 23}, {22, 21}, {26, 25}};
    for (int r = 0; r < 6; ++r)
        uses.push_back({app::ossPairLine(1, r), {txt(rows1[r][0]), txt(rows1[r][1])}});
    const int rows2[6][2] = {{63, 62}, {65, 64}, {67, 66}, {71, 70}, {69, 68}, {73, 72}};
    for (int r = 0; r < 6; ++r)
        uses.push_back({app::ossPairLine(2, r), {txt(rows2[r][0]), txt(rows2[r][1])}});
    uses.push_back({app::ossBoundsLine(1), {txt(27), txt(28), txt(29), txt(30), txt(31), txt(32)}});
    uses.push_back({app::ossBoundsLine(2), {txt(74), txt(75), txt(76), txt(77), txt(78), txt(79)}});
    uses.push_back({app::InstitutionLine, {txt(12)}, true});
    // Lines 22 to 24: the shortcut coefficients, a row of five per line.
    for (int r = 0; r < 3; ++r) {
        std::vector<BoxRef> row;
        for (int c = 0; c < 5; ++c)
            row.push_back(txt(33 + 5 * r + c));
        uses.push_back({22 + r, row});
    }
    return readSinavIni(sinavIni, uses);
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

Defaults fenGradeDefaults(const app::SinavIni& sinavIni, int grade)
{
    if (grade < 6 || grade > 8)
        return {};
    // Subjects in the order of the lines: Fen Bilgisi, Matematik, Türkçe, Sosyal, Yabancı Dil.
    const std::vector<BoxRef> rows[5] = {gridRow({0, 1, 2, 3, 4, 23}), gridRow({5, 6, 7, 8, 9, 22}),
                                         gridRow({10, 11, 12, 13, 14, 21}), gridRow({15, 16, 17, 18, 19, 20}),
                                         gridRow({29, 28, 27, 26, 25, 24})};
    auto subject = [&](int s) { return LineUse{app::sbsSubjectLine(grade, s), rows[s]}; };
    const LineUse institution{app::InstitutionLine, {txt(6)}, true};
    std::vector<LineUse> bounds;
    for (int i = 0; i < 4; ++i)
        bounds.push_back({app::sbsBoundLine(grade, i), {txt(44 + i)}, true});
    // The lines are placed in the order of the file.
    std::vector<LineUse> uses;
    if (grade == 6) {
        uses = {subject(0), subject(1), subject(2), subject(3), institution};
        uses.insert(uses.end(), bounds.begin(), bounds.end());
        uses.push_back(subject(4));
    } else {
        uses = {institution, subject(0), subject(1), subject(2), subject(3), subject(4)};
        uses.insert(uses.end(), bounds.begin(), bounds.end());
    }
    return readSinavIni(sinavIni, uses);
}

Defaults taniDefaults(const app::SinavIni& sinavIni, int set, int institutionBox,
                      const std::array<int, 6>& nameBoxes)
{
    std::vector<LineUse> uses{{app::InstitutionLine, {txt(institutionBox)}, true}};
    for (int course = 1; course <= 6; ++course)
        uses.push_back({app::taniCourseLine(set, course), {txt(nameBoxes[course - 1])}, true});
    return readSinavIni(sinavIni, uses);
}

std::optional<QStringList> readSettingsLines(const QString& path)
{
    return text::readLines(path);
}

} // namespace kuta::constants
