// A stand-in for the program while it reads a workbook, for the tests of the reader
// process's life (test_reader_life.cpp): reads FILE with the reader mode of KUTA under a
// limit of TIMEOUT-MS and prints the outcome. With --stuck it stops answering once the
// reader runs (its waiting hook never returns), as a program blocked elsewhere would.
//
//     xls_reader_parent KUTA FILE TIMEOUT-MS [--stuck]
#include "platform/office/xls.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 3;
    kuta::office::SheetReader reader;
    reader.program = arguments[1];
    reader.timeoutMs = arguments[3].toInt();
    if (arguments.size() > 4 && arguments[4] == QLatin1String("--stuck"))
        reader.waiting = [](int) {
            for (;;)
                pause();
        };
    const kuta::office::SheetResult sheet = kuta::office::readFirstSheetApart(arguments[2], {1}, reader);
    std::printf("%d\n", int(sheet.outcome));
    return 0;
}
