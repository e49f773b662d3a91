/*
 * Builds the widgets above and below the knife table, plus two text helpers for money and counts.
 * KnifeFilterBar holds a search line, export and clear buttons and four filter combos, and reads
 * the widgets afresh into a KnifeFilter on each filter() call; any user edit goes through
 * changed(), which shows or hides the clear button and emits filterChanged. The choice lists given
 * to setChoices are kept so retranslate can refill the boxes in another language. KnifeTotalsLine
 * turns a KnifeTotals into one escaped rich-text line and keeps it so it can redraw after a
 * language change.
 */
#include "views/knifes/knife_filter_bar.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"
#include "views/knifes/knife_widgets.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr char16_t searchGlyph = 0xe8b6;
constexpr char16_t barChartGlyph = 0xe26b;
constexpr char16_t filterOffGlyph = 0xeb32;

// The boxes expand horizontally, so those sharing a grid row split its width between them.
QComboBox* filterBox(const QString& objectName, QWidget* parent)
{
    QComboBox* box = createChoiceCombo(parent);
    box->setObjectName(objectName);
    box->setFont(theme::font(14));
    box->setMinimumHeight(36);
    box->setMinimumContentsLength(6);
    box->setCursor(Qt::PointingHandCursor);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

// The item data is the filter key, and the "all" rows carry an empty string, so an empty key means
// the box filters nothing.
QString currentKey(const QComboBox* box)
{
    return box->currentData().toString();
}
} // namespace

QString totalMoneyText(double value, const QString& symbol)
{
    const QLocale locale(Localization::instance().localeName());
    const double rounded = std::round(value * 100.0) / 100.0;
    const QString digits = locale.toString(std::fabs(rounded), 'f', 2);
    return (rounded < 0 ? QStringLiteral("-") : QString()) + symbol + QLatin1Char(' ') + digits;
}

// Only exactly 1 takes the singular key, so zero uses the plural; %1 gets the count written in the
// current locale.
QString knifeCountText(int count)
{
    return i18n(count == 1 ? QStringLiteral("knifeCountOne") : QStringLiteral("knifeCountMany"))
        .arg(QLocale(Localization::instance().localeName()).toString(count));
}

// ---------------------------------------------------------------- filter bar

KnifeFilterBar::KnifeFilterBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("knifeFilterBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 16, 8);
    layout->setSpacing(8);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(12);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("knifeSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(theme::materialIcon(searchGlyph, colors::greyColor, 20), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setFont(theme::font(15));
    // Lets eventFilter catch Escape in the search before the line edit handles it.
    m_search->installEventFilter(this);
    // textChanged fires on every keystroke and on clear(), so each edit emits filterChanged at
    // once.
    connect(m_search, &QLineEdit::textChanged, this, &KnifeFilterBar::changed);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("exportMatchesButton"));
    m_export->setIcon(theme::materialIcon(knifeglyph::fileDownload, colors::primaryColor, 22));
    m_export->setIconSize(QSize(22, 22));
    m_export->setFixedSize(36, 36);
    m_export->setCursor(Qt::PointingHandCursor);
    theme::styleButton(m_export, theme::ButtonKind::Icon);
    connect(m_export, &QPushButton::clicked, this, &KnifeFilterBar::exportRequested);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_export);
    layout->addLayout(searchRow);

    m_filterGrid = new QGridLayout;
    m_filterGrid->setSpacing(8);
    m_status = filterBox(QStringLiteral("statusFilter"), this);
    m_classification = filterBox(QStringLiteral("classificationFilter"), this);
    m_supplier = filterBox(QStringLiteral("supplierFilter"), this);
    m_publication = filterBox(QStringLiteral("publicationFilter"), this);
    // activated fires only on the user's choices, so the code's own setCurrentIndex calls in fill
    // and clear emit nothing.
    for (QComboBox* box : {m_status, m_classification, m_supplier, m_publication})
        connect(box, &QComboBox::activated, this, &KnifeFilterBar::changed);
    // m_filterColumns starts at 0, so this first call is not skipped by placeFilters' early
    // return.
    placeFilters(4);
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("clearFiltersButton"));
    m_clear->setIcon(theme::materialIcon(filterOffGlyph, colors::primaryColor, 20));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFont(theme::font(14, 600));
    theme::styleButton(m_clear, theme::ButtonKind::Text);
    // Hidden until changed() finds an active filter.
    m_clear->hide();
    connect(m_clear, &QPushButton::clicked, this, [this] {
        clear();
        m_search->setFocus();
    });
    // Index 1 puts the clear button between the search and the export button, which was added at
    // that position earlier.
    searchRow->insertWidget(1, m_clear);
    layout->addLayout(m_filterGrid);

    // Fills the publication box and gives the other boxes their "all" rows; until setChoices is
    // called, those are their only rows.
    retranslate();
}

