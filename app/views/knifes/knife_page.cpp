#include "views/knifes/knife_page.h"

#include "helpers/async.h"
#include "helpers/label_sheet.h"
#include "helpers/localization.h"
#include "helpers/logging.h"
#include "helpers/pdf_helper.h"
#include "helpers/public_links.h"
#include "models/csv_export.h"
#include "models/store_profile.h"
#include "platform/file_selector.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "router/navigator.h"
#include "router/page.h"
#include "services/catalog_config_service.h"
#include "services/knife_service.h"
#include "services/pdf/pdf_service.h"
#include "services/store_profile_service.h"
#include "utils/colors.h"
#include "views/knifes/knife_action_menu.h"
#include "views/knifes/knife_filter_bar.h"
#include "views/knifes/knife_summary_view.h"
#include "views/knifes/knife_glyphs.h"
#include "views/knifes/knife_info_page.h"
#include "widgets/thumbnail_cache.h"
#include "views/knifes/knife_publication_dialog.h"
#include "views/knifes/knife_table_view.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/confirm_sheet.h"
#include "widgets/copy_link.h"
#include "widgets/modal_layer.h"
#include "widgets/progress_overlay.h"
#include "widgets/snackbar.h"
#include "widgets/spinner.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

namespace {
constexpr int kFloatingMargin = 16;

// A drop-down of the black bottom bar: white value, white arrow, an underline.
class BarComboBox : public QComboBox
{
public:
    explicit BarComboBox(QWidget* parent) : QComboBox(parent)
    {
        setFont(theme::font(14));
        view()->setStyleSheet(QStringLiteral("QAbstractItemView { background: white; color: black;"
                                             " selection-background-color: %1; selection-color: white; }")
                                  .arg(colors::primaryColor.name()));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        int widest = 0;
        // The widest value decides; a thousand pages are measured by the last one.
        if (count() > 0)
            widest = std::max(metrics.horizontalAdvance(itemText(0)), metrics.horizontalAdvance(itemText(count() - 1)));
        for (int i = 0; i < std::min(count(), 20); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
        return QSize(std::max(widest, metrics.horizontalAdvance(QStringLiteral("0000"))) + 8 + 22, 30);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect area = rect();
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(area.adjusted(4, 0, -22, -2), Qt::AlignLeft | Qt::AlignVCenter, currentText());
        p.setFont(theme::iconFont(22));
        p.drawText(QRect(area.right() - 22, area.top(), 22, area.height() - 2), Qt::AlignCenter,
                   QString(QChar(knifeglyph::arrowDropDown)));
        const int line = hasFocus() ? 2 : 1;
        p.fillRect(QRect(area.left(), area.bottom() - line + 1, area.width(), line),
                   hasFocus() ? colors::blankColor : colors::greyColor);
    }
};

// The language of the current locale ("pt", "en"), as the server's list document expects it.
QString languageCode()
{
    return Localization::instance().localeName().section(QLatin1Char('_'), 0, 0);
}
// Makes a document while the overlay shows `status` and offers a way out,
// then opens it. Given up, the document is not opened; a failure to make or
// open it shows `failure`.
QCoro::Task<> makeAndOpen(BusyFlag& flag, QString status, std::function<QCoro::Task<std::optional<QString>>()> make,
                          std::function<QCoro::Task<>(QString)> open, QString failure, const char* where)
{
    const auto givenUp = std::make_shared<bool>(false);
    BusyScope busy(flag, status, [givenUp] { *givenUp = true; });
    std::optional<QString> file;
    try {
        auto making = make();
        file = co_await std::move(making);
    } catch (...) {
        // Said to the user below.
        logCaught(where);
    }
    busy.release();
    if (*givenUp)
        co_return;
    bool opened = false;
    if (file) {
        try {
            auto opening = open(*file);
            co_await std::move(opening);
            opened = true;
        } catch (...) {
            logCaught(where);
        }
    }
    if (!opened)
        ProgressOverlay::error(failure);
}

} // namespace

const QList<int>& KnifePage::pageSizes()
{
    return KnifeListState::pageSizes();
}

KnifePage::KnifePage(ScreenArgumentsPtr arguments, QWidget* parent)
    : QWidget(parent), m_arguments(arguments ? std::move(arguments) : std::make_shared<ScreenArguments>())
{
    setObjectName(QStringLiteral("KnifePage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colors::blankColor);
    setPalette(p);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_stack = new QStackedLayout;
    root->addLayout(m_stack, 1);

    // While loading: a centred progress indicator.
    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("knivesLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new Spinner(40, colors::primaryColor, m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    // No knives: the invitation to add one.
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("emptyKnivesText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMargin(24);
    m_empty->setFont(theme::font(16));
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, colors::blackColor);
    m_empty->setPalette(emptyPalette);
    m_stack->addWidget(m_empty);

    // The load failed: saying "no knives" would be wrong, so say it failed and offer another try.
    m_failed = new QWidget(this);
    m_failed->setObjectName(QStringLiteral("knivesLoadFailed"));
    auto* failedLayout = new QVBoxLayout(m_failed);
    failedLayout->setContentsMargins(24, 24, 24, 24);
    failedLayout->setSpacing(16);
    failedLayout->addStretch();
    m_failedText = new QLabel(m_failed);
    m_failedText->setObjectName(QStringLiteral("knivesLoadFailedText"));
    m_failedText->setAlignment(Qt::AlignCenter);
    m_failedText->setWordWrap(true);
    m_failedText->setFont(theme::font(16));
    m_failedText->setPalette(emptyPalette);
    failedLayout->addWidget(m_failedText);
    m_retry = new QPushButton(m_failed);
    m_retry->setObjectName(QStringLiteral("retryKnivesButton"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setIcon(theme::materialIcon(knifeglyph::refresh, colors::blankColor, 20));
    m_retry->setFont(theme::font(16, 600));
    theme::styleButton(m_retry, theme::ButtonKind::Primary);
    connect(m_retry, &QPushButton::clicked, this, [this] { launch(this, getKnifes(), "KnifePage::getKnifes"); });
    failedLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch();
    m_stack->addWidget(m_failed);

    // The table and its bottom bar.
    m_listArea = new QWidget(this);
    auto* listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_photos = new ThumbnailCache(KnifeTableDelegate::photoSide, KnifeTableDelegate::photoRadius, this);
    m_model = new KnifeTableModel(this);
    m_model->setSelectionTest([this](const Knife* knife) { return m_list.isSelected(knife); });
    m_filterBar = new KnifeFilterBar(m_listArea);
    listLayout->addWidget(m_filterBar);
    connect(m_filterBar, &KnifeFilterBar::filterChanged, this, &KnifePage::filterChanged);
    connect(m_filterBar, &KnifeFilterBar::exportRequested, this,
            [this] { launch(this, exportKnives(m_list.matchingKnives()), "KnifePage::exportKnives"); });
    m_table = new KnifeTableView(m_model, m_photos, m_listArea);
    listLayout->addWidget(m_table, 1);

    // Nothing matches: say so where the rows were, with the way back.
    m_noMatch = new QWidget(m_listArea);
    m_noMatch->setObjectName(QStringLiteral("noKnifeMatches"));
    auto* noMatchLayout = new QVBoxLayout(m_noMatch);
    noMatchLayout->setContentsMargins(24, 24, 24, 24);
    noMatchLayout->setSpacing(12);
    noMatchLayout->addStretch();
    m_noMatchText = new QLabel(m_noMatch);
    m_noMatchText->setAlignment(Qt::AlignCenter);
    m_noMatchText->setWordWrap(true);
    m_noMatchText->setFont(theme::font(16));
    noMatchLayout->addWidget(m_noMatchText);
    m_noMatchClear = new QPushButton(m_noMatch);
    m_noMatchClear->setObjectName(QStringLiteral("noMatchClearButton"));
    m_noMatchClear->setCursor(Qt::PointingHandCursor);
    m_noMatchClear->setFont(theme::font(15, 600));
    theme::styleButton(m_noMatchClear, theme::ButtonKind::Secondary);
    connect(m_noMatchClear, &QPushButton::clicked, m_filterBar, &KnifeFilterBar::clear);
    noMatchLayout->addWidget(m_noMatchClear, 0, Qt::AlignHCenter);
    noMatchLayout->addStretch();
    m_noMatch->hide();
    listLayout->addWidget(m_noMatch, 1);

    m_totals = new KnifeTotalsLine(m_listArea);
    connect(m_totals, &KnifeTotalsLine::summaryRequested, this,
            [this] { launch(this, showSummary(), "KnifePage::showSummary"); });
    listLayout->addWidget(m_totals);

    m_bottomBar = new QWidget(m_listArea);
    m_bottomBar->setObjectName(QStringLiteral("knifeBottomBar"));
    m_bottomBar->setAutoFillBackground(true);
    QPalette barPalette = m_bottomBar->palette();
    barPalette.setColor(QPalette::Window, Qt::black);
    barPalette.setColor(QPalette::WindowText, Qt::white);
    m_bottomBar->setPalette(barPalette);
    auto* bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(16, 8, 16, 8);
    bar->setSpacing(8);
    const auto barLabel = [this] {
        auto* label = new QLabel(m_bottomBar);
        label->setFont(theme::font(14));
        return label;
    };
    m_limitLabel = barLabel();
    m_pageSizeBox = new BarComboBox(m_bottomBar);
    m_pageSizeBox->setObjectName(QStringLiteral("pageSizeDropDown"));
    for (int size : pageSizes())
        m_pageSizeBox->addItem(QString::number(size), size);
    m_pageLabel = barLabel();
    m_pageBox = new BarComboBox(m_bottomBar);
    m_pageBox->setObjectName(QStringLiteral("pageDropDown"));
    // A thousand pages are a long list: let it scroll with uniform items.
    m_pageBox->setMaxVisibleItems(15);
    if (auto* view = qobject_cast<QListView*>(m_pageBox->view()))
        view->setUniformItemSizes(true);
    for (QComboBox* box : {m_pageSizeBox, m_pageBox})
        box->setCursor(Qt::PointingHandCursor);
    m_limitLabel->setBuddy(m_pageSizeBox);
    m_pageLabel->setBuddy(m_pageBox);
    m_range = barLabel();
    m_range->setObjectName(QStringLiteral("rangeText"));
    m_range->setWordWrap(true);
    m_range->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(m_limitLabel);
    bar->addWidget(m_pageSizeBox);
    bar->addSpacing(12);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_pageBox);
    bar->addSpacing(12);
    bar->addWidget(m_range, 1);
    listLayout->addWidget(m_bottomBar);
    m_stack->addWidget(m_listArea);

    connect(m_pageSizeBox, &QComboBox::activated, this, [this](int index) {
        m_list.setPageSize(m_pageSizeBox->itemData(index).toInt());
        showPage();
    });
    connect(m_pageBox, &QComboBox::activated, this, [this](int index) {
        m_list.setPage(m_pageBox->itemData(index).toInt());
        showPage();
    });

    connect(m_table, &KnifeTableView::rowToggled, this, [this](int row) {
        if (const KnifePtr knife = m_model->knifeAt(row))
            toggleKnife(knife);
    });
    connect(m_table, &KnifeTableView::selectAllClicked, this, &KnifePage::selectAllClicked);
    connect(m_table, &KnifeTableView::sortClicked, this, &KnifePage::sortByHeader);
    connect(m_table, &KnifeTableView::codeActivated, this, [this](int row) {
        if (const KnifePtr knife = m_model->knifeAt(row))
            launch(this, openDetail(knife), "KnifePage::openDetail");
    });
    connect(m_table, &KnifeTableView::catalogueChipActivated, this, [this](int row) {
        if (const KnifePtr knife = m_model->knifeAt(row))
            launch(this, showPublicationDialog(knife), "KnifePage::showPublicationDialog");
    });

    // The floating action: "add" while nothing is selected, the action menu otherwise.
    m_add = createExtendedFab(knifeglyph::add, QString(), QStringLiteral("addKnifeButton"), this);
    connect(m_add, &QPushButton::clicked, this, [this] { launch(this, openEditor(), "KnifePage::openEditor"); });
    m_menu = new KnifeActionMenu(this);
    m_menu->hide();
    connect(m_menu, &KnifeActionMenu::resized, this, &KnifePage::placeFloatingAction);

    // Ctrl+F anywhere on the tab goes to the search.
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (m_stack->currentWidget() == m_listArea)
            m_filterBar->focusSearch();
    });

    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        retranslate();
        launch(this, getKnifes(), "KnifePage::getKnifes");
    });

    retranslate();
    refreshBody();
    refreshFloatingAction();
    // The store profile (for public links) and the list load side by side.
    launch(this, getStoreProfile(), "KnifePage::getStoreProfile");
    launch(this, getKnifes(), "KnifePage::getKnifes");
}

KnifePage::~KnifePage() = default;

bool KnifePage::isShown() const
{
    // In a screen of the history: while that screen is on it. Outside any history
    // (a screen built on its own) being alive is enough.
    const Page* page = Page::of(this);
    return !page || !page->navigator() || page->isShown();
}

// ---------------------------------------------------------------- loading, sorting, paging

QCoro::Task<> KnifePage::getKnifes()
{
    QPointer<KnifePage> self(this);
    const int generation = ++m_loadGeneration;
    m_state.isLoading = true;
    refreshBody();
    // Absent: refused, unreachable or malformed. An answer without knives is a real empty list.
    std::optional<QList<KnifePtr>> loaded;
    try {
        const std::optional<ResponseAPI> envelope = co_await KnifeService::get(m_arguments->authUser);
        if (envelope)
            loaded = envelope->knifes.value_or(QList<KnifePtr>());
    } catch (...) {
        logCaught("KnifePage::getKnifes");
    }
    if (!(self && self->isShown()) || generation != self->m_loadGeneration)
        co_return;
    if (loaded) {
        try {
            showLoadedKnives(std::move(*loaded));
            co_return;
        } catch (...) {
            logCaught("KnifePage::showLoadedKnives");
        }
    }
    // The list shown before stays; with none, the failure says so instead of "no knives".
    m_state.isLoading = false;
    m_state.loadFailed = m_list.allKnives().isEmpty();
    refreshBody();
    updateList(true);
    if (!m_state.loadFailed)
        showSnackbar(this, i18n(QStringLiteral("knivesLoadFailed")));
}

void KnifePage::showLoadedKnives(QList<KnifePtr> knives)
{
    m_list.reload(std::move(knives));
    offerChoices();
    m_state.loadFailed = false;
    m_state.isLoading = false;
    showSortOrder();
    refreshBody();
    showPage();
}

void KnifePage::offerChoices()
{
    const KnifeTotals all = KnifeTotals::of(m_list.allKnives());
    const auto choices = [](const QList<KnifeTotals::Count>& counts) {
        QList<KnifeChoice> list;
        for (const KnifeTotals::Count& count : counts)
            list.append(KnifeChoice{count.key, count.label});
        return list;
    };
    m_filterBar->setChoices(choices(all.byStatus), choices(all.byClassification), supplierChoices(m_list.allKnives()));
}

void KnifePage::filterChanged()
{
    m_list.setFilter(m_filterBar->filter());
    showPage();
}

KnifePage::Column KnifePage::sortedTableColumn() const
{
    switch (m_list.sortColumn()) {
    case KnifeListState::SortColumn::Model:
        return Column::Model;
    case KnifeListState::SortColumn::Classification:
        return Column::Classification;
    case KnifeListState::SortColumn::Code:
        break;
    }
    return Column::Code;
}

void KnifePage::showSortOrder()
{
    m_table->header()->setSortedSection(m_model->sectionOf(sortedTableColumn()), m_list.sortAscending());
}

void KnifePage::sortByHeader(int position)
{
    const Column column = m_model->columnAtPosition(position);
    std::optional<KnifeListState::SortColumn> sortColumn;
    if (column == Column::Code)
        sortColumn = KnifeListState::SortColumn::Code;
    else if (column == Column::Model)
        sortColumn = KnifeListState::SortColumn::Model;
    else if (column == Column::Classification)
        sortColumn = KnifeListState::SortColumn::Classification;
    if (!sortColumn)
        return;
    // The header proposes the other direction for the sorted column, ascending for another.
    const bool proposedAscending = *sortColumn == m_list.sortColumn() ? !m_list.sortAscending() : true;
    m_list.sort(*sortColumn, proposedAscending);
    showSortOrder();
    showPage();
}

int KnifePage::sortColumnIndex() const
{
    return m_model->positionOf(sortedTableColumn());
}

void KnifePage::updateList(bool resetPage)
{
    m_list.updatePage(resetPage);
    showPage();
}

void KnifePage::showPage()
{
    m_model->setPage(m_list.pageItems());
    m_table->scrollToTop();
    const bool noMatch = m_list.matchingKnives().isEmpty() && !m_list.allKnives().isEmpty();
    m_table->setVisible(!noMatch);
    m_noMatch->setVisible(noMatch);
    m_totals->setTotals(m_list.totals());
    m_filterBar->exportButton()->setEnabled(!m_list.matchingKnives().isEmpty());
    refreshBottomBar();
    refreshBody();
    selectionChanged();
}

bool KnifePage::isWide() const
{
    return m_model->isWide();
}

QString KnifePage::rangeText() const
{
    return m_list.rangeText(i18n(QStringLiteral("showing")), i18n(QStringLiteral("of")),
                            i18n(QStringLiteral("results")));
}

// ---------------------------------------------------------------- selection

void KnifePage::toggleKnife(const KnifePtr& knife)
{
    m_list.toggle(knife);
    selectionChanged();
}

void KnifePage::selectAllClicked()
{
    m_list.toggleSelectAllOnPage();
    selectionChanged();
}

void KnifePage::selectionChanged()
{
    m_table->header()->setSelectAllState(m_list.pageCheckState());
    m_model->selectionChanged();
    refreshFloatingAction();
}

// ---------------------------------------------------------------- drawing

void KnifePage::refreshBody()
{
    QWidget* shown = m_listArea;
    if (m_state.isLoading)
        shown = m_loading;
    else if (m_state.loadFailed)
        shown = m_failed;
    else if (m_list.allKnives().isEmpty())
        shown = m_empty;
    if (m_stack->currentWidget() != shown)
        m_stack->setCurrentWidget(shown);
    m_bottomBar->setVisible(!m_list.pageItems().isEmpty());
    placeFloatingAction();
}

void KnifePage::refreshBottomBar()
{
    const int sizeIndex = m_pageSizeBox->findData(m_list.pageSize());
    if (sizeIndex >= 0 && sizeIndex != m_pageSizeBox->currentIndex())
        m_pageSizeBox->setCurrentIndex(sizeIndex);
    if (m_pageBox->count() != m_list.pageCount()) {
        const QSignalBlocker block(m_pageBox);
        m_pageBox->clear();
        for (int page : m_list.pageNumbers())
            m_pageBox->addItem(QString::number(page), page);
        m_pageBox->updateGeometry();
    }
    if (m_pageBox->currentIndex() != m_list.currentPage() - 1)
        m_pageBox->setCurrentIndex(m_list.currentPage() - 1);
    m_range->setText(rangeText());
}

void KnifePage::refreshFloatingAction()
{
    const bool selecting = !m_list.selectedKnives().isEmpty();
    m_add->setVisible(!selecting);
    if (!selecting) {
        m_menu->setOpen(false);
        m_menu->hide();
        placeFloatingAction();
        return;
    }
    const bool one = m_list.selectedKnives().size() == 1;
    QList<KnifeActionMenu::Entry> entries;
    entries.append({QStringLiteral("Publicar"), knifeglyph::visibility, colors::primaryColor,
                    QStringLiteral("publishAction"),
                    [this] { launch(this, publishSelection(), "KnifePage::publishSelection"); }});
    entries.append({QStringLiteral("Ocultar"), knifeglyph::visibilityOff, colors::primaryColor,
                    QStringLiteral("hideAction"),
                    [this] { launch(this, hideSelection(), "KnifePage::hideSelection"); }});
    if (one) {
        entries.append({QStringLiteral("Copiar link"), knifeglyph::contentCopy, colors::primaryColor,
                        QStringLiteral("copyLinkAction"), [this] {
                            if (!m_list.selectedKnives().isEmpty())
                                copyPublicLink(m_list.selectedKnives().first());
                        }});
        entries.append({i18n(QStringLiteral("duplicateKnife")), knifeglyph::fileCopy, colors::primaryColor,
                        QStringLiteral("duplicateAction"), [this] {
                            if (!m_list.selectedKnives().isEmpty())
                                launch(this, openEditor(m_list.selectedKnives().first()), "KnifePage::openEditor");
                        }});
    }
    entries.append({i18n(QStringLiteral("delete")), knifeglyph::deleteBin, colors::redColor,
                    QStringLiteral("deleteAction"),
                    [this] { launch(this, deleteSelection(), "KnifePage::deleteSelection"); }});
    entries.append({i18n(QStringLiteral("print")), knifeglyph::pictureAsPdf, colors::primaryColor,
                    QStringLiteral("printAction"),
                    [this] { launch(this, printSelection(), "KnifePage::printSelection"); }});
    entries.append({i18n(QStringLiteral("printLabels")), knifeglyph::qrCode, colors::primaryColor,
                    QStringLiteral("printLabelsAction"),
                    [this] { launch(this, printLabels(), "KnifePage::printLabels"); }});
    entries.append({i18n(QStringLiteral("exportCsv")), knifeglyph::fileDownload, colors::primaryColor,
                    QStringLiteral("exportAction"),
                    [this] { launch(this, exportKnives(m_list.selectedKnives()), "KnifePage::exportKnives"); }});
    QStringList labels;
    for (const auto& entry : std::as_const(entries))
        labels << entry.label;
    if (labels != m_menu->entryLabels())
        m_menu->setEntries(entries);
    m_menu->show();
    placeFloatingAction();
}

void KnifePage::placeFloatingAction()
{
    // Over the list, the floating action keeps clear of the totals and the bottom bar.
    int below = 0;
    if (m_stack->currentWidget() == m_listArea) {
        below += m_bottomBar->isVisibleTo(this) ? m_bottomBar->height() : 0;
        below += m_totals->isVisibleTo(this) ? m_totals->height() : 0;
    }
    const int bottom = height() - below;
    if (m_add->isVisibleTo(this)) {
        m_add->adjustSize();
        m_add->move(width() - m_add->width() - kFloatingMargin, bottom - m_add->height() - kFloatingMargin);
        m_add->raise();
    }
    if (m_menu->isVisibleTo(this)) {
        m_menu->adjustSize();
        // The menu has a margin of 6 around its buttons for their shadows.
        m_menu->move(width() - m_menu->width() - kFloatingMargin + 6, bottom - m_menu->height() - kFloatingMargin + 6);
        m_menu->raise();
    }
}

void KnifePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() > wideThreshold;
    if (wide != m_model->isWide()) {
        m_model->setWide(wide);
        showSortOrder();
    }
    placeFloatingAction();
}

void KnifePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeFloatingAction();
}

void KnifePage::retranslate()
{
    m_empty->setText(i18n(QStringLiteral("knifeAddNewClickButton")));
    m_failedText->setText(i18n(QStringLiteral("knivesLoadFailed")));
    m_retry->setText(i18n(QStringLiteral("knivesLoadRetry")));
    m_retry->setAccessibleName(m_retry->text());
    m_limitLabel->setText(i18n(QStringLiteral("limit")) + QLatin1Char(':'));
    m_pageLabel->setText(i18n(QStringLiteral("page")) + QLatin1Char(':'));
    m_pageSizeBox->setAccessibleName(i18n(QStringLiteral("limit")));
    m_pageBox->setAccessibleName(i18n(QStringLiteral("page")));
    m_table->setAccessibleName(i18n(QStringLiteral("knife")));
    m_add->setText(i18n(QStringLiteral("add")));
    m_add->setAccessibleName(m_add->text());
    m_range->setText(rangeText());
    m_filterBar->retranslate();
    m_totals->retranslate();
    m_noMatchText->setText(i18n(QStringLiteral("noKnifeMatches")));
    m_noMatchClear->setText(i18n(QStringLiteral("clearFilters")));
    m_model->textsChanged();
    refreshFloatingAction();
}

