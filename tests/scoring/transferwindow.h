// Answers the column-layout window of a transfer ("Değerlendirme") by its buttons once it
// is up as the active modal window, for the window-path tests of the evaluations.
// Each window shown is listed as "<objectName> <file box>"; KUTA_SCORING_LOOK=DIR keeps a
// picture of it before each button is clicked ("<objectName>-<button>.png").
#pragma once

#include "common/windowutil.h"
#include "import/sheettransferform.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

namespace kuta::test {

class TransferWindowAnswers
{
public:
    TransferWindowAnswers()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* form = qobject_cast<import::SheetTransferForm*>(QApplication::activeModalWidget());
            if (!form || buttons_.isEmpty())
                return;
            windows << form->objectName() + QLatin1Char(' ') + form->findChild<QLineEdit*>("Text1")->text();
            const QCursor* cursor = QApplication::overrideCursor();
            waiting << (cursor && cursor->shape() == Qt::WaitCursor);
            const QString look = qEnvironmentVariable("KUTA_SCORING_LOOK");
            for (const QString& button : std::exchange(buttons_, {})) {
                if (!look.isEmpty())
                    form->grab().save(
                        QDir(look).filePath(QStringLiteral("%1-%2.png").arg(form->objectName(), button)));
                test::click(form, button);
            }
        });
        poll_.start(10);
    }

    // The buttons the next window is answered with, in order.
    void answer(const QStringList& buttons) { buttons_ = buttons; }

    QStringList windows;
    QList<bool> waiting; // by window: the wait pointer was up when it was answered

private:
    QTimer poll_;
    QStringList buttons_;
};

} // namespace kuta::test
