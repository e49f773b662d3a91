/*
 * Implements RestoreView with widgets placed on the window of the given context. ProgressOverlay
 * serves the plain and cancellable overlays, and a confirm sheet asks before restoring. Each
 * sending phase gets a RestoreProgressDialog inside a ModalLayer on the overlay host, and the
 * report or failure comes as a dialog built by messageContent. m_progress and m_progressContent
 * track the one open progress dialog: openProgress closes any earlier one, setProgress feeds it,
 * and closeProgress or showReport removes it. With no window the dialog steps do nothing, and the
 * asking ones return false or finish at once.
 */
#include "views/settings/restore_dialogs.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "widgets/confirm_sheet.h"
#include "widgets/modal_layer.h"
#include "widgets/overlay_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr char16_t kCheckCircleGlyph = 0xe86c; // "check_circle"
constexpr char16_t kErrorGlyph = 0xe000;       // "error"
// Minimum width shared by the progress dialog and the messages.
constexpr int kDialogWidth = 380;

// Knifes falls through to the final return, which also answers any value outside the three phases.
QString phaseKey(RestoreView::Phase phase)
{
    switch (phase) {
    case RestoreView::Phase::Clients:
        return QStringLiteral("restoreSendingClients");
    case RestoreView::Phase::Suppliers:
        return QStringLiteral("restoreSendingSuppliers");
    case RestoreView::Phase::Knifes:
        break;
    }
    return QStringLiteral("restoreSendingKnifes");
}

QLabel* textLabel(const QString& text, qreal pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(theme::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

RestoreProgressDialog::RestoreProgressDialog(RestoreView::Phase phase, int maximum, QWidget* parent)
    : QWidget(parent), m_maximum(maximum)
{
    setObjectName(QStringLiteral("restoreProgressDialog"));
    setMinimumWidth(kDialogWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto* title = textLabel(i18n(QStringLiteral("loading")), 20, 700, colors::inkColor, this);
    title->setObjectName(QStringLiteral("restoreProgressTitle"));
    layout->addWidget(title);
    auto* what = textLabel(i18n(phaseKey(phase)), 14, 400, colors::secondaryTextColor, this);
    what->setObjectName(QStringLiteral("restoreProgressPhase"));
    layout->addWidget(what);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("restoreProgressBar"));
    // The bar runs from 0 to maximum; with a maximum of 0 the range is empty and QProgressBar
    // shows a busy indicator instead.
    m_bar->setRange(0, maximum);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                                        "QProgressBar::chunk { border-radius: 4px; background: %2; }")
                             .arg(colors::greyLightColor.name(), colors::primaryColor.name()));
    layout->addWidget(m_bar);
    m_count = textLabel(QString(), 14, 500, colors::labelColor, this);
    m_count->setObjectName(QStringLiteral("restoreProgressCount"));
    m_count->setAlignment(Qt::AlignRight);
    layout->addWidget(m_count);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(i18n(QStringLiteral("cancel")), this);
    m_cancel->setObjectName(QStringLiteral("restoreCancelButton"));
    m_cancel->setFont(theme::font(14, 500));
    theme::styleButton(m_cancel, theme::ButtonKind::Secondary);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The record in flight still gets its answer; then the report comes.
        m_cancel->setEnabled(false);
        m_cancel->setText(i18n(QStringLiteral("restoreStopping")));
        emit cancelRequested();
    });
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Shows "0 / n" from the start.
    setProgress(0);
}

void RestoreProgressDialog::setProgress(int value)
{
    m_bar->setValue(value);
    // E.g. a value of 3 with a maximum of 10 reads "3 / 10".
    m_count->setText(QStringLiteral("%1 / %2").arg(value).arg(m_maximum));
}

QString RestoreProgressDialog::countText() const
{
    return m_count->text();
}

// Keeps the top-level window, not the widget itself, so dialogs stay valid after the starting
// screen closes; a null context leaves it null.
RestoreDialogs::RestoreDialogs(QWidget* context) : m_context(context ? context->window() : nullptr) {}

RestoreDialogs::~RestoreDialogs()
{
    // Closing on destruction keeps a progress dialog from outliving its owner.
    closeProgress();
}

void RestoreDialogs::showOverlay(const QString& text)
{
    ProgressOverlay::show(text);
}

void RestoreDialogs::showCancellableOverlay(const QString& text, std::function<void()> cancel)
{
    ProgressOverlay::show(text, std::move(cancel));
}

