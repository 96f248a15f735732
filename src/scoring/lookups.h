// The names an evaluation looks up for each sheet, read once per run: the group names
// of Gruplar (main database) by group number, and the student register's names of
// Ogrenci (dbs.mdb) by group number and student number.
//
// Contract:
//  - Keys match as the tables' indexes match: without regard to case (Turkish letter
//    pairs) and to trailing blanks. Of two rows with one key, the first in table order
//    counts.
//  - A table that can't be opened gives no names: every lookup then finds none.
#pragma once

#include <QHash>
#include <QString>

namespace kuta::dao {
class Database;
}

namespace kuta::scoring {

class NameLookup
{
public:
    // E_GrAd of Gruplar by E_Grno.
    static NameLookup groups(dao::Database* mainDb);
    // E_Adi of Ogrenci by (E_Grno, E_DERNO); with `schoolNumbers` also by (E_Grno,
    // E_OgrNo), where the roster imported for DBS keeps its numbers, for the rows whose
    // E_OgrNo is not empty. A key both ways takes the E_DERNO row.
    static NameLookup studentRegister(dao::Database* dbsDb, bool schoolNumbers = false);

    // The name of the key; `missing` when there is none.
    QString find(const QString& a, const QString& b = {}, const QString& missing = QStringLiteral(" ")) const;

private:
    static QString key(const QString& a, const QString& b);
    QHash<QString, QString> names_;
};

} // namespace kuta::scoring
