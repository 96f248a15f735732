// Small helpers shared by the tests.
#pragma once
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace kuta::test {

// A fresh temporary folder for one test; removed with the object.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Writes raw bytes to a file (fixtures made by the test itself).
bool writeBytes(const QString& path, const QByteArray& bytes);
// Appends raw bytes to a file, as a reader program that opens it for each write does.
bool appendBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

} // namespace kuta::test