void RestoreDialogs::hideOverlay()
{
    // Only a progress overlay is dismissed; any other mode shown by ProgressOverlay stays.
    if (ProgressOverlay::mode() == ProgressOverlay::Mode::Progress)
        ProgressOverlay::dismiss();
}

QCoro::Task<bool> RestoreDialogs::confirmRestore(RestoreCounts inFile)
{
    if (!m_context)
        co_return false;
    ConfirmSheet sheet{
        i18n(QStringLiteral("restoreConfirmTitle")),
        i18n(QStringLiteral("restoreConfirmMessage")).arg(inFile.clients).arg(inFile.suppliers).arg(inFile.knifes),
        i18n(QStringLiteral("continue")), i18n(QStringLiteral("cancel"))};
    sheet.objectName = QStringLiteral("restoreConfirmSheet");
    // Built apart from the co_await: g++ 12 may destroy a temporary inside it twice.
    auto asking = confirmSheet(m_context.data(), sheet);
    co_return co_await std::move(asking);
}

void RestoreDialogs::openProgress(Phase phase, int maximum, std::function<void()> onCancel)
{
    closeProgress();
    QWidget* host = m_context ? OverlayLayer::hostFor(m_context.data()) : nullptr;
    // Without a host no dialog opens and onCancel is dropped; setProgress then does nothing.
    if (!host)
        return;
    auto* content = new RestoreProgressDialog(phase, maximum);
    QObject::connect(content, &RestoreProgressDialog::cancelRequested, content,
                     [onCancel = std::move(onCancel)] { onCancel(); });
    m_progressContent = content;
    m_progress = new ModalLayer(host, content, ModalLayer::Placement::Dialog, false);
    m_progress->show();
    m_progress->raise();
    // Focus goes to cancel so the keyboard can stop the restore at once.
    content->cancelButton()->setFocus();
}

void RestoreDialogs::setProgress(int value)
{
    if (m_progressContent)
        m_progressContent->setProgress(value);
}

void RestoreDialogs::closeProgress()
{
    if (m_progress)
        m_progress->close();
    // The pointers are cleared even when the layer is already gone, so a later setProgress finds
    // nothing.
    m_progress.clear();
    m_progressContent.clear();
}

QWidget* RestoreDialogs::messageContent(bool success, const QString& title, const QString& message)
{
    auto* content = new QWidget;
    content->setObjectName(success ? QStringLiteral("restoreReport") : QStringLiteral("restoreFailure"));
    content->setMinimumWidth(kDialogWidth);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto* icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("restoreMessageIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(theme::iconPixmap(success ? kCheckCircleGlyph : kErrorGlyph,
                                      success ? colors::primaryColor : colors::redColor, 56,
                                      content->devicePixelRatioF()));
    layout->addWidget(icon);
    auto* titleLabel = textLabel(title, 20, 700, colors::inkColor, content);
    titleLabel->setObjectName(QStringLiteral("restoreMessageTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleLabel);
    // The message is trimmed so leading or trailing blank lines do not pad the dialog.
    auto* messageLabel = textLabel(message.trimmed(), 15, 400, colors::labelColor, content);
    messageLabel->setObjectName(QStringLiteral("restoreMessageText"));
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(messageLabel);
    layout->addSpacing(4);
    auto* ok = new QPushButton(QStringLiteral("OK"), content);
    ok->setObjectName(QStringLiteral("restoreMessageOk"));
    ok->setFont(theme::font(14, 700));
    ok->setMinimumHeight(40);
    theme::styleButton(ok, theme::ButtonKind::Primary);
    // OK closes the modal that holds this content.
    QObject::connect(ok, &QPushButton::clicked, content, [content] { closeModal(content); });
    layout->addWidget(ok);
    return content;
}

QCoro::Task<> RestoreDialogs::showReport(QString title, QString message)
{
    // The last phase's progress dialog is closed first, so the report does not open beneath it.
    closeProgress();
    if (!m_context)
        co_return;
    // Only its button closes it: a tap beside it does not.
    auto showing = showDialog(m_context.data(), messageContent(true, title, message), false);
    co_await std::move(showing);
}

QCoro::Task<> RestoreDialogs::showFailure(QString message)
{
    if (!m_context)
        co_return;
    // The title is always the fixed failure text; callers pass only the message.
    const QString title = i18n(QStringLiteral("backupRestoreFailed"));
    auto showing = showDialog(m_context.data(), messageContent(false, title, message), true);
    co_await std::move(showing);
}
