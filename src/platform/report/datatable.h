#pragma once

// The rows a report reads: a snapshot of one table, taken when the data source is set,
// so that the report is computed from what the caller handed over even when the
// recordset moves or changes later.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kuta::dao {
class Recordset;
}

namespace kuta::report {

class DataTable
{
public:
    DataTable() = default;
    explicit DataTable(QStringList fields) : fields_(std::move(fields)) {}

    const QStringList& fields() const { return fields_; }
    // Column of a field, names compared without regard to case; -1 when missing.
    int column(const QString& field) const;

    int rowCount() const { return int(rows_.size()); }
    const std::vector<QVariant>& row(int r) const { return rows_[size_t(r)]; }
    QVariant value(int r, int column) const;
    QVariant value(int r, const QString& field) const { return value(r, column(field)); }

    // Appends a row; missing trailing values are Null.
    void addRow(std::vector<QVariant> values);
    void clear() { rows_.clear(); }

private:
    QStringList fields_;
    std::vector<std::vector<QVariant>> rows_;
};

// Reads every row of a recordset in its current order (the index it is set to) from
// the first to the last. The recordset is left positioned after its last row.
DataTable snapshotRecordset(dao::Recordset& recordset);

} // namespace kuta::report
