// Sheet lines cut into fields and made again.
#include "import/sheetlines.h"

#include <algorithm>

namespace kuta::import {

db::SheetLayout presetSheetLayout(TransferMember member, int studentNoLength)
{
    const TransferMemberInfo& m = transferMember(member);
    db::SheetLayout s;
    s.table = m.stagingTable;
    for (int k = 0; k < m.fieldCount(); ++k) {
        const TransferField& f = m.fields[size_t(k)];
        if (f.presetStart <= 0)
            continue; // the surname of the separate name mode
        QString field = f.stagingField;
        for (const TransferField& later : m.fields)
            if (field.isEmpty() && later.heldFrom == k)
                field = later.stagingField;
        s.columns.push_back({field, f.preset(studentNoLength), m.defaultWidth(k, studentNoLength)});
    }
    std::stable_sort(s.columns.begin(), s.columns.end(),
                     [](const db::SheetColumn& a, const db::SheetColumn& b) { return a.start < b.start; });
    for (const db::SheetColumn& c : s.columns)
        s.lineLength = std::max(s.lineLength, c.end());
    s.recordLength = s.lineLength + 2;
    return s;
}

SheetLineCodec::SheetLineCodec(db::SheetLayout layout) : layout_(std::move(layout))
{
    std::vector<db::SheetColumn> columns = layout_.columns;
    std::stable_sort(columns.begin(), columns.end(),
                     [](const db::SheetColumn& a, const db::SheetColumn& b) { return a.start < b.start; });
    std::vector<int> taken;
    for (const db::SheetColumn& c : columns) {
        int field = fieldIndex(c.field);
        if (field < 0) {
            field = int(fields_.size());
            fields_ << c.field;
            taken.push_back(0);
        }
        pieces_.push_back({c.start, c.width, c.readAbove, field, taken[size_t(field)]});
        taken[size_t(field)] += c.width;
    }
}

int SheetLineCodec::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void SheetLineCodec::cut(const QString& line, QStringList& values) const
{
    values.resize(fields_.size());
    for (QString& v : values)
        v.clear();
    for (const Piece& p : pieces_) {
        if (p.readAbove > 0 && line.size() <= p.readAbove)
            continue;
        if (p.start - 1 < line.size())
            values[p.field] += QStringView(line).mid(p.start - 1, p.width);
    }
}

QStringList SheetLineCodec::cut(const QString& line) const
{
    QStringList values;
    cut(line, values);
    return values;
}

QString SheetLineCodec::compose(const QStringList& values) const
{
    QString line;
    line.reserve(layout_.lineLength);
    for (const Piece& p : pieces_) {
        if (line.size() < p.start - 1)
            line.append(QString(p.start - 1 - line.size(), u' '));
        const QString& value = values.value(p.field);
        const QStringView piece =
            p.offset < value.size() ? QStringView(value).mid(p.offset, p.width) : QStringView();
        line.append(piece);
        if (piece.size() < p.width)
            line.append(QString(p.width - piece.size(), u' '));
    }
    return line;
}

} // namespace kuta::import
