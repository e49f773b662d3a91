/*
 * Builds a dialog of totals for a set of knives: a title, a line saying whether the figures cover
 * the filtered matches or every knife, a grid of the count and three money totals, and two bar
 * charts. The helpers in the anonymous namespace make one chart and one figure label. The
 * constructor stacks these in a vertical layout and keeps both chart views for the accessors. The
 * static open creates the view without a parent and awaits showDialog over the context, and the
 * close button hands the view to closeModal.
 */
#include "views/knifes/knife_summary_view.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "views/knifes/knife_filter_bar.h"
#include "widgets/modal_layer.h"
#include "widgets/theme.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Bars by status stand up; classifications can be many, with long names, so
// their bars lie down with the names beside them and the chart grows with them.
QChartView* barChart(const QString& title, const QList<KnifeTotals::Count>& counts, const QString& noneLabel,
                     const QString& objectName, bool lying, QWidget* parent)
{
    // One set holds every bar; its label colour is for the counts drawn past the bar ends.
    auto* set = new QBarSet(title);
    set->setColor(colors::primaryColor);
    set->setBorderColor(colors::primaryColor);
    set->setLabelColor(colors::inkColor);
    QStringList categories;
    // The largest count, kept to size the value axis below.
    int most = 0;
    // Lying bars are drawn from the bottom up: give them in reverse to read top down.
    QList<KnifeTotals::Count> ordered = counts;
    if (lying)
        std::reverse(ordered.begin(), ordered.end());
    for (const KnifeTotals::Count& count : std::as_const(ordered)) {
        // A count whose key is empty stands for the knives with no status or no classification, so
        // it shows noneLabel instead of its own label.
        categories << (count.key.isEmpty() ? noneLabel : count.label);
        *set << count.count;
        most = std::max(most, count.count);
    }
    // Both series kinds share QAbstractBarSeries, so the rest of the setup is the same for either
    // orientation.
    QAbstractBarSeries* series = lying ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setBarWidth(lying ? 0.7 : 0.6);

    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(title);
    chart->setTitleFont(theme::font(15, 600));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 12, 4));
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* names = new QBarCategoryAxis;
    names->append(categories);
    names->setLabelsFont(theme::font(12));
    // Long classification names stay whole rather than being cut short.
    names->setTruncateLabels(false);
    names->setGridLineVisible(false);
    auto* amounts = new QValueAxis;
    // Whole knives, with room past the longest bar for its label.
    amounts->setRange(0, std::max(4.0, std::ceil(most * 1.15 + 1)));
    // For a largest count of 10: 10 × 1.15 + 1 = 12.5, which rounds up to 13. With no knives the
    // range is 0 to 4. applyNiceNumbers may then widen the range to round tick values.
    amounts->applyNiceNumbers();
    amounts->setLabelFormat(QStringLiteral("%d"));
    amounts->setLabelsFont(theme::font(11));
    // Category names sit on the left for lying bars and along the bottom for standing ones; the
    // value axis takes the other side.
    chart->addAxis(names, lying ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(amounts, lying ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(amounts);

    // The view takes the chart, which holds the series and both axes, so the caller keeps only the
    // view.
    auto* view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    // Lying charts grow 34 pixels per classification over a base of 90, and never go below 200.
    // Five classifications give 260; two give 158, which is raised to 200.
    view->setMinimumHeight(lying ? std::max(200, 90 + 34 * int(counts.size())) : 240);
    view->setAccessibleName(title);
    return view;
}

// A selectable label for one cell of the figures grid: bold for values, regular for their names.
QLabel* figure(const QString& text, bool strong, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(theme::font(15, strong ? 600 : 400));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

KnifeSummaryView::KnifeSummaryView(const KnifeTotals& totals, bool filtered, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("knifeSummary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);

    auto* title = new QLabel(i18n(QStringLiteral("summaryTitle")), this);
    title->setFont(theme::font(20, 600));
    layout->addWidget(title);
    // The line under the title tells whether the figures cover only the filtered matches or all
    // knives.
    auto* scope =
        new QLabel(i18n(filtered ? QStringLiteral("summaryOfMatches") : QStringLiteral("summaryOfAll")), this);
    scope->setFont(theme::font(13));
    QPalette muted = scope->palette();
    muted.setColor(QPalette::WindowText, colors::secondaryTextColor);
    scope->setPalette(muted);
    layout->addWidget(scope);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);
    // The count is formatted for the current language's locale; the three money totals go through
    // totalMoneyText with their currency prefix.
    const QList<std::pair<QString, QString>> rows{
        {i18n(QStringLiteral("summaryKnives")), QLocale(Localization::instance().localeName()).toString(totals.count)},
        {i18n(QStringLiteral("summaryPurchaseBRL")), totalMoneyText(totals.purchaseBRL, QStringLiteral("R$"))},
        {i18n(QStringLiteral("summaryPurchaseUSD")), totalMoneyText(totals.purchaseUSD, QStringLiteral("US$"))},
        {i18n(QStringLiteral("summarySelling")), totalMoneyText(totals.sellingPrice, QStringLiteral("R$"))},
    };
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(figure(rows[row].first, false, this), row, 0);
        QLabel* value = figure(rows[row].second, true, this);
        // Values are named summaryFigure0 to summaryFigure3 in row order: count, BRL purchase, USD
        // purchase, selling price.
        value->setObjectName(QStringLiteral("summaryFigure%1").arg(row));
        grid->addWidget(value, row, 1, Qt::AlignRight);
    }
    // The empty third column takes the spare width, so names and values stay packed at the left.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    // Status bars stand; classification bars lie, since those names can be many and long.
    m_byStatus = barChart(i18n(QStringLiteral("knivesByStatus")), totals.byStatus, i18n(QStringLiteral("noStatus")),
                          QStringLiteral("statusChart"), false, this);
    m_byClassification =
        barChart(i18n(QStringLiteral("knivesByClassification")), totals.byClassification,
                 i18n(QStringLiteral("noClassification")), QStringLiteral("classificationChart"), true, this);
    layout->addWidget(m_byStatus);
    layout->addWidget(m_byClassification);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* close = new QPushButton(i18n(QStringLiteral("closeSummary")), this);
    close->setObjectName(QStringLiteral("closeSummaryButton"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFont(theme::font(15, 600));
    theme::styleButton(close, theme::ButtonKind::Text);
    connect(close, &QPushButton::clicked, this, [this] { closeModal(this); });
    actions->addWidget(close);
    layout->addLayout(actions);
}

// The totals are taken by value and read only to build the view, before the await.
QCoro::Task<> KnifeSummaryView::open(QWidget* context, KnifeTotals totals, bool filtered)
{
    auto* view = new KnifeSummaryView(totals, filtered);
    co_await showDialog(context, view);
}