void KnifeFilterBar::placeFilters(int columns)
{
    // Resize events come often, so the grid is rebuilt only when the column count actually
    // changes.
    if (columns == m_filterColumns)
        return;
    m_filterColumns = columns;
    const QList<QComboBox*> boxes{m_status, m_classification, m_supplier, m_publication};
    for (QComboBox* box : boxes)
        m_filterGrid->removeWidget(box);
    for (int i = 0; i < boxes.size(); ++i)
        m_filterGrid->addWidget(boxes[i], i / columns, i % columns);
    for (int column = 0; column < 4; ++column)
        m_filterGrid->setColumnStretch(column, column < columns ? 1 : 0);
}

void KnifeFilterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Narrow, the four filters take two lines rather than cutting their texts.
    placeFilters(width() < 760 ? 2 : 4);
}

// The filter is read from the widgets on each call; nothing is cached between calls.
KnifeFilter KnifeFilterBar::filter() const
{
    KnifeFilter filter;
    filter.search = m_search->text();
    filter.status = currentKey(m_status);
    filter.classificationId = currentKey(m_classification);
    filter.supplierId = currentKey(m_supplier);
    const QString publication = currentKey(m_publication);
    // Any other key, including the empty "any" key, leaves publication at KnifeFilter's default.
    if (publication == QLatin1String("published"))
        filter.publication = KnifeFilter::Publication::Published;
    else if (publication == QLatin1String("notPublished"))
        filter.publication = KnifeFilter::Publication::NotPublished;
    return filter;
}

void KnifeFilterBar::setChoices(const QList<KnifeChoice>& statuses, const QList<KnifeChoice>& classifications,
                                const QList<KnifeChoice>& suppliers)
{
    // Stored before filling so that retranslate can rebuild the boxes from the same lists.
    m_statuses = statuses;
    m_classifications = classifications;
    m_suppliers = suppliers;
    fill(m_status, QStringLiteral("allStatuses"), statuses);
    fill(m_classification, QStringLiteral("allClassifications"), classifications);
    fill(m_supplier, QStringLiteral("allSuppliers"), suppliers);
}

void KnifeFilterBar::fill(QComboBox* box, const QString& allKey, const QList<KnifeChoice>& choices)
{
    // The current key and its label are read before clear wipes them, so the selection can be
    // restored afterwards.
    const QString chosen = currentKey(box);
    const QString chosenText = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(i18n(allKey), QString());
    bool found = false;
    for (const KnifeChoice& choice : choices) {
        // The empty key is kept for the "all" row, so a choice without a key is dropped.
        if (choice.key.isEmpty())
            continue;
        box->addItem(choice.label, choice.key);
        found = found || choice.key == chosen;
    }
    // A filter set on a supplier whose last knife went away still says what it filters by.
    if (!chosen.isEmpty() && !found)
        box->addItem(chosenText, chosen);
    // findData with an empty key finds the "all" row at index 0. A kept key such as one that was
    // re-appended above is found at its new position, so the refill leaves the filter unchanged
    // and emits nothing.
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
}

void KnifeFilterBar::clear()
{
    // Whether a filter was active is read before the reset, as afterwards the filter is always
    // empty.
    const bool wasActive = filter().isActive();
    {
        // Blocked so that emptying the search does not emit a change halfway through the reset.
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    for (QComboBox* box : {m_status, m_classification, m_supplier, m_publication})
        box->setCurrentIndex(0);
    // One change is emitted for the whole reset, and none at all when the bar was already clear.
    if (wasActive)
        changed();
}

void KnifeFilterBar::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    // Selecting the text lets typing replace the old search.
    m_search->selectAll();
}

void KnifeFilterBar::changed()
{
    // Uses the same filter() that listeners will read, so the clear button shows exactly when a
    // filter is active.
    m_clear->setVisible(filter().isActive());
    emit filterChanged();
}

