// Fixtures of the mail tests: Fen/SBS result tables with chosen rows.
#pragma once

#include "db/layouts.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kuta::test {

// Every field the reports read, with values of every number form.
QVariantMap completeFenRow(const QString& derno = QStringLiteral("00123"),
                           const QString& name = QStringLiteral("AYŞE YILMAZ"));

// Creates the result table "fen<no>" (the evaluation's layout less `dropFields`) and
// adds the rows (a null QVariant is stored as Null). False with the database's reason.
bool makeFenTable(dao::Database& db, const QString& table, const QList<QVariantMap>& rows,
                  const QStringList& dropFields = {});

// Exam 8 of five students, 00011 to 00015 named "ÖĞRENCİ 11" ... (fiveStudentName):
// the result table fen8 in `main`, and in `parents` a parent's address
// veli<no>@example.com for each but 00013.
void makeFiveStudents(dao::Database& main, dao::Database& parents);
QString fiveStudentName(int no);

// The addresses of the pictures of an HTML page, in the order of the page, as Qt's HTML
// reader finds them.
QStringList pageImageSources(const QString& html);

} // namespace kuta::test