// ---------------------------------------------------------------- public links

QCoro::Task<> KnifePage::getStoreProfile()
{
    QPointer<KnifePage> self(this);
    try {
        co_await CatalogConfigService::loadCatalogBaseUrl();
        auto profile = co_await StoreProfileService::getStoreProfile();
        if (self && self->isShown())
            self->m_state.storeProfile = profile;
    } catch (...) {
        // Without a store profile no knife has a public link.
        logCaught("KnifePage::getStoreProfile");
    }
}

QString KnifePage::knifePublicCode(const Knife& knife) const
{
    return PublicLinks::knifePublicCode(knife);
}

std::optional<QString> KnifePage::publicUrl(const Knife& knife) const
{
    return PublicLinks::knifeUrl(CatalogConfigService::catalogBaseUrl(), m_state.storeProfile.get(), knife);
}

void KnifePage::copyPublicLink(const KnifePtr& knife)
{
    copyLinkWithToast(this, knife ? publicUrl(*knife) : std::nullopt,
                      QStringLiteral("Configure a loja e o código/slug da faca"));
}

namespace {
QCoro::Task<> launchLink(QString link)
{
    co_await facility<UrlLauncher>().launch(QUrl(link));
}
} // namespace

void KnifePage::openPublicLink(const QString& link)
{
    launch(this, launchLink(link), "KnifePage::openPublicLink");
}

