#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPainterPath>

// A picture in a grey circle (or, for a banner, a full-width rounded strip),
// scaled to cover it. Without a picture it shows either an icon (the editor's
// "add a photo") or a short text (the detail's "no image").
class RoundPicture : public QAbstractButton
{
    Q_OBJECT
public:
    RoundPicture(int radius, QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    QImage picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    void setPlaceholderIcon(char16_t glyph, const QColor& color, int size);
    void setPlaceholderText(const QString& text, const QColor& color, int pixelSize);
    // A strip as wide as its place and `height` high, with rounded corners, instead of the circle.
    void setStrip(int height, qreal cornerRadius);
    void setGround(const QColor& color);

    QSize sizeHint() const override { return {2 * m_radius, 2 * m_radius}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath shape(const QRectF& area) const;

    int m_radius;
    qreal m_corner = -1; // a circle while negative
    QColor m_ground;
    QImage m_picture;
    QImage m_scaled; // cropped to the circle's square, at the screen's ratio
    char16_t m_glyph = 0;
    QColor m_placeholderColor;
    int m_placeholderSize = 0;
    QString m_placeholderText;
};
