/*
 * Serves the area report tests: a member row looked up by window name, where a missing one fails
 * the test, the texts an object drew on every page, and page 1's text list compared with a golden
 * file or written anew. Golden files hold pageList's "top left text" lines.
 */
#include "preview_checks.h"

#include <QDir>
#include <QFile>

namespace kuta::reports::test {

PreviewMember member(const QString& name)
{
    const auto m = previewMember(name);
    EXPECT_TRUE(m) << name.toStdString();
    return m.value_or(PreviewMember{});
}

QStringList texts(const report::Report* report, const QString& name)
{
    QStringList out;
    for (const report::DrawItem* item : const_cast<report::Report*>(report)->pages().itemsNamed(name))
        out.append(item->text);
    return out;
}

void checkFirstPage(report::Report* report, const QString& folder)
{
    const QString name = report->name();
    const QString page = pageList(report);
    QFile golden(folder + "/" + name + ".txt");
    // Update runs create the folder and overwrite the file without comparing, so they never fail
    // on content.
    if (qEnvironmentVariableIsSet("KUTA_UPDATE_GOLDEN")) {
        QDir().mkpath(folder);
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(page.toUtf8());
    } else {
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(QString::fromUtf8(golden.readAll()).toStdString(), page.toStdString())
            << name.toStdString();
    }
    const QString look = qEnvironmentVariable("KUTA_REPORT_LOOK");
    if (!look.isEmpty()) {
        EXPECT_TRUE(report->exportPdf(QDir(look).filePath(name + ".pdf")));
    }
}

} // namespace kuta::reports::test