// ---------------------------------------------------------------- publication dialog

QCoro::Task<> KnifePage::showPublicationDialog(KnifePtr knife)
{
    QPointer<KnifePage> self(this);
    const QString code = knifePublicCode(*knife);
    const std::optional<QString> url = publicUrl(*knife);
    auto* dialog = new KnifePublicationDialog(*knife, code, url, [self](QString link) {
        if (self)
            self->openPublicLink(link);
    });
    const std::any result = co_await showDialog(this, dialog);
    if (!(self && self->isShown()) || !result.has_value())
        co_return;
    const auto* choice = std::any_cast<PublicationChoice>(&result);
    if (!choice)
        co_return;
    BusyScope busy(m_busy, i18n(QStringLiteral("pleaseWait")));
    knife->isPublic = choice->isPublic;
    knife->publicTitle = choice->title.isEmpty() ? knife->model : std::optional<QString>(choice->title);
    knife->publicDescription = choice->description;
    knife->publicSlug = code;
    knife->showPrice = choice->showPrice;
    knife->highlighted = choice->highlighted;
    std::optional<ResponseAPI> answer;
    try {
        if (knife->isPublic)
            answer = co_await KnifeService::publish(knife);
        else
            answer = co_await KnifeService::unpublish(knife);
    } catch (...) {
        // Counted as refused below.
        logCaught("KnifePage::showPublicationDialog");
    }
    if (!(self && self->isShown()))
        co_return;
    co_await self->getKnifes();
    busy.dismissOverlay();
    if (self && self->isShown() && !answer)
        self->reportFailures(1, 1);
}

