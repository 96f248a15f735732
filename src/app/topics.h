// Topic look-ups between a topic code and its name in a topic code list (Konular or
// KonularY of kbr.mdb, Konular of dbs.mdb). Each call opens the database file on its
// own connection, reads, and closes it again, so it can be called at any time; the
// main window's connections are not touched.
#pragma once

#include <QString>
#include <QVariant>

namespace kuta::app {

// The name (E_GrAd) of the topic whose code (E_GrNo) equals `code`; the empty text
// when the file or table can't be opened, no row matches, or the name is empty.
QString TopicNameByCode(const QString& databaseFile, const QString& table, const QVariant& code);

// The code of the first topic (in table order) whose name equals `name` without
// regard to case, written as text; the empty text when nothing matches or the
// matching topic's name is empty. The name is passed as a value, so any character
// (an apostrophe too) is searched for as it stands.
QString TopicCodeByName(const QString& databaseFile, const QString& table, const QString& name);

} // namespace kuta::app
