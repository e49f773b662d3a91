#include "views/contacts/contact_list_page.h"

#include "helpers/async.h"
#include "helpers/localization.h"
#include "helpers/logging.h"
#include "models/csv_export.h"
#include "platform/file_selector.h"
#include "platform/platform_registry.h"
#include "router/navigator.h"
#include "router/page.h"
#include "utils/colors.h"
#include "views/knifes/knife_action_menu.h"
#include "views/knifes/knife_glyphs.h"
#include "widgets/thumbnail_cache.h"
#include "widgets/snackbar.h"
#include "widgets/spinner.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char16_t personOutline = 0xe7ff;
constexpr char16_t addGlyph = 0xe145;
constexpr char16_t searchGlyph = 0xe8b6;
constexpr char16_t refreshGlyph = 0xe5d5;

// A card per contact: the round avatar, the name and the e-mail line.
class ContactDelegate : public QStyledItemDelegate
{
public:
    static constexpr int avatarRadius = 30;
    static constexpr int rowHeight = 84;

    ContactDelegate(ThumbnailCache* photos, QObject* parent) : QStyledItemDelegate(parent), m_photos(photos) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        Q_UNUSED(option);
        // The view gives every card its full width.
        return {1, rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(12, 4, -12, -4);
        const bool hovered = option.state & QStyle::State_MouseOver;
        const bool current = (option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected);
        painter->setPen(QPen(current ? colors::primaryColor : colors::dividerColor, current ? 2 : 1));
        painter->setBrush(hovered ? colors::hoverSurfaceColor : colors::blankColor);
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

        const int side = 2 * avatarRadius;
        const QRect avatar(card.left() + 14, card.center().y() - avatarRadius + 1, side, side);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors::greyLightColor);
        painter->drawEllipse(avatar);
        const QString url = index.data(ContactListModel::PhotoRole).toString();
        const QPixmap photo = url.isEmpty() ? QPixmap() : m_photos->photo(url);
        if (!photo.isNull()) {
            painter->drawPixmap(avatar, photo);
        } else if (url.isEmpty()) {
            theme::materialIcon(personOutline, colors::secondaryTextColor, 40)
                .paint(painter, avatar.adjusted(10, 10, -10, -10));
        }

        const QRect text(avatar.right() + 16, card.top() + 10, card.right() - avatar.right() - 30, card.height() - 20);
        const QString subtitle = index.data(ContactListModel::SubtitleRole).toString();
        QFont titleFont = theme::font(16, 500);
        QFont subtitleFont = theme::font(14);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        const int block = titleMetrics.height() + (subtitle.isEmpty() ? 0 : 4 + subtitleMetrics.height());
        int y = text.top() + (text.height() - block) / 2;
        painter->setPen(colors::blackColor);
        painter->setFont(titleFont);
        painter->drawText(QRect(text.left(), y, text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        if (!subtitle.isEmpty()) {
            y += titleMetrics.height() + 4;
            painter->setPen(colors::secondaryTextColor);
            painter->setFont(subtitleFont);
            painter->drawText(QRect(text.left(), y, text.width(), subtitleMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              subtitleMetrics.elidedText(subtitle, Qt::ElideRight, text.width()));
        }
        painter->restore();
    }

private:
    ThumbnailCache* m_photos;
};

QLabel* centredText(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    label->setFont(theme::font(16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colors::blackColor);
    label->setPalette(palette);
    return label;
}

} // namespace

ContactListPage::ContactListPage(Twin twin, ScreenArgumentsPtr arguments, QWidget* parent)
    : QWidget(parent), m_twin(std::move(twin)),
      m_arguments(arguments ? std::move(arguments) : std::make_shared<ScreenArguments>())
{
    const QString prefix = m_twin.objectPrefix;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colors::blankColor);
    setPalette(p);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The search row: what to look for, and how many contacts there are.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 12, 16, 4);
    searchRow->setSpacing(12);
    m_search = new QLineEdit(this);
    m_search->setObjectName(prefix + QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(theme::materialIcon(searchGlyph, colors::greyColor, 20), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setFont(theme::font(15));
    m_count = new QLabel(this);
    m_count->setObjectName(prefix + QStringLiteral("Count"));
    m_count->setFont(theme::font(14));
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText, colors::secondaryTextColor);
    m_count->setPalette(countPalette);
    // The contacts shown (those the search matches) as a spreadsheet file.
    m_export = new QPushButton(this);
    m_export->setObjectName(prefix + QStringLiteral("Export"));
    m_export->setIcon(theme::materialIcon(knifeglyph::fileDownload, colors::primaryColor, 22));
    m_export->setIconSize(QSize(22, 22));
    m_export->setFixedSize(36, 36);
    theme::styleButton(m_export, theme::ButtonKind::Icon);
    connect(m_export, &QPushButton::clicked, this,
            [this] { launch(this, exportShown(), "ContactListPage::exportShown"); });
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_count);
    searchRow->addWidget(m_export);
    root->addLayout(searchRow);

