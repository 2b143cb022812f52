#pragma once

#include <QList>
#include <QString>

#include "history/drawrecord.h"

// Test fixtures for the draw database file, made and read with plain SQL so that a test does
// not rely on the code it checks.
bool createDrawStoreFile(const QString &path, const QList<DrawRecord> &rows = {});
// Every row, ordered by 序号 descending, then 期号 descending; empty if the file cannot be read.
QList<DrawRecord> readDrawStoreFile(const QString &path);
QString integrityCheck(const QString &path);