// ---------------------------------------------------------------- bulk actions

void KnifePage::reportFailures(int failed, int total)
{
    if (failed <= 0)
        return;
    showSnackbar(this, i18n(QStringLiteral("knivesFailedCount")).arg(failed).arg(total));
}

QCoro::Task<> KnifePage::sendForSelection(QList<KnifePtr> knives, KnifeRequest request)
{
    QPointer<KnifePage> self(this);
    int failed = 0;
    // Many knives take a while: giving up stops after the knife in flight.
    const auto givenUp = std::make_shared<bool>(false);
    BusyScope busy(m_busy, i18n(QStringLiteral("pleaseWait")), [givenUp] { *givenUp = true; });
    // One request at a time, each answer awaited before the next knife goes.
    int sent = 0;
    for (const KnifePtr& knife : std::as_const(knives)) {
        if (*givenUp)
            break;
        ++sent;
        std::optional<ResponseAPI> answer;
        try {
            answer = co_await request(knife);
        } catch (...) {
            // Counted as refused.
            logCaught("KnifePage::sendForSelection");
        }
        if (!answer)
            ++failed;
        if (!(self && self->isShown()))
            co_return;
    }
    self->m_list.clearSelection();
    self->selectionChanged();
    co_await self->getKnifes();
    busy.dismissOverlay();
    if (self && self->isShown())
        self->reportFailures(failed, sent);
}

