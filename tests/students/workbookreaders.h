// The workbook readers the tests start: the built program's own reader mode, and shell
// scripts standing in for it.
#pragma once

#include "common/testutil.h"
#include "platform/office/xls.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace kuta::test {

// The reader mode of the program the tests were built with.
inline office::SheetReader builtReader()
{
    office::SheetReader reader;
    reader.program = QStringLiteral(KUTA_PROGRAM);
    return reader;
}

// A shell script of `body` standing in for the reader, as the file `name` in `folder`.
inline QString readerScript(const TempFolder& folder, const QString& name, const QByteArray& body)
{
    const QString path = folder.file(name);
    EXPECT_TRUE(writeBytes(path, "#!/bin/sh\n" + body + "\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace kuta::test
