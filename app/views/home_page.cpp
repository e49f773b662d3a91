#include "views/home_page.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "router/navigator.h"
#include "services/database/backup_restore.h"
#include "views/knifes/knife_page.h"
#include "views/clients/client_page.h"
#include "views/pending_page.h"
#include "views/suppliers/supplier_page.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_navigation_bar.h"
#include "widgets/responsive_view.h"
#include "widgets/theme.h"

#include <QToolButton>
#include <QVBoxLayout>

HomePage::HomePage(ScreenArgumentsPtr arguments, QWidget* parent) : Page(std::move(arguments), parent)
{
    setObjectName(QStringLiteral("HomePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_appBar = new AppBar(QStringLiteral("Vorak Brovantil"), this);
    m_appBar->setBackVisible(false);
    m_settings =
        m_appBar->addAction(theme::icon::moreVert, i18n(QStringLiteral("settings")), QStringLiteral("settingsButton"));
    connect(m_settings, &QToolButton::clicked, this,
            [this] { launch(this, openSettings(), "HomePage::openSettings"); });
    layout->addWidget(m_appBar);

    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveView(m_body, this), 1);

    m_navigation = new BottomNavigationBar(this);
    m_navigation->addItem(theme::icon::group, i18n(QStringLiteral("client")), QStringLiteral("clientTab"));
    m_navigation->addItem(theme::icon::restaurant, i18n(QStringLiteral("knife")), QStringLiteral("knifeTab"));
    m_navigation->addItem(theme::icon::localShipping, i18n(QStringLiteral("supplier")), QStringLiteral("supplierTab"));
    connect(m_navigation, &BottomNavigationBar::currentChanged, this, &HomePage::setCurrentIndex);
    layout->addWidget(m_navigation);

    int start = KnivesTab;
    if (screenArguments() && screenArguments()->tabIndex) {
        const int requested = *screenArguments()->tabIndex;
        if (requested >= ClientsTab && requested <= SuppliersTab)
            start = requested;
    }
    m_currentIndex = -1;
    setCurrentIndex(start);
}

QWidget* HomePage::createTab(int index)
{
    switch (index) {
    case ClientsTab:
        return new ClientPage(screenArguments());
    case SuppliersTab:
        return new SupplierPage(screenArguments());
    default:
        return new KnifePage(screenArguments());
    }
}

void HomePage::setCurrentIndex(int index)
{
    if (index == m_currentIndex && m_tab)
        return;
    m_currentIndex = index;
    m_navigation->setCurrentIndex(index);
    // The tab left is discarded with its state; the new one starts afresh.
    if (m_tab) {
        m_bodyLayout->removeWidget(m_tab);
        m_tab->deleteLater();
    }
    m_tab = createTab(index);
    m_bodyLayout->addWidget(m_tab);
}

void HomePage::retranslate()
{
    m_settings->setToolTip(i18n(QStringLiteral("settings")));
    m_settings->setAccessibleName(i18n(QStringLiteral("settings")));
    m_navigation->setItemLabel(ClientsTab, i18n(QStringLiteral("client")));
    m_navigation->setItemLabel(KnivesTab, i18n(QStringLiteral("knife")));
    m_navigation->setItemLabel(SuppliersTab, i18n(QStringLiteral("supplier")));
}

QCoro::Task<> HomePage::openSettings()
{
    QPointer<HomePage> self(this);
    Navigator* navigator = this->navigator();
    if (!navigator)
        co_return;
    const int restores = BackupRestore::restoresWithRecordsCount();
    co_await navigator->push(QStringLiteral("/settings"), screenArguments());
    if (!self || !self->isShown())
        co_return;
    // A restore made meanwhile created records the tab's list does not have yet.
    if (restores != BackupRestore::restoresWithRecordsCount()) {
        const int index = self->m_currentIndex;
        self->m_currentIndex = -1;
        self->setCurrentIndex(index);
    } else if (self->m_tab) {
        self->m_tab->update();
    }
}
