#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QImage>
#include <QWidget>

#include "views/knifes/knife_glyphs.h"
#include "widgets/toggle_switch.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

// Small controls shared by the knife editor and the knife detail screen.

// The two-button confirmation sheet rising from the bottom; true when confirmed.
QCoro::Task<bool> confirmSheet(QWidget* context, QString title, QString message, QString confirmText,
                               QString cancelText);

// A picture tile cropped to fill its square; a click opens it.
class PhotoTile : public QAbstractButton
{
    Q_OBJECT
public:
    PhotoTile(const QImage& picture, int side, QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    QImage picture() const { return m_picture; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QImage m_scaled;
    int m_side;
};

// The picture shown whole, as large as the room allows.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(const QImage& picture, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// A labelled drop-down with its own check and error text under it.
class ChoiceField : public QWidget
{
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>()>;

    ChoiceField(const QString& label, const QString& objectName, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }
    QLabel* errorLabel() const { return m_error; }
    void setLabel(const QString& label);
    void setCheck(Check check) { m_check = std::move(check); }
    // Runs the check and shows or clears its message; true when it passes.
    bool validate();
    bool hasError() const;
    // The open list is at most this many pixels high.
    static constexpr int maxPopupHeight = 400;

private:
    QLabel* m_label;
    QComboBox* m_combo;
    QLabel* m_error;
    Check m_check;
};

// A circle holding a picture, or a person outline on grey when there is none.
class Avatar : public QWidget
{
    Q_OBJECT
public:
    explicit Avatar(int radius, QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    QSize sizeHint() const override { return {2 * m_radius, 2 * m_radius}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    int m_radius;
};
