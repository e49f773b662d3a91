#include "widgets/record_editor_page.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "utils/colors.h"
#include "widgets/app_bar.h"
#include "widgets/custom_elevated_button.h"
#include "widgets/responsive_view.h"
#include "widgets/snackbar.h"
#include "widgets/spinner.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFieldInset = 4; // the fields draw their frames this far inside their edges

} // namespace

RecordEditorPage::RecordEditorPage(ScreenArgumentsPtr arguments, QString titleKey, QString saveKey, QWidget* parent)
    : Page(std::move(arguments), parent), m_titleKey(std::move(titleKey)), m_saveKey(std::move(saveKey))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(i18n(m_titleKey), this);
    layout->addWidget(m_appBar);

    m_stack = new QStackedWidget(this);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch();
    auto* spinner = new Spinner(40, colors::primaryColor, loading);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    // What the wait is for; the app bar's back arrow is the way out.
    m_loadingText = new QLabel(loading);
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    m_loadingText->setAlignment(Qt::AlignCenter);
    m_loadingText->setFont(theme::font(15));
    loadingLayout->addSpacing(12);
    loadingLayout->addWidget(m_loadingText);
    loadingLayout->addStretch();
    m_stack->addWidget(new ResponsiveView(loading));

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("formBody"));
    m_scroll->setWidget(m_body);
    auto* formPage = new QWidget;
    auto* formLayout = new QVBoxLayout(formPage);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    formLayout->addWidget(m_scroll, 1);
    // The save button stays in sight under the form. Named as a bottom bar, it keeps
    // snack bars above it, so a message never covers the button.
    m_saveBar = new QWidget(formPage);
    m_saveBar->setObjectName(QStringLiteral("bottomNavigationBar"));
    m_saveBar->setAutoFillBackground(true);
    QPalette barPalette = m_saveBar->palette();
    barPalette.setColor(QPalette::Window, colors::blankColor);
    m_saveBar->setPalette(barPalette);
    formLayout->addWidget(m_saveBar);
    m_stack->addWidget(new ResponsiveView(formPage));
    layout->addWidget(m_stack, 1);

    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(16, 16, 16, 24);
    m_column->setSpacing(8);

    // What could not be loaded, with a way to try again.
    m_banner = new QFrame(m_body);
    m_banner->setObjectName(QStringLiteral("initErrorBanner"));
    theme::styleNotice(m_banner);
    auto* bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(12, 8, 8, 8);
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("initErrorText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setFont(theme::font(14));
    bannerLayout->addWidget(m_bannerText, 1);
    m_retry = new QPushButton(m_banner);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setFont(theme::font(14, 700));
    theme::styleButton(m_retry, theme::ButtonKind::Text);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        m_loading = true;
        m_initError.reset();
        redraw();
        startLoading();
    });
    bannerLayout->addWidget(m_retry);
    m_column->addWidget(m_banner);
    m_banner->hide();

    // Save, in the bar under the form, with what went wrong with the last try just above it.
    auto* bar = new QVBoxLayout(m_saveBar);
    bar->setContentsMargins(16 + kFieldInset, 8, 16 + kFieldInset, 12);
    bar->setSpacing(6);
    m_saveMessage = new QLabel(m_saveBar);
    m_saveMessage->setObjectName(QStringLiteral("saveMessage"));
    m_saveMessage->setWordWrap(true);
    m_saveMessage->setFont(theme::font(14));
    QPalette messagePalette = m_saveMessage->palette();
    messagePalette.setColor(QPalette::WindowText, colors::redColor);
    m_saveMessage->setPalette(messagePalette);
    m_saveMessage->hide();
    bar->addWidget(m_saveMessage);
    m_save = new CustomElevatedButton(i18n(m_saveKey), [this] { save(); });
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setParent(m_saveBar);
    bar->addWidget(m_save);
    translateOwnTexts();
}

RecordEditorPage::~RecordEditorPage() = default;

