// A data file of YGS sheets (259 columns, every field filled, answers of varying length)
// for the benchmarks that read and write sheets.
#pragma once

#include <QByteArray>

namespace kuta::bench {

// `count` sheets, each ended by CR LF; the names cycle through `names`.
inline QByteArray makeYgsSheets(int count, const char* const (&names)[4])
{
    QByteArray all;
    all.reserve(qsizetype(count) * 261);
    for (int i = 0; i < count; ++i) {
        QByteArray line(259, ' ');
        auto put = [&](int column, const QByteArray& text) { line.replace(column - 1, text.size(), text); };
        put(1, names[i % 4]);
        put(19, QByteArray::number(i % 40));
        put(22, QByteArray::number(i % 100000));
        put(27, QByteArray(1, char('A' + i % 2)));
        put(28, QByteArray::number(i % 4));
        put(29, QByteArray::number(10000000000LL + i));
        for (int block = 0; block < 4; ++block) {
            QByteArray answers(40 + i % 10, ' ');
            for (int q = 0; q < answers.size(); ++q)
                answers[q] = "ABCDE "[(i + q * 7 + block) % 6];
            put(40 + 50 * block, answers);
        }
        put(240, "2125551234");
        put(250, QByteArray::number(5550000000LL + i));
        all += line;
        all += "\r\n";
    }
    return all;
}

} // namespace kuta::bench
