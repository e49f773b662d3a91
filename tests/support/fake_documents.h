#pragma once

// Stand-ins for the file dialog, the share sheet and the user's folders, and the
// pictures and PDF reading that the tests around them need.

#include "platform/file_picker.h"
#include "platform/file_selector.h"
#include "platform/paths.h"
#include "platform/share_sheet.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QProcess>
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

// A save dialog that answers as scripted (nothing: cancelled).
class SavingSelector : public FileSelector
{
public:
    std::optional<QString> answer;
    QString suggested;
    int asked = 0;
    QCoro::Task<std::optional<QString>> openFile(QString, QStringList) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> saveFile(QString, QString, QString suggestedName) override
    {
        ++asked;
        suggested = suggestedName;
        const std::optional<QString> chosen = answer; // a copy: the script keeps its answer
        co_return chosen;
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

inline QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A plain picture of one colour, encoded as PNG.
inline QByteArray pictureBytes(const QColor& colour, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return pngBytes(image);
}

// The output of a command line tool (empty when it does not finish in 30 s).
inline QString toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF document as a reader sees it, laid out (poppler's pdftotext).
inline QString pdfText(const QString& path)
{
    return toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// The pages of a PDF document, as poppler's pdfinfo counts them (0 when it cannot read it).
inline int pdfPageCount(const QString& path)
{
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// What a scanner reads off one page of a PDF document printed at 150 dpi.
struct QrScan
{
    int exitCode = -1; // zbarimg's: 0 found, 4 nothing found
    QStringList codes;
};

inline QrScan scanQrCodes(const QString& pdf, int page = 1)
{
    QrScan scan;
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-f"),
                           number, QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdf, image}) != 0)
        return scan;
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), image + QStringLiteral(".png")});
    if (!zbar.waitForFinished(30000))
        return scan;
    scan.exitCode = zbar.exitCode();
    scan.codes = QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    scan.codes.sort();
    return scan;
}
