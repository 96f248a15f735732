#include "app/topics.h"

#include "platform/dao/dao.h"

namespace kuta::app {

namespace {

bool isNumeric(dao::FieldType fieldType)
{
    switch (fieldType) {
    case dao::FieldType::Byte:
    case dao::FieldType::Integer:
    case dao::FieldType::Long:
    case dao::FieldType::Single:
    case dao::FieldType::Double: return true;
    default: return false;
    }
}

// The code as the index takes it: a numeric code field is sought with a number, so a
// code read from a text cell finds its row; a text that is no number finds nothing.
std::optional<QVariant> indexKey(const dao::Recordset& rs, const QVariant& code)
{
    const std::optional<dao::Field> field = rs.fieldInfo(QStringLiteral("E_GrNo"));
    if (!field || !isNumeric(field->type))
        return code;
    bool ok = false;
    const double number =
        code.typeId() == QMetaType::QString ? code.toString().trimmed().toDouble(&ok) : code.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

QString TopicNameByCode(const QString& databaseFile, const QString& table, const QVariant& code)
{
    QString result;
    dao::Database db;
    if (!db.open(databaseFile))
        return result;
    {
        std::unique_ptr<dao::Recordset> rs = db.openTable(table);
        if (rs && rs->recordCount() > 0 && rs->setIndex(QStringLiteral("E_GrNo")) && !code.isNull()) {
            rs->moveFirst();
            const std::optional<QVariant> key = indexKey(*rs, code);
            if (key && rs->seek(QStringLiteral("="), *key) && !rs->noMatch())
                result = rs->text(QStringLiteral("E_GrAd"));
        }
    }
    db.close();
    return result;
}

QString TopicCodeByName(const QString& databaseFile, const QString& table, const QString& name)
{
    QString result;
    dao::Database db;
    if (!db.open(databaseFile))
        return result;
    const QString quoted = dao::Database::quoteName(table);
    if (!quoted.isEmpty()) {
        // A read-only copy of the rows in table order; the name is a parameter of
        // the search, never part of its text.
        std::unique_ptr<dao::Recordset> rs = db.openQuery(QStringLiteral("select * from ") + quoted);
        if (rs && rs->recordCount() > 0) {
            rs->moveFirst();
            if (rs->findFirst({{QStringLiteral("E_GrAd"), QStringLiteral("="), name}}) && !rs->noMatch() &&
                !rs->text(QStringLiteral("E_GrAd")).isEmpty())
                result = rs->text(QStringLiteral("E_GrNo"));
        }
    }
    db.close();
    return result;
}

} // namespace kuta::app
