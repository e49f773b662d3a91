/*
 * Builds placeholder screens for features that are not available yet. pendingBody makes the shared
 * body: a centred heading and a fixed two-language note, held at the top by a stretch. PendingPage
 * puts that body under an AppBar whose title it re-reads from the stored key on retranslate, and
 * createPendingTab uses the body alone as a tab.
 */
#include "views/pending_page.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "widgets/app_bar.h"
#include "widgets/responsive_view.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QWidget* pendingBody(const QString& title)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 48, 24, 24);
    auto* heading = new QLabel(title, body);
    heading->setObjectName(QStringLiteral("pendingTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    QFont f = heading->font();
    f.setPixelSize(22);
    f.setWeight(QFont::Medium);
    heading->setFont(f);
    layout->addWidget(heading);
    // The note is a literal in both languages and does not go through i18n, so changing the locale
    // leaves it as it is.
    auto* note = new QLabel(QStringLiteral("Esta tela ainda não está disponível nesta versão.\n"
                                           "This screen is not available in this version yet."),
                            body);
    note->setObjectName(QStringLiteral("pendingNote"));
    note->setAlignment(Qt::AlignHCenter);
    note->setFont(theme::font(14));
    note->setContentsMargins(0, 12, 0, 0);
    QPalette quiet = note->palette();
    quiet.setColor(QPalette::WindowText, colors::noteColor);
    note->setPalette(quiet);
    layout->addWidget(note);
    layout->addStretch();
    return body;
}
} // namespace

PendingPage::PendingPage(const QString& screenName, const QString& titleKey, ScreenArgumentsPtr arguments,
                         QWidget* parent)
    : Page(std::move(arguments), parent), m_titleKey(titleKey)
{
    setObjectName(screenName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(i18n(titleKey), this);
    layout->addWidget(m_appBar);
    // The heading is left empty here because the app bar already carries the title.
    layout->addWidget(new ResponsiveView(pendingBody(QString()), this), 1);
}

void PendingPage::retranslate()
{
    m_appBar->setTitle(i18n(m_titleKey));
}

QWidget* createPendingTab(const QString& screenName, const QString& titleKey, QWidget* parent)
{
    // A tab has no app bar, so the heading carries the title, translated when the tab is built.
    QWidget* tab = pendingBody(i18n(titleKey));
    tab->setParent(parent);
    tab->setObjectName(screenName);
    return tab;
}
