#pragma once

#include "models/knife_filter.h"

#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Above the knife table: the search box, the four filters and the way to a
// spreadsheet of what they let through. It holds the filter the user set up
// and says when it changes; the choices come from the knives loaded.
class KnifeFilterBar : public QWidget
{
    Q_OBJECT
public:
    explicit KnifeFilterBar(QWidget* parent = nullptr);

    KnifeFilter filter() const;
    // The statuses, classifications and suppliers the knives use. A choice
    // that is set stays offered even when no knife uses it any more.
    void setChoices(const QList<KnifeChoice>& statuses, const QList<KnifeChoice>& classifications,
                    const QList<KnifeChoice>& suppliers);
    // Empties the search and sets every filter back to "all".
    void clear();
    void focusSearch();
    void retranslate();

    QLineEdit* searchBox() const { return m_search; }
    QComboBox* statusBox() const { return m_status; }
    QComboBox* classificationBox() const { return m_classification; }
    QComboBox* supplierBox() const { return m_supplier; }
    QComboBox* publicationBox() const { return m_publication; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* clearButton() const { return m_clear; }

signals:
    void filterChanged();
    void exportRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFilters(int columns);
    void fill(QComboBox* box, const QString& allKey, const QList<KnifeChoice>& choices);
    void changed();

    QLineEdit* m_search;
    QComboBox* m_status;
    QComboBox* m_classification;
    QComboBox* m_supplier;
    QComboBox* m_publication;
    QPushButton* m_clear;
    QPushButton* m_export;
    QGridLayout* m_filterGrid;
    int m_filterColumns = 0;
    // The choices as last given, to refill the boxes in another language.
    QList<KnifeChoice> m_statuses;
    QList<KnifeChoice> m_classifications;
    QList<KnifeChoice> m_suppliers;
};

// Under the knife table: how many knives match, what they cost and sell for,
// and how many per status; and the way to the summary with its charts.
class KnifeTotalsLine : public QWidget
{
    Q_OBJECT
public:
    explicit KnifeTotalsLine(QWidget* parent = nullptr);
    void setTotals(const KnifeTotals& totals);
    const KnifeTotals& totals() const { return m_totals; }
    QString text() const;
    QPushButton* summaryButton() const { return m_summary; }
    void retranslate();

signals:
    void summaryRequested();

private:
    QLabel* m_text;
    QPushButton* m_summary;
    KnifeTotals m_totals;
};

// Money of the current language with a currency symbol ("R$ 1.234,50", "US$ 1,234.50").
QString totalMoneyText(double value, const QString& symbol);
// "1 faca" / "12 facas" in the current language.
QString knifeCountText(int count);
