// A checking window's own rows.
#include "checking/windowrows.h"

#include <QDir>

namespace kuta::checking {

WindowRows::WindowRows() = default;

// The database goes before its folder.
WindowRows::~WindowRows()
{
    db_.reset();
}

std::unique_ptr<WindowRows> WindowRows::make(dao::Database& source, const QString& table, QString* error)
{
    const auto failed = [error](const QString& reason) {
        if (error)
            *error = reason;
        return nullptr;
    };
    const std::optional<dao::TableDef> layout = source.tableDef(table);
    if (!layout)
        return failed(source.lastError());
    std::unique_ptr<WindowRows> rows(new WindowRows);
    rows->folder_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kuta-XXXXXX")));
    if (!rows->folder_->isValid())
        return failed(QStringLiteral("%1: %2").arg(QDir::tempPath(), rows->folder_->errorString()));
    rows->db_ = std::make_unique<dao::Database>();
    dao::Database& db = *rows->db_;
    if (!db.create(rows->folder_->filePath(QStringLiteral("pencere.mdb"))))
        return failed(db.lastError());
    dao::TableDef def = db.createTableDef(layout->name());
    for (const dao::Field& field : layout->fields())
        if (!def.appendField(field))
            return failed(def.lastError());
    for (const dao::Index& index : layout->indexes())
        if (!def.appendIndex(index))
            return failed(def.lastError());
    if (!db.appendTableDef(def))
        return failed(db.lastError());
    return rows;
}

bool copyRows(dao::Database& from, dao::Database& to, const QString& table, QString* error)
{
    std::unique_ptr<dao::Recordset> source = from.openTable(table);
    std::unique_ptr<dao::Recordset> target = source ? to.openTable(table) : nullptr;
    if (!target || !to.beginTrans()) {
        if (error)
            *error = source ? to.lastError() : from.lastError();
        return false;
    }
    std::vector<int> ordinals;
    for (const QString& name : source->fieldNames())
        ordinals.push_back(target->fieldOrdinal(name));
    bool ok = true;
    for (source->moveFirst(); ok && !source->eof(); source->moveNext()) {
        ok = target->addNew();
        for (int f = 0; ok && f < int(ordinals.size()); ++f)
            if (ordinals[size_t(f)] >= 0)
                ok = target->setValue(ordinals[size_t(f)], source->value(f));
        ok = ok && target->update();
    }
    target.reset();
    if (!ok || !to.commitTrans()) {
        if (error)
            *error = to.lastError().isEmpty() ? from.lastError() : to.lastError();
        to.rollback();
        return false;
    }
    return true;
}

} // namespace kuta::checking
