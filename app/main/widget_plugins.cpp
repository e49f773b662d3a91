/*
 * Supplies desktop implementations of the window-sizing, file-picker, file-selector and
 * share-sheet facilities. Each is built with the registrar's host object and provided under its
 * interface. Every dialog is shown with open() and awaited through a QCoro signal await, with a
 * QPointer guard in case it is destroyed while waiting. File pickers and selectors share
 * runFileDialog, which chooses the starting folder and answers the chosen paths, or an empty list
 * on cancel.
 */
#include "main/widget_plugins.h"

#include "helpers/localization.h"
#include "platform/clipboard.h"
#include "platform/file_picker.h"
#include "platform/file_selector.h"
#include "platform/share_sheet.h"
#include "platform/url_launcher.h"
#include "platform/window_sizing.h"

#include <QCoroSignal>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QWidget* hostWindow(const QPointer<QObject>& host)
{
    // The host is held weakly; when it is gone or is not a widget there is no window, and dialogs
    // open without a parent.
    auto* widget = qobject_cast<QWidget*>(host.data());
    return widget ? widget->window() : nullptr;
}

class HostWindowSizing final : public WindowSizing
{
public:
    explicit HostWindowSizing(QObject* host) : m_host(host) {}
    QCoro::Task<> setMinimumSize(QSize size) override
    {
        // Does nothing without a host window; the coroutine still completes.
        if (QWidget* window = hostWindow(m_host))
            window->setMinimumSize(size);
        co_return;
    }
    QSize minimumSize() const override
    {
        QWidget* window = hostWindow(m_host);
        // An invalid QSize is answered when no host window exists.
        return window ? window->minimumSize() : QSize();
    }

private:
    QPointer<QObject> m_host;
};

// The folder a dialog opens in. Without it (a fresh account has no pictures
// or documents folder), home rather than wherever the program was started.
QString startFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    // A standard location may name a folder that does not exist yet; the home folder is used then.
    return QDir(folder).exists() ? folder : QDir::homePath();
}

// Runs a file dialog without a nested event loop and answers the chosen paths.
QCoro::Task<QStringList> runFileDialog(QPointer<QObject> host, QString title, QStringList filters,
                                       QFileDialog::FileMode mode, QStandardPaths::StandardLocation location,
                                       QString saveAs = QString(), QString defaultSuffix = QString())
{
    // Not deleted on close: that would end the wait unanswered. Deleted once
    // the choice has been read.
    auto* dialog = new QFileDialog(hostWindow(host), title);
    dialog->setFileMode(mode);
    dialog->setNameFilters(filters);
    dialog->setDirectory(startFolder(location));
    // A non-empty saveAs turns this into a save dialog. The default suffix is added to a typed
    // name that has none, and the suggested name is preselected.
    if (!saveAs.isEmpty()) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(defaultSuffix);
        dialog->selectFile(saveAs);
    }
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    // Awaits finished without a nested event loop; the integer it carries is the dialog's result
    // code.
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // If the dialog was destroyed while waiting, for example together with its parent window,
    // nothing is answered.
    if (!guard)
        co_return {};
    // A rejected dialog answers an empty list, which callers treat as cancelled.
    const QStringList chosen = result == QDialog::Accepted ? guard->selectedFiles() : QStringList();
    guard->deleteLater();
    co_return chosen;
}

class DialogFilePicker final : public FilePicker
{
public:
    explicit DialogFilePicker(QObject* host) : m_host(host) {}
    QCoro::Task<QStringList> pickImages(bool multiple) override
    {
        return runFileDialog(
            m_host, i18n(QStringLiteral("choosePicture")),
            {i18n(QStringLiteral("pictureFiles")) + QStringLiteral(" (*.jpg *.jpeg *.png *.webp *.bmp *.gif *.heic)")},
            multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile, QStandardPaths::PicturesLocation);
    }
    // Pictures are what the screens ask for (a logo, a photo); a backup is a document.
    QCoro::Task<QStringList> pickFiles(QString title, QStringList filters, bool multiple) override
    {
        // Filters that mention "*.jpg" start in Pictures, anything else in Documents. For {"Backup
        // (*.db)"} the joined text has no "*.jpg", so Documents is used.
        const bool pictures = filters.join(QLatin1Char(' ')).contains(QLatin1String("*.jpg"));
        return runFileDialog(m_host, title, filters, multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile,
                             pictures ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation);
    }

private:
    QPointer<QObject> m_host;
};

// "SQLite (*.db *.sqlite)"
QString nameFilter(const QString& typeLabel, const QStringList& extensions)
{
    QStringList patterns;
    // Extensions are given without the dot: {"db", "sqlite"} gives "*.db *.sqlite".
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    return QStringLiteral("%1 (%2)").arg(typeLabel, patterns.join(QLatin1Char(' ')));
}

