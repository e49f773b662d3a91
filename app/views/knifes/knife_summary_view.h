#pragma once

#include "models/knife_filter.h"

#include <QCoroTask>
#include <QWidget>

class QChartView;

// The figures of the knives the list shows, in a dialog: how many, what they
// cost and sell for, and two bar charts, by status and by classification.
class KnifeSummaryView : public QWidget
{
    Q_OBJECT
public:
    KnifeSummaryView(const KnifeTotals& totals, bool filtered, QWidget* parent = nullptr);

    QChartView* statusChart() const { return m_byStatus; }
    QChartView* classificationChart() const { return m_byClassification; }

    // Shows the summary over `context` until closed.
    static QCoro::Task<> open(QWidget* context, KnifeTotals totals, bool filtered);

private:
    QChartView* m_byStatus;
    QChartView* m_byClassification;
};