QCoro::Task<> KnifePage::publishSelection()
{
    return sendForSelection(m_list.selectedKnives(), [](const KnifePtr& knife) {
        knife->isPublic = true;
        if (!knife->publicTitle || knife->publicTitle->trimmed().isEmpty())
            knife->publicTitle = knife->model;
        knife->publicSlug = PublicLinks::knifePublicCode(*knife);
        return KnifeService::publish(knife);
    });
}

QCoro::Task<> KnifePage::hideSelection()
{
    return sendForSelection(m_list.selectedKnives(),
                            [](const KnifePtr& knife) { return KnifeService::unpublish(knife); });
}

QCoro::Task<> KnifePage::deleteSelection()
{
    QPointer<KnifePage> self(this);
    const QList<KnifePtr> knives = m_list.selectedKnives();
    if (knives.isEmpty())
        co_return;
    // Many knives go with one tap: ask first, as the detail screen does for one.
    const QString message =
        knives.size() == 1
            ? i18n(QStringLiteral("whenDeletingAllKnifeDataWillBeLost"))
            : i18n(QStringLiteral("whenDeletingSelectedKnivesAllTheirDataWillBeLost")).arg(knives.size());
    const bool confirmed = co_await confirmSheet(this, i18n(QStringLiteral("warning")), message,
                                                 i18n(QStringLiteral("confirm")), i18n(QStringLiteral("cancel")));
    if (!(self && self->isShown()) || !confirmed)
        co_return;
    co_await self->sendForSelection(knives, [](const KnifePtr& knife) { return KnifeService::delete_(knife); });
}

