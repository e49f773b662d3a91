#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QImage>
#include <QWidget>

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

// The content of the photo viewer: the picture whole, with a margin ("photoDialog"); `below`, when
// given, is centred under the picture (an action on it) and taken over by the content.
QWidget* createPhotoDialog(const QImage& picture, QWidget* below = nullptr);
// Opens the photo viewer over the context's screen; completes when it is closed.
QCoro::Task<> showPhoto(QWidget* context, QImage picture);
