#pragma once

// Stand-ins for the file dialog, the share sheet and the user's folders.

#include "platform/file_picker.h"
#include "platform/paths.h"
#include "platform/share_sheet.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

// Answers every file dialog with the next scripted choice (cancelled when none is left).
class ScriptedFilePicker : public FilePicker
{
public:
    QList<QStringList> answers;
    int calls = 0;
    QCoro::Task<QStringList> pickImages(bool) override { co_return next(); }
    QCoro::Task<QStringList> pickFiles(QString, QStringList, bool) override { co_return next(); }

private:
    QStringList next()
    {
        ++calls;
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }
};

class RecordingShareSheet : public ShareSheet
{
public:
    QList<QPair<QString, QString>> shared; // text, subject
    QCoro::Task<> share(QString text, QString subject) override
    {
        shared.append({text, subject});
        co_return;
    }
};

// The user's folders inside a temporary directory that goes with the object.
class TempPaths : public Paths
{
public:
    QTemporaryDir dir;
    QString documentsPath() const override { return dir.path() + QStringLiteral("/Documents"); }
    QString appDataPath() const override { return dir.path() + QStringLiteral("/AppData"); }
};