QCoro::Task<> KnifePage::showSummary()
{
    co_await KnifeSummaryView::open(this, m_list.totals(), m_list.filter().isActive());
}

QCoro::Task<> KnifePage::exportKnives(QList<KnifePtr> knives)
{
    QPointer<KnifePage> self(this);
    const std::optional<QString> path = co_await facility<FileSelector>().saveFile(
        i18n(QStringLiteral("csvFiles")), QStringLiteral("csv"), i18n(QStringLiteral("csvKnivesFileName")));
    if (!(self && self->isShown()) || !path)
        co_return;
    const QByteArray bytes =
        CsvExport::knives(knives, CsvExport::Format::forLocale(Localization::instance().localeName()));
    const bool saved = CsvExport::writeFile(*path, bytes);
    showSnackbar(self, i18n(saved ? QStringLiteral("csvSaved") : QStringLiteral("csvSaveFailed")));
}

QCoro::Task<> KnifePage::printSelection()
{
    QPointer<KnifePage> self(this);
    QList<DialogAction> actions;
    actions.append(DialogAction{i18n(QStringLiteral("no")), false, false, QStringLiteral("printNoButton")});
    actions.append(DialogAction{i18n(QStringLiteral("yes")), true, true, QStringLiteral("printYesButton")});
    const std::any answer =
        co_await showAlertDialog(this, QString(), i18n(QStringLiteral("doYouWantToPrintThePurchasePrice?")), actions);
    const bool* withPurchasePrice = std::any_cast<bool>(&answer);
    if (!(self && self->isShown()) || !withPurchasePrice)
        co_return;
    // The server draws the document: a long list takes a while.
    const QList<KnifePtr> knives = m_list.selectedKnives();
    const bool withoutPurchasePrice = !*withPurchasePrice;
    const QString language = languageCode();
    auto printing = makeAndOpen(
        m_busy, i18n(QStringLiteral("pleaseWait")),
        [knives, language, withoutPurchasePrice] {
            return PdfService::generatePdf(knives, language, withoutPurchasePrice);
        },
        [](QString file) { return PdfService::openPdf(std::move(file)); }, QStringLiteral("Erro ao gerar PDF"),
        "KnifePage::printSelection");
    co_await std::move(printing);
}