    m_stack = new QStackedLayout;
    root->addLayout(m_stack, 1);

    m_empty = centredText(this, prefix + QStringLiteral("EmptyText"));
    m_stack->addWidget(m_empty);

    // Waiting for the list: what it waits for, then a spinner 70 pixels below.
    m_loading = new QWidget(this);
    m_loading->setObjectName(prefix + QStringLiteral("Loading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch();
    m_loadingText = centredText(m_loading, prefix + QStringLiteral("LoadingText"));
    m_loadingText->setMargin(0);
    loadingLayout->addWidget(m_loadingText);
    loadingLayout->addSpacing(70);
    loadingLayout->addWidget(new Spinner(40, colors::primaryColor, m_loading), 0, Qt::AlignHCenter);
    loadingLayout->addStretch();
    m_stack->addWidget(m_loading);

    // A failed fetch says so: "no contacts" would invite the user to type them again.
    m_failed = new QWidget(this);
    m_failed->setObjectName(prefix + QStringLiteral("LoadFailed"));
    auto* failedLayout = new QVBoxLayout(m_failed);
    failedLayout->addStretch();
    m_failedText = centredText(m_failed, prefix + QStringLiteral("LoadFailedText"));
    failedLayout->addWidget(m_failedText);
    m_retry = new QPushButton(m_failed);
    m_retry->setObjectName(prefix + QStringLiteral("RetryButton"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setIcon(theme::materialIcon(refreshGlyph, colors::blankColor, 20));
    m_retry->setFont(theme::font(16, 600));
    theme::styleButton(m_retry, theme::ButtonKind::Primary);
    failedLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch();
    m_stack->addWidget(m_failed);
    connect(m_retry, &QPushButton::clicked, this, [this] { launch(this, fetch(), "ContactListPage::fetch"); });

    // The list, and the line that says when the search finds nothing.
    auto* listArea = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_photos = new ThumbnailCache(2 * ContactDelegate::avatarRadius, ContactDelegate::avatarRadius, this);
    m_model = new ContactListModel(m_twin.subtitle, this);
    m_view = new QListView(listArea);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setObjectName(prefix + QStringLiteral("List"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ContactDelegate(m_photos, m_view));
    m_view->setUniformItemSizes(true);
    m_view->setMouseTracking(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_noMatch = centredText(listArea, prefix + QStringLiteral("NoMatch"));
    m_noMatch->hide();
    listLayout->addWidget(m_noMatch);
    listLayout->addWidget(m_view, 1);
    m_stack->addWidget(listArea);

    connect(m_photos, &ThumbnailCache::photoReady, m_view->viewport(), qOverload<>(&QWidget::update));
    // A click or Enter opens the contact; a double click must not open it twice.
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { launch(this, openContact(index.row()), "ContactListPage::open"); });
    m_view->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setFilter(text);
        m_noMatch->setVisible(m_model->rowCount() == 0 && m_model->totalCount() > 0);
        m_view->setVisible(!m_noMatch->isVisible());
        refreshCount();
    });
    // Down from the search box goes into the list; Enter there opens the contact.
    m_search->installEventFilter(this);

    m_add = createExtendedFab(addGlyph, QString(), prefix + QStringLiteral("AddButton"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { launch(this, openEditor(), "ContactListPage::openEditor"); });

    m_slowTimer = new QTimer(this);
    m_slowTimer->setSingleShot(true);
    m_slowTimer->setInterval(slowFirstFetchMs);
    connect(m_slowTimer, &QTimer::timeout, this, [this] {
        if (m_fetching)
            showBody(Body::Loading);
    });

    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        retranslate();
        launch(this, fetch(), "ContactListPage::fetch");
    });
    retranslate();
    showBody(Body::Empty);
    launch(this, fetch(), "ContactListPage::fetch");
}

ContactListPage::~ContactListPage() = default;

void ContactListPage::retranslate()
{
    m_empty->setText(i18n(m_twin.emptyKey));
    m_loadingText->setText(i18n(m_twin.loadingKey));
    m_failedText->setText(i18n(QStringLiteral("contactsLoadFailed")));
    m_retry->setText(i18n(QStringLiteral("knivesLoadRetry")));
    m_noMatch->setText(i18n(QStringLiteral("noContactMatches")));
    m_search->setPlaceholderText(i18n(QStringLiteral("searchContacts")));
    m_search->setAccessibleName(i18n(QStringLiteral("searchContacts")));
    m_view->setAccessibleName(
        i18n(m_twin.objectPrefix == QStringLiteral("client") ? QStringLiteral("client") : QStringLiteral("supplier")));
    m_add->setText(i18n(QStringLiteral("add")));
    m_add->setAccessibleName(m_add->text());
    m_export->setToolTip(i18n(QStringLiteral("exportCsv")));
    m_export->setAccessibleName(m_export->toolTip());
    m_add->adjustSize();
    refreshCount();
    placeAddButton();
}

QCoro::Task<> ContactListPage::fetch()
{
    QPointer<ContactListPage> self(this);
    const int generation = ++m_generation;
    m_fetching = true;
    // The first build keeps its invitation unless the wait grows long; later
    // ones show what they wait for while the earlier list is kept.
    if (m_list)
        showBody(Body::Loading);
    else
        m_slowTimer->start();
    std::optional<QList<ContactPtr>> answer;
    try {
        answer = co_await m_twin.fetch(m_arguments->authUser);
    } catch (...) {
        logCaught("ContactListPage::fetch");
    }
    if (!self || generation != self->m_generation)
        co_return;
    m_fetching = false;
    m_slowTimer->stop();
    if (answer) {
        showContacts(std::move(*answer));
        co_return;
    }
    if (!m_list) {
        showBody(Body::Failed);
        co_return;
    }
    // The earlier list stays in hand; the failure is said, not hidden.
    showBody(m_list->isEmpty() ? Body::Empty : Body::List);
    showSnackbar(this, i18n(QStringLiteral("contactsLoadFailed")));
}

void ContactListPage::showContacts(QList<ContactPtr> contacts)
{
    m_list = std::move(contacts);
    m_model->setContacts(*m_list);
    m_noMatch->setVisible(m_model->rowCount() == 0 && m_model->totalCount() > 0);
    m_view->setVisible(!m_noMatch->isVisible());
    refreshCount();
    showBody(m_list->isEmpty() ? Body::Empty : Body::List);
}

void ContactListPage::showBody(Body body)
{
    m_body = body;
    switch (body) {
    case Body::Empty:
        m_stack->setCurrentWidget(m_empty);
        break;
    case Body::Loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case Body::Failed:
        m_stack->setCurrentWidget(m_failed);
        break;
    case Body::List:
        m_stack->setCurrentWidget(m_view->parentWidget());
        break;
    }
    const bool listed = body == Body::List;
    m_search->setEnabled(listed);
    m_count->setVisible(listed);
    m_export->setVisible(listed);
    placeAddButton();
}

QCoro::Task<> ContactListPage::exportShown()
{
    QPointer<ContactListPage> self(this);
    QList<ContactPtr> shown;
    for (int row = 0; row < m_model->rowCount(); ++row)
        shown << m_model->contactAt(row);
    const bool clients = m_twin.objectPrefix == QStringLiteral("client");
    const std::optional<QString> path = co_await facility<FileSelector>().saveFile(
        i18n(QStringLiteral("csvFiles")), QStringLiteral("csv"),
        i18n(clients ? QStringLiteral("csvClientsFileName") : QStringLiteral("csvSuppliersFileName")));
    if (!self || !path)
        co_return;
    const QByteArray bytes =
        CsvExport::contacts(shown, clients ? ContactForm::Twin::Client : ContactForm::Twin::Supplier,
                            CsvExport::Format::forLocale(Localization::instance().localeName()));
    const bool saved = CsvExport::writeFile(*path, bytes);
    showSnackbar(self, i18n(saved ? QStringLiteral("csvSaved") : QStringLiteral("csvSaveFailed")));
}

void ContactListPage::refreshCount()
{
    const int total = m_model->totalCount();
    const int shown = m_model->rowCount();
    if (shown == total)
        m_count->setText(total == 1 ? i18n(QStringLiteral("contactsCountOne"))
                                    : i18n(QStringLiteral("contactsCount")).arg(total));
    else
        m_count->setText(i18n(QStringLiteral("contactsCountFiltered")).arg(shown).arg(total));
}

QCoro::Task<> ContactListPage::openContact(int row)
{
    QPointer<ContactListPage> self(this);
    const ContactPtr contact = m_model->contactAt(row);
    Navigator* navigator = Navigator::of(this);
    if (!contact || !navigator || navigator->top() != Page::of(this))
        co_return;
    m_twin.select(*m_arguments, contact);
    co_await navigator->push(m_twin.infoRoute, m_arguments);
    if (self)
        co_await self->fetch();
}

QCoro::Task<> ContactListPage::openEditor()
{
    QPointer<ContactListPage> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator || navigator->top() != Page::of(this))
        co_return;
    m_twin.select(*m_arguments, nullptr);
    co_await navigator->push(m_twin.addRoute, m_arguments);
    if (self)
        co_await self->fetch();
}

bool ContactListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == m_search && key == Qt::Key_Down && m_model->rowCount() > 0) {
        m_view->setFocus();
        m_view->setCurrentIndex(m_model->index(0));
        return true;
    }
    if (watched == m_view && (key == Qt::Key_Return || key == Qt::Key_Enter) && m_view->currentIndex().isValid()) {
        launch(this, openContact(m_view->currentIndex().row()), "ContactListPage::open");
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ContactListPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void ContactListPage::placeAddButton()
{
    m_add->adjustSize();
    m_add->move(width() - m_add->width() - 16, height() - m_add->height() - 16);
    m_add->raise();
}