void KnifeFilterBar::retranslate()
{
    m_search->setPlaceholderText(i18n(QStringLiteral("searchKnives")));
    m_search->setAccessibleName(i18n(QStringLiteral("searchKnives")));
    m_export->setToolTip(i18n(QStringLiteral("exportMatches")));
    m_export->setAccessibleName(i18n(QStringLiteral("exportMatches")));
    m_clear->setText(i18n(QStringLiteral("clearFilters")));
    m_status->setAccessibleName(i18n(QStringLiteral("status")));
    m_classification->setAccessibleName(i18n(QStringLiteral("classification")));
    m_supplier->setAccessibleName(i18n(QStringLiteral("supplier")));
    m_publication->setAccessibleName(i18n(QStringLiteral("publication")));
    // Status and classification labels are translation keys: translate them again.
    QList<KnifeChoice> statuses = m_statuses;
    // Status labels are rebuilt from their keys through i18n; the classification and supplier
    // labels are used as given.
    for (KnifeChoice& choice : statuses)
        choice.label = i18n(choice.key);
    m_statuses = statuses;
    fill(m_status, QStringLiteral("allStatuses"), m_statuses);
    fill(m_classification, QStringLiteral("allClassifications"), m_classifications);
    fill(m_supplier, QStringLiteral("allSuppliers"), m_suppliers);
    const QString publication = currentKey(m_publication);
    const QSignalBlocker block(m_publication);
    m_publication->clear();
    m_publication->addItem(i18n(QStringLiteral("anyPublication")), QString());
    m_publication->addItem(i18n(QStringLiteral("publishedOnly")), QStringLiteral("published"));
    m_publication->addItem(i18n(QStringLiteral("notPublishedOnly")), QStringLiteral("notPublished"));
    // The three publication rows are rebuilt with fixed keys, and the old choice is found again by
    // its key, so a language change keeps the selection.
    m_publication->setCurrentIndex(std::max(0, m_publication->findData(publication)));
}

bool KnifeFilterBar::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the search empties it first; an empty search lets Escape through.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
        // Clearing is not blocked here, so textChanged runs changed() and the table updates;
        // returning true consumes this Escape.
        m_search->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- totals line

KnifeTotalsLine::KnifeTotalsLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("knifeTotals"));
    // Without autoFillBackground the palette's Window colour would not be painted behind the line.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colors::primaryWashColor);
    p.setColor(QPalette::WindowText, colors::blackColor);
    setPalette(p);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("knifeTotalsText"));
    m_text->setWordWrap(true);
    m_text->setFont(theme::font(13));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary = new QPushButton(this);
    m_summary->setObjectName(QStringLiteral("summaryButton"));
    m_summary->setIcon(theme::materialIcon(barChartGlyph, colors::primaryColor, 20));
    m_summary->setCursor(Qt::PointingHandCursor);
    m_summary->setFont(theme::font(14, 600));
    theme::styleButton(m_summary, theme::ButtonKind::Text);
    connect(m_summary, &QPushButton::clicked, this, &KnifeTotalsLine::summaryRequested);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_summary, 0, Qt::AlignVCenter);
    retranslate();
}

void KnifeTotalsLine::setTotals(const KnifeTotals& totals)
{
    m_totals = totals;
    // With no matching knives there is nothing to summarise, so the summary button is disabled.
    m_summary->setEnabled(totals.count > 0);
    const QString dot = QStringLiteral("  \u00b7  ");
    QStringList parts;
    // Each piece is HTML-escaped because the label renders rich text, the bold count being markup;
    // a raw "<" in a translation would break the layout.
    parts << QStringLiteral("<b>%1</b>").arg(knifeCountText(totals.count).toHtmlEscaped());
    parts << i18n(QStringLiteral("purchaseTotal")).toHtmlEscaped() + QStringLiteral(" ") +
                 totalMoneyText(totals.purchaseBRL, QStringLiteral("R$")).toHtmlEscaped() + QStringLiteral(" / ") +
                 totalMoneyText(totals.purchaseUSD, QStringLiteral("US$")).toHtmlEscaped();
    parts << i18n(QStringLiteral("sellingTotal")).toHtmlEscaped() + QStringLiteral(" ") +
                 totalMoneyText(totals.sellingPrice, QStringLiteral("R$")).toHtmlEscaped();
    QStringList statuses;
    for (const KnifeTotals::Count& count : totals.byStatus) {
        // An empty status key means knives without a status, shown under the noStatus label.
        const QString label = count.key.isEmpty() ? i18n(QStringLiteral("noStatus")) : i18n(count.key);
        statuses << (label + QLatin1Char(' ') + QString::number(count.count)).toHtmlEscaped();
    }
    // The per-status part is left out when the count list is empty, so no trailing separator
    // appears.
    if (!statuses.isEmpty())
        parts << statuses.join(QStringLiteral(", "));
    m_text->setText(parts.join(dot));
}

QString KnifeTotalsLine::text() const
{
    // Answers the label's markup, tags and entities included, not its plain text.
    return m_text->text();
}

void KnifeTotalsLine::retranslate()
{
    m_summary->setText(i18n(QStringLiteral("summary")));
    // Redraws the stored totals so that every label switches language, not only the button.
    setTotals(m_totals);
}
