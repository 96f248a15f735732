// A new installation with LYS exams: constants and key rows, the companion result
// tables and data files built line by line from the sheet layout.
#pragma once

#include "db/sheetcolumns.h"
#include "scoring/lysscoring.h"
#include "scoring/sinavalimi.h"
#include "scoringfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <map>

namespace kuta::test {

// One LYS sheet: layout field -> text ("Ad", "Soyad", "E_GrNo", "E_Derno", "E_Kt", blocks …).
using LysSheet = std::map<QString, QString>;

inline QString lysLine(int lysNo, const LysSheet& sheet)
{
    QString line;
    for (const db::SheetColumn& c : db::lysSheetLayout(lysNo).columns) {
        const auto it = sheet.find(c.field);
        line += (it == sheet.end() ? QString() : it->second).leftJustified(c.width, QLatin1Char(' '), true);
    }
    return line;
}

inline app::ExamType lysType(int lysNo)
{
    return app::ExamType(int(app::ExamType::Lys1) + lysNo - 1);
}

struct LysFixture : ScoringFixture
{
    int lysNo;

    explicit LysFixture(int n = 1) : lysNo(n)
    {
        for (int k = 1; k <= 4; ++k)
            state->exam(lysType(k)).examNo = QStringLiteral("12");
    }

    QString resultTable() const { return QStringLiteral("lys%1").arg(lysNo) + QStringLiteral("12"); }

    // The constants row: dy and the question counts of the test's subjects.
    void addConstants(const std::vector<double>& counts, const QVariant& dy = 4.0, int test = 0)
    {
        const int n = test ? test : lysNo;
        QVariantMap row{{"S_NO", "12"}, {"DY", dy}};
        const auto& subjects = scoring::lysTest(n).subjects;
        for (size_t s = 0; s < subjects.size() && s < counts.size(); ++s)
            row.insert(QString::fromLatin1(subjects[s].countField), counts[s]);
        addRow(QStringLiteral("sabit%1").arg(n + 2), row);
    }
    // The key row: booklet letter -> the keys of the subjects.
    void addKeys(const std::map<QString, QStringList>& booklets)
    {
        QVariantMap row{{"S_NO", "12"}};
        const auto& subjects = scoring::lysTest(lysNo).subjects;
        for (const auto& [letter, keys] : booklets)
            for (size_t s = 0; s < subjects.size() && s < size_t(keys.size()); ++s)
                if (!keys[qsizetype(s)].isEmpty())
                    row.insert(QString::fromLatin1(subjects[s].keyStem) + letter, keys[qsizetype(s)]);
        addRow(QStringLiteral("cevap%1").arg(lysNo + 2), row);
    }
    QString writeLys(const std::vector<LysSheet>& sheets, const QString& name = QStringLiteral("lys.dat"))
    {
        QByteArray bytes;
        for (const LysSheet& s : sheets)
            bytes += text::encode(lysLine(lysNo, s)) + "\r\n";
        const QString path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
    scoring::EvaluationResult evaluateLys(const QString& path)
    {
        scoring::EvaluationSteps steps;
        steps.status = [this](const QString& s) { statuses << s; };
        steps.dataFile = path;
        return scoring::runEvaluation(*state, lysType(lysNo), steps);
    }
    // A companion result row: table, student number and net fields.
    void addResult(const QString& table, const QVariantMap& values)
    {
        if (table.startsWith(QLatin1String("ygs")))
            db::ops::createTableWhenMissing(db(), db::ygsResultLayout(table));
        else
            db::CreateLysResultTable(db(), table.mid(3, 1).toInt(), table);
        addRow(table, values);
    }
    QVariantList results(const QString& field) { return column(field, resultTable()); }
};

// Answers the next `SinavAlimi`: types the texts into its lists (YGS first), runs
// `atPicker` while it is shown, then clicks "Tamam" (Command44) or "İptal" (Command45), or
// closes it by its close box.
inline void answerCompanions(const QStringList& texts, const QString& button = QStringLiteral("Command44"),
                             QStringList* captions = nullptr, std::function<void(QWidget*)> atPicker = {})
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* window = qobject_cast<scoring::SinavAlimi*>(QApplication::activeModalWidget());
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        const char* lists[] = {"Combo12", "Combo1", "Combo2"};
        for (int i = 0; i < texts.size() && i < 3; ++i)
            window->findChild<QComboBox*>(QLatin1String(lists[i]))->setCurrentText(texts[i]);
        if (captions)
            for (int i = 0; i < 3; ++i) {
                auto* label = window->findChild<QWidget*>(QStringLiteral("Label1(%1)").arg(i));
                *captions << (label->isVisibleTo(window) ? label->property("text").toString() : QString());
            }
        if (atPicker)
            atPicker(window);
        if (button.isEmpty())
            window->close();
        else
            window->findChild<QPushButton*>(button)->click();
    });
    timer->start();
}

} // namespace kuta::test
