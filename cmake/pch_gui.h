// Precompiled Qt headers for the window libraries and window tests.
#pragma once
#ifdef __cplusplus
#include "pch_core.h"
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QWidget>
#include <QtWidgets>
#endif
