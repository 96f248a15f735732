// A checking window's own rows: a table of the staging table's layout in a database of
// the window's own, which no other window, instance, import or evaluation touches.
#pragma once

#include "platform/dao/dao.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kuta::checking {

// The rows a checking window shows are its own: each window keeps them in a table of its
// own (the staging table's name and layout) in a database of its own, in a folder of its
// own under the system's temporary folder that goes with the window. A load by another
// window, by another instance on the same program folder, an import or an evaluation
// fills the shared staging table and never touches them, so every window saves, deletes
// and closes its own sheets whatever the others do meanwhile.
class WindowRows
{
public:
    // A new, empty table of `table`'s layout in `source`; null, with the reason in
    // *error, when it can't be made.
    static std::unique_ptr<WindowRows> make(dao::Database& source, const QString& table, QString* error);
    ~WindowRows();
    dao::Database& db() { return *db_; }

private:
    WindowRows();
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<dao::Database> db_;
};

// Copies the rows of `table` from `from` into the same (empty) table of `to`, in table
// order, in one transaction: false, with the reason in *error, when a row can't be copied
// (`to` then holds none).
bool copyRows(dao::Database& from, dao::Database& to, const QString& table, QString* error);

} // namespace kuta::checking
