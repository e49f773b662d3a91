#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A centred icon above some content (a sheet, a form), the icon's height
// counted in the content's height-for-width so a sheet keeps its size right.
class IconHeader : public QWidget
{
    Q_OBJECT
public:
    IconHeader(char16_t glyph, const QColor& color, QWidget* content, QWidget* parent = nullptr);

    QLabel* icon() const { return m_icon; }
    QWidget* content() const { return m_content; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int iconTop = 16;
    static constexpr int iconSize = 48;

private:
    QLabel* m_icon;
    QWidget* m_content;
};
