#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

// One line of a detail screen: the bold label followed directly by the value,
// wrapped up to seven lines and cut with an ellipsis. A missing value ("",
// "null", "null null") shows as a grey italic "Ø".
class RowText : public QLabel
{
    Q_OBJECT
public:
    static constexpr int maxLines = 7;

    explicit RowText(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    void setValue(const QString& value);
    bool isValueMissing() const;
    // The value as drawn.
    QString shownValue() const;

    // Lines drawn at the current width, and whether the text was cut.
    int lineCount() const;
    bool isElided() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString fullText() const;
    QList<QTextLayout::FormatRange> formats(int from, int length) const;
    void layoutFor(qreal width) const;
    void invalidate();

    QString m_label;
    QString m_value;
    mutable QTextLayout m_body;
    mutable std::unique_ptr<QTextLayout> m_tail; // the last line, cut and ended with "…"
    mutable qreal m_laidWidth = -1;
    mutable qreal m_laidHeight = 0;
    mutable int m_lines = 0;
};