void RecordEditorPage::translateOwnTexts()
{
    m_loadingText->setText(i18n(QStringLiteral("loading")));
    m_bannerText->setText(i18n(QStringLiteral("recordLoadFailed")));
    m_retry->setText(i18n(QStringLiteral("knivesLoadRetry")));
    m_retry->setAccessibleName(m_retry->text());
}

void RecordEditorPage::retranslate()
{
    m_appBar->setTitle(i18n(m_titleKey));
    translateOwnTexts();
    m_save->setLabel(i18n(m_saveKey));
    redraw();
}

void RecordEditorPage::redraw()
{
    m_stack->setCurrentIndex(m_loading && !m_formWhileLoading ? 0 : 1);
    m_banner->setVisible(m_initError.has_value());
    refreshForm();
}

// ---------------------------------------------------------------------------
// Start

void RecordEditorPage::startLoading()
{
    launch(this, runStart(), "RecordEditorPage::start");
}

QCoro::Task<> RecordEditorPage::runStart()
{
    QPointer<RecordEditorPage> self(this);
    try {
        co_await loadRecord();
    } catch (const std::exception& e) {
        // The last step's error replaces those of the steps before it.
        if (self)
            self->m_initError = QString::fromUtf8(e.what());
    } catch (...) {
        logCaught("RecordEditorPage::start");
        if (self && !self->m_initError)
            self->m_initError = QStringLiteral("unknown error");
    }
    // Gone, or taken off the history meanwhile: nothing to draw.
    if (!self || (self->navigator() && !self->isShown()))
        co_return;
    self->m_loading = false;
    self->loaded();
    self->redraw();
}

QCoro::Task<> RecordEditorPage::keepFirstError(QCoro::Task<> task)
{
    QPointer<RecordEditorPage> self(this);
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        if (self && !self->m_initError)
            self->m_initError = QString::fromUtf8(e.what());
    } catch (...) {
        logCaught("RecordEditorPage::keepFirstError");
        if (self && !self->m_initError)
            self->m_initError = QStringLiteral("unknown error");
    }
}

// ---------------------------------------------------------------------------
// Saving

void RecordEditorPage::save()
{
    launch(this, runSave(), "RecordEditorPage::save");
}

QCoro::Task<> RecordEditorPage::runSave()
{
    if (m_busy || m_loading)
        co_return;
    QPointer<RecordEditorPage> self(this);
    showSaveMessage(QString());
    if (!validateForm()) {
        reportInvalidForm();
        scrollToFirstError();
        co_return;
    }
    try {
        {
            BusyScope asking(m_busy);
            const bool confirmed = co_await confirmSave();
            if (!(self && self->isShown()) || !confirmed)
                co_return;
        }
        BusyScope busy(self->m_busy, self->savingText());
        co_await self->saveRecord(busy);
    } catch (const std::exception& e) {
        if (self)
            self->reportSaveFailure(self->errorPrefix() + QString::fromUtf8(e.what()));
    } catch (...) {
        logCaught("RecordEditorPage::save");
        if (self)
            self->reportSaveFailure(self->errorPrefix() + QStringLiteral("unknown error"));
    }
}

void RecordEditorPage::reportInvalidForm()
{
    reportSaveFailure(i18n(QStringLiteral("checkFieldsError")));
}

QString RecordEditorPage::savingText() const
{
    return i18n(QStringLiteral("loading"));
}

void RecordEditorPage::showSaveMessage(const QString& text)
{
    m_saveMessage->setText(text);
    m_saveMessage->setVisible(!text.isEmpty());
}

void RecordEditorPage::showSaveFailure(const QString& text)
{
    showSaveMessage(text);
    showSnackbar(this, text);
}

void RecordEditorPage::scrollToFirstError()
{
    QWidget* first = firstInvalidWidget();
    if (!first)
        return;
    // Once the error texts have taken their room.
    QPointer<QWidget> target(first);
    QTimer::singleShot(0, this, [this, target] {
        if (!target)
            return;
        m_body->layout()->activate();
        m_scroll->ensureWidgetVisible(target, 0, 16);
    });
}
