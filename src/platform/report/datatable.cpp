/*
 * Holds a table's field names and its rows. Field lookups ignore case, and reads outside the rows
 * or columns give an invalid QVariant.
 */
#include "datatable.h"

namespace kuta::report {

int DataTable::column(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataTable::value(int r, int column) const
{
    if (r < 0 || r >= rowCount() || column < 0)
        return {};
    const auto& values = rows_[size_t(r)];
    return size_t(column) < values.size() ? values[size_t(column)] : QVariant();
}

void DataTable::addRow(std::vector<QVariant> values)
{
    // Rows are padded with Null or cut to the field count.
    values.resize(size_t(fields_.size()));
    rows_.push_back(std::move(values));
}

} // namespace kuta::report
