#pragma once

#include <QAbstractButton>
#include <QImage>

// A contact's picture in a grey circle. Without a picture it shows either an
// icon (the editor's "add a photo") or a short text (the detail's "no image").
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

    QSize sizeHint() const override { return {2 * m_radius, 2 * m_radius}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    QImage m_picture;
    QImage m_scaled; // cropped to the circle's square, at the screen's ratio
    char16_t m_glyph = 0;
    QColor m_placeholderColor;
    int m_placeholderSize = 0;
    QString m_placeholderText;
};
