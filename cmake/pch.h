// Precompiled headers shared by every library and test of the program: the Qt and
// standard headers nearly every file includes. Kept lean on purpose: a larger set
// costs more to load in every file than it saves.
#pragma once
#ifdef __cplusplus
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif
