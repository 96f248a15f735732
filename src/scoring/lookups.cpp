/*
 * Builds name tables once from database rows and answers lookups by a two-part key. Both builders
 * walk their table from the first row and insert a name only for a key not yet held. find forms
 * its key the same way and returns `missing` when the key is absent. A null database or a table
 * that won't open leaves the table empty.
 */
#include "scoring/lookups.h"

#include "platform/dao/dao.h"
#include "platform/text/turkish.h"

#include <QStringList>

namespace kuta::scoring {

QString NameLookup::key(const QString& a, const QString& b)
{
    // The separator between the folded parts keeps the split point in the key; groups passes an
    // empty second part.
    return text::FoldTurkish(a) + QChar(0x1f) + text::FoldTurkish(b);
}

NameLookup NameLookup::groups(dao::Database* mainDb)
{
    NameLookup lookup;
    if (auto rs = mainDb ? mainDb->openTable(QStringLiteral("Gruplar")) : nullptr)
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString k = key(rs->text(QStringLiteral("E_Grno")), {});
            if (!lookup.names_.contains(k))
                lookup.names_.insert(k, rs->text(QStringLiteral("E_GrAd")));
        }
    return lookup;
}

NameLookup NameLookup::studentRegister(dao::Database* dbsDb, bool schoolNumbers)
{
    NameLookup lookup;
    auto rs = dbsDb ? dbsDb->openTable(QStringLiteral("Ogrenci")) : nullptr;
    if (!rs)
        return lookup;
    QStringList numberFields{QStringLiteral("E_DERNO")};
    if (schoolNumbers && rs->fieldOrdinal(QStringLiteral("E_OgrNo")) >= 0)
        numberFields << QStringLiteral("E_OgrNo");
    for (const QString& field : numberFields)
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QString number = rs->text(field);
            // Only E_OgrNo values may be skipped when blank; a blank E_DERNO still keys its row
            // under its group.
            if (field != numberFields.first() && number.trimmed().isEmpty())
                continue;
            const QString k = key(rs->text(QStringLiteral("E_Grno")), number);
            if (!lookup.names_.contains(k))
                lookup.names_.insert(k, rs->text(QStringLiteral("E_Adi")));
        }
    return lookup;
}

QString NameLookup::find(const QString& a, const QString& b, const QString& missing) const
{
    const auto it = names_.constFind(key(a, b));
    return it == names_.constEnd() ? missing : *it;
}

} // namespace kuta::scoring