QCoro::Task<> KnifePage::printLabels()
{
    if (m_busy)
        co_return;
    // The links are made here, where the store profile is; the worker only draws.
    // As on the knife sheet, only a published knife's page is worth a code: a
    // hidden one's would lead a customer to "not found".
    QList<LabelSheet::Label> labels;
    for (const KnifePtr& knife : m_list.selectedKnives())
        labels << LabelSheet::labelOf(*knife, PdfHelper::sheetLink(*knife, publicUrl(*knife)));
    // Hundreds of labels take a while.
    auto printing = makeAndOpen(
        m_busy, i18n(QStringLiteral("labelsPreparing")), [labels] { return LabelSheet::generatePdf(labels); },
        [](QString file) { return PdfHelper::openPdf(std::move(file)); }, i18n(QStringLiteral("labelsPrintFailed")),
        "KnifePage::printLabels");
    co_await std::move(printing);
}

// ---------------------------------------------------------------- other screens

QCoro::Task<> KnifePage::openDetail(KnifePtr knife)
{
    QPointer<KnifePage> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    m_arguments->knife = knife;
    m_arguments->storeProfile = m_state.storeProfile;
    const std::any closed = co_await navigator->push(QStringLiteral("/knifes_info"), m_arguments);
    if (!(self && self->isShown()))
        co_return;
    if (std::any_cast<KnifeDeleted>(&closed)) {
        co_await self->getKnifes();
        co_return;
    }
    self->updateList(true);
}

QCoro::Task<> KnifePage::openEditor(std::shared_ptr<Knife> copyOf)
{
    QPointer<KnifePage> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    m_arguments->knife.reset();
    m_arguments->knifeToCopy = std::move(copyOf);
    co_await navigator->push(QStringLiteral("/knifes_add"), m_arguments);
    if (!self)
        co_return;
    self->m_arguments->knifeToCopy.reset();
    if (self->isShown())
        self->updateList(true);
}
