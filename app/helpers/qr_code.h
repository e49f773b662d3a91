#pragma once

#include <QList>
#include <QString>

#include <optional>

class QPainter;
class QRectF;
class QColor;

// A QR code as a square matrix of modules, and its drawing as filled squares,
// so a PDF keeps it as crisp vector shapes at any zoom or printer resolution.
class QrCode
{
public:
    // Light modules a reader needs around the symbol on every side.
    static constexpr int quietZone = 4;

    // The symbol of `text` (UTF-8, error correction level M); nothing when it cannot be encoded.
    static std::optional<QrCode> encode(const QString& text);

    // Modules per side, quiet zone not counted.
    int size() const { return m_size; }
    bool isDark(int x, int y) const { return m_dark.at(y * m_size + x); }

    // Draws the symbol with its quiet zone as the largest square that fits in `area`, centred.
    // Only dark modules are painted: the quiet zone relies on a light background.
    void paint(QPainter& painter, const QRectF& area, const QColor& color) const;

private:
    int m_size = 0;
    QList<bool> m_dark;
};
