#pragma once

#include <QWidget>

// Limits a screen's content to 1200 logical pixels, at the top centre of the
// window: white content, light grey to its left and right.
class ResponsiveView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 1200;

    explicit ResponsiveView(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }
    QRect contentRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
};
