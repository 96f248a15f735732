// Kept apart from datatable.cpp so that a program using reports over in-memory tables
// only does not pull in the data layer.
#include "datatable.h"

#include "platform/dao/dao.h"

namespace kuta::report {

DataTable snapshotRecordset(dao::Recordset& recordset)
{
    DataTable table(recordset.fieldNames());
    const int count = recordset.fieldCount();
    if (!recordset.moveFirst())
        return table;
    while (!recordset.eof()) {
        std::vector<QVariant> values;
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            values.push_back(recordset.value(i));
        table.addRow(std::move(values));
        if (!recordset.moveNext())
            break;
    }
    return table;
}

} // namespace kuta::report
