#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>

#include <functional>

class QVariantAnimation;

struct ElevatedCustomOptions
{
    QIcon icon;        // drawn as given: callers pass it in black (theme::materialIcon)
    QString imagePath; // a picture shown 23 wide; relative paths are looked up among the assets
    bool loading = false;
};

// The large white button of the sign-in screens. In front of the label, by
// precedence: nothing without icon and image, a spinner while loading, the
// image, else the icon. While loading, or without onPressed, it does nothing.
class ElevatedCustom : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Leading { None, Spinner, Image, Icon };

    explicit ElevatedCustom(const QString& label, std::function<void()> onPressed = {},
                            ElevatedCustomOptions options = {}, QWidget* parent = nullptr);
    ~ElevatedCustom() override;

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    void setOnPressed(std::function<void()> onPressed);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString& path);

    Leading leading() const;
    bool isSpinnerVisible() const { return leading() == Leading::Spinner; }
    // Whether a press reaches onPressed now.
    bool isInteractive() const { return !m_loading && m_onPressed != nullptr; }
    // How much the label is shrunk to fit the width (1 when it fits).
    qreal labelScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRectF buttonRect() const;
    QRectF contentRect() const;
    QFont labelFont() const;
    int leadingWidth() const;
    QPixmap image(qreal devicePixelRatio) const;
    void updateSpinner();
    void paintSpinner(QPainter& painter, const QRectF& area) const;

    QString m_label;
    std::function<void()> m_onPressed;
    QString m_imagePath;
    mutable QPixmap m_image;
    bool m_loading = false;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_spin = nullptr;
};