class DialogFileSelector final : public FileSelector
{
public:
    explicit DialogFileSelector(QObject* host) : m_host(host) {}
    QCoro::Task<std::optional<QString>> openFile(QString typeLabel, QStringList extensions) override
    {
        QStringList filters;
        filters << nameFilter(typeLabel, extensions);
        const QStringList files = co_await runFileDialog(m_host, typeLabel, filters, QFileDialog::ExistingFile,
                                                         QStandardPaths::DocumentsLocation);
        // An empty answer, whether from cancel or from a vanished dialog, becomes nullopt; in
        // single-file mode only the first entry matters.
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files.first();
    }
    QCoro::Task<std::optional<QString>> saveFile(QString typeLabel, QString extension, QString suggestedName) override
    {
        const QStringList filters{nameFilter(typeLabel, QStringList{extension})};
        auto choosing = runFileDialog(m_host, typeLabel, filters, QFileDialog::AnyFile,
                                      QStandardPaths::DocumentsLocation, suggestedName, extension);
        const QStringList files = co_await std::move(choosing);
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files.first();
    }

private:
    QPointer<QObject> m_host;
};

// A small sheet of our own: copy the text, or hand it to WhatsApp or the mail client.
class DialogShareSheet final : public ShareSheet
{
public:
    explicit DialogShareSheet(QObject* host) : m_host(host) {}
    QCoro::Task<> share(QString text, QString subject) override
    {
        // Deleted once the wait is over (deleting on close would end the wait unanswered).
        auto* dialog = new QDialog(hostWindow(m_host));
        dialog->setObjectName(QStringLiteral("shareSheet"));
        // Without a subject the title falls back to a translated "Share".
        dialog->setWindowTitle(subject.isEmpty() ? QObject::tr("Share") : subject);
        auto* layout = new QVBoxLayout(dialog);
        auto* preview = new QPlainTextEdit(text, dialog);
        preview->setReadOnly(true);
        layout->addWidget(preview);
        auto* buttons = new QDialogButtonBox(dialog);
        auto* copy = buttons->addButton(QObject::tr("Copy"), QDialogButtonBox::ActionRole);
        auto* whatsapp = buttons->addButton(QStringLiteral("WhatsApp"), QDialogButtonBox::ActionRole);
        auto* mail = buttons->addButton(QObject::tr("E-mail"), QDialogButtonBox::ActionRole);
        buttons->addButton(QDialogButtonBox::Close);
        layout->addWidget(buttons);
        // Each action closes the sheet with accept, so the wait below ends the same way whichever
        // action was chosen.
        QObject::connect(copy, &QPushButton::clicked, dialog, [dialog, text] {
            facility<Clipboard>().setText(text);
            dialog->accept();
        });
        QObject::connect(whatsapp, &QPushButton::clicked, dialog, [dialog, text] {
            QUrl url(QStringLiteral("https://wa.me/"));
            url.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)));
            facility<UrlLauncher>().launch(url);
            dialog->accept();
        });
        QObject::connect(mail, &QPushButton::clicked, dialog, [dialog, text, subject] {
            QUrl url(QStringLiteral("mailto:"));
            // Subject and body are encoded separately, so an "&" or "=" in either does not split
            // the mailto query.
            url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
                         QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(text)));
            facility<UrlLauncher>().launch(url);
            dialog->accept();
        });
        // The Close button has the reject role, so the box's rejected signal closes the sheet
        // through QDialog::reject.
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        dialog->resize(420, 260);
        QPointer<QDialog> guard(dialog);
        dialog->open();
        // The result is not used; the sheet only has to end the wait.
        co_await qCoro(dialog, &QDialog::finished);
        // The guard covers a dialog that was destroyed during the wait, for example with its
        // parent window.
        if (guard)
            guard->deleteLater();
    }

private:
    QPointer<QObject> m_host;
};

template <class Interface, class Impl> void provideWithHost(PluginRegistrar& registrar)
{
    // Each implementation gets the registrar's host and is shared through the registry under its
    // interface type.
    registrar.registry().provide<Interface>(std::make_shared<Impl>(registrar.host()));
}

} // namespace

void registerWindowSizePlugin(PluginRegistrar& r)
{
    // Each of these takes the plug-in's registrar, as registerPlugin passes it, and provides one
    // facility bound to that registrar's host.
    provideWithHost<WindowSizing, HostWindowSizing>(r);
}
void registerFilePickerPlugin(PluginRegistrar& r)
{
    provideWithHost<FilePicker, DialogFilePicker>(r);
}
void registerFileSelectorPlugin(PluginRegistrar& r)
{
    provideWithHost<FileSelector, DialogFileSelector>(r);
}
void registerSharePlugin(PluginRegistrar& r)
{
    provideWithHost<ShareSheet, DialogShareSheet>(r);
}
